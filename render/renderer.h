// Draws a running scene with cairo: SVG pictures through librsvg, texts
// through pango. The desktop window and headless screenshots share it
// (render/screen.h composes the whole screen around it).
#pragma once

#include <cairo.h>

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"

namespace torii {

class Renderer {
public:
    // Rasterised pictures and texts are cached up to `cacheBytes`; the least
    // recently drawn go first, so the 74 walls never sit in memory at once.
    explicit Renderer(const SceneDesc& scene, std::size_t cacheBytes = 96u << 20);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the canvas into cr, with canvas unit (0, 0) at pixel (ox, oy) and
    // `scale` pixels per canvas unit. The caller clears and letterboxes.
    void draw(cairo_t* cr, const std::vector<DrawItem>& items, double ox, double oy, double scale);

    std::size_t cachedBytes() const { return cachedBytes_; }
    // Pictures that failed to load, with the reason, once each.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    struct Entry {
        cairo_surface_t* surface;
        std::size_t bytes;
        std::list<std::string>::iterator age;
    };
    cairo_surface_t* cached(const std::string& key);
    void keep(const std::string& key, cairo_surface_t* surface);
    cairo_surface_t* raster(int picture, int width, int height);
    static cairo_surface_t* withoutAlphaIfOpaque(cairo_surface_t* surface);
    // A text is laid out once per value, size and box, then drawn from the cache.
    cairo_surface_t* textRaster(const DrawItem& item, int width, int height, double scale);

    const SceneDesc& scene_;
    std::size_t limit_;
    std::size_t cachedBytes_ = 0;
    std::unordered_map<std::string, Entry> cache_;
    std::list<std::string> ages_;  // most recent first
    std::vector<std::string> problems_;
    std::vector<char> failed_;
};

}  // namespace torii
