// The real scene against the item tables: every step a player can reach has
// its control, each cover hides what it covers, and the ways that scenes open
// lie inside what they open.
#include <gtest/gtest.h>

#include <map>

#include "hosts/common/session.h"
#include "items/uses.h"

namespace torii::testing {
namespace {

struct Rect {
    float x, y, w, h;
    bool holds(const Rect& o) const { return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h; }
};

class SceneItems : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scene_ = loadOrThrow(TORII_SOURCE_DIR "/content/temple");
        for (const ObjectDesc& o : scene_->objects)
            for (const StepRef& s : o.control)
                if (s.component == "Item") controls_[s.step].push_back(&o);
    }
    static const ObjectDesc& object(const std::string& name) {
        for (const ObjectDesc& o : scene_->objects)
            if (o.name == name) return o;
        ADD_FAILURE() << "no object " << name;
        return scene_->objects.front();
    }
    static Rect rect(const ObjectDesc& o) {
        Rect r{o.x, o.y, o.w, o.h};
        for (int p = o.parent; p >= 0; p = scene_->objects[p].parent) {
            r.x += scene_->objects[p].x;
            r.y += scene_->objects[p].y;
        }
        return r;
    }
    static bool inside(const ObjectDesc& o, const std::string& ancestor) {
        for (int p = o.parent; p >= 0; p = scene_->objects[p].parent)
            if (scene_->objects[p].name == ancestor) return true;
        return false;
    }
    static std::string fieldName(StageObject game::Item::*member) {
        game::Item probe;
        for (const FieldInfo& f : gameRegistry().find("Item")->fields())
            if (f.kind == FieldKind::Object && f.address(probe) == &(probe.*member)) return std::string(f.name);
        return {};
    }
    // The one control that runs STEP.
    static const ObjectDesc* control(std::string_view step) {
        auto it = controls_.find(std::string(step));
        if (it == controls_.end() || it->second.size() != 1) {
            ADD_FAILURE() << step << " is bound to " << (it == controls_.end() ? 0 : it->second.size()) << " controls";
            return nullptr;
        }
        return it->second.front();
    }
    static inline std::shared_ptr<const SceneDesc> scene_;
    static inline std::map<std::string, std::vector<const ObjectDesc*>> controls_;
};

TEST_F(SceneItems, EveryPickUpIsCoveredForGoodOnceTaken) {
    for (const items::ItemRow& r : items::kItems) {
        if (r.pickUp == items::PickUp::None) continue;
        std::string name(items::kItemNames[static_cast<int>(r.id)]);
        SCOPED_TRACE(name);
        const ObjectDesc* get = control("PushButton" + name + "Get");
        if (!get || !r.cover) continue;
        const ObjectDesc& cover = object(name + "L");
        EXPECT_FALSE(cover.shown);
        EXPECT_TRUE(cover.blocksTaps);
        EXPECT_EQ(cover.parent, get->parent);
        EXPECT_GT(&cover, get) << "the cover is drawn, and takes taps, above the pick-up";
        EXPECT_TRUE(rect(cover).holds(rect(*get)));
    }
}

TEST_F(SceneItems, EveryUsedPlaceStopsTakingTaps) {
    for (const items::UseRow& u : items::kUses) {
        SCOPED_TRACE(u.step);
        const ObjectDesc* place = control(u.step);
        if (!place) continue;
        EXPECT_TRUE(inside(*place, "panelWalls")) << "a use is made at a place in the grounds";
        if (u.item == items::ItemId::Driver) continue;  // the case is opened from the view beside the screws
        if (u.item == items::ItemId::Den) {
            EXPECT_EQ(place->name, "DenBF");  // the empty battery box, hidden by the use
            continue;
        }
        // The in-use object is the scene object of its field's name; the
        // match's place is covered by the fire it lights.
        std::string inUse = u.item == items::ItemId::Match ? "FireMaki" : fieldName(u.inUse);
        const ObjectDesc& used = object(inUse);
        EXPECT_FALSE(used.shown) << inUse;
        EXPECT_TRUE(used.blocksTaps) << inUse;
        EXPECT_GT(&used, place) << inUse << " is drawn above the place";
        EXPECT_TRUE(rect(used).holds(rect(*place))) << inUse << " covers " << place->name;
    }
}

// The partner's picture takes the combination, and so does its close-up;
// every pair combines from both sides, and the picture of an item that
// combines with none still answers a tap.
TEST_F(SceneItems, CombiningIsTappingThePartnerInItsDetailView) {
    for (const items::CombineRow& c : items::kCombinations) {
        SCOPED_TRACE(c.step);
        const auto& targets = controls_[std::string(c.step)];
        EXPECT_FALSE(targets.empty());
        for (const ObjectDesc* target : targets)
            EXPECT_TRUE(inside(*target, std::string(items::kItemNames[static_cast<int>(c.partner)]) + "Dis"))
                << target->name;
    }
    for (const items::ItemRow& r : items::kItems) {
        std::string name(items::kItemNames[static_cast<int>(r.id)]);
        std::string want = "PushButtonNoPair";
        for (const items::CombineRow& c : items::kCombinations)
            if (c.partner == r.id) want = std::string(c.step);
        std::vector<std::string> pictures = {name + "Picture"};
        if (r.zoomed) pictures = {fieldName(r.normal), fieldName(r.zoomed)};
        for (const std::string& picture : pictures) {
            const ObjectDesc& o = object(picture);
            ASSERT_EQ(o.control.size(), 1u) << picture;
            EXPECT_EQ(o.control.front().step, want) << picture;
        }
    }
}

TEST_F(SceneItems, TheCluesAndTheirReplaysHaveTheirButtons) {
    for (const char* step : {"PushButtonFrogA", "PushButtonSeimaA", "PushButtonSuzuAni"})
        EXPECT_NE(control(step), nullptr);
    EXPECT_TRUE(inside(*control("PushButtonSeimaA"), "Wall71"));
    EXPECT_TRUE(inside(*control("PushButtonSuzuAni"), "SuzuOp"));   // once the machine has its battery
    EXPECT_TRUE(inside(*control("PushButtonFishOn"), "FireMaki"));  // once the fire burns
    EXPECT_TRUE(inside(*control("PushButtonGoOn"), "SaisenOp"));    // once the bells have been rung
}

TEST_F(SceneItems, TheWaysThatScenesOpenLieInsideWhatTheyOpen) {
    const std::pair<const char*, const char*> gates[] = {
        {"Spot43To45", "ZinDoor"}, {"Spot70To71", "KoyaDoor"}, {"Spot52To54", "OmiOp"}, {"Spot37To39", "TDoorOp"}};
    for (const auto& [spot, gate] : gates) {
        EXPECT_TRUE(inside(object(spot), gate)) << spot;
        EXPECT_FALSE(object(gate).shown) << gate;
    }
}

}  // namespace
}  // namespace torii::testing
