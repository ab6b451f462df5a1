// The language as a setting: the first launch follows the system, a choice
// the player made wins at every later launch, a new game keeps it, and a
// damaged settings file is read past and named.
#include "hosts/common/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/memory_store.h"
#include "hosts/common/session.h"
#include "tests/support/temp_scene.h"

namespace torii {
namespace {

// Each Launch stands for one run of the app. The settings and the save are passed in by reference
// and outlive it, so a test that makes several launches on the same stores sees just what one run
// leaves to the next.
class LanguageKept : public ::testing::Test {
protected:
    static void SetUpTestSuite() { scene_ = loadOrThrow(TORII_SOURCE_DIR "/content/temple"); }
    static void TearDownTestSuite() { scene_.reset(); }

    // The app opened on SETTINGS and SAVE, on a system that asks for SYSTEM.
    struct Launch {
        Launch(SettingsStore& settings, SaveStore& save, const std::string& system)
            : session(scene_, save, {}), language(settings) {
            // The language is settled before the scene is built, so the first build is already in
            // it.
            language.start(session.engine(), {system});
            session.engine().build();
        }
        Session session;
        LanguageSetting language;
        Engine& engine() { return session.engine(); }
    };
    static std::shared_ptr<const SceneDesc> scene_;
};
std::shared_ptr<const SceneDesc> LanguageKept::scene_;

TEST_F(LanguageKept, TheSystemsUntilThePlayerChoosesThenTheirsAtEveryLaunch) {
    MemorySettingsStore settings;
    MemoryStore save;
    {
        Launch first(settings, save, "en");
        EXPECT_EQ(first.engine().language(), "en");
        // An empty text means no problem. The engine still speaks the language it started in, so
        // there is no choice to keep and nothing is written.
        EXPECT_EQ(first.language.follow(first.engine()), "");
        EXPECT_EQ(settings.writes, 0) << "nothing is kept before the player chooses";
    }
    {
        Launch second(settings, save, "ja");  // the system changed: followed, since nobody chose
        EXPECT_EQ(second.engine().language(), "ja");
        // This changes the engine alone; the choice reaches the store only when follow() next
        // compares the two. The second follow() finds nothing new, so the count of writes stays at
        // 1.
        ASSERT_TRUE(second.engine().setLanguage("en"));  // as the menu's button does
        EXPECT_EQ(second.language.follow(second.engine()), "");
        EXPECT_EQ(settings.writes, 1);
        EXPECT_EQ(second.language.follow(second.engine()), "");
        EXPECT_EQ(settings.writes, 1) << "kept once, not at every frame";
    }
    Launch third(settings, save, "ja");
    EXPECT_EQ(third.engine().language(), "en") << "the player's choice wins over the system's";
    // Checks a text of the scene as well as the language's code, so a language that is set but not
    // shown would fail.
    EXPECT_EQ(third.engine().text(third.engine().findObject("SuccesText")), "You escaped!");
    // A new game deletes the saved game, never the settings.
    std::vector<std::string_view> keys = {"doesHaveSaisyo"};
    // Gives the deletion something to remove, as a real new game would have.
    save.save("doesHaveSaisyo", true);
    save.deleteKeys(keys);
    EXPECT_EQ(parseSettings(settings.text).settings.language, "en");
}

TEST_F(LanguageKept, AChoiceTheSceneCannotShowIsPassedOver) {
    MemorySettingsStore settings;
    // Well-formed settings naming a language the scene lacks: no damage to report, so the system's
    // "en" is used and the stored "fr" stays untouched.
    settings.text = settingsText({"fr"});
    MemoryStore save;
    Launch launch(settings, save, "en");
    EXPECT_EQ(launch.engine().language(), "en");
    EXPECT_EQ(launch.language.problem(), "");
    EXPECT_EQ(settings.writes, 0) << "left for a later version that speaks it";

    MemorySettingsStore none;
    // The last step of the order: no choice is kept and the scene has no "de", so its own language
    // is left.
    Launch unknown(none, save, "de");
    EXPECT_EQ(unknown.engine().language(), "ja") << "the game's own when the system's is not the game's";
}

TEST(SettingsText, WhatIsWrittenReadsBackAndDamageIsNamed) {
    EXPECT_EQ(parseSettings(settingsText({"en"})).settings, Settings{"en"});
    EXPECT_EQ(parseSettings(settingsText({})).settings, Settings{});
    // Line ends of Windows are accepted; a carriage return left on the value would make it differ
    // from "en".
    EXPECT_EQ(parseSettings("torii-settings 1\r\nlanguage=en\r\n").settings.language, "en");
    EXPECT_EQ(parseSettings("torii-settings 1\nvolume=3\nlanguage=ja\n").settings.language, "ja")
        << "a later version's keys are read past";
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"", "its first line is not 'torii-settings 1'"},
        {"language=en\n", "its first line is not 'torii-settings 1'"},
        {"torii-settings 1\nlanguage\n", "its line 2 is not key=value"},
        {"torii-settings 1\n# a remark\nlanguage=../en\n", "its line 3 names no language's code"},
        {"torii-settings 1\nlanguage=\n", "its line 2 names no language's code"},
        {"torii-settings 1\n=en\n", "its line 2 is not key=value"},
    };
    for (const Case& c : cases) {
        SettingsText read = parseSettings(c.text);
        EXPECT_EQ(read.problem, c.problem) << c.text;
        // Damage gives the default settings, never a part of what was read.
        EXPECT_EQ(read.settings, Settings{}) << c.text;
    }
}

