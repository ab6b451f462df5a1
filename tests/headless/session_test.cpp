// The scene a window starts from: the pack beside the scene's files when it
// is at least as new as every one of them, else the files; a pack that does
// not read is said and passed over, never played half.
#include "hosts/common/session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/scene_pack.h"
#include "tests/support/temp_scene.h"

namespace torii::testing {
namespace {

// A scene of one object, named as given, its root in scene.yaml and its one
// wall in walls/wall.yaml.
void writeScene(const TempScene& folder, const std::string& name) {
    folder.write("scene.yaml", "scene: " + name + "\nobjects:\n  - include: walls/wall.yaml\n");
    folder.write("walls/wall.yaml", "- name: Wall\n  size: [1500, 2500]\n  colour: \"#102030\"\n");
}

TEST(SceneAtStart, TheFreshPackIsPlayedAndAnOldOrDamagedOneIsPassedOver) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        const char* pack;     // "" none, "packed" a pack of the scene "Packed", "damaged" bytes that are no pack
        int yamlAge;          // seconds the wall's YAML file is older than the pack (below 0: newer)
        bool fromPack;        // the scene played is the pack's
        const char* warning;  // words the warning holds; "" when there is none
    } cases[] = {
        {"no pack", "", 0, false, ""},
        {"a pack newer than the files", "packed", 60, true, ""},
        {"a pack written the same moment as the files", "packed", 0, true, ""},
        {"a file edited after the pack was written", "packed", -60, false, ""},
        {"a damaged pack", "damaged", 60, false, "scene.pack: is not a scene pack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempScene folder;
        writeScene(folder, "Packed");
        LoadResult packed = loadScene(folder.folder(), gameRegistry());
        ASSERT_TRUE(packed.scene) << (packed.problems.empty() ? "" : packed.problems.front().text());
        writeScene(folder, "Files");
        const fs::path pack = folder.folder() / "scene.pack";
        if (std::string(c.pack) == "packed") std::ofstream(pack, std::ios::binary) << writePack(*packed.scene);
        if (std::string(c.pack) == "damaged") std::ofstream(pack, std::ios::binary) << "not a pack at all";
        if (*c.pack) {
            fs::file_time_type made = fs::last_write_time(pack);
            for (const char* file : {"scene.yaml", "walls/wall.yaml"})
                fs::last_write_time(folder.folder() / file, made - std::chrono::seconds(60));
            fs::last_write_time(folder.folder() / "walls/wall.yaml", made - std::chrono::seconds(c.yamlAge));
        }

        EXPECT_EQ(freshPack(folder.folder()), c.fromPack || std::string(c.pack) == "damaged" ? pack : fs::path());
        std::ostringstream warn;
        std::shared_ptr<const SceneDesc> scene = loadForPlay(folder.folder(), warn);
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->name, c.fromPack ? "Packed" : "Files");
        EXPECT_EQ(scene->folder, folder.folder());
        if (*c.warning)
            EXPECT_NE(warn.str().find(c.warning), std::string::npos) << warn.str();
        else
            EXPECT_EQ(warn.str(), "");
    }
}

// A folder that is not a scene is still an error whose message lists what
// is wrong, as the files' loader words it, pack or no pack.
TEST(SceneAtStart, AFolderWithoutAScenePlaysNothing) {
    TempScene folder;
    std::ostringstream warn;
    EXPECT_THROW(loadForPlay(folder.folder(), warn), std::runtime_error);
    EXPECT_EQ(warn.str(), "");
}

}  // namespace
}  // namespace torii::testing
