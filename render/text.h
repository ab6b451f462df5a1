// Laying out the game's texts with pango: Noto Sans CJK JP, Japanese line
// breaking, and lines centred in a box by the font's own metrics. The scene's
// texts and the services' screens are laid out alike.
#pragma once

#include <pango/pangocairo.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene_desc.h"

namespace torii {

struct TextStyle {
    double size = 60;  // pixels to the em
    double width = 0;  // the box's width in pixels; lines wrap inside it
    bool bold = false;
    PangoAlignment align = PANGO_ALIGN_LEFT;
};

// A layout of `text` for cr, wrapped by the rules of engine/line_breaks.h.
// The caller unrefs it.
PangoLayout* layOutText(cairo_t* cr, std::string_view text, const TextStyle& style);

// Reads the system's font configuration and its caches, which the first
// text laid out otherwise waits for. Safe on any thread and at any time: a
// host calls it on a thread of its own at start, so that it is done while
// the first picture is rasterised.
void loadFontConfiguration();

// The same, with the game's own cut of its fonts (tools/font_subsets.py: the
// faces torii Sans JP and torii Serif JP, only the characters the game shows)
// in FOLDER put before Noto Sans CJK JP and Noto Serif CJK JP wherever those
// are asked for, texts' and pictures' alike; the whole fonts stay behind
// them for any other character. The files are a few hundred kilobytes where
// the whole fonts map some ten megabytes. Returns what went wrong, or "" (a
// folder without the files is no fault: the whole fonts are used). Call it
// before any text is laid out, the thread that lays out texts waiting for it.
std::string loadFontConfiguration(const std::filesystem::path& folder);

// How far below a box's top the layout's top goes so that its lines sit in
// the middle of a box `height` pixels high: the lines' logical extents, which
// pango takes from the font's ascent and descent, are centred, whatever ink
// the particular characters have; a text of Latin letters without Japanese
// has its ink centred, as such letters leave the top of a Japanese font's
// ascent empty.
double middleOffset(PangoLayout* layout, double height);

// Where a text does not fit the box it is shown in, measured as the renderer
// lays it out: its lines taller than the box or its ink wider. Every text
// box's own text is measured in every language of SCENE, and so is each
// (box, key) of ALSO: the texts a component puts in a box.
std::vector<Problem> overflowingTexts(const SceneDesc& scene,
                                      const std::vector<std::pair<std::string, std::string>>& also = {});

}  // namespace torii
