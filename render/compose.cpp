// The screen's parts: banners, canvas, the places to tap and the screens over the game.
#include "render/compose.h"

#include <algorithm>

namespace torii {

// The places come in the order controlsOnTop gives. With no control on top the result is empty,
// and composeScreen then neither dims the canvas nor draws a glow.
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

// The whole screen, in canvas units.
CanvasRect wholeScreen(const ScreenLayout& l) {
    // Undoes pixel = offset + unit * scale, so the scale must not be zero. With width 1000, ox 100
    // and scale 0.5, x is -200 and w is 2000: the right edge, 1800, lands on pixel 100 + 900 =
    // 1000.
    return {float(-l.ox / l.scale), float(-l.oy / l.scale), float(l.width / l.scale), float(l.height / l.scale)};
}
constexpr CanvasRect kCanvas{0, 0, kCanvasWidth, kCanvasHeight};

// A strip of the paper the game is drawn on, with the mark that says it is
// an advertisement and the advertisement's line. TOP and HEIGHT in pixels.
void banner(ScreenSink& sink, const ScreenLayout& l, double top, double height, const ServiceView& view) {
    CanvasRect strip = wholeScreen(l);
    strip.y = float((top - l.oy) / l.scale);
    strip.h = float(height / l.scale);
    sink.box(strip, 0xf6eddc, 1, 0);
    // The line along the top edge is 2% of the strip but at least one pixel, which is 1 / scale
    // units. A strip 200 units high asks for 4 units; at scale 0.2 a pixel is 5 units, so 5 is
    // used.
    sink.box({strip.x, strip.y, strip.w, std::max(float(1 / l.scale), strip.h * 0.02f)}, 0xd8c9ad, 1, 0);
    float middle = strip.y + strip.h / 2;
    CanvasRect chip{60, middle - 45, 150, 90};
    sink.box(chip, 0xf2c230, 1, 14);
    sink.text(view.bannerChip, chip, 50, 0x222222, true, TextDesc::Align::Centre, true);
    sink.text(view.bannerText, {250, strip.y, 1190, strip.h}, 62, 0x3b2a1e, true, TextDesc::Align::Left, true);
}

// A soft glow around each place, over a slight dimming of the rest.
void reveal(ScreenSink& sink, const std::vector<CanvasRect>& places, const ScreenLayout& l) {
    // Places may reach past the canvas, so the glow is clipped to keep it off the bands around it;
    // the unclip below must stay paired with this.
    sink.clipToCanvas();
    sink.box(kCanvas, 0x000000, 0.35, 0);
    for (const CanvasRect& r : places) {
        double radius = std::min(r.w, r.h) * 0.18;
        sink.box(r, 0xfff2c0, 0.22, radius);
        // At least two pixels and at least 10 units wide: scale 0.1 gives 20 units, while scale
        // 0.5 would give 4 and so gets 10.
        sink.outline(r, 0xffe27a, 0.95, radius, std::max(2 / l.scale, 10.0));
    }
    sink.unclip();
}

void serviceScreen(ScreenSink& sink, const ServiceScreen& screen, const ScreenLayout& l) {
    if (screen.kind == ServiceScreen::Kind::None) return;
    // A flash covers the canvas alone and returns, so none of the screen's boxes, labels or
    // controls are drawn with it.
    if (screen.kind == ServiceScreen::Kind::Flash) {
        sink.box(kCanvas, 0xffffff, std::clamp(double(screen.flash), 0.0, 1.0), 0);
        return;
    }
    if (screen.dimsGame)
        sink.box(wholeScreen(l), 0x000000, 0.55, 0);
    else
        sink.box(wholeScreen(l), screen.background, 1, 0);
    for (const ServiceBox& b : screen.boxes) sink.box({b.x, b.y, b.w, b.h}, b.colour, 1, b.radius);
    for (const ServicePicture& p : screen.pictures) sink.picture(p);
    // The height of 0 goes with the last argument, false: the text hangs from t.y instead of being
    // centred in a height.
    for (const ServiceLabel& t : screen.labels)
        sink.text(t.text, {t.x, t.y, t.w, 0}, t.size, t.colour, t.bold,
                  t.centred ? TextDesc::Align::Centre : TextDesc::Align::Left, false);
    for (const ServiceControl& c : screen.controls) {
        CanvasRect r{c.x, c.y, c.w, c.h};
        sink.box(r, c.colour, c.colour == 0x000000 ? 0.6 : 1, std::min(c.w, c.h) * 0.5);
        // The label's size is bounded by both sides so that it suits narrow controls: 200 by 100
        // gives 50, but 60 by 100 gives 36.
        sink.text(c.label, r, std::min(c.h * 0.5, c.w * 0.6), c.textColour, true, TextDesc::Align::Centre, true);
    }
}

}  // namespace

// Later parts cover earlier ones, so the order matters: black fills the bands first, and the
// service's screen comes last because it may cover the banners too.
void composeScreen(ScreenSink& sink, const std::vector<DrawItem>& items, const ServiceView& view, const ScreenLayout& l,
                   const std::vector<CanvasRect>& places) {
    sink.box(wholeScreen(l), 0x000000, 1, 0);
    sink.clipToCanvas();
    sink.canvas(items);
    sink.unclip();
    if (!places.empty() && view.screen.kind == ServiceScreen::Kind::None) reveal(sink, places, l);
    if (view.bannerTop) banner(sink, l, 0, l.topBand, view);
    if (view.bannerBottom) banner(sink, l, l.height - l.bottomBand, l.bottomBand, view);
    serviceScreen(sink, view.screen, l);
}

}  // namespace torii
