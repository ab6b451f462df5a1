// Scene drawing with cairo, librsvg and pango.
#include "render/renderer.h"

#include "engine/picture_cost.h"

#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>
#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <thread>

#include "render/text.h"

namespace torii {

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

namespace {

// Rasters are made and drawn in bands of rows this high: neither a picture's
// whole pixels nor librsvg's layers over the whole target (for an element
// with opacity) are ever in memory at once.
constexpr int kBandRows = 256;

bool opaqueRows(const unsigned char* data, int stride, int width, int rows) {
    for (int y = 0; y < rows; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            if ((row[x] >> 24) != 0xff) return false;
    }
    return true;
}

// The box a picture is rendered into, with `cr` stretched to it. Snapped to
// whole pixels, a box is rarely quite the picture's own shape, and librsvg
// would fit the picture inside it, leaving a column or a row of pixels part
// transparent: an opaque wall would no longer hide what lies under it, and
// would be blended rather than copied. Within a pixel of the shape, the
// picture is stretched to fill the box instead; a box of another shape keeps
// the picture's own fitting.
RsvgRectangle stretchedBox(RsvgHandle* handle, cairo_t* cr, double x, double y, double w, double h) {
    gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
    RsvgLength width{}, height{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox, &viewBox);
    double ow = viewBox.width, oh = viewBox.height;
    if (!hasViewBox && hasWidth && hasHeight && width.unit == RSVG_UNIT_PX && height.unit == RSVG_UNIT_PX) {
        ow = width.length;
        oh = height.length;
    }
    if (!(ow > 0 && oh > 0 && std::isfinite(ow) && std::isfinite(oh))) return {x, y, w, h};
    double fit = std::min(w / ow, h / oh);
    if (!(w - ow * fit < 1 && h - oh * fit < 1)) return {x, y, w, h};
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / ow, h / oh);
    return {0, 0, ow, oh};
}

// Paints rows [row, row + rows) of a band whose first row lands at y.
void paintRows(cairo_t* cr, cairo_surface_t* band, double x, double y, int width, int rows, double alpha) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, rows);
    cairo_clip(cr);
    paint(cr, band, x, y, alpha);
    cairo_restore(cr);
}

// Packs rows into a zstd frame of their own, in a buffer as large as zstd
// may need that is then cut to what it used: the pages past that are never
// touched, and cutting a large buffer gives them back without a copy. Null
// when packing failed.
unsigned char* pack(ZSTD_CCtx* z, const unsigned char* rows, std::size_t bytes, std::size_t& size) {
    if (!z) return nullptr;
    std::size_t bound = ZSTD_compressBound(bytes);
    auto* data = static_cast<unsigned char*>(std::malloc(bound));
    if (!data) return nullptr;
    std::size_t used = ZSTD_compress2(z, data, bound, rows, bytes);
    if (ZSTD_isError(used) || used == 0) {
        std::free(data);
        return nullptr;
    }
    auto* cut = static_cast<unsigned char*>(std::realloc(data, used));
    size = used;
    return cut ? cut : data;
}

ZSTD_CCtx* packer() {
    ZSTD_CCtx* z = ZSTD_createCCtx();
    if (z && ZSTD_isError(ZSTD_CCtx_setParameter(z, ZSTD_c_compressionLevel, 1))) {
        ZSTD_freeCCtx(z);
        return nullptr;
    }
    return z;
}

// Where the shown part of a picture lies in its whole box, and its size.
struct Shown {
    double x, y, w, h;  // the whole box, from the shown part's corner
    int width, height, stride;
};

// One band of a raster as a thread made it. Each band is packed as a zstd
// frame of its own, so that the bands of a raster can be packed on several
// threads and still be unpacked as one stream.
struct Band {
    cairo_surface_t* pixels = nullptr;  // until painted
    unsigned char* packed = nullptr;
    std::size_t packedSize = 0;
    bool opaque = false;
    std::string error;  // librsvg's, when it could not draw the band
    std::atomic<bool> done{false};
    ~Band() {
        if (pixels) cairo_surface_destroy(pixels);
        std::free(packed);
    }
};

