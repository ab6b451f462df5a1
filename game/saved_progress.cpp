// The saved progress: the restore steps that copy stored keys into their
// flags, and the delete of a new game. Both walk the saved-key table.
#include "game/item_steps.h"
#include "game/saved_keys.h"

namespace torii::game {

namespace {

// Copies one stored key into its flag; a key that is not stored leaves it.
void restore(Component& self, std::size_t k) {
    auto& item = static_cast<Item&>(self);
    const SavedKey& key = kSavedKeys[k];
    if (item.stage().store().keyExists(key.key)) item.*key.flag = item.stage().store().load(key.key);
}

}  // namespace

// Deletes the saved game; "doesHaveSaisyo" stays, so the next new game asks again.
void Item::PushButtonSaku() {
    for (const SavedKey& key : kSavedKeys)
        if (key.onNewGame == OnNewGame::Deleted) stage().store().deleteKey(key.key);
}

void addSavedProgressSteps(StepList& steps) {
    steps.push_back(step<&Item::PushButtonSaku>("PushButtonSaku"));
    for (std::size_t k = 0; k < std::size(kSavedKeys); ++k) steps.push_back({kSavedKeys[k].restoreStep, &restore, k});
}

}  // namespace torii::game
