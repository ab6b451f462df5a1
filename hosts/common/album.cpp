// The camera's photos, the album's screens and the folder they are kept in.
#include "hosts/common/album.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/file_store.h"
#include "render/renderer.h"

namespace torii {

namespace {

// A PNG a photo file may hold: a photo is at most the canvas, compressed.
constexpr std::size_t kMaxPhotoBytes = 16 << 20;
constexpr int kThumbWidth = 330;

cairo_surface_t* surfaceOf(const ScreenPixels& p) {
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(p.data.data()));
    return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, p.width, p.height, p.width * 4);
}

ScreenPixels pixelsOf(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    ScreenPixels p;
    p.width = cairo_image_surface_get_width(surface);
    p.height = cairo_image_surface_get_height(surface);
    p.data.resize(std::size_t(p.width) * std::size_t(p.height));
    const unsigned char* row = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(&p.data[std::size_t(y) * std::size_t(p.width)], row + std::ptrdiff_t(y) * stride,
                    std::size_t(p.width) * 4);
    return p;
}

ScreenPixels scaled(const ScreenPixels& from, int width) {
    int height = std::max(1, int(double(from.height) * width / from.width + 0.5));
    cairo_surface_t* to = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_t* src = surfaceOf(from);
    cairo_t* cr = cairo_create(to);
    cairo_scale(cr, double(width) / from.width, double(height) / from.height);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(src);
    ScreenPixels p = pixelsOf(to);
    cairo_surface_destroy(to);
    return p;
}

std::string encodePng(const ScreenPixels& pixels) {
    std::string out;
    cairo_surface_t* s = surfaceOf(pixels);
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
}

// The picture a PNG holds, or nothing when it is not a whole PNG.
std::optional<ScreenPixels> decodePng(const std::string& png) {
    struct Reading {
        const std::string& bytes;
        std::size_t at = 0;
    } reading{png};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned length) {
            auto* r = static_cast<Reading*>(closure);
            if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
            std::memcpy(data, r->bytes.data() + r->at, length);
            r->at += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reading);
    std::optional<ScreenPixels> out;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(s) > 0 &&
        cairo_image_surface_get_height(s) > 0) {
        if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24) {
            out = pixelsOf(s);
        } else {  // a photo is opaque; one with transparency is put on black
            cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(s),
                                                               cairo_image_surface_get_height(s));
            cairo_t* cr = cairo_create(flat);
            cairo_set_source_surface(cr, s, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
            out = pixelsOf(flat);
            cairo_surface_destroy(flat);
        }
    }
    cairo_surface_destroy(s);
    return out;
}

}  // namespace

long photoNumber(std::string_view name) {
    constexpr std::string_view head = "photo-", tail = ".png";
    if (name.size() <= head.size() + tail.size() || name.substr(0, head.size()) != head ||
        name.substr(name.size() - tail.size()) != tail)
        return -1;
    std::string_view digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    if (digits.size() > 9) return -1;
    long n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::vector<PhotoStore::Stored> MemoryPhotoStore::load(std::vector<std::string>&) {
    std::vector<Stored> out;
    for (const auto& [name, png] : files) out.push_back({name, png});
    return out;
}
std::string MemoryPhotoStore::keep(const std::string& name, std::string_view png) {
    files[name] = std::string(png);
    return {};
}
std::string MemoryPhotoStore::remove(const std::string& name) {
    files.erase(name);
    return {};
}

std::vector<PhotoStore::Stored> FolderPhotoStore::load(std::vector<std::string>& problems) {
    namespace fs = std::filesystem;
    std::vector<Stored> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (photoNumber(name) < 0) continue;
        std::error_code sizeEc;
        auto size = fs::file_size(it->path(), sizeEc);
        if (sizeEc || size > kMaxPhotoBytes) {
            problems.push_back(it->path().string() + ": not a photo (" +
                               (sizeEc ? sizeEc.message() : std::string("far larger than one")) + "), skipped");
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in) {
            problems.push_back(it->path().string() + ": cannot be read, skipped");
            continue;
        }
        out.push_back({name, bytes.str()});
    }
    return out;
}

std::string FolderPhotoStore::keep(const std::string& name, std::string_view png) {
    if (!writable_) return {};
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    FileWrite w = replaceFile(folder_ / name, png);
    return w.problem;
}

std::string FolderPhotoStore::remove(const std::string& name) {
    if (!writable_) return {};
    std::error_code ec;
    std::filesystem::remove(folder_ / name, ec);
    return ec ? (folder_ / name).string() + ": cannot remove the photo: " + ec.message() : std::string();
}

Album::Album(PhotoStore& store) : store_(store) {}