// Rasterises the next band nobody has taken and packs it, its pixels kept
// for painting (on `reuse` when given, a band as large to clear and draw on
// again). Returns the band's number, or -1 when every band is taken.
int rasteriseBand(RsvgHandle* handle, ZSTD_CCtx* z, const Shown& at, std::vector<Band>& bands, std::atomic<int>& next,
                  cairo_surface_t* reuse) {
    int b = next.fetch_add(1);
    if (b >= static_cast<int>(bands.size())) return -1;
    Band& band = bands[b];
    int row = b * kBandRows, rows = std::min(kBandRows, at.height - row);
    cairo_surface_t* surface = reuse && rows == cairo_image_surface_get_height(reuse)
                                   ? cairo_surface_reference(reuse)
                                   : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, at.width, rows);
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_stride(surface) != at.stride) {
        band.error = "no memory for its pixels";
    } else {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        // The whole picture's box, placed so that this band of the shown part lands on the band.
        RsvgRectangle viewport = stretchedBox(handle, cr, at.x, at.y - row, at.w, at.h);
        GError* error = nullptr;
        if (!rsvg_handle_render_document(handle, cr, &viewport, &error)) {
            band.error = error ? error->message : "cannot render";
            if (error) g_error_free(error);
        }
    }
    cairo_destroy(cr);
    if (band.error.empty()) {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        band.opaque = opaqueRows(data, at.stride, at.width, rows);
        band.packed = pack(z, data, std::size_t(at.stride) * rows, band.packedSize);
        band.pixels = surface;
    } else {
        cairo_surface_destroy(surface);
    }
    band.done.store(true, std::memory_order_release);
    return b;
}

// Pictures with text stay on one thread: cairo's FreeType glyphs are not
// to be drawn from two threads at once.
bool hasText(std::string_view svg) { return svg.find("<text") != std::string_view::npos; }

}  // namespace

Renderer::Renderer(const SceneDesc& scene, std::size_t cacheBytes)
    : scene_(scene), limit_(cacheBytes), failed_(scene.pictures.size(), 0) {}

Renderer::~Renderer() {
    if (unpacker_) ZSTD_freeDCtx(unpacker_);
}

const Renderer::Entry* Renderer::find(const std::string& key) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return nullptr;
    Entry& e = it->second;
    ages_.splice(ages_.begin(), ages_, e.age);
    e.screen = screen_;
    return &e;
}

// Unpacked a band of rows at a time, a raster never needs its whole pixels.
void Renderer::paintEntry(cairo_t* cr, const Entry& e, double x, double y, double alpha) {
    if (!unpacker_) unpacker_ = ZSTD_createDCtx();
    if (!unpacker_) return;
    ZSTD_DCtx_reset(unpacker_, ZSTD_reset_session_only);
    cairo_surface_t* band = cairo_image_surface_create(e.format, e.width, std::min(kBandRows, e.height));
    if (cairo_surface_status(band) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_stride(band) != e.stride) {
        cairo_surface_destroy(band);
        return;
    }
    ZSTD_inBuffer in{e.packed.get(), e.packedSize, 0};
    for (int row = 0; row < e.height; row += kBandRows) {
        int rows = std::min(kBandRows, e.height - row);
        cairo_surface_flush(band);
        ZSTD_outBuffer out{cairo_image_surface_get_data(band), std::size_t(e.stride) * rows, 0};
        while (out.pos < out.size) {
            std::size_t left = ZSTD_decompressStream(unpacker_, &out, &in);
            if (ZSTD_isError(left) || (left == 0 && out.pos < out.size)) break;
        }
        if (out.pos < out.size) break;  // damaged: draw no further
        cairo_surface_mark_dirty(band);
        paintRows(cr, band, x, y + row, e.width, rows, alpha);
    }
    cairo_surface_destroy(band);
    ++stats_.unpacked;
}

bool Renderer::keep(const std::string& key, Entry e, bool forDraw) {
    e.screen = screen_;
    makeRoom(e.packedSize, forDraw);
    if (!forDraw && cachedBytes_ + e.packedSize > limit_) return false;
    ages_.push_front(key);
    e.age = ages_.begin();
    cachedBytes_ += e.packedSize;
    cache_.emplace(key, std::move(e));
    return true;
}

void Renderer::makeRoom(std::size_t bytes, bool mayDropWanted) {
    // Rasters that neither the screen in view nor a prepared one needs go
    // first, the least recently drawn first; those of the screen in view and
    // the prepared ones only for a draw.
    for (bool wanted : {false, true}) {
        if (wanted && !mayDropWanted) break;
        for (auto it = ages_.end(); it != ages_.begin() && cachedBytes_ + bytes > limit_;) {
            --it;
            auto old = cache_.find(*it);
            if (!wanted && old->second.screen == screen_) continue;
            cachedBytes_ -= old->second.packedSize;
            cache_.erase(old);
            it = ages_.erase(it);
        }
    }
}

std::size_t Renderer::wantedBytes() const {
    std::size_t wanted = 0;
    for (const auto& [key, e] : cache_) wanted += e.screen == screen_ ? e.packedSize : 0;
    return wanted;
}

