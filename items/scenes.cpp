// The scenes' steps, one runner over their table.
#include "items/scenes.h"

#include "game/item.h"
#include "game/item_steps.h"
#include "walls/walls.h"

namespace torii::items {

namespace {

// A scene moves the panel only to walls that the controller's own story moves
// know, so that every lock and scene of the game lands where the arrows do.
constexpr bool movesAreStoryMoves() {
    for (const game::TimedStep<Item>& r : kSceneSteps) {
        if (r.wall < 0) continue;
        bool known = false;
        for (const walls::StoryMove& m : walls::kStoryMoves)
            known = known || (m.component == "Item" && m.wall == r.wall);
        if (!known) return false;
    }
    return true;
}
static_assert(movesAreStoryMoves(), "a scene moves the panel to a wall the controller has no story move for");

void sceneStep(Component& self, std::size_t k) { game::runTimed(static_cast<Item&>(self), kSceneSteps[k]); }

}  // namespace
}  // namespace torii::items

namespace torii::game {

void addSceneSteps(StepList& steps) { addRowSteps(steps, items::kSceneSteps, &items::sceneStep); }

}  // namespace torii::game
