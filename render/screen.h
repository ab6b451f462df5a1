// The whole screen drawn with cairo, as render/compose.h lays it out: the
// desktop window and headless screenshots draw it so.
#pragma once

#include <cairo.h>

#include <string>

#include "render/compose.h"
#include "render/renderer.h"
#include "services/screen_layout.h"
#include "services/simulated_services.h"

namespace torii {

// Draws the canvas, the banners and the services' screen, filling the screen;
// `reveal` outlines the places a player can tap (while the player holds).
void drawScreen(cairo_t* cr, Renderer& renderer, const std::vector<DrawItem>& items, const ServiceView& view,
                const ScreenLayout& layout, const std::vector<CanvasRect>& reveal = {});

// Where the words of a service's screen (or a host's own) do not fit, laid
// out as drawScreen lays them out: a label's lines wider than its box, or
// running into another label or control below, or off the canvas; a
// control's label wider or taller than the control, or the banner's words
// wider than their strip. One line for each, naming the text.
std::vector<std::string> overflowingWords(const ServiceView& view);

// Renders the whole screen at width x height pixels into a PNG file.
// Returns an empty string or what went wrong.
std::string writeScreenPng(Renderer& renderer, const Engine& engine, const ServiceView& view, const std::string& path,
                           int width, int height);

// Puts PNG pictures side by side, `columns` to a row, each with its file's
// name beneath, into one PNG. Returns an empty string or what went wrong.
std::string writeContactSheet(const std::vector<std::string>& pictures, const std::string& path, int columns);

}  // namespace torii
