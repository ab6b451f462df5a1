// The scene runtime: scheduling on game time, the frame order, taps, reloads.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include "tests/support/engine_fixture.h"

namespace torii::testing {
namespace {

using Journal = std::vector<std::string>;

// Root is shown and Box is hidden, so A starts with the scene and B has to wait. A targets Box,
// which lets its ShowTarget and HideTarget steps switch B's object on and off.
const char* kTwoProbes = R"(
scene: Fixture
objects:
  - name: Root
    components:
      - {type: Probe, name: A, fields: {label: a, target: Box, beep: beep.wav}}
  - name: Box
    shown: false
    components:
      - {type: Probe, name: B, fields: {label: b, target: Root, beep: beep.wav}}
)";

class Scheduling : public EngineFixture {};

TEST_F(Scheduling, StepRunsInTheFirstFrameThatReachesItsDueTime) {
    build(kTwoProbes);
    engine->runStep(probe("A"), "SchedulePingTwice");  // 1.4 s is 84 frames exactly
    journal().clear();
    // At 60 frames a second, 83 frames reach about 1.383 s, just short of the 1.4 s delay. The
    // next frame lands exactly on it, so a rounding error in game time would show up here as a run
    // one frame off.
    frames(83);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "a:Ping"), 0);
    frames(1);
    // Scheduled twice: runs twice, both in frame 84.
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "a:Ping"), 2);
    // A run is used up once it has happened: 200 more frames add no third Ping.
    frames(200);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "a:Ping"), 2);
}

TEST_F(Scheduling, SameFrameRunsGoInDueOrderThenInTheOrderScheduled) {
    build(kTwoProbes);
    engine->runStep(probe("A"), "ScheduleBoth");  // Ping then Pong, both at 0.5 s
    // Ten frames put the clock at about 0.167 s, so the Pings scheduled next fall due at about
    // 1.567 s, well after the first batch at 0.5 s.
    engine->frame(kTicksPerFrame60 * 10);         // reaches 0.16 s
    engine->runStep(probe("A"), "SchedulePingTwice");
    journal().clear();
    engine->frame(kTicksPerSecond * 2);  // both batches are due in this one frame
    Journal runs;
    // The journal also holds the per-frame entry "a:frame", so the step runs are picked out before
    // comparing.
    for (const auto& e : journal())
        if (e == "a:Ping" || e == "a:Pong") runs.push_back(e);
    // Ping and Pong tie at 0.5 s and keep the order they were scheduled in. The two later Pings
    // follow, although all four came due within the same two-second frame.
    EXPECT_EQ(runs, (Journal{"a:Ping", "a:Pong", "a:Ping", "a:Ping"}));
}

TEST_F(Scheduling, StepScheduledWithNoDelayFromAStepWaitsForTheNextFrame) {
    build(kTwoProbes);
    engine->runStep(probe("A"), "ScheduleNow");
    // Clearing here drops anything the step wrote while it ran. A Ping run at once would be lost
    // and the count below would be 0, so the 1 proves that it waited for the frame.
    journal().clear();
    frames(1);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "a:Ping"), 1);
}

TEST_F(Scheduling, UnknownStepNameIsAFaultAndNothingRuns) {
    build(kTwoProbes);
    engine->runStep(probe("A"), "ScheduleMissing");
    // An assertion that ends the test, because the next line reads the first fault and must not
    // index an empty list.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("'Nope'"), std::string::npos);
    // The fault is raised when the step is scheduled, before any frame, and the bad entry is not
    // left in the queue.
    EXPECT_EQ(engine->pendingSteps(), 0u);
}

TEST_F(Scheduling, PendingStepsNeverRunAfterAReload) {
    build(kTwoProbes);
    engine->runStep(probe("A"), "SchedulePingTwice");
    engine->runStep(probe("A"), "Reload");
    journal().clear();
    // 300 frames are 5 s, far past the 1.4 s delay. The rebuilt A has the same label, so a
    // leftover step that reached it would also be counted.
    frames(300);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "a:Ping"), 0);
}

class LifeCycle : public EngineFixture {};

TEST_F(LifeCycle, HiddenComponentStartsWhenItsObjectIsFirstShownAndOnlyThenGetsFrames) {
    build(kTwoProbes);
    // Creation covers hidden components too, in scene order. Starting waits until the object is
    // shown, so B has no "started" entry yet.
    EXPECT_EQ(journal(), (Journal{"a:created", "b:created", "a:started"}));
    journal().clear();
    frames(1);
    EXPECT_EQ(journal(), (Journal{"a:frame"}));
    journal().clear();
    engine->runStep(probe("A"), "ShowTarget");  // shows Box between frames
    frames(1);
    // B's start comes ahead of both frame calls, so a component is started before its first frame.
    EXPECT_EQ(journal(), (Journal{"b:started", "a:frame", "b:frame"}));
    journal().clear();
    engine->runStep(probe("A"), "HideTarget");
    frames(1);
    EXPECT_EQ(journal(), (Journal{"a:frame"}));
    engine->runStep(probe("A"), "ShowTarget");
    journal().clear();
    frames(1);
    EXPECT_EQ(journal(), (Journal{"a:frame", "b:frame"}));  // started once only
}

