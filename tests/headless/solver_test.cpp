// The solver on tiny escape rooms of its own: a two-dial lock gives a key,
// the key opens a door, the door leads out. Broken copies of the room must
// be named for what is wrong with them.
#include "hosts/headless/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/scene_loader.h"
#include "tests/support/room_fixture.h"
#include "tests/support/temp_scene.h"

namespace torii::testing {
namespace {

struct Solved {
    SolveReport report;
    std::string problems;
};

// The hall of tests/headless/trapdoor_hall: the lever and the trapdoor both
// free the key, the trapdoor dropping the player into the pit as well. A
// hall that saves keeps the key's freeing, and its resume button frees the
// key again after the app was closed and opened.
class TrapdoorHall final : public Component {
public:
    static ComponentType type() {
        return ComponentType(
            "TrapdoorHall", of<TrapdoorHall>(),
            {field<&TrapdoorHall::Key>("Key"), field<&TrapdoorHall::Pit>("Pit"), field<&TrapdoorHall::End>("End"),
             field<&TrapdoorHall::Lamp>("Lamp"), field<&TrapdoorHall::Dust>("Dust"),
             field<&TrapdoorHall::saves>("saves"), field<&TrapdoorHall::lampLeads>("lampLeads")},
            {step<&TrapdoorHall::Pull>("Pull"), step<&TrapdoorHall::Fall>("Fall"), step<&TrapdoorHall::Leave>("Leave"),
             step<&TrapdoorHall::Resume>("Resume")});
    }
    StageObject Key, Pit, End, Lamp, Dust;
    bool freed = false, saves = false, lampLeads = false;

    void Resume() {
        if (stage().store().load("freed")) freed = true, show(Key);
    }
    void Pull() {
        // Lit by the lever pulled before anything was saved: after a restart
        // the hall the lever shows is another.
        if (!stage().store().load("freed")) show(Lamp);
        free();
    }
    void Fall() {
        if (!stage().store().load("freed")) show(Dust);  // as the lamp: a pit of its own before the first save
        free();
        show(Pit);
    }
    void Leave() {
        if (!lampLeads || stage().isShown(Lamp)) show(End);
    }
    void progress(std::vector<std::pair<std::string_view, bool>>& out) const override {
        out.emplace_back("freed", freed);
    }

private:
    void free() {
        freed = true;
        show(Key);
        if (saves) stage().store().save("freed", true);
    }
};

// A drawbridge that stays down two seconds: it can be crossed only while
// the chain that raises it again waits.
class Drawbridge final : public Component {
public:
    static ComponentType type() {
        return ComponentType(
            "Drawbridge", of<Drawbridge>(),
            {field<&Drawbridge::Bridge>("Bridge"), field<&Drawbridge::End>("End"),
             field<&Drawbridge::backAgain>("backAgain")},
            {step<&Drawbridge::Lower>("Lower"), step<&Drawbridge::Raise>("Raise"), step<&Drawbridge::Cross>("Cross")});
    }
    StageObject Bridge, End;

    void Lower() {
        show(Bridge);
        schedule("Raise", 2);
    }
    void Raise() { hide(Bridge); }
    void Cross() { show(End); }
    // Sent to the background and brought back, the bank shows the bridge.
    void paused(bool away) override {
        if (!away && backAgain) show(Bridge);
    }
    bool backAgain = false;
};

constexpr const char* kMoat = R"(scene: Moat
ending: End
objects:
  - name: Bank
    size: [1500, 2500]
    components:
      - type: Drawbridge
    children:
      - {name: Winch, at: [100, 100], size: [300, 300], control: [Drawbridge.Lower]}
      - {name: Bridge, shown: false, at: [600, 1200], size: [300, 300], control: [Drawbridge.Cross]}
  - {name: End, shown: false, size: [1500, 2500], blocks-taps: true}
)";

// A lamp and a key taken up in turn: the cellar opens to both in hand. In an
// exclusive cellar each puts the other down when taken up.
class Cellar final : public Component {
public:
    static ComponentType type() {
        return ComponentType("Cellar", of<Cellar>(),
                             {field<&Cellar::End>("End"), field<&Cellar::LampMark>("LampMark"),
                              field<&Cellar::KeyMark>("KeyMark"), field<&Cellar::exclusive>("exclusive")},
                             {step<&Cellar::Lamp>("Lamp"), step<&Cellar::Key>("Key"), step<&Cellar::Open>("Open")});
    }
    StageObject End, LampMark, KeyMark;  // the marks show what is in hand
    bool lamp = false, key = false, exclusive = false;

