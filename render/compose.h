// The whole screen as parts to draw: the game's canvas letterboxed between
// the banner strips, the places to tap while the player holds, and a
// service's (or the host's own) screen over it, all in canvas units. Written
// once; the window and headless shots draw the parts with cairo
// (render/screen.h), the web page on its canvas element (hosts/web), so that
// neither lays the screen out again. Needs no cairo: the web build compiles it.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "services/screen_layout.h"
#include "services/simulated_services.h"

namespace torii {

// A place in canvas units; it may lie outside the canvas (a banner strip).
struct CanvasRect {
    float x, y, w, h;
};

// What a host's drawing does with each part, in the order given. Units are
// the canvas's; the sink knows the layout it was made for and turns them
// into its pixels.
class ScreenSink {
public:
    virtual ~ScreenSink() = default;
    // The game's canvas: the engine's draw list at the layout's place.
    virtual void canvas(const std::vector<DrawItem>& items) = 0;
    // From here until unclip, nothing is drawn outside the canvas.
    virtual void clipToCanvas() = 0;
    virtual void unclip() = 0;
    // A filled box, its corners rounded by RADIUS.
    virtual void box(const CanvasRect& r, unsigned rgb, double alpha, double radius) = 0;
    // The edge of a box, a line WIDTH wide.
    virtual void outline(const CanvasRect& r, unsigned rgb, double alpha, double radius, double width) = 0;
    // Pixels fitted into the picture's box, centred, keeping their shape.
    virtual void picture(const ServicePicture& p) = 0;
    // A text wrapped inside R's width, as Japanese wraps: with MIDDLE its
    // lines are centred in R's height, else they hang from R's top.
    virtual void text(const std::string& text, const CanvasRect& r, double size, unsigned rgb, bool bold,
                      TextDesc::Align align, bool middle) = 0;
};

// The places a player can tap now: every control a tap at its centre reaches.
std::vector<CanvasRect> tappablePlaces(const Engine& engine);

// Hands SINK every part of the screen laid out as LAYOUT says: the canvas
// (ITEMS), the places to tap (REVEAL, when no screen is over the game), the
// banners and the screen of VIEW.
void composeScreen(ScreenSink& sink, const std::vector<DrawItem>& items, const ServiceView& view,
                   const ScreenLayout& layout, const std::vector<CanvasRect>& reveal = {});

}  // namespace torii
