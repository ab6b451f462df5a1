// The solver on a tiny escape room of its own: a two-dial lock gives a key,
// the key opens a door, the door leads out. Broken copies of the room must
// be named for what is wrong with them.
#include "hosts/headless/solver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene_loader.h"
#include "tests/support/room_fixture.h"
#include "tests/support/temp_scene.h"

namespace torii::testing {
namespace {

struct Solved {
    SolveReport report;
    std::string problems;
};

Solved solveRoom(std::string scene, bool consistency = false) {
    ComponentRegistry registry;
    registry.add(Room::type());
    TempScene folder;
    folder.write("scene.yaml", scene);
    LoadResult loaded = loadScene(folder.folder(), registry);
    Solved out;
    for (const Problem& p : loaded.problems) out.problems += p.text() + "\n";
    if (!loaded.scene) return out;
    SolveOptions options;
    options.registry = &registry;
    options.consistency = consistency;
    out.report = solve(loaded.scene, options);
    return out;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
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

TEST(Solver, NeedsAnEnding) {
    Solved s = solveRoom(replaced(kRoom, "ending: End\n", ""));
    EXPECT_NE(s.report.problem.find("names no 'ending'"), std::string::npos);
}

}  // namespace
}  // namespace torii::testing
