// The component life cycle and the tables through which the scene description
// reaches a component's fields and steps by name.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "stage/handles.h"
#include "stage/save_store.h"
#include "stage/stage.h"

namespace torii {

// A game component. The engine calls created() once the scene has assigned
// every field, started() before the first frame in which its object is
// visible, serviceEvents() in every later frame whether its object is visible
// or not, then frame() while its object is visible, and destroyed() when the
// scene is torn down. A host runs no frames while
// nothing changes and no step is due, so a frame() that acts by itself
// changes the stage or schedules a step.
class Component {
public:
    virtual ~Component() = default;
    virtual void created() {}
    virtual void started() {}
    virtual void frame() {}
    // Hands over what the advertising services reported since the last frame.
    // A service reports whatever the player is looking at, so its events must
    // not wait for the component's object to be shown again (an interstitial
    // closes while the menu hides its object, and the next must be loaded).
    virtual void serviceEvents() {}
    virtual void destroyed() {}
    // The app was sent to the background (true) or came back (false).
    virtual void paused(bool) {}

    // For the tools that prove the game can be finished (`torii solve`); a
    // component tells what only it knows, and nothing of this changes it.
    // The steps of this component that, each run by tapping a control bound
    // to it, solve its puzzle from where it stands now; none when it is no
    // puzzle or is solved.
    virtual std::vector<std::string_view> answerSteps() const { return {}; }
    // Whether it is a lock not yet open: while it is, the solver proves that
    // an object that shows its clue (the scene's `clues`) can still be seen.
    virtual bool closed() const { return false; }
    // The marks of progress it keeps, by name, with their values.
    virtual void progress(std::vector<std::pair<std::string_view, bool>>&) const {}
    // The mark the help points to now; empty when it points to none.
    virtual std::string_view hintedProgress() const { return {}; }
    // Whether the player holds nothing ready in this component's keeping (an
    // item selected for use is held); a player at rest walks freely.
    virtual bool atRest() const { return true; }
    // When it is not at rest: the steps that act on what the player holds
    // (an item's uses, what it combines with, its own view); any other tap
    // does what it does with empty hands. False when it cannot tell.
    virtual bool heldSteps(std::vector<std::string_view>&) const { return false; }
    // For the monkey (`torii monkey`), which asks after every tap while the
    // component's object is visible: what is wrong with its own state now, in
    // words that name what is wrong; empty when nothing is.
    virtual std::string inconsistency() const { return {}; }

