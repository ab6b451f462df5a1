// The play-script runner itself: an expectation that does not hold must fail
// at its own line with a reason, or every scenario test would be worthless.
#include "hosts/headless/play_script.h"

#include <gtest/gtest.h>

#include "hosts/common/session.h"
#include "tests/support/temp_scene.h"

namespace torii::testing {
namespace {

struct Case {
    const char* name;
    const char* script;
    int failLine;         // 0: the script passes
    const char* because;  // part of the reason
};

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
};

class PlayScriptRunner : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { scene_ = loadOrThrow(TORII_SOURCE_DIR "/content/temple"); }
    static inline std::shared_ptr<const SceneDesc> scene_;
};

TEST_P(PlayScriptRunner, FailsAtTheRightLineForTheRightReason) {
    const Case& c = GetParam();
    TempScene dir;
    dir.write("case.play", c.script);
    ScriptOutcome r = runPlayScript(dir.folder() / "case.play", scene_);
    if (c.failLine == 0) {
        EXPECT_TRUE(r.passed) << r.line << ": " << r.reason;
        return;
    }
    ASSERT_FALSE(r.passed);
    EXPECT_EQ(r.line, c.failLine) << r.reason;
    EXPECT_NE(r.reason.find(c.because), std::string::npos) << r.reason;
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayScriptRunner, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

}  // namespace
}  // namespace torii::testing
