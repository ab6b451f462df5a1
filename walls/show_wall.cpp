// Panel moves read their offsets from the wall table.
#include "walls/show_wall.h"

#include "walls/walls.h"

namespace torii::walls {

void showWall(Stage& stage, StageObject panel, int wall) {
    const Wall& w = kWalls.at(static_cast<std::size_t>(wall));
    stage.setPanelPosition(panel, static_cast<float>(w.x), static_cast<float>(w.y));
}

}  // namespace torii::walls
