// Scene drawing with cairo, librsvg and pango.
#include "render/renderer.h"

#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace torii {

Renderer::Renderer(const SceneDesc& scene, std::size_t cacheBytes)
    : scene_(scene), limit_(cacheBytes), failed_(scene.pictures.size(), 0) {}

Renderer::~Renderer() {
    for (auto& [key, e] : cache_) cairo_surface_destroy(e.surface);
}

cairo_surface_t* Renderer::cached(const std::string& key) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return nullptr;
    ages_.splice(ages_.begin(), ages_, it->second.age);
    return it->second.surface;
}

void Renderer::keep(const std::string& key, cairo_surface_t* surface) {
    std::size_t bytes =
        static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * cairo_image_surface_get_height(surface);
    while (!ages_.empty() && cachedBytes_ + bytes > limit_) {
        auto old = cache_.find(ages_.back());
        cachedBytes_ -= old->second.bytes;
        cairo_surface_destroy(old->second.surface);
        cache_.erase(old);
        ages_.pop_back();
    }
    ages_.push_front(key);
    cache_.emplace(key, Entry{surface, bytes, ages_.begin()});
    cachedBytes_ += bytes;
}

cairo_surface_t* Renderer::raster(int picture, int width, int height) {
    std::string key = std::to_string(picture) + ':' + std::to_string(width) + 'x' + std::to_string(height);
    if (cairo_surface_t* s = cached(key)) return s;
    if (failed_[picture]) return nullptr;
    std::string path = (scene_.folder / scene_.pictures[picture]).string();
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
    if (!handle) {
        problems_.push_back(path + ": " + (error ? error->message : "cannot load"));
        if (error) g_error_free(error);
        failed_[picture] = 1;
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    if (!rsvg_handle_render_document(handle, cr, &viewport, &error)) {
        problems_.push_back(path + ": " + (error ? error->message : "cannot render"));
        if (error) g_error_free(error);
        failed_[picture] = 1;
    }
    cairo_destroy(cr);
    g_object_unref(handle);
    if (failed_[picture]) {
        cairo_surface_destroy(surface);
        return nullptr;
    }

    surface = withoutAlphaIfOpaque(surface);
    keep(key, surface);
    return surface;
}

// A picture with no transparent pixel (a wall) is kept without alpha, so that
// drawing it is a copy rather than a blend.
cairo_surface_t* Renderer::withoutAlphaIfOpaque(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) != 0xff) return surface;
    }
    cairo_surface_t* opaque = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(opaque);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return opaque;
}

cairo_surface_t* Renderer::textRaster(const DrawItem& item, int width, int height, double scale) {
    const TextDesc& t = *item.text;
    std::string key = "text:" + std::to_string(width) + 'x' + std::to_string(height) + ':' +
                      std::to_string(t.size * scale) + ':' + std::to_string(static_cast<int>(t.align)) +
                      (t.bold ? "b:" : ":") + std::to_string(t.colour.r) + ',' + std::to_string(t.colour.g) + ',' +
                      std::to_string(t.colour.b) + ',' + std::to_string(t.colour.a) + ':' + *item.textValue;
    if (cairo_surface_t* s = cached(key)) return s;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK JP");
    pango_font_description_set_absolute_size(font, t.size * scale * PANGO_SCALE);
    if (t.bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, t.align == TextDesc::Align::Centre  ? PANGO_ALIGN_CENTER
                                       : t.align == TextDesc::Align::Right ? PANGO_ALIGN_RIGHT
                                                                           : PANGO_ALIGN_LEFT);
    pango_layout_set_text(layout, item.textValue->c_str(), -1);
    cairo_set_source_rgba(cr, t.colour.r, t.colour.g, t.colour.b, std::min(1.f, t.colour.a));
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    keep(key, surface);
    return surface;
}

namespace {
// A whole-pixel blit; without a mask when opaque, which pixman does fastest.
void paint(cairo_t* cr, cairo_surface_t* s, double x, double y, double alpha) {
    cairo_set_source_surface(cr, s, x, y);
    if (alpha >= 1)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
}
}  // namespace

void Renderer::draw(cairo_t* cr, const std::vector<DrawItem>& items, double ox, double oy, double scale) {
    cairo_save(cr);
    cairo_rectangle(cr, ox, oy, kCanvasWidth * scale, kCanvasHeight * scale);
    cairo_clip(cr);
    // Whatever lies wholly under a later opaque fill (a panel over the
    // grounds) is not drawn at all.
    std::vector<char> covered(items.size(), 0);
    for (std::size_t j = 0; j < items.size(); ++j) {
        const DrawItem& top = items[j];
        if (!top.filled || top.colour.a < 1) continue;
        for (std::size_t i = 0; i < j; ++i) {
            const DrawItem& under = items[i];
            covered[i] |= under.x >= top.x && under.y >= top.y && under.x + under.w <= top.x + top.w &&
                          under.y + under.h <= top.y + top.h;
        }
    }
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (covered[k]) continue;
        const DrawItem& item = items[k];
        double alpha = std::clamp(static_cast<double>(item.colour.a), 0.0, 1.0);
        // Snap to whole pixels so that pictures stay crisp.
        double x0 = std::round(ox + item.x * scale), y0 = std::round(oy + item.y * scale);
        double x1 = std::round(ox + (item.x + item.w) * scale), y1 = std::round(oy + (item.y + item.h) * scale);
        int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
        if (w <= 0 || h <= 0) continue;
        if (item.filled) {
            cairo_set_source_rgba(cr, item.colour.r, item.colour.g, item.colour.b, alpha);
            cairo_rectangle(cr, x0, y0, w, h);
            cairo_fill(cr);
        } else if (item.picture >= 0 && alpha > 0) {
            if (cairo_surface_t* s = raster(item.picture, w, h)) paint(cr, s, x0, y0, alpha);
        }
        if (item.text && item.textValue && !item.textValue->empty() && alpha > 0) {
            paint(cr, textRaster(item, w, h, scale), x0, y0, alpha);
        }
    }
    cairo_restore(cr);
}

}  // namespace torii
