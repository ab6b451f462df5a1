// The sequence locks against the written transition tables, cell by cell,
// with their feedback, their inert buttons and their openings.
#include <gtest/gtest.h>

#include "locks/sequence.h"
#include "tests/support/lock_fixture.h"

namespace torii::testing {
namespace {

// Plays three locks through presses and reads where each one stands from its counters alone. A
// Lock holds the expected behaviour as data: a table row lists the counters at that progress and,
// after them, the progress each button leads to. SequenceLocks turns a row into counters and
// counters back into a row number, so a test can start at a chosen progress and compare a single
// number. That reverse lookup needs the counter part of each row to differ from the others in its
// table. Later tests add cues, covers and timing, counted at 60 frames to the second.
struct Lock {
    std::string name;
    std::vector<std::string> presses;     // handler of each button, in the table's column order
    std::vector<std::string> counters;    // in the table's order
    std::vector<std::vector<int>> table;  // row = progress: the counters, then the progress after each column
    std::vector<int> order;               // column indices
};

// A wrong press falls back to the longest run of latest presses that still begins the order, which
// need not be 0. At progress 3 the presses were Sa, M, Sa; another M makes the last two Sa, M, so
// the row {0, 2, 1, 4, 1, 2} sends column 2 to progress 2.
const Lock kKomeQ = {"KomeQ",
                     {"PushButtonS", "PushButtonSa", "PushButtonM"},
                     {"S", "Sa", "M"},
                     {{0, 0, 0, 0, 1, 0},
                      {0, 1, 0, 0, 1, 2},
                      {0, 1, 1, 0, 3, 0},
                      {0, 2, 1, 4, 1, 2},
                      {1, 2, 1, 0, 5, 0},
                      {1, 3, 1, 0, 1, 6},
                      {1, 3, 2, 0, 3, 0}},
                     {1, 2, 1, 0, 1, 2}};
// The counters stand in another order than the buttons: the first right press, LD, is column 2 but
// raises the fourth counter, which gives row 1 its {0, 0, 0, 1}.
const Lock kFrogQ = {"FrogQ",
                     {"PushButtonLU", "PushButtonRU", "PushButtonLD", "PushButtonRD"},
                     {"RU", "LU", "RD", "LD"},
                     {{0, 0, 0, 0, 0, 0, 1, 0},
                      {0, 0, 0, 1, 0, 2, 1, 0},
                      {1, 0, 0, 1, 3, 0, 1, 0},
                      {1, 1, 0, 1, 0, 0, 1, 4},
                      {1, 1, 1, 1, 0, 0, 5, 0},
                      {1, 1, 1, 2, 0, 2, 1, 6},
                      {1, 1, 2, 2, 0, 0, 1, 0}},
                     {2, 1, 0, 3, 2, 3}};
// At progress 2 a further L stays at 2, since the last two presses are still L, L. Row 7, the
// last, is the solved lock.
const Lock kSuzuQ = {
    "SuzuQ",
    {"PushButtonL", "PushButtonR"},
    {"R", "L"},
    {{0, 0, 1, 0}, {0, 1, 2, 0}, {0, 2, 2, 3}, {1, 2, 4, 0}, {1, 3, 2, 5}, {2, 3, 1, 6}, {3, 3, 1, 7}, {4, 3, 1, 0}},
    {0, 0, 1, 0, 1, 1, 1}};

class SequenceLocks : public LockFixture {
protected:
    std::vector<int> counters(const Lock& l) {
        std::vector<int> c;
        for (const std::string& name : l.counters) c.push_back(field<int>(l.name, name));
        return c;
    }
    // Takes the lock to progress k through the counters the table gives it.
    void setProgress(const Lock& l, int k) {
        for (std::size_t c = 0; c < l.counters.size(); ++c) field<int>(l.name, l.counters[c]) = l.table[k][c];
    }
    // std::equal stops after the counters, so the next-progress cells behind them in the row are
    // not compared. Counters that match no row give -1.
    int progress(const Lock& l) {
        std::vector<int> c = counters(l);
        for (std::size_t k = 0; k < l.table.size(); ++k)
            if (std::equal(c.begin(), c.end(), l.table[k].begin())) return static_cast<int>(k);
        return -1;
    }
};

TEST_F(SequenceLocks, EveryCellOfTheTransitionTables) {
    for (const Lock* l : {&kKomeQ, &kFrogQ, &kSuzuQ}) {
        int n = static_cast<int>(l->table.size()) - 1;
        for (int k = 0; k <= n; ++k)
            for (std::size_t b = 0; b < l->presses.size(); ++b) {
                SCOPED_TRACE(l->name + " at " + std::to_string(k) + ", " + l->presses[b]);
                // A fresh start for each cell keeps the counters and any opening of the cell
                // before out of this one.
                engine().restart();
                frames(61);
                setProgress(*l, k);
                press(l->name, l->presses[b]);
                // The cells follow the counters: for KomeQ at 5 with column 2 this reads
                // table[5][3 + 2], which is 6 and so the solving press.
                int want = l->table[k][l->counters.size() + b];
                EXPECT_EQ(progress(*l), want);
                EXPECT_EQ(shown(l->name + "_White"), want == n);
            }
    }
}

TEST_F(SequenceLocks, TheWrittenPressSequences) {
    struct Case {
        const Lock* lock;
        std::vector<int> presses;  // column indices
        int progress;
    };
    // Traced through the tables, the first case runs 1, 1, 2, 3, 4, 5, 6 and the FrogQ case 1, 2,
    // 1, 2, 3, 4, 5, 6.
    const Case cases[] = {
        {&kKomeQ, {1, 1, 2, 1, 0, 1, 2}, 6},  // the second triangle restarts with itself
        {&kKomeQ, {0}, 0},
        {&kKomeQ, {0, 1, 2, 1, 0, 1, 2}, 6},
        {&kFrogQ, {2, 1, 2, 1, 0, 3, 2, 3}, 6},  // the second lower left restarts
        {&kSuzuQ, {0, 0, 0}, 2},                 // the last two lefts begin the order
        {&kSuzuQ, {0, 0, 0, 0, 1, 0, 1, 1, 1}, 7},
        {&kSuzuQ, {0, 0, 1, 1}, 0},
        {&kSuzuQ, {0, 0, 1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        engine().restart();
        frames(61);
        for (int b : c.presses) press(c.lock->name, c.lock->presses[b]);
        EXPECT_EQ(progress(*c.lock), c.progress) << c.lock->name;
    }
}

// A player who has tried part of an answer, or a wrong first press, and then
// enters the whole order must find the lock open.
TEST_F(SequenceLocks, TheWholeOrderOpensWhateverCameBefore) {
    struct Case {
        const Lock* lock;
        std::vector<int> before;  // column indices
    };
    std::vector<Case> cases = {
        {&kFrogQ, {2, 1, 0, 3}},  // the frog's first four hops
        {&kKomeQ, {1, 2}},        // triangle, circle
        {&kSuzuQ, {0}},           // one left
        {&kSuzuQ, {0, 0, 1}},     // left, left, right
    };
    // And every start of the order, with each button pressed after it.
    for (const Lock* l : {&kKomeQ, &kFrogQ, &kSuzuQ})
        for (std::size_t k = 0; k <= l->order.size(); ++k)
            for (std::size_t b = 0; b < l->presses.size(); ++b) {
                // The first k presses of the order. k goes up to the full length, so a press after
                // the solving one is tried too.
                std::vector<int> before(l->order.begin(), l->order.begin() + static_cast<std::ptrdiff_t>(k));
                before.push_back(static_cast<int>(b));
                cases.push_back({l, before});
            }
    for (const Case& c : cases) {
        const Lock& l = *c.lock;
        std::string tried;
        for (int b : c.before) tried += " " + l.presses[static_cast<std::size_t>(b)];
        SCOPED_TRACE(l.name + " after" + tried);
        engine().restart();
        frames(61);
        for (int b : c.before) press(l.name, l.presses[static_cast<std::size_t>(b)]);
        frames(300);  // an opening the presses before made has run its course
        // The last press is held back so that the lock is first seen one step short. FrogQ after
        // its first four hops stands at 4, then goes 5, 2, 3, 4, 5 and opens with the sixth press.
        for (std::size_t k = 0; k + 1 < l.order.size(); ++k)
            press(l.name, l.presses[static_cast<std::size_t>(l.order[k])]);
        EXPECT_EQ(progress(l), static_cast<int>(l.order.size()) - 1);
        press(l.name, l.presses[static_cast<std::size_t>(l.order.back())]);
        EXPECT_EQ(progress(l), static_cast<int>(l.order.size()));
        EXPECT_TRUE(shown(l.name + "_White"));
    }
}

TEST_F(SequenceLocks, APressShowsItsFeedbackForItsTimeRightOrWrong) {
    struct Case {
        std::string lock, step, feedback;
        int frames;
    };
    const Case cases[] = {
        {"KomeQ", "PushButtonS", "KomeQ_Sika", 6},       {"KomeQ", "PushButtonSa", "KomeQ_Sanka", 6},
        {"KomeQ", "PushButtonM", "KomeQ_Maru", 6},       {"FrogQ", "PushButtonLU", "FrogQ_LUp", 6},
        {"FrogQ", "PushButtonRU", "FrogQ_RUp", 6},       {"FrogQ", "PushButtonLD", "FrogQ_LDown", 6},
        {"FrogQ", "PushButtonRD", "FrogQ_RDown", 6},     {"SuzuQ", "PushButtonL", "SuzuQ_Left", 30},
        {"SuzuQ", "PushButtonR", "SuzuQ_Right", 30},     {"KomeQ", "PushButtonSF", "KomeQ_SikaF", 6},
        {"KomeQ", "PushButtonSaF", "KomeQ_SankaF", 6},   {"KomeQ", "PushButtonMF", "KomeQ_MaruF", 6},
        {"SuzuQ", "PushButtonLeftF", "SuzuQ_LeftF", 30}, {"SuzuQ", "PushButtonRightF", "SuzuQ_RightF", 30}};
    // The cases follow one another without a restart. None of them completes an order, so each
    // press gives just its own cue.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        press(c.lock, c.step);
        EXPECT_TRUE(shown(c.feedback));
        EXPECT_EQ(takeCues(), std::vector<std::string>{c.lock + ".se"});
        // One frame short of its time the feedback must still be up; the next frame takes it away.
        frames(c.frames - 1);
        EXPECT_TRUE(shown(c.feedback));
        frames(1);
        EXPECT_FALSE(shown(c.feedback));
    }
}

TEST_F(SequenceLocks, InertButtonsLeaveTheCountersAlone) {
    // On the counting buttons these would be KomeQ's whole order, so steps that counted would open
    // the lock.
    for (const char* step :
         {"PushButtonSaF", "PushButtonMF", "PushButtonSaF", "PushButtonSF", "PushButtonSaF", "PushButtonMF"})
        press("KomeQ", step);
    for (const char* step : {"PushButtonLeftF", "PushButtonLeftF", "PushButtonRightF"}) press("SuzuQ", step);
    EXPECT_EQ(progress(kKomeQ), 0);
    EXPECT_EQ(progress(kSuzuQ), 0);
    // Longer than the 240 frames an opening takes, so one begun by mistake would show by now.
    frames(300);
    EXPECT_FALSE(shown("KomeQ_Op"));
    EXPECT_FALSE(shown("SuzuQ_Op"));
}

TEST_F(SequenceLocks, SolvingAndTheTwoOpeningSteps) {
    struct Case {
        const Lock* lock;
        std::vector<int> order;
        std::vector<std::string> solving, atSyou, atSeikai;  // cues
    };
    const Case cases[] = {
        {&kKomeQ, {1, 2, 1, 0, 1, 2}, {"KomeQ.se"}, {"KomeQ.se1"}, {"KomeQ.se2"}},
        {&kFrogQ, {2, 1, 0, 3, 2, 3}, {"FrogQ.se1"}, {}, {"FrogQ.se2"}},
        {&kSuzuQ, {0, 0, 1, 0, 1, 1, 1}, {"SuzuQ.se"}, {}, {"SuzuQ.se1"}},
    };
    game::Item& item = static_cast<game::Item&>(engine().instance(engine().findInstance("Item")));
    for (const Case& c : cases) {
        const std::string& name = c.lock->name;
        SCOPED_TRACE(name);
        for (int round = 0; round < 2; ++round) {  // a solved lock opens again with the whole order
            for (std::size_t k = 0; k + 1 < c.order.size(); ++k) press(name, c.lock->presses[c.order[k]]);
            // Drops the cues of the earlier presses, leaving those of the solving press alone for
            // the comparison.
            takeCues();
            press(name, c.lock->presses[c.order.back()]);
            EXPECT_EQ(takeCues(), c.solving);
            EXPECT_TRUE(shown(name + "_White"));
            // For SuzuQ, SuzuQ_Mae and the item must be there at the solving press itself; the
            // other locks' _Mae is checked only at 2 s.
            if (name == "SuzuQ") {
                EXPECT_TRUE(shown("SuzuQ_Mae"));
                EXPECT_TRUE(item.doesHaveSuzu);
            }
            // Pins the next step to frame 120: nothing may sound through frame 119.
            frames(119);
            EXPECT_TRUE(takeCues().empty());
            frames(1);  // 2 s: Syou
            EXPECT_EQ(takeCues(), c.atSyou);
            EXPECT_EQ(shown(name + "_Mae"), true);
            if (name == "SuzuQ") {
                EXPECT_EQ(engine().position(engine().findObject("panelWalls")), (std::pair<float, float>(-30000, 0)));
            }
            frames(120);  // 4 s: Seikai
            EXPECT_EQ(takeCues(), c.atSeikai);
            EXPECT_FALSE(shown(name + "_White"));
            EXPECT_TRUE(shown(name + "_Op"));
        }
    }
    EXPECT_EQ(store.keys().count("doesHaveSuzu"), 1u);
}

}  // namespace
}  // namespace torii::testing
