// The monkey on the solver's tiny room, with a trap beside the door: a
// button that does harm on its third press, in one of the ways a game can
// go wrong. The monkey must find each, say the seed and the tap, and find it
// again at the same tap with the same seed; the sound room must pass.
#include "hosts/headless/monkey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "engine/scene_loader.h"
#include "stage/save_store.h"
#include "tests/support/room_fixture.h"
#include "tests/support/temp_scene.h"

namespace torii::testing {
namespace {

// The trap: each press saves a mark of it; the third does what `how` says.
class Trap final : public Component {
public:
    static ComponentType type() {
        return ComponentType("Trap", of<Trap>(), {field<&Trap::how>("how"), field<&Trap::Cage>("Cage")},
                             {step<&Trap::Spring>("Spring"), step<&Trap::Rest>("Rest")});
    }
    std::string how;
    StageObject Cage;
    int presses = 0;
    bool sprung = false;

    // Opening the app again forgets the marks, as a broken restore would.
    void created() override {
        if (how == "forget" && stage().store().keyExists("trapPressed")) stage().store().deleteKey("trapPressed");
    }
    void Spring() {
        stage().store().save("trapPressed", true);
        if (++presses != 3) return;
        if (how == "fault") schedule("NoSuchStep", 1);
        if (how == "inconsistent") sprung = true;
        if (how == "bad key") stage().store().save("trap=sprung", true);
        if (how == "nowhere") stage().setPanelPosition(Cage, std::nanf(""), 0);
        if (how == "throw") throw std::runtime_error("the trap's spring snapped");
    }
    void Rest() {}
    std::string inconsistency() const override { return sprung ? "the trap is sprung and shown as set" : ""; }
};

std::string roomWithTrap(const std::string& how) {
    std::string scene = kRoom;
    const std::string components = "    components:\n      - type: Room\n";
    scene.replace(scene.find(components), components.size(),
                  components + "      - type: Trap\n        fields:\n          how: \"" + how + "\"\n");
    const std::string bin = "      - {name: Bin,";
    scene.insert(scene.find(bin),
                 "      - {name: TrapButton, at: [100, 1200], size: [300, 300], control: [Trap.Spring]}\n"
                 "      - {name: Cage, at: [100, 1600], size: [300, 300], control: [Trap.Rest]}\n");
    return scene;
}

class MonkeyRoom : public ::testing::Test {
protected:
    MonkeyRoom() {
        registry.add(Room::type());
        registry.add(Trap::type());
        registry.addSavedKey("trapPressed");
    }

    // In rounds from points along ROAD, a play script written beside the scene.
    MonkeyReport playRoad(const std::string& how, const std::string& road, std::uint64_t taps, std::uint64_t seed,
                          std::uint64_t roundTaps = 10) {
        folder.write("road.play", road);
        MonkeyOptions options;
        options.road = roadFile();
        options.roundTaps = roundTaps;
        return play(how, taps, seed, options);
    }
    MonkeyReport play(const std::string& how, std::uint64_t taps, std::uint64_t seed, MonkeyOptions options = {}) {
        folder.write("scene.yaml", roomWithTrap(how));
        LoadResult loaded = loadScene(folder.folder(), registry);
        for (const Problem& p : loaded.problems) ADD_FAILURE() << p.text();
        if (!loaded.scene) return {};
        options.taps = taps;
        options.seed = seed;
        options.registry = &registry;
        return runMonkey(loaded.scene, options);
    }
    std::filesystem::path roadFile() const { return folder.folder() / "road.play"; }

