// Checks of a loaded scene for what a player would meet: controls too small
// for a finger, reaching past the screen or lying under another that takes
// their taps, pictures and sounds nothing uses,
// objects that start hidden and that nothing can ever show. Whether every
// control and every wall can be reached in play is for `torii solve`.
#pragma once

#include <vector>

#include "engine/scene_desc.h"
#include "stage/component.h"

namespace torii {

// A finger's width on a phone: 44 points, at the four canvas units to a
// point of a phone 375 points wide.
inline constexpr float kFingerSize = 176;

std::vector<Problem> lintScene(const SceneDesc& scene, const ComponentRegistry& registry);

}  // namespace torii
