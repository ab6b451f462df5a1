// The scene runtime: objects, component instances, the step scheduler and the
// frame loop.
#include "engine/engine.h"

#include <atomic>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <unordered_map>

#include "engine/version.h"

namespace torii {

// Whether it is shown lives apart (shown_), read far more often than the rest.
struct Engine::RtObject {
    bool kept = false;           // asked at run time to survive reloads
    // Zero means not raised since the last reset. Among raising siblings the one with the larger
    // number is drawn later, so it lies on top.
    std::uint64_t raisedAt = 0;  // when a raising object was last shown
    float x = 0, y = 0;
    // An index into the scene's pictures as the scene itself names them, or -1 for no picture.
    // drawList() swaps in the current language's twin, so this value stays the same when the
    // language changes.
    int picture = -1;
    Colour colour;
    float slider = 0;
};

// A live component together with the stage it calls the engine through. Each creation takes a
// fresh generation number, so runPending() can tell a step queued for this instance from one
// queued for an earlier instance in the same slot.
struct Engine::Instance {
    const ComponentType* type = nullptr;
    std::unique_ptr<Component> component;
    std::unique_ptr<ComponentStage> stage;
    bool started = false;
    std::uint64_t generation = 0;
};

namespace {
std::atomic<std::uint64_t> nextGeneration{1};  // engines may be built on several threads
}  // namespace

// The standard heap functions keep the largest element in front, so ordering by "later" puts the
// earliest step there. Equal times run in the order they were scheduled: steps (due 10, seq 3),
// (10, 5) and (8, 9) leave the heap as seq 9, 3, 5.
bool Engine::later(const Pending& a, const Pending& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }

// The engine as one component sees it, with self_ naming that component in fault messages. A
// handle out of range is reported as a fault and changes nothing. Setters that alter an object
// call touch() so that restore() knows what to copy back, and raise revision_ so that
// visibleObjects() is worked out again.
class Engine::ComponentStage final : public Stage {
public:
    ComponentStage(Engine& engine, int instance) : e_(engine), self_(instance) {}