    void attach(Stage& stage) { stage_ = &stage; }
    // The platform, bound to this component: table runners reach it from outside.
    Stage& stage() const { return *stage_; }

protected:
    void show(StageObject object) const { stage_->setShown(object, true); }
    void hide(StageObject object) const { stage_->setShown(object, false); }
    void cue(SoundClip clip) const { stage_->playCue(clip); }
    void schedule(std::string_view step, double seconds) const { stage_->scheduleStep(step, seconds); }

private:
    Stage* stage_ = nullptr;
};

// A reference to another component of the scene, assigned by instance name.
// The engine assigns it through the untyped base.
struct ComponentRefBase {
    Component* target = nullptr;
};

template <class T>
struct ComponentRef : ComponentRefBase {
    T& operator*() const { return static_cast<T&>(*target); }
    T* operator->() const { return static_cast<T*>(target); }
};

enum class FieldKind {
    Object,
    Clip,
    Picture,
    Text,
    Bool,
    Int,
    Float,
    String,
    IntArray,
    ObjectArray,
    PictureArray,
    Ref,
    Notification
};

// An editor-configured list of steps, of any components, that a component
// raises: the scene names them ("Item.Step"); raising runs them in order.
struct Notification {
    struct Receiver {
        int instance;
        std::string step;
    };
    std::vector<Receiver> receivers;
};

struct FieldInfo {
    std::string_view name;
    FieldKind kind;
    void* (*address)(Component&);
    std::size_t length = 0;    // arrays: the fixed number of entries
    std::string_view refType;  // Ref: the component type it must name
};

using StepFn = void (*)(Component&, std::size_t arg);
using ValueStepFn = void (*)(Component&, float value);

// A parameterless step. Steps written by hand ignore arg; steps generated
// from a table row use it as the row's index.
struct StepInfo {
    std::string_view name;
    StepFn run;
    std::size_t arg = 0;
};

// A step that takes the value of a slider control.
struct ValueStepInfo {
    std::string_view name;
    ValueStepFn run;
};

namespace detail {
template <class M>
struct MemberTraits;
template <class C, class T>
struct MemberTraits<T C::*> {
    using Class = C;
    using Type = T;
};

template <FieldKind K, std::size_t N = 0>
struct Kind {
    static constexpr FieldKind kind = K;
    static constexpr std::size_t length = N;
};
template <class T>
struct KindOf;
template <>
struct KindOf<StageObject> : Kind<FieldKind::Object> {};
template <>
struct KindOf<SoundClip> : Kind<FieldKind::Clip> {};
template <>
struct KindOf<Picture> : Kind<FieldKind::Picture> {};
template <>
struct KindOf<TextBox> : Kind<FieldKind::Text> {};
template <>
struct KindOf<bool> : Kind<FieldKind::Bool> {};
template <>
struct KindOf<int> : Kind<FieldKind::Int> {};
template <>
struct KindOf<float> : Kind<FieldKind::Float> {};
template <>
struct KindOf<std::string> : Kind<FieldKind::String> {};
template <std::size_t N>
struct KindOf<std::array<int, N>> : Kind<FieldKind::IntArray, N> {};
template <std::size_t N>
struct KindOf<std::array<StageObject, N>> : Kind<FieldKind::ObjectArray, N> {};
template <std::size_t N>
struct KindOf<std::array<Picture, N>> : Kind<FieldKind::PictureArray, N> {};
template <class T>
struct KindOf<ComponentRef<T>> : Kind<FieldKind::Ref> {};
template <>
struct KindOf<Notification> : Kind<FieldKind::Notification> {};

template <auto Member>
void* fieldAddress(Component& c) {
    using Class = typename MemberTraits<decltype(Member)>::Class;
    return &(static_cast<Class&>(c).*Member);
}

template <auto Fn>
void callStep(Component& c, std::size_t) {
    using Class = typename MemberTraits<decltype(Fn)>::Class;
    (static_cast<Class&>(c).*Fn)();
}

template <auto Fn>
void callValueStep(Component& c, float value) {
    using Class = typename MemberTraits<decltype(Fn)>::Class;
    (static_cast<Class&>(c).*Fn)(value);
}

template <class T>
struct RefTarget {
    static constexpr std::string_view name{};
};
template <class T>
struct RefTarget<ComponentRef<T>> {
    static constexpr std::string_view name = T::kTypeName;
};
}  // namespace detail

template <auto Member>
FieldInfo field(std::string_view name) {
    using Type = typename detail::MemberTraits<decltype(Member)>::Type;
    return {name, detail::KindOf<Type>::kind, &detail::fieldAddress<Member>, detail::KindOf<Type>::length,
            detail::RefTarget<Type>::name};
}

template <auto Fn>
StepInfo step(std::string_view name) {
    return {name, &detail::callStep<Fn>};
}

template <auto Fn>
ValueStepInfo valueStep(std::string_view name) {
    return {name, &detail::callValueStep<Fn>};
}

// Names the class of a component type: `of<Item>()`.
template <class T>
struct Of {};
template <class T>
constexpr Of<T> of() {
    return {};
}

// The calls of Component that a class may have its own of; one it has not
// does nothing, so whoever calls many components at a time (every frame, or
// a tool after every tap) passes over those without it.
enum class Call : unsigned {
    Frame = 1u << 0,
    ServiceEvents = 1u << 1,
    Paused = 1u << 2,
    AnswerSteps = 1u << 3,
    Closed = 1u << 4,
    Progress = 1u << 5,
    HintedProgress = 1u << 6,
    AtRest = 1u << 7,
    Inconsistency = 1u << 8,
};

namespace detail {
// Whether T (or a class between it and Component) declares the call: &T::f
// then names that class's function, not Component's.
template <class T>
constexpr unsigned ownCalls() {
    unsigned own = 0;
    auto add = [&](bool declared, Call c) {
        if (declared) own |= static_cast<unsigned>(c);
    };
    add(!std::is_same_v<decltype(&T::frame), void (Component::*)()>, Call::Frame);
    add(!std::is_same_v<decltype(&T::serviceEvents), void (Component::*)()>, Call::ServiceEvents);
    add(!std::is_same_v<decltype(&T::paused), void (Component::*)(bool)>, Call::Paused);
    add(!std::is_same_v<decltype(&T::answerSteps), std::vector<std::string_view> (Component::*)() const>,
        Call::AnswerSteps);
    add(!std::is_same_v<decltype(&T::closed), bool (Component::*)() const>, Call::Closed);
    add(!std::is_same_v<decltype(&T::progress),
                        void (Component::*)(std::vector<std::pair<std::string_view, bool>>&) const>,
        Call::Progress);
    add(!std::is_same_v<decltype(&T::hintedProgress), std::string_view (Component::*)() const>, Call::HintedProgress);
    add(!std::is_same_v<decltype(&T::atRest), bool (Component::*)() const>, Call::AtRest);
    add(!std::is_same_v<decltype(&T::inconsistency), std::string (Component::*)() const>, Call::Inconsistency);
    return own;
}
}  // namespace detail

// Everything the engine knows of one kind of component.
class ComponentType {
public:
    ComponentType(std::string_view name, std::function<std::unique_ptr<Component>()> create,
                  std::vector<FieldInfo> fields, std::vector<StepInfo> steps,
                  std::vector<ValueStepInfo> valueSteps = {});
    // A type made by default construction; its state can be copied when the
    // class can be copied (see stage/game_state.h).
    template <class T>
    ComponentType(std::string_view name, Of<T>, std::vector<FieldInfo> fields, std::vector<StepInfo> steps,
                  std::vector<ValueStepInfo> valueSteps = {})
        : ComponentType(
              name, [] { return std::make_unique<T>(); }, std::move(fields), std::move(steps), std::move(valueSteps)) {
        own_ = detail::ownCalls<T>();
        if constexpr (std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T>) {
            static_assert(alignof(T) <= alignof(std::max_align_t));
            stateSize_ = sizeof(T);
            copy_ = [](void* at, const Component& c) -> Component* { return new (at) T(static_cast<const T&>(c)); };
            clone_ = [](const Component& c) -> std::unique_ptr<Component> {
                return std::make_unique<T>(static_cast<const T&>(c));
            };
            assign_ = [](Component& to, const Component& from) { static_cast<T&>(to) = static_cast<const T&>(from); };
        }
    }