std::vector<std::string> Album::reload() {
    std::vector<std::string> problems;
    std::vector<PhotoStore::Stored> stored = store_.load(problems);
    std::sort(stored.begin(), stored.end(), [](const PhotoStore::Stored& a, const PhotoStore::Stored& b) {
        return photoNumber(a.name) > photoNumber(b.name);
    });
    photos_.clear();
    waiting_.reset();
    shown_ = Shown::Nothing;
    last_ = 0;
    for (PhotoStore::Stored& s : stored) {
        last_ = std::max(last_, photoNumber(s.name));
        if (photos_.size() == kMaxPhotos) break;
        std::optional<ScreenPixels> picture = decodePng(s.png);
        if (!picture) {
            problems.push_back(s.name + ": a damaged photo, skipped");
            continue;
        }
        Photo p;
        p.name = s.name;
        p.png = std::move(s.png);
        p.thumb = std::make_shared<const ScreenPixels>(scaled(*picture, std::min(kThumbWidth, picture->width)));
        photos_.push_back(std::move(p));
    }
    return problems;
}

std::string Album::nextName() {
    char name[32];
    std::snprintf(name, sizeof name, "photo-%04ld.png", ++last_);
    return name;
}

void Album::take(ScreenPixels pixels) {
    if (pixels.width <= 0 || pixels.height <= 0) return;
    if (photos_.size() >= kMaxPhotos) {
        waiting_ = std::move(pixels);
        shown_ = Shown::Question;
        return;
    }
    keep(std::move(pixels));
}

void Album::keep(ScreenPixels pixels) {
    Photo p;
    p.name = nextName();
    p.thumb = std::make_shared<const ScreenPixels>(scaled(pixels, std::min(kThumbWidth, pixels.width)));
    p.picture = std::make_shared<const ScreenPixels>(std::move(pixels));
    photos_.push_front(std::move(p));
}

std::vector<std::string> Album::writePending() {
    std::vector<std::string> problems;
    for (const std::string& name : pendingRemovals_)
        if (std::string p = store_.remove(name); !p.empty()) problems.push_back(p);
    pendingRemovals_.clear();
    for (std::size_t k = 0; k < photos_.size(); ++k) {
        Photo& p = photos_[k];
        if (!p.png.empty() || !p.picture) continue;
        p.png = encodePng(*p.picture);
        if (std::string problem = store_.keep(p.name, p.png); !problem.empty()) problems.push_back(problem);
        if (!(shown_ == Shown::One && one_ == k)) p.picture.reset();
    }
    return problems;
}

std::vector<std::string> Album::clear() {
    for (const Photo& p : photos_) pendingRemovals_.push_back(p.name);
    photos_.clear();
    waiting_.reset();
    shown_ = Shown::Nothing;
    return writePending();
}

void Album::remove(std::size_t index) {
    if (index >= photos_.size()) return;
    pendingRemovals_.push_back(photos_[index].name);
    photos_.erase(photos_.begin() + std::ptrdiff_t(index));
}

void Album::open() { shown_ = Shown::Page; }

void Album::show(std::size_t index) {
    if (index >= photos_.size()) return;
    Photo& p = photos_[index];
    if (!p.picture)
        if (std::optional<ScreenPixels> picture = decodePng(p.png))
            p.picture = std::make_shared<const ScreenPixels>(std::move(*picture));
    for (std::size_t k = 0; k < photos_.size(); ++k)  // only one full picture in memory while shown
        if (k != index && !photos_[k].png.empty()) photos_[k].picture.reset();
    one_ = index;
    shown_ = Shown::One;
}

namespace {
// The page: three columns of four, newest first, under a heading.
constexpr float kCellX = 120, kCellY = 300, kCellW = 400, kCellH = 530, kGap = 30;
CanvasRect cell(std::size_t k) {
    return {kCellX + float(k % 3) * (kCellW + kGap), kCellY + float(k / 3) * (kCellH + kGap), kCellW, kCellH};
}
bool inside(const CanvasRect& r, float x, float y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }
}  // namespace

