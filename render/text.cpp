// The game's text layout with pango.
#include "render/text.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/line_breaks.h"
#include "engine/scene_check.h"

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

std::string loadFontConfiguration(const std::filesystem::path& folder) {
    if (!FcInit()) return "fontconfig could not read its configuration";
    static const char* const kFaces[] = {"torii-sans-jp-regular.otf", "torii-sans-jp-bold.otf",
                                         "torii-serif-jp-bold.otf"};
    std::error_code ec;
    for (const char* face : kFaces)
        if (!std::filesystem::is_regular_file(folder / face, ec)) return "";
    FcConfig* config = FcConfigGetCurrent();
    for (const char* face : kFaces) {
        std::string path = (folder / face).string();
        if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())))
            return path + ": fontconfig cannot read it as a font";
    }
    // Strong, as the family asked for is, so that a face of the family
    // asked for never comes before ours.
    static const char kRules[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="pattern">
    <test name="family"><string>Noto Sans CJK JP</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>torii Sans JP</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>Noto Serif CJK JP</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>torii Serif JP</string></edit>
  </match>
</fontconfig>
)";
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kRules), FcTrue))
        return "fontconfig did not take the rules that put the game's fonts first";
    return "";
}

double middleOffset(PangoLayout* layout, double height) {
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    // Latin letters have no ink in the upper part of the font's ascent, which
    // is made tall enough for kanji: a text with no Japanese in it has its ink
    // centred instead, so that "Hint" sits in the middle of its button too.
    // Marks and digits ("×", "★", a countdown) keep the font's measure.
    std::string_view text = pango_layout_get_text(layout);
    bool letters = std::any_of(text.begin(), text.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
    const PangoRectangle& box = !letters || hasJapanese(text) || ink.height <= 0 ? logical : ink;
    return (height - static_cast<double>(box.height) / PANGO_SCALE) / 2 - static_cast<double>(box.y) / PANGO_SCALE;
}

std::vector<Problem> overflowingTexts(const SceneDesc& scene,
                                      const std::vector<std::pair<std::string, std::string>>& also) {
    std::vector<Problem> problems;
    if (scene.languages.empty()) return problems;
    std::vector<std::pair<const ObjectDesc*, std::string>> shown;
    for (const ObjectDesc& o : scene.objects)
        if (o.text && !o.text->key.empty()) shown.emplace_back(&o, o.text->key);
    for (const auto& [box, key] : also)
        for (const ObjectDesc& o : scene.objects)
            if (o.name == box && o.text) shown.emplace_back(&o, key);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    for (const auto& [o, key] : shown)
        for (const Language& l : scene.languages) {
            auto text = l.texts.find(key);
            if (text == l.texts.end()) continue;  // the scene's checks name it
            TextStyle style;
            style.size = o->text->size;
            style.width = o->w;
            style.bold = o->text->bold;
            style.align = o->text->align == TextDesc::Align::Centre  ? PANGO_ALIGN_CENTER
                          : o->text->align == TextDesc::Align::Right ? PANGO_ALIGN_RIGHT
                                                                     : PANGO_ALIGN_LEFT;
            PangoLayout* layout = layOutText(cr, text->second, style);
            PangoRectangle ink, logical;
            pango_layout_get_pixel_extents(layout, &ink, &logical);
            // Across, the lines as laid out (a letter's ink may lean a pixel
            // past its line, as a j at the start of one does); down, where
            // the ink lands as the renderer places the layout in the box.
            double top = o->text->valign == TextDesc::VAlign::Middle ? middleOffset(layout, o->h) : 0;
            g_object_unref(layout);
            double inkTop = top + ink.y, inkBottom = inkTop + ink.height;
            if (logical.x < 0 || logical.x + logical.width > o->w || inkTop < 0 || inkBottom > o->h)
                problems.push_back({o->loc, "object '" + o->name + "': the " + l.code + " text of '" + key +
                                                "' does not fit its box of " + std::to_string(int(o->w)) + " x " +
                                                std::to_string(int(o->h)) + ": its lines span x " +
                                                std::to_string(logical.x) + " to " +
                                                std::to_string(logical.x + logical.width) + ", its ink y " +
                                                std::to_string(int(std::floor(inkTop))) + " to " +
                                                std::to_string(int(std::ceil(inkBottom)))});
        }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return problems;
}

}  // namespace torii
