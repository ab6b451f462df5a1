// The window's photos: PNG files made and read with cairo.
#include "hosts/common/photo_files.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/file_store.h"

namespace torii {

namespace {

// A PNG a photo file may hold: a photo is at most the canvas, compressed.
constexpr std::size_t kMaxPhotoBytes = 16 << 20;

// The surface borrows P's pixels without copying them, so P must outlive it and its data must not
// be resized meanwhile. Cairo asks for a writable pointer, hence the const_cast; the callers here
// only read from the surface. Rows lie without gaps, so the stride is four bytes a pixel.
cairo_surface_t* surfaceOf(const ScreenPixels& p) {
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(p.data.data()));
    return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, p.width, p.height, p.width * 4);
}

// Copies the pixels out, so the caller still owns the surface and may destroy it straight after.
// The surface must have four bytes a pixel, as RGB24 has.
ScreenPixels pixelsOf(cairo_surface_t* surface) {
    // Cairo may hold drawing back; without the flush the bytes read below could be out of date.
    cairo_surface_flush(surface);
    ScreenPixels p;
    p.width = cairo_image_surface_get_width(surface);
    p.height = cairo_image_surface_get_height(surface);
    p.data.resize(std::size_t(p.width) * std::size_t(p.height));
    const unsigned char* row = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Row by row, because cairo may pad its rows while ScreenPixels has none.
    for (int y = 0; y < p.height; ++y)
        std::memcpy(&p.data[std::size_t(y) * std::size_t(p.width)], row + std::ptrdiff_t(y) * stride,
                    std::size_t(p.width) * 4);
    return p;
}

// The height keeps the picture's proportions, rounded to the nearest pixel and at least 1: 1500 by
// 2000 made 400 wide is 533.3 high, so 533. FROM's width is a divisor and must not be 0.
ScreenPixels scaled(const ScreenPixels& from, int width) {
    int height = std::max(1, int(double(from.height) * width / from.width + 0.5));
    cairo_surface_t* to = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_t* src = surfaceOf(from);
    cairo_t* cr = cairo_create(to);
    // Set before the source, since cairo places a source by the matrix in force at that moment.
    // Each axis has its own factor because the height was rounded: 400/1500 across but 533/2000
    // down, which fills the surface to its last row.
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
            // Cairo hands the PNG over in pieces, in order, so each is added to the end of the
            // string.
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
}

