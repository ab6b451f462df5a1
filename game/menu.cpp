// The in-game menu, the sound panel, and the way home: panels as timed rows
// with no next step, and the return to the title through a rebuild.
#include "game/item.h"
#include "game/item_steps.h"
#include "game/timed_steps.h"

namespace torii::game {

namespace {
using I = Item;

void backToTheTitle(Item& item) { item.stage().reloadScene("Temple"); }

// clang-format off
constexpr TimedStep<Item> kMenuSteps[] = {
//   step                 changes (in order)                          cue        next    after
    {"PushButtonMenu",    {show(&I::MenuG), hide(&I::InterstiAd)},    &I::se10},
    {"PushButtonMenuF",   {hide(&I::MenuG), show(&I::InterstiAd)},    &I::se3},
    {"PushButtonSound",   {hide(&I::MenuG), show(&I::SoundB)},        &I::se10},
    {"PushButtonSoundF",  {show(&I::MenuG), hide(&I::SoundB)},        &I::se3},
    {"PushButtonHome",    {hide(&I::MenuG), show(&I::HomeB)},         &I::se10},
    {"PushButtonHomeF",   {show(&I::MenuG), hide(&I::HomeB)},         &I::se3},
    {"PushButtonSBack",   {show(&I::White)},                          nullptr,   "TitB", 1.5_s},
    {"TitB",              {},                                         nullptr,   {},     {},    -1, &backToTheTitle},
};
// clang-format on
static_assert(chainsAreClosed<Item>(kMenuSteps));

void menuStep(Component& self, std::size_t k) { runTimed(static_cast<Item&>(self), kMenuSteps[k]); }

}  // namespace

void addMenuSteps(StepList& steps) { addRowSteps(steps, kMenuSteps, &menuStep); }

}  // namespace torii::game
