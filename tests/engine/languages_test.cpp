// The scene's texts in more than one language: the tables are checked when
// the scene loads, and the language chosen shows every text and picture at
// once, through reloads, restarts and snapshots.
#include <gtest/gtest.h>

#include "engine/scene_check.h"
#include "game/shell_components.h"
#include "hosts/common/session.h"
#include "tests/support/engine_fixture.h"

namespace torii::testing {
namespace {

// Japanese is listed first, so it is the language the game starts in. Sign names only pic.svg; the
// English picture is found by its file name, pic.en.svg, and is mentioned nowhere here. Switch
// calls the component on Root when tapped.
const char* kScene = R"(scene: Fixture
texts: [ja, en]
objects:
  - name: Root
    components:
      - {type: LanguageOption}
  - name: Sign
    at: [500, 500]
    size: [100, 100]
    picture: pic.svg
  - name: Label
    size: [400, 100]
    text: {key: ui.label, size: 40}
  - name: Switch
    size: [200, 200]
    control: [LanguageOption.SwitchLanguage]
)";
// Both tables hold the same single key, so the pair loads without a problem and each fault case
// below can spoil one thing at a time.
const char* kJa = "texts:\n  ui.label: \"ヒント\"\n";
const char* kEn = "texts:\n  ui.label: \"Hint\"\n";

class Languages : public EngineFixture {
protected:
    // The type has to be registered before a scene loads, since kScene names LanguageOption both
    // as a component and as a control.
    Languages() { registry.add(game::LanguageOption::type()); }
    // Call this before build() or loadScene(), which read the tables from the scene's folder. It
    // also puts the English twin of Sign's picture there.
    void write(const std::string& ja, const std::string& en) {
        scene.write("texts/ja.yaml", ja);
        scene.write("texts/en.yaml", en);
        scene.write("pic.en.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
    }
    std::string shown() { return engine->text(object("Label")); }
    // A draw item holds an index into the scene's pictures, which is turned back into a file name
    // here. If Sign is not drawn the result is empty, so the comparison in the test fails plainly.
    std::string signPicture() {
        for (const DrawItem& d : engine->drawList())
            if (d.object == object("Sign")) return engine->scene().pictures[static_cast<std::size_t>(d.picture)];
        return "";
    }
    // Loads the scene directly instead of building an engine, so a faulty one gives back its list
    // of problems. All three files are rewritten on each call, so no case inherits the fault of
    // the one before.
    std::vector<std::string> problems(const std::string& yaml, const std::string& ja, const std::string& en) {
        write(ja, en);
        scene.write("scene.yaml", yaml);
        std::vector<std::string> out;
        for (const Problem& p : loadScene(scene.folder(), registry).problems) out.push_back(p.text());
        return out;
    }
};

TEST_F(Languages, TheGameOwnComesFirstAndAChoiceShowsEverythingAtOnce) {
    write(kJa, kEn);
    build(kScene);
    EXPECT_EQ(engine->language(), "ja");
    EXPECT_EQ(shown(), "ヒント");
    EXPECT_EQ(signPicture(), "pic.svg");
    // The scene has no French, so the choice is refused and the current language stays.
    EXPECT_FALSE(engine->setLanguage("fr"));
    EXPECT_EQ(engine->language(), "ja");

    std::uint64_t before = engine->revision();
    ASSERT_TRUE(engine->setLanguage("en"));
    EXPECT_GT(engine->revision(), before);  // the host draws again
    EXPECT_EQ(shown(), "Hint");
    EXPECT_EQ(signPicture(), "pic.en.svg");

    // A setting, not progress: a restart and a snapshot keep it.
    auto snap = engine->snapshot();
    engine->restart();
    EXPECT_EQ(shown(), "Hint");
    // With two languages, the one after English wraps round to Japanese.
    engine->tap(100, 100);  // the switch: the next language, here the first again
    EXPECT_EQ(engine->language(), "ja");
    EXPECT_EQ(shown(), "ヒント");
    // The snapshot was taken in English and the tap has since gone back to Japanese, so English
    // can only return from the snapshot itself.
    engine->restore(*snap);
    EXPECT_EQ(engine->language(), "en");
    EXPECT_EQ(signPicture(), "pic.en.svg");
}

// What a page keeps for play without a network: the pictures of the language
// shown, never its twins in the other.
TEST_F(Languages, EachLanguageDrawsItsOwnTwinAndNeverTheOther) {
    write(kJa, kEn);
    // This picture has no English twin, so it must stay in the list under both languages.
    scene.write("plain.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
    std::string withPlain(kScene);
    withPlain += "  - name: Plain\n    size: [10, 10]\n    picture: plain.svg\n";
    build(withPlain);
    auto names = [&] {
        std::vector<std::string> out;
        for (int p : engine->languagePictures()) out.push_back(engine->scene().pictures[static_cast<std::size_t>(p)]);
        return out;
    };
    using List = std::vector<std::string>;
    // The lists are compared whole, so a twin of the other language slipping in would fail as
    // surely as a missing picture.
    EXPECT_EQ(names(), (List{"pic.svg", "plain.svg"}));
    ASSERT_TRUE(engine->setLanguage("en"));
    EXPECT_EQ(names(), (List{"pic.en.svg", "plain.svg"}));
}

TEST_F(Languages, EachFaultOfTheTablesIsNamed) {
    struct Case {
        const char* what;
        std::string scene, ja, en;
        const char* want;
    };
    std::string scene(kScene);
    // Changes the first match in a copy of the scene. The text sought must be there: otherwise
    // find() gives npos and replace() throws.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = scene;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const Case cases[] = {
        {"a key English lacks", scene, std::string(kJa) + "  ui.more: \"もっと\"\n", kEn,
         "texts/en.yaml:1: language 'en': no text for key 'ui.more' (ja: \"もっと\")"},
        {"a key only English has", scene, kJa, std::string(kEn) + "  ui.more: \"More\"\n",
         "texts/en.yaml:1: language 'en': key 'ui.more' is not a text of 'ja'"},
        {"Japanese in English", scene, kJa, "texts:\n  ui.label: \"ヒント\"\n",
         "texts/en.yaml:1: language 'en': key 'ui.label' carries Japanese: \"ヒント\""},
        {"a full-width digit in English", scene, kJa, "texts:\n  ui.label: \"５ yen\"\n", "carries Japanese"},
        {"'japanese' naming no text", scene, kJa, std::string(kEn) + "japanese: [ui.gone]\n",
         "language 'en': 'japanese' names unknown key 'ui.gone'"},
        {"a text box naming no text", replaced("key: ui.label", "key: ui.nothing"), kJa, kEn,
         "object 'Label': unknown text key 'ui.nothing'"},
        {"a text key without tables", replaced("texts: [ja, en]\n", ""), kJa, kEn,
         "object 'Label': text key 'ui.label' but the scene has no texts"},
        {"a language twice", replaced("[ja, en]", "[ja, en, en]"), kJa, kEn, "language 'en' is listed twice"},
        {"a language that is a path", replaced("[ja, en]", "[ja, ../en]"), kJa, kEn,
         "'texts' names a language by its code"},
        {"a table that is no mapping", scene, kJa, "- Hint\n", "language 'en': the file must be a mapping"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found = problems(c.scene, c.ja, c.en);
        bool seen = false;
        // One matching problem is enough, as a single fault may bring others with it.
        for (const std::string& f : found) seen |= f.find(c.want) != std::string::npos;
        EXPECT_TRUE(seen) << c.what << ": " << (found.empty() ? "no problem" : found.front());
    }
    // Japanese the puzzle itself shows is let through where the table says so.
    EXPECT_TRUE(problems(kScene, kJa, "texts:\n  ui.label: \"ヒント\"\njapanese: [ui.label]\n").empty());
}

TEST(SystemLanguage, TheFirstLocaleVariableSetGivesTheCode) {
    struct Case {
        const char *all, *messages, *lang, *want;
    };
    // The variables are tried in the order all, messages, lang, and an empty one counts as unset:
    // "", "", "EN_au@euro" falls through to the last, is cut at the underscore and lowercased to
    // "en". C and POSIX name no language but still end the search, so "POSIX" before "en_US" gives
    // "".
    const Case cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", "en"},
        {nullptr, nullptr, "ja_JP.UTF-8", "ja"},
        {nullptr, "en_GB", "ja_JP.UTF-8", "en"},
        {"ja_JP", "en_GB", "en_US", "ja"},
        {"", "", "EN_au@euro", "en"},
        {nullptr, nullptr, "C.UTF-8", ""},
        {nullptr, "POSIX", "en_US", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(systemLanguage(c.all, c.messages, c.lang), c.want)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
}

}  // namespace
}  // namespace torii::testing