    ComponentRegistry registry;
    TempScene folder;
};

// The room from the title to its end: the trap pressed once on the way, so
// that the road saves its mark.
constexpr const char* kRoomRoad =
    "# the room from start to end\n"
    "tap TrapButton\nwait 0.0167\n"
    "tap Dial1Button\nwait 0.0167\ntap Dial1Button\nwait 0.0167\ntap Dial2Button\nwait 0.0167\n"
    "tap Key\nwait 0.0167\ntap Door\nwait 0.0167\ntap Exit\nwait 1\n";

TEST_F(MonkeyRoom, FindsEachTrapAndNamesSeedAndTap) {
    struct Case {
        const char* how;
        const char* says;  // in the fault
        bool byTheTrap;    // the last tap is the trap's button
    };
    const Case cases[] = {
        {"fault", "game fault: Trap: scheduleStep names unknown step 'NoSuchStep'", true},
        {"inconsistent", "component Trap: the trap is sprung and shown as set", true},
        {"bad key", "the game saved the key 'trap=sprung', which no save store accepts", true},
        {"nowhere", "'Cage' stands at (nan, ", true},
        {"throw", "the game threw: the trap's spring snapped", true},
        {"forget", "opening the game again changed the save: trapPressed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::uint64_t seed = 7;
        MonkeyReport r = play(c.how, 20000, seed);
        ASSERT_FALSE(r.ok()) << describe(r);
        EXPECT_NE(r.fault.find(c.says), std::string::npos) << r.fault;
        EXPECT_EQ(r.seed, seed);
        ASSERT_GT(r.faultTap, 0u);
        EXPECT_EQ(r.taps, r.faultTap);
        std::string said = describe(r);
        EXPECT_NE(said.find("FAULT at tap " + std::to_string(r.faultTap) + " (seed 7)"), std::string::npos) << said;
        // The last taps, the faulting one last, each with its number.
        ASSERT_EQ(r.lastActions.size(), std::min<std::size_t>(20, r.faultTap));
        const std::string& last = r.lastActions.back();
        EXPECT_EQ(last.rfind(std::to_string(r.faultTap) + ": ", 0), 0u) << last;
        if (c.byTheTrap)
            EXPECT_NE(last.find("tap 'TrapButton'"), std::string::npos) << last;
        else
            EXPECT_NE(last.find("close and open again"), std::string::npos) << last;
        EXPECT_NE(said.find(last), std::string::npos);

        // The same seed plays the same game: one tap short of it, no fault;
        // up to it, the same fault at the same tap.
        MonkeyReport before = play(c.how, r.faultTap - 1, seed);
        EXPECT_TRUE(before.ok()) << describe(before);
        MonkeyReport again = play(c.how, r.faultTap, seed);
        EXPECT_EQ(again.faultTap, r.faultTap);
        EXPECT_EQ(again.fault, r.fault);
        EXPECT_EQ(again.lastActions, r.lastActions);
    }
}

TEST_F(MonkeyRoom, ASoundRoomPassesWhateverTheSeed) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        MonkeyReport r = play("", 5000, seed);
        EXPECT_TRUE(r.ok()) << describe(r);
        EXPECT_EQ(r.taps, 5000u);
        // It taps every control, and does what else a player does.
        EXPECT_GT(r.controlTaps, 0u);
        EXPECT_EQ(r.controlsTapped, r.controls) << describe(r);
        EXPECT_GT(r.relaunches, 0u);
        EXPECT_GT(r.pauses, 0u);
        EXPECT_EQ(r.keysSaved, 1u);  // the trap's mark
        EXPECT_NE(describe(r).find("no fault"), std::string::npos);
    }
    // Another seed, another game.
    EXPECT_NE(describe(play("", 500, 1)), describe(play("", 500, 2)));
}

TEST_F(MonkeyRoom, PlaysInRoundsFromEveryPointAlongTheRoad) {
    MonkeyReport r = playRoad("", kRoomRoad, 3000, 5);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.roadTaps, 7u);
    EXPECT_EQ(r.pointsStarted, 8u) << "from before the first tap to after the last";
    EXPECT_GT(r.rounds, 8u);
    EXPECT_EQ(r.controlsTapped, r.controls) << describe(r);
    EXPECT_EQ(r.keysWritten, 1u);
    EXPECT_TRUE(r.untapped.empty() && r.unwritten.empty());
    EXPECT_EQ(shortfall(r, 100, true), "");
    EXPECT_NE(describe(r).find("rounds from 8 of the 8 points along the road's 7 taps"), std::string::npos)
        << describe(r);

    // The same seed and road play the same game; another seed another.
    EXPECT_EQ(describe(playRoad("", kRoomRoad, 3000, 5)), describe(r));
    EXPECT_NE(describe(playRoad("", kRoomRoad, 3000, 6)), describe(r));
}

// Random play is what counts: a round begun at the road's end, where the
// ending covers everything, taps nothing and writes nothing, whatever the
// road tapped and saved on its way there.
TEST_F(MonkeyRoom, CountsOnlyWhatRandomPlayReached) {
    MonkeyReport r;
    for (std::uint64_t seed = 1; seed < 100 && r.roundRoadTaps != 7; ++seed) r = playRoad("", kRoomRoad, 1, seed, 100);
    ASSERT_EQ(r.roundRoadTaps, 7u) << "no seed began its one round at the road's end";
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(r.rounds, 1u);
    EXPECT_EQ(r.keysSaved, 1u) << "the road's mark is seen";
    EXPECT_EQ(r.keysWritten, 0u);
    EXPECT_EQ(r.unwritten, std::vector<std::string>{"trapPressed"});
    EXPECT_EQ(r.controlsTapped, 0u);
    EXPECT_EQ(r.untapped.size(), r.controls);

    // What is short is named.
    const std::string missing = shortfall(r, 95, true);
    EXPECT_NE(missing.find("random play tapped 0 of " + std::to_string(r.controls) + " controls, short of the " +
                           std::to_string(r.controls) + " asked for; never tapped: Dial1Button Dial2Button Key"),
              std::string::npos)
        << missing;
    EXPECT_NE(missing.find("never made the game write 1 of its 1 saved keys: trapPressed"), std::string::npos)
        << missing;
    EXPECT_EQ(shortfall(r, 0, false), "");
}

