// Loading a scene description: every problem is found at once and named.
#include "engine/scene_loader.h"

#include <gtest/gtest.h>

#include "tests/support/engine_fixture.h"

namespace torii::testing {
namespace {

class SceneLoader : public EngineFixture {
protected:
    std::vector<std::string> problems(const std::string& yaml) {
        scene.write("scene.yaml", yaml);
        LoadResult r = loadScene(scene.folder(), registry);
        EXPECT_EQ(r.scene == nullptr, !r.problems.empty());
        std::vector<std::string> out;
        for (const Problem& p : r.problems) out.push_back(p.text());
        return out;
    }
};

TEST_F(SceneLoader, ReportsEveryProblemWithFileLineAndObject) {
    auto found = problems(R"(scene: Fixture
objects:
  - name: Root
    components:
      - {type: Probe, name: A}
  - name: Button
    control: [A.NoSuchStep]
  - name: Button
    picture: missing.svg
  - name: Odd
    at: [1, two]
    colour: purple
    shiny: true
)");
    std::vector<std::string> want = {
        "scene.yaml:11: object 'Odd': at must be a number",
        "scene.yaml:12: object 'Odd': colour must be \"#rrggbb\" or [r, g, b] or [r, g, b, a]",
        "scene.yaml:13: object 'Odd': unknown key 'shiny'",
        "scene.yaml:9: object 'Button': unknown picture 'missing.svg'",
    };
    for (const auto& w : want) EXPECT_NE(std::find(found.begin(), found.end(), w), found.end()) << w;
}

TEST_F(SceneLoader, CrossReferencesAreCheckedOnceTheTreeReadsCleanly) {
    auto found = problems(R"(scene: Fixture
objects:
  - name: Root
    components:
      - {type: Probe, name: A}
      - {type: Probe, name: B, fields: {target: Nowhere, beep: beep.wav, count: many, label: x}}
      - {type: Ghost}
  - name: Button
    control: [A.NoSuchStep, C.Ping]
  - name: Button
ending: TheEnd
)");
    std::vector<std::string> want = {
        "scene.yaml:11: 'ending' names unknown object 'TheEnd'",
        "scene.yaml:7: component 'Ghost': unknown component type 'Ghost'",
        "scene.yaml:8: object 'Button': unknown step 'A.NoSuchStep'",
        "scene.yaml:8: object 'Button': control names unknown component 'C'",
        "scene.yaml:10: object 'Button': duplicate name (first at scene.yaml:8)",
        "scene.yaml:5: component 'A' on object 'Root': field 'target' is not assigned",
        "scene.yaml:5: component 'A' on object 'Root': field 'beep' is not assigned",
        "scene.yaml:6: component 'B': field 'target': unknown object 'Nowhere'",
        "scene.yaml:6: component 'B': field 'count': expects an integer, got 'many'",
    };
    EXPECT_EQ(found.size(), want.size());
    for (const auto& w : want) EXPECT_NE(std::find(found.begin(), found.end(), w), found.end()) << w;
}

TEST_F(SceneLoader, FieldsDefaultToTheObjectOfTheSameName) {
    auto found = problems(R"(scene: Fixture
objects:
  - name: target
  - name: Root
    components:
      - {type: Probe, fields: {beep: beep.wav}}
)");
    EXPECT_TRUE(found.empty()) << found.front();
}

TEST_F(SceneLoader, IncludedFilesAreReadInPlaceAndNamedInTheirProblems) {
    scene.write("parts/walls.yaml", "- name: Left\n- name: Right\n  size: [-1, 4]\n");
    auto found = problems(R"(scene: Fixture
objects:
  - name: Panel
    children:
      - include: parts/walls.yaml
      - include: parts/absent.yaml
)");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], "parts/walls.yaml:3: object 'Right': size must not be negative");
    EXPECT_EQ(found[1], "scene.yaml:6: file 'parts/absent.yaml' does not exist");
}

TEST_F(SceneLoader, BrokenYamlIsReportedWithItsLine) {
    auto found = problems("scene: Fixture\nobjects:\n  - name: [unclosed\n");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].rfind("scene.yaml:", 0), 0u);
    EXPECT_NE(found[0].find("not valid YAML"), std::string::npos);
}

}  // namespace
}  // namespace torii::testing
