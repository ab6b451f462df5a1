// The game's component types.
#include "registry/components.h"

#include "game/item.h"
#include "locks/locks.h"
#include "walls/move.h"

namespace torii::game {

void registerComponents(ComponentRegistry& registry) {
    registry.add(Item::type());
    registry.add(walls::Move::type());
    locks::addCyclingLocks(registry);
    locks::addSequenceLocks(registry);
}

}  // namespace torii::game
