// The timed scenes against their written lengths and orders: each scene from
// its start to its last step, what the clue scenes show when, and the items
// that scenes hand over.
#include <gtest/gtest.h>

#include "tests/support/controller_fixture.h"
#include "walls/walls.h"

namespace torii::testing {
namespace {

// Time is counted in frames, 60 to the second, so a tenth of a second is 6 frames and 1.5 s is 90.
class Scenes : public ControllerFixture {
protected:
    // Runs frames until the controller has nothing scheduled; returns the
    // time that took, in tenths of a second (every delay is whole tenths).
    int runToTheEnd() {
        int n = 0;
        // The limit of 3600 frames, one minute, keeps a scene that schedules itself without end
        // from hanging the test. The 600 tenths then returned match no written length.
        while (engine().pendingSteps() > 0 && n < 60 * 60) {
            frames(1);
            ++n;
        }
        return n / 6;
    }
    // Sets the flags without the pick-up and select steps, so no cue is played, no key saved and
    // no exclusion list walked.
    void hold(const std::string& name) {
        flag("doesHave" + name) = true;
        flag("doesHave" + name + "S") = true;
    }
};

struct LengthCase {
    std::string start, item;  // the item to select when the start is a use
    int tenths;
};

// Lengths in tenths of a second from the tap to the last scheduled step: 105 is 10.5 s, or 630
// frames.
const LengthCase kLengths[] = {
    {"PushButtonFrogA", "", 105},         {"PushButtonSeimaA", "", 105},        {"PushButtonDenOn", "Den", 155},
    {"PushButtonSuzuAni", "", 136},       {"PushButtonYumiKOn", "YumiK", 35},   {"PushButtonKasaKOn", "KasaK", 35},
    {"PushButtonDriverOn", "Driver", 15}, {"PushButtonFlowerOn", "Flower", 40}, {"PushButtonCardOn", "Card", 20},
    {"PushButtonOmaOn", "Oma", 90},       {"PushButtonTuOn", "Tu", 20},         {"PushButtonMKeyOn", "MKey", 55},
    {"PushButtonHasiOn", "Hasi", 35},     {"PushButtonTKeyOn", "TKey", 55},     {"PushButtonTuriMOn", "TuriM", 51},
    {"PushButtonFishOn", "Fish", 51},     {"PushButtonYFishOn", "YFish", 45},   {"PushButtonGoOn", "Go", 125},
};

// White has to be up as soon as the start step returns and gone by the end, as must BlackA, or the
// player would be left with a covered screen.
TEST_F(Scenes, EachSceneLastsAsLongAsWrittenAndEndsUncovered) {
    for (const LengthCase& c : kLengths) {
        SCOPED_TRACE(c.start);
        engine().restart();
        frames(61);
        if (!c.item.empty()) hold(c.item);
        run(c.start);
        EXPECT_TRUE(shown("White"));
        EXPECT_EQ(runToTheEnd(), c.tenths);
        EXPECT_FALSE(shown("White"));
        EXPECT_FALSE(shown("BlackA"));
    }
}

TEST_F(Scenes, TheFrogHopsInTheOrderOfItsLock) {
    run("PushButtonFrogA");
    EXPECT_FALSE(shown("FrogTanD"));
    std::vector<std::string> seen;
    // Six places and a final empty look, 1.5 s apart, make up the 10.5 s that the length table
    // gives this scene.
    for (int k = 0; k < 7; ++k) {
        frames(90);  // 1.5 s
        std::string at;
        // Names are appended, so two places shown at once would read as "LDRU" and fail.
        for (const char* place : {"LD", "RU", "LU", "RD"})
            if (shown(place)) at += place;
        seen.push_back(at);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"LD", "RU", "LU", "RD", "LD", "RD", ""}));
    EXPECT_TRUE(shown("FrogTanD"));
    EXPECT_EQ(takeCues(), std::vector<std::string>(6, "se22"));
}

