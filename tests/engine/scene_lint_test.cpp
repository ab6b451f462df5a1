// The linter of `torii check`: a scene that loads cleanly can still hold a
// control too small for a finger, one past the edge of its screen, one under
// another that takes its taps (a hidden cover does not count), a picture
// nothing draws, or an object nothing can ever show.
#include "engine/scene_lint.h"

#include <gtest/gtest.h>

#include "engine/scene_loader.h"
#include "tests/support/probe.h"
#include "tests/support/temp_scene.h"

namespace torii::testing {
namespace {

std::vector<std::string> lint(const std::string& yaml, const std::vector<std::string>& files) {
    ComponentRegistry registry;
    registry.add(Probe::type());
    TempScene scene;
    for (const std::string& f : files)
        scene.write(f, "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
    scene.write("sounds/beep.wav", "not really a sound");
    scene.write("scene.yaml", yaml);
    LoadResult r = loadScene(scene.folder(), registry);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front().text();
    std::vector<std::string> out;
    if (r.scene)
        for (const Problem& p : lintScene(*r.scene, registry)) out.push_back(p.text());
    return out;
}

const char* kScene = R"(scene: Fixture
objects:
  - name: Hall
    size: [1500, 2500]
    picture: pictures/hall.svg
    components:
      - {type: Probe, fields: {beep: sounds/beep.wav}}
    children:
      - {name: target, shown: false, size: [10, 10]}
      - {name: Door, at: [600, 1200], size: [300, 400], control: [Probe.ShowTarget]}
)";

TEST(SceneLint, ASoundSceneHasNothingToSay) {
    EXPECT_EQ(lint(kScene, {"pictures/hall.svg"}), std::vector<std::string>{});
}

TEST(SceneLint, NamesEachFault) {
    std::string yaml =
        std::string(kScene) + R"(      - {name: Pip, at: [100, 100], size: [100, 300], control: [Probe.Ping]}
      - {name: Ledge, at: [1400, 100], size: [200, 200], control: [Probe.Pong]}
      - {name: Ghost, shown: false, size: [50, 50], picture: pictures/hall.svg}
      - {name: Latch, at: [200, 1800], size: [200, 200], control: [Probe.Ping]}
      - {name: Shelf, at: [150, 1750], size: [400, 400], blocks-taps: true}
      - {name: Hatch, at: [700, 1800], size: [200, 200], control: [Probe.Ping]}
      - name: Lid
        shown: false
        at: [650, 1750]
        size: [400, 400]
        blocks-taps: true
        components: [{type: Probe, name: LidProbe, fields: {beep: sounds/beep.wav, target: Lid}}]
)";
    std::vector<std::string> want = {
        "scene.yaml:11: object 'Pip': a control of 100 x 300 is smaller than a finger (176 x 176)",
        "scene.yaml:12: object 'Ledge': the control reaches past its screen (at 1400, 100, 200 x 200)",
        "scene.yaml:14: object 'Latch': the control lies wholly under 'Shelf', which takes its taps",
        "scene.yaml:13: object 'Ghost': starts hidden, and no component can show it",
        "pictures/unused.svg: used by no object or component",
    };
    EXPECT_EQ(lint(yaml, {"pictures/hall.svg", "pictures/unused.svg"}), want);
}

}  // namespace
}  // namespace torii::testing
