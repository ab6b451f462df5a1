// Composing the screen: banners, canvas and the services' screens.
#include "render/screen.h"

#include <algorithm>
#include <filesystem>

#include "render/text.h"

namespace torii {

namespace {

void setColour(cairo_t* cr, unsigned rgb, double alpha = 1) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha);
}

void roundedBox(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    if (r <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A text in a box `w` wide (pixels), wrapped as Japanese wraps; `middle`
// centres its lines vertically on y instead of hanging them from y.
void label(cairo_t* cr, const std::string& text, double x, double y, double w, double size, unsigned colour, bool bold,
           bool centred, bool middle = false) {
    TextStyle style;
    style.size = size;
    style.width = w;
    style.bold = bold;
    style.align = centred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT;
    PangoLayout* layout = layOutText(cr, text, style);
    setColour(cr, colour);
    cairo_move_to(cr, x, middle ? y + middleOffset(layout, 0) : y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

void drawBanner(cairo_t* cr, const ScreenLayout& l, double top, double height, const std::string& text,
                const std::string& chip) {
    setColour(cr, 0xf6eddc);
    cairo_rectangle(cr, 0, top, l.width, height);
    cairo_fill(cr);
    setColour(cr, 0xd8c9ad);
    cairo_rectangle(cr, 0, top, l.width, std::max(1.0, height * 0.02));
    cairo_fill(cr);
    double s = l.scale, left = l.ox + 60 * s, middle = top + height / 2;
    setColour(cr, 0xf2c230);
    roundedBox(cr, left, middle - 45 * s, 150 * s, 90 * s, 14 * s);
    cairo_fill(cr);
    label(cr, chip, left, middle, 150 * s, 50 * s, 0x222222, true, true, true);
    label(cr, text, left + 190 * s, middle, 1190 * s, 62 * s, 0x3b2a1e, true, false, true);
}

// Pixels fitted into a box, centred, keeping their shape.
void drawPicture(cairo_t* cr, const ServicePicture& p, double x, double y, double w, double h) {
    if (!p.pixels || p.pixels->width <= 0 || p.pixels->height <= 0) return;
    const ScreenPixels& px = *p.pixels;
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(px.data.data()));
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, px.width, px.height, px.width * 4);
    double scale = std::min(w / px.width, h / px.height);
    cairo_save(cr);
    cairo_translate(cr, x + (w - px.width * scale) / 2, y + (h - px.height * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

void drawServiceScreen(cairo_t* cr, const ServiceScreen& screen, const ScreenLayout& l) {
    if (screen.kind == ServiceScreen::Kind::None) return;
    if (screen.kind == ServiceScreen::Kind::Flash) {
        cairo_save(cr);
        cairo_rectangle(cr, l.ox, l.oy, kCanvasWidth * l.scale, kCanvasHeight * l.scale);
        cairo_clip(cr);
        setColour(cr, 0xffffff, std::clamp(double(screen.flash), 0.0, 1.0));
        cairo_paint(cr);
        cairo_restore(cr);
        return;
    }
    if (screen.dimsGame)
        setColour(cr, 0x000000, 0.55);
    else
        setColour(cr, screen.background);
    cairo_paint(cr);
    auto px = [&](float x) { return l.ox + x * l.scale; };
    auto py = [&](float y) { return l.oy + y * l.scale; };
    for (const ServiceBox& b : screen.boxes) {
        setColour(cr, b.colour);
        roundedBox(cr, px(b.x), py(b.y), b.w * l.scale, b.h * l.scale, b.radius * l.scale);
        cairo_fill(cr);
    }
    for (const ServicePicture& p : screen.pictures) drawPicture(cr, p, px(p.x), py(p.y), p.w * l.scale, p.h * l.scale);
    for (const ServiceLabel& t : screen.labels)
        label(cr, t.text, px(t.x), py(t.y), t.w * l.scale, t.size * l.scale, t.colour, t.bold, t.centred);
    for (const ServiceControl& c : screen.controls) {
        setColour(cr, c.colour, c.colour == 0x000000 ? 0.6 : 1);
        roundedBox(cr, px(c.x), py(c.y), c.w * l.scale, c.h * l.scale, std::min(c.w, c.h) * 0.5 * l.scale);
        cairo_fill(cr);
        double size = std::min(c.h * 0.5, c.w * 0.6) * l.scale;
        label(cr, c.label, px(c.x), py(c.y + c.h / 2), c.w * l.scale, size, c.textColour, true, true, true);
    }
}

}  // namespace

std::vector<std::string> overflowingWords(const ServiceView& view) {
    std::vector<std::string> out;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    // The lines' extents as drawScreen lays the text out, in canvas units.
    auto measure = [&](const std::string& text, double width, double size, bool bold, bool centred) {
        TextStyle style;
        style.size = size;
        style.width = width;
        style.bold = bold;
        style.align = centred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT;
        PangoLayout* layout = layOutText(cr, text, style);
        std::pair<PangoRectangle, PangoRectangle> inkAndLines;
        pango_layout_get_pixel_extents(layout, &inkAndLines.first, &inkAndLines.second);
        g_object_unref(layout);
        return inkAndLines;
    };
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
        double size = std::min(c.h * 0.5, c.w * 0.6);
        auto [ink, r] = measure(c.label, c.w, size, true, true);
        if (r.x < 0 || r.x + r.width > c.w || ink.height > c.h)
            out.push_back("the control " + c.name + "'s " + said(c.label) + " does not fit its " +
                          std::to_string(int(c.w)) + " x " + std::to_string(int(c.h)));
    }
    std::vector<Placed> labels;
    // Across, the lines as laid out; down, where the ink lands.
    for (const ServiceLabel& t : s.labels) {
        auto [ink, r] = measure(t.text, t.w, t.size, t.bold, t.centred);
        labels.push_back({t.x, t.y + float(ink.y), t.w, float(ink.height)});
        if (r.x < 0 || r.x + r.width > t.w)
            out.push_back(said(t.text) + " is wider than its " + std::to_string(int(t.w)));
        if (t.y + ink.y + ink.height > kCanvasHeight) out.push_back(said(t.text) + " runs off the canvas");
    }
    auto across = [](const Placed& a, const Placed& b) { return a.x < b.x + b.w && b.x < a.x + a.w; };
    auto overlap = [&](const Placed& a, const Placed& b) { return across(a, b) && a.y < b.y + b.h && b.y < a.y + a.h; };
    for (std::size_t i = 0; i < labels.size(); ++i) {
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            if (overlap(labels[i], labels[j]))
                out.push_back(said(s.labels[i].text) + " (its ink y " + std::to_string(int(labels[i].y)) + " to " +
                              std::to_string(int(labels[i].y + labels[i].h)) + ") runs into " + said(s.labels[j].text) +
                              " (y " + std::to_string(int(labels[j].y)) + " to " +
                              std::to_string(int(labels[j].y + labels[j].h)) + ")");
        for (std::size_t c = 0; c < controls.size(); ++c)
            if (overlap(labels[i], controls[c]))
                out.push_back(said(s.labels[i].text) + " runs into the control " + s.controls[c].name);
    }
    // The banner's chip and words, as drawBanner places them.
    if (view.bannerTop || view.bannerBottom) {
        if (PangoRectangle r = measure(view.bannerChip, 150, 50, true, true).second; r.x < 0 || r.x + r.width > 150)
            out.push_back("the banner's chip " + said(view.bannerChip) + " is wider than 150");
        if (auto [ink, r] = measure(view.bannerText, 1190, 62, true, false);
            r.x + r.width > 1190 || ink.height > kBannerHeight)
            out.push_back("the banner's " + said(view.bannerText) + " does not fit its strip");
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

std::vector<CanvasRect> tappablePlaces(const Engine& engine) {
    std::vector<CanvasRect> out;
    for (int o : engine.controlsOnTop()) {
        auto [x, y] = engine.absolutePosition(o);
        const ObjectDesc& d = engine.scene().objects[o];
        out.push_back({x, y, d.w, d.h});
    }
    return out;
}

namespace {
// A soft glow around each place, over a slight dimming of the rest.
void drawReveal(cairo_t* cr, const std::vector<CanvasRect>& places, const ScreenLayout& l) {
    cairo_save(cr);
    cairo_rectangle(cr, l.ox, l.oy, kCanvasWidth * l.scale, kCanvasHeight * l.scale);
    cairo_clip(cr);
    setColour(cr, 0x000000, 0.35);
    cairo_paint(cr);
    for (const CanvasRect& r : places) {
        double x = l.ox + r.x * l.scale, y = l.oy + r.y * l.scale, w = r.w * l.scale, h = r.h * l.scale;
        double radius = std::min(w, h) * 0.18;
        roundedBox(cr, x, y, w, h, radius);
        setColour(cr, 0xfff2c0, 0.22);
        cairo_fill_preserve(cr);
        setColour(cr, 0xffe27a, 0.95);
        cairo_set_line_width(cr, std::max(2.0, 10 * l.scale));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}
}  // namespace

void drawScreen(cairo_t* cr, Renderer& renderer, const std::vector<DrawItem>& items, const ServiceView& view,
                const ScreenLayout& l, const std::vector<CanvasRect>& reveal) {
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    renderer.draw(cr, items, l.ox, l.oy, l.scale);
    if (!reveal.empty() && view.screen.kind == ServiceScreen::Kind::None) drawReveal(cr, reveal, l);
    if (view.bannerTop) drawBanner(cr, l, 0, l.topBand, view.bannerText, view.bannerChip);
    if (view.bannerBottom) drawBanner(cr, l, l.height - l.bottomBand, l.bottomBand, view.bannerText, view.bannerChip);
    drawServiceScreen(cr, view.screen, l);
    cairo_restore(cr);
}

std::string writeContactSheet(const std::vector<std::string>& pictures, const std::string& path, int columns) {
    if (pictures.empty()) return "a contact sheet needs at least one shot";
    columns = std::max(1, std::min(columns, static_cast<int>(pictures.size())));
    const int cellW = 250, cellH = 417, caption = 40, gap = 12;
    int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    int width = gap + columns * (cellW + gap), height = gap + rows * (cellH + caption + gap);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(sheet);
    setColour(cr, 0x2a211b);
    cairo_paint(cr);
    std::string problem;
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        double x = gap + static_cast<double>(k % columns) * (cellW + gap);
        double y = gap + static_cast<double>(k / columns) * (cellH + caption + gap);
        cairo_surface_t* shot = cairo_image_surface_create_from_png(pictures[k].c_str());
        if (cairo_surface_status(shot) != CAIRO_STATUS_SUCCESS) {
            if (problem.empty()) problem = pictures[k] + ": cannot read it as a PNG";
        } else {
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
