// The title, the new game with its confirmation, the opening pages, and the
// fade of a continue into play.
#include "game/item.h"
#include "game/item_steps.h"
#include "game/saved_keys.h"
#include "game/timed_steps.h"

namespace torii::game {

namespace {
using I = Item;

// clang-format off
constexpr TimedStep<Item> kTitleSteps[] = {
//   step                 changes (in order)                                                   cue        next      after
    {"TiOp",              {show(&I::EscapeR), show(&I::Anohimi), show(&I::StaIma), show(&I::ConIma)}},
    {"PushButtonGStart",  {show(&I::WhiteOp), hide(&I::Saisyo)},                               nullptr,   "Sta",    1.4_s},
    {"PushButtonSaisyoF", {hide(&I::Saisyo)}},
    {"Sta",               {hide(&I::Title), show(&I::SOpning)},                                nullptr,   "Ara",    2.6_s},
    {"Ara",               {show(&I::InterstiAd), hide(&I::WhiteOp)}},
    {"PushButtonOp",      {show(&I::WhiteOp)},                                                 nullptr,   "OpIti",  1.4_s},
    {"OpIti",             {show(&I::OpOne)},                                                   nullptr,   "OpHazi", 2.6_s},
    {"OpHazi",            {hide(&I::WhiteOp)},                                                 nullptr,   "OpNi",   3_s},
    {"OpNi",              {show(&I::OpTwo)},                                                   &I::se13,  "OpSan",  3_s},
    {"OpSan",             {show(&I::OpThree)},                                                 &I::se13,  "OpOwa",  3_s},
    {"OpOwa",             {show(&I::WhiteOp)},                                                 nullptr,   "SOpE",   1.4_s},
    {"SOpE",              {hide(&I::SOpning)},                                                 nullptr,   "TuSta",  2.6_s},
    {"TuSta",             {show(&I::AdBanner), hide(&I::WhiteOp)}},
    // Continue: every rebuild step that applies fades into play through these.
    {"Con",               {hide(&I::Title)},                                                   nullptr,   "ConH",   2.6_s},
    {"ConH",              {show(&I::InterstiAd), show(&I::AdBanner), hide(&I::WhiteOp)}},
};
// clang-format on
static_assert(chainsAreClosed<Item>(kTitleSteps));
constexpr std::ptrdiff_t kGStart = rowOf<Item>(kTitleSteps, "PushButtonGStart");
static_assert(kGStart >= 0);

void titleStep(Component& self, std::size_t k) { runTimed(static_cast<Item&>(self), kTitleSteps[k]); }

}  // namespace

// The new-game control runs LoadSaisyo first, so the flag tells whether a game
// was ever started on this device. It asks too whenever progress is saved,
// since a player whose first game began with continue never set the mark,
// and the yes deletes that game. With neither, it starts at once as the
// confirmation's yes does.
void Item::PushButtonGStartS() {
    if (doesHaveSaisyo || hasSavedProgress()) {
        show(Saisyo);
        return;
    }
    runTimed(*this, kTitleSteps[kGStart]);
    stage().store().save(keyOf(&Item::doesHaveSaisyo), true);
}

void addTitleSteps(StepList& steps) {
    steps.push_back(step<&Item::PushButtonGStartS>("PushButtonGStartS"));
    addRowSteps(steps, kTitleSteps, &titleStep);
}

}  // namespace torii::game