    void Lamp() {
        lamp = true, show(LampMark);
        if (exclusive) key = false, hide(KeyMark);
    }
    void Key() {
        key = true, show(KeyMark);
        if (exclusive) lamp = false, hide(LampMark);
    }
    void Open() {
        if (lamp && key) show(End);
    }
    bool atRest() const override { return !lamp && !key; }
    bool heldSteps(std::vector<std::string_view>& out) const override {
        if (!key) out.push_back("Key");
        if (!lamp) out.push_back("Lamp");
        out.push_back("Open");
        return true;
    }
};

constexpr const char* kCellar = R"(scene: Cellar
ending: End
objects:
  - name: Stairs
    size: [1500, 2500]
    components:
      - type: Cellar
    children:
      - {name: LampIcon, at: [100, 100], size: [300, 300], control: [Cellar.Lamp]}
      - {name: KeyIcon, at: [500, 100], size: [300, 300], control: [Cellar.Key]}
      - {name: Trapdoor, at: [600, 1200], size: [300, 300], control: [Cellar.Open]}
      - {name: LampMark, shown: false, at: [100, 420], size: [300, 40]}
      - {name: KeyMark, shown: false, at: [500, 420], size: [300, 40]}
  - {name: End, shown: false, size: [1500, 2500], blocks-taps: true}
)";

