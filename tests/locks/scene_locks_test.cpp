// The locks as the scene places them: each lock's pictures are its values'
// pictures in value order, each button starts on its start value's picture and
// presses its own step, and what opens a lock covers its buttons.
#include <gtest/gtest.h>

#include <map>

#include "hosts/common/session.h"
#include "locks/cycling.h"

namespace torii::testing {
namespace {

// Reads the temple scene once for the whole suite and checks it as data: no engine runs and no
// button is pressed. The helpers look up a component by type, a field by name and an object by
// name, and give the first match or nullptr. The tests walk kCyclingLocks, going from a row to its
// component, from that component's fields to object names, and from those names to the objects.
class SceneLocks : public ::testing::Test {
protected:
    static void SetUpTestSuite() { scene_ = loadOrThrow(TORII_SOURCE_DIR "/content/temple"); }
    static const ComponentDesc* component(const std::string& type) {
        for (const ComponentDesc& c : scene_->components)
            if (c.type == type) return &c;
        return nullptr;
    }
    static const FieldAssign* assigned(const ComponentDesc& c, const std::string& field) {
        for (const FieldAssign& a : c.fields)
            if (a.field == field) return &a;
        return nullptr;
    }
    static const ObjectDesc* object(const std::string& name) {
        for (const ObjectDesc& o : scene_->objects)
            if (o.name == name) return &o;
        return nullptr;
    }
    // Puts an underscore before each capital but a leading one and lowers the letters: "KomeQ"
    // gives "kome_q".
    static std::string snake(std::string_view name) {
        std::string out;
        for (char c : name) {
            if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) out += '_';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return out;
    }
    // Owns the descriptions that the helpers return pointers into, so it must outlive their use.
    static inline std::shared_ptr<const SceneDesc> scene_;
};

TEST_F(SceneLocks, EveryButtonShowsItsStartAndPressesItsOwnStep) {
    for (const locks::CyclingLockRow& r : locks::kCyclingLocks)
        for (std::string type : {std::string(r.name), std::string(r.name) + "F"}) {
            if (type.back() == 'F' && !r.hasTwin) continue;
            SCOPED_TRACE(type);
            const ComponentDesc* c = component(type);
            ASSERT_NE(c, nullptr) << "not in the scene";
            const FieldAssign* pictures = assigned(*c, "buttonPicture");
            const FieldAssign* lamps = assigned(*c, "buttonLamp");
            ASSERT_TRUE(pictures && lamps);
            // The path is built from r.name and not from type, so a twin must list the same
            // pictures as its lock.
            for (int v = 0; v < r.values; ++v)
                EXPECT_EQ(pictures->value.list[v],
                          "pictures/locks/" + snake(r.name) + "_" + std::to_string(v) + ".svg");
            for (int b = 0; b < r.buttons; ++b) {
                const ObjectDesc* lamp = object(lamps->value.list[b]);
                ASSERT_NE(lamp, nullptr) << lamps->value.list[b];
                EXPECT_EQ(lamp->picture, pictures->value.list[r.start]) << lamp->name;
                ASSERT_EQ(lamp->control.size(), 1u) << lamp->name;
                // Compared with the component's name, not its type, so a twin's lamp must press
                // the twin.
                EXPECT_EQ(lamp->control[0].component, c->name) << lamp->name;
                // Lamps count from 0 and steps from 1: lamp 0 presses PushButtonLamp1.
                EXPECT_EQ(lamp->control[0].step, "PushButtonLamp" + std::to_string(b + 1)) << lamp->name;
                // The shorter side decides, so 300 by 170 fails.
                EXPECT_GE(std::min(lamp->w, lamp->h), 180) << lamp->name << " is too small for a finger";
            }
        }
}

TEST_F(SceneLocks, TheOpenedLockCoversItsButtons) {
    for (const locks::CyclingLockRow& r : locks::kCyclingLocks) {
        SCOPED_TRACE(r.name);
        const ComponentDesc* c = component(std::string(r.name));
        ASSERT_NE(c, nullptr);
        const ObjectDesc* op = object(assigned(*c, "Op")->value.scalar);
        ASSERT_NE(op, nullptr);
        EXPECT_FALSE(op->shown);
        EXPECT_TRUE(op->blocksTaps) << op->name;
        EXPECT_EQ(assigned(*c, "White")->value.scalar, "White");  // the cover that keeps taps off while it opens
    }
}

}  // namespace
}  // namespace torii::testing
