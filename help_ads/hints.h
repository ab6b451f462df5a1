// Hints and answers: the stage of the game is the first step of the solution,
// in the table's order, that the player has not done yet. 37 stages name the
// flag of that step; the 38th comes when all are done.
#pragma once

#include <cstddef>
#include <string>

#include "game/item.h"

namespace torii::help_ads {

// A stage's hint and answer are texts of the scene, "hint.01" and
// "answer.01" for the first stage, in every language.
struct HintStage {
    bool game::Item::*done;  // the step of this stage; none for the last stage
};

// The keys of stage S's texts (0 for the first stage).
std::string hintKey(std::size_t s);
std::string answerKey(std::size_t s);

namespace table {
using I = game::Item;
// clang-format off
inline constexpr HintStage kHintStages[] = {
    {&I::doesHaveYumi},
    {&I::doesHaveYa},
    {&I::doesHaveYumiK},
    {&I::doesHaveHasa},
    {&I::doesHaveKasa},
    {&I::doesHaveKasaK},
    {&I::doesHaveCard},
    {&I::doesHaveOma},
    {&I::doesHaveDriver},
    {&I::doesHaveFlower},
    {&I::doesHaveFlowerOn},
    {&I::doesHaveOmaOn},
    {&I::doesHaveKasaKOn},
    {&I::doesHaveTu},
    {&I::doesHaveMKey},
    {&I::doesHaveMKeyOn},
    {&I::doesHaveIta},
    {&I::doesHaveHammer},
    {&I::doesHaveHasi},
    {&I::doesHaveZou},
    {&I::doesHaveZouOn},
    {&I::doesHaveOKey},
    {&I::doesHaveNuru},
    {&I::doesHaveTKey},
    {&I::doesHaveTKeyOn},
    {&I::doesHaveScop},
    {&I::doesHaveMi},
    {&I::doesHaveTuri},
    {&I::doesHaveTuriM},
    {&I::doesHaveFish},
    {&I::doesHaveMatch},
    {&I::doesHaveMatchOn},
    {&I::doesHaveYFish},
    {&I::doesHaveYFishOn},
    {&I::doesHaveDenOn},
    {&I::doesHaveSuzu},
    {&I::doesHaveGoOn},
    {nullptr},
};
// clang-format on
}  // namespace table

using table::kHintStages;
static_assert(std::size(kHintStages) == 38 && kHintStages[37].done == nullptr);

// The stage the player is at: 0 for stage 1 … 37 for the last.
constexpr std::size_t stageOf(const game::Item& item) {
    for (std::size_t s = 0; s + 1 < std::size(kHintStages); ++s)
        if (!(item.*kHintStages[s].done)) return s;
    return std::size(kHintStages) - 1;
}

}  // namespace torii::help_ads
