// Timed sequences written as tables: each row is one step with its stage
// changes, its cue and the step it schedules next. Any component runs its
// rows through runTimed; the title, the story's scenes, the locks' openings,
// the menu and the ending are all such tables.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "stage/component.h"
#include "walls/show_wall.h"

namespace torii::game {

// A delay in exact tenths of a second, written 1.5_s: the game's delays are
// all whole tenths, so none of them is rounded on the way to ticks.
struct Tenths {
    int value = 0;
    constexpr double seconds() const { return value / 10.0; }
    friend constexpr bool operator==(Tenths, Tenths) = default;
    friend constexpr Tenths operator+(Tenths a, Tenths b) { return {a.value + b.value}; }
};

consteval Tenths operator""_s(long double seconds) {
    long double tenths = seconds * 10;
    auto whole = static_cast<int>(tenths + 0.5L);
    long double off = tenths - whole;
    if (off > 1e-6L || off < -1e-6L) throw "a delay must be a whole number of tenths of a second";
    return {whole};
}
consteval Tenths operator""_s(unsigned long long seconds) { return {static_cast<int>(seconds * 10)}; }

// One stage change of a step: show or hide one object, or swap in a lock
// (hide its inert twin, show the working lock).
template <class Owner>
struct Change {
    enum class Op : std::uint8_t { None, Show, Hide, Swap };
    Op op = Op::None;
    StageObject Owner::*object = nullptr;
    StageObject Owner::*swapIn = nullptr;
};

template <class Owner>
constexpr Change<Owner> show(StageObject Owner::*object) {
    return {Change<Owner>::Op::Show, object};
}
template <class Owner>
constexpr Change<Owner> hide(StageObject Owner::*object) {
    return {Change<Owner>::Op::Hide, object};
}
template <class Owner>
constexpr Change<Owner> swap(StageObject Owner::*twin, StageObject Owner::*lock) {
    return {Change<Owner>::Op::Swap, twin, lock};
}

template <class Owner, std::size_t N>
using Changes = std::array<Change<Owner>, N>;

template <class Owner, std::size_t N>
void apply(Owner& owner, const Changes<Owner, N>& changes) {
    Stage& stage = owner.stage();
    for (const Change<Owner>& c : changes) switch (c.op) {
            case Change<Owner>::Op::None: break;
            case Change<Owner>::Op::Show: stage.setShown(owner.*c.object, true); break;
            case Change<Owner>::Op::Hide: stage.setShown(owner.*c.object, false); break;
            case Change<Owner>::Op::Swap:
                stage.setShown(owner.*c.object, false);
                stage.setShown(owner.*c.swapIn, true);
                break;
        }
}

// A step runs its changes in order, moves the owner's panel to `wall` (when
// it has one; only owners with a `panelWalls` field move it), runs `also` (a hand-over, a call), schedules `next` after
// `after`, then plays its cue.
template <class Owner>
struct TimedStep {
    std::string_view step;
    Changes<Owner, 6> changes = {};
    SoundClip Owner::*cue = nullptr;
    std::string_view next = {};
    Tenths after = {};
    int wall = -1;
    void (*also)(Owner&) = nullptr;
};

template <class Owner>
void runTimed(Owner& owner, const TimedStep<Owner>& row) {
    apply(owner, row.changes);
    if constexpr (requires { owner.panelWalls; })
        if (row.wall >= 0) walls::showWall(owner.stage(), owner.panelWalls, row.wall);
    if (row.also) row.also(owner);
    if (!row.next.empty()) owner.stage().scheduleStep(row.next, row.after.seconds());
    if (row.cue) owner.stage().playCue(owner.*row.cue);
}

// The index of the row of that step, or -1. (An index rather than a pointer:
// the sanitizers' checks keep a pointer comparison out of constant expressions.)
template <class Owner>
constexpr std::ptrdiff_t rowOf(std::span<const TimedStep<Owner>> rows, std::string_view step) {
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (rows[k].step == step) return static_cast<std::ptrdiff_t>(k);
    return -1;
}

// Every `next` names a row of the same table, and no step is listed twice.
template <class Owner>
constexpr bool chainsAreClosed(std::span<const TimedStep<Owner>> rows) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (!rows[k].next.empty() && rowOf(rows, rows[k].next) < 0) return false;
        if (rowOf(rows, rows[k].step) != static_cast<std::ptrdiff_t>(k)) return false;
    }
    return true;
}

}  // namespace torii::game