ServiceScreen Album::screen(const Words* words) const {
    auto say = [&](const char* key) { return wordFor(words, key); };
    ServiceScreen s;
    switch (shown_) {
        case Shown::Nothing: return s;
        case Shown::Page: {
            s.kind = ServiceScreen::Kind::Album;
            s.background = 0x2a211b;
            s.labels.push_back({say("album.title"), 120, 110, 900, 90, 0xf6eddc, true, false});
            s.controls.push_back({"close", say("album.close"), 1080, 90, 300, 130, 0xb23a2a, 0xffffff});
            s.labels.push_back(
                {wordFor(words, "album.count",
                         {{"count", std::to_string(photos_.size())}, {"most", std::to_string(kMaxPhotos)}}),
                 120, 215, 900, 44, 0xd8c9ad, false, false});
            if (photos_.empty()) s.labels.push_back({say("album.empty"), 150, 1150, 1200, 60, 0xd8c9ad, false, true});
            for (std::size_t k = 0; k < photos_.size(); ++k) {
                CanvasRect r = cell(k);
                s.boxes.push_back({r.x - 6, r.y - 6, r.w + 12, r.h + 12, 0x8a6a3a, 12});
                s.pictures.push_back({photos_[k].thumb, r.x, r.y, r.w, r.h});
            }
            return s;
        }
        case Shown::One: {
            s.kind = ServiceScreen::Kind::Photo;
            s.background = 0x000000;
            s.pictures.push_back({photos_[one_].picture, 0, 0, 1500, 2300});
            s.controls.push_back({"delete", say("album.delete"), 550, 2330, 400, 140, 0x6a2a22, 0xffffff});
            return s;
        }
        case Shown::Question: {
            s.kind = ServiceScreen::Kind::Album;
            s.dimsGame = true;
            const float x = 150, w = 1200, y = 820, h = 860;
            s.boxes.push_back({x - 8, y - 8, w + 16, h + 16, 0x8a6a3a, 48});
            s.boxes.push_back({x, y, w, h, 0xf6eddc, 40});
            s.labels.push_back({say("album.full"), x + 80, y + 90, w - 160, 78, 0x3b2a1e, true, true});
            s.labels.push_back({say("album.replaceOldest"), x + 80, y + 300, w - 160, 52, 0x4a3a2c, false, true});
            s.controls.push_back({"replace", say("album.replace"), x + 80, y + h - 200, 500, 130, 0xb23a2a, 0xffffff});
            s.controls.push_back({"keep", say("album.keep"), x + w - 580, y + h - 200, 500, 130, 0x8a6a3a, 0xffffff});
            return s;
        }
    }
    return s;
}

bool Album::press(const std::string& control) {
    switch (shown_) {
        case Shown::Nothing: return false;
        case Shown::Page:
            if (control == "close") {
                shown_ = Shown::Nothing;
                return true;
            }
            if (control.rfind("photo", 0) == 0 && control.size() > 5 && control.size() < 8) {
                std::size_t n = 0;
                for (char c : control.substr(5)) {
                    if (c < '0' || c > '9') return false;
                    n = n * 10 + std::size_t(c - '0');
                }
                if (n < 1 || n > photos_.size()) return false;
                show(n - 1);
                return true;
            }
            return false;
        case Shown::One:
            if (control == "delete") {
                remove(one_);
                shown_ = Shown::Page;
                return true;
            }
            if (control == "close") {
                shown_ = Shown::Page;
                return true;
            }
            return false;
        case Shown::Question:
            if (control == "replace") {
                remove(photos_.size() - 1);
                keep(std::move(*waiting_));
            } else if (control != "keep") {
                return false;
            }
            waiting_.reset();
            shown_ = Shown::Nothing;
            return true;
    }
    return false;
}

void Album::tap(float x, float y) {
    ServiceScreen s = screen(nullptr);  // where the controls lie, whatever they say
    for (const ServiceControl& c : s.controls)
        if (inside({c.x, c.y, c.w, c.h}, x, y)) {
            press(c.name);
            return;
        }
    if (shown_ == Shown::Page) {
        for (std::size_t k = 0; k < photos_.size(); ++k)
            if (inside(cell(k), x, y)) {
                show(k);
                return;
            }
    } else if (shown_ == Shown::One) {
        press("close");  // a tap anywhere but on delete puts the photo away
    }
}

CanvasRect photoFrame(const Engine& engine, int camera) {
    CanvasRect frame{0, 0, kCanvasWidth, kCanvasHeight};
    int bar = camera >= 0 ? engine.scene().objects[camera].parent : -1;
    if (bar < 0) return frame;
    auto [bx, by] = engine.absolutePosition(bar);
    const ObjectDesc& b = engine.scene().objects[bar];
    if (bx > 0 || bx + b.w < kCanvasWidth) return frame;
    if (by <= 0 && by + b.h > 0 && by + b.h < kCanvasHeight)
        return {0, by + b.h, kCanvasWidth, kCanvasHeight - by - b.h};
    if (by > 0 && by < kCanvasHeight && by + b.h >= kCanvasHeight) return {0, 0, kCanvasWidth, by};
    return frame;
}

ScreenPixels drawPhoto(Renderer& renderer, const Engine& engine, int camera, double scale) {
    scale = std::clamp(scale, 0.05, 4.0);
    CanvasRect frame = photoFrame(engine, camera);
    int width = std::max(1, int(frame.w * scale)), height = std::max(1, int(frame.h * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    renderer.draw(cr, engine.drawList(), -frame.x * scale, -frame.y * scale, scale);
    cairo_destroy(cr);
    ScreenPixels p = pixelsOf(surface);
    cairo_surface_destroy(surface);
    // Drawn at the screen's scale, from the pictures the screen has just
    // rasterised, and only then made smaller: rasterising them at a scale of
    // its own would cost a wall's time again.
    if (p.width > kPhotoWidth) p = scaled(p, kPhotoWidth);
    return p;
}

}  // namespace torii
