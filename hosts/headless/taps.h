// Where a finger taps a control, and whether it reaches it: what the tools
// that play the game by taps (play scripts, the solver, the monkey) share.
#pragma once

#include <utility>

#include "engine/engine.h"

namespace torii {

// The canvas point a finger taps a control at: the middle of its rectangle.
inline std::pair<float, float> centreOf(const Engine& engine, int object) {
    auto [x, y] = engine.absolutePosition(object);
    const ObjectDesc& d = engine.scene().objects[static_cast<std::size_t>(object)];
    return {x + d.w / 2, y + d.h / 2};
}

inline bool onCanvas(float x, float y) { return x >= 0 && y >= 0 && x < kCanvasWidth && y < kCanvasHeight; }

// Whether a tap at the object's centre reaches it now: it is visible, its
// centre lies on the canvas and nothing that takes taps lies over it.
inline bool tappable(const Engine& engine, int object) {
    if (!engine.isVisible(object)) return false;
    auto [x, y] = centreOf(engine, object);
    return onCanvas(x, y) && engine.hitTest(x, y) == object;
}

}  // namespace torii
