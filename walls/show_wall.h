// Bringing one wall on screen: every panel move of the game goes through here.
#pragma once

#include "stage/stage.h"

namespace torii::walls {

// Moves the wall panel to the offset of wall `wall` (0..73) of the wall table.
void showWall(Stage& stage, StageObject panel, int wall);

}  // namespace torii::walls
