// The play-script runner itself: an expectation that does not hold must fail
// at its own line with a reason, or every scenario test would be worthless.
#include "hosts/headless/play_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "hosts/common/session.h"
#include "tests/support/temp_scene.h"

namespace torii::testing {
namespace {

using namespace std::string_literals;

// One script, the line it must fail at and a piece of the reason. Lines count from 1, and blank or
// comment lines count too: "\n\n  jump 3\n" fails at 3. An empty `because` is found in any reason,
// so a failing case needs a real one or its reason goes unchecked.
struct Case {
    const char* name;
    std::string script;
    int failLine;         // 0: the script passes
    const char* because;  // part of the reason
};
// GoogleTest finds this by the argument's type and prints the case's name in a failure, where it
// would otherwise dump the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The object names come from the temple scene the fixture loads, so a change to that content can
// break a case here. Columns in the expected reasons count from 1: `wait 1` fills six, so the NUL
// after it is in column 7. That script needs its `s` suffix, since a plain literal would end at
// the NUL when made into a string and the case would then pass as two waits. A carriage return is
// accepted just before a line feed and refused inside a line.
const Case kCases[] = {
    {"passes", "# fine\nwait 1\nexpect shown StaIma\nexpect cues\nexpect log\n", 0, ""},
    {"shown too early", "wait 0.5\nexpect shown StaIma\n", 2, "StaIma ('StaIma') is hidden, expected shown"},
    {"hidden parent", "wait 1\nexpect visible Item.Saisyo\n", 2, "is hidden, expected visible"},
    {"wrong cue list", "wait 1\ntap StaIma\nwait 4\ntap Item.PushButtonOp\nwait 7\nexpect cues\n", 6,
     "cues were Item.se13, expected (none)"},
    {"unsaved key", "expect saved doesHaveYumi\n", 1, "key doesHaveYumi is not saved"},
    {"store and unstore",
     "store doesHaveYumi\nexpect saved doesHaveYumi\nunstore doesHaveYumi\nexpect saved doesHaveYumi\n", 4,
     "is not saved"},
    {"field value", "expect field Item.i 1\n", 1, "Item.i is 0, expected 1"},
    {"string field", "expect field Item.myPlacementId rewardedVideo\nexpect field Item.myPlacementId other\n", 2,
     "Item.myPlacementId is \"rewardedVideo\", expected other"},
    {"hidden control", "tap StaIma\n", 1, "control 'StaIma' is not visible"},
    {"covered control", "wait 1\ntap FRight\n", 2, "control 'FRight' is covered by 'Title'"},
    {"no such step", "call Item.Nothing\n", 1, "component Item has no step 'Nothing'"},
    {"unknown command", "\n\n  jump 3\n", 3, "unknown command 'jump'"},
    {"wrong wall", "expect wall 2\n", 1, "wall 2 is not on screen (Wall1 is)"},
    {"unterminated text", "expect log \"half\n", 1, "unterminated text"},
    {"log lines", "expect log \"something\"\n", 1, "log was empty"},
    {"windows line endings", "# fine\r\nwait 1\r\nexpect shown StaIma\r\n", 0, ""},
    // Bad scripts: found before anything runs, at their own line.
    {"a wait of years", "wait 1\nwait 1e9\n", 2, "wait takes at most 3600 seconds"},
    {"a wait past any count", "wait 1e300\n", 1, "wait takes at most 3600 seconds"},
    {"a wait past a double", "wait 1e400\n", 1, "'1e400' is not a number"},
    {"frames past any count", "frames 1e30\n", 1, "frames takes at most 216000"},
    {"frames one past an hour", "frames 216001\n", 1, "frames takes at most 216000"},
    {"a wait of nan", "wait nan\n", 1, "'nan' is not a number"},
    {"a wait of inf", "wait inf\n", 1, "'inf' is not a number"},
    {"a wait in hex", "wait 0x10\n", 1, "'0x10' is not a number"},
    {"a negative wait", "wait -1\n", 1, "cannot wait a negative time"},
    {"negative frames", "frames -1\n", 1, "frames takes a whole number"},
    {"part of a frame", "frames 2.5\n", 1, "frames takes a whole number"},
    {"a NUL byte", "wait 1\nwait 1\0 and more\n"s, 2, "a control character (byte 0x00) in column 7"},
    {"an escape in a text", "expect text Item.Title \"\x1b[31m\"\n", 1, "(byte 0x1b) in column 25"},
    {"a carriage return inside a line", "wait\r1\n", 1, "(byte 0x0d) in column 5"},
    {"a key no store takes", "store a=b\n", 1, "'a=b' is not a key a save store takes"},
    {"a key the game never saves", "store doesHaveYumii\n", 1, "the game saves no key 'doesHaveYumii'"},
    {"unstoring a key the game never saves", "unstore doesHaveScopOn\n", 1, "the game saves no key"},
    {"too many arguments", "wait 1 2\n", 1, "'wait' takes 1 argument(s)"},
    {"a shot elsewhere", "wait 1\nshot /tmp/title.png\n", 2,
     "only inside the shots folder, and '/tmp/title.png' is absolute"},
    {"a shot above the folder", "shot a/../../title.png\n", 1, "'a/../../title.png' leads out of it"},
    {"a sheet elsewhere", "sheet /tmp/all.png 4\n", 1, "sheet writes only inside the shots folder"},
    // Exactly the buttons named are up: one too few fails, naming those up.
    {"the buttons up",
     "wait 1\ntap StaIma\nwait 4\ntap Item.PushButtonOp\nwait 17\nexpect buttons move FLeft FRight\n"
     "expect buttons move FRight\n",
     7, "the buttons of move up are FLeft FRight, expected FRight"},
    {"a button of no such component", "expect buttons nobody\n", 1, "no component 'nobody'"},
    {"an object that is no button of it", "expect buttons move Title\n", 1, "'Title' is no button of move"},
    {"no shared start", "begin-play\n", 1, "no begin-play.steps beside the script or in a folder above it"},
    {"a shared start with arguments", "begin-play now\n", 1, "'begin-play' takes 0 argument(s): begin-play"},
};

class PlayScriptRunner : public ::testing::TestWithParam<Case> {
protected:
    // Runs once before the first case, so the temple scene is loaded a single time. The cases
    // share it through a pointer to const: a run starts from the description and cannot leave
    // changes in it for the next.
    static void SetUpTestSuite() { scene_ = loadOrThrow(TORII_SOURCE_DIR "/content/temple"); }
    static inline std::shared_ptr<const SceneDesc> scene_;
};

// The script is written alone into a fresh folder. The case that expects no shared start relies on
// this, and on no begin-play.steps lying in a folder above the temporary one.
TEST_P(PlayScriptRunner, FailsAtTheRightLineForTheRightReason) {
    const Case& c = GetParam();
    TempScene dir;
    dir.write("case.play", c.script);
    ScriptOutcome r = runPlayScript(dir.folder() / "case.play", scene_);
    if (c.failLine == 0) {
        EXPECT_TRUE(r.passed) << r.line << ": " << r.reason;
        return;
    }
    // Stops here if the script passed, since the line and reason compared next belong to a
    // failure.
    ASSERT_FALSE(r.passed);
    EXPECT_EQ(r.line, c.failLine) << r.reason;
    // A part of the reason is enough, so wording around it may change. The line is compared
    // exactly, which catches a right reason given at the wrong place.
    EXPECT_NE(r.reason.find(c.because), std::string::npos) << r.reason;
}

// Turns a case's name into a test name, where GoogleTest takes letters, digits and underscores and
// wants no two alike: "a NUL byte" becomes a_NUL_byte. Two names that differ just in punctuation
// or spaces would collide.
INSTANTIATE_TEST_SUITE_P(Cases, PlayScriptRunner, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    // The cast matters because isalnum is undefined for a negative char.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// The longest wait and frame count there are, and one past them.
TEST(PlayScriptParser, WaitsAreBoundedToAnHourOfGameTime) {
    // Waits are held as frames, 60 to the second: 3600 s makes 216000 and 1.5 s makes 90. `at(0)`
    // throws if the parser gave no command, so a refused script fails the test and does not read
    // past the end.
    EXPECT_EQ(parsePlayScript("wait 3600\n").commands.at(0).frames, 216000);
    EXPECT_EQ(parsePlayScript("frames 216000\n").commands.at(0).frames, 216000);
    EXPECT_EQ(parsePlayScript("wait 1.5").commands.at(0).frames, 90);
    // Minus zero is not below zero, so it is a wait of no frames, where -1 is refused.
    EXPECT_EQ(parsePlayScript("wait -0").commands.at(0).frames, 0);
    EXPECT_NE(parsePlayScript("wait 3600.01\n").problem, "");
    // A single comment line one byte over the limit: nothing in it is wrong but its size.
    EXPECT_NE(parsePlayScript(std::string(kMaxScriptBytes + 1, '#')).problem.find("more than a script can be"),
              std::string::npos);
}

// What `torii test` is given: every script found, or an error that names the
// path, never "0 passed" for a run that ran nothing.
struct PathCase {
    // Also a key: the test body compares two of these names to add a file or to skip, so renaming
    // those cases here alone changes what they test.
    const char* name;
    // Builds the case's files in the empty fixture folder before the paths are collected.
    std::function<void(const std::filesystem::path& dir)> make;
    std::vector<std::string> paths;  // relative to the fixture's folder
    // Begins with the path relative to the fixture's folder, because the test puts that folder in
    // front of the whole text.
    const char* error;               // part of the error; "" when it must collect
    // In the order they must come back, not as a set.
    std::vector<std::string> found;  // the scripts then, relative to the folder
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// Makes the parent folders first, as opening a file for writing does not create them. The same
// script text goes into notes.txt, so it is the name that keeps that file out, not what it holds.
void touch(const std::filesystem::path& p) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << "wait 1\n";
}

// The first case also fixes the order: what `s` holds comes before one.txt because the paths were
// given so, though by name one.txt would be first. In the failing cases a single bad entry spoils
// the whole collection, even with a good a.play beside it.
const PathCase kPathCases[] = {
    {"scripts in a folder and below",
     [](const auto& d) {
         touch(d / "s/b.play");
         touch(d / "s/sub/a.play");
         touch(d / "s/notes.txt");
         // A link to nothing, but not named like a script, so it must be passed over without an
         // error.
         std::filesystem::create_symlink("gone.txt", d / "s/old.txt");
     },
     {"s", "one.txt"},
     "",
     {"s/b.play", "s/sub/a.play", "one.txt"}},
    {"a folder named like a script",
     [](const auto& d) { touch(d / "x.play/a.play"); },
     {"x.play"},
     "x.play: is a folder named like a script",
     {}},
    {"a folder named like a script under a named one",
     [](const auto& d) { touch(d / "s/sub/y.play/a.play"); },
     {"s"},
     "s/sub/y.play: is a folder named like a script",
     {}},
    {"a folder with no script", [](const auto& d) { touch(d / "s/notes.txt"); }, {"s"}, "s: holds no .play script", {}},
    {"a link to itself named like a script",
     [](const auto& d) {
         touch(d / "s/a.play");
         // A relative target is looked up in the link's own folder, so this link leads back to
         // itself and can never be resolved.
         std::filesystem::create_symlink("loop.play", d / "s/loop.play");
     },
     {"s"},
     "s/loop.play: cannot be looked at",
     {}},
    {"a pipe named like a script",
     [](const auto& d) {
         // mkfifo makes no parent folders, so `s` has to be there first.
         std::filesystem::create_directories(d / "s");
         // ASSERT_EQ returns from this lambda alone, and compiles because the lambda returns
         // nothing. The test body goes on after a failure here.
         ASSERT_EQ(::mkfifo((d / "s/p.play").c_str(), 0644), 0);
     },
     {"s"},
     "s/p.play: is not a plain file",
     {}},
    {"an unreadable folder under a named one",
     [](const auto& d) {
         touch(d / "s/a.play");
         touch(d / "s/locked/b.play");
         // Comes last: once the permissions are gone, b.play could no longer be written inside.
         std::filesystem::permissions(d / "s/locked", std::filesystem::perms::none);
     },
     {"s"},
     "s/locked: cannot be read (Permission denied)",
     {}},
    {"nothing there", [](const auto&) {}, {"missing.play"}, "missing.play: no such file or folder", {}},
};

class ScriptPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(ScriptPaths, EveryScriptOrAnErrorThatNamesThePath) {
    const PathCase& c = GetParam();
    TempScene dir;
    const auto& d = dir.folder();
    // Lies outside `s` and is named to collectScripts directly. A file named so is taken without a
    // .play ending, while notes.txt, met while walking `s`, is not.
    if (std::string(c.name) == "scripts in a folder and below") touch(d / "one.txt");
    c.make(d);
    // Such a user reads the locked folder in spite of its bits, so the expected error would not
    // come.
    if (std::string(c.name) == "an unreadable folder under a named one" &&
        ::access((d / "s/locked").c_str(), R_OK) == 0)
        GTEST_SKIP() << "permission bits do not stop this user (root) from reading";
    std::vector<std::string> paths;
    for (const std::string& p : c.paths) paths.push_back((d / p).string());
    std::string error;
    std::vector<std::filesystem::path> found = collectScripts(paths, error);
    std::error_code ec;  // let the fixture's folder be removed
    // Must follow collectScripts, which has to meet the folder locked, and precede the return
    // below. With `ec` the call does not throw in the cases that have no s/locked.
    std::filesystem::permissions(d / "s/locked", std::filesystem::perms::owner_all, ec);
    if (*c.error) {
        // Joining adds just the folder and a slash: "s/p.play: is not a plain file" becomes the
        // full path followed by its reason, as one text to look for.
        EXPECT_NE(error.find((d / c.error).string()), std::string::npos) << error;
        // All or nothing: a caller cannot run part of a list that had an error.
        EXPECT_TRUE(found.empty());
        return;
    }
    EXPECT_EQ(error, "");
    std::vector<std::string> names;
    // Back to paths relative to the fixture, whose own name differs from run to run.
    for (const auto& f : found) names.push_back(std::filesystem::relative(f, d).string());
    EXPECT_EQ(names, c.found);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptPaths, ::testing::ValuesIn(kPathCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// The shared start is found in the nearest folder above the script, plays as
// if written in its place, and a fault in it names its own file and line.
TEST(PlayScriptRunner, BeginPlayPlaysTheNearestSharedStart) {
    // A plain TEST does not derive from the fixture of the same name, so it cannot use `scene_`
    // and loads its own.
    auto scene = loadOrThrow(TORII_SOURCE_DIR "/content/temple");
    struct {
        const char* steps;
        const char* because;  // empty: the script passes
    } cases[] = {
        {"wait 1\ntap StaIma\nwait 4\ntap Item.PushButtonOp\nwait 17\n", ""},
        {"wait 1\nexpect wall 7\n", "begin-play.steps:2: wall 7 is not on screen"},
        {"wait 1\njump\n", "begin-play.steps:2: unknown command 'jump'"},
        {"begin-play\n", "begin-play.steps cannot begin-play itself"},
    };
    for (const auto& c : cases) {
        TempScene dir;
        dir.write("begin-play.steps", c.steps);
        // The script lies two folders below the steps, so the search has to climb. Its last two
        // lines hold only if the steps were played first. The buttons are named in the other order
        // than in the table above, as their order does not count.
        dir.write("a/b/case.play", "begin-play\nexpect wall 1\nexpect buttons move FRight FLeft\n");
        ScriptOutcome r = runPlayScript(dir.folder() / "a/b/case.play", scene);
        if (!*c.because) {
            EXPECT_TRUE(r.passed) << r.line << ": " << r.reason;
            continue;
        }
        EXPECT_FALSE(r.passed) << c.steps;
        // The outcome's line is that of `begin-play` in case.play, which is 1, while the line
        // inside the steps is told in the reason, as in "begin-play.steps:2:".
        EXPECT_EQ(r.line, 1) << r.reason;
        EXPECT_NE(r.reason.find(c.because), std::string::npos) << r.reason;
    }
}

// A script path that is no plain file fails as a whole, at once: a folder
// does not pass as an empty script, a pipe does not wait for a writer.
TEST(PlayScriptRunner, OnlyAPlainFileIsAScript) {
    auto scene = loadOrThrow(TORII_SOURCE_DIR "/content/temple");
    TempScene dir;
    std::filesystem::create_directories(dir.folder() / "x.play");
    ASSERT_EQ(::mkfifo((dir.folder() / "p.play").c_str(), 0644), 0);
    ScriptOutcome folder = runPlayScript(dir.folder() / "x.play", scene);
    EXPECT_FALSE(folder.passed);
    // The whole reason, with no path in it, unlike an error from collectScripts.
    EXPECT_EQ(folder.reason, "is a folder, not a script");
    ScriptOutcome pipe = runPlayScript(dir.folder() / "p.play", scene);
    EXPECT_FALSE(pipe.passed);
    EXPECT_EQ(pipe.reason, "is not a plain file");
}

// A link in the shots folder, to a folder or a file elsewhere, is refused
// rather than followed: what it points to is left as it was.
TEST(PlayScriptRunner, AShotGoesThroughNoSymbolicLink) {
    auto scene = loadOrThrow(TORII_SOURCE_DIR "/content/temple");
    TempScene dir;
    // Text and not an image, so a shot written over it would show.
    dir.write("elsewhere/title.png", "keep me");
    std::filesystem::create_directories(dir.folder() / "shots");
    // Two ways to the same outside file: through a linked folder, and through a link that bears
    // the shot's own name.
    std::filesystem::create_directory_symlink(dir.folder() / "elsewhere", dir.folder() / "shots/linked");
    std::filesystem::create_symlink(dir.folder() / "elsewhere/title.png", dir.folder() / "shots/title.png");
    RunOptions options;
    options.shotFolder = dir.folder() / "shots";
    for (const char* script : {"wait 1\nshot linked/title.png\n", "wait 1\nshot title.png\n"}) {
        dir.write("case.play", script);
        ScriptOutcome r = runPlayScript(dir.folder() / "case.play", scene, options);
        EXPECT_FALSE(r.passed) << script;
        EXPECT_EQ(r.line, 2) << script;
        EXPECT_NE(r.reason.find("writes through no symbolic link"), std::string::npos) << r.reason;
    }
    // Read after both refused shots. The stream iterators take every byte, spaces included.
    std::ifstream kept(dir.folder() / "elsewhere/title.png");
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep me");
    // The counterpart: the same options with no link in the way. The folder `inside` does not
    // exist yet, so the run has to make it, and its success shows that the refusals above came
    // from the links.
    dir.write("case.play", "wait 1\nshot inside/title.png\n");
    ScriptOutcome plain = runPlayScript(dir.folder() / "case.play", scene, options);
    EXPECT_TRUE(plain.passed) << plain.reason;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.folder() / "shots/inside/title.png"));
}

}  // namespace
}  // namespace torii::testing
