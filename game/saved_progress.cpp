// The saved progress: the restore steps that copy stored keys into their
// flags, the rebuild steps that put the grounds back as those flags say, and
// the delete of a new game. All walk the saved-key table.
#include "game/saved_progress.h"

#include <algorithm>
#include <array>

#include "game/item.h"
#include "game/item_steps.h"

namespace torii::game {

namespace {

// Copies one stored key into its flag; a key that is not stored leaves it.
void restore(Component& self, std::size_t k) {
    auto& item = static_cast<Item&>(self);
    const SavedKey& key = kSavedKeys[k];
    if (item.stage().store().keyExists(key.key)) item.*key.flag = item.stage().store().load(key.key);
}

bool applies(const Item& item, const RebuildRow& row) { return item.*row.when && !(row.unless && item.*row.unless); }

// The first row fades into play when no saved game exists; and also when one
// is marked but none of the others applies, so that continue always leads
// into play instead of leaving the title up with a control that does nothing.
bool appliesAsFirst(const Item& item) {
    if (!item.doesHaveConSta) return true;
    for (std::size_t r = 1; r < std::size(kRebuild); ++r)
        if (applies(item, kRebuild[r])) return false;
    return true;
}

void rebuild(Component& self, std::size_t r) {
    auto& item = static_cast<Item&>(self);
    const RebuildRow& row = kRebuild[r];
    if (!(r == 0 ? appliesAsFirst(item) : applies(item, row))) return;
    game::apply(item, row.changes);
    game::apply(item, row.places);
    if (row.swapsKomeQIf && item.*row.swapsKomeQIf)
        game::apply(item, Changes<Item, 1>{swap(&Item::KomeQF, &Item::KomeQ)});
    if (row.sets) item.*row.sets = true;
    item.repackSlots();  // the rows put each item in its own slot; two may share one
    item.stage().setShown(item.WhiteOp, true);
    item.stage().scheduleStep("Con", 1.4);
}

}  // namespace

// The keys a new game deletes, in table order.
constexpr auto kDeletedKeys = [] {
    std::array<std::string_view, std::size(kSavedKeys) - 1> keys{};
    std::size_t n = 0;
    for (const SavedKey& key : kSavedKeys)
        if (key.onNewGame == OnNewGame::Deleted) keys[n++] = key.key;
    return keys;
}();
static_assert(std::find(kDeletedKeys.begin(), kDeletedKeys.end(), std::string_view()) == kDeletedKeys.end(),
              "all but the started mark are deleted by a new game");

// Deletes the saved game in one change, so that a crash halfway leaves no
// half of it for a continue to rebuild; "doesHaveSaisyo" stays, so the next
// new game asks again.
void Item::PushButtonSaku() { stage().store().deleteKeys(kDeletedKeys); }

bool Item::hasSavedProgress() {
    for (std::string_view key : kDeletedKeys)
        if (stage().store().keyExists(key)) return true;
    return false;
}

void addSavedProgressSteps(StepList& steps) {
    steps.push_back(step<&Item::PushButtonSaku>("PushButtonSaku"));
    for (std::size_t k = 0; k < std::size(kSavedKeys); ++k) steps.push_back({kSavedKeys[k].restoreStep, &restore, k});
    addRowSteps(steps, kRebuild, &rebuild);
}

}  // namespace torii::game
