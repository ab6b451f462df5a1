// The fourteen locks and the inert twins, for the game's registry.
#pragma once

#include "stage/component.h"

namespace torii::locks {

void addCyclingLocks(ComponentRegistry& registry);   // locks/cycling.cpp
void addSequenceLocks(ComponentRegistry& registry);  // locks/sequence.cpp

}  // namespace torii::locks
