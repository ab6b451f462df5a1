// A game continued after each step of the story's normal course looks as it
// was left: the inventory and every place the story changed. What a continue
// leaves out by design (open detail views, selections, locks back at their
// start, the wall on screen, the navigation's buttons) is not compared.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/game_fixture.h"

namespace torii::testing {
namespace {

// The story's normal course, step by step, as the steps themselves play it
// ("Lock.Step" for a lock's own); "wait" lets a scene run to its end.
const std::vector<std::vector<std::string>> kCourse = {
    {"PushButtonYumiGet", "PushButtonYaGet", "PushButtonYumiS", "PushButtonYumiKan"},
    {"PushButtonYumiKS", "PushButtonYumiKOn", "wait", "PushButtonHasaGet"},
    {"PushButtonKasaGet", "PushButtonHasaS", "PushButtonKasaKan"},
    {"PushButtonCardGet", "PushButtonCardS", "PushButtonCardOn", "wait", "PushButtonOmaGet"},
    {"PushButtonDriverGet", "PushButtonDriverS", "PushButtonDriverOn", "wait", "PushButtonFlowerGet",
     "PushButtonFlowerS", "PushButtonFlowerOn", "wait"},
    {"PushButtonOmaS", "PushButtonOmaOn", "wait"},
    {"PushButtonKasaKS", "PushButtonKasaKOn", "wait"},
    {"SyakueQ.PushButtonLamp1", "SyakueQ.PushButtonLamp4", "SyakueQ.PushButtonLamp6", "SyakueQ.PushButtonLamp7",
     "SyakueQ.PushButtonLamp8", "wait", "PushButtonTuS", "PushButtonTuOn", "wait"},
    {"PushButtonMKeyS", "PushButtonMKeyOn", "wait"},
    {"PushButtonItaGet", "PushButtonHammerGet", "PushButtonHammerS", "PushButtonHammerOn", "PushButtonHasiS",
     "PushButtonHasiOn", "wait", "PushButtonZouGet"},
    {"PushButtonZouS", "PushButtonZouOn"},
    {"PushButtonOKeyGet", "PushButtonNuruGet", "PushButtonNuruS", "PushButtonNuruOn", "PushButtonTKeyS",
     "PushButtonTKeyOn", "wait"},
    {"PushButtonScopGet", "PushButtonScopS", "PushButtonScopOn", "PushButtonMiGet", "PushButtonTuriGet",
     "PushButtonMiS", "PushButtonMiOn"},
    {"PushButtonTuriMS", "PushButtonTuriMOn", "wait", "PushButtonMatchGet", "PushButtonMatchS", "PushButtonMatchOn",
     "PushButtonFishS", "PushButtonFishOn", "wait"},
    {"PushButtonYFishS", "PushButtonYFishOn", "wait", "PushButtonGoGet", "PushButtonDenGet"},
    {"PushButtonDenS", "PushButtonDenOn", "wait", "SuzuQ.PushButtonL", "SuzuQ.PushButtonL", "SuzuQ.PushButtonR",
     "SuzuQ.PushButtonL", "SuzuQ.PushButtonR", "SuzuQ.PushButtonR", "SuzuQ.PushButtonR", "wait", "PushButtonGoS",
     "PushButtonGoOn", "wait"},
};

// Plays the story by running its steps directly on the engine, then restarts and runs the steps of
// the continue control the same way. The fixture's store outlives the restart, so what the played
// steps saved is all that a continue has to work from.
class Continue : public GameFixture {
protected:
    int item() { return engine().findInstance("Item"); }
    // A name without a dot runs on Item. With a dot the first part names the instance, so
    // "SyakueQ.PushButtonLamp1" runs PushButtonLamp1 on SyakueQ. A failed ASSERT_TRUE leaves only
    // this function: the failure is recorded, but the calling loop goes on with the next step.
    void run(const std::string& step) {
        if (step == "wait") {
            frames(60 * 16);
            return;
        }
        std::size_t dot = step.find('.');
        int instance = dot == std::string::npos ? item() : engine().findInstance(step.substr(0, dot));
        ASSERT_TRUE(engine().runStep(instance, dot == std::string::npos ? step : step.substr(dot + 1))) << step;
    }
    void continueGame() {
        // The store is deliberately not emptied here, since the saved keys are what the steps
        // below restore from.
        engine().restart();
        frames(61);
        int control = engine().findObject("ConIma");
        for (const StepRef& s : engine().scene().objects[control].control) run(s.step);
        // Long enough for the white cover to go and the scheduled steps to run, so that the
        // comparison sees the settled grounds.
        frames(60 * 4 + 1);
    }
    // The controller's objects that a continue brings back.
    std::set<std::string> shownObjects() {
        // Left out by exact name. The detail views, selection marks and zooms are left out below
        // by the pattern of their names, so a new object of those kinds needs no entry here.
        static const std::set<std::string> left = {
            "Title",    "EscapeR",  "Anohimi", "StaIma",   "ConIma",    "Saisyo",   "SOpning",
            "OpOne",    "OpTwo",    "OpThree", "WhiteOp",  "White",     "BlackA",   "InterstiAd",
            "AdBanner", "Hint",     "HintA",   "FDonwD",   "LDown",     "TDoorD",   "ZizimenD",
            "OTutiD",   "FlowerD",  "BentiD",  "ZinDoorD", "TesyakuFD", "TesyakuD", "OmikuziyaD",
            "OmikuziD", "FrogTanD", "KoyaInD", "TanZiD",   "panelWalls"};
        std::set<std::string> shown;
        // Goes through the object fields of Item, not the whole scene, so an object Item has no
        // field for is never compared.
        for (const FieldInfo& f : engine().instanceType(item()).fields()) {
            if (f.kind != FieldKind::Object) continue;
            std::string name(f.name);
            bool detail = name.size() > 3 && name.ends_with("Dis");
            // A final S alone does not make a selection mark: YumiS counts as one only if there is
            // a YumiI. Without that lookup every name that happens to end in S would drop out of
            // the comparison unnoticed.
            bool mark = name.size() > 1 && name.back() == 'S' &&
                        engine().findObject(name.substr(0, name.size() - 1) + "I") >= 0;
            bool zoom = name.ends_with("Kaku") ||
                        (name.ends_with("N") && engine().findObject(name.substr(0, name.size() - 1) + "Kaku") >= 0);
            if (left.count(name) || detail || mark || zoom) continue;
            // The field holds a handle, which has to be turned into an object's index before the
            // engine can say whether it is shown.
            if (engine().isShown(
                    engine().objectOfHandle(*static_cast<StageObject*>(f.address(engine().instance(item()))))))
                shown.insert(name);
        }
        return shown;
    }
};

// Every round starts from an empty store and replays the course from its beginning, so no round
// builds on an earlier continue. The 16 groups make 136 group runs in all, which is why this test
// takes long.
TEST_F(Continue, AfterEachStepOfTheCourseTheGroundsComeBackAsTheyWereLeft) {
    for (std::size_t k = 0; k < kCourse.size(); ++k) {
        SCOPED_TRACE("after step " + std::to_string(k + 1) + " of the course");
        // Keys left from the round before would otherwise be restored by this round's continue and
        // show up as extra objects.
        store = MemoryStore{};
        engine().restart();
        frames(61);
        for (std::size_t j = 0; j <= k; ++j)
            for (const std::string& step : kCourse[j]) run(step);
        // Not every group ends in "wait", so a scene may still be running; it must end before the
        // objects are noted.
        frames(60 * 16);
        std::set<std::string> played = shownObjects();
        continueGame();
        std::set<std::string> continued = shownObjects();
        std::vector<std::string> lost, extra;
        // set_difference needs both ranges sorted, which std::set gives. With A and B shown in
        // play and B and C after the continue, lost is A and extra is C.
        std::set_difference(played.begin(), played.end(), continued.begin(), continued.end(), std::back_inserter(lost));
        std::set_difference(continued.begin(), continued.end(), played.begin(), played.end(),
                            std::back_inserter(extra));
        // Compared with an empty vector, not by empty(), so that a failure prints the names of the
        // objects.
        EXPECT_EQ(lost, std::vector<std::string>{}) << "shown in play, not after continue";
        EXPECT_EQ(extra, std::vector<std::string>{}) << "shown after continue, not in play";
        // Title and WhiteOp are among the names shownObjects leaves out, so they need checks of
        // their own.
        EXPECT_FALSE(engine().isShown(engine().findObject("Title")));
        EXPECT_FALSE(engine().isShown(engine().findObject("WhiteOp")));
    }
}

// The keys are saved as true before the restart; shown and hidden are checked as soon as the
// continue's steps have run, before any further frame.
struct EdgeCase {
    std::string name;
    std::vector<std::string> keys;
    std::vector<std::string> shown, hidden;
    std::size_t cons;  // how many "Con" steps the continue schedules
};

// Where a later key replaces an earlier item, both are saved but only the later item may show:
// with doesHaveTuri and doesHaveTuriM set, TuriMI is shown and TuriI is not.
const EdgeCase kEdges[] = {
    {"an empty store", {}, {}, {"BlackOne", "YumiI"}, 1},
    {"one pick-up of the bow", {"doesHaveConSta", "doesHaveYumi"}, {"BlackOne", "YumiI", "YumiL"}, {}, 1},
    {"the bow with the arrow",
     {"doesHaveConSta", "doesHaveYumi", "doesHaveYa", "doesHaveYumiK"},
     {"BlackOne", "YumiKI"},
     {"YumiI", "YaI", "BlackTwo"},
     3},
    {"the rod already baited",
     {"doesHaveConSta", "doesHaveTuri", "doesHaveTuriM"},
     {"TuriL", "TuriMI", "BlackOne"},
     {"TuriI", "BlackFour"},
     1},
    {"a saved game marked but no item", {"doesHaveConSta"}, {}, {"BlackOne"}, 1},
};

TEST_F(Continue, TheWrittenEdgeCases) {
    for (const EdgeCase& c : kEdges) {
        SCOPED_TRACE(c.name);
        store = MemoryStore{};
        for (const std::string& k : c.keys) store.save(k, true);
        engine().restart();
        frames(61);
        int control = engine().findObject("ConIma");
        // Steps may already be pending after the restart, so only the increase is compared with
        // cons.
        std::size_t before = engine().pendingSteps();
        for (const StepRef& s : engine().scene().objects[control].control) run(s.step);
        EXPECT_TRUE(engine().isShown(engine().findObject("WhiteOp")));
        EXPECT_EQ(engine().pendingSteps() - before, c.cons);
        // No frame has run since the steps, so these objects must come from the steps themselves
        // and not from anything they scheduled.
        for (const std::string& o : c.shown) EXPECT_TRUE(shown(o.c_str())) << o;
        for (const std::string& o : c.hidden) EXPECT_FALSE(shown(o.c_str())) << o;
        frames(60 * 4 + 1);
        EXPECT_FALSE(shown("Title"));  // continue always leads into play
        EXPECT_FALSE(shown("WhiteOp"));
        EXPECT_TRUE(shown("AdBanner"));
    }
}

TEST_F(Continue, TheContinueControlRestoresEveryKeyThenRebuildsInTableOrder) {
    const ObjectDesc& control = engine().scene().objects[engine().findObject("ConIma")];
    std::vector<std::string> steps;
    for (const StepRef& s : control.control) steps.push_back(s.step);
    std::vector<std::string> want;
    // First one restore step for each key, in the table's order, with doesHaveSaisyo among them.
    for (const game::SavedKey& k : game::kSavedKeys) want.emplace_back(k.restoreStep);
    // The rebuild steps follow only when every flag is back, so each can depend on any of them.
    // The name drops the eight letters of "doesHave": doesHaveYumi gives ItemLoadYumi. A key
    // shorter than that would make substr throw.
    for (const game::SavedKey& k : game::kSavedKeys)
        if (k.key != "doesHaveSaisyo") want.push_back("ItemLoad" + std::string(k.key.substr(8)));
    EXPECT_EQ(steps, want);
}

TEST_F(Continue, TheNewGameDialogCoversTheWholeTitle) {
    // The saved mark, once loaded, makes PushButtonGStartS open the dialog; on an empty store the
    // same step shows the white cover instead.
    store.save("doesHaveSaisyo", true);
    engine().restart();
    frames(61);
    ASSERT_TRUE(engine().runStep(item(), "LoadSaisyo"));
    ASSERT_TRUE(engine().runStep(item(), "PushButtonGStartS"));
    for (const char* control : {"ConIma", "StaIma"}) {
        auto [x, y] = engine().absolutePosition(engine().findObject(control));
        const ObjectDesc& d = engine().scene().objects[engine().findObject(control)];
        // Probes one unit inside both ends of the control's height, at the middle of its width.
        // For a height of 100 that is y + 1 and y + 99, so a dialog covering only part of a
        // control fails.
        for (float dy : {1.f, d.h - 1})
            EXPECT_EQ(engine().hitTest(x + d.w / 2, y + dy), engine().findObject("Saisyo")) << control;
    }
}

}  // namespace
}  // namespace torii::testing
