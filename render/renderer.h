// Draws a running scene with cairo: SVG pictures through librsvg, texts
// through pango. The desktop window and headless screenshots share it
// (render/screen.h composes the whole screen around it).
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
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
    // `scale` pixels per canvas unit. The caller clears and letterboxes. Only
    // the part of each picture or text that lies inside cr's clip and the
    // canvas is rasterised, so no raster is larger than what cr shows.
    void draw(cairo_t* cr, const std::vector<DrawItem>& items, double ox, double oy, double scale);

    // Drawing ahead, for a host that is idle: a new screen is on view, so the
    // rasters it and the screens prepared after it need are the ones kept
    // before any other.
    void beginScreen() { ++screen_; }
    // Rasterises the first picture of `items` (a screen one tap away, drawn
    // on a width x height target as draw would) that is not cached yet.
    // Returns false when there is none left, or when the cache could only
    // take it by dropping a raster the present screen or an earlier prepared
    // one needs. Texts are not prepared: they are laid out when drawn.
    bool prepare(const std::vector<DrawItem>& items, double ox, double oy, double scale, int width, int height);

    // The cache's bound in bytes; a host sizes it from its window.
    void setCacheLimit(std::size_t bytes) { limit_ = bytes; }
    std::size_t cacheLimit() const { return limit_; }
    std::size_t cachedBytes() const { return cachedBytes_; }

    // What rasterising has cost so far, for tests and benchmarks.
    struct Stats {
        std::size_t rasters = 0;       // pictures and texts rasterised
        int widest = 0, tallest = 0;   // the largest width and height of any raster, in pixels
        std::size_t largestBytes = 0;  // of the largest raster
    };
    const Stats& stats() const { return stats_; }
    // Pictures that failed to load, with the reason, once each.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    struct Entry {
        cairo_surface_t* surface;
        std::size_t bytes;
        std::uint64_t screen;  // the latest screen that needed it
        std::list<std::string>::iterator age;
    };
    // Where an item lands in pixels: its whole box, which may be far larger
    // than the target, and the part of it that is shown.
    struct Placement {
        double x0, y0, w, h;  // the whole box
        double vx, vy;        // the shown part's corner
        int sw, sh;           // the shown part's size, never more than the target's
    };
    static bool place(const DrawItem& item, double ox, double oy, double scale, const double clip[4], Placement& p);
    static std::vector<char> coveredItems(const std::vector<DrawItem>& items);
    cairo_surface_t* cached(const std::string& key);
    bool keep(const std::string& key, cairo_surface_t* surface, bool mayDropWanted);
    std::string pictureKey(int picture, const Placement& p) const;
    cairo_surface_t* rasterise(int picture, const Placement& p);
    static cairo_surface_t* withoutAlphaIfOpaque(cairo_surface_t* surface);
    // A text is laid out once per value, size and box, then drawn from the cache.
    cairo_surface_t* textRaster(const DrawItem& item, const Placement& p, double scale);
    void count(cairo_surface_t* surface);

    const SceneDesc& scene_;
    std::size_t limit_;
    std::size_t cachedBytes_ = 0;
    std::uint64_t screen_ = 1;
    std::unordered_map<std::string, Entry> cache_;
    std::list<std::string> ages_;  // most recent first
    Stats stats_;
    std::vector<std::string> problems_;
    std::vector<char> failed_;
};

}  // namespace torii
