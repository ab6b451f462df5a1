// The monkey on the solver's tiny room, with a trap beside the door: a
// button that does harm on its third press, in one of the ways a game can
// go wrong. The monkey must find each, say the seed and the tap, and find it
// again at the same tap with the same seed; the sound room must pass.
#include "hosts/headless/monkey.h"

#include <gtest/gtest.h>

#include <cmath>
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
    }

    MonkeyReport play(const std::string& how, std::uint64_t taps, std::uint64_t seed) {
        folder.write("scene.yaml", roomWithTrap(how));
        LoadResult loaded = loadScene(folder.folder(), registry);
        for (const Problem& p : loaded.problems) ADD_FAILURE() << p.text();
        if (!loaded.scene) return {};
        MonkeyOptions options;
        options.taps = taps;
        options.seed = seed;
        options.registry = &registry;
        return runMonkey(loaded.scene, options);
    }

    ComponentRegistry registry;
    TempScene folder;
};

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