TEST_F(Scenes, TheShapesLightInTheOrderOfTheirLock) {
    run("PushButtonSeimaA");
    std::vector<std::string> seen;
    for (int k = 0; k < 7; ++k) {
        frames(90);
        std::string at;
        for (const char* shape : {"Sankaku", "Maru", "Sikaku"})
            if (shown(shape)) at += shape;
        seen.push_back(at);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Sankaku", "Maru", "Sankaku", "Sikaku", "Sankaku", "Maru", ""}));
    EXPECT_TRUE(shown("KoyaInD"));
}

TEST_F(Scenes, TheBellsLightLeftLeftRightLeftRightRightRight) {
    for (bool replay : {false, true}) {
        SCOPED_TRACE(replay ? "replay" : "battery");
        engine().restart();
        frames(61);
        hold("Den");
        run(replay ? "PushButtonSuzuAni" : "PushButtonDenOn");
        std::string lights;
        bool was = false;
        int firstLight = -1;
        // 960 frames are 16 s, enough for the longer of the two scenes, 15.5 s from the battery.
        for (int f = 1; f <= 60 * 16; ++f) {
            frames(1);
            bool l = shown("SuzuL"), r = shown("SuzuR");
            // Counts a light when it comes on after a dark frame. Two flashes on the same side
            // therefore count twice, and one that stays lit counts once.
            if ((l || r) && !was) {
                lights += l ? 'L' : 'R';
                if (firstLight < 0) firstLight = f;
            }
            was = l || r;
        }
        EXPECT_EQ(lights, "LLRLRRR");
        EXPECT_EQ(firstLight, replay ? 36 : 150);  // 0.6 s after the tap, 2.5 s after the battery
        EXPECT_TRUE(shown("TanZiD"));
    }
}

// The key is saved when the scene starts, but the flag and the icon come with its last step. A
// game left in mid-scene thus already has the item in its store.
TEST_F(Scenes, ScenesHandTheirItemOverAtTheirLastStep) {
    struct HandOver {
        std::string use, given, backdrop;
        std::vector<std::string> leftShown;
    };
    const HandOver cases[] = {
        {"Tu", "MKey", "BlackThree", {"MKeyEmp", "TuOn"}},
        {"TuriM", "Fish", "BlackOne", {"FishEmp", "TuriMOn"}},
        {"Fish", "YFish", "BlackOne", {"YFishOn", "YFishKan", "YFishEmp"}},
    };
    for (const HandOver& c : cases) {
        SCOPED_TRACE(c.given);
        engine().restart();
        frames(61);
        store = MemoryStore{};
        hold(c.use);
        run("PushButton" + c.use + "On");
        EXPECT_EQ(saved(), std::vector<std::string>{"doesHave" + c.given});  // saved as the scene starts
        EXPECT_FALSE(flag("doesHave" + c.given));
        takeCues();
        // A pick-up would reset this to 0; a hand-over must leave it at 1.
        item().i = 1;
        runToTheEnd();
        EXPECT_TRUE(flag("doesHave" + c.given));
        for (const std::string& o : {c.backdrop, c.given + "I", c.given + "Dis"}) EXPECT_TRUE(shown(o)) << o;
        for (const std::string& o : c.leftShown) EXPECT_TRUE(shown(o)) << o;
        EXPECT_EQ(item().i, 1);  // a hand-over is no progress of its own
        EXPECT_EQ(takeCues().back(), "se");
    }
}

TEST_F(Scenes, TheCoinOpensTheGateAndReturnsToTheOfferingBox) {
    hold("Go");
    run("PushButtonGoOn");
    // 300 frames into a scene of 12.5 s, the walls panel stands at wall 72; by the end it must be
    // back at wall 59.
    frames(60 * 5);  // the gate seen opening
    EXPECT_EQ(engine().position(engine().findObject("panelWalls")),
              (std::pair<float, float>(float(walls::kWalls[72].x), float(walls::kWalls[72].y))));
    runToTheEnd();
    EXPECT_TRUE(shown("CDoorOp"));
    EXPECT_TRUE(shown("BackKan"));
    EXPECT_EQ(engine().position(engine().findObject("panelWalls")),
              (std::pair<float, float>(float(walls::kWalls[59].x), float(walls::kWalls[59].y))));
}

// A running scene does not stop a second start. The first has 10 s left when the second begins its
// 10.5 s, and both play their six cues, twelve in all.
TEST_F(Scenes, AClueSceneStartedTwiceRunsTwiceSideBySide) {
    run("PushButtonFrogA");
    frames(30);
    run("PushButtonFrogA");
    EXPECT_EQ(runToTheEnd(), 105);  // measured from the second start: it ends last, 0.5 s after the first
    EXPECT_EQ(takeCues(), std::vector<std::string>(12, "se22"));
}

}  // namespace
}  // namespace torii::testing