// The picture a PNG holds, or nothing when it is not a whole PNG.
std::optional<ScreenPixels> decodePng(const std::string& png) {
    // What the callback below keeps between calls: the bytes, and how many of them cairo has
    // taken. Referring to PNG is enough, as cairo reads the whole stream before the create call
    // returns.
    struct Reading {
        const std::string& bytes;
        std::size_t at = 0;
    } reading{png};
    // On failure cairo returns a surface in an error state, not null, so the status decides below
    // and the surface is destroyed either way.
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned length) {
            auto* r = static_cast<Reading*>(closure);
            // Cairo wants exactly LENGTH bytes or an error. With 100 bytes of which 90 are taken,
            // a request for 16 fails, which is how a file cut short is found. AT never passes the
            // size, so the subtraction cannot wrap.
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
            // A new RGB24 surface starts black. Painting onto it also turns the picture into the
            // four bytes a pixel that pixelsOf copies.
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

// A file that was read but does not decode still gets its entry, with a null thumbnail and no line
// in PROBLEMS. Only the thumbnails are kept; each full picture is dropped once its own is made.
std::vector<PhotoStore::Stored> PngPhotoStore::load(std::vector<std::string>& problems) {
    std::vector<Stored> out;
    for (File& f : stored(problems)) {
        std::optional<ScreenPixels> picture = decodePng(f.png);
        out.push_back({f.name, picture ? thumb(*picture) : nullptr});
    }
    return out;
}

// The smaller of the two widths, so that a narrow picture is never enlarged.
std::shared_ptr<const ScreenPixels> PngPhotoStore::thumb(const ScreenPixels& picture) {
    return std::make_shared<const ScreenPixels>(scaled(picture, std::min(kThumbWidth, picture.width)));
}

std::string PngPhotoStore::keep(const std::string& name, const ScreenPixels& picture) {
    return write(name, encodePng(picture));
}

// Decoded afresh at each call; null both when the file cannot be read and when it is no whole PNG.
std::shared_ptr<const ScreenPixels> PngPhotoStore::picture(const std::string& name) {
    std::string png;
    if (!read(name, png)) return nullptr;
    std::optional<ScreenPixels> p = decodePng(png);
    return p ? std::make_shared<const ScreenPixels>(std::move(*p)) : nullptr;
}

// In the map's order, which compares names as text: a name ending in 10 comes before the same name
// ending in 2.
std::vector<PngPhotoStore::File> MemoryPhotoStore::stored(std::vector<std::string>&) {
    std::vector<File> out;
    for (const auto& [name, png] : files) out.push_back({name, png});
    return out;
}
bool MemoryPhotoStore::read(const std::string& name, std::string& png) {
    auto it = files.find(name);
    if (it == files.end()) return false;
    png = it->second;
    return true;
}
std::string MemoryPhotoStore::write(const std::string& name, std::string_view png) {
    files[name] = std::string(png);
    return {};
}
std::string MemoryPhotoStore::remove(const std::string& name) {
    files.erase(name);
    return {};
}

std::vector<PngPhotoStore::File> FolderPhotoStore::stored(std::vector<std::string>& problems) {
    namespace fs = std::filesystem;
    std::vector<File> out;
    std::error_code ec;
    // A folder that does not exist sets the error at once, so the result is empty and no problem
    // is told. An error partway ends the walk with the photos found so far.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (photoNumber(name) < 0) continue;
        std::error_code sizeEc;
        // The size is asked before reading, so that a huge file is never brought into memory. A
        // file of exactly kMaxPhotoBytes still passes.
        auto size = fs::file_size(it->path(), sizeEc);
        if (sizeEc || size > kMaxPhotoBytes) {
            problems.push_back(it->path().string() + ": not a photo (" +
                               (sizeEc ? sizeEc.message() : std::string("far larger than one")) + "), skipped");
            continue;
        }
        std::string png;
        if (!read(name, png)) {
            problems.push_back(it->path().string() + ": cannot be read, skipped");
            continue;
        }
        out.push_back({name, std::move(png)});
    }
    return out;
}

// Photos held in memory come first: the folder may have a file of the same name, written by the
// window that keeps the save.
bool FolderPhotoStore::read(const std::string& name, std::string& png) {
    if (auto it = unwritten_.find(name); it != unwritten_.end()) {
        png = it->second;
        return true;
    }
    std::ifstream in(folder_ / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) return false;
    png = bytes.str();
    // Checked again here because picture() reads without asking the size first, and a file may
    // have grown since stored() did. PNG is already filled when this returns false.
    return png.size() <= kMaxPhotoBytes;
}

std::string FolderPhotoStore::write(const std::string& name, std::string_view png) {
    if (!writable_) {
        unwritten_[name] = std::string(png);
        return {};
    }
    std::error_code ec;
    // The error is not looked at: what the caller hears is the problem of the write that follows.
    std::filesystem::create_directories(folder_, ec);
    FileWrite w = replaceFile(folder_ / name, png);
    return w.problem;
}

// Without the right to write, only the copy in memory goes, and a file of that name in the folder
// stays.
std::string FolderPhotoStore::remove(const std::string& name) {
    if (!writable_) {
        unwritten_.erase(name);
        return {};
    }
    std::error_code ec;
    // Removing a file that is already gone sets no error, so it counts as done.
    std::filesystem::remove(folder_ / name, ec);
    return ec ? (folder_ / name).string() + ": cannot remove the photo: " + ec.message() : std::string();
}

ScreenPixels drawPhoto(Renderer& renderer, const Engine& engine, int camera, double scale) {
    scale = std::clamp(scale, 0.05, 4.0);
    CanvasRect frame = photoFrame(engine, camera);
    // Fractions of a pixel are cut off, and neither side falls below 1: a frame of 1500 by 2001 at
    // 0.5 becomes 750 by 1000.
    int width = std::max(1, int(frame.w * scale)), height = std::max(1, int(frame.h * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    // The offsets are in pixels, so the frame's corner is scaled too and lands on the surface's
    // corner: a frame starting at y 100, at 0.5, is moved up 50. What lies outside the frame falls
    // off the surface's edges.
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
