// Scene drawing with cairo, librsvg and pango.
#include "render/renderer.h"

#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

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
    it->second.screen = screen_;
    return it->second.surface;
}

bool Renderer::keep(const std::string& key, cairo_surface_t* surface, bool mayDropWanted) {
    std::size_t bytes =
        static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * cairo_image_surface_get_height(surface);
    // Rasters that neither the screen in view nor a prepared one needs go
    // first, the least recently drawn first; those of the screens in view
    // and prepared only for a draw.
    for (bool wanted : {false, true}) {
        if (wanted && !mayDropWanted) break;
        for (auto it = ages_.end(); it != ages_.begin() && cachedBytes_ + bytes > limit_;) {
            --it;
            auto old = cache_.find(*it);
            if (!wanted && old->second.screen == screen_) continue;
            cachedBytes_ -= old->second.bytes;
            cairo_surface_destroy(old->second.surface);
            cache_.erase(old);
            it = ages_.erase(it);
        }
    }
    if (cachedBytes_ + bytes > limit_ && !mayDropWanted) return false;
    ages_.push_front(key);
    cache_.emplace(key, Entry{surface, bytes, screen_, ages_.begin()});
    cachedBytes_ += bytes;
    return true;
}

void Renderer::count(cairo_surface_t* surface) {
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    ++stats_.rasters;
    stats_.widest = std::max(stats_.widest, w);
    stats_.tallest = std::max(stats_.tallest, h);
    stats_.largestBytes =
        std::max(stats_.largestBytes, static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * h);
}

bool Renderer::place(const DrawItem& item, double ox, double oy, double scale, const double clip[4], Placement& p) {
    // Snap to whole pixels so that pictures stay crisp.
    double x0 = std::round(ox + item.x * scale), y0 = std::round(oy + item.y * scale);
    double x1 = std::round(ox + (double(item.x) + item.w) * scale);
    double y1 = std::round(oy + (double(item.y) + item.h) * scale);
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
    if (!(x1 > x0 && y1 > y0)) return false;
    // Only what lies inside the clip is rasterised: the clip is whole pixels
    // of the target, so the shown part is never larger than the target.
    double vx0 = std::max(x0, clip[0]), vy0 = std::max(y0, clip[1]);
    double vx1 = std::min(x1, clip[2]), vy1 = std::min(y1, clip[3]);
    if (!(vx1 > vx0 && vy1 > vy0)) return false;
    p = {x0, y0, x1 - x0, y1 - y0, vx0, vy0, static_cast<int>(vx1 - vx0), static_cast<int>(vy1 - vy0)};
    return true;
}

std::string Renderer::pictureKey(int picture, const Placement& p) const {
    char key[160];
    std::snprintf(key, sizeof key, "%d:%.0fx%.0f@%.0f,%.0f:%dx%d", picture, p.w, p.h, p.vx - p.x0, p.vy - p.y0, p.sw,
                  p.sh);
    return key;
}

cairo_surface_t* Renderer::rasterise(int picture, const Placement& p) {
    if (picture < 0 || picture >= static_cast<int>(failed_.size()) || failed_[picture]) return nullptr;
    std::string path = (scene_.folder / scene_.pictures[picture]).string();
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
    if (!handle) {
        problems_.push_back(path + ": " + (error ? error->message : "cannot load"));
        if (error) g_error_free(error);
        failed_[picture] = 1;
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.sw, p.sh);
    cairo_t* cr = cairo_create(surface);
    // The whole picture's box, placed so that the shown part lands on the raster.
    RsvgRectangle viewport{p.x0 - p.vx, p.y0 - p.vy, p.w, p.h};
    if (!rsvg_handle_render_document(handle, cr, &viewport, &error)) {
        problems_.push_back(path + ": " + (error ? error->message : "cannot render"));
        if (error) g_error_free(error);
        failed_[picture] = 1;
    }
    cairo_destroy(cr);
    g_object_unref(handle);
    if (failed_[picture] || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    surface = withoutAlphaIfOpaque(surface);
    count(surface);
    return surface;
}

namespace {
const cairo_user_data_key_t kPixelsOwner{};
}  // namespace

// A picture with no transparent pixel (a wall) is kept without alpha, so that
// drawing it is a copy rather than a blend. Opaque ARGB pixels already are
// RGB pixels: the same memory is looked at as RGB, nothing is copied.
cairo_surface_t* Renderer::withoutAlphaIfOpaque(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) != 0xff) return surface;
    }
    cairo_surface_t* opaque = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, w, h, stride);
    if (cairo_surface_set_user_data(opaque, &kPixelsOwner, surface, [](void* owner) {
            cairo_surface_destroy(static_cast<cairo_surface_t*>(owner));
        }) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(opaque);
        return surface;
    }
    return opaque;
}

