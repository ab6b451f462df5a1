// Every component type of the game, for the engine's registry.
#pragma once

#include "stage/component.h"

namespace torii::game {

void registerComponents(ComponentRegistry& registry);

}  // namespace torii::game
