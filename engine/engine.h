// The scene runtime: builds a scene from its description and runs it frame by
// frame behind the Stage interface.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/game_time.h"
#include "engine/scene_desc.h"
#include "stage/component.h"

namespace torii {

struct CueEvent {
    std::string component;  // instance name
    std::string clip;       // field name, e.g. "se13"
    std::string sound;      // file, relative to the scene folder
};

enum class LogLevel { Information, Warning };

// What the engine tells its host. Every member may be left empty.
struct EngineEvents {
    std::function<void(const CueEvent&)> cue;
    std::function<void(LogLevel, std::string_view)> log;
    // A fault of the game code (a step scheduled under a name its component
    // lacks, a handle out of range). The engine carries on without the call.
    std::function<void(std::string_view)> fault;
};

// One visible thing to draw, in canvas units, back to front.
struct DrawItem {
    int object;
    float x, y, w, h;
    int picture;           // index into SceneDesc::pictures, or -1
    Colour colour;         // fill when there is no picture; alpha applies to both
    bool filled;           // a colour rectangle
    const TextDesc* text;  // may be null
    const std::string* textValue;
};

class Engine {
public:
    Engine(std::shared_ptr<const SceneDesc> scene, const ComponentRegistry& registry, SaveStore& store,
           Services& services, EngineEvents events = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Creates every component and starts those whose objects are visible.
    void build();
    // Tears everything down, the survivors of reloads too, with nothing
    // saved, and builds again: what closing and reopening the app does.
    void restart();

    // One frame: time advances by dt, due steps run, then components whose
    // objects are visible start (if new), every started component gets the
    // services' events, and those whose objects are visible their per-frame
    // call.
    void frame(Ticks dt);
    Ticks now() const { return now_; }
    std::uint64_t revision() const { return revision_; }  // changes whenever the picture may have changed

    // Input: a finger at a canvas point. Returns the object that took the tap
    // (a control or a tap blocker) or -1. A control's steps run at once.
    int tap(float x, float y);
    int hitTest(float x, float y) const;
    // Every control (or slider) whose centre lies on the canvas and that a
    // tap there reaches: nothing that takes taps lies over it. In scene order.
    std::vector<int> controlsOnTop() const;
    // Compact records of the state, for tools that tell states apart: one bit
    // per object from `from` on (shown or not); each object away from where
    // the scene puts it, with its position.
    void appendShown(std::size_t from, std::string& out) const;
    void appendMoved(std::string& out) const;
    // Moves a slider control to a value and runs its bound step.
    bool slide(int object, float value);
    // Moves a slider to the value under a canvas x, as a finger dragging it does.
    bool slideTo(int object, float x);

    // The app goes to the background (true) or comes back (false).
    void setPaused(bool paused);

    // Runs one step of a component instance directly, as a bound control would.
    bool runStep(int instance, std::string_view step);

    // Queries.
    const SceneDesc& scene() const { return *scene_; }
    int findObject(std::string_view name) const;
    int findInstance(std::string_view name) const;
    std::size_t instanceCount() const { return instances_.size(); }
    const std::string& instanceName(int instance) const;
    const ComponentType& instanceType(int instance) const;
    Component& instance(int instance);
    int instanceObject(int instance) const;
    bool isShown(int object) const;
    bool isVisible(int object) const;  // it and every ancestor shown
    std::pair<float, float> position(int object) const;
    std::pair<float, float> absolutePosition(int object) const;
    const std::string& text(int object) const;
    int picture(int object) const;  // index into scene().pictures, or -1
    float sliderValue(int object) const;
    std::optional<float> mixerParameter(std::string_view name) const;
    // The language texts and pictures are shown in: one of the scene's
    // (the first until told), or empty when the scene has no texts.
    const std::string& language() const;
    // Chooses the language by its code; false (and nothing changes) when the
    // scene has no such language.
    bool setLanguage(std::string_view code);
    // Every picture the chosen language may draw, as indices into
    // scene().pictures in their order: all but the other languages' twins and
    // the pictures this one's twins stand in for.
    std::vector<int> languagePictures() const;
    // What a text box holding TEXT shows: its key's text in the language
    // chosen, or TEXT itself when it is no key.
    const std::string& shownText(const std::string& text) const;
    // Every text of the language chosen, by key, for the host's own screens;
    // null when the scene has no texts. It lives as long as the scene.
    const std::map<std::string, std::string>* texts() const;
    int objectOfHandle(StageObject handle) const { return handle.id; }
    std::vector<DrawItem> drawList() const;
    std::vector<int> visibleMusic() const;  // objects with music that are visible
    std::size_t pendingSteps() const { return queue_.size(); }
    // Game time until the next pending step is due, or -1 when none is.
    Ticks untilNextStep() const;

    // The running game's state, to come back to later: every object's state,
    // the pending steps, the time, and each component's state (its fields,
    // not its services' handles). Made and restored between frames.
    class Snapshot;
    std::shared_ptr<const Snapshot> snapshot() const;
    void restore(const Snapshot& snapshot);

private:
    class ComponentStage;
    struct RtObject;
    struct Instance;
    struct Pending {
        Ticks due;
        std::uint64_t seq;  // ties run in the order scheduled
        int instance;
        std::uint64_t generation;
        int step;
    };

    static bool later(const Pending& a, const Pending& b);  // heap order: earliest due, then first scheduled
    void resetObject(std::size_t object);
    // Notes an object changed since the last restore, so that restoring the
    // same snapshot again copies back only what changed.
    void touch(std::size_t object);
    void setShown(int object, bool shown);  // and the same for every object that follows it
    void catchUpFollowers();                // after objects were reset: each follower as its leader stands
    void create();
    void destroy(bool keepSurvivors);
    void startVisible();
    void assignFields(Instance& inst, const ComponentDesc& desc);
    void schedule(int instance, std::string_view step, double seconds);
    void runPending(const Pending& p);
    void afterStep();
    void fault(const std::string& message) const;
    bool validObject(StageObject o, const char* op, int instance) const;
    bool survives(int object) const;
    // Parents before children, siblings in scene order except that raising
    // siblings come in the order they were last shown.
    const std::vector<int>& drawOrder() const;
    // The visible objects in drawing order, where they stand on the canvas;
    // worked out again only when something changed.
    struct Placed {
        int object;
        float x, y;
    };
    const std::vector<Placed>& visibleObjects() const;
    template <class Fn>
    void forEachVisible(Fn fn) const;

    std::shared_ptr<const SceneDesc> scene_;
    const ComponentRegistry& registry_;
    SaveStore& store_;
    Services& services_;
    EngineEvents events_;

    std::vector<RtObject> objects_;
    std::vector<char> shown_;   // by object
    std::vector<int> parents_;  // by object, as the scene has them: kept close for walking up
    // By object, what the scene says of its place and its taps, kept close
    // for the hit tests and the state's records.
    struct Shape {
        float x, y, w, h;
        bool takesTaps;  // a control, a slider or a tap blocker
        bool control;    // a control or a slider
    };
    std::vector<Shape> shapes_;
    // The snapshot last restored (by its serial, 0 for none) and the objects
    // changed since: a search restores one snapshot over and over, each time
    // after a tap changed a few of some hundreds of objects.
    std::uint64_t restoredFrom_ = 0;
    std::vector<int> touched_;
    std::vector<char> isTouched_;
    bool touchedAll_ = true;
    std::vector<std::string> texts_;           // what each text box shows
    std::vector<int> textIndex_;               // object -> its text in texts_, or -1
    std::vector<int> moved_;                   // objects ever moved from where the scene puts them, in order
    std::vector<int> subtreeSize_;             // each object with all below it
    std::vector<std::vector<int>> followers_;  // object -> the objects shown while it is
    mutable std::vector<Placed> visible_;
    mutable std::vector<std::pair<float, float>> canvasAt_;  // scratch: where each visible object stands
    mutable std::uint64_t visibleRevision_ = ~std::uint64_t{0};
    std::unordered_map<std::string_view, int> objectIndex_;  // names live in the scene description
    std::vector<std::unique_ptr<Instance>> instances_;
    std::vector<std::string> clipSounds_;                  // clip handle -> sound file
    std::vector<std::pair<int, std::string>> clipOwners_;  // clip handle -> (instance, field)
    // Each instance's component references, with the instance each names:
    // set again after a restore, since a copied state points at the copy's.
    std::vector<std::vector<std::pair<const FieldInfo*, int>>> refs_;
    void attachRefs(std::size_t instance);
    // Each instance's component as its fields were first assigned, before
    // anything ran: a reload copies it rather than reading the scene again.
    std::vector<std::unique_ptr<Component>> prototypes_;
    std::vector<int> initialPicture_;  // by object: the scene's picture, or -1
    std::vector<Pending> queue_;       // a heap ordered by (due, seq)
    std::vector<std::pair<std::string, float>> mixer_;
    int language_ = 0;                     // index into the scene's languages
    std::vector<std::vector<int>> twins_;  // by language: the picture drawn for each picture
    Ticks now_ = 0;
    std::uint64_t seq_ = 0;
    std::uint64_t revision_ = 0;
    mutable std::vector<int> order_;
    mutable bool orderDirty_ = true;
    std::uint64_t raises_ = 0;
    bool reloadRequested_ = false;
    int depth_ = 0;  // nesting of running steps
};

}  // namespace torii
