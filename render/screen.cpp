// Composing the screen: banners, canvas and the services' screens.
#include "render/screen.h"

#include <algorithm>
#include <filesystem>

#include "render/text.h"

namespace torii {

namespace {

// Takes rgb as 0xRRGGBB, so 0xf6eddc becomes 246, 237 and 220 over 255; bits above the lowest 24
// are ignored. It replaces the context's source, so it has to come just before the fill, stroke or
// text that uses it.
void setColour(cairo_t* cr, unsigned rgb, double alpha = 1) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha);
}

// Only adds the box to the path; the caller fills or strokes it. The radius is capped at half the
// shorter side, so a 100 x 40 box asked for 30 gets 20 and its ends become half circles.
void roundedBox(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    if (r <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Without a new sub-path cairo would draw a line from the current point to the first arc. The
    // arcs run clockwise from the top right corner; cairo joins each to the next with a straight
    // edge, and closing the path adds the top one.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// How a screen's label is laid out: SIZE high, in a box W wide.
TextStyle labelStyle(double size, double w, bool bold, bool centred) {
    // label draws with this style and overflowingWords measures with it, so a change here moves
    // both together.
    TextStyle style;
    style.size = size;
    style.width = w;
    style.bold = bold;
    style.align = centred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT;
    return style;
}

// A text in a box `w` wide (pixels), wrapped as Japanese wraps; `middle`
// centres its lines vertically on y instead of hanging them from y.
void label(cairo_t* cr, const std::string& text, double x, double y, double w, double size, unsigned colour, bool bold,
           bool centred, bool middle = false) {
    PangoLayout* layout = layOutText(cr, text, labelStyle(size, w, bold, centred));
    setColour(cr, colour);
    cairo_move_to(cr, x, middle ? y + middleOffset(layout, 0) : y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

// Pixels fitted into a box, centred, keeping their shape.
void drawPicture(cairo_t* cr, const ServicePicture& p, double x, double y, double w, double h) {
    // A picture with no pixels yet draws nothing, and the size checks also keep the divisions
    // below from dividing by zero. The data must hold width x height values, since cairo reads
    // that many through the bare pointer.
    if (!p.pixels || p.pixels->width <= 0 || p.pixels->height <= 0 || p.pixels->data.empty()) return;
    const ScreenPixels& px = *p.pixels;
    // Cairo wants a writable pointer, but the surface serves only as a source here, so the shared
    // pixels are not changed.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(px.data.data()));
    // The surface borrows the pixels instead of copying them, so it must be gone before they are.
    // RGB24 takes four bytes a pixel and ignores the top one, so the picture is drawn opaque.
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, px.width, px.height, px.width * 4);
    // The smaller ratio lets both sides fit: 200 x 100 pixels in a 100 x 100 box scale by 0.5 to
    // 100 x 50, and the translation below moves them down by 25.
    double scale = std::min(w / px.width, h / px.height);
    cairo_save(cr);
    cairo_translate(cr, x + (w - px.width * scale) / 2, y + (h - px.height * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // Painting covers the whole clip, but a surface source is transparent outside its own pixels,
    // so only the fitted picture changes.
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

// The screen's parts drawn with cairo, the canvas by the renderer.
class CairoSink final : public ScreenSink {
public:
    // Keeps references only, so the renderer and the layout must outlive the sink.
    CairoSink(cairo_t* cr, Renderer& renderer, const ScreenLayout& l) : cr_(cr), renderer_(renderer), l_(l) {}

    void canvas(const std::vector<DrawItem>& items) override { renderer_.draw(cr_, items, l_.ox, l_.oy, l_.scale); }
    // Saves the state that unclip restores, so the two must be called in pairs. A cairo clip can
    // only shrink, which is why restoring is the way back, and colours or line widths set in
    // between are undone with it.
    void clipToCanvas() override {
        cairo_save(cr_);
        cairo_rectangle(cr_, l_.ox, l_.oy, kCanvasWidth * l_.scale, kCanvasHeight * l_.scale);
        cairo_clip(cr_);
    }
    void unclip() override { cairo_restore(cr_); }
    void box(const CanvasRect& r, unsigned rgb, double alpha, double radius) override {
        setColour(cr_, rgb, alpha);
        roundedBox(cr_, px(r.x), py(r.y), r.w * l_.scale, r.h * l_.scale, radius * l_.scale);
        cairo_fill(cr_);
    }
    // Cairo centres the stroke on the path, so half the width falls outside r: a width of 4 at
    // scale 0.5 gives 2 pixels, one on each side of the edge.
    void outline(const CanvasRect& r, unsigned rgb, double alpha, double radius, double width) override {
        setColour(cr_, rgb, alpha);
        roundedBox(cr_, px(r.x), py(r.y), r.w * l_.scale, r.h * l_.scale, radius * l_.scale);
        cairo_set_line_width(cr_, width * l_.scale);
        cairo_stroke(cr_);
    }
    void picture(const ServicePicture& p) override {
        drawPicture(cr_, p, px(p.x), py(p.y), p.w * l_.scale, p.h * l_.scale);
    }
    void text(const std::string& value, const CanvasRect& r, double size, unsigned rgb, bool bold,
              TextDesc::Align align, bool middle) override {
        // The text is laid out at its final pixel size and wrapped at the scaled width, rather
        // than drawn through a scaled context.
        TextStyle style;
        style.size = size * l_.scale;
        style.width = r.w * l_.scale;
        style.bold = bold;
        style.align = align == TextDesc::Align::Centre  ? PANGO_ALIGN_CENTER
                      : align == TextDesc::Align::Right ? PANGO_ALIGN_RIGHT
                                                        : PANGO_ALIGN_LEFT;
        PangoLayout* layout = layOutText(cr_, value, style);
        setColour(cr_, rgb);
        // The box's height matters only here, for its centre line: y 100 and h 60 centre the text
        // on canvas y 130. Lines that need more height are not cut off.
        if (middle)
            cairo_move_to(cr_, px(r.x), py(r.y + r.h / 2) + middleOffset(layout, 0));
        else
            cairo_move_to(cr_, px(r.x), py(r.y));
        pango_cairo_show_layout(cr_, layout);
        g_object_unref(layout);
    }

private:
    // Positions take the offset and the scale, while sizes take the scale alone: with ox 20 and
    // scale 0.5, canvas x 100 lands on pixel 70.
    double px(float x) const { return l_.ox + x * l_.scale; }
    double py(float y) const { return l_.oy + y * l_.scale; }

    cairo_t* cr_;
    Renderer& renderer_;
    const ScreenLayout& l_;
};

}  // namespace

// Lays out the view's words at one pixel per canvas unit without drawing them, and returns one
// message for each misfit, or an empty list when all fit. The tiny surface is there only to give
// pango a context to measure with.
std::vector<std::string> overflowingWords(const ServiceView& view) {
    std::vector<std::string> out;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    // The lines' extents as drawScreen lays the text out, in canvas units.
    auto measure = [&](const std::string& text, double width, double size, bool bold, bool centred) {
        PangoLayout* layout = layOutText(cr, text, labelStyle(size, width, bold, centred));
        std::pair<PangoRectangle, PangoRectangle> inkAndLines;
        // Both rectangles are relative to the layout's origin. The first bounds the ink, the
        // second the lines with their spacing; the checks below take widths from the lines and
        // heights from the ink.
        pango_layout_get_pixel_extents(layout, &inkAndLines.first, &inkAndLines.second);
        g_object_unref(layout);
        return inkAndLines;
    };
    // Line breaks become spaces so that each message stays on one line.
    auto said = [](const std::string& text) {
        std::string one = text;
        std::replace(one.begin(), one.end(), '\n', ' ');
        return "'" + one + "'";
    };
    const ServiceScreen& s = view.screen;
    struct Placed {
        float x, y, w, h;
    };
    std::vector<Placed> controls;
    for (const ServiceControl& c : s.controls) {
        controls.push_back({c.x, c.y, c.w, c.h});
        // The size follows the tighter side: a 200 x 80 control gets min(40, 120) = 40, a 50 x 100
        // one min(50, 30) = 30.
        double size = std::min(c.h * 0.5, c.w * 0.6);
        auto [ink, r] = measure(c.label, c.w, size, true, true);
        // A centred line wider than its box can start left of it, so both edges are tested.
        if (r.x < 0 || r.x + r.width > c.w || ink.height > c.h)
            out.push_back("the control " + c.name + "'s " + said(c.label) + " does not fit its " +
                          std::to_string(int(c.w)) + " x " + std::to_string(int(c.h)));
    }
    std::vector<Placed> labels;
    // Across, the lines as laid out; down, where the ink lands.
    for (const ServiceLabel& t : s.labels) {
        auto [ink, r] = measure(t.text, t.w, t.size, t.bold, t.centred);
        // The ink's offset is added to the label's own y: a label at 500 whose ink starts 12 down
        // and is 30 high is kept as 512 to 542.
        labels.push_back({t.x, t.y + float(ink.y), t.w, float(ink.height)});
        if (r.x < 0 || r.x + r.width > t.w)
            out.push_back(said(t.text) + " is wider than its " + std::to_string(int(t.w)));
        if (t.y + ink.y + ink.height > kCanvasHeight) out.push_back(said(t.text) + " runs off the canvas");
    }
    // The comparisons are strict, so boxes that only touch, such as 0 to 100 and 100 to 200, do
    // not count as overlapping.
    auto across = [](const Placed& a, const Placed& b) { return a.x < b.x + b.w && b.x < a.x + a.w; };
    auto overlap = [&](const Placed& a, const Placed& b) { return across(a, b) && a.y < b.y + b.h && b.y < a.y + a.h; };
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // Starting after i reports each pair once and never sets a label against itself.
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            if (overlap(labels[i], labels[j]))
                out.push_back(said(s.labels[i].text) + " (its ink y " + std::to_string(int(labels[i].y)) + " to " +
                              std::to_string(int(labels[i].y + labels[i].h)) + ") runs into " + said(s.labels[j].text) +
                              " (y " + std::to_string(int(labels[j].y)) + " to " +
                              std::to_string(int(labels[j].y + labels[j].h)) + ")");
        // The controls were stored in the order of s.controls, so the same index finds the name.
        for (std::size_t c = 0; c < controls.size(); ++c)
            if (overlap(labels[i], controls[c]))
                out.push_back(said(s.labels[i].text) + " runs into the control " + s.controls[c].name);
    }
    // The banner's chip and words, as drawBanner places them.
    if (view.bannerTop || view.bannerBottom) {
        if (PangoRectangle r = measure(view.bannerChip, 150, 50, true, true).second; r.x < 0 || r.x + r.width > 150)
            out.push_back("the banner's chip " + said(view.bannerChip) + " is wider than 150");
        // These words are aligned left, so only the right edge can spill.
        if (auto [ink, r] = measure(view.bannerText, 1190, 62, true, false);
            r.x + r.width > 1190 || ink.height > kBannerHeight)
            out.push_back("the banner's " + said(view.bannerText) + " does not fit its strip");
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

// composeScreen decides what is drawn and in which order, and calls back into the sink for each
// part. The save and restore keep colours, clips and line widths from leaking into the caller's
// context.
void drawScreen(cairo_t* cr, Renderer& renderer, const std::vector<DrawItem>& items, const ServiceView& view,
                const ScreenLayout& l, const std::vector<CanvasRect>& reveal) {
    cairo_save(cr);
    CairoSink sink(cr, renderer, l);
    composeScreen(sink, items, view, l, reveal);
    cairo_restore(cr);
}

// Returns an empty string on success, otherwise the reason. One unreadable picture is enough for
// no sheet to be written, and only the first such picture is named.
std::string writeContactSheet(const std::vector<std::string>& pictures, const std::string& path, int columns) {
    if (pictures.empty()) return "a contact sheet needs at least one shot";
    // Keeps the columns between 1 and the number of pictures: 3 pictures asked for in 5 columns
    // get 3, and a request for 0 gets 1.
    columns = std::max(1, std::min(columns, static_cast<int>(pictures.size())));
    const int cellW = 250, cellH = 417, caption = 40, gap = 12;
    // Rounds up, so 7 pictures in 3 columns take (7 + 2) / 3 = 3 rows. The sheet is then 12 + 3 *
    // 262 = 798 wide and 12 + 3 * 469 = 1419 high.
    int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    int width = gap + columns * (cellW + gap), height = gap + rows * (cellH + caption + gap);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(sheet);
    setColour(cr, 0x2a211b);
    cairo_paint(cr);
    std::string problem;
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        // Cells fill row by row: with 3 columns, picture 4 is in column 1 of row 1, at x 274 and y
        // 481.
        double x = gap + static_cast<double>(k % columns) * (cellW + gap);
        double y = gap + static_cast<double>(k / columns) * (cellH + caption + gap);
        // On failure cairo returns a surface in an error state, not null, so the status tells the
        // outcome and the destroy below is right either way.
        cairo_surface_t* shot = cairo_image_surface_create_from_png(pictures[k].c_str());
        if (cairo_surface_status(shot) != CAIRO_STATUS_SUCCESS) {
            if (problem.empty()) problem = pictures[k] + ": cannot read it as a PNG";
        } else {
            // The shot keeps its shape and sits at the cell's top left: 500 x 1000 scales by 0.417
            // to about 208 x 417.
            double scale = std::min(cellW / double(cairo_image_surface_get_width(shot)),
                                    cellH / double(cairo_image_surface_get_height(shot)));
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, shot, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_surface_destroy(shot);
        // The caption is the file name without folder or extension, and is drawn even when the
        // picture could not be read.
        std::string name = std::filesystem::path(pictures[k]).stem().string();
        label(cr, name, x, y + cellH + caption / 2.0, cellW, 22, 0xf6eddc, false, true, true);
    }
    cairo_destroy(cr);
    if (problem.empty()) {
        cairo_status_t status = cairo_surface_write_to_png(sheet, path.c_str());
        if (status != CAIRO_STATUS_SUCCESS) problem = path + ": cannot write PNG: " + cairo_status_to_string(status);
    }
    cairo_surface_destroy(sheet);
    return problem;
}

// Draws the screen off-screen through the same drawScreen and returns an empty string on success.
// A size cairo refuses leaves the surface in an error state, which comes back as the write's
// status.
std::string writeScreenPng(Renderer& renderer, const Engine& engine, const ServiceView& view, const std::string& path,
                           int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    drawScreen(cr, renderer, engine.drawList(), view, layoutScreen(width, height, view));
    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) return path + ": cannot write PNG: " + cairo_status_to_string(status);
    return {};
}

}  // namespace torii
