// The step families of the controller. Each family lives with its part of the
// game and adds its steps to the controller's type; Item::type() walks the
// families it is given, listed in kStepFamilies (registry/components.cpp), the
// one place that knows every part. A new family is one line here, one there,
// and one file of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stage/component.h"

namespace torii::game {

using StepList = std::vector<StepInfo>;

void addTitleSteps(StepList& steps);          // game/title.cpp
void addSavedProgressSteps(StepList& steps);  // game/saved_progress.cpp
void addStoryMoveSteps(StepList& steps);      // game/item.cpp
void addRewardSteps(StepList& steps);         // help_ads/rewarded.cpp
void addInventorySteps(StepList& steps);      // items/inventory.cpp
void addUseSteps(StepList& steps);            // items/uses.cpp
void addCombinationSteps(StepList& steps);    // items/combinations.cpp
void addSceneSteps(StepList& steps);          // items/scenes.cpp
void addLockCallSteps(StepList& steps);       // items/lock_calls.cpp
void addMenuSteps(StepList& steps);           // game/menu.cpp
void addEndingSteps(StepList& steps);         // game/ending.cpp
void addHintSteps(StepList& steps);           // help_ads/hints.cpp

// One step per row of a table whose rows name their step; the step gets the
// row's index.
template <class Row, std::size_t N>
void addRowSteps(StepList& steps, const Row (&rows)[N], StepFn run) {
    for (std::size_t k = 0; k < N; ++k) steps.push_back({rows[k].step, run, k});
}

// A step name made from a pattern ("PushButton" + item + "Get"), kept alive
// for as long as the program runs, once per distinct name.
std::string_view keepName(std::string name);

}  // namespace torii::game