void Renderer::count(int width, int height, int stride) {
    ++stats_.rasters;
    stats_.widest = std::max(stats_.widest, width);
    stats_.tallest = std::max(stats_.tallest, height);
    stats_.largestBytes = std::max(stats_.largestBytes, static_cast<std::size_t>(stride) * height);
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

// Band by band, each packed as it comes and painted on `target` if given
// (only the bands without a transparent pixel with `opaqueBandsOnly`). With
// more threads than one, the bands are shared out among them, each with a
// handle of its own, librsvg's handles not being for several threads at
// once; the target is painted on by this thread only. A picture without a
// transparent pixel (a wall) is kept without alpha, so that drawing it is a
// copy rather than a blend.
bool Renderer::rasterise(int picture, const Placement& p, const std::string& key, cairo_t* target, double alpha,
                         bool forDraw, bool opaqueBandsOnly) {
    if (picture < 0 || picture >= static_cast<int>(failed_.size()) || failed_[picture]) return false;
    std::string path = (scene_.folder / scene_.pictures[picture]).string();
    // Read and bounded before librsvg sees it, and drawn from the bytes that
    // were checked.
    std::string svg;
    std::string why = readPicture(path, svg);
    if (why.empty()) why = pictureCostProblem(svg);
    if (!why.empty()) {
        problems_.push_back(path + ": " + why);
        failed_[picture] = 1;
        return false;
    }
    auto parse = [&svg](GError** error) {
        return rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), error);
    };
    GError* error = nullptr;
    RsvgHandle* handle = parse(&error);
    if (!handle) {
        problems_.push_back(path + ": " + (error ? error->message : "cannot load"));
        if (error) g_error_free(error);
        failed_[picture] = 1;
        return false;
    }
    const Shown at{
        p.x0 - p.vx, p.y0 - p.vy, p.w, p.h, p.sw, p.sh, cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, p.sw)};
    std::vector<Band> bands((p.sh + kBandRows - 1) / kBandRows);
    std::atomic<int> next{0};
    // The player waits for a draw; what is prepared ahead is made on one thread.
    std::vector<std::jthread> helpers;
    int helping = forDraw && bands.size() > 1 && !hasText(svg) ? std::min<int>(threads_, bands.size()) - 1 : 0;
    for (int t = 0; t < helping; ++t) {
        try {
            helpers.emplace_back([&] {
                RsvgHandle* own = parse(nullptr);
                ZSTD_CCtx* z = packer();
                if (own)
                    while (rasteriseBand(own, z, at, bands, next, nullptr) >= 0) {
                    }
                ZSTD_freeCCtx(z);
                if (own) g_object_unref(own);
            });
        } catch (const std::system_error&) {
            break;  // no thread to be had: this one does it all
        }
    }
    // Every band done is painted and its pixels let go after each band this
    // thread makes, on the same pixels each time.
    ZSTD_CCtx* z = packer();
    cairo_surface_t* reuse = nullptr;
    std::vector<char> painted(bands.size(), 0);
    auto paintDone = [&] {
        for (std::size_t b = 0; b < bands.size(); ++b) {
            Band& band = bands[b];
            if (painted[b] || !band.done.load(std::memory_order_acquire)) continue;
            painted[b] = 1;
            if (!band.pixels) continue;
            if (target && (band.opaque || !opaqueBandsOnly)) {
                int row = static_cast<int>(b) * kBandRows;
                paintRows(target, band.pixels, p.vx, p.vy + row, p.sw, std::min(kBandRows, p.sh - row), alpha);
            }
            cairo_surface_destroy(band.pixels);
            band.pixels = nullptr;
        }
    };
    for (int b; (b = rasteriseBand(handle, z, at, bands, next, reuse)) >= 0;) {
        if (!reuse && bands[b].pixels) reuse = cairo_surface_reference(bands[b].pixels);
        paintDone();
    }
    for (std::jthread& h : helpers) h.join();
    paintDone();
    ZSTD_freeCCtx(z);
    if (reuse) cairo_surface_destroy(reuse);
    g_object_unref(handle);
    for (Band& band : bands) {
        if (band.error.empty()) continue;
        problems_.push_back(path + ": " + band.error);
        failed_[picture] = 1;
        return false;
    }
    count(p.sw, p.sh, at.stride);
    Entry e;
    bool opaque = true;
    for (const Band& band : bands) {
        if (!band.packed) return false;  // drawn but not kept: rasterised again when next needed
        e.packedSize += band.packedSize;
        opaque = opaque && band.opaque;
    }
    e.packed.reset(static_cast<unsigned char*>(std::malloc(e.packedSize)));
    if (!e.packed) return false;
    std::size_t at0 = 0;
    for (const Band& band : bands) {
        std::copy_n(band.packed, band.packedSize, e.packed.get() + at0);
        at0 += band.packedSize;
    }
    // Opaque ARGB pixels already are RGB pixels: the same bytes, looked at as RGB.
    e.format = opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    e.width = p.sw;
    e.height = p.sh;
    e.stride = at.stride;
    return keep(key, std::move(e), forDraw);
}

