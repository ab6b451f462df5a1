// The hint button and its panels: the offer while help is locked, the hint,
// and the answer; the texts of the present stage.
#include "help_ads/hints.h"

#include "game/item_steps.h"
#include "game/timed_steps.h"

namespace torii::help_ads {

namespace {
using I = game::Item;
using game::hide;
using game::show;

// clang-format off
constexpr game::TimedStep<I> kPanels[] = {
//   step                     changes (in order)                                        cue
    {"PushButtonHintAF",      {hide(&I::HintA), show(&I::MenuG)},                        &I::se3},
    {"PushButtonHintF",       {hide(&I::Hint), hide(&I::HintA), show(&I::MenuG)},        &I::se3},
    {"PushButtonAnwserKaku",  {show(&I::AnwserB)},                                       &I::se3},
    {"PushButtonAnwserKakuF", {hide(&I::AnwserB)},                                       &I::se3},
};
// clang-format on

void panel(Component& self, std::size_t k) { game::runTimed(static_cast<I&>(self), kPanels[k]); }

// Unlocked: the hint over the menu; locked: the offer of a video instead of the menu.
void hintButton(Component& self, std::size_t) {
    auto& item = static_cast<I&>(self);
    if (item.i == 1) {
        item.stage().setShown(item.Hint, true);
    } else {
        item.stage().setShown(item.HintA, true);
        item.stage().setShown(item.MenuG, false);
    }
    item.stage().playCue(item.se10);
}

void writeHint(Component& self, std::size_t) {
    auto& item = static_cast<I&>(self);
    item.stage().setText(item.text, kHintStages[stageOf(item)].hint);
}

void writeAnswer(Component& self, std::size_t) {
    auto& item = static_cast<I&>(self);
    item.stage().setText(item.textA, kHintStages[stageOf(item)].answerText());
}

}  // namespace
}  // namespace torii::help_ads

namespace torii::game {

void addHintSteps(StepList& steps) {
    addRowSteps(steps, help_ads::kPanels, &help_ads::panel);
    steps.push_back({"PushButtonHintKaku", &help_ads::hintButton});
    steps.push_back({"PushButtonHint", &help_ads::writeHint});
    steps.push_back({"PushButtonAnswer", &help_ads::writeAnswer});
}

}  // namespace torii::game
