// The game's text layout with pango.
#include "render/text.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>

#include "engine/line_breaks.h"

namespace torii {

PangoLayout* layOutText(cairo_t* cr, std::string_view text, const TextStyle& style) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // The language picks the Japanese forms of the shared CJK characters.
    PangoLanguage* japanese = pango_language_from_string("ja");
    pango_context_set_language(pango_layout_get_context(layout), japanese);
    pango_layout_context_changed(layout);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK JP");
    pango_font_description_set_absolute_size(font, std::max(1.0, style.size) * PANGO_SCALE);
    if (style.bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(layout, static_cast<int>(std::clamp(style.width, 1.0, double(1 << 20)) * PANGO_SCALE));
    // Words first; a word wider than the whole box still breaks.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, style.align);
    std::string joined = joinUnbreakable(text);
    pango_layout_set_text(layout, joined.c_str(), static_cast<int>(joined.size()));
    return layout;
}

void loadFontConfiguration() { FcInit(); }

double middleOffset(PangoLayout* layout, double height) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return (height - static_cast<double>(logical.height) / PANGO_SCALE) / 2 -
           static_cast<double>(logical.y) / PANGO_SCALE;
}

}  // namespace torii