    void setShown(StageObject o, bool shown) override {
        if (!e_.validObject(o, "setShown", self_)) return;
        e_.setShown(o.id, shown);
    }
    // Tells the object's own flag only. An object shown inside a hidden parent still gives true
    // here, while isVisible() gives false.
    bool isShown(StageObject o) const override {
        return e_.validObject(o, "isShown", self_) && e_.shown_[static_cast<std::size_t>(o.id)];
    }
    void setPanelPosition(StageObject o, float x, float y) override {
        if (!e_.validObject(o, "setPanelPosition", self_)) return;
        RtObject& obj = e_.objects_[o.id];
        if (obj.x != x || obj.y != y) {
            e_.touch(o.id);
            obj.x = x;
            obj.y = y;
            ++e_.revision_;
            // moved_ is kept sorted and free of duplicates: adding 5 to {2, 7} gives {2, 5, 7}. An
            // object that returns to its starting place stays listed, and appendMoved() leaves it
            // out by comparing positions.
            auto at = std::lower_bound(e_.moved_.begin(), e_.moved_.end(), o.id);
            if (at == e_.moved_.end() || *at != o.id) e_.moved_.insert(at, o.id);
        }
    }
    void setPicture(StageObject o, Picture p) override {
        if (!e_.validObject(o, "setPicture", self_)) return;
        // The range starts at 0, so a component can exchange a picture but can't take it away by
        // passing -1.
        if (p.id < 0 || p.id >= static_cast<int>(e_.scene_->pictures.size()))
            return e_.fault(e_.instanceName(self_) + ": setPicture with a picture that is not assigned");
        e_.touch(o.id);
        e_.objects_[o.id].picture = p.id;
        ++e_.revision_;
    }
    void setText(TextBox box, std::string_view text) override {
        // Only objects described with a text have a slot in texts_. This check keeps the
        // textIndex_ of -1 that the others carry from being used as an index below.
        if (box.id < 0 || box.id >= static_cast<int>(e_.objects_.size()) || !e_.scene_->objects[box.id].text)
            return e_.fault(e_.instanceName(self_) + ": setText on a text box that is not assigned");
        // The text is stored as given, and shownText() translates it when it is read, so a later
        // change of language still applies to it. No touch() is needed, because restore() copies
        // all texts.
        e_.texts_[static_cast<std::size_t>(e_.textIndex_[box.id])] = std::string(text);
        ++e_.revision_;
    }
    void playCue(SoundClip clip) override {
        if (clip.id < 0 || clip.id >= static_cast<int>(e_.clipSounds_.size()))
            return e_.fault(e_.instanceName(self_) + ": playCue with a clip that is not assigned");
        if (e_.events_.cue) {
            // The cue is reported under the instance and field the clip was assigned to in the
            // scene, which the handle alone identifies, and not under the caller's name.
            const auto& [owner, field] = e_.clipOwners_[clip.id];
            e_.events_.cue({e_.instanceName(owner), field, e_.clipSounds_[clip.id]});
        }
    }
    void scheduleStep(std::string_view step, double seconds) override { e_.schedule(self_, step, seconds); }
    void reloadScene(std::string_view scene) override {
        if (scene != e_.scene_->name)
            return e_.fault(e_.instanceName(self_) + ": reloadScene names unknown scene '" + std::string(scene) + "'");
        // Only a request: the caller is itself a component that the reload may destroy.
        // afterStep() carries it out once the outermost call into a component has returned.
        e_.reloadRequested_ = true;
    }
    void debugLine(std::string_view text) override {
        if (e_.events_.log) e_.events_.log(LogLevel::Information, text);
    }
    void debugWarning(std::string_view text) override {
        if (e_.events_.log) e_.events_.log(LogLevel::Warning, text);
    }
    void setMixerParameter(std::string_view name, float value) override {
        // mixer_ holds one entry for each name, so a second value for a name replaces the first
        // instead of adding to the list.
        for (auto& [n, v] : e_.mixer_)
            if (n == name) {
                v = value;
                return;
            }
        e_.mixer_.emplace_back(std::string(name), value);
    }
    void switchLanguage() override {
        if (e_.scene_->languages.empty()) return;
        // Steps through the languages in a circle: with three of them, index 2 goes back to 0.
        e_.language_ = (e_.language_ + 1) % static_cast<int>(e_.scene_->languages.size());
        ++e_.revision_;
    }
    Colour readImageColour() override { return e_.objects_[e_.instanceObject(self_)].colour; }
    void setImageColour(Colour c) override {
        c.a = std::clamp(c.a, 0.f, 1.f);  // 1 or more draws fully opaque
        RtObject& obj = e_.objects_[e_.instanceObject(self_)];
        // The comparison comes after the clamp, so alphas of 1.5 and 2 are both taken as 1 and
        // going from one to the other is no change.
        if (!(obj.colour == c)) {
            e_.touch(e_.instanceObject(self_));
            obj.colour = c;
            ++e_.revision_;
        }
    }
    // The mark stays through reloads, because survives() then spares the object from
    // resetObject(). A full build() resets all objects and clears it.
    void keepAcrossReloads() override {
        e_.touch(e_.instanceObject(self_));
        e_.objects_[e_.instanceObject(self_)].kept = true;
    }
    void raise(const Notification& n) override {
        // Receivers run at once and in their listed order, inside the step that raised the
        // notification. A receiver whose instance or step is not found is passed over, since the
        // result of runStep() is not used.
        for (const Notification::Receiver& r : n.receivers) e_.runStep(r.instance, r.step);
    }
    SaveStore& store() override { return e_.store_; }
    Services& services() override { return e_.services_; }

private:
    Engine& e_;
    int self_;
};

// Works out the tables that follow from the scene alone, so that play needs few searches by name.
// No component exists afterwards: the slots in instances_ stay empty and the objects hold default
// values until build() runs.
Engine::Engine(std::shared_ptr<const SceneDesc> scene, const ComponentRegistry& registry, SaveStore& store,
               Services& services, EngineEvents events)
    : scene_(std::move(scene)), registry_(registry), store_(store), services_(services), events_(std::move(events)) {
    // Kept plain so that a snapshot copies the objects as one block; the
    // texts live apart, one for each text box.
    static_assert(std::is_trivially_copyable_v<RtObject>);
    objects_.resize(scene_->objects.size());
    // One byte for each object, holding 0 or 1 and nothing else, because appendShown() packs these
    // bytes into bits by multiplication.
    shown_.assign(scene_->objects.size(), 1);
    for (const ObjectDesc& d : scene_->objects) {
        parents_.push_back(d.parent);
        bool control = d.isControl || d.slider;
        // A slider counts as a control, and a control always takes taps. An object that only
        // blocks taps takes them too, so it covers what lies beneath it without being offered as a
        // control.
        shapes_.push_back({d.x, d.y, d.w, d.h, control || d.blocksTaps, control});
    }
    textIndex_.assign(scene_->objects.size(), -1);
    canvasAt_.resize(scene_->objects.size());
    subtreeSize_.assign(scene_->objects.size(), 0);
    // Counts an object together with everything below it: a leaf gives 1, a parent of two leaves
    // gives 3. visibleObjects() uses the count to jump over a hidden subtree in the drawing order.
    auto size = [this](auto& self, int o) -> int {
        int n = 1;
        for (int child : scene_->objects[o].children) n += self(self, child);
        return subtreeSize_[o] = n;
    };
    for (std::size_t i = 0; i < scene_->objects.size(); ++i)
        if (scene_->objects[i].parent < 0) size(size, static_cast<int>(i));
    // Texts are packed without gaps, and textIndex_ leads from an object to its text. Objects
    // without one keep -1.
    for (std::size_t i = 0; i < scene_->objects.size(); ++i)
        if (scene_->objects[i].text) textIndex_[i] = static_cast<int>(texts_.size()), texts_.emplace_back();
    for (const Language& l : scene_->languages) {
        // One row for each language, leading from a picture to the one drawn in its place. A
        // picture with no translation leads to itself, so the row can be used without a check. The
        // binary search gives the right index only if the scene's pictures are sorted by path and
        // contain the translated one.
        std::vector<int>& twin = twins_.emplace_back(scene_->pictures.size());
        for (std::size_t p = 0; p < twin.size(); ++p) {
            auto it = l.pictures.find(scene_->pictures[p]);
            twin[p] = it == l.pictures.end()
                          ? static_cast<int>(p)
                          : int(std::lower_bound(scene_->pictures.begin(), scene_->pictures.end(), it->second) -
                                scene_->pictures.begin());
        }
    }
    instances_.resize(scene_->components.size());
    // With a repeated name the first object keeps it, since emplace does not overwrite. The index
    // must be filled before the followers are linked below, because findObject() reads it.
    for (std::size_t i = 0; i < scene_->objects.size(); ++i)
        objectIndex_.emplace(scene_->objects[i].name, static_cast<int>(i));
    // The loader and the pack hold that a leader exists and follows nobody.
    followers_.resize(scene_->objects.size());
    for (std::size_t i = 0; i < scene_->objects.size(); ++i)
        if (!scene_->objects[i].follows.empty())
            followers_[static_cast<std::size_t>(findObject(scene_->objects[i].follows))].push_back(static_cast<int>(i));
    // Clip handles are fixed per (instance, field), so a component that
    // survives a reload keeps valid handles.
    for (std::size_t i = 0; i < scene_->components.size(); ++i)
        for (const FieldAssign& a : scene_->components[i].fields) {
            const ComponentType* type = registry_.find(scene_->components[i].type);
            const FieldInfo* f = type ? type->findField(a.field) : nullptr;
            if (f && f->kind == FieldKind::Clip) {
                // The two lists grow together, and a clip's handle is its position in both.
                // assignFields() later finds the handle by searching clipOwners_ for the instance
                // and field.
                clipSounds_.push_back(a.value.scalar);
                clipOwners_.emplace_back(static_cast<int>(i), a.field);
            }
        }
    refs_.resize(scene_->components.size());
    for (std::size_t i = 0; i < scene_->components.size(); ++i) {
        const ComponentType* type = registry_.find(scene_->components[i].type);
        if (!type) continue;
        // Reference targets are looked up by name once and kept as instance indexes, which stay
        // the same when the component in a slot is replaced. A field with no assignment or an
        // unknown name gets -1. The table keeps the address of each field description, so the
        // type's field list must stay in place as long as the engine lives.
        for (const FieldInfo& f : type->fields()) {
            if (f.kind != FieldKind::Ref) continue;
            int target = -1;
            for (const FieldAssign& a : scene_->components[i].fields)
                if (a.field == f.name) target = findInstance(a.value.scalar);
            refs_[i].emplace_back(&f, target);
        }
    }
    isTouched_.assign(scene_->objects.size(), 0);
    prototypes_.resize(scene_->components.size());
    for (const ObjectDesc& d : scene_->objects)
        initialPicture_.push_back(
            d.picture.empty() ? -1
                              : int(std::lower_bound(scene_->pictures.begin(), scene_->pictures.end(), d.picture) -
                                    scene_->pictures.begin()));
}

// Runs in the destructor's body, while the members that components reach through their stages
// still exist for their destroyed() calls.
Engine::~Engine() { destroy(false); }

// Reports and returns, without throwing, so each caller has to leave the faulty operation by
// itself. With no handler set the message is dropped.
void Engine::fault(const std::string& message) const {
    if (events_.fault) events_.fault(message);
}

// The operation and instance serve only to word the message. A name that findObject() did not know
// arrives here as -1 and is refused.
bool Engine::validObject(StageObject o, const char* op, int instance) const {
    if (o.id >= 0 && o.id < static_cast<int>(objects_.size())) return true;
    fault(instanceName(instance) + ": " + op + " on an object that is not assigned");
    return false;
}

// One marked ancestor is enough: a child of a kept object survives without a mark of its own. The
// other way round does not hold, so a kept child leaves its parent to be reset.
bool Engine::survives(int object) const {
    for (int o = object; o >= 0; o = scene_->objects[o].parent)
        if (scene_->objects[o].survivesReload || objects_[o].kept) return true;
    return false;
}

// Notes that an object may differ from the snapshot last restored. Code that writes to objects_ or
// shown_ must call this, or restore() would take its short way and leave the change standing.
void Engine::touch(std::size_t object) {
    if (touchedAll_ || isTouched_[object]) return;
    isTouched_[object] = 1;
    touched_.push_back(static_cast<int>(object));
    // Past a quarter of the objects the list is given up. With 100 objects, 25 are still listed
    // (25 * 4 = 100 is not above 100), and the 26th sets touchedAll_.
    if (touched_.size() * 4 > isTouched_.size()) touchedAll_ = true;  // copying all is as quick then
}

// Puts one object back to what the scene describes, including its kept mark. It does not raise
// revision_ itself: create(), which follows the resets in build() and afterStep(), does that.
void Engine::resetObject(std::size_t i) {
    const ObjectDesc& d = scene_->objects[i];
    RtObject& o = objects_[i];
    touch(i);
    // Has to be read before the object is overwritten: clearing a raise changes the order among
    // siblings, so drawOrder() must sort again.
    if (o.raisedAt) orderDirty_ = true;
    o = RtObject{};
    shown_[i] = d.shown;
    o.x = d.x;
    o.y = d.y;
    o.picture = initialPicture_[i];
    o.colour = d.colour.value_or(Colour{});
    // A translation key goes before the plain value, and shownText() looks it up on reading. A
    // value equal to the version marker is replaced by the program's version.
    if (d.text)
        texts_[static_cast<std::size_t>(textIndex_[i])] = !d.text->key.empty()            ? d.text->key
                                                          : d.text->value == kVersionText ? std::string(kVersion)
                                                                                          : d.text->value;
    o.slider = d.slider ? d.slider->value : 0;
}

void Engine::setShown(int object, bool shown) {
    RtObject& obj = objects_[static_cast<std::size_t>(object)];
    if (bool(shown_[static_cast<std::size_t>(object)]) != shown) {
        touch(static_cast<std::size_t>(object));
        shown_[static_cast<std::size_t>(object)] = shown;
        ++revision_;
        // Only a change from hidden to shown raises an object; showing it again while it is shown
        // leaves the order alone. Raised as 4 and then 5, the second of two siblings lies on top.
        if (shown && scene_->objects[static_cast<std::size_t>(object)].raiseWhenShown) {
            obj.raisedAt = ++raises_;
            orderDirty_ = true;
        }
    }
    // Done even when the leader itself did not change, so a follower that was shown or hidden on
    // its own falls back in line. Leaders follow nobody, so this goes one level deep.
    for (int f : followers_[static_cast<std::size_t>(object)]) setShown(f, shown);
}

// A leader that outlived a reload, or a follower that did while its leader
// did not, may stand otherwise than the scene starts them.
void Engine::catchUpFollowers() {
    for (std::size_t i = 0; i < objects_.size(); ++i)
        for (int f : followers_[i]) setShown(f, shown_[i]);
}

// Resets the objects but only fills empty instance slots, since create() skips those in use. That
// is why restart() destroys the components before it calls this.
void Engine::build() {
    for (std::size_t i = 0; i < objects_.size(); ++i) resetObject(i);
    catchUpFollowers();
    create();
}

// Works in separate passes over the new instances. All are made before any is given its
// references, so a reference may point to a later slot, and all have their fields before the first
// created() call, which may reach other components. Only then are the visible ones started.
void Engine::create() {
    std::vector<int> fresh;
    for (std::size_t i = 0; i < instances_.size(); ++i) {
        if (instances_[i]) continue;  // a survivor of the last reload
        auto inst = std::make_unique<Instance>();
        inst->type = registry_.find(scene_->components[i].type);
        inst->component = inst->type->create();
        inst->stage = std::make_unique<ComponentStage>(*this, static_cast<int>(i));
        inst->component->attach(*inst->stage);
        inst->generation = nextGeneration++;
        instances_[i] = std::move(inst);
        fresh.push_back(static_cast<int>(i));
    }
    for (int i : fresh) {
        Instance& inst = *instances_[static_cast<std::size_t>(i)];
        // Later creations copy the fields from the prototype instead of reading the scene's
        // strings again. attach() and attachRefs() come after the copy, so the component ends up
        // with its own stage and with the components alive now.
        if (const auto& first = prototypes_[static_cast<std::size_t>(i)]) {
            inst.type->assignState(*inst.component, *first);
            inst.component->attach(*inst.stage);
            attachRefs(static_cast<std::size_t>(i));
            continue;
        }
        assignFields(inst, scene_->components[static_cast<std::size_t>(i)]);
        attachRefs(static_cast<std::size_t>(i));
        // The copy must be taken before created() runs below, so that it holds the values from the
        // scene and nothing the component did later.
        if (inst.type->copiesState()) prototypes_[static_cast<std::size_t>(i)] = inst.type->clone(*inst.component);
    }
    for (int i : fresh) {
        // While depth_ is above 0, afterStep() puts off a requested reload. Without it, a reload
        // asked for in created() could replace instances while this loop still walks them.
        ++depth_;
        instances_[i]->component->created();
        --depth_;
    }
    ++revision_;
    // This may already carry out a reload asked for in created() or started(). The afterStep()
    // that follows handles a request that is still open and otherwise does nothing.
    startVisible();
    afterStep();
}

// Goes through the type's fields, not the scene's assignments. An object or text field with no
// assignment is bound to the object that bears the field's own name, and a notification without
// one ends up with no receivers. Other kinds keep the value the component was created with.
void Engine::assignFields(Instance& inst, const ComponentDesc& desc) {
    auto objectIndex = [&](const std::string& name) { return findObject(name); };
    auto pictureIndex = [&](const std::string& path) {
        return int(std::lower_bound(scene_->pictures.begin(), scene_->pictures.end(), path) - scene_->pictures.begin());
    };
    // The instance number comes from the address, so desc must be an element of the scene's
    // component list and not a copy.
    int self = static_cast<int>(&desc - scene_->components.data());
    for (const FieldInfo& f : inst.type->fields()) {
        const FieldAssign* given = nullptr;
        // There is no early exit, so the last of several assignments to one field counts. The
        // constructor's table of references follows the same rule.
        for (const FieldAssign& a : desc.fields)
            if (a.field == f.name) given = &a;
        void* p = f.address(*inst.component);
        std::string byName(f.name);
        switch (f.kind) {
            case FieldKind::Object:
                static_cast<StageObject*>(p)->id = objectIndex(given ? given->value.scalar : byName);
                break;
            case FieldKind::Text:
                static_cast<TextBox*>(p)->id = objectIndex(given ? given->value.scalar : byName);
                break;
            case FieldKind::Clip:
                // The constructor gave out the handles, so here they are only looked up. A field
                // without a clip in the scene matches nothing and keeps its default handle.
                for (std::size_t c = 0; c < clipOwners_.size(); ++c)
                    if (clipOwners_[c].first == self && clipOwners_[c].second == f.name)
                        static_cast<SoundClip*>(p)->id = static_cast<int>(c);
                break;
            case FieldKind::Picture:
                if (given) static_cast<Picture*>(p)->id = pictureIndex(given->value.scalar);
                break;
            case FieldKind::ObjectArray:
                if (given) {
                    auto* a = static_cast<StageObject*>(p);
                    // The number of elements comes from the component's type, so the scene's list
                    // must hold at least f.length entries. The picture and integer arrays below
                    // have the same need.
                    for (std::size_t k = 0; k < f.length; ++k) a[k].id = objectIndex(given->value.list[k]);
                }
                break;
            case FieldKind::PictureArray:
                if (given) {
                    auto* a = static_cast<Picture*>(p);
                    for (std::size_t k = 0; k < f.length; ++k) a[k].id = pictureIndex(given->value.list[k]);
                }
                break;
            case FieldKind::IntArray:
                if (given) {
                    auto* a = static_cast<int*>(p);
                    for (std::size_t k = 0; k < f.length; ++k) a[k] = std::atoi(given->value.list[k].c_str());
                }
                break;
            case FieldKind::Bool:
                // Only the exact word "true" gives true; "True" or "1" gives false.
                if (given) *static_cast<bool*>(p) = given->value.scalar == "true";
                break;
            case FieldKind::Int:
                if (given) *static_cast<int*>(p) = std::atoi(given->value.scalar.c_str());
                break;
            case FieldKind::Float:
                if (given) *static_cast<float*>(p) = std::strtof(given->value.scalar.c_str(), nullptr);
                break;
            case FieldKind::String:
                if (given) *static_cast<std::string*>(p) = given->value.scalar;
                break;
            case FieldKind::Notification: {
                auto* n = static_cast<Notification*>(p);
                n->receivers.clear();
                if (given)
                    for (const std::string& entry : given->value.list) {
                        // An entry such as "Item.Sta" is split at its first dot into the instance
                        // "Item" and the step "Sta". The instance is looked up now and the step's
                        // name only when the notification is raised.
                        auto dot = entry.find('.');
                        n->receivers.push_back({findInstance(entry.substr(0, dot)), entry.substr(dot + 1)});
                    }
                break;
            }
            case FieldKind::Ref:  // attachRefs, from the table made once
                break;
        }
    }
}

// The state of an engine at one moment, which restore() can put back again and again. It can't be
// copied, because the component copies are objects built inside one raw block that this class
// alone must destroy.
class Engine::Snapshot {
public:
    Snapshot() = default;
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    ~Snapshot() {
        // The block frees only its memory and knows nothing of the components built in it, so
        // their destructors are called by hand first. The pointer is null for empty slots and for
        // types without copied state.
        for (Saved& s : instances)
            if (s.state) s.state->~Component();
    }
    struct Saved {
        bool started = false;
        std::uint64_t generation = 0;
        Component* state = nullptr;  // in `states`; null for a type that holds only services
    };
    std::unique_ptr<std::max_align_t[]> states;  // every component's copy, in one block
    std::uint64_t serial = 0;                    // never the same for two snapshots
    std::vector<RtObject> objects;
    std::vector<char> shown;
    std::vector<Placed> visible;  // what visibleObjects() said of it
    std::vector<std::string> texts;
    std::vector<int> moved;
    std::vector<int> order;  // the drawing order then
    std::vector<Pending> queue;
    std::vector<std::pair<std::string, float>> mixer;
    int language = 0;
    Ticks now = 0;
    std::uint64_t seq = 0, raises = 0;
    std::vector<Saved> instances;
};

// Copies the whole state, asking visibleObjects() and drawOrder() for their lists so that both are
// up to date and restore() can take them over without working them out. A reload still waiting is
// not recorded, and restore() clears the request.
std::shared_ptr<const Engine::Snapshot> Engine::snapshot() const {
    static std::atomic<std::uint64_t> serials{1};  // snapshots of engines on several threads
    auto s = std::make_shared<Snapshot>();
    s->serial = serials++;
    s->objects = objects_;
    s->shown = shown_;
    s->visible = visibleObjects();
    s->texts = texts_;
    s->moved = moved_;
    s->order = drawOrder();
    s->queue = queue_;
    s->mixer = mixer_;
    s->language = language_;
    s->now = now_;
    s->seq = seq_;
    s->raises = raises_;
    s->instances.resize(instances_.size());
    constexpr std::size_t unit = sizeof(std::max_align_t);
    std::size_t units = 0;
    // Sizes are rounded up to whole units so that each copy starts at an aligned address. If a
    // unit has 32 bytes, a state of 40 takes (40 + 31) / 32 = 2 units. The loop below must round
    // in the same way and pass over the same types, or the copies would not fit the block.
    for (const auto& inst : instances_)
        if (inst && inst->type->copiesState()) units += (inst->type->stateSize() + unit - 1) / unit;
    s->states.reset(new std::max_align_t[units]);
    std::max_align_t* at = s->states.get();
    for (std::size_t i = 0; i < instances_.size(); ++i) {
        const Instance* inst = instances_[i].get();
        if (!inst) continue;
        s->instances[i].started = inst->started;
        s->instances[i].generation = inst->generation;
        if (!inst->type->copiesState()) continue;
        s->instances[i].state = inst->type->copyStateInto(at, *inst->component);
        at += (inst->type->stateSize() + unit - 1) / unit;
    }
    return s;
}

// Puts a snapshot's state into the components alive now. It creates and destroys none, and calls
// none of created(), started() or destroyed().
void Engine::restore(const Snapshot& s) {
    // If the same snapshot was restored last, the objects differ from it only where touch() noted
    // it, so only those are copied. Another snapshot, or too many changes, needs the full copy.
    if (s.serial == restoredFrom_ && !touchedAll_)
        for (int o : touched_) {
            objects_[static_cast<std::size_t>(o)] = s.objects[static_cast<std::size_t>(o)];
            shown_[static_cast<std::size_t>(o)] = s.shown[static_cast<std::size_t>(o)];
        }
    else
        objects_ = s.objects, shown_ = s.shown;
    for (int o : touched_) isTouched_[static_cast<std::size_t>(o)] = 0;
    touched_.clear();
    touchedAll_ = false;
    restoredFrom_ = s.serial;
    texts_ = s.texts;
    moved_ = s.moved;
    queue_ = s.queue;
    mixer_ = s.mixer;
    language_ = s.language;
    now_ = s.now;
    seq_ = s.seq;
    raises_ = s.raises;
    reloadRequested_ = false;
    order_ = s.order;
    orderDirty_ = false;
    // The revision goes on counting and is not taken back, so a number used before can't come to
    // stand for another state. Recording the new number as visibleRevision_ is what makes the
    // snapshot's list of visible objects count as current.
    ++revision_;
    visible_ = s.visible;
    visibleRevision_ = revision_;
    for (std::size_t i = 0; i < instances_.size() && i < s.instances.size(); ++i) {
        Instance* inst = instances_[i].get();
        const Snapshot::Saved& saved = s.instances[i];
        // A slot that is empty now stays empty, as nothing is created here. For types that copy no
        // state, the started mark and generation are still restored and the component is left as
        // it is.
        if (!inst) continue;
        inst->started = saved.started;
        inst->generation = saved.generation;  // the steps pending in the snapshot are this instance's
        if (!saved.state) continue;
        inst->type->assignState(*inst->component, *saved.state);
        inst->component->attach(*inst->stage);
        attachRefs(i);
    }
}

// References point at the components alive now, not at those of a copy.
void Engine::attachRefs(std::size_t i) {
    // An unknown target or an empty slot gives a null reference. This runs after each copy of
    // state, because a copy brings along the pointers of the moment it was taken.
    for (const auto& [f, target] : refs_[i])
        static_cast<ComponentRefBase*>(f->address(*instances_[i]->component))->target =
            target >= 0 && instances_[static_cast<std::size_t>(target)]
                ? instances_[static_cast<std::size_t>(target)]->component.get()
                : nullptr;
}

// The front of the heap is the earliest step. -1 means that none is waiting, and 0 that one is due
// already.
Ticks Engine::untilNextStep() const { return queue_.empty() ? -1 : std::max<Ticks>(0, queue_.front().due - now_); }

// A component starts once, the first time its object and all its ancestors are shown. Those still
// hidden are left for a later call, and frame() makes one each time.
void Engine::startVisible() {
    for (std::size_t i = 0; i < instances_.size(); ++i) {
        Instance* inst = instances_[i].get();
        if (!inst || inst->started || !isVisible(scene_->components[i].object)) continue;
        // Set before the call, so that a nested startVisible() can't start the component a second
        // time.
        inst->started = true;
        ++depth_;
        inst->component->started();
        --depth_;
        // The reload may replace the instances this loop walks, and create() starts the new ones
        // itself, so nothing is left to do here.
        if (reloadRequested_) return afterStep();
    }
}

// Tells all doomed components before freeing the first, so that one can still reach another from
// its destroyed() call. With keepSurvivors set, components on surviving objects stay, together
// with their pending steps.
void Engine::destroy(bool keepSurvivors) {
    for (std::size_t i = 0; i < instances_.size(); ++i) {
        if (!instances_[i] || (keepSurvivors && survives(scene_->components[i].object))) continue;
        ++depth_;
        instances_[i]->component->destroyed();
        --depth_;
    }
    for (std::size_t i = 0; i < instances_.size(); ++i)
        if (instances_[i] && !(keepSurvivors && survives(scene_->components[i].object))) instances_[i].reset();
    // The steps of freed instances go with them. Removing entries from the middle can break the
    // heap's order, so the heap is built anew.
    std::erase_if(queue_, [&](const Pending& p) { return !instances_[p.instance]; });
    std::make_heap(queue_.begin(), queue_.end(), later);
}

// Starts the scene over and keeps no survivors. Pending steps and mixer values are dropped, while
// the clock and the chosen language are not reset.
void Engine::restart() {
    reloadRequested_ = false;
    destroy(false);
    queue_.clear();
    mixer_.clear();
    build();
}

// Must follow each call into a component, after depth_ is lowered. A depth above 0 means that an
// outer component call is still running, and the reload waits for that one to end.
void Engine::afterStep() {
    if (depth_ > 0 || !reloadRequested_) return;
    // Cleared first, so that a request made while the scene is rebuilt stands as a new one, which
    // the end of create() carries out.
    reloadRequested_ = false;
    destroy(true);
    // Comes after destroy(), so whatever destroyed() calls did to objects that don't survive is
    // overwritten. Survivors keep their position, picture, text and shown state.
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (!survives(static_cast<int>(i))) resetObject(i);
    catchUpFollowers();
    create();
}

void Engine::schedule(int instance, std::string_view step, double seconds) {
    // The name is resolved now, so an unknown step is reported when it is scheduled and not when
    // it would have run.
    int index = instances_[instance]->type->findStep(step);
    if (index < 0)
        return fault(instanceName(instance) + ": scheduleStep names unknown step '" + std::string(step) + "'");
    // Counts from the time of the current frame, and a negative delay is taken as none. A step
    // scheduled with no delay during a frame waits for the next one, since frame() has already
    // taken out what was due.
    Ticks due = now_ + std::max<Ticks>(0, secondsToTicks(seconds));
    queue_.push_back({due, seq_++, instance, instances_[instance]->generation, index});
    std::push_heap(queue_.begin(), queue_.end(), later);
}

void Engine::runPending(const Pending& p) {
    Instance* inst = instances_[p.instance].get();
    // An earlier step of the same frame may have reloaded the scene, leaving the slot empty or
    // with a new component. The step belonged to the old one and is dropped.
    if (!inst || inst->generation != p.generation) return;
    const StepInfo& s = inst->type->steps()[p.step];
    ++depth_;
    s.run(*inst->component, s.arg);
    --depth_;
    afterStep();
}

// Advances the clock, then runs the due steps, starts what has become visible, passes on service
// events and last calls frame() on the visible components. Changes made by a step are thus seen by
// the frame() calls of the same frame.
void Engine::frame(Ticks dt) {
    now_ += dt;
    std::vector<Pending> due;
    // All due steps are taken out before the first one runs. A step that schedules itself again
    // without delay therefore runs once a frame and can't keep this loop going for ever.
    while (!queue_.empty() && queue_.front().due <= now_) {
        std::pop_heap(queue_.begin(), queue_.end(), later);
        due.push_back(queue_.back());
        queue_.pop_back();
    }
    for (const Pending& p : due) runPending(p);
    startVisible();
    for (std::size_t i = 0; i < instances_.size(); ++i) {
        Instance* inst = instances_[i].get();
        // Unlike frame() below, this does not ask whether the object is visible, so a component
        // that was started and then hidden still gets its service events. The slot is read anew in
        // each pass, because afterStep() may have replaced the instances.
        if (!inst || !inst->started || !inst->type->has(Call::ServiceEvents)) continue;
        ++depth_;
        inst->component->serviceEvents();
        --depth_;
        afterStep();
    }
    // Visibility is checked just before each call, so a component hidden by an earlier one in this
    // loop is left out in the same frame.
    for (std::size_t i = 0; i < instances_.size(); ++i) {
        Instance* inst = instances_[i].get();
        if (!inst || !inst->started || !inst->type->has(Call::Frame) || !isVisible(scene_->components[i].object))
            continue;
        ++depth_;
        inst->component->frame();
        --depth_;
        afterStep();
    }
}

// Reaches the started components that handle pausing, hidden ones included. It does not stop the
// clock: time stands still only if frame() is not called.
void Engine::setPaused(bool paused) {
    for (std::size_t i = 0; i < instances_.size(); ++i) {
        Instance* inst = instances_[i].get();
        if (!inst || !inst->started || !inst->type->has(Call::Paused)) continue;
        ++depth_;
        inst->component->paused(paused);
        --depth_;
        afterStep();
    }
}

// Runs a step at once, past the queue. False means there was no such instance or step and nothing
// ran. After afterStep() the instance may be gone, so nothing may use it from there on.
bool Engine::runStep(int instance, std::string_view step) {
    if (instance < 0 || instance >= static_cast<int>(instances_.size()) || !instances_[instance]) return false;
    Instance& inst = *instances_[instance];
    int index = inst.type->findStep(step);
    if (index < 0) return false;
    const StepInfo& s = inst.type->steps()[index];
    ++depth_;
    s.run(*inst.component, s.arg);
    --depth_;
    afterStep();
    return true;
}

// Lists each object before its children and siblings in scene order, except where raising changed
// it. Later objects are drawn over earlier ones. The list is kept until a raise, or the reset of a
// raised object, marks it as out of date.
const std::vector<int>& Engine::drawOrder() const {
    if (!orderDirty_) return order_;
    order_.clear();
    std::vector<int> roots;
    for (std::size_t i = 0; i < scene_->objects.size(); ++i)
        if (scene_->objects[i].parent < 0) roots.push_back(static_cast<int>(i));
    auto visit = [this](auto& self, const std::vector<int>& siblings) -> void {
        std::vector<int> raising;
        for (int k : siblings)
            if (scene_->objects[k].raiseWhenShown) raising.push_back(k);
        if (raising.empty()) {  // most are: no copy of the list
            for (int k : siblings) order_.push_back(k), self(self, scene_->objects[k].children);
            return;
        }
        // Raising siblings trade places only among themselves, and the others stay put. With
        // siblings A, R1, B, R2, where R1 was raised as 7 and R2 as 3, the result is A, R2, B, R1.
        // The stable sort leaves those not yet raised, all at 0, in scene order.
        std::stable_sort(raising.begin(), raising.end(),
                         [this](int a, int b) { return objects_[a].raisedAt < objects_[b].raisedAt; });
        std::vector<int> ordered = siblings;
        auto next = raising.begin();
        for (int& k : ordered)
            if (scene_->objects[k].raiseWhenShown) k = *next++;
        for (int k : ordered) {
            order_.push_back(k);
            self(self, scene_->objects[k].children);
        }
    };
    visit(visit, roots);
    orderDirty_ = false;
    return order_;
}

// The result is kept until revision_ or the drawing order changes, so a change to what is shown or
// where must raise revision_ to be seen. Callers get a reference to the kept list, which a later
// call may refill.
const std::vector<Engine::Placed>& Engine::visibleObjects() const {
    if (visibleRevision_ == revision_ && !orderDirty_) return visible_;
    const std::vector<int>& order = drawOrder();
    visible_.clear();
    // The order lists each object's subtree right after it, so a hidden
    // object's whole subtree is passed over at once.
    for (std::size_t k = 0; k < order.size();) {
        int i = order[k];
        const RtObject& o = objects_[i];
        if (!shown_[static_cast<std::size_t>(i)]) {
            k += static_cast<std::size_t>(subtreeSize_[i]);
            continue;
        }
        // A parent comes before its children in the order and was itself shown, so its canvas
        // position is already fresh here. With the parent at (100, 50) and an offset of (20, 5),
        // the child lands at (120, 55).
        auto& [x, y] = canvasAt_[i];
        x = o.x, y = o.y;
        if (int parent = parents_[static_cast<std::size_t>(i)]; parent >= 0)
            x += canvasAt_[parent].first, y += canvasAt_[parent].second;
        visible_.push_back({i, x, y});
        ++k;
    }
    visibleRevision_ = revision_;
    return visible_;
}

// Calls fn(object, its description, its state, x, y) for every visible
// object in drawing order, with its position on the canvas.
template <class Fn>
void Engine::forEachVisible(Fn fn) const {
    for (const Placed& p : visibleObjects()) fn(p.object, scene_->objects[p.object], objects_[p.object], p.x, p.y);
}

// Packs the shown flags from the given object on, one bit for each, the first in the highest bit
// of its byte. Hidden ancestors are not considered.
void Engine::appendShown(std::size_t from, std::string& out) const {
    std::size_t o = from;
    // Eight at a time, the first the highest bit: each is a byte 0 or 1.
    for (; o + 8 <= shown_.size(); o += 8) {
        // Relies on the first object's byte becoming the lowest of the number, as on little-endian
        // machines. With only the first object shown the product's top byte is 0x80, with only the
        // second it is 0x40.
        std::uint64_t eight;
        std::memcpy(&eight, &shown_[o], 8);
        // Each byte b is moved to bit 63 - b; no two land on one bit, so nothing carries.
        out += static_cast<char>((eight * 0x8040201008040201ull) >> 56);
    }
    unsigned char bits = 0;
    // What is left over fills the low bits of one last byte: of ten objects, the ninth shown and
    // the tenth hidden give binary 10, which is 2. This byte is added even when nothing is left,
    // and is then 0.
    for (; o < shown_.size(); ++o) {
        bits = static_cast<unsigned char>(bits << 1 | (shown_[o] ? 1 : 0));
    }
    out += static_cast<char>(bits);
}

// Writes the index, x and y of each object that stands away from its starting place, in the
// machine's own byte order. As moved_ is sorted, the same positions give the same bytes in
// whatever order the objects moved.
void Engine::appendMoved(std::string& out) const {
    for (int o : moved_) {
        const RtObject& r = objects_[o];
        const Shape& d = shapes_[static_cast<std::size_t>(o)];
        if (r.x == d.x && r.y == d.y) continue;
        std::uint32_t index = static_cast<std::uint32_t>(o);
        out.append(reinterpret_cast<const char*>(&index), sizeof index);
        out.append(reinterpret_cast<const char*>(&r.x), sizeof r.x);
        out.append(reinterpret_cast<const char*>(&r.y), sizeof r.y);
    }
}

// Finds the controls that a tap on their centre would reach, and returns them by object index, not
// in drawing order. A control whose centre is covered is left out, even if hitTest() could still
// reach one of its corners.
std::vector<int> Engine::controlsOnTop() const {
    // The objects that take taps, visible, topmost last, with their rectangles.
    struct Taker {
        int object;
        float x, y, w, h;
    };
    std::vector<Taker> takers;
    for (const Placed& p : visibleObjects()) {
        const Shape& d = shapes_[static_cast<std::size_t>(p.object)];
        if (d.takesTaps) takers.push_back({p.object, p.x, p.y, d.w, d.h});
    }
    std::vector<int> out;
    for (std::size_t k = 0; k < takers.size(); ++k) {
        const Taker& t = takers[k];
        if (!shapes_[static_cast<std::size_t>(t.object)].control) continue;
        float cx = t.x + t.w / 2, cy = t.y + t.h / 2;
        if (cx < 0 || cy < 0 || cx >= kCanvasWidth || cy >= kCanvasHeight) continue;
        bool onTop = true;
        // Only takers later in the list are drawn over this one, so only they can cover it. One
        // cover is enough to end the search.
        for (std::size_t j = k + 1; j < takers.size() && onTop; ++j) {
            const Taker& u = takers[j];
            if (cx >= u.x && cx < u.x + u.w && cy >= u.y && cy < u.y + u.h) onTop = false;
        }
        if (onTop) out.push_back(t.object);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Walks from the topmost object down and returns the first that takes taps, which may be one that
// only blocks them. The right and lower edges are outside: with x 100 and width 50 it takes 100 up
// to just below 150.
int Engine::hitTest(float x, float y) const {
    const std::vector<Placed>& shown = visibleObjects();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        const Shape& d = shapes_[static_cast<std::size_t>(it->object)];
        if (d.takesTaps && x >= it->x && x < it->x + d.w && y >= it->y && y < it->y + d.h) return it->object;
    }
    return -1;
}

// Returns the object that was hit, even if it has nothing bound to it, and -1 if the tap met none.
// On a slider the tap moves the value to that place.
int Engine::tap(float x, float y) {
    int hit = hitTest(x, y);
    if (hit < 0) return -1;
    const ObjectDesc& d = scene_->objects[hit];
    if (d.slider) {
        slideTo(hit, x);
        return hit;
    }
    // Copy the bindings first: a step may rebuild the scene under us.
    std::vector<std::pair<int, std::string>> steps;
    for (const StepRef& s : d.control) steps.emplace_back(findInstance(s.component), s.step);
    // The instance numbers stay good if one of the steps reloads the scene, and runStep() looks
    // into the slot afresh each time.
    for (auto& [inst, step] : steps) runStep(inst, step);
    return hit;
}

bool Engine::slideTo(int object, float x) {
    if (object < 0 || object >= static_cast<int>(objects_.size()) || !scene_->objects[object].slider) return false;
    const ObjectDesc& d = scene_->objects[object];
    float left = absolutePosition(object).first;
    // The place along the track becomes a share of the range. With the left edge at 100, width 200
    // and x 150 the share is 0.25, which on a range from -80 to 0 gives -60. Beyond the ends the
    // share stays at 0 or 1.
    float t = d.w > 0 ? std::clamp((x - left) / d.w, 0.f, 1.f) : 0;
    return slide(object, d.slider->min + t * (d.slider->max - d.slider->min));
}

// The value is clamped and stored before the component is looked up, so the slider moves even when
// nothing answers it. True means that the component's step ran as well.
bool Engine::slide(int object, float value) {
    if (object < 0 || object >= static_cast<int>(objects_.size()) || !scene_->objects[object].slider) return false;
    const SliderDesc& s = *scene_->objects[object].slider;
    value = std::clamp(value, s.min, s.max);
    touch(static_cast<std::size_t>(object));
    objects_[object].slider = value;
    ++revision_;
    int inst = findInstance(s.runs.component);
    if (inst < 0 || !instances_[inst]) return false;
    const ValueStepInfo* step = instances_[inst]->type->findValueStep(s.runs.step);
    if (!step) return false;
    ++depth_;
    step->run(*instances_[inst]->component, value);
    --depth_;
    afterStep();
    return true;
}

int Engine::findObject(std::string_view name) const {
    auto it = objectIndex_.find(name);
    return it == objectIndex_.end() ? -1 : it->second;
}

// Returns the index of the first component of that name, or -1. The index is fixed by the scene
// and says nothing about whether the slot holds a live component.
int Engine::findInstance(std::string_view name) const {
    for (std::size_t i = 0; i < scene_->components.size(); ++i)
        if (scene_->components[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string& Engine::instanceName(int instance) const { return scene_->components[instance].name; }
const ComponentType& Engine::instanceType(int instance) const {
    return *registry_.find(scene_->components[instance].type);
}
Component& Engine::instance(int instance) { return *instances_[instance]->component; }
int Engine::instanceObject(int instance) const { return scene_->components[instance].object; }

bool Engine::isShown(int object) const { return shown_[static_cast<std::size_t>(object)]; }

// Needs the object and all its ancestors to be shown. A negative index has no chain to check and
// counts as visible.
bool Engine::isVisible(int object) const {
    for (int o = object; o >= 0; o = parents_[static_cast<std::size_t>(o)])
        if (!shown_[static_cast<std::size_t>(o)]) return false;
    return true;
}

std::pair<float, float> Engine::position(int object) const { return {objects_[object].x, objects_[object].y}; }

// Adds up the offsets along the parents instead of reading canvasAt_, which is refreshed only for
// visible objects. This one is right for hidden objects too.
std::pair<float, float> Engine::absolutePosition(int object) const {
    float x = 0, y = 0;
    for (int o = object; o >= 0; o = parents_[static_cast<std::size_t>(o)]) {
        x += objects_[o].x;
        y += objects_[o].y;
    }
    return {x, y};
}

const std::string& Engine::text(int object) const {
    static const std::string none;
    return textIndex_[object] < 0 ? none : shownText(texts_[static_cast<std::size_t>(textIndex_[object])]);
}

// The text itself is the key into the current language's table, and one without an entry is
// returned unchanged. The result may be a reference to the argument, so the argument must outlive
// its use.
const std::string& Engine::shownText(const std::string& text) const {
    if (scene_->languages.empty()) return text;
    const auto& texts = scene_->languages[static_cast<std::size_t>(language_)].texts;
    auto it = texts.find(text);
    return it == texts.end() ? text : it->second;
}

const std::map<std::string, std::string>* Engine::texts() const {
    return scene_->languages.empty() ? nullptr : &scene_->languages[static_cast<std::size_t>(language_)].texts;
}

const std::string& Engine::language() const {
    static const std::string none;
    return scene_->languages.empty() ? none : scene_->languages[static_cast<std::size_t>(language_)].code;
}

// An unknown code changes nothing and gives false. Choosing the language already in use gives true
// without raising revision_.
bool Engine::setLanguage(std::string_view code) {
    for (std::size_t l = 0; l < scene_->languages.size(); ++l)
        if (scene_->languages[l].code == code) {
            if (language_ != static_cast<int>(l)) ++revision_;
            language_ = static_cast<int>(l);
            return true;
        }
    return false;
}

// Lists the pictures needed in the current language, leaving out the twins of the others. If
// picture 2 stands in for 1 in one language, that language gives {0, 2} and one without the
// translation gives {0, 1}.
std::vector<int> Engine::languagePictures() const {
    std::size_t n = scene_->pictures.size();
    std::vector<char> twin(n, 0), drawn(n, 0);
    for (const std::vector<int>& t : twins_)
        for (std::size_t p = 0; p < n; ++p)
            if (t[p] != static_cast<int>(p)) twin[static_cast<std::size_t>(t[p])] = 1;
    for (std::size_t p = 0; p < n; ++p)
        if (!twin[p]) drawn[twins_.empty() ? p : static_cast<std::size_t>(twins_[language_][p])] = 1;
    std::vector<int> out;
    for (std::size_t p = 0; p < n; ++p)
        if (drawn[p]) out.push_back(static_cast<int>(p));
    return out;
}
// Gives the scene's own picture, before any swap for the language, or -1 for none.
int Engine::picture(int object) const { return objects_[object].picture; }
float Engine::sliderValue(int object) const { return objects_[object].slider; }

std::optional<float> Engine::mixerParameter(std::string_view name) const {
    for (const auto& [n, v] : mixer_)
        if (n == name) return v;
    return std::nullopt;
}

// Turns the visible objects into items in drawing order, leaving out those wholly off the canvas,
// without size or with nothing to draw. Items point at texts held by the engine and the scene, so
// a list should be used before the engine changes again.
std::vector<DrawItem> Engine::drawList() const {
    std::vector<DrawItem> items;
    forEachVisible([&](int i, const ObjectDesc& d, const RtObject& o, float x, float y) {
        bool onCanvas = x < kCanvasWidth && y < kCanvasHeight && x + d.w > 0 && y + d.h > 0;
        bool drawsSomething = o.picture >= 0 || d.colour || d.text;
        if (!onCanvas || !drawsSomething || d.w <= 0 || d.h <= 0) return;
        // The swap happens only here, and -1 must be caught first because it can't index the
        // language's row.
        int picture = o.picture < 0 || twins_.empty() ? o.picture : twins_[language_][o.picture];
        items.push_back({static_cast<int>(i), x, y, d.w, d.h, picture, o.colour, o.picture < 0 && d.colour.has_value(),
                         d.text ? &*d.text : nullptr,
                         d.text ? &shownText(texts_[static_cast<std::size_t>(textIndex_[i])]) : nullptr});
        if (d.slider && !d.slider->knob.empty()) {
            const SliderDesc& sl = *d.slider;
            // The knob is a square as high as the track and travels the width less its own size,
            // so it stays inside. On a track at x 10, 300 wide and 40 high, the middle value puts
            // it at 10 + 0.5 * 260 = 140.
            float t = (o.slider - sl.min) / (sl.max - sl.min);
            int knob = int(std::lower_bound(scene_->pictures.begin(), scene_->pictures.end(), sl.knob) -
                           scene_->pictures.begin());
            // The knob draws whole, whatever the track's own colour.
            items.push_back(
                {static_cast<int>(i), x + t * (d.w - d.h), y, d.h, d.h, knob, Colour{}, false, nullptr, nullptr});
        }
    });
    return items;
}

// Returns objects with music in scene order, not drawing order, and only while they and all their
// ancestors are shown.
std::vector<int> Engine::visibleMusic() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (!scene_->objects[i].music.empty() && isVisible(static_cast<int>(i))) out.push_back(static_cast<int>(i));
    return out;
}

}  // namespace torii
