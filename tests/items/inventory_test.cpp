// The inventory's rules held against the written catalogue: pick-ups with and
// without their test, selection and detail views under every exclusion list,
// zoom, and the help lock.
#include <gtest/gtest.h>

#include <map>

#include "tests/support/controller_fixture.h"

namespace torii::testing {
namespace {

// Each item's slot backdrop, as the catalogue gives it.
const std::map<std::string, std::string> kSlotOf = {
    {"Yumi", "BlackOne"},  {"YumiK", "BlackOne"},  {"Hasa", "BlackOne"},   {"KasaK", "BlackOne"},
    {"Nuru", "BlackOne"},  {"TKey", "BlackOne"},   {"Scop", "BlackOne"},   {"Mi", "BlackOne"},
    {"TuriM", "BlackOne"}, {"Fish", "BlackOne"},   {"YFish", "BlackOne"},  {"Go", "BlackOne"},
    {"Ya", "BlackTwo"},    {"Driver", "BlackTwo"}, {"Flower", "BlackTwo"}, {"Match", "BlackTwo"},
    {"Den", "BlackTwo"},   {"Kasa", "BlackThree"}, {"Card", "BlackThree"}, {"Oma", "BlackThree"},
    {"Tu", "BlackThree"},  {"MKey", "BlackThree"}, {"Ita", "BlackThree"},  {"Hasi", "BlackThree"},
    {"Zou", "BlackThree"}, {"OKey", "BlackThree"}, {"Turi", "BlackFour"},  {"Hammer", "BlackFive"},
};

// The exclusion lists as written, every item.
const std::map<std::string, std::vector<std::string>> kExcludes = {
    {"Yumi", {"Ya", "Kasa"}},
    {"Ya", {"Yumi", "Kasa"}},
    {"YumiK", {"Kasa"}},
    {"Hasa", {"Kasa"}},
    {"Kasa", {"Yumi", "YumiK", "Ya", "Hasa"}},
    {"KasaK", {"Driver", "Flower", "Card", "MKey", "Tu", "Match", "Oma", "Turi"}},
    {"Driver", {"KasaK", "Oma"}},
    {"Flower", {"KasaK", "Oma"}},
    {"Card", {"KasaK"}},
    {"Oma", {"KasaK", "Driver", "Flower", "Match"}},
    {"Match",
     {"KasaK", "Oma", "Nuru", "Tu", "MKey", "Turi", "Hammer", "Ita", "Hasi", "Zou", "OKey", "TKey", "Scop", "Mi",
      "TuriM", "Fish"}},
    {"Nuru", {"Match", "Tu", "Turi", "Hammer", "Ita", "Hasi", "Zou", "OKey", "MKey"}},
    {"Tu", {"KasaK", "Nuru", "Match", "Turi"}},
    {"MKey", {"KasaK", "Nuru", "Match", "Turi"}},
    {"Turi", {"KasaK", "Nuru", "Match", "Tu", "MKey", "Ita", "Hammer", "Hasi", "Zou", "OKey", "TKey", "Scop", "Mi"}},
    {"Ita", {"KasaK", "Nuru", "Match", "Turi", "Hammer"}},
    {"Hammer", {"KasaK", "Nuru", "Match", "Turi", "Ita"}},
    {"Hasi", {"KasaK", "Nuru", "Match", "Turi"}},
    {"Zou", {"KasaK", "Nuru", "Match", "Turi"}},
    {"OKey", {"KasaK", "Nuru", "Match", "Turi"}},
    {"TKey", {"KasaK", "Nuru", "Match", "Turi"}},
    {"Scop", {"Match", "Turi"}},
    {"Mi", {"Match", "Turi"}},
    {"TuriM", {"Match"}},
    {"Fish", {"Match"}},
    {"YFish", {}},
    {"Go", {"Den"}},
    {"Den", {"Go"}},
};

// The three names here and in zooms() below must stay in step: this array drives the setup loops,
// while zooms() decides which of an item's objects are checked.
const char* kZooming[] = {"Kasa", "KasaK", "Oma"};
bool zooms(const std::string& item) { return item == "Kasa" || item == "KasaK" || item == "Oma"; }

// Scene objects are set up here through the controller's own fields, so a test can begin from a
// state that no step has produced.
class Inventory : public ControllerFixture {
protected:
    // OBJECT is the name of a field of Item, looked up by reflection. A name that is missing, or
    // is not an object field, fails the test and leaves this helper before the cast to
    // StageObject, which is valid for object fields alone.
    void set(const std::string& object, bool on) {
        const FieldInfo* f = engine().instanceType(engine().findInstance("Item")).findField(object);
        ASSERT_TRUE(f && f->kind == FieldKind::Object) << object;
        item().stage().setShown(*static_cast<StageObject*>(f->address(item())), on);
    }
};

// One row describes a first tap on a pick-up and, through TESTED, what a second tap does.
struct PickUpCase {
    std::string item;
    // COVER is whether the item's "L" object is shown after the tap. TESTED is whether the step
    // checks that the item is already held and so ignores a repeat.
    bool cover, tested;
    // Compared as a whole with what the store holds afterwards, so an extra key fails as surely as
    // a missing one.
    std::vector<std::string> keys;
    std::vector<std::string> alsoShown, alsoHidden;
};

// Nineteen of the 28 catalogued items have a row. The nine others are named in
// ItemsThatArriveOtherwiseHaveNoPickUp, so an item that gains or loses its pick-up step moves
// between the two lists.
const PickUpCase kPickUps[] = {
    {"Yumi", true, true, {"doesHaveConSta", "doesHaveYumi"}, {}, {}},
    {"Ya", true, true, {"doesHaveConSta", "doesHaveYa"}, {}, {}},
    {"Kasa", true, true, {"doesHaveConSta", "doesHaveKasa"}, {}, {}},
    {"Hasa", true, true, {"doesHaveHasa"}, {}, {}},
    {"Driver", true, true, {"doesHaveDriver"}, {}, {}},
    {"Card", true, true, {"doesHaveCard"}, {}, {}},
    {"Match", true, true, {"doesHaveMatch"}, {}, {}},
    {"Nuru", true, true, {"doesHaveNuru"}, {}, {}},
    {"Turi", true, true, {"doesHaveTuri"}, {}, {}},
    {"Scop", true, true, {"doesHaveScop"}, {}, {}},
    {"Mi", true, true, {"doesHaveMi"}, {}, {}},
    {"Flower", true, true, {"doesHaveFlower"}, {"RightFlowerE", "FlowerKan"}, {}},
    {"Oma", true, true, {"doesHaveOma"}, {"MusuQ"}, {"MusuQF"}},
    {"Go", false, true, {"doesHaveGo"}, {}, {"GoZ"}},
    {"Den", false, true, {"doesHaveDen"}, {}, {"DenZ"}},
    {"Ita", true, false, {"doesHaveIta"}, {}, {}},
    {"Hammer", true, false, {"doesHaveHammer"}, {}, {}},
    {"Zou", true, false, {"doesHaveZou"}, {}, {}},
    {"OKey", true, false, {"doesHaveOKey"}, {}, {}},
};

// The rows run on one controller without a restart, so items build up from row to row. What a row
// compares exactly, the saved keys and the cues, is therefore emptied before the next one.
TEST_F(Inventory, APickUpFillsItsSlotOpensItsViewAndSavesItsKeys) {
    for (const PickUpCase& c : kPickUps) {
        SCOPED_TRACE(c.item);
        // A fresh store leaves this row's keys alone in saved(); otherwise the keys of the earlier
        // rows would be in the comparison too.
        store = MemoryStore{};
        // GoZ and DenZ are put on show first, so that finding them hidden afterwards proves that
        // the pick-up hid them.
        if (c.item == "Go") set("GoZ", true);
        if (c.item == "Den") set("DenZ", true);
        // Starts from unlocked help, so the 0 expected below can come from nowhere but the
        // pick-up's reset.
        item().i = 1;
        run("PushButton" + c.item + "Get");
        EXPECT_EQ(item().i, 0);
        EXPECT_TRUE(flag("doesHave" + c.item));
        // For Yumi these are BlackOne, YumiI and YumiDis: backdrop, icon and detail view.
        for (const std::string& o : {kSlotOf.at(c.item), c.item + "I", c.item + "Dis"}) EXPECT_TRUE(shown(o)) << o;
        // A negative index means the scene has no such object, and then there is no cover to
        // check.
        if (engine().findObject(c.item + "L") >= 0) {
            EXPECT_EQ(shown(c.item + "L"), c.cover);
        }
        // Picking up does not select: the item is held but not in hand.
        EXPECT_FALSE(shown(c.item + "S"));
        for (const std::string& o : c.alsoShown) EXPECT_TRUE(shown(o)) << o;
        for (const std::string& o : c.alsoHidden) EXPECT_FALSE(shown(o)) << o;
        EXPECT_EQ(saved(), c.keys);
        EXPECT_EQ(takeCues(), std::vector<std::string>{"se"});

        // Again: the tested pick-ups do nothing; the others repeat it all.
        set(c.item + "Dis", false);
        // With the view closed and i back at 1, a repeat leaves traces. Yumi's second tap changes
        // nothing and plays nothing; Ita's opens ItaDis again, resets i to 0 and plays "se" once
        // more.
        item().i = 1;
        run("PushButton" + c.item + "Get");
        EXPECT_EQ(shown(c.item + "Dis"), !c.tested);
        EXPECT_EQ(item().i, c.tested ? 1 : 0);
        EXPECT_EQ(takeCues(), c.tested ? std::vector<std::string>{} : std::vector<std::string>{"se"});
    }
}

TEST_F(Inventory, ItemsThatArriveOtherwiseHaveNoPickUp) {
    const ComponentType& type = engine().instanceType(engine().findInstance("Item"));
    for (const char* name : {"YumiK", "KasaK", "Hasi", "TKey", "TuriM", "MKey", "Fish", "YFish", "Tu"})
        EXPECT_LT(type.findStep(std::string("PushButton") + name + "Get"), 0) << name;
}

// Starts with the 27 other items selected and checks all 28 afterwards, so a selection cleared by
// mistake fails just like one left standing. Choosing Card must clear KasaK and nothing else;
// choosing YFish, whose list is empty, clears nothing.
TEST_F(Inventory, SelectingClearsExactlyTheListedSelections) {
    for (const auto& [chosen, listed] : kExcludes) {
        SCOPED_TRACE(chosen);
        for (const auto& [other, unused] : kExcludes) {
            flag("doesHave" + other) = true;
            // The chosen item starts unselected because selecting one already in hand does
            // nothing, and its list would then not be walked.
            flag("doesHave" + other + "S") = other != chosen;
            set(other + "S", other != chosen);
        }
        run("PushButton" + chosen + "S");
        for (const auto& [other, unused] : kExcludes) {
            // No item is in its own list, so for the chosen one this is false and the two checks
            // below also prove that it became selected.
            bool cleared = std::find(listed.begin(), listed.end(), other) != listed.end();
            EXPECT_EQ(flag("doesHave" + other + "S"), !cleared) << other;
            EXPECT_EQ(shown(other + "S"), !cleared) << other;
        }
        EXPECT_EQ(takeCues(), std::vector<std::string>{"se1"});
    }
}

TEST_F(Inventory, SelectingAnItemNotHeldOrAlreadySelectedIsSilent) {
    run("PushButtonYumiS");
    EXPECT_FALSE(item().doesHaveYumiS);
    EXPECT_FALSE(shown("YumiS"));
    item().doesHaveYumi = item().doesHaveYumiS = true;
    // Ya is in Yumi's list, so it would lose its selection if the step went further than its
    // check.
    item().doesHaveYaS = true;
    run("PushButtonYumiS");
    EXPECT_TRUE(item().doesHaveYaS);  // the list is not walked again
    EXPECT_TRUE(takeCues().empty());
}

// Ita's list names KasaK, but KasaK's does not name Ita, so the order of selecting decides: Ita
// then KasaK leaves both selected, while Ita chosen last clears KasaK.
TEST_F(Inventory, TheListsAreNotAllMutual) {
    item().doesHaveIta = item().doesHaveKasaK = true;
    run("PushButtonItaS");
    run("PushButtonKasaKS");
    EXPECT_TRUE(item().doesHaveItaS);
    EXPECT_TRUE(item().doesHaveKasaKS);
    run("PushButtonItaS");  // already selected: nothing
    // Dropping the flag by hand makes the next run a new selection, which walks the list again.
    item().doesHaveItaS = false;
    run("PushButtonItaS");
    EXPECT_FALSE(item().doesHaveKasaKS);
}

// The selected icon tapped looks closer, then puts the item back; the item
// can be taken in hand again by the select step.
TEST_F(Inventory, TheSelectedIconLooksCloserThenPutsTheItemBack) {
    // Set directly rather than by the pick-up step, which would also have opened YumiDis and so
    // skipped the first case below.
    item().doesHaveYumi = true;
    run("PushButtonYumiS");
    takeCues();
    run("PushButtonYumiSF");  // the view was closed: it opens, the bow stays in hand
    EXPECT_TRUE(shown("YumiDis"));
    EXPECT_TRUE(item().doesHaveYumiS);
    EXPECT_EQ(takeCues(), std::vector<std::string>{"se2"});
    run("PushButtonYumiSF");  // with its view open: put back, the view stays
    EXPECT_FALSE(item().doesHaveYumiS);
    EXPECT_FALSE(shown("YumiS"));
    EXPECT_TRUE(shown("YumiDis"));
    EXPECT_EQ(takeCues(), std::vector<std::string>{"se30"});
    // YumiDis is still open here, so it is the missing selection that keeps the step silent.
    run("PushButtonYumiSF");  // nothing in hand: nothing to put back
    EXPECT_TRUE(takeCues().empty());
    run("PushButtonYumiS");
    EXPECT_TRUE(item().doesHaveYumiS);
    EXPECT_TRUE(shown("YumiS"));
    EXPECT_EQ(takeCues(), std::vector<std::string>{"se1"});
}

TEST_F(Inventory, ATapOnTheBarPutsBackEverythingInHand) {
    run("PushButtonPutBack");  // empty hands: nothing happens
    EXPECT_TRUE(takeCues().empty());
    item().doesHaveIta = item().doesHaveKasaK = true;
    run("PushButtonKasaKS");
    run("PushButtonItaS");  // the lists let both be in hand at once
    takeCues();
    run("PushButtonPutBack");
    for (const char* name : {"Ita", "KasaK"}) {
        EXPECT_FALSE(flag(std::string("doesHave") + name + "S")) << name;
        EXPECT_FALSE(shown(std::string(name) + "S")) << name;
        // Putting back ends the selection alone; the items stay held.
        EXPECT_TRUE(item().doesHaveIta && item().doesHaveKasaK);
    }
    EXPECT_EQ(takeCues(), std::vector<std::string>{"se30"});
}

// The items are not held in this test, as the view steps work without the doesHave flags. Opening
// Ya, for example, closes Yumi and Kasa and sets Kasa back to its normal picture, while KasaK and
// Oma stay open and zoomed.
TEST_F(Inventory, OpeningAViewClosesTheListedViewsAndUnzoomsThem) {
    for (const auto& [chosen, listed] : kExcludes) {
        SCOPED_TRACE(chosen);
        for (const auto& [other, unused] : kExcludes) set(other + "Dis", other != chosen);
        // All three start zoomed, normal picture hidden and large one shown, so an unzoom has to
        // change both objects to pass.
        for (const char* z : kZooming) {
            set(std::string(z) + "N", false);
            set(std::string(z) + "Kaku", true);
        }
        run("PushButton" + chosen + "Dis");
        EXPECT_TRUE(shown(chosen + "Dis"));
        for (const auto& [other, unused] : kExcludes) {
            if (other == chosen) continue;
            bool closed = std::find(listed.begin(), listed.end(), other) != listed.end();
            EXPECT_EQ(shown(other + "Dis"), !closed) << other;
            // Unzooming goes with closing: a view that stays open must keep its large picture.
            if (zooms(other)) {
                EXPECT_EQ(shown(other + "N"), closed) << other;
                EXPECT_EQ(shown(other + "Kaku"), !closed) << other;
            }
        }
        // Opening does not reset the item's own zoom. That is done when its view is closed, by its
        // own step or by another item's list.
        if (zooms(chosen)) {
            EXPECT_TRUE(shown(chosen + "Kaku"));  // its own zoom is left alone
        }
        EXPECT_EQ(takeCues(), std::vector<std::string>{"se2"});
    }
}

TEST_F(Inventory, ZoomingAndClosingAView) {
    for (const char* z : kZooming) {
        SCOPED_TRACE(z);
        std::string name = z;
        run("PushButton" + name + "Dis");
        run("PushButton" + name + "Kaku");
        EXPECT_FALSE(shown(name + "N"));
        EXPECT_TRUE(shown(name + "Kaku"));
        // Closing a zoomed view must also restore the normal picture, or the view would next open
        // still zoomed.
        run("PushButton" + name + "DisF");
        EXPECT_FALSE(shown(name + "Dis"));
        EXPECT_TRUE(shown(name + "N"));
        EXPECT_FALSE(shown(name + "Kaku"));
        EXPECT_EQ(takeCues(), (std::vector<std::string>{"se2", "se3"}));  // zooming is silent
    }
    // YumiDis was not opened in this test, yet the close step plays its cue: it does not check
    // whether the view is open.
    run("PushButtonYumiDisF");
    EXPECT_EQ(takeCues(), std::vector<std::string>{"se3"});
}

}  // namespace
}  // namespace torii::testing
