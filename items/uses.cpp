// Every use follows one frame: the selected item goes to its place, the place
// changes, the slot empties, and the scene that follows starts.
#include "items/uses.h"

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

}  // namespace torii::game
