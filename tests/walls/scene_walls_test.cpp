// The scene's walls and buttons against the wall table: every wall where the
// table puts it, a hot-spot into each of its close-ups and nowhere else, and
// every back button bound to the view it returns to.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "hosts/common/session.h"
#include "walls/walls.h"

namespace torii::walls {
namespace {

class SceneWalls : public ::testing::Test {
protected:
    static void SetUpTestSuite() { scene_ = loadOrThrow(TORII_SOURCE_DIR "/content/temple"); }
    static const ObjectDesc* find(const std::string& name) {
        for (const ObjectDesc& o : scene_->objects)
            if (o.name == name) return &o;
        return nullptr;
    }
    static int handlerWall(const std::string& step) {
        for (const Wall& w : kWalls)
            if (w.handler == step) return w.number;
        return -1;
    }
    static inline std::shared_ptr<const SceneDesc> scene_;
};

TEST_F(SceneWalls, EveryWallSitsAtItsNegatedOffsetInThePanel) {
    const ObjectDesc* panel = find("panelWalls");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->x, 0);  // play begins on wall 1
    EXPECT_EQ(panel->y, 0);
    for (const Wall& w : kWalls) {
        const ObjectDesc* o = find("Wall" + std::to_string(w.number));
        ASSERT_NE(o, nullptr) << "wall " << w.number;
        EXPECT_EQ(o->parent, panel - scene_->objects.data()) << o->name;
        EXPECT_EQ(o->x, -w.x) << o->name;
        EXPECT_EQ(o->y, -w.y) << o->name;
        EXPECT_EQ(o->w, kCellWidth) << o->name;
        EXPECT_EQ(o->h, kCellHeight) << o->name;
        EXPECT_FALSE(o->picture.empty()) << o->name;
    }
}

// A hot-spot may sit inside a changed place of its wall (an opened door holds
// the way through it), so the whole tree under the wall is searched; story
// controls bound to other components are not hot-spots.
TEST_F(SceneWalls, HotSpotsLeadIntoEachCloseUpOfTheirWallClearOfTheBands) {
    std::map<int, std::set<int>> want;
    for (const Wall& w : kWalls)
        if (w.parent >= 0) want[w.parent].insert(w.number);
    for (const Wall& w : kWalls) {
        const ObjectDesc* wall = find("Wall" + std::to_string(w.number));
        ASSERT_NE(wall, nullptr);
        std::set<int> got;
        std::vector<std::pair<int, std::pair<float, float>>> todo;
        for (int c : wall->children) todo.push_back({c, {0.f, 0.f}});
        while (!todo.empty()) {
            auto [c, origin] = todo.back();
            todo.pop_back();
            const ObjectDesc& spot = scene_->objects[c];
            float x = origin.first + spot.x, y = origin.second + spot.y;
            for (int g : spot.children) todo.push_back({g, {x, y}});
            if (!spot.isControl || spot.control[0].component != "move") continue;
            ASSERT_EQ(spot.control.size(), 1u) << spot.name;
            int target = handlerWall(spot.control[0].step);
            EXPECT_EQ(spot.name, "Spot" + std::to_string(w.number) + "To" + std::to_string(target));
            got.insert(target);
            EXPECT_GE(x, 200) << spot.name;
            EXPECT_LE(x + spot.w, 1300) << spot.name;
            EXPECT_GE(y, 420) << spot.name;
            EXPECT_LE(y + spot.h, 2080) << spot.name;
            EXPECT_GE(std::min(spot.w, spot.h), 220) << spot.name << " is too small for a finger";
        }
        EXPECT_EQ(got, want[w.number]) << "hot-spots of wall " << w.number;
    }
}

TEST_F(SceneWalls, BackButtonsReturnToTheParentViewAndOnlyFrontArrowsShowAtTheStart) {
    for (const Wall& w : kWalls) {
        if (w.parent < 0) continue;
        for (int b = 0; b < kButtonCount; ++b) {
            if (!contains(w.shows, Button(b)) || Button(b) == Button::ZFront || Button(b) == Button::ZRight) continue;
            const ObjectDesc* button = find(kButtonNames[b]);
            ASSERT_NE(button, nullptr) << kButtonNames[b];
            ASSERT_EQ(button->control.size(), 1u) << button->name;
            EXPECT_EQ(handlerWall(button->control[0].step), w.parent) << button->name << " on wall " << w.number;
        }
    }
    for (int b = 0; b < kButtonCount; ++b) {
        const ObjectDesc* button = find(kButtonNames[b]);
        ASSERT_NE(button, nullptr) << kButtonNames[b];
        bool front = Button(b) == Button::FRight || Button(b) == Button::FLeft;
        EXPECT_EQ(button->shown, front) << button->name;
    }
}

}  // namespace
}  // namespace torii::walls
