// Draws a running scene with cairo: SVG pictures through librsvg, texts
// through pango. The desktop window and headless screenshots share it
// (render/screen.h composes the whole screen around it).
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"

struct ZSTD_DCtx_s;  // zstd's unpacking context

namespace torii {

class Renderer {
public:
    // Rasterised pictures and texts are cached up to `cacheBytes`, the least
    // recently drawn going first. They are kept packed (a wall by some forty
    // times) and unpacked a band of rows at a time as they are drawn, a few
    // milliseconds for a wall.
    explicit Renderer(const SceneDesc& scene, std::size_t cacheBytes = 96u << 20);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the canvas into cr, with canvas unit (0, 0) at pixel (ox, oy) and
    // `scale` pixels per canvas unit. The caller clears and letterboxes. Only
    // the part of each picture or text that lies inside cr's clip and the
    // canvas is rasterised, so no raster is larger than what cr shows.
    void draw(cairo_t* cr, const std::vector<DrawItem>& items, double ox, double oy, double scale);

    // Drawing ahead, for a host that is idle. The rasters the screen last
    // drawn needs and those prepared since are kept before any other.
    // Rasterises the first picture of `items` (a screen one tap away, drawn
    // on a width x height target as draw would) that is not cached yet:
    // Rasterised; or Nothing when every one is; or NoRoom when the cache
    // could only take it by dropping a raster the present screen or an
    // earlier prepared one needs. Texts are laid out when drawn.
    enum class Ahead { Rasterised, Nothing, NoRoom };
    Ahead prepare(const std::vector<DrawItem>& items, double ox, double oy, double scale, int width, int height);

    // How many threads rasterise a picture that a draw waits for (the
    // calling one among them); one unless told. Pictures prepared ahead,
    // and pictures with text, are rasterised on the calling thread alone.
    void setRasterThreads(int threads) { threads_ = std::max(1, threads); }

    // The cache's bound in bytes; a host sizes it from its window.
    void setCacheLimit(std::size_t bytes) { limit_ = bytes; }
    std::size_t cacheLimit() const { return limit_; }
    std::size_t cachedBytes() const { return cachedBytes_; }

    // What rasterising has cost so far, for tests and benchmarks.
    struct Stats {
        std::size_t rasters = 0;       // pictures and texts rasterised
        int widest = 0, tallest = 0;   // the largest width and height of any raster, in pixels
        std::size_t largestBytes = 0;  // of the largest raster
        std::size_t unpacked = 0;      // rasters drawn from their packed pixels
    };
    const Stats& stats() const { return stats_; }
    // Pictures that failed to load, with the reason, once each.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    struct Entry {
        struct Free {
            void operator()(unsigned char* p) const { std::free(p); }
        };
        std::unique_ptr<unsigned char, Free> packed;  // the pixels, packed by zstd
        std::size_t packedSize = 0;
        cairo_format_t format = CAIRO_FORMAT_ARGB32;
        int width = 0, height = 0, stride = 0;
        std::uint64_t screen = 0;  // the latest screen drawn or prepared that needed it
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
    struct Placed {
        bool shown = false;
        Placement p{};
        std::string key;  // of a picture's raster
    };
    std::vector<Placed> placeAll(const std::vector<DrawItem>& items, double ox, double oy, double scale,
                                 const double clip[4]) const;
    // What each item is in a draw: shown, hidden under a later opaque one, or
    // a picture already painted on the target.
    static constexpr char kShown = 0, kHidden = 1, kPainted = 2;
    std::vector<char> hiddenItems(const std::vector<DrawItem>& items, const std::vector<Placed>& placed,
                                  cairo_t* target);
    // A cached raster, wanted by the present screen from now on.
    const Entry* find(const std::string& key);
    void paintEntry(cairo_t* cr, const Entry& e, double x, double y, double alpha);
    // Takes a packed raster into the cache; false when one prepared ahead
    // finds no room.
    bool keep(const std::string& key, Entry e, bool forDraw);
    void makeRoom(std::size_t bytes, bool mayDropWanted);
    std::size_t wantedBytes() const;
    std::string pictureKey(int picture, const Placement& p) const;
    // Rasterises and packs the shown part of a picture, painting it on
    // `target` as it goes when there is one (with `opaqueBandsOnly`, only
    // its bands without a transparent pixel); false when it could not be
    // drawn or kept (for a draw, it is kept whatever it pushes out).
    bool rasterise(int picture, const Placement& p, const std::string& key, cairo_t* target, double alpha, bool forDraw,
                   bool opaqueBandsOnly);
    // A text is laid out once per value, size and box, then drawn from the cache.
    void drawText(cairo_t* cr, const DrawItem& item, const Placement& p, double scale, double alpha);
    void count(int width, int height, int stride);

    const SceneDesc& scene_;
    std::size_t limit_;
    std::size_t cachedBytes_ = 0;
    std::uint64_t screen_ = 1;
    std::unordered_map<std::string, Entry> cache_;
    std::list<std::string> ages_;  // most recent first
    Stats stats_;
    std::vector<std::string> problems_;
    std::vector<char> failed_;
    ZSTD_DCtx_s* unpacker_ = nullptr;
    int threads_ = 1;
};

}  // namespace torii