Solved solveRoom(std::string scene, bool consistency = false, bool everyArrival = true, unsigned jobs = 0) {
    ComponentRegistry registry;
    registry.add(Room::type());
    registry.add(TrapdoorHall::type());
    registry.add(Drawbridge::type());
    registry.add(Cellar::type());
    TempScene folder;
    folder.write("scene.yaml", scene);
    LoadResult loaded = loadScene(folder.folder(), registry);
    Solved out;
    for (const Problem& p : loaded.problems) out.problems += p.text() + "\n";
    if (!loaded.scene) return out;
    SolveOptions options;
    options.registry = &registry;
    options.consistency = consistency;
    options.everyArrival = everyArrival;
    options.jobs = jobs;
    out.report = solve(loaded.scene, options);
    return out;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string joined(const std::vector<std::string>& list) {
    std::string s;
    for (const std::string& n : list) s += n + " ";
    return s;
}

bool names(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

TEST(Solver, FindsTheWayOutAndTheTrapOfTheBin) {
    Solved s = solveRoom(kRoom);
    ASSERT_EQ(s.problems, "");
    const SolveReport& r = s.report;
    ASSERT_TRUE(r.problem.empty()) << r.problem;
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(r.endingReached);
    // Dial1 twice, Dial2 once, the key, the door, out.
    EXPECT_EQ(r.shortestTaps, 6);
    EXPECT_EQ(r.road, (std::vector<std::string>{"Dial1Button", "Dial1Button", "Dial2Button", "Key", "Door", "Exit"}));
    // Binning the key strands the player: the solver says so, with the taps that lead there.
    EXPECT_GT(r.deadEndCount, 0u);
    ASSERT_FALSE(r.deadEnds.empty());
    EXPECT_EQ(r.deadEnds.front().back(), "Bin");
    EXPECT_TRUE(r.unreachedControls.empty());
    EXPECT_FALSE(r.ok());
    EXPECT_NE(describe(r).find("dead ends: "), std::string::npos);
}

TEST(Solver, NamesWhatABrokenRoomLacks) {
    struct Case {
        const char* what;
        std::string scene;
        const char* unreachedProgress;  // or null
        const char* unreachedControl;   // or null
    };
    const std::string sound =
        replaced(kRoom, "      - {name: Bin, at: [1100, 600], size: [300, 300], control: [Room.Bin]}\n", "");
    const Case cases[] = {
        {"the lock's second dial is missing", replaced(sound, ", control: [Room.Dial2]", ""), "freed", "Key"},
        {"the door opens onto nothing", replaced(sound, ", control: [Room.Leave]", ""), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Solved s = solveRoom(c.scene);
        ASSERT_EQ(s.problems, "");
        const SolveReport& r = s.report;
        EXPECT_FALSE(r.endingReached);
        EXPECT_FALSE(r.ok());
        EXPECT_GT(r.deadEndCount, 0u);  // every state is one: the way out is gone
        EXPECT_TRUE(!c.unreachedProgress || names(r.unreachedProgress, c.unreachedProgress));
        EXPECT_TRUE(!c.unreachedControl || names(r.unreachedControls, c.unreachedControl));
        EXPECT_NE(describe(r).find("ending: NOT reachable"), std::string::npos);
    }
    {
        // The clue out of reach: the room can still be left, but not by a
        // player who reads the clue, and the solver says which control it is.
        SCOPED_TRACE("the clue cannot be read");
        Solved s = solveRoom(replaced(sound, ", control: [Room.ReadNote]", ""));
        EXPECT_TRUE(s.report.endingReached);
        EXPECT_FALSE(s.report.ok());
        EXPECT_EQ(s.report.unreachedControls, std::vector<std::string>{"NoteClose"});
    }
    SCOPED_TRACE("the sound room");
    Solved s = solveRoom(sound);
    const SolveReport& r = s.report;
    EXPECT_TRUE(r.endingReached && r.deadEndCount == 0 && r.unreachedControls.empty() && r.falseHintCount == 0)
        << describe(r);
    EXPECT_EQ(r.unreachedProgress, std::vector<std::string>{"binned"});  // with no bin, nothing is binned
}

TEST(Solver, AskedNamesAComponentThatComesApartWithTheTapsThere) {
    const std::string careless =
        replaced(kRoom, "      - type: Room\n", "      - type: Room\n        fields: {careless: true}\n");
    EXPECT_EQ(solveRoom(careless).report.problem, "");  // not asked, it does not look
    Solved s = solveRoom(careless, true);
    ASSERT_EQ(s.problems, "");
    EXPECT_FALSE(s.report.ok());
    EXPECT_EQ(
        s.report.problem.rfind("the game faulted: component Room: the key is in hand and still lies by the dials", 0),
        0u)
        << s.report.problem;
    // The taps the search made to get there, the key's last.
    ASSERT_FALSE(s.report.road.empty());
    EXPECT_EQ(s.report.road.back(), "Key");
    EXPECT_NE(describe(s.report).find("after: "), std::string::npos);
}

// Two ways make the same progress, one of them into a pit: the state of
// progress must be searched from both screens it is arrived on, whichever
// the search meets first.
TEST(Solver, SearchesEveryScreenAStateOfProgressIsArrivedOn) {
    std::ifstream file(std::string(TORII_SOURCE_DIR) + "/tests/headless/trapdoor_hall/scene.yaml");
    std::stringstream text;
    text << file.rdbuf();
    const std::string leverFirst = text.str();
    const std::string lever = "      - {name: Lever, at: [100, 100], size: [300, 300], control: [TrapdoorHall.Pull]}\n";
    const std::string trapdoor =
        "      - {name: Trapdoor, at: [600, 100], size: [300, 300], control: [TrapdoorHall.Fall]}\n";
    const std::string trapdoorFirst = replaced(replaced(leverFirst, lever, ""), trapdoor, trapdoor + lever);
    ASSERT_NE(trapdoorFirst, leverFirst);
    for (const auto& [order, scene] : {std::pair{"lever first", leverFirst}, {"trapdoor first", trapdoorFirst}}) {
        SCOPED_TRACE(order);
        Solved s = solveRoom(scene);
        ASSERT_EQ(s.problems, "");
        const SolveReport& r = s.report;
        ASSERT_EQ(r.problem, "");
        EXPECT_TRUE(r.complete);
        EXPECT_TRUE(r.endingReached);
        EXPECT_EQ(r.road, (std::vector<std::string>{"Lever", "Key"}));
        EXPECT_EQ(r.shortestTaps, 2);
        EXPECT_EQ(r.deadEndCount, 1u);  // the pit, however it is fallen into
        ASSERT_EQ(r.deadEnds.size(), 1u);
        EXPECT_EQ(r.deadEnds[0], std::vector<std::string>{"Trapdoor"});
        EXPECT_TRUE(r.unreachedControls.empty()) << joined(r.unreachedControls);
        EXPECT_EQ(r.unsearchedArrivals, 0u);
    }
    // Where nothing is saved the lesser proof has no restart to judge an
    // arrival by, and searches every one: the same answer.
    Solved lesser = solveRoom(trapdoorFirst, false, false);
    EXPECT_EQ(lesser.report.unsearchedArrivals, 0u);
    EXPECT_EQ(lesser.report.deadEndCount, 1u) << describe(lesser.report);
    EXPECT_EQ(lesser.report.road, (std::vector<std::string>{"Lever", "Key"}));
}

// Where the freeing is saved, the lesser proof searches the pit (the first
// arrival) and the continue after a restart, and leaves the lit hall the
// lever leads to unsearched: it says so, and judges it by the restart every
// screen there has, so the ending stays in reach and nothing is a dead end.
TEST(Solver, JudgesAnArrivalLeftUnsearchedByTheContinueAfterARestart) {
    std::ifstream file(std::string(TORII_SOURCE_DIR) + "/tests/headless/trapdoor_hall/scene.yaml");
    std::stringstream text;
    text << file.rdbuf();
    for (bool lampLeads : {false, true}) {
        SCOPED_TRACE(lampLeads ? "only the lit hall leads out" : "the key leads out");
        std::string scene = replaced(text.str(), "      - type: TrapdoorHall\n",
                                     std::string("      - type: TrapdoorHall\n        fields: {saves: true") +
                                         (lampLeads ? ", lampLeads: true" : "") + "}\n");
        Solved s = solveRoom(scene, false, false);
        ASSERT_EQ(s.problems, "");
        const SolveReport& r = s.report;
        ASSERT_EQ(r.problem, "");
        EXPECT_EQ(r.unsearchedArrivals, 1u) << describe(r);  // the dusty pit
        EXPECT_NE(describe(r).find("NOT SEARCHED: 1 screens"), std::string::npos) << describe(r);
        EXPECT_EQ(r.road, (std::vector<std::string>{"Lever", "Key"}));
        // The pit is left by a restart, and the hall after it leads out; but
        // where only the first pull's lamp opens the way, the hall after a
        // restart is stuck, and the pit is the dead end it is.
        if (!lampLeads) {
            EXPECT_EQ(r.deadEndCount, 0u) << describe(r);
        } else {
            ASSERT_NE(r.deadEndCount, 0u) << describe(r);
            EXPECT_NE(std::find(r.deadEnds.begin(), r.deadEnds.end(), std::vector<std::string>{"Trapdoor"}),
                      r.deadEnds.end());
        }
    }
}

// The app can be closed anywhere and opened again: where the key's freeing
// was saved, the pit is left by a restart and the resume button, and is no
// dead end. The road takes no restart, which a play script cannot.
TEST(Solver, TakesARestartAndContinueAsAWayOutWhereProgressWasSaved) {
    std::ifstream file(std::string(TORII_SOURCE_DIR) + "/tests/headless/trapdoor_hall/scene.yaml");
    std::stringstream text;
    text << file.rdbuf();
    std::string scene = replaced(text.str(), "      - type: TrapdoorHall\n",
                                 "      - type: TrapdoorHall\n        fields: {saves: true}\n");
    scene = replaced(scene, "    children:\n",
                     "    children:\n"
                     "      - {name: Resume, at: [1100, 100], size: [300, 300], control: [TrapdoorHall.Resume]}\n");
    Solved s = solveRoom(scene);
    ASSERT_EQ(s.problems, "");
    const SolveReport& r = s.report;
    ASSERT_EQ(r.problem, "");
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.road, (std::vector<std::string>{"Lever", "Key"}));
    EXPECT_EQ(r.deadEndCount, 0u) << describe(r);
    EXPECT_TRUE(r.unreachedControls.empty()) << joined(r.unreachedControls);
}

// A player taps while a chain waits for its next step: the bridge is crossed
// before it rises. Letting every chain run to its end first would find the
// bridge never tappable and the bank a dead end.
TEST(Solver, TapsWhileAChainWaitsForItsNextStep) {
    Solved s = solveRoom(kMoat);
    ASSERT_EQ(s.problems, "");
    const SolveReport& r = s.report;
    ASSERT_EQ(r.problem, "");
    EXPECT_TRUE(r.unreachedControls.empty()) << joined(r.unreachedControls);
    EXPECT_EQ(r.deadEndCount, 0u) << describe(r);
    // A script of whole taps and waits cannot take it: there is no road.
    EXPECT_FALSE(r.endingReached);
    EXPECT_NE(describe(r).find("only by a way no script takes"), std::string::npos) << describe(r);
}

// Two things in hand at once, where nothing puts the first down: the search
// takes up the second while holding the first, and tries what acts on both.
TEST(Solver, HoldsTwoThingsAtOnceWhereNothingPutsTheFirstDown) {
    Solved both = solveRoom(kCellar);
    ASSERT_EQ(both.problems, "");
    ASSERT_EQ(both.report.problem, "");
    EXPECT_TRUE(both.report.endingReached) << describe(both.report);
    ASSERT_EQ(both.report.road.size(), 3u) << joined(both.report.road);
    EXPECT_EQ(both.report.road.back(), "Trapdoor");
    Solved exclusive = solveRoom(
        replaced(kCellar, "      - type: Cellar\n", "      - type: Cellar\n        fields: {exclusive: true}\n"));
    ASSERT_EQ(exclusive.report.problem, "");
    EXPECT_FALSE(exclusive.report.endingReached);  // one taken up puts the other down
    EXPECT_NE(exclusive.report.deadEndCount, 0u);
}

// The app sent to the background and brought back is a way of its own where
// the game answers it: here the bridge comes down, and without the winch.
TEST(Solver, SendsTheAppAwayAndBackWhereTheGameAnswersIt) {
    std::string scene =
        replaced(kMoat, "      - type: Drawbridge\n", "      - type: Drawbridge\n        fields: {backAgain: true}\n");
    scene =
        replaced(scene, "      - {name: Winch, at: [100, 100], size: [300, 300], control: [Drawbridge.Lower]}\n", "");
    Solved s = solveRoom(scene);
    ASSERT_EQ(s.problems, "");
    ASSERT_EQ(s.report.problem, "");
    EXPECT_TRUE(s.report.unreachedControls.empty()) << joined(s.report.unreachedControls);
    EXPECT_EQ(s.report.deadEndCount, 0u) << describe(s.report);
}

// Threads share out the states of progress, and the report must not depend on
// how: the same screens, roads and dead ends on one thread as on three.
TEST(Solver, ReportsTheSameWhateverTheThreads) {
    std::ifstream file(std::string(TORII_SOURCE_DIR) + "/tests/headless/trapdoor_hall/scene.yaml");
    std::stringstream hall;
    hall << file.rdbuf();
    for (const std::string& scene : {std::string(kRoom), hall.str(), std::string(kCellar), std::string(kMoat)}) {
        Solved one = solveRoom(scene, true, true, 1), three = solveRoom(scene, true, true, 3);
        EXPECT_EQ(describe(one.report), describe(three.report));
        EXPECT_EQ(one.report.roadScript, three.report.roadScript);
        EXPECT_EQ(one.report.states, three.report.states);
    }
}

// The road is written as a play script of taps and waits that ends on the
// ending, played again in whole frames before it is told.
TEST(Solver, WritesTheRoadAsAScriptThatPlaysAgain) {
    Solved s = solveRoom(kRoom);
    EXPECT_EQ(s.report.roadScript.rfind("# ", 0), 0u);
    std::istringstream lines(s.report.roadScript);
    std::vector<std::string> taps;
    int waits = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("tap ", 0) == 0)
            taps.push_back(line.substr(4));
        else if (line.rfind("wait ", 0) == 0)
            ++waits;
        else
            EXPECT_EQ(line.rfind("#", 0), 0u) << line;
    }
    EXPECT_EQ(taps, s.report.road);
    EXPECT_EQ(waits, int(taps.size()) + 1);  // the title's, then one after every tap
}

