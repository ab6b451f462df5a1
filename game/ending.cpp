// The ending: the music changes, the way out, the messages, the review prompt
// and the last screen, at fixed times from the press on the exit.
#include "game/item.h"
#include "game/item_steps.h"
#include "game/timed_steps.h"

namespace torii::game {

namespace {
using I = Item;

// clang-format off
constexpr TimedStep<Item> kEndingSteps[] = {
//   step               changes (in order)                                                           cue      next     after
    {"PushButtonClear", {hide(&I::InterstiAd), hide(&I::OpBGM), show(&I::EndBGM), show(&I::WhiteOp)}, nullptr, "EZezi", 1.4_s},
    {"EZezi",           {show(&I::EndZezi)},                                                         nullptr, "EWOwa", 2.6_s},
    {"EWOwa",           {hide(&I::WhiteOp)},                                                         nullptr, "ESac",  3_s},
    {"ESac",            {show(&I::Succes)},                                                          nullptr, "ECon",  3_s},
    {"ECon",            {show(&I::Congra)},                                                          nullptr, "EBa",   4_s},
    {"EBa",             {show(&I::ReviewG)},                                                         nullptr, "BaOp",  2_s},
    {"BaOp",            {show(&I::BackG)}},
};
// clang-format on
static_assert(chainsAreClosed<Item>(kEndingSteps));

void endingStep(Component& self, std::size_t k) { runTimed(static_cast<Item&>(self), kEndingSteps[k]); }

}  // namespace

void addEndingSteps(StepList& steps) { addRowSteps(steps, kEndingSteps, &endingStep); }

}  // namespace torii::game
