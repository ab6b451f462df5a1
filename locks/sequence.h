// The sequence locks: buttons pressed in one fixed order. Each lock is a
// component with its own fields; the judging rule, the presses, the feedback
// and the opening are written once, over each lock's row.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "game/item.h"
#include "game/timed_steps.h"
#include "locks/cycling.h"

namespace torii::locks {

// The progress after a press of button `pressed` (an index into the lock's
// buttons), given the progress before: the length of the longest run of last
// presses that begins the order. A right answer thus opens whatever was
// pressed before it. The progress alone is enough to judge, since the last
// `progress` presses are the order's first ones and no longer run begins it.
constexpr int judge(std::span<const int> order, int progress, int pressed) {
    const int n = static_cast<int>(order.size());
    auto at = [&](int j) { return order[static_cast<std::size_t>(j)]; };
    for (int k = progress < n ? progress + 1 : n; k > 0; --k) {
        // The last k presses: the order's inputs progress-k+1 .. progress-1, then this one.
        bool begins = at(k - 1) == pressed;
        for (int j = 0; begins && j < k - 1; ++j) begins = at(progress - k + 1 + j) == at(j);
        if (begins) return k;
    }
    return 0;
}

template <class L>
struct SequenceButton {
    std::string_view handler;
    int L::*counter;
    StageObject L::*feedback;
    std::string_view hide;   // the step that hides the feedback again
    std::string_view means;  // the button in the answer's words
};

template <class L>
struct InertButton {
    std::string_view handler;
    StageObject L::*feedback;
    std::string_view hide;
};

template <class L, std::size_t Buttons, std::size_t Order, std::size_t Inert>
struct SequenceLockRow {
    std::string_view name;
    std::array<SequenceButton<L>, Buttons> buttons;
    std::array<int, Order> order;  // indices into buttons
    game::Tenths feedback;         // how long a press's feedback shows
    std::array<InertButton<L>, Inert> inert;
    game::TimedStep<L> solving;                 // what the solving press adds to a press
    std::array<game::TimedStep<L>, 2> opening;  // Syou, then Seikai
};

// The shape drawer: square, triangle, circle.
class KomeQ final : public Component {
public:
    static ComponentType type();
    std::vector<std::string_view> answerSteps() const override;
    bool closed() const override { return !stage().isShown(Op); }
    SoundClip se, se1, se2;
    StageObject Sika, Sanka, Maru, SikaF, SankaF, MaruF, White, Mae, Op;
    int S = 0, Sa = 0, M = 0;
};

// The frog drawer: four corner buttons.
class FrogQ final : public Component {
public:
    static ComponentType type();
    std::vector<std::string_view> answerSteps() const override;
    bool closed() const override { return !stage().isShown(Op); }
    SoundClip se, se1, se2;
    StageObject LUp, RUp, LDown, RDown, White, Mae, Op;
    int RU = 0, LU = 0, RD = 0, LD = 0;
};

// The shrine's two bells.
class SuzuQ final : public Component {
public:
    static ComponentType type();
    std::vector<std::string_view> answerSteps() const override;
    bool closed() const override { return !stage().isShown(Op); }
    StageObject panelWalls;
    SoundClip se, se1;
    StageObject Right, Left, RightF, LeftF, White, Mae, Op;
    ComponentRef<game::Item> item;
    int R = 0, L = 0;
};

namespace table {
using game::hide;
using game::show;
using game::operator""_s;

inline void ringTheBells(SuzuQ& lock) { lock.item->SuzuOn(); }

// clang-format off
inline constexpr SequenceLockRow<KomeQ, 3, 6, 3> kKomeQ = {
    "KomeQ",
    {{{"PushButtonS",  &KomeQ::S,  &KomeQ::Sika,  "SOn",  "□"},
      {"PushButtonSa", &KomeQ::Sa, &KomeQ::Sanka, "SaOn", "△"},
      {"PushButtonM",  &KomeQ::M,  &KomeQ::Maru,  "MOn",  "○"}}},
    {1, 2, 1, 0, 1, 2},  // triangle, circle, triangle, square, triangle, circle
    0.1_s,
    {{{"PushButtonSF",  &KomeQ::SikaF,  "SOnF"},
      {"PushButtonSaF", &KomeQ::SankaF, "SaOnF"},
      {"PushButtonMF",  &KomeQ::MaruF,  "MOnF"}}},
    {"", {show(&KomeQ::White)}, &KomeQ::se, "Syou", 2_s},
    {{{"Syou",   {show(&KomeQ::Mae)},                       &KomeQ::se1, "Seikai", 2_s},
      {"Seikai", {hide(&KomeQ::White), show(&KomeQ::Op)},   &KomeQ::se2}}},
};

inline constexpr SequenceLockRow<FrogQ, 4, 6, 0> kFrogQ = {
    "FrogQ",
    {{{"PushButtonLU", &FrogQ::LU, &FrogQ::LUp,   "LUOn", "左上"},
      {"PushButtonRU", &FrogQ::RU, &FrogQ::RUp,   "RUOn", "右上"},
      {"PushButtonLD", &FrogQ::LD, &FrogQ::LDown, "LDOn", "左下"},
      {"PushButtonRD", &FrogQ::RD, &FrogQ::RDown, "RDOn", "右下"}}},
    {2, 1, 0, 3, 2, 3},  // lower left, upper right, upper left, lower right, lower left, lower right
    0.1_s,
    {},
    {"", {show(&FrogQ::White)}, &FrogQ::se1, "Syou", 2_s},
    {{{"Syou",   {show(&FrogQ::Mae)},                       nullptr,     "Seikai", 2_s},
      {"Seikai", {hide(&FrogQ::White), show(&FrogQ::Op)},   &FrogQ::se2}}},
};

inline constexpr SequenceLockRow<SuzuQ, 2, 7, 2> kSuzuQ = {
    "SuzuQ",
    {{{"PushButtonL", &SuzuQ::L, &SuzuQ::Left,  "LOn", "左"},
      {"PushButtonR", &SuzuQ::R, &SuzuQ::Right, "ROn", "右"}}},
    {0, 0, 1, 0, 1, 1, 1},  // left, left, right, left, right, right, right
    0.5_s,
    {{{"PushButtonLeftF",  &SuzuQ::LeftF,  "LOnF"},
      {"PushButtonRightF", &SuzuQ::RightF, "ROnF"}}},
    {"", {show(&SuzuQ::Mae), show(&SuzuQ::White)}, &SuzuQ::se, "Syou", 2_s, -1, &ringTheBells},
    {{{"Syou",   {},                                        nullptr,     "Seikai", 2_s, storyMoveWall("SuzuQ")},
      {"Seikai", {hide(&SuzuQ::White), show(&SuzuQ::Op)},   &SuzuQ::se1}}},
};
// clang-format on
static_assert(storyMoveWall("SuzuQ") == 59);
}  // namespace table

using table::kFrogQ;
using table::kKomeQ;
using table::kSuzuQ;

}  // namespace torii::locks