// The note is the lock's clue: a candle that burns it before the lock is
// open loses the clue for good, though the solver, which knows the answer,
// could still open the lock.
TEST(Solver, ProvesAClosedLocksClueCanStillBeSeen) {
    const std::string sound =
        replaced(kRoom, "      - {name: Bin, at: [1100, 600], size: [300, 300], control: [Room.Bin]}\n", "");
    Solved s = solveRoom(sound);
    ASSERT_EQ(s.problems, "");
    EXPECT_EQ(s.report.lostClueCount, 0u) << describe(s.report);
    EXPECT_TRUE(s.report.locksWithoutClue.empty());

    Solved burnt = solveRoom(replaced(sound, "      - {name: Notice,",
                                      "      - {name: Candle, at: [100, 2000], size: [300, 300], control: "
                                      "[Room.BurnNote]}\n      - {name: Notice,"));
    ASSERT_EQ(burnt.problems, "");
    EXPECT_TRUE(burnt.report.endingReached);
    EXPECT_FALSE(burnt.report.ok());
    EXPECT_GT(burnt.report.lostClueCount, 0u);
    ASSERT_FALSE(burnt.report.lostClues.empty());
    EXPECT_EQ(burnt.report.lostClues[0].rfind("Room (", 0), 0u) << burnt.report.lostClues[0];
    EXPECT_NE(burnt.report.lostClues[0].find("Candle"), std::string::npos) << burnt.report.lostClues[0];

    // A lock the scene names no clue for is told as one.
    Solved unnamed = solveRoom(replaced(sound, "clues:\n  Room: [Note]\n", ""));
    EXPECT_EQ(unnamed.report.locksWithoutClue, std::vector<std::string>{"Room"});
    EXPECT_FALSE(unnamed.report.ok());
}