TEST_F(LifeCycle, ReloadRebuildsObjectsAndFieldsAndRestartsComponents) {
    build(kTwoProbes);
    engine->runStep(probe("A"), "ShowTarget");
    // A value the scene does not give, so that finding 0 after the reload proves the fields were
    // built anew.
    probeAt("A").count = 7;
    journal().clear();
    engine->runStep(probe("A"), "Reload");
    // The reload has taken effect by the time runStep returns, with no frame needed. Box is hidden
    // again as the scene writes it, which is why B is created below but not started.
    EXPECT_FALSE(engine->isShown(object("Box")));
    EXPECT_EQ(probeAt("A").count, 0);
    // Every old component is destroyed before the first new one is created, so the two generations
    // do not overlap.
    EXPECT_EQ(journal(), (Journal{"a:destroyed", "b:destroyed", "a:created", "b:created", "a:started"}));
}

TEST_F(LifeCycle, ObjectsMarkedToSurviveKeepTheirStateAndComponentsAcrossAReload) {
    build(R"(
scene: Fixture
objects:
  - name: Root
    components:
      - {type: Probe, name: A, fields: {label: a, target: Keep, beep: beep.wav}}
  - name: Keep
    survives-reload: true
    components:
      - {type: Probe, name: K, fields: {label: k, target: Root, beep: beep.wav}}
)");
    probeAt("K").count = 3;
    engine->runStep(probe("K"), "SchedulePingTwice");
    // Keep starts out shown, so hiding it gives it a state that differs from the scene's and that
    // a rebuild would undo.
    engine->runStep(probe("A"), "HideTarget");
    journal().clear();
    engine->runStep(probe("A"), "Reload");
    EXPECT_EQ(journal(), (Journal{"a:destroyed", "a:created", "a:started"}));
    EXPECT_EQ(probeAt("K").count, 3);
    EXPECT_FALSE(engine->isShown(object("Keep")));
    // No frame has passed since K scheduled its Pings, so frame 84 is when they fall due. They run
    // although Keep is hidden: hiding stops frame calls, not scheduled steps.
    frames(84);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "k:Ping"), 2);
}

// A far view's gate keeps up with its close-up's: it starts as its leader
// does, is shown and hidden with it, and catches up with a leader that
// outlived a reload.
TEST_F(LifeCycle, AFollowerIsShownExactlyWhileItsLeaderIs) {
    // The three objects differ in what a reload does to them: Gate and Hinge survive it, while
    // FarGate is rebuilt and has to take its state from a leader that was not.
    build(R"(
scene: Fixture
objects:
  - name: Root
    components:
      - {type: Probe, name: A, fields: {label: a, target: Gate, beep: beep.wav}}
  - name: Gate
    shown: false
    survives-reload: true
    components:
      - {type: Probe, name: G, fields: {label: g, target: Root, beep: beep.wav}}
  - name: FarView
    shown: false
    children:
      - {name: FarGate, follows: Gate}
  - name: Hinge
    follows: Gate
    survives-reload: true
)");
    EXPECT_FALSE(engine->isShown(object("FarGate")));  // as the gate starts
    EXPECT_FALSE(engine->isShown(object("Hinge")));
    auto before = engine->revision();
    engine->runStep(probe("A"), "ShowTarget");
    EXPECT_TRUE(engine->isShown(object("FarGate")));
    EXPECT_TRUE(engine->isShown(object("Hinge")));
    // isShown looks at the object's own state, while isVisible also needs its parents shown, and
    // FarView is not.
    EXPECT_FALSE(engine->isVisible(object("FarGate")));  // its own view is still hidden
    EXPECT_NE(engine->revision(), before);
    auto shownAll = engine->snapshot();

    engine->runStep(probe("A"), "HideTarget");
    EXPECT_FALSE(engine->isShown(object("FarGate")));
    EXPECT_FALSE(engine->isShown(object("Hinge")));
    // Restoring brings the followers back along with Gate, and leaves Gate shown for the reload
    // that comes next.
    engine->restore(*shownAll);
    EXPECT_TRUE(engine->isShown(object("FarGate")));

    // The gate outlives the reload shown; the far gate is built anew and catches up.
    engine->runStep(probe("A"), "Reload");
    EXPECT_TRUE(engine->isShown(object("Gate")));
    EXPECT_TRUE(engine->isShown(object("FarGate")));
    // Unlike a reload, a restart also resets the objects marked to survive, so Gate returns to
    // hidden and its followers with it.
    engine->restart();  // everything as the scene starts it
    EXPECT_FALSE(engine->isShown(object("FarGate")));
    EXPECT_FALSE(engine->isShown(object("Hinge")));
    EXPECT_TRUE(faults.empty());
}

