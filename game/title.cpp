// The title, the new game with its confirmation, and the opening pages.
#include "game/timed_steps.h"

namespace torii::game {

namespace {
using I = Item;

// clang-format off
constexpr TimedStep kTitleSteps[] = {
//   step                 changes (in order)                                                   cue        next      after
    {"TiOp",              {show(&I::EscapeR), show(&I::Anohimi), show(&I::StaIma), show(&I::ConIma)}},
    {"PushButtonGStart",  {show(&I::WhiteOp), hide(&I::Saisyo)},                               nullptr,   "Sta",    1.4},
    {"PushButtonSaisyoF", {hide(&I::Saisyo)}},
    {"Sta",               {hide(&I::Title), show(&I::SOpning)},                                nullptr,   "Ara",    2.6},
    {"Ara",               {show(&I::InterstiAd), hide(&I::WhiteOp)}},
    {"PushButtonOp",      {show(&I::WhiteOp)},                                                 nullptr,   "OpIti",  1.4},
    {"OpIti",             {show(&I::OpOne)},                                                   nullptr,   "OpHazi", 2.6},
    {"OpHazi",            {hide(&I::WhiteOp)},                                                 nullptr,   "OpNi",   3.0},
    {"OpNi",              {show(&I::OpTwo)},                                                   &I::se13,  "OpSan",  3.0},
    {"OpSan",             {show(&I::OpThree)},                                                 &I::se13,  "OpOwa",  3.0},
    {"OpOwa",             {show(&I::WhiteOp)},                                                 nullptr,   "SOpE",   1.4},
    {"SOpE",              {hide(&I::SOpning)},                                                 nullptr,   "TuSta",  2.6},
    {"TuSta",             {show(&I::AdBanner), hide(&I::WhiteOp)}},
};
// clang-format on

}  // namespace

std::span<const TimedStep> titleSteps() { return kTitleSteps; }

// The new-game control runs LoadSaisyo first, so the flag tells whether a game
// was ever started on this device.
void Item::PushButtonGStartS() {
    if (doesHaveSaisyo) {
        show(Saisyo);
        return;
    }
    show(WhiteOp);
    schedule("Sta", 1.4);
    stage().store().save("doesHaveSaisyo", true);
}

}  // namespace torii::game