TEST(Solver, NamesTheCluesOfLocksAndObjectsThatExist) {
    const struct {
        const char* clues;
        const char* problem;
    } cases[] = {
        {"clues:\n  Rooms: [Note]\n", "'clues' names unknown component 'Rooms'"},
        {"clues:\n  Room: [Notes]\n", "the clue of Room names unknown object 'Notes'"},
        {"clues:\n  Room: []\n", "the clue of Room must be a list of the objects that show it"},
        {"clues:\n  Room: Note\n", "the clue of Room must be a list of the objects that show it"},
        {"clues: [Room]\n", "'clues' must map each lock to the objects that show its clue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clues);
        Solved s = solveRoom(replaced(kRoom, "clues:\n  Room: [Note]\n", c.clues));
        EXPECT_NE(s.problems.find(c.problem), std::string::npos) << s.problems;
    }
}

// The search takes every save to happen in a tap step; one made by a timed
// step is named, with the tap that started it.
TEST(Solver, NamesASaveMadeByATimedStep) {
    EXPECT_TRUE(solveRoom(kRoom).report.timedSaves.empty());
    Solved s = solveRoom(replaced(
        kRoom, "      - {name: Notice,",
        "      - {name: Clock, at: [100, 2000], size: [300, 300], control: [Room.Wind]}\n      - {name: Notice,"));
    ASSERT_EQ(s.problems, "");
    EXPECT_EQ(s.report.timedSaves, std::vector<std::string>{"Clock"});
    EXPECT_FALSE(s.report.ok());
    EXPECT_NE(describe(s.report).find("saved by a timed step, not by a tap, after: Clock"), std::string::npos);
}

TEST(Solver, NeedsAnEnding) {
    Solved s = solveRoom(replaced(kRoom, "ending: End\n", ""));
    EXPECT_NE(s.report.problem.find("names no 'ending'"), std::string::npos);
}

}  // namespace
}  // namespace torii::testing