void Renderer::drawText(cairo_t* target, const DrawItem& item, const Placement& p, double scale, double alpha) {
    const TextDesc& t = *item.text;
    // A size no screen can show is drawn as large as the screen's height:
    // glyphs are rasterised whole, whatever part of them the box shows.
    double size = std::min(static_cast<double>(t.size) * scale, std::max<double>(p.sh, 1) * 2);
    if (!(size >= 0.5) || std::abs(p.vx - p.x0) > (1 << 22) || std::abs(p.vy - p.y0) > (1 << 22)) return;
    std::string key = "text:" + pictureKey(-1, p) + ':' + std::to_string(size) + ':' +
                      std::to_string(static_cast<int>(t.align)) + std::to_string(static_cast<int>(t.valign)) +
                      (t.bold ? "b:" : ":") + std::to_string(t.colour.r) + ',' + std::to_string(t.colour.g) + ',' +
                      std::to_string(t.colour.b) + ',' + std::to_string(t.colour.a) + ':' + *item.textValue;
    if (const Entry* e = find(key)) return paintEntry(target, *e, p.vx, p.vy, alpha);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.sw, p.sh);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, p.x0 - p.vx, p.y0 - p.vy);
    TextStyle style;
    style.size = size;
    style.width = std::min(p.w, double(1 << 20));
    style.bold = t.bold;
    style.align = t.align == TextDesc::Align::Centre  ? PANGO_ALIGN_CENTER
                  : t.align == TextDesc::Align::Right ? PANGO_ALIGN_RIGHT
                                                      : PANGO_ALIGN_LEFT;
    PangoLayout* layout = layOutText(cr, *item.textValue, style);
    if (t.valign == TextDesc::VAlign::Middle) cairo_translate(cr, 0, middleOffset(layout, p.h));
    cairo_set_source_rgba(cr, t.colour.r, t.colour.g, t.colour.b, std::min(1.f, t.colour.a));
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_destroy(cr);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    cairo_surface_flush(surface);
    paint(target, surface, p.vx, p.vy, alpha);
    Entry e;
    e.width = p.sw;
    e.height = p.sh;
    e.stride = cairo_image_surface_get_stride(surface);
    count(e.width, e.height, e.stride);
    ZSTD_CCtx* z = packer();
    e.packed.reset(pack(z, cairo_image_surface_get_data(surface), std::size_t(e.stride) * e.height, e.packedSize));
    ZSTD_freeCCtx(z);
    cairo_surface_destroy(surface);
    if (e.packed) keep(key, std::move(e), true);
}

// Whatever lies wholly under a later opaque fill or opaque picture (a panel
// over the grounds, the title over the first wall) is not drawn at all. A
// picture that would hide something is rasterised first to learn whether it
// has any transparent pixel, when there is a target to draw on (else only
// those cached count). When everything under it that it overlaps lies inside
// it, it is painted on the target as it is rasterised, band by band where no
// pixel is transparent: opaque, it is then drawn (kPainted) and never
// unpacked; with a transparent pixel, it is drawn again in its turn, over
// what is under it, and that covers its opaque bands as they were.
std::vector<char> Renderer::hiddenItems(const std::vector<DrawItem>& items, const std::vector<Placed>& placed,
                                        cairo_t* target) {
    std::vector<char> hidden(items.size(), kShown);
    auto inside = [&](std::size_t i, std::size_t j) {
        const Placement &a = placed[i].p, &b = placed[j].p;
        return a.vx >= b.vx && a.vy >= b.vy && a.vx + a.sw <= b.vx + b.sw && a.vy + a.sh <= b.vy + b.sh;
    };
    auto apart = [&](std::size_t i, std::size_t j) {
        const Placement &a = placed[i].p, &b = placed[j].p;
        return a.vx >= b.vx + b.sw || b.vx >= a.vx + a.sw || a.vy >= b.vy + b.sh || b.vy >= a.vy + a.sh;
    };
    std::vector<std::size_t> early;  // pictures painted here, wholly or in part
    for (std::size_t j = items.size(); j-- > 0;) {
        const DrawItem& top = items[j];
        if (hidden[j] || !placed[j].shown || !(top.colour.a >= 1) || (!top.filled && top.picture < 0)) continue;
        bool coversSome = false, paintsNow = target != nullptr;
        for (std::size_t i = 0; i < j; ++i) {
            if (hidden[i] || !placed[i].shown) continue;
            coversSome = coversSome || inside(i, j);
            paintsNow = paintsNow && (inside(i, j) || apart(i, j));
        }
        if (!coversSome) continue;
        // Nor may it land on one above it that was painted before it.
        for (std::size_t k : early) paintsNow = paintsNow && apart(j, k);
        if (!top.filled) {
            const Entry* e = find(placed[j].key);
            bool painted = false;
            if (!e && target) {
                painted = paintsNow;
                if (painted) early.push_back(j);
                if (rasterise(top.picture, placed[j].p, placed[j].key, paintsNow ? target : nullptr, 1, true, true))
                    e = find(placed[j].key);
            }
            if (!e || e->format != CAIRO_FORMAT_RGB24) continue;
            if (painted) hidden[j] = kPainted;
        }
        for (std::size_t i = 0; i < j; ++i)
            if (placed[i].shown && inside(i, j)) hidden[i] = kHidden;
    }
    return hidden;
}