TEST_F(LifeCycle, SettingTheStateAnObjectAlreadyHasChangesNothing) {
    build(kTwoProbes);
    auto before = engine->revision();
    engine->runStep(probe("A"), "HideTarget");  // Box is hidden already
    EXPECT_EQ(engine->revision(), before);
    engine->runStep(probe("A"), "ShowTarget");
    EXPECT_NE(engine->revision(), before);
}

TEST_F(LifeCycle, CuesNameTheComponentAndClipField) {
    build(kTwoProbes);
    engine->runStep(probe("A"), "Beep");
    // A cue is reported as component name and field name, not as the file beep.wav.
    EXPECT_EQ(cues, (Journal{"A.beep"}));
}

class Taps : public EngineFixture {};

// Positions are top-left corners. Over covers 100 to 200 on both axes, inside Under's 0 to 400,
// and is written later, so it lies on top. Cover would span the other controls but starts hidden.
const char* kButtons = R"(
scene: Fixture
objects:
  - name: Root
    components:
      - {type: Probe, name: A, fields: {label: a, target: Root, beep: beep.wav}}
  - name: Under
    at: [0, 0]
    size: [400, 400]
    control: [A.Ping]
  - name: Over
    at: [100, 100]
    size: [100, 100]
    control: [A.Pong, A.Ping]
  - name: Panel
    at: [1000, 1000]
    children:
      - name: Inner
        at: [10, 10]
        size: [100, 100]
        control: [A.Count]
  - name: Cover
    shown: false
    size: [1500, 2500]
    blocks-taps: true
  - name: Volume
    at: [0, 2000]
    size: [1000, 100]
    slider: {runs: A.SetLevel, min: 0, max: 100, value: 50}
)";

TEST_F(Taps, TopmostVisibleControlTakesTheTapAndRunsItsStepsInOrder) {
    build(kButtons);
    journal().clear();
    EXPECT_EQ(engine->tap(150, 150), object("Over"));
    EXPECT_EQ(journal(), (Journal{"a:Pong", "a:Ping"}));
    journal().clear();
    EXPECT_EQ(engine->tap(50, 50), object("Under"));
    EXPECT_EQ(journal(), (Journal{"a:Ping"}));
    // The point lies outside Under and Inner, and Cover is hidden, so nothing takes the tap and
    // the result is -1.
    EXPECT_EQ(engine->tap(800, 800), -1);
}

TEST_F(Taps, ChildControlsArePlacedRelativeToTheirParentAndHiddenParentsTakeNoTaps) {
    build(kButtons);
    // Panel's 1000 plus Inner's 10 puts Inner at 1010 to 1110 on both axes.
    EXPECT_EQ(engine->tap(1050, 1050), object("Inner"));
    EXPECT_EQ(probeAt("A").count, 1);
    engine->instance(probe("A"));
    probeAt("A").target = StageObject{object("Panel")};
    engine->runStep(probe("A"), "HideTarget");
    EXPECT_EQ(engine->tap(1050, 1050), -1);
    EXPECT_EQ(probeAt("A").count, 1);
}

TEST_F(Taps, ATapBlockerSwallowsTapsBeneathIt) {
    build(kButtons);
    probeAt("A").target = StageObject{object("Cover")};
    engine->runStep(probe("A"), "ShowTarget");
    journal().clear();
    // The blocker itself is returned, not -1, and Over's steps do not run although the point is
    // inside it.
    EXPECT_EQ(engine->tap(150, 150), object("Cover"));
    EXPECT_TRUE(journal().empty());
}

