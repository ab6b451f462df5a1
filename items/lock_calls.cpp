// The three operations of the controller that locks call: the water wheel
// solved and its grabber handed over, the bells rung.
#include "game/item.h"
#include "game/item_steps.h"
#include "items/uses.h"

namespace torii::game {

void Item::SyakueOn() {
    lockHelpAgain();
    show(KDoorA);
    doesHaveSyakue = true;
    items::swapInKomeQIfDone<&Item::doesHaveKasaKOn>(*this);
    stage().store().save(keyOf(&Item::doesHaveSyakue), true);
}

// The wheel's buttons stay live once it mills, and it mills again whenever
// they come back to its answer; but there is one grabber, and once it has
// been handed over (even if used since, or given back by a continued game)
// milling again brings none.
void Item::TuGet() {
    if (doesHaveTu) return;
    lockHelpAgain();
    items::receive(*this, items::ItemId::Tu, false);
}

void Item::SuzuOn() {
    doesHaveSuzu = true;
    stage().store().save(keyOf(&Item::doesHaveSuzu), true);
}

void addLockCallSteps(StepList& steps) {
    steps.push_back(step<&Item::SyakueOn>("SyakueOn"));
    steps.push_back(step<&Item::TuGet>("TuGet"));
    steps.push_back(step<&Item::SuzuOn>("SuzuOn"));
}

}  // namespace torii::game