    std::string_view name() const { return name_; }
    // Whether its class has its own of the call (a type made from a bare
    // create function is taken to have them all).
    bool has(Call c) const { return (own_ & static_cast<unsigned>(c)) != 0; }
    std::unique_ptr<Component> create() const { return create_(); }
    // Whether a component's state can be copied, and the copying; a type
    // without it holds only the handles of services.
    bool copiesState() const { return copy_ != nullptr; }
    // The room a copy takes, and the copying into room of that size (aligned
    // as std::max_align_t), so that many copies can share one block; the
    // copy is ended by calling its destructor.
    std::size_t stateSize() const { return stateSize_; }
    Component* copyStateInto(void* at, const Component& c) const { return copy_(at, c); }
    void assignState(Component& to, const Component& from) const { assign_(to, from); }
    std::unique_ptr<Component> clone(const Component& c) const { return clone_(c); }
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const std::vector<StepInfo>& steps() const { return steps_; }
    const std::vector<ValueStepInfo>& valueSteps() const { return valueSteps_; }

    // Index into steps(), or -1.
    int findStep(std::string_view step) const;
    const FieldInfo* findField(std::string_view field) const;
    const ValueStepInfo* findValueStep(std::string_view step) const;

private:
    std::string name_;
    std::function<std::unique_ptr<Component>()> create_;
    unsigned own_ = ~0u;
    std::size_t stateSize_ = 0;
    Component* (*copy_)(void*, const Component&) = nullptr;
    void (*assign_)(Component&, const Component&) = nullptr;
    std::unique_ptr<Component> (*clone_)(const Component&) = nullptr;
    std::vector<FieldInfo> fields_;
    std::vector<StepInfo> steps_;
    std::vector<ValueStepInfo> valueSteps_;
    std::unordered_map<std::string_view, int> stepIndex_;
};

class ComponentRegistry {
public:
    // Fails loudly on a duplicate type or a type with two steps or fields of
    // one name: those are programming errors, never scene errors.
    void add(ComponentType type);
    const ComponentType* find(std::string_view name) const;

    // The keys the game's steps save, declared with its components, so that
    // a host can tell a key of the game from a typing error without naming
    // any. A key must be one every store takes (isStorableKey).
    void addSavedKey(std::string_view key);
    bool savesKey(std::string_view key) const;
    const std::vector<std::string>& savedKeys() const { return savedKeys_; }  // in the order declared

private:
    std::vector<std::unique_ptr<ComponentType>> types_;
    std::vector<std::string> savedKeys_;
};

}  // namespace torii
