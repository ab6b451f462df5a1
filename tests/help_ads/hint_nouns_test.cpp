// What each hint and answer names, and the pictures that show it: every text
// of the help is read against the art it sends the player to. A row names a
// thing in the text's own words and the walls or item icons that draw it; the
// table was checked by eye against the contact sheets, and the test holds it
// to the texts and the scene, so that a text reworded or a picture moved
// away shows here.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "help_ads/hints.h"
#include "hosts/common/session.h"

namespace torii::help_ads {
namespace {

using I = game::Item;

// One row of the table below: a phrase from one stage's texts and the scene objects that draw the
// thing it names. Several rows may share a stage, as the four for doesHaveYumi do, and a stage may
// mix walls with item icons. The rows are plain aggregates, so the order of the fields is the
// order of the columns.
struct Noun {
    // A pointer to member, so it says which flag of Item ends the stage without needing an Item.
    // The test only compares it with the done field of each hint stage and never reads a flag
    // through it.
    bool I::*stage;  // the stage's step; null for the last stage
    // Matched byte for byte against the text, so width and punctuation count: "５円玉" is written
    // with the wide digit and would not match a text that uses an ASCII 5.
    std::string_view words;
    // The list does not own its names. Their array lives as long as the static row it initialises;
    // assigning a fresh braced list to a Noun at run time would leave it pointing at an array
    // already gone.
    std::initializer_list<std::string_view> shownBy;  // walls and item icons that draw it
};

// clang-format off
const Noun kNouns[] = {
//   stage                 the text's words                          drawn by
    {&I::doesHaveYumi,     "お地蔵様の横にあるタンス",                 {"Wall32", "Wall33"}},
    {&I::doesHaveYumi,     "紫陽花",                                   {"Wall21", "Wall23", "Wall24"}},
    {&I::doesHaveYumi,     "ダルマ",                                   {"Wall21"}},
    {&I::doesHaveYumi,     "葉っぱの数",                               {"Wall23", "Wall24"}},
    {&I::doesHaveYa,       "カエル",                                   {"Wall3", "Wall73"}},
    {&I::doesHaveYa,       "睡蓮の葉",                                 {"Wall73"}},
    {&I::doesHaveYa,       "タンスの左上",                             {"Wall3", "Wall4"}},
    {&I::doesHaveYumiK,    "弓",                                       {"YumiI"}},
    {&I::doesHaveYumiK,    "矢",                                       {"YaI"}},
    {&I::doesHaveHasa,     "弓矢",                                     {"YumiKI"}},
    {&I::doesHaveHasa,     "木に付いている的",                         {"Wall2", "Wall25"}},
    {&I::doesHaveKasa,     "ゴミ箱",                                   {"Wall2", "Wall26", "Wall28"}},
    {&I::doesHaveKasa,     "矢印のボタン",                             {"Wall28"}},
    {&I::doesHaveKasa,     "竹柵に付いている紐",                       {"Wall26", "Wall27"}},
    {&I::doesHaveKasa,     "カタツムリ",                               {"Wall27"}},
    {&I::doesHaveKasaK,    "傘",                                       {"KasaI"}},
    {&I::doesHaveKasaK,    "ハサミ",                                   {"HasaI"}},
    {&I::doesHaveCard,     "タンスの右下",                             {"Wall3", "Wall8"}},
    {&I::doesHaveCard,     "傘を調べてみると数字",                     {"KasaKI"}},
    {&I::doesHaveOma,      "カエルのリュック",                         {"Wall9", "Wall10"}},
    {&I::doesHaveOma,      "CARDKEY",                                  {"CardI"}},
    {&I::doesHaveDriver,   "タンスの左下",                             {"Wall6", "Wall7"}},
    {&I::doesHaveDriver,   "お守りの結び目",                           {"OmaI"}},
    {&I::doesHaveFlower,   "ベンチ",                                   {"Wall9"}},
    {&I::doesHaveFlower,   "睡蓮の花が入ったガラスケース",             {"Wall9", "Wall11"}},
    {&I::doesHaveFlower,   "ネジ",                                     {"Wall11", "Wall12"}},
    {&I::doesHaveFlower,   "ドライバー",                               {"DriverI"}},
    {&I::doesHaveFlowerOn, "階段を上がるとドア",                       {"Wall1", "Wall43"}},
    {&I::doesHaveFlowerOn, "睡蓮の花のイラスト",                       {"Wall44"}},
    {&I::doesHaveFlowerOn, "睡蓮の花",                                 {"FlowerI"}},
    {&I::doesHaveOmaOn,    "お相撲さんのイラスト",                     {"OmaI"}},
    {&I::doesHaveOmaOn,    "手水舎",                                   {"Wall45", "Wall47"}},
    {&I::doesHaveOmaOn,    "元気がないお相撲さん",                     {"Wall47", "Wall48"}},
    {&I::doesHaveKasaKOn,  "水車小屋の近くにお地蔵様",                 {"Wall16", "Wall17", "Wall18"}},
    {&I::doesHaveKasaKOn,  "傘のイラスト",                             {"Wall18"}},
    {&I::doesHaveTu,       "8つボタン",                                {"Wall15", "Wall69"}},
    {&I::doesHaveTu,       "竹のイラスト",                             {"Wall69"}},
    {&I::doesHaveTu,       "手水舎にある柄杓",                         {"Wall47", "Wall49"}},
    {&I::doesHaveMKey,     "木の枝に鍵が引っかかっている",             {"Wall29", "Wall31"}},
    {&I::doesHaveMKey,     "マジックハンド",                           {"TuI"}},
    {&I::doesHaveMKeyOn,   "おみく掛けの隣の建物に鍵穴",               {"Wall50", "Wall52", "Wall56"}},
    {&I::doesHaveMKeyOn,   "9つのおみくじが結ばれている",              {"Wall51"}},
    {&I::doesHaveIta,      "引き出しが12個",                           {"Wall54", "Wall55"}},
    {&I::doesHaveIta,      "時計台の隣にある物置(左側)",               {"Wall61", "Wall62"}},
    {&I::doesHaveHammer,   "お地蔵様(焼き魚のイラストが描かれている)", {"Wall32", "Wall35"}},
    {&I::doesHaveHammer,   "一番下の引き出し",                         {"Wall32", "Wall34"}},
    {&I::doesHaveHammer,   "旗の色",                                   {"Wall50", "Wall52"}},
    {&I::doesHaveHasi,     "木材",                                     {"ItaI"}},
    {&I::doesHaveHasi,     "トンカチ",                                 {"HammerI"}},
    {&I::doesHaveZou,      "ゴミ箱の隣にある木",                       {"Wall1", "Wall2", "Wall25"}},
    {&I::doesHaveZou,      "はしご",                                   {"HasiI"}},
    {&I::doesHaveZouOn,    "だるまが汚れている",                       {"Wall22"}},
    {&I::doesHaveZouOn,    "雑巾",                                     {"ZouI"}},
    {&I::doesHaveOKey,     "井戸の隣にある箱",                         {"Wall29", "Wall30"}},
    {&I::doesHaveOKey,     "目のイラスト",                             {"Wall30"}},
    {&I::doesHaveOKey,     "だるまの目",                               {"Wall22"}},
    {&I::doesHaveNuru,     "右上の引き出し(□△○)",                     {"Wall3", "Wall5"}},
    {&I::doesHaveNuru,     "水車小屋の中",                             {"Wall71"}},
    {&I::doesHaveTKey,     "折れた鍵",                                 {"OKeyI"}},
    {&I::doesHaveTKey,     "接着剤",                                   {"NuruI"}},
    {&I::doesHaveTKeyOn,   "井戸の隣にあるドア",                       {"Wall20", "Wall37", "Wall38"}},
    {&I::doesHaveScop,     "テントの近くにある工具箱",                 {"Wall40", "Wall41"}},
    {&I::doesHaveScop,     "ハート、スペード、クローバー",             {"Wall41", "Wall64"}},
    {&I::doesHaveScop,     "時計台の針",                               {"Wall61", "Wall64"}},
    {&I::doesHaveMi,       "↓と書かれた看板",                          {"Wall17", "Wall19"}},
    {&I::doesHaveMi,       "シャベル",                                 {"ScopI"}},
    {&I::doesHaveTuri,     "物置(右側)",                               {"Wall61", "Wall63"}},
    {&I::doesHaveTuri,     "水車小屋にてるてる坊主",                   {"Wall17", "Wall68"}},
    {&I::doesHaveTuriM,    "釣り竿",                                   {"TuriI"}},
    {&I::doesHaveTuriM,    "ミミズ",                                   {"MiI"}},
    {&I::doesHaveFish,     "滝を調べてみると魚",                       {"Wall39", "Wall46"}},
    {&I::doesHaveFish,     "釣り竿で魚を釣ろう",                       {"TuriMI"}},
    {&I::doesHaveMatch,    "建物に箱",                                 {"Wall52", "Wall53"}},
    {&I::doesHaveMatch,    "結ばれているおみくじの向き",               {"Wall51"}},
    {&I::doesHaveMatchOn,  "テントの近くにある木の枝",                 {"Wall40", "Wall42"}},
    {&I::doesHaveMatchOn,  "マッチ",                                   {"MatchI"}},
    {&I::doesHaveYFish,    "魚を焼こう",                               {"FishI", "Wall42"}},
    {&I::doesHaveYFishOn,  "焼き魚",                                   {"YFishI"}},
    {&I::doesHaveYFishOn,  "お地蔵様(焼き魚のイラストが描かれている)", {"Wall35"}},
    {&I::doesHaveDenOn,    "鈴が付いている機械",                       {"Wall32", "Wall36"}},
    {&I::doesHaveDenOn,    "電池",                                     {"DenI"}},
    {&I::doesHaveSuzu,     "神社に鈴",                                 {"Wall57", "Wall58"}},
    {&I::doesHaveSuzu,     "鈴の機械",                                 {"Wall36"}},
    {&I::doesHaveGoOn,     "賽銭箱",                                   {"Wall57", "Wall59"}},
    {&I::doesHaveGoOn,     "５円玉",                                   {"GoI"}},
    {nullptr,              "神社から脱出",                             {"Wall60", "Wall72"}},
};
// clang-format on

class HintNouns : public ::testing::Test {
protected:
    // Loaded once for the suite, since the tests only read it. The path is joined from adjacent
    // literals, so TORII_SOURCE_DIR has to be a string literal itself.
    static void SetUpTestSuite() { scene_ = loadOrThrow(TORII_SOURCE_DIR "/content/temple"); }
    // Linear search by exact name; the first match wins. The pointer leads into scene_ and is good
    // only while that scene is held.
    static const ObjectDesc* find(std::string_view name) {
        for (const ObjectDesc& o : scene_->objects)
            if (o.name == name) return &o;
        // A name the scene lacks, such as a misspelt one in the table, comes back as null, so
        // callers check before they dereference.
        return nullptr;
    }
    // The game's own words for a text (the hints and answers are the scene's).
    static std::string japanese(const std::string& key) {
        // The game's own language has to stay first in the scene's list: putting another one in
        // front would make each phrase be looked up in the wrong texts. The list must not be empty
        // either, as front() has no check.
        const auto& texts = scene_->languages.front().texts;
        auto it = texts.find(key);
        // A missing key gives an empty string instead of an error. No phrase of the table can be
        // found in it, so the row that relies on that text still fails.
        return it == texts.end() ? std::string() : it->second;
    }
    // Shared by the whole suite and read by both helpers, so neither may be called before
    // SetUpTestSuite has run. Being inline, it needs no definition outside the class.
    static inline std::shared_ptr<const SceneDesc> scene_;
};

// Works from the table towards the texts and the scene: each row must find its stage, its words
// and its pictures, and then each stage must have been reached by some row. A thing newly named in
// a text is therefore checked only once it has a row of its own.
TEST_F(HintNouns, EveryTextNamesOnlyWhatAPictureOfTheSceneShows) {
    // One counter per stage, all starting at zero. The parentheses matter: braces would make a
    // single element holding the number of stages.
    std::vector<int> rows(std::size(kHintStages));
    for (const Noun& n : kNouns) {
        // Adds the row's phrase to each failure reported until this pass of the loop ends, since
        // the checks below do not name the row themselves.
        SCOPED_TRACE(std::string(n.words));
        const HintStage* stage = nullptr;
        // The null of the last row equals only a null done, so that row finds the final stage by
        // the same comparison. The loop does not stop at a match; if two stages shared a flag, the
        // later one would be taken.
        for (const HintStage& s : kHintStages)
            if (s.done == n.stage) stage = &s;
        // Ends the whole test, not just this row, because the subtraction below needs a pointer
        // into kHintStages.
        ASSERT_NE(stage, nullptr);
        // The stage's position in the array is also the number its text keys are built from, so
        // hintKey and answerKey must count in the order of kHintStages.
        const std::size_t k = static_cast<std::size_t>(stage - kHintStages);
        ++rows[k];
        // Either text will do, but the phrase must lie whole within one of them; the two are
        // searched separately, never joined.
        EXPECT_TRUE(japanese(hintKey(k)).find(n.words) != std::string::npos ||
                    japanese(answerKey(k)).find(n.words) != std::string::npos)
            << "the stage's hint and answer do not say it";
        // Each listed object must exist and have a picture, not just one of them: "紫陽花" needs
        // Wall21, Wall23 and Wall24 alike.
        for (std::string_view name : n.shownBy) {
            const ObjectDesc* o = find(name);
            ASSERT_NE(o, nullptr) << name;
            // Checks only that some picture is set. Whether it shows the thing is not tested, so a
            // row whose art changes has to be looked at again by eye.
            EXPECT_FALSE(o->picture.empty()) << name << " draws nothing";
        }
    }
    // Catches a stage added to kHintStages without a row here. For doesHaveYumi the count ends at
    // 4, for the last stage at 1; a stage left at 0 fails and is identified by its hint text.
    for (std::size_t s = 0; s < rows.size(); ++s) EXPECT_GT(rows[s], 0) << "no row reads: " << japanese(hintKey(s));
}

}  // namespace
}  // namespace torii::help_ads
