// Timed sequences of the controller, written as tables: each row is one step
// with its stage changes, its cue and the step it schedules next.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "game/item.h"

namespace torii::game {

struct Change {
    bool show;
    StageObject Item::*object;
};

constexpr Change show(StageObject Item::*object) { return {true, object}; }
constexpr Change hide(StageObject Item::*object) { return {false, object}; }

// A step runs its changes in order, then schedules `next` after `after`
// seconds, then plays its cue.
struct TimedStep {
    std::string_view step;
    std::array<Change, 5> changes;  // unused entries stay empty
    SoundClip Item::*cue = nullptr;
    std::string_view next = {};
    double after = 0;
};

// Every table of timed steps the controller runs.
std::span<const TimedStep> titleSteps();

}  // namespace torii::game