// Two panels that open over each other in either order: the one opened last
// is on top, in the picture and for taps; other objects keep their order.
TEST_F(Taps, ARaisingPanelShownLastIsOnTop) {
    build(R"(
scene: Fixture
objects:
  - name: Root
    components:
      - {type: Probe, name: A, fields: {label: a, target: First, beep: beep.wav}}
  - name: First
    shown: false
    size: [500, 500]
    colour: "#ff0000"
    raise-when-shown: true
    control: [A.Ping]
  - name: Second
    shown: false
    size: [500, 500]
    colour: "#00ff00"
    raise-when-shown: true
    control: [A.Pong]
  - name: Frame
    size: [100, 100]
    colour: "#000000"
)");
    // Names of the drawn objects from back to front: the last one is on top.
    auto drawn = [&] {
        std::vector<std::string> names;
        for (const DrawItem& d : engine->drawList()) names.push_back(engine->scene().objects[d.object].name);
        return names;
    };
    // Points A at the named object first, so that one step can show either panel.
    auto showing = [&](const char* name) {
        probeAt("A").target = StageObject{object(name)};
        engine->runStep(probe("A"), "ShowTarget");
    };
    showing("Second");
    showing("First");
    EXPECT_EQ(engine->hitTest(250, 250), object("First"));
    // First was shown last and so moves above Second, but neither passes Frame, which keeps its
    // place at the end.
    EXPECT_EQ(drawn(), (std::vector<std::string>{"Second", "First", "Frame"}));
    probeAt("A").target = StageObject{object("Second")};
    // Second has to be hidden first, since showing an object that is already shown does not raise
    // it.
    engine->runStep(probe("A"), "HideTarget");
    showing("Second");
    EXPECT_EQ(engine->hitTest(250, 250), object("Second"));
    engine->restart();  // a new scene: the order as written again
    showing("First");
    showing("Second");
    showing("First");  // already shown: not raised again
    EXPECT_EQ(engine->hitTest(250, 250), object("Second"));
    EXPECT_EQ(drawn(), (std::vector<std::string>{"First", "Second", "Frame"}));
}

TEST_F(Taps, ASliderPassesTheValueUnderTheFingerToItsStep) {
    build(kButtons);
    journal().clear();
    // The slider is 1000 wide from x = 0, so x = 250 is a quarter of the way, and a quarter of the
    // range 0 to 100 is 25. It starts at 50, so the tap has to change it.
    engine->tap(250, 2050);
    EXPECT_EQ(journal(), (Journal{"a:level=25"}));
    EXPECT_FLOAT_EQ(engine->sliderValue(object("Volume")), 25);
}

}  // namespace
}  // namespace torii::testing

namespace torii::testing {
namespace {

class Fields : public EngineFixture {};

TEST_F(Fields, ReferencesAndArraysAreAssignedFromTheScene) {
    build(R"(
scene: Fixture
objects:
  - name: Root
    components:
      - {type: Probe, name: A, fields: {label: a, target: Root, beep: beep.wav}}
      - type: Linker
        fields: {peer: A, values: [4, 5, 6], lamps: [LampA, LampB], pictures: [pic.svg, pic2.svg]}
  - name: LampA
    picture: pic.svg
    size: [10, 10]
  - name: LampB
)");
    // The scene gives this component no name, so it is looked up by its type. The cast relies on
    // that type being Linker.
    auto& linker = static_cast<Linker&>(engine->instance(probe("Linker")));
    EXPECT_EQ(linker.values, (std::array<int, 3>{4, 5, 6}));
    EXPECT_EQ(linker.lamps[1].id, object("LampB"));
    journal().clear();
    engine->runStep(probe("Linker"), "PokePeer");
    EXPECT_EQ(journal(), (Journal{"a:Ping"}));
    engine->runStep(probe("Linker"), "LightSecond");
    auto items = engine->drawList();
    // LampA alone has both a picture and a size, so one item is drawn. It now carries the second
    // entry of pictures instead of its own pic.svg.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(engine->scene().pictures[items[0].picture], "pic2.svg");
}

TEST_F(Fields, ReferencesMustNameAComponentOfTheRightTypeAndArraysTheirLength) {
    scene.write("scene.yaml", R"(scene: Fixture
objects:
  - name: Root
    components:
      - {type: Linker, name: L1, fields: {peer: L2, values: [1, 2], lamps: [Root, Root], pictures: [pic.svg, pic.svg]}}
      - {type: Linker, name: L2, fields: {peer: Nobody, values: 3, lamps: [Root, Root], pictures: [pic.svg, no.svg]}}
)");
    LoadResult r = loadScene(scene.folder(), registry);
    std::vector<std::string> found;
    for (const Problem& p : r.problems) found.push_back(p.text());
    // One load reports every problem, by line and then by field, instead of stopping at the first.
    // L1 names L2 before it is written and still gets a complaint about its type, so references
    // may point forward.
    EXPECT_EQ(found, (std::vector<std::string>{
                         "scene.yaml:5: component 'L1': field 'peer': component 'L2' is a Linker, not a Probe",
                         "scene.yaml:5: component 'L1': field 'values': expects 3 entries, got 2",
                         "scene.yaml:6: component 'L2': field 'peer': unknown component 'Nobody'",
                         "scene.yaml:6: component 'L2': field 'values': expects a list",
                         "scene.yaml:6: component 'L2': field 'pictures': unknown picture 'no.svg'",
                     }));
}

}  // namespace
}  // namespace torii::testing
