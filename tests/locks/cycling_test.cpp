// The cycling locks and their twins, every one of them against its row: the
// press rule and its wrap, the pictures, the solving press and the opening,
// reopening, the twins, and the water wheel's whole scene.
#include <gtest/gtest.h>

#include "tests/support/lock_fixture.h"
#include "walls/walls.h"

namespace torii::testing {
namespace {

using locks::CyclingLockRow;
using locks::kCyclingLocks;

// Presses the buttons of the cycling locks by step name and reads the outcome back from values,
// pictures, shown objects, cues and the log. Loops over kCyclingLocks hold the rows to common
// rules, while the knot lock and the water wheel also have tests of their own. The solving tests
// share one course: oneShort leaves button 1 a press away from the answer, and a single
// PushButtonLamp1 then solves the lock. Time is counted in frames, 60 to a second, often with a
// check on the frame before an event and another on the event itself.
class CyclingLocks : public LockFixture {
protected:
    // The picture a button shows, as its value: -1 for any other picture.
    int shownValue(const std::string& lock, std::size_t button) {
        // Object names count the buttons from 0, the press steps from 1, so _buttonLamp_0 is
        // pressed with PushButtonLamp1.
        int o = engine().findObject(lock + "_buttonLamp_" + std::to_string(button));
        int p = engine().picture(o);
        if (p < 0) return -1;
        const std::string& path = engine().scene().pictures[p];
        std::string prefix = lock + "_buttonPicture_";
        // A search with rfind from position 0 can match only at the very start, so this is a test
        // for the prefix; the value's digits follow it.
        return path.rfind(prefix, 0) == 0 ? std::stoi(path.substr(prefix.size())) : -1;
    }
    // Brings every button to the lock's target but button 1, which is left
    // one press short of it.
    void oneShort(const std::string& lock, const CyclingLockRow& r) {
        // Presses are counted from the start value, so the lock must still be untouched. Button 1
        // goes first and stays wrong, so none of the later presses can solve the lock.
        for (int b = 0; b < r.buttons; ++b) {
            // A remainder can be negative in C++, hence the second round: start 2, target 1 and 4
            // values give -1, then 3, so 3 presses.
            int presses = ((r.target[b] - r.start) % r.values + r.values) % r.values;
            // One press fewer, wrapped: 3 becomes 2, and a button that starts on its target gets 0
            // + 4 - 1 = 3, so the next press brings it round.
            if (b == 0) presses = (presses + r.values - 1) % r.values;
            for (int k = 0; k < presses; ++k) press(lock, "PushButtonLamp" + std::to_string(b + 1));
        }
    }
    std::pair<float, float> panel() { return engine().position(engine().findObject("panelWalls")); }
};

// Takes one button through a full round on each lock, and on its twin where the row has one. With
// a start of 0 and 4 values the expected values run 1, 2, 3, 0.
TEST_F(CyclingLocks, EachPressStepsOneButtonAndWrapsOnlyAboveTheLastValue) {
    for (const CyclingLockRow& r : kCyclingLocks)
        for (std::string lock : {std::string(r.name), std::string(r.name) + "F"}) {
            if (lock.back() == 'F' && !r.hasTwin) continue;
            SCOPED_TRACE(lock);
            std::vector<int> before = values(lock, r.buttons);
            EXPECT_EQ(before, std::vector<int>(r.buttons, r.start));
            int last = r.buttons - 1;  // the last button, so that the others are seen to stay
            for (int k = 1; k <= r.values; ++k) {
                press(lock, "PushButtonLamp" + std::to_string(last + 1));
                int want = (r.start + k) % r.values;
                EXPECT_EQ(values(lock, r.buttons)[last], want) << "after " << k << " presses";
                EXPECT_EQ(shownValue(lock, last), want);
            }
            EXPECT_EQ(values(lock, r.buttons), before);  // M presses: the panel as it was
            // One plain click per press and nothing more, so no press of the round was taken for a
            // solution.
            EXPECT_EQ(takeCues(), std::vector<std::string>(r.values, lock + ".se"));
        }
}

TEST_F(CyclingLocks, TheSolvingPressPlaysItsSoundsAndTheLockOpensInTwoStages) {
    for (const CyclingLockRow& r : kCyclingLocks) {
        if (r.opening == locks::Opening::Milling) continue;  // its scene has a test of its own
        std::string lock(r.name);
        SCOPED_TRACE(lock);
        engine().restart();
        frames(61);
        oneShort(lock, r);
        takeCues();
        log.clear();
        EXPECT_FALSE(shown(lock + "_White"));
        press(lock, "PushButtonLamp1");
        EXPECT_EQ(takeCues(), (std::vector<std::string>{lock + ".se2", lock + ".se"}));
        EXPECT_EQ(log, std::vector<std::string>{"true"});
        EXPECT_TRUE(shown(lock + "_White"));
        // Stops one frame short of the half second, so an opening that comes too early fails as
        // well as one that comes late.
        frames(29);
        EXPECT_FALSE(shown(lock + "_FrontOp"));
        frames(1);  // 0.5 s
        EXPECT_TRUE(shown(lock + "_FrontOp"));
        frames(89);
        EXPECT_FALSE(shown(lock + "_Op"));
        frames(1);  // 2.0 s
        EXPECT_TRUE(shown(lock + "_Op"));
        EXPECT_FALSE(shown(lock + "_White"));
        EXPECT_EQ(takeCues(), std::vector<std::string>{lock + ".se1"});

        // Any one button pressed M more times opens it again.
        for (int k = 0; k < r.values; ++k) press(lock, "PushButtonLamp" + std::to_string(r.buttons));
        EXPECT_EQ(takeCues().front(), r.values == 1 ? "" : lock + ".se");
        EXPECT_TRUE(shown(lock + "_White"));
        // The second report comes from the last press of the round, which brings the button back
        // to its target.
        EXPECT_EQ(log, (std::vector<std::string>{"true", "true"}));
        frames(120);
        EXPECT_FALSE(shown(lock + "_White"));
    }
}

TEST_F(CyclingLocks, TheKnotLockOpensItsDrawerInTheDrawersOwnView) {
    // Index 2 has to be the row of MusuQ, as index 4 has to be that of SyakueQ in the next test; a
    // new order of kCyclingLocks would break both.
    oneShort("MusuQ", kCyclingLocks[2]);
    press("MusuQ", "PushButtonLamp1");
    EXPECT_TRUE(shown("MusuQ_OmaFD"));
    EXPECT_FALSE(shown("MusuQ_OmaQD"));
    frames(30);
    EXPECT_EQ(panel(), (std::pair<float, float>(-6000, -2500)));
    EXPECT_TRUE(shown("MusuQ_FrontOp"));
}

TEST_F(CyclingLocks, TheWaterWheelMillsAndHandsOverTheGrabberAtTwelveSeconds) {
    game::Item& item = static_cast<game::Item&>(engine().instance(engine().findInstance("Item")));
    oneShort("SyakueQ", kCyclingLocks[4]);
    takeCues();
    press("SyakueQ", "PushButtonLamp1");
    EXPECT_TRUE(item.doesHaveSyakue);  // at once
    EXPECT_TRUE(store.keyExists("doesHaveSyakue"));
    for (const char* o : {"SyakueQ_SeimaiB", "SyakueQ_SuiOp", "SyakueQ_White"}) EXPECT_TRUE(shown(o)) << o;
    EXPECT_TRUE(engine().isShown(engine().findObject("SyakueQ_SeimaiBF")) == false);
    EXPECT_EQ(takeCues(), (std::vector<std::string>{"SyakueQ.se2", "SyakueQ.se"}));
    struct Moment {
        int frame;
        const char* shows;
    };
    // Frames counted from the solving press: 0.5, 2.5, 4.5, 6 and 8 seconds.
    const Moment moments[] = {{30, "SyakueQ_FrontOp"},
                              {150, "SyakueQ_Op"},
                              {270, "SyakueQ_Seimai"},
                              {360, "SyakueQ_SeimaiS"},
                              {480, "SyakueQ_Black"}};
    int at = 0;
    for (const Moment& m : moments) {
        // Goes to the frame before the moment: from 30 to 150 that is 150 - 30 - 1 = 119 frames,
        // and the single frame after the check completes the 120.
        frames(m.frame - at - 1);
        EXPECT_FALSE(shown(m.shows)) << m.shows << " before " << m.frame;
        frames(1);
        EXPECT_TRUE(shown(m.shows)) << m.shows << " at " << m.frame;
        at = m.frame;
    }
    EXPECT_EQ(takeCues(), (std::vector<std::string>{"SyakueQ.se1", "SyakueQ.se3"}));
    // at is 480 after the loop, so 65 frames lead to 545, the last frame before the panel moves.
    frames(546 - at - 1);
    EXPECT_NE(panel(), (std::pair<float, float>(10500, -2500)));
    frames(1);  // 9.1 s
    EXPECT_EQ(panel(), (std::pair<float, float>(10500, -2500)));
    frames(659 - 546);
    EXPECT_TRUE(shown("SyakueQ_White"));
    frames(1);  // 11.0 s
    EXPECT_FALSE(shown("SyakueQ_White"));
    EXPECT_FALSE(shown("SyakueQ_Black"));
    EXPECT_TRUE(shown("SyakueQ_FD"));
    frames(59);
    EXPECT_FALSE(item.doesHaveTu);
    frames(1);  // 12.0 s
    EXPECT_TRUE(item.doesHaveTu);
    EXPECT_TRUE(shown("TuI"));
    EXPECT_EQ(takeCues(), std::vector<std::string>{"Item.se"});
}

// A twin takes presses like its lock, but the right answer only brings up its chain and a rattle.
// Whether it also reports true is set by twinSaysTrue in its row.
TEST_F(CyclingLocks, TwinsSetRightAreHeldByTheirChainAndNeverOpenTheirValuesTheirOwn) {
    for (const CyclingLockRow& r : kCyclingLocks) {
        if (!r.hasTwin) continue;
        std::string twin = std::string(r.name) + "F";
        std::string chain = twin + "_Held";
        SCOPED_TRACE(twin);
        log.clear();
        oneShort(twin, r);
        EXPECT_FALSE(shown(chain)) << "held one press short of the answer";
        for (const std::string& cue : takeCues()) EXPECT_EQ(cue, twin + ".se");
        press(twin, "PushButtonLamp1");
        EXPECT_EQ(values(twin, r.buttons), std::vector<int>(r.target.begin(), r.target.begin() + r.buttons));
        EXPECT_TRUE(shown(chain));
        EXPECT_EQ(takeCues(), (std::vector<std::string>{twin + ".se1", twin + ".se"}));  // the rattle, then the click
        EXPECT_EQ(log, r.twinSaysTrue ? std::vector<std::string>{"true"} : std::vector<std::string>{});
        // Longer than the 120 frames a real lock takes to open fully, so a late opening would be
        // caught too.
        frames(150);
        for (const std::string& o :
             {std::string(r.name) + "_Op", std::string(r.name) + "_FrontOp", std::string(r.name) + "_White"})
            EXPECT_FALSE(shown(o)) << o;
        EXPECT_TRUE(shown(chain)) << "the chain stays while the answer stands";
        EXPECT_EQ(takeCues(), std::vector<std::string>{});
        EXPECT_EQ(values(std::string(r.name), r.buttons), std::vector<int>(r.buttons, r.start));

        // Any other value lets the chain go; the answer again brings it back.
        press(twin, "PushButtonLamp" + std::to_string(r.buttons));
        EXPECT_FALSE(shown(chain));
        // One press has already left the answer, so values - 1 more complete the round and land on
        // it again.
        for (int k = 1; k < r.values; ++k) press(twin, "PushButtonLamp" + std::to_string(r.buttons));
        EXPECT_TRUE(shown(chain));
        takeCues();
    }
}

}  // namespace
}  // namespace torii::testing