class SettingsFileTest : public ::testing::Test {
protected:
    std::filesystem::path path() const { return folder_.folder() / "torii" / "settings.txt"; }
    void write(const std::string& text) {
        std::filesystem::create_directories(path().parent_path());
        // The unnamed stream closes at the end of this statement, so the text is in the file
        // before the caller goes on. Binary mode keeps the line ends as given.
        std::ofstream(path(), std::ios::binary) << text;
    }
    std::string read() const {
        std::ifstream in(path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    testing::TempScene folder_;
};

TEST_F(SettingsFileTest, KeptWholeBesideTheSaveAndADamagedOneIsReadPastAndNamed) {
    {
        SettingsFile file(path(), true);
        std::string problem;
        EXPECT_EQ(file.load(problem), "");
        EXPECT_EQ(problem, "") << "no file yet is no problem";
        EXPECT_EQ(file.keep(settingsText({"en"})), "");  // its folder is made
    }
    EXPECT_EQ(parseSettings(read()).settings.language, "en");
    // No temporary file may stay beside the settings once they are kept.
    EXPECT_FALSE(std::filesystem::exists(path().string() + ".tmp"));

    write("torii-settings 1\nlanguage=e n\n");
    SettingsFile damaged(path(), true);
    LanguageSetting language(damaged);
    // The message joins the file's path, the fault parseSettings named and what follows for the
    // player.
    EXPECT_EQ(language.problem(), path().string() +
                                      " is damaged: its line 2 names no language's code; the language follows the "
                                      "system's until one is chosen");
    EXPECT_EQ(language.settings(), Settings{});

    // A window that does not keep the save keeps its choice for this launch only.
    write(settingsText({"ja"}));
    SettingsFile elsewhere(path(), false);
    // With false as its second argument the file reports success but writes nothing, so "ja" is
    // still on the disk.
    EXPECT_EQ(elsewhere.keep(settingsText({"en"})), "");
    EXPECT_EQ(parseSettings(read()).settings.language, "ja");

    // The file has to go first, since a folder cannot be made under a name already taken. With a
    // folder there, load() gives an empty text and names the problem, and keep() returns one
    // instead of throwing.
    std::filesystem::remove(path());
    std::filesystem::create_directory(path());
    std::string problem;
    EXPECT_EQ(SettingsFile(path(), true).load(problem), "");
    EXPECT_EQ(problem, path().string() + " is a folder, not a file");
    EXPECT_NE(SettingsFile(path(), true).keep(settingsText({"en"})), "");
}

}  // namespace
}  // namespace torii
