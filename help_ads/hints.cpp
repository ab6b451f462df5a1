// The hint button and its panels: the offer while help is locked, the hint,
// and the answer; the texts of the present stage.
#include "help_ads/hints.h"

#include "game/saved_keys.h"

#include "game/item.h"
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
    {"PushButtonHintF",       {hide(&I::Hint), hide(&I::HintA), hide(&I::NoVideo), show(&I::MenuG)}, &I::se3},
    {"PushButtonAnwserKaku",  {show(&I::AnwserB)},                                       &I::se3},
    {"PushButtonAnwserKakuF", {hide(&I::AnwserB)},                                       &I::se3},
};
// clang-format on

void panel(Component& self, std::size_t k) { game::runTimed(static_cast<I&>(self), kPanels[k]); }

// Unlocked: the hint over the menu; locked: the offer of a video instead of the menu.
void hintButton(Component& self, std::size_t) {
    auto& item = static_cast<I&>(self);
    if (item.helpUnlocked()) {
        item.stage().setShown(item.Hint, true);
    } else {
        item.stage().setShown(item.HintA, true);
        item.stage().setShown(item.MenuG, false);
    }
    item.stage().playCue(item.se10);
}

void writeHint(Component& self, std::size_t) {
    auto& item = static_cast<I&>(self);
    item.stage().setText(item.text, hintKey(stageOf(item)));
}

void writeAnswer(Component& self, std::size_t) {
    auto& item = static_cast<I&>(self);
    item.stage().setText(item.textA, answerKey(stageOf(item)));
}

}  // namespace

namespace {
std::string numbered(const char* prefix, std::size_t s) {
    std::string n = std::to_string(s + 1);
    return prefix + (n.size() < 2 ? "0" + n : n);
}
}  // namespace

std::string hintKey(std::size_t s) { return numbered("hint.", s); }
std::string answerKey(std::size_t s) { return numbered("answer.", s); }
}  // namespace torii::help_ads

namespace torii::game {

namespace {
// Steps of the story that are not saved, by their flag's name.
constexpr std::pair<std::string_view, bool Item::*> kUnsavedMarks[] = {{"doesHaveTu", &Item::doesHaveTu}};

constexpr std::string_view markOf(bool Item::*flag) {
    if (std::string_view key = keyOf(flag); !key.empty()) return key;
    for (const auto& [name, f] : kUnsavedMarks)
        if (f == flag) return name;
    return {};
}

constexpr bool everyStageHasAMark() {
    for (const help_ads::HintStage& s : help_ads::kHintStages)
        if (s.done && markOf(s.done).empty()) return false;
    return true;
}
static_assert(everyStageHasAMark(), "a hint stage's step is neither saved nor named in kUnsavedMarks");
}  // namespace

void Item::progress(std::vector<std::pair<std::string_view, bool>>& out) const {
    for (const SavedKey& k : kSavedKeys) out.emplace_back(k.key, this->*k.flag);
    for (const auto& [name, flag] : kUnsavedMarks) out.emplace_back(name, this->*flag);
}

std::string_view Item::hintedProgress() const {
    bool Item::*done = help_ads::kHintStages[help_ads::stageOf(*this)].done;
    return done ? markOf(done) : std::string_view();
}

void addHintSteps(StepList& steps) {
    addRowSteps(steps, help_ads::kPanels, &help_ads::panel);
    steps.push_back({"PushButtonHintKaku", &help_ads::hintButton});
    steps.push_back({"PushButtonHint", &help_ads::writeHint});
    steps.push_back({"PushButtonAnswer", &help_ads::writeAnswer});
}

}  // namespace torii::game