cairo_surface_t* Renderer::textRaster(const DrawItem& item, const Placement& p, double scale) {
    const TextDesc& t = *item.text;
    // A size no screen can show is drawn as large as the screen's height:
    // glyphs are rasterised whole, whatever part of them the box shows.
    double size = std::min(static_cast<double>(t.size) * scale, std::max<double>(p.sh, 1) * 2);
    if (!(size >= 0.5) || std::abs(p.vx - p.x0) > (1 << 22) || std::abs(p.vy - p.y0) > (1 << 22)) return nullptr;
    std::string key = "text:" + pictureKey(-1, p) + ':' + std::to_string(size) + ':' +
                      std::to_string(static_cast<int>(t.align)) + (t.bold ? "b:" : ":") + std::to_string(t.colour.r) +
                      ',' + std::to_string(t.colour.g) + ',' + std::to_string(t.colour.b) + ',' +
                      std::to_string(t.colour.a) + ':' + *item.textValue;
    if (cairo_surface_t* s = cached(key)) return s;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.sw, p.sh);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, p.x0 - p.vx, p.y0 - p.vy);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK JP");
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    if (t.bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, static_cast<int>(std::min(p.w, double(1 << 20)) * PANGO_SCALE));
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
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    count(surface);
    keep(key, surface, true);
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

// The canvas's box on the target, cut to what the target shows, in whole pixels.
void canvasClip(double ox, double oy, double scale, double x0, double y0, double x1, double y1, double clip[4]) {
    clip[0] = std::floor(std::max(x0, ox));
    clip[1] = std::floor(std::max(y0, oy));
    clip[2] = std::ceil(std::min(x1, ox + kCanvasWidth * scale));
    clip[3] = std::ceil(std::min(y1, oy + kCanvasHeight * scale));
}
}  // namespace

// Whatever lies wholly under a later opaque fill (a panel over the grounds)
// is not drawn at all.
std::vector<char> Renderer::coveredItems(const std::vector<DrawItem>& items) {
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
    return covered;
}

bool Renderer::prepare(const std::vector<DrawItem>& items, double ox, double oy, double scale, int width, int height) {
    double clip[4];
    canvasClip(ox, oy, scale, 0, 0, width, height, clip);
    std::vector<char> covered = coveredItems(items);
    for (std::size_t k = 0; k < items.size(); ++k) {
        const DrawItem& item = items[k];
        Placement p;
        if (covered[k] || item.filled || item.picture < 0 || !(item.colour.a > 0)) continue;
        if (!place(item, ox, oy, scale, clip, p)) continue;
        std::string key = pictureKey(item.picture, p);
        if (cached(key)) continue;
        // Rasterised or not, a picture takes four bytes a pixel.
        std::size_t wanted = 0;
        for (const auto& [k, e] : cache_) wanted += e.screen == screen_ ? e.bytes : 0;
        if (wanted + std::size_t(4) * p.sw * p.sh > limit_) return false;
        cairo_surface_t* s = rasterise(item.picture, p);
        if (!s) continue;
        if (!keep(key, s, false)) {
            cairo_surface_destroy(s);
            return false;
        }
        return true;
    }
    return false;
}

void Renderer::draw(cairo_t* cr, const std::vector<DrawItem>& items, double ox, double oy, double scale) {
    cairo_save(cr);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    double clip[4];
    canvasClip(ox, oy, scale, x0, y0, x1, y1, clip);
    if (!(clip[2] > clip[0] && clip[3] > clip[1])) return cairo_restore(cr);
    cairo_rectangle(cr, clip[0], clip[1], clip[2] - clip[0], clip[3] - clip[1]);
    cairo_clip(cr);
    std::vector<char> covered = coveredItems(items);
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (covered[k]) continue;
        const DrawItem& item = items[k];
        double alpha = std::clamp(static_cast<double>(item.colour.a), 0.0, 1.0);
        Placement p;
        if (!place(item, ox, oy, scale, clip, p)) continue;
        if (item.filled) {
            cairo_set_source_rgba(cr, item.colour.r, item.colour.g, item.colour.b, alpha);
            cairo_rectangle(cr, p.vx, p.vy, p.sw, p.sh);
            cairo_fill(cr);
        } else if (item.picture >= 0 && alpha > 0) {
            std::string key = pictureKey(item.picture, p);
            cairo_surface_t* s = cached(key);
            if (!s && (s = rasterise(item.picture, p))) keep(key, s, true);
            if (s) paint(cr, s, p.vx, p.vy, alpha);
        }
        if (item.text && item.textValue && !item.textValue->empty() && alpha > 0) {
            if (cairo_surface_t* s = textRaster(item, p, scale)) paint(cr, s, p.vx, p.vy, alpha);
        }
    }
    cairo_restore(cr);
}

}  // namespace torii
