// A combination: the selected item and its partner leave the bar and become
// one, which takes its own slot, or the first free one, like any item
// received. The partner is not checked: the scene offers the step only on
// the partner's own detail view. A tap on a view that combines nothing
// answers with a knock of its own, so the player knows it was heard.
#include "game/item.h"
#include "game/item_steps.h"
#include "items/uses.h"

namespace torii::items {

namespace {

void combine(Component& self, std::size_t k) {
    auto& item = static_cast<Item&>(self);
    const CombineRow& c = kCombinations[k];
    Stage& stage = item.stage();
    if (!(item.*itemRow(c.needs).selected)) {
        stage.playCue(item.se29);
        return;
    }
    item.lockHelpAgain();
    for (ItemId id : {c.needs, c.partner}) {
        const ItemRow& r = itemRow(id);
        stage.setShown(item.*r.icon, false);
        stage.setShown(item.*r.mark, false);
        stage.setShown(item.*r.detail, false);
        item.*r.selected = false;
    }
    game::apply(item, c.extra);
    receive(item, c.result, false);
    stage.store().save(game::keyOf(itemRow(c.result).have), true);
}

}  // namespace
}  // namespace torii::items

namespace torii::game {

void addCombinationSteps(StepList& steps) {
    addRowSteps(steps, items::kCombinations, &items::combine);
    // The view of an item that combines with none.
    steps.push_back({"PushButtonNoPair", [](Component& self, std::size_t) {
                         auto& item = static_cast<Item&>(self);
                         item.stage().playCue(item.se29);
                     }});
}

}  // namespace torii::game
