// The slots of the bar: an item whose slot of the catalogue is taken goes to
// the first free one, so no icon ever lies over another; a continued game
// puts every item back in a slot of its own.
#include <gtest/gtest.h>

#include "items/inventory.h"
#include "tests/support/game_fixture.h"

namespace torii::testing {
namespace {

class Slots : public GameFixture {
protected:
    void run(const char* step) { ASSERT_TRUE(engine().runStep(engine().findInstance("Item"), step)) << step; }
    // The slot an icon stands in, read from where it is drawn.
    int slotOfIcon(const char* icon) {
        float x = engine().position(engine().findObject(icon)).first;
        return static_cast<int>((x - items::kSlotLayout.left - items::kSlotLayout.inset) / items::kSlotLayout.step) + 1;
    }
    // A saved game of these keys, continued from the title as a player would.
    void continueWith(std::initializer_list<const char*> keys) {
        for (const char* key : keys) store.save(key, true);
        engine().restart();
        frames(61);
        int control = engine().findObject("ConIma");
        for (const StepRef& s : engine().scene().objects[control].control) run(s.step.c_str());
        frames(60 * 5);
    }
};

TEST_F(Slots, TheLayoutIsTheScenes) {
    for (const items::ItemRow& r : items::kItems) {
        auto icon = engine().position(engine().objectOfHandle(item().*r.icon));
        auto mark = engine().position(engine().objectOfHandle(item().*r.mark));
        EXPECT_EQ(icon.first, items::kSlotLayout.x(r.slot) + items::kSlotLayout.inset) << int(r.id);
        EXPECT_EQ(icon.second, items::kSlotLayout.top + items::kSlotLayout.inset) << int(r.id);
        EXPECT_EQ(mark.first, items::kSlotLayout.x(r.slot)) << int(r.id);
        EXPECT_EQ(mark.second, items::kSlotLayout.top) << int(r.id);
    }
}

TEST_F(Slots, AnItemWhoseSlotIsTakenGoesToTheFirstFreeOne) {
    run("TuGet");  // the water wheel solved first: the grabber in the third slot
    EXPECT_EQ(slotOfIcon("TuI"), 3);
    run("PushButtonCardGet");  // the card's slot is the third too
    EXPECT_EQ(slotOfIcon("CardI"), 1);
    for (const char* o : {"BlackOne", "BlackThree"}) EXPECT_TRUE(shown(o)) << o;
    EXPECT_FALSE(shown("BlackTwo"));
    run("PushButtonYumiGet");  // the bow's own slot is now the card's
    EXPECT_EQ(slotOfIcon("YumiI"), 2);

    // The grabber used at the well leaves its slot, and its backdrop goes.
    run("PushButtonTuS");
    run("PushButtonTuOn");
    EXPECT_FALSE(shown("TuI"));
    frames(60 * 3);
    EXPECT_EQ(slotOfIcon("MKeyI"), 3);  // the key it brings up takes the free third slot
    for (const char* o : {"BlackOne", "BlackTwo", "BlackThree"}) EXPECT_TRUE(shown(o)) << o;
}

TEST_F(Slots, AContinuedGameGivesEveryItemASlotOfItsOwn) {
    continueWith({"doesHaveConSta", "doesHaveSaisyo", "doesHaveSyakue", "doesHaveCard", "doesHaveYumi"});
    // The rebuild shows each in the slot of the catalogue: the bow in the
    // first, the card and the grabber both in the third; the one later in
    // the catalogue moves to the first free slot.
    EXPECT_EQ(slotOfIcon("YumiI"), 1);
    EXPECT_EQ(slotOfIcon("CardI"), 3);
    EXPECT_EQ(slotOfIcon("TuI"), 2);
    for (const char* o : {"BlackOne", "BlackTwo", "BlackThree"}) EXPECT_TRUE(shown(o)) << o;
}

TEST_F(Slots, AContinuedGameWhoseWheelMilledGetsNoSecondGrabber) {
    continueWith({"doesHaveConSta", "doesHaveSaisyo", "doesHaveSyakue", "doesHaveMKey"});
    EXPECT_FALSE(shown("TuI"));  // used at the well: the key it brought up is in the bar
    run("SyakueOn");
    run("TuGet");
    EXPECT_FALSE(shown("TuI"));
}

}  // namespace
}  // namespace torii::testing