TEST_F(MonkeyRoom, ARoadThatDoesNotPlayAgainNamesItsFileAndLine) {
    struct Case {
        const char* how;  // the trap's
        const char* road;
        const char* says;  // after the file's name
        bool plays;        // it reads, and fails as a round plays it
    };
    const Case cases[] = {
        {"", "tap Dial1Button\nwait 0.1\ntap Exit\n", ":3: control 'Exit' is not visible", true},
        {"", "# a road\ntap Dial1Button\ntap Nowhere\n", ":3: no object 'Nowhere' in the scene", true},
        {"fault", "tap TrapButton\ntap TrapButton\ntap TrapButton\n",
         ":3: game fault: Trap: scheduleStep names unknown step 'NoSuchStep'", true},
        {"", "tap Dial1Button\nwait soon\n", ":2: 'soon' is not a number", false},
        {"", "tap Dial1Button\nexpect shown Key\n", ":2: a road holds only tap and wait lines, not 'expect'", false},
        {"", "tap Dial1Button\nshot room.png\n", ":2: a road holds only tap and wait lines, not 'shot'", false},
        {"", "# nothing to tap\nwait 1\n", ": the road has no tap", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        MonkeyReport r = playRoad(c.how, c.road, 500, 3, 2);
        ASSERT_FALSE(r.ok());
        const std::string said =
            (c.plays ? "the road does not play again: " : "the road does not read: ") + roadFile().string() + c.says;
        EXPECT_EQ(r.fault, said);
        if (!c.plays) {
            EXPECT_EQ(r.faultTap, 0u);
            continue;
        }
        // Found as a round began, before its first tap: the command that
        // plays it again runs to that tap, and no tap of the round is told.
        EXPECT_EQ(r.taps + 1, r.faultTap);
        EXPECT_EQ(r.roundFrom, r.taps);
        EXPECT_TRUE(r.lastActions.empty());
        EXPECT_EQ(playRoad(c.how, c.road, r.faultTap, 3, 2).fault, r.fault);
        EXPECT_TRUE(playRoad(c.how, c.road, r.faultTap - 1, 3, 2).ok());
    }
    std::filesystem::remove(roadFile());
    MonkeyOptions options;
    options.road = roadFile();
    MonkeyReport missing = play("", 10, 1, options);
    EXPECT_EQ(missing.fault,
              "the road does not read: " + roadFile().string() + ": cannot be read (No such file or directory)");
}

// A fault of random play in a round names the round, and the same seed and
// road find it again at the same tap.
TEST_F(MonkeyRoom, AFaultInARoundNamesWhereTheRoundBegan) {
    MonkeyReport r = playRoad("inconsistent", kRoomRoad, 20000, 7);
    ASSERT_FALSE(r.ok()) << describe(r);
    EXPECT_NE(r.fault.find("the trap is sprung"), std::string::npos) << r.fault;
    ASSERT_GT(r.faultTap, r.roundFrom);
    ASSERT_LE(r.lastActions.size(), r.faultTap - r.roundFrom) << "only the round's own taps";
    const std::string said = describe(r);
    EXPECT_NE(said.find("in round " + std::to_string(r.rounds) + ", begun after tap " + std::to_string(r.roundFrom) +
                        " with the road's first " + std::to_string(r.roundRoadTaps) + " of 7 taps"),
              std::string::npos)
        << said;
    MonkeyReport again = playRoad("inconsistent", kRoomRoad, r.faultTap, 7);
    EXPECT_EQ(again.fault, r.fault);
    EXPECT_EQ(again.lastActions, r.lastActions);
    EXPECT_TRUE(playRoad("inconsistent", kRoomRoad, r.faultTap - 1, 7).ok());
}

// The host's camera in the hall and the album's button on the note: the
// monkey keeps photos and looks through them as a player does, and neither
// changes the game.
TEST_F(MonkeyRoom, TheCameraAndTheAlbumAreScreensItOpens) {
    std::string scene = roomWithTrap("");
    scene.replace(scene.find("ending: End\n"), 12, "ending: End\ncamera: Camera\nalbum: AlbumButton\n");
    const std::string bin = "      - {name: Bin,";
    scene.insert(scene.find(bin), "      - {name: Camera, at: [1200, 2200], size: [200, 200], blocks-taps: true}\n");
    const std::string close = "      - {name: NoteClose,";
    scene.insert(scene.find(close),
                 "      - {name: AlbumButton, at: [100, 2200], size: [200, 200], blocks-taps: true}\n");
    folder.write("scene.yaml", scene);
    LoadResult loaded = loadScene(folder.folder(), registry);
    for (const Problem& p : loaded.problems) ADD_FAILURE() << p.text();
    ASSERT_TRUE(loaded.scene);
    MonkeyOptions options;
    options.taps = 5000;
    options.registry = &registry;
    MonkeyReport r = runMonkey(loaded.scene, options);
    EXPECT_TRUE(r.ok()) << describe(r);
    EXPECT_GT(r.photos, 0u) << describe(r);
    EXPECT_GT(r.albumPresses, r.photos) << "opened, paged and closed, not only filled: " << describe(r);
    EXPECT_NE(describe(r).find(" photos, "), std::string::npos);
}

}  // namespace
}  // namespace torii::testing
