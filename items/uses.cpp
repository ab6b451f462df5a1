// Every use follows one frame: the selected item goes to its place, the place
// changes, the slot empties, and the scene that follows starts.
#include "items/uses.h"

#include "game/item.h"
#include "game/item_steps.h"

namespace torii::items {

namespace {

void use(Component& self, std::size_t k) {
    auto& item = static_cast<Item&>(self);
    const UseRow& u = kUses[k];
    const ItemRow& r = itemRow(u.item);
    if (!(item.*r.selected)) return;
    Stage& stage = item.stage();
    if (u.resetsHelp) item.lockHelpAgain();
    game::apply(item, u.extra);
    if (u.wall >= 0) walls::showWall(stage, item.panelWalls, u.wall);
    if (u.also) u.also(item);
    if (!u.scene.empty()) stage.setShown(item.White, true);
    stage.setShown(item.*r.icon, false);
    settleBackdrops(item);  // its slot is free again
    stage.setShown(item.*r.mark, false);
    stage.setShown(item.*r.detail, false);
    item.*r.selected = false;
    item.*u.used = true;
    stage.setShown(item.*u.inUse, true);
    if (!u.scene.empty()) stage.scheduleStep(u.scene, u.after.seconds());
    stage.playCue(item.*u.clip);
    if (u.key) stage.store().save(game::keyOf(u.key), true);
}

}  // namespace
}  // namespace torii::items

namespace torii::game {

void addUseSteps(StepList& steps) { addRowSteps(steps, items::kUses, &items::use); }

// What acts on the item in hand: its own view, putting it back, its uses and
// what it combines with; and taking up another item that no exclusion list
// of the two puts this one down for, so that both are in hand.
bool Item::heldSteps(std::vector<std::string_view>& out) const {
    using namespace items;
    for (std::size_t k = 0; k < std::size(kItems); ++k) {
        if (!(this->*kItems[k].selected)) continue;
        for (std::size_t j = 0; j < std::size(kItems); ++j)
            if (j != k && this->*kItems[j].have && !(this->*kItems[j].selected) &&
                !contains(kItems[j].excludes, kItems[k].id))
                out.push_back(stepName(j, "S"));
        out.push_back(stepName(k, "Dis"));
        out.push_back(stepName(k, "SF"));
        for (const UseRow& u : kUses)
            if (u.item == kItems[k].id) out.push_back(u.step);
        for (const CombineRow& c : kCombinations)
            if (c.needs == kItems[k].id) out.push_back(c.step);
    }
    return true;
}

}  // namespace torii::game
