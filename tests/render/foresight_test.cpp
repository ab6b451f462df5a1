// The screens one tap away: each control on top, tapped in a twin of the
// game, shows what the tap leads to, and the running game hears nothing of it.
#include "render/foresight.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/engine_fixture.h"

namespace torii::testing {
namespace {

class Foreseeing : public EngineFixture {};

TEST_F(Foreseeing, EachControlOnTopLeadsToItsScreenAndTheGameStaysAsItWas) {
    build(R"(
scene: Fixture
objects:
  - name: Root
    components:
      - {type: Probe, name: A, fields: {label: a, target: WallB, beep: beep.wav}}
      - {type: Probe, name: C, fields: {label: c, target: WallC, beep: beep.wav}}
  - name: WallA
    size: [1500, 2500]
    picture: pic.svg
  - name: WallB
    shown: false
    size: [1500, 2500]
    picture: pic2.svg
  - name: WallC
    shown: false
    size: [1500, 2500]
    colour: "#0000ff"
  - name: ToB
    at: [100, 1000]
    size: [300, 300]
    control: [A.ShowTarget, A.Beep]
  - name: ToC
    at: [1000, 1000]
    size: [300, 300]
    control: [C.ShowTarget]
)");
    frames(1);
    std::uint64_t revision = engine->revision();
    Foresight foresight(loadScene(scene.folder(), registry).scene, registry);
    std::vector<std::vector<DrawItem>> next = foresight.next(*engine, store);

    ASSERT_EQ(next.size(), 2u);  // ToB, then ToC, as controlsOnTop lists them
    auto shows = [&](const std::vector<DrawItem>& items, const char* name) {
        int o = object(name);
        return std::any_of(items.begin(), items.end(), [&](const DrawItem& d) { return d.object == o; });
    };
    EXPECT_TRUE(shows(next[0], "WallB"));
    EXPECT_FALSE(shows(next[0], "WallC"));
    EXPECT_TRUE(shows(next[1], "WallC"));
    EXPECT_FALSE(shows(next[1], "WallB"));  // each tap starts from the game as it is, not from the last tap

    EXPECT_FALSE(engine->isShown(object("WallB")));
    EXPECT_FALSE(engine->isShown(object("WallC")));
    EXPECT_EQ(engine->revision(), revision);
    EXPECT_TRUE(cues.empty());  // the twin's beep is not the player's
    EXPECT_TRUE(store.keys().empty());
}

}  // namespace
}  // namespace torii::testing
