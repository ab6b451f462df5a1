// The game's component types.
#include "registry/components.h"

#include "game/item.h"
#include "game/item_steps.h"
#include "game/saved_keys.h"
#include "game/scenery.h"
#include "game/shell_components.h"
#include "help_ads/ads.h"
#include "help_ads/review.h"
#include "locks/locks.h"
#include "walls/move.h"

namespace torii::game {

namespace {

// Every part's steps on the controller, in the order its type lists them.
constexpr StepFamily kStepFamilies[] = {
    addTitleSteps,       addSavedProgressSteps, addStoryMoveSteps, addRewardSteps, addInventorySteps, addUseSteps,
    addCombinationSteps, addSceneSteps,         addLockCallSteps,  addMenuSteps,   addEndingSteps,    addHintSteps,
};

}  // namespace

// Item's type is the one built from an argument: the step families listed above are handed to the
// engine through it. The ad components and the two groups of locks add their types through
// functions that are given the same registry.
void registerComponents(ComponentRegistry& registry) {
    registry.add(Item::type(kStepFamilies));
    registry.add(walls::Move::type());
    registry.add(SoundOption::type());
    registry.add(LanguageOption::type());
    registry.add(Fade::type());
    registry.add(CloseLook::type());
    registry.add(TapAnswer::type());
    registry.add(help_ads::Review::type());
    registry.add(help_ads::ReviewIos::type());
    help_ads::addAdComponents(registry);
    locks::addCyclingLocks(registry);
    locks::addSequenceLocks(registry);
    // Keys are registered one at a time from the kSavedKeys table, so a key added to that table is
    // registered without a change here.
    for (const SavedKey& k : kSavedKeys) registry.addSavedKey(k.key);
}

}  // namespace torii::game
