// Uses, combinations and the calls of the locks, held against the written
// tables: what each step changes, what it saves, and the help lock.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/controller_fixture.h"
#include "walls/walls.h"

namespace torii::testing {
namespace {

// Runs steps of the Item controller by name on a live engine and checks the trail each one leaves:
// flags, shown objects, sound cues, saved keys, pending steps and the place of the panel. Two
// tables drive the bulk of it, with loops that bring the controller to the state a step needs, run
// it and compare. To see whether a step locks help, a test writes 1 beforehand and looks for a 0
// afterwards. Cases in a loop share one engine, so where the changes of one would spoil the next,
// the loop restarts the engine and drops old cues.
class Uses : public ControllerFixture {
protected:
    // Sets two flags by hand: the plain one says that the item is held, the one ending in S that
    // it is selected. No pick-up step runs, so nothing is heard or saved on the way. The name is
    // pasted into both field names and must be spelt as they spell it.
    void hold(const std::string& name) {
        flag("doesHave" + name) = true;
        flag("doesHave" + name + "S") = true;
    }
    // Read from the engine at each call, so a test can keep one result and compare a later one
    // with it.
    std::pair<float, float> panel() { return engine().position(engine().findObject("panelWalls")); }
};

// One expected use. The names are written out because they do not follow from the item's: using
// YumiK shows YaA, and using Tu saves doesHaveMKey, not doesHaveTuOn.
struct UseCase {
    std::string step, item, inUse, backdrop;
    std::vector<std::string> shows, hides;  // beyond the frame
    int wall;                               // where the panel goes, or -1
    std::string clip, key;                  // key: none when empty
    // True when the use puts up White and leaves exactly one step pending, false when it does
    // neither.
    bool scene;
};

// Match, Zou and Scop are the rows without a scene; KasaK and Driver are the ones that move the
// panel, to walls 17 and 11.
const UseCase kUses[] = {
    {"PushButtonYumiKOn", "YumiK", "YaA", "BlackOne", {}, {}, -1, "se7", "", true},
    {"PushButtonKasaKOn",
     "KasaK",
     "ZizoKasa",
     "BlackOne",
     {"ZizoKasaKoya"},
     {"OTutiD"},
     17,
     "se13",
     "doesHaveKasaKOn",
     true},
    {"PushButtonDriverOn", "Driver", "DriverOn", "BlackTwo", {}, {"FlowerD"}, 11, "se4", "", true},
    {"PushButtonFlowerOn", "Flower", "FlowerOn", "BlackTwo", {}, {"ZinDoorD"}, -1, "se5", "doesHaveFlowerOn", true},
    {"PushButtonCardOn", "Card", "CardOn", "BlackThree", {}, {}, -1, "se11", "", true},
    {"PushButtonOmaOn",
     "Oma",
     "OmaOn",
     "BlackThree",
     {"TeruQ", "RightKan", "Tesyaku"},
     {"TeruQF", "TesyakuFD"},
     -1,
     "se13",
     "doesHaveOmaOn",
     true},
    {"PushButtonMatchOn",
     "Match",
     "MatchOn",
     "BlackTwo",
     {"FireMaki", "TakiFire"},
     {},
     -1,
     "se18",
     "doesHaveMatchOn",
     false},
    {"PushButtonTuOn", "Tu", "TuOn", "BlackThree", {}, {}, -1, "se13", "doesHaveMKey", true},
    {"PushButtonMKeyOn",
     "MKey",
     "MKeyOn",
     "BlackThree",
     {"HataQ", "TanQ", "OmikuziD"},
     {"HataQF", "TanQF", "OmikuziyaD"},
     -1,
     "se15",
     "doesHaveMKeyOn",
     true},
    {"PushButtonHasiOn", "Hasi", "HasiOn", "BlackThree", {"GTHasi", "BackHasi"}, {}, -1, "se8", "", true},
    {"PushButtonZouOn",
     "Zou",
     "ZouOn",
     "BlackThree",
     {"DaruQ", "DaruKan", "FrontKan"},
     {"DaruQF"},
     -1,
     "se17",
     "doesHaveZouOn",
     false},
    {"PushButtonTKeyOn",
     "TKey",
     "TKeyOn",
     "BlackOne",
     {"LDown", "LeftKan"},
     {"TDoorD"},
     -1,
     "se15",
     "doesHaveTKeyOn",
     true},
    {"PushButtonScopOn", "Scop", "ScopOn", "BlackOne", {}, {}, -1, "se19", "", false},
    {"PushButtonTuriMOn", "TuriM", "TuriMOn", "BlackOne", {}, {}, -1, "se20", "doesHaveFish", true},
    {"PushButtonFishOn", "Fish", "YFishOn", "BlackOne", {}, {}, -1, "se26", "doesHaveYFish", true},
    {"PushButtonYFishOn", "YFish", "YFishOku", "BlackOne", {}, {}, -1, "se13", "doesHaveYFishOn", true},
    {"PushButtonGoOn", "Go", "GoOn", "BlackOne", {"BackKan"}, {}, -1, "se25", "doesHaveGoOn", true},
    {"PushButtonDenOn",
     "Den",
     "DenOn",
     "BlackTwo",
     {"SuzuQ", "DenB"},
     {"SuzuQF", "DenBF", "TanZiD"},
     -1,
     "se28",
     "doesHaveDenOn",
     true},
};

// Holds each item without selecting it, which must not be enough to use it. The flags pile up from
// row to row, so later rows also run with the earlier items held. Cues, saved keys and pending
// steps are checked once after the loop, because no row may add to them.
TEST_F(Uses, AUseWithoutItsItemSelectedDoesNothing) {
    for (const UseCase& u : kUses) {
        flag("doesHave" + u.item) = true;
        item().i = 1;
        run(u.step);
        EXPECT_FALSE(flag("doesHave" + u.item + "On")) << u.step;
        EXPECT_FALSE(shown(u.inUse)) << u.step;
        EXPECT_EQ(item().i, 1) << u.step;
    }
    EXPECT_TRUE(takeCues().empty());
    EXPECT_TRUE(saved().empty());
    EXPECT_EQ(engine().pendingSteps(), 0u);
}

// Each row runs on a fresh engine with an empty store, so what is heard, saved and left pending
// can come from this row alone. The lists shows and hides add to what all rows have in common:
// selection, icon, views and backdrop gone, the in-use object up and one clip played.
TEST_F(Uses, EveryUseFollowsTheOneFrameWithItsOwnChanges) {
    for (const UseCase& u : kUses) {
        SCOPED_TRACE(u.step);
        // The comparison with saved() below is exact, so a key left by the row before would fail
        // it.
        store = MemoryStore{};
        hold(u.item);
        run("PushButton" + u.item + "Dis");
        // Drops the cues of the Dis step, so that the clip compared below is the use's alone.
        takeCues();
        // Taken just before the use, as the reference for rows whose wall is -1.
        std::pair<float, float> before = panel();
        item().i = 1;
        run(u.step);
        // Scop is the one use that leaves help unlocked. PushButtonScopOn is likewise absent from
        // kLocksHelp, so the two have to be changed together.
        EXPECT_EQ(item().i, u.item == "Scop" ? 1 : 0);
        // The cleared selection is what makes the second run of the step, further down, do
        // nothing.
        EXPECT_FALSE(flag("doesHave" + u.item + "S"));
        EXPECT_TRUE(flag("doesHave" + u.item + "On"));
        for (const std::string& o : {u.item + "I", u.item + "S", u.item + "Dis", u.backdrop})
            EXPECT_FALSE(shown(o)) << o;
        EXPECT_TRUE(shown(u.inUse));
        EXPECT_EQ(shown("White"), u.scene);
        for (const std::string& o : u.shows) EXPECT_TRUE(shown(o)) << o;
        for (const std::string& o : u.hides) EXPECT_FALSE(shown(o)) << o;
        // Zero or more is an index into kWalls, and the panel must then stand exactly at that
        // wall's x and y.
        if (u.wall >= 0)
            EXPECT_EQ(panel(),
                      (std::pair<float, float>(float(walls::kWalls[u.wall].x), float(walls::kWalls[u.wall].y))));
        else
            EXPECT_EQ(panel(), before);
        EXPECT_EQ(takeCues(), std::vector<std::string>{u.clip});
        // An empty key, as for Driver or Card, means that nothing at all may be saved; otherwise
        // the list holds that key and no other.
        EXPECT_EQ(saved(), u.key.empty() ? std::vector<std::string>{} : std::vector<std::string>{u.key});
        EXPECT_EQ(engine().pendingSteps(), u.scene ? 1u : 0u);
        // Used once: the step no longer acts.
        run(u.step);
        EXPECT_TRUE(takeCues().empty());
        engine().restart();  // drop the scene's steps and every flag
        // At 60 frames a second this is one frame more than a second, the wait that follows each
        // restart in these tests before a step is run.
        frames(61);
        takeCues();
    }
}

// needs is the item that must be selected when the step runs, partner the other ingredient, which
// only has to be there for the checks.
struct CombineCase {
    std::string step, needs, partner, result, shownBackdrop, hiddenBackdrop;
};

// Five results, each made from either side, so the rows come in pairs with needs and partner
// exchanged. The step's name does not tell which item is needed: PushButtonYumiKan needs Yumi, yet
// PushButtonKasaKan needs Hasa.
const CombineCase kCombines[] = {
    {"PushButtonYumiKan", "Yumi", "Ya", "YumiK", "BlackOne", "BlackTwo"},
    {"PushButtonYaKan", "Ya", "Yumi", "YumiK", "BlackOne", "BlackTwo"},
    {"PushButtonKasaKan", "Hasa", "Kasa", "KasaK", "BlackOne", "BlackThree"},
    {"PushButtonHasaKan", "Kasa", "Hasa", "KasaK", "BlackOne", "BlackThree"},
    {"PushButtonHammerOn", "Hammer", "Ita", "Hasi", "BlackThree", "BlackFive"},
    {"PushButtonItaOn", "Ita", "Hammer", "Hasi", "BlackThree", "BlackFive"},
    {"PushButtonNuruOn", "Nuru", "OKey", "TKey", "BlackOne", "BlackThree"},
    {"PushButtonOKeyOn", "OKey", "Nuru", "TKey", "BlackOne", "BlackThree"},
    {"PushButtonMiOn", "Mi", "Turi", "TuriM", "BlackOne", "BlackFour"},
    {"PushButtonTuriOn", "Turi", "Mi", "TuriM", "BlackOne", "BlackFour"},
};

// Tries each step three times: with nothing selected, with the wrong item selected and with the
// right one. The two refusals come first because the result's flag is not cleared between the
// tries.
TEST_F(Uses, EachCombinationMakesItsResultFromBothIngredients) {
    for (const CombineCase& c : kCombines) {
        SCOPED_TRACE(c.step);
        engine().restart();
        frames(61);
        takeCues();
        store = MemoryStore{};
        run(c.step);  // nothing selected: nothing combines, and the tap is heard
        EXPECT_FALSE(flag("doesHave" + c.result));
        EXPECT_EQ(takeCues(), std::vector<std::string>{"se29"});
        hold(c.partner);  // the partner's own view tapped with the partner selected
        run(c.step);
        EXPECT_FALSE(flag("doesHave" + c.result));
        EXPECT_EQ(takeCues(), std::vector<std::string>{"se29"});
        // hold() has selected the partner as well. That selection must go before the real try, or
        // both ingredients would be selected at once.
        flag("doesHave" + c.partner + "S") = false;

        hold(c.needs);
        flag("doesHave" + c.partner) = true;  // the partner is held, not selected
        run("PushButton" + c.needs + "Dis");
        run("PushButton" + c.partner + "Dis");
        // Both Dis steps have run by now, so only the combination's own sound is left to compare.
        takeCues();
        item().i = 1;
        run(c.step);
        EXPECT_EQ(item().i, 0);
        for (const std::string& i : {c.needs, c.partner}) {
            EXPECT_TRUE(flag("doesHave" + i)) << i;  // stays true after the item is gone
            EXPECT_FALSE(flag("doesHave" + i + "S")) << i;
            // For Yumi and Ya that makes six objects to be gone: YumiI, YumiS, YumiDis and the
            // same three of Ya.
            for (const std::string& o : {i + "I", i + "S", i + "Dis"}) EXPECT_FALSE(shown(o)) << o;
        }
        EXPECT_TRUE(flag("doesHave" + c.result));
        for (const std::string& o : {c.result + "I", c.result + "Dis", c.shownBackdrop}) EXPECT_TRUE(shown(o)) << o;
        EXPECT_FALSE(shown(c.hiddenBackdrop));
        // A combination has no scene, unlike the uses marked with one: no White, and no step left
        // for later.
        EXPECT_EQ(shown("White"), false);
        EXPECT_EQ(engine().pendingSteps(), 0u);
        EXPECT_EQ(takeCues(), std::vector<std::string>{"se"});
        EXPECT_EQ(saved(), std::vector<std::string>{"doesHave" + c.result});
    }
}

// Only the needed item is held here and the partner's flag stays false, which the step accepts, as
// a test below shows.
TEST_F(Uses, OnlyCuttingTheUmbrellaSwapsInItsLock) {
    for (const char* needs : {"Hasa", "Kasa"}) {  // from either side
        SCOPED_TRACE(needs);
        engine().restart();
        frames(61);
        hold(needs);
        run(std::string(needs) == "Hasa" ? "PushButtonKasaKan" : "PushButtonHasaKan");
        EXPECT_TRUE(shown("KasaQ"));
        EXPECT_FALSE(shown("KasaQF"));
        EXPECT_TRUE(shown("MusuQF"));
    }
}

// The refusal costs nothing but the sound: Match stays selected and no key is written.
TEST_F(Uses, AViewThatCombinesWithNothingAnswersATap) {
    hold("Match");
    run("PushButtonNoPair");
    EXPECT_EQ(takeCues(), std::vector<std::string>{"se29"});
    EXPECT_TRUE(flag("doesHaveMatchS"));
    EXPECT_TRUE(saved().empty());
}

// Yumi alone is enough to make YumiK, and the step does not fill in the flag of the ingredient
// that was never held. So holding a result does not prove that both of its ingredients were picked
// up.
TEST_F(Uses, ACombinationDoesNotCheckThatThePartnerIsHeld) {
    hold("Yumi");
    run("PushButtonYumiKan");
    EXPECT_TRUE(item().doesHaveYumiK);
    EXPECT_FALSE(item().doesHaveYa);
}

// KomeQF stands in until both SyakueOn and the use of KasaK have run, and only then does KomeQ
// replace it. Checking after the first event and again after the second shows that neither is
// enough alone.
TEST_F(Uses, TheShapeLockComesInAtWhicheverOfItsTwoEventsIsSecond) {
    for (bool umbrellaFirst : {true, false}) {
        SCOPED_TRACE(umbrellaFirst ? "umbrella, then water wheel" : "water wheel, then umbrella");
        engine().restart();
        frames(61);
        // Selects KasaK only at the moment of use, so in the second order the wheel's step runs
        // before the item is held.
        auto offer = [&] {
            hold("KasaK");
            run("PushButtonKasaKOn");
        };
        if (umbrellaFirst)
            offer();
        else
            run("SyakueOn");
        EXPECT_TRUE(shown("KomeQF"));
        EXPECT_FALSE(shown("KomeQ"));
        if (umbrellaFirst)
            run("SyakueOn");
        else
            offer();
        EXPECT_FALSE(shown("KomeQF"));
        EXPECT_TRUE(shown("KomeQ"));
    }
}

// Follows the wheel's two steps, SyakueOn and then TuGet, and repeats both once the grabber has
// been used. The report is saved but silent; the handover is heard but not saved.
TEST_F(Uses, TheWaterWheelLockReportsAndHandsOverTheGrabber) {
    item().i = 1;
    run("SyakueOn");
    EXPECT_EQ(item().i, 0);
    EXPECT_TRUE(item().doesHaveSyakue);
    EXPECT_TRUE(shown("KDoorA"));
    EXPECT_EQ(saved(), std::vector<std::string>{"doesHaveSyakue"});
    EXPECT_TRUE(takeCues().empty());

    // SyakueOn has just left 0 here, so without a new 1 the check after TuGet would pass whatever
    // that step did.
    item().i = 1;
    run("TuGet");
    EXPECT_EQ(item().i, 0);
    EXPECT_TRUE(item().doesHaveTu);
    for (const char* o : {"BlackThree", "TuI", "TuDis"}) EXPECT_TRUE(shown(o)) << o;
    EXPECT_EQ(saved(), std::vector<std::string>{"doesHaveSyakue"});  // the grabber has no key
    EXPECT_EQ(takeCues(), std::vector<std::string>{"se"});

    // The wheel set to its answer again, after the grabber was used: no
    // second grabber.
    run("PushButtonTuS");
    run("PushButtonTuOn");
    // Three seconds for the scene at the well to run on; its cues are then dropped, so the last
    // check hears only the repeated steps.
    frames(60 * 3);
    takeCues();
    item().i = 1;
    run("SyakueOn");
    run("TuGet");
    EXPECT_FALSE(shown("TuI"));
    EXPECT_EQ(item().i, 0);  // the wheel's report still counts as a step, as the first time
    EXPECT_TRUE(takeCues().empty());
}

// The step runs twice, and the list of saved keys must still hold its key once. SuzuOn is not in
// kLocksHelp, so the 1 has to survive both runs.
TEST_F(Uses, TheBellLockOnlyRecordsItsSolution) {
    item().i = 1;
    run("SuzuOn");
    run("SuzuOn");
    EXPECT_TRUE(item().doesHaveSuzu);
    EXPECT_EQ(item().i, 1);
    EXPECT_EQ(saved(), std::vector<std::string>{"doesHaveSuzu"});
    EXPECT_TRUE(takeCues().empty());
}

// The progress steps that lock help again, as listed with the hints.
const std::set<std::string> kLocksHelp = {"PushButtonYumiGet",
                                          "PushButtonYaGet",
                                          "PushButtonYumiKan",
                                          "PushButtonYaKan",
                                          "PushButtonYumiKOn",
                                          "PushButtonHasaGet",
                                          "PushButtonKasaGet",
                                          "PushButtonKasaKan",
                                          "PushButtonHasaKan",
                                          "PushButtonKasaKOn",
                                          "SyakueOn",
                                          "PushButtonDriverGet",
                                          "PushButtonDriverOn",
                                          "PushButtonFlowerGet",
                                          "PushButtonFlowerOn",
                                          "PushButtonCardGet",
                                          "PushButtonCardOn",
                                          "PushButtonOmaGet",
                                          "PushButtonOmaOn",
                                          "PushButtonMatchGet",
                                          "PushButtonMatchOn",
                                          "PushButtonNuruGet",
                                          "TuGet",
                                          "PushButtonTuOn",
                                          "PushButtonMKeyOn",
                                          "PushButtonTuriGet",
                                          "PushButtonItaGet",
                                          "PushButtonHammerGet",
                                          "PushButtonHammerOn",
                                          "PushButtonItaOn",
                                          "PushButtonHasiOn",
                                          "PushButtonZouGet",
                                          "PushButtonZouOn",
                                          "PushButtonOKeyGet",
                                          "PushButtonNuruOn",
                                          "PushButtonOKeyOn",
                                          "PushButtonTKeyOn",
                                          "PushButtonScopGet",
                                          "PushButtonMiGet",
                                          "PushButtonMiOn",
                                          "PushButtonTuriOn",
                                          "PushButtonTuriMOn",
                                          "PushButtonFishOn",
                                          "PushButtonYFishOn",
                                          "PushButtonGoGet",
                                          "PushButtonGoOn",
                                          "PushButtonDenGet",
                                          "PushButtonDenOn"};

// Finds the locking steps by running those the type lists, then asks for equality, so an unlisted
// step that locks fails just as a listed one that does not. A new step is picked up by itself and
// needs an entry in kLocksHelp only if it locks help.
TEST_F(Uses, ExactlyTheProgressStepsLockHelpAgain) {
    // A set drops repeats, so a name written twice in place of another brings the size below 48.
    ASSERT_EQ(kLocksHelp.size(), 48u);
    const ComponentType& type = engine().instanceType(engine().findInstance("Item"));
    std::set<std::string> locking;
    for (const StepInfo& s : type.steps()) {
        std::string name(s.name);
        if (name == "PushButtonGStartS" || name == "PushButtonGStart" || name == "RequestRewardAd" || name == "TitB")
            continue;  // these leave the controller or the scene for another
        // Without the restart, flags and pending steps of one step would carry over into the trial
        // of the next.
        engine().restart();
        frames(61);
        // Every item held and selected, so that no test of a step fails.
        for (const FieldInfo& f : type.fields())
            if (f.kind == FieldKind::Bool && std::string_view(f.name).starts_with("doesHave") &&
                !std::string_view(f.name).ends_with("On") && f.name != "doesHaveSaisyo")
                *static_cast<bool*>(f.address(item())) = true;
        // ...except that the pick-ups (and the grabber the water wheel hands
        // over) must find their item not yet held.
        if (name.starts_with("PushButton") && name.ends_with("Get"))
            flag("doesHave" + name.substr(10, name.size() - 13)) = false;
        // TuGet lacks the PushButton prefix, so the test above passes it over. That test cuts 10
        // letters from the front and 3 from the end: PushButtonYumiGet has 17, and 17 - 13 leaves
        // the 4 of Yumi.
        if (name == "TuGet") flag("doesHaveTu") = false;
        item().i = 1;
        run(name);
        if (item().i == 0) locking.insert(name);
    }
    EXPECT_EQ(locking, kLocksHelp);
}

}  // namespace
}  // namespace torii::testing
