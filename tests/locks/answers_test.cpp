// Each lock's written answer, read through what its pictures mean, must be the
// lock's target: a clue that disagrees with its lock fails here, not a player.
#include <gtest/gtest.h>

#include <string>

#include "locks/sequence.h"

namespace torii::testing {
namespace {

// The answers as the hints give them, and after which words each list of
// values begins; a list runs to the next "。".
struct Answer {
    // Has to be the name of a row in kCyclingLocks or one of KomeQ, FrogQ and SuzuQ, since the
    // test finds the target by it.
    std::string lock;
    std::string text;
    // Looked for in this order, each from the end of the list before it, so the markers must
    // follow the order of the text.
    std::vector<std::string> after;
};

// Adjoining literals are joined before any search, so a marker may lie across two of them: 下段左から
// in SyakueQ is split after 下段左か and is still found.
const Answer kAnswers[] = {
    {"FlowerQ",
     "お地蔵様の横にあるタンスの引き出し(上)"
     "の謎はだるまの近くにある紫陽花の色を指している。色と葉っぱの数から答えは、左から青、赤、黄、緑色となる。",
     {"答えは、左から"}},
    {"FrogQ",
     "タンスの左上(カエルがいるタンス)"
     "の謎はカエルの動く位置と睡蓮の葉の向きに注目する。答えは、左下、右上、左上、右下、左下、右下となる。",
     {"答えは、"}},
    {"KataQ",
     "ゴミ箱の謎はカタツムリの向きに注目する。答えは、上段(上の×を中心)から時計回りに右、上、上、右。下段(下の×を中心)"
     "時計回りに下、上、上、上となる。",
     {"から時計回りに", "中心)時計回りに"}},
    {"KasaQ",
     "タンスの右下(カエルがいるタンス)"
     "の謎は、傘を調べてみると数字が書かれているのでそれをボタンに入れる。答えは、上から時計回りに5、4、3、2、9、1、8、"
     "7となる。",
     {"上から時計回りに"}},
    {"MusuQ",
     "タンスの左下(カエルがいるタンス)"
     "の謎はお守りを調べると結び目があるのでそれをボタンに入れる。上から時計回りに二本線の左斜め下、二本線の右斜め下、"
     "二本線の左斜め下、二本線の右斜め下となる。",
     {"上から時計回りに"}},
    {"SyakueQ",
     "水車を調べてみると8つボタンの謎は手水舎にある柄杓のことを指しています。答えは、上段左から下、上、上、下。下段左か"
     "ら上、下、下、下となる。なお、向きはボタンに描かれている円形の部分が上を向いていれば上、下を向いていれば下向きを"
     "表している。",
     {"上段左から", "下段左から"}},
    {"TanQ",
     "時計台の隣にある物置(左側)の謎は、先ほど鍵で開けた建物の中の引き出しを参考にする。答えは、さみだれとなる。",
     {"答えは、"}},
    {"HataQ",
     "先ほど鍵で開けた建物に旗があるので旗の色を参考にしてみると答えは左から緑、白、紫、赤、黄、青色となる。",
     {"答えは左から"}},
    {"DaruQ",
     "だるまの目に注目すると答えは左から、右目あり(左目なし)、左目あり(右目なし)、目なし(右目左目なし)、目あり("
     "右目左目あり)、右目あり(左目なし)となる。",
     {"答えは左から、"}},
    {"KomeQ",
     "カエルがいるタンスの右上の引き出し(□△○)の謎は、水車小屋の中を調べてみると答えは、△、○、△、□、△、○の順番となる。",
     {"答えは、"}},
    {"ClockQ",
     "テントの近くにある工具箱の謎は時計台を参考にすると答えは、左から曇り、台風、三日月となる。",
     {"左から"}},
    {"TeruQ",
     "時計台の横にある物置(右側)の謎は、てるてる坊主を表している。答えは左から満面の笑顔、眠り、泣き、ハートとなる。",
     {"答えは左から"}},
    {"OmikuziQ",
     "おみくじ掛けの隣にある建物の箱の謎は結ばれているおみくじの向きに注目すると答えは、上段左から下、下、下。中段左か"
     "ら、右、右、上。下段左から左、左、上となる。",
     {"上段左から", "中段左から、", "下段左から"}},
    {"SuzuQ", "神社にある鈴を鳴らす順番は、左、左、右、左、右、右、右の順番に鳴らす。", {"順番は、"}},
};

// Compares bytes, which is enough to match whole characters in UTF-8. The size test comes first
// because the subtraction is unsigned and would wrap for a string shorter than the tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The words of the answer's value lists, in order.
std::vector<std::string> words(const Answer& a) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (const std::string& marker : a.after) {
        std::size_t at = a.text.find(marker, from);
        EXPECT_NE(at, std::string::npos) << a.lock << ": no '" << marker << "'";
        if (at == std::string::npos) return out;
        at += marker.size();
        std::size_t end = a.text.find("。", at);
        std::string list = a.text.substr(at, end - at);
        // The order of the tails matters: KomeQ's list ends in の順番となる, and の順番 stands at the end
        // only once となる has been cut off.
        for (const char* tail : {"となる", "の順番に鳴らす", "の順番"})
            if (endsWith(list, tail)) list.erase(list.size() - std::string(tail).size());
        std::size_t start = 0;
        // Each turn takes the text up to the next 、 and the break after the last word ends the
        // loop. That mark is three bytes long in UTF-8, so start moves on by its size, not by one.
        while (start <= list.size()) {
            std::size_t comma = list.find("、", start);
            std::string word = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (endsWith(word, "色")) word.erase(word.size() - std::string("色").size());  // 緑色, 青色
            out.push_back(word);
            if (comma == std::string::npos) break;
            start = comma + std::string("、").size();
        }
        // The next marker is sought only beyond this list, so the same words earlier in the text
        // cannot be taken for it.
        from = end;
    }
    return out;
}

// A word as one of the meanings, or -1.
template <class Meanings>
int meaningOf(const Meanings& means, const std::string& word) {
    // Values without a meaning are skipped, so an empty word matches none of them and comes out as
    // -1.
    for (std::size_t v = 0; v < means.size(); ++v)
        if (!means[v].empty() && means[v] == word) return static_cast<int>(v);
    return -1;
}

template <class Row>
std::vector<int> sequenceOrder(const Row& row) {
    return std::vector<int>(row.order.begin(), row.order.end());
}

TEST(Answers, EveryAnswerReadThroughThePicturesIsItsLocksTarget) {
    for (const Answer& a : kAnswers) {
        SCOPED_TRACE(a.lock);
        std::vector<std::string> ws = words(a);
        std::vector<int> got, want;
        const locks::CyclingLockRow* row = nullptr;
        for (const locks::CyclingLockRow& r : locks::kCyclingLocks)
            if (r.name == a.lock) row = &r;
        if (row) {
            if (a.lock == "TanQ") {  // one word spelt in kana, one value a kana
                std::vector<std::string> kana;
                // さみだれ arrives as one word of 12 bytes. A kana takes 3 bytes in UTF-8, so it is
                // cut into four words, which are then read like those of any other lock.
                for (std::size_t k = 0; k < ws[0].size(); k += 3) kana.push_back(ws[0].substr(k, 3));
                ws = kana;
            }
            for (const std::string& w : ws) got.push_back(meaningOf(row->means, w));
            // Only as many entries of the target count as the lock has buttons; anything after
            // them is left out of the comparison.
            want.assign(row->target.begin(), row->target.begin() + row->buttons);
        } else {
            auto read = [&](const auto& seq) {
                // Room for four buttons at most. With fewer, the remaining entries stay empty and
                // meaningOf skips them.
                std::array<std::string_view, 4> means{};
                for (std::size_t b = 0; b < seq.buttons.size(); ++b) means[b] = seq.buttons[b].means;
                for (const std::string& w : ws) got.push_back(meaningOf(means, w));
                want = sequenceOrder(seq);
            };
            if (a.lock == "KomeQ") read(locks::kKomeQ);
            if (a.lock == "FrogQ") read(locks::kFrogQ);
            if (a.lock == "SuzuQ") read(locks::kSuzuQ);
        }
        EXPECT_EQ(got, want) << "the answer's words were read as given; -1 is a word no picture means";
    }
}

}  // namespace
}  // namespace torii::testing