std::vector<Renderer::Placed> Renderer::placeAll(const std::vector<DrawItem>& items, double ox, double oy, double scale,
                                                 const double clip[4]) const {
    std::vector<Placed> placed(items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
        placed[k].shown = place(items[k], ox, oy, scale, clip, placed[k].p);
        if (placed[k].shown && !items[k].filled && items[k].picture >= 0)
            placed[k].key = pictureKey(items[k].picture, placed[k].p);
    }
    return placed;
}

Renderer::Ahead Renderer::prepare(const std::vector<DrawItem>& items, double ox, double oy, double scale, int width,
                                  int height) {
    double clip[4];
    canvasClip(ox, oy, scale, 0, 0, width, height, clip);
    std::vector<Placed> placed = placeAll(items, ox, oy, scale, clip);
    std::vector<char> hidden = hiddenItems(items, placed, nullptr);
    // From the top down, so that what an opaque picture hides need not be rasterised.
    for (std::size_t k = items.size(); k-- > 0;) {
        const DrawItem& item = items[k];
        if (hidden[k] == kHidden || !placed[k].shown || placed[k].key.empty() || !(item.colour.a > 0)) continue;
        if (find(placed[k].key)) continue;
        // What it takes packed is known once it is packed.
        if (wantedBytes() >= limit_) return Ahead::NoRoom;
        if (rasterise(item.picture, placed[k].p, placed[k].key, nullptr, 1, false, false)) return Ahead::Rasterised;
        if (!failed_[item.picture]) return Ahead::NoRoom;
    }
    return Ahead::Nothing;
}

void Renderer::draw(cairo_t* cr, const std::vector<DrawItem>& items, double ox, double oy, double scale) {
    ++screen_;
    cairo_save(cr);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    double clip[4];
    canvasClip(ox, oy, scale, x0, y0, x1, y1, clip);
    if (!(clip[2] > clip[0] && clip[3] > clip[1])) return cairo_restore(cr);
    cairo_rectangle(cr, clip[0], clip[1], clip[2] - clip[0], clip[3] - clip[1]);
    cairo_clip(cr);
    std::vector<Placed> placed = placeAll(items, ox, oy, scale, clip);
    std::vector<char> hidden = hiddenItems(items, placed, cr);
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (hidden[k] == kHidden || !placed[k].shown) continue;
        const DrawItem& item = items[k];
        const Placement& p = placed[k].p;
        double alpha = std::clamp(static_cast<double>(item.colour.a), 0.0, 1.0);
        if (item.filled) {
            cairo_set_source_rgba(cr, item.colour.r, item.colour.g, item.colour.b, alpha);
            cairo_rectangle(cr, p.vx, p.vy, p.sw, p.sh);
            cairo_fill(cr);
        } else if (item.picture >= 0 && alpha > 0 && hidden[k] != kPainted) {
            if (const Entry* e = find(placed[k].key))
                paintEntry(cr, *e, p.vx, p.vy, alpha);
            else
                rasterise(item.picture, p, placed[k].key, cr, alpha, true, false);
        }
        if (item.text && item.textValue && !item.textValue->empty() && alpha > 0) {
            drawText(cr, item, p, scale, alpha);
        }
    }
    cairo_restore(cr);
}

}  // namespace torii
