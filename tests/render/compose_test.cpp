// The screen's parts as every host draws them: the banners span the screen at
// its edges whatever the letterbox, the flash and the places to tap stay on
// the canvas, a screen over the game covers the banners, and the canvas is
// handed over once, clipped to itself.
#include "render/compose.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace torii {
namespace {

// Every part as a sink receives it, with whether the canvas clip was on.
struct Part {
    std::string what;  // canvas, box, outline, picture, text
    CanvasRect r;
    unsigned rgb;
    double alpha;
    bool clipped;
};

// Takes the place of a host's screen and keeps what it is told to draw, in order, with the clip
// state at that moment. The tests read the order as depth: a later part lies over an earlier one.
// Arguments left unnamed are not kept.
class Recorder final : public ScreenSink {
public:
    std::vector<Part> parts;
    // The canvas and pictures come without a colour, so they are stored with 0 and alpha 1;
    // indexOf("canvas", 0) relies on that.
    void canvas(const std::vector<DrawItem>&) override { add("canvas", {}, 0, 1); }
    // Clips must not nest: a second one before unclip fails the test.
    void clipToCanvas() override {
        EXPECT_FALSE(clipped_) << "clipped twice";
        clipped_ = true;
    }
    void unclip() override {
        EXPECT_TRUE(clipped_) << "unclipped without a clip";
        clipped_ = false;
    }
    void box(const CanvasRect& r, unsigned rgb, double alpha, double) override { add("box", r, rgb, alpha); }
    void outline(const CanvasRect& r, unsigned rgb, double alpha, double, double) override {
        add("outline", r, rgb, alpha);
    }
    void picture(const ServicePicture& p) override { add("picture", {p.x, p.y, p.w, p.h}, 0, 1); }
    void text(const std::string&, const CanvasRect& r, double, unsigned rgb, bool, TextDesc::Align, bool) override {
        add("text", r, rgb, 1);
    }
    bool clippedAtEnd() const { return clipped_; }
    std::vector<Part> of(unsigned rgb) const {
        std::vector<Part> out;
        for (const Part& p : parts)
            if (p.what == "box" && p.rgb == rgb) out.push_back(p);
        return out;
    }
    // Gives parts.size() when nothing matches, so a caller must rule that out before indexing with
    // the result.
    std::size_t indexOf(const std::string& what, unsigned rgb, std::size_t from = 0) const {
        for (std::size_t k = from; k < parts.size(); ++k)
            if (parts[k].what == what && parts[k].rgb == rgb) return k;
        return parts.size();
    }

private:
    void add(const char* what, CanvasRect r, unsigned rgb, double alpha) {
        parts.push_back({what, r, rgb, alpha, clipped_});
    }
    bool clipped_ = false;
};

constexpr unsigned kPaper = 0xf6eddc;  // the banners' strips

// A box in canvas units as pixels of the layout's screen.
CanvasRect pixels(const CanvasRect& r, const ScreenLayout& l) {
    // Positions are scaled and then shifted by the canvas's corner, while sizes are only scaled.
    // With scale 0.5 and ox 100, x = -200 lands on pixel 0, which is how a part reaches past the
    // canvas.
    return {float(l.ox + r.x * l.scale), float(l.oy + r.y * l.scale), float(r.w * l.scale), float(r.h * l.scale)};
}

TEST(ComposeTest, BannersSpanTheScreenAtItsEdgesWhateverTheLetterbox) {
    struct Case {
        const char* what;
        double width, height;
    } cases[] = {{"a phone", 1170, 2532}, {"a wide window", 1600, 900}, {"a tall window", 600, 1900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceView view;
        view.bannerTop = view.bannerBottom = true;
        view.bannerText = "an advertisement";
        ScreenLayout l = layoutScreen(c.width, c.height, view);
        Recorder sink;
        composeScreen(sink, {}, view, l);
        // The order counts here: the checks below take the first strip drawn as the top one and
        // the second as the bottom one.
        std::vector<Part> strips = sink.of(kPaper);
        ASSERT_EQ(strips.size(), 2u);
        CanvasRect top = pixels(strips[0].r, l), bottom = pixels(strips[1].r, l);
        EXPECT_NEAR(top.x, 0, 0.01);
        EXPECT_NEAR(top.w, c.width, 0.01);
        EXPECT_NEAR(top.y, 0, 0.01);
        EXPECT_NEAR(top.h, l.topBand, 0.01);
        EXPECT_NEAR(bottom.x, 0, 0.01);
        EXPECT_NEAR(bottom.w, c.width, 0.01);
        // The lower edge is what must meet the screen's end, so y and height are summed.
        EXPECT_NEAR(bottom.y + bottom.h, c.height, 0.01);
        EXPECT_NEAR(bottom.h, l.bottomBand, 0.01);
        // Under the canvas clip a strip would be cut wherever it reaches past the canvas, so in
        // this view only the canvas itself may be clipped.
        for (const Part& p : sink.parts) {
            EXPECT_FALSE(p.clipped && p.what != "canvas") << p.what << " clipped";
        }
        EXPECT_FALSE(sink.clippedAtEnd());
    }
}

TEST(ComposeTest, TheCanvasOnceClippedThenThePlacesAndTheFlashOnTheCanvasOnly) {
    ServiceView view;
    ScreenLayout l = layoutScreen(1600, 900, view);
    Recorder reveal;
    // The last argument is the places to tap, looked for below as outlines of colour 0xffe27a.
    composeScreen(reveal, {}, view, l, {{100, 200, 300, 150}});
    ASSERT_EQ(std::count_if(reveal.parts.begin(), reveal.parts.end(), [](const Part& p) { return p.what == "canvas"; }),
              1);
    for (const Part& p : reveal.parts)
        if (p.what == "canvas" || p.what == "outline") {
            EXPECT_TRUE(p.clipped) << p.what;
        }
    EXPECT_LT(reveal.indexOf("canvas", 0), reveal.indexOf("outline", 0xffe27a));

    view.screen.kind = ServiceScreen::Kind::Flash;
    view.screen.flash = 0.5f;
    Recorder flash;
    composeScreen(flash, {}, view, l, {{100, 200, 300, 150}});
    std::vector<Part> white = flash.of(0xffffff);
    ASSERT_EQ(white.size(), 1u);
    // In canvas units (0, 0) is the canvas's own corner, so a box of exactly the canvas's size
    // leaves the space around it alone.
    EXPECT_EQ(white[0].r.x, 0);
    EXPECT_EQ(white[0].r.y, 0);
    EXPECT_EQ(white[0].r.w, kCanvasWidth);
    EXPECT_EQ(white[0].r.h, kCanvasHeight);
    EXPECT_DOUBLE_EQ(white[0].alpha, 0.5);
    // An index equal to parts.size() means that no such outline was drawn.
    EXPECT_EQ(flash.indexOf("outline", 0xffe27a), flash.parts.size()) << "the places shown under a screen";
}

TEST(ComposeTest, AScreenOverTheGameCoversTheBanners) {
    ServiceView view;
    view.bannerBottom = true;
    view.screen.kind = ServiceScreen::Kind::Interstitial;
    view.screen.background = 0x123456;
    view.screen.controls.push_back({"close", "×", 1300, 100, 150, 150, 0x000000, 0xffffff});
    ScreenLayout l = layoutScreen(1170, 2532, view);
    Recorder sink;
    composeScreen(sink, {}, view, l);
    std::size_t cover = sink.indexOf("box", 0x123456);
    ASSERT_LT(cover, sink.parts.size());
    // A higher index was drawn later and lies on top. A missing strip would give parts.size(),
    // which no found index exceeds, so this also requires the banner to be drawn.
    EXPECT_GT(cover, sink.indexOf("box", kPaper));
    // Turned into pixels, the cover must fill the whole 1170 by 2532 screen and not just the
    // canvas.
    CanvasRect whole = pixels(sink.parts[cover].r, l);
    EXPECT_NEAR(whole.x, 0, 0.01);
    EXPECT_NEAR(whole.y, 0, 0.01);
    EXPECT_NEAR(whole.w, 1170, 0.01);
    EXPECT_NEAR(whole.h, 2532, 0.01);
    // Searching from the cover onwards passes over any black box drawn beneath it.
    std::size_t control = sink.indexOf("box", 0x000000, cover);
    ASSERT_LT(control, sink.parts.size());
    EXPECT_DOUBLE_EQ(sink.parts[control].alpha, 0.6) << "a black control is drawn see-through";
}

}  // namespace
}  // namespace torii
