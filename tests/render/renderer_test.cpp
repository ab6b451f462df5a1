// Drawing: pictures land where they belong, opaque ones included, and what a
// later opaque panel hides entirely costs nothing; whatever the sizes in the
// scene, no raster is larger than the screen; screens one tap away are
// rasterised ahead and kept packed; a picture of many bands comes out the
// same on one thread or several, as it is rasterised and from the cache.
#include "render/renderer.h"

#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <initializer_list>
#include <tuple>

#include "engine/picture_cost.h"
#include "tests/support/engine_fixture.h"

namespace torii::testing {
namespace {

class Drawing : public EngineFixture {
protected:
    std::uint32_t pixel(cairo_surface_t* s, int x, int y) {
        cairo_surface_flush(s);
        auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        return reinterpret_cast<std::uint32_t*>(row)[x] & 0xffffff;
    }
};

TEST_F(Drawing, OpaquePicturesDrawAndWhatAnOpaqueFillCoversIsSkipped) {
    scene.write("red.svg",
                "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10' "
                "fill='#ff0000'/></svg>");
    build(R"(
scene: Fixture
objects:
  - name: Root
    components:
      - {type: Probe, name: A, fields: {label: a, target: Cover, beep: beep.wav}}
  - name: Ground
    size: [1500, 2500]
    picture: red.svg
  - name: Small
    at: [100, 1200]
    size: [200, 200]
    picture: pic.svg
  - name: Cover
    shown: false
    at: [0, 1000]
    size: [1500, 1500]
    colour: "#0000ff"
)");
    Renderer renderer(engine->scene());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 150, 250);
    cairo_t* cr = cairo_create(s);
    renderer.draw(cr, engine->drawList(), 0, 0, 0.1);
    EXPECT_EQ(pixel(s, 75, 50), 0xff0000u);
    std::size_t both = renderer.cachedBytes();

    engine->runStep(probe("A"), "ShowTarget");  // the cover hides the lower part and the small picture
    Renderer fresh(engine->scene());
    fresh.draw(cr, engine->drawList(), 0, 0, 0.1);
    EXPECT_EQ(pixel(s, 75, 50), 0xff0000u);
    EXPECT_EQ(pixel(s, 75, 200), 0x0000ffu);
    EXPECT_LT(fresh.cachedBytes(), both);  // the small picture was never rasterised
    EXPECT_TRUE(fresh.problems().empty());
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

// Snapped to whole pixels, a wall's box at the window's scale is seldom its
// picture's shape (1500 x 2500 units at 0.527333 is 791 x 1318 pixels, not
// 791 x 1318.3): the picture still fills it, so that an opaque wall stays
// opaque and hides what lies under it. A box of another shape keeps the
// picture's own fitting, its margins left clear.
TEST_F(Drawing, AnOpaquePictureFillsItsSnappedBoxAndHidesWhatIsUnderIt) {
    scene.write("red.svg",
                "<svg xmlns='http://www.w3.org/2000/svg' width='1500' height='2500' viewBox='0 0 1500 2500'><rect "
                "width='1500' height='2500' fill='#ff0000'/></svg>");
    struct Case {
        const char* what;
        const char* wall;  // the top picture's size
        double scale;
        int width, height;  // of the screen
        bool hides;         // the picture under it is never rasterised
    } cases[] = {
        {"the canvas at the window's scale", "[1500, 2500]", 0.527333, 791, 1318, true},
        {"the canvas at a scale that rounds up", "[1500, 2500]", 0.5277, 792, 1319, true},
        {"a box of another shape", "[1500, 2000]", 0.1, 150, 250, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(std::string("scene: Fixture\nobjects:\n  - name: Root\n    children:\n") +
              "      - {name: Under, at: [100, 100], size: [200, 200], picture: pic.svg}\n"
              "      - {name: Wall, size: " +
              c.wall + ", picture: red.svg}\n");
        if (HasFailure()) return;
        Renderer renderer(engine->scene());
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.width, c.height);
        cairo_t* cr = cairo_create(s);
        renderer.draw(cr, engine->drawList(), 0, 0, c.scale);
        EXPECT_EQ(renderer.stats().rasters, c.hides ? 1u : 2u);
        if (c.hides) {  // to its last pixel
            for (int y : {0, c.height / 2, c.height - 1}) {
                for (int x : {0, c.width - 1}) EXPECT_EQ(pixel(s, x, y), 0xff0000u) << x << "," << y;
            }
        }
        EXPECT_TRUE(renderer.problems().empty());
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
}

// Left half red, right half blue, at any size the picture says it has,
// stretched over its box.
std::string halves(const std::string& size) {
    return "<svg xmlns='http://www.w3.org/2000/svg' " + size +
           " viewBox='0 0 10 10' preserveAspectRatio='none'><rect width='5' height='10' fill='#ff0000'/>"
           "<rect x='5' width='5' height='10' fill='#0000ff'/></svg>";
}

// A 150 x 250 screen shows the canvas at 0.1 pixel a unit. Each scene puts
// the picture's middle at canvas x 750 (pixel 75), at sizes far beyond the
// screen (the largest a scene may give); only what is on the screen may be
// rasterised, and it must be right.
TEST_F(Drawing, PicturesAndTextsOfAnySizeRasteriseNoMoreThanTheScreen) {
    scene.write("halves.svg", halves("width='10' height='10'"));
    scene.write("huge.svg", halves("width='60000' height='60000'"));
    struct Case {
        const char* what;
        const char* object;  // YAML of one object under the root
        bool halves;         // red left of pixel 75, blue right of it
    } cases[] = {
        {"a picture placed as large as a scene may place one",
         "{name: P, at: [-11750, -11250], size: [25000, 25000], picture: halves.svg}", true},
        {"a picture that says it is 60,000 pixels square", "{name: P, size: [1500, 2500], picture: huge.svg}", true},
        {"a picture reaching far off the canvas on both sides",
         "{name: P, at: [-11750, 0], size: [25000, 2500], picture: halves.svg}", true},
        {"a text box as large as a scene may place one",
         "{name: P, at: [-11750, -11250], size: [25000, 25000], text: {value: 鳥居, size: 200}}", false},
        {"a text as large as a scene may set one", "{name: P, size: [1500, 2500], text: {value: 鳥居, size: 2500}}",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(std::string("scene: Fixture\nobjects:\n  - name: Root\n    children:\n      - ") + c.object + "\n");
        if (HasFailure()) return;
        Renderer renderer(engine->scene());
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 150, 250);
        cairo_t* cr = cairo_create(s);
        renderer.draw(cr, engine->drawList(), 0, 0, 0.1);
        EXPECT_GE(renderer.stats().rasters, 1u);
        EXPECT_LE(renderer.stats().widest, 150);
        EXPECT_LE(renderer.stats().tallest, 250);
        EXPECT_LE(renderer.cachedBytes(), 150u * 250 * 4);
        if (c.halves) {
            EXPECT_EQ(pixel(s, 70, 120), 0xff0000u);
            EXPECT_EQ(pixel(s, 80, 120), 0x0000ffu);
        }
        EXPECT_TRUE(renderer.problems().empty());
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
}

// Wall A is in view; walls B and C are one tap away. Prepared ahead, B is
// drawn without rasterising anything; everything is kept packed, and a cache
// with no room beside A prepares nothing rather than drop A.
TEST_F(Drawing, ScreensPreparedAheadAreDrawnFromTheCachePackedAndNeverPushOutTheOneInView) {
    scene.write("halves.svg", halves("width='10' height='10'"));
    scene.write("red.svg",
                "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' "
                "height='10' fill='#ff0000'/></svg>");
    scene.write("blue.svg",
                "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' "
                "height='10' fill='#0000ff'/></svg>");
    build(R"(
scene: Fixture
objects:
  - name: A
    size: [1500, 2500]
    picture: halves.svg
  - name: B
    shown: false
    size: [1500, 2500]
    picture: red.svg
  - name: C
    shown: false
    size: [1500, 2500]
    picture: blue.svg
)");
    std::vector<DrawItem> inView = engine->drawList();
    ASSERT_EQ(inView.size(), 1u);
    auto wall = [&](const char* picture) {
        const auto& pictures = engine->scene().pictures;
        std::vector<DrawItem> next = inView;
        next[0].picture = int(std::find(pictures.begin(), pictures.end(), picture) - pictures.begin());
        return next;
    };
    const std::size_t wallBytes = 150 * 250 * 4;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 150, 250);
    cairo_t* cr = cairo_create(s);
    Renderer renderer(engine->scene(), 2 * wallBytes + wallBytes / 10);
    renderer.draw(cr, inView, 0, 0, 0.1);
    ASSERT_EQ(renderer.stats().rasters, 1u);
    EXPECT_LT(renderer.cachedBytes(), wallBytes / 10);  // A, packed

    EXPECT_EQ(renderer.prepare(wall("red.svg"), 0, 0, 0.1, 150, 250), Renderer::Ahead::Rasterised);   // B
    EXPECT_EQ(renderer.prepare(wall("red.svg"), 0, 0, 0.1, 150, 250), Renderer::Ahead::Nothing);      // B is there
    EXPECT_EQ(renderer.prepare(wall("blue.svg"), 0, 0, 0.1, 150, 250), Renderer::Ahead::Rasterised);  // C
    EXPECT_LT(renderer.cachedBytes(), wallBytes / 10);  // B and C are packed too

    renderer.draw(cr, wall("red.svg"), 0, 0, 0.1);  // the tap: B comes into view from the cache
    EXPECT_EQ(renderer.stats().rasters, 3u);
    EXPECT_EQ(renderer.stats().unpacked, 1u);
    EXPECT_EQ(pixel(s, 75, 120), 0xff0000u);

    renderer.draw(cr, inView, 0, 0, 0.1);  // back to A: unpacked, not rasterised again
    EXPECT_EQ(renderer.stats().rasters, 3u);
    EXPECT_EQ(renderer.stats().unpacked, 2u);
    EXPECT_EQ(pixel(s, 70, 120), 0xff0000u);
    EXPECT_EQ(pixel(s, 80, 120), 0x0000ffu);

    // No room beside A: nothing is prepared, and A stays.
    Renderer small(engine->scene(), 1);
    small.draw(cr, inView, 0, 0, 0.1);
    EXPECT_EQ(small.prepare(wall("red.svg"), 0, 0, 0.1, 150, 250), Renderer::Ahead::NoRoom);
    small.draw(cr, inView, 0, 0, 0.1);
    EXPECT_EQ(small.stats().rasters, 1u);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

// Horizontal stripes of colour from top to bottom (y0 y1 colour opacity in
// canvas units of a 1500 x 2500 picture, stretched over its box); what they
// leave is clear.
std::string stripes(std::initializer_list<std::tuple<int, int, const char*, double>> rows) {
    std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='1500' height='2500' viewBox='0 0 1500 2500' "
        "preserveAspectRatio='none'>";
    for (const auto& [y0, y1, colour, opacity] : rows)
        svg += "<rect y='" + std::to_string(y0) + "' width='1500' height='" + std::to_string(y1 - y0) + "' fill='" +
               colour + "' fill-opacity='" + std::to_string(opacity) + "'/>";
    return svg + "</svg>";
}

// The draw list painted by hand, each picture whole by librsvg in its box, in
// order: what the renderer's bands, threads and cache must add up to.
cairo_surface_t* drawnWhole(const Engine& engine, double scale, int width, int height) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    for (const DrawItem& item : engine.drawList()) {
        std::string svg;
        readPicture(engine.scene().folder / engine.scene().pictures[item.picture], svg);
        RsvgHandle* handle =
            rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr);
        RsvgRectangle box{item.x * scale, item.y * scale, item.w * scale, item.h * scale};
        EXPECT_TRUE(rsvg_handle_render_document(handle, cr, &box, nullptr));
        g_object_unref(handle);
    }
    cairo_destroy(cr);
    return s;
}

// Pixels that differ between two surfaces of one size, as "x,y".
std::vector<std::string> differences(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    std::vector<std::string> out;
    int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    for (int y = 0; y < h; ++y) {
        auto* ra = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(a) +
                                                          y * cairo_image_surface_get_stride(a));
        auto* rb = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(b) +
                                                          y * cairo_image_surface_get_stride(b));
        for (int x = 0; x < w; ++x)
            if ((ra[x] & 0xffffff) != (rb[x] & 0xffffff) && out.size() < 5)
                out.push_back(std::to_string(x) + "," + std::to_string(y));
    }
    return out;
}

// The canvas at 0.4 is 600 x 1000 pixels: four bands. A picture over the
// whole canvas hides what is under it when it is opaque (and is painted as
// it is rasterised, never unpacked for that first draw); with clear or
// see-through rows, what is under it shows there, and so it must where
// something under it reaches out of it. On one thread or two, as drawn
// first and drawn again from the cache, every pixel is what librsvg paints
// of the whole pictures in order.
TEST_F(Drawing, APictureOfManyBandsIsTheSameOnOneThreadOrTwoAndFromTheCache) {
    // Red on its left, clear on its right.
    scene.write("under.svg",
                "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10' "
                "preserveAspectRatio='none'><rect width='5' height='10' fill='#ff0000'/></svg>");
    scene.write("opaque.svg", stripes({{0, 700, "#336699", 1}, {700, 1500, "#993366", 1}, {1500, 2500, "#669933", 1}}));
    // Clear in its second band (canvas rows 650 to 1250: pixels 260 to 500).
    scene.write("holed.svg", stripes({{0, 650, "#336699", 1}, {1250, 2500, "#669933", 1}}));
    scene.write("veiled.svg",
                stripes({{0, 1300, "#336699", 1}, {1300, 2000, "#993366", 0.5}, {2000, 2500, "#669933", 1}}));
    struct Case {
        const char* what;
        const char* objects;  // YAML of the objects under the root, the last one on top
        std::size_t rasters;  // when drawn first
        std::size_t unpacked;
    } cases[] = {
        {"an opaque picture over the canvas",
         "{name: Under, size: [1500, 2500], picture: under.svg}\n      - {name: Top, size: [1500, 2500], picture: "
         "opaque.svg}",
         1, 0},
        {"a picture clear in one band",
         "{name: Under, size: [1500, 2500], picture: under.svg}\n      - {name: Top, size: [1500, 2500], picture: "
         "holed.svg}",
         2, 1},
        {"a picture seen through in some rows",
         "{name: Under, size: [1500, 2500], picture: under.svg}\n      - {name: Top, size: [1500, 2500], picture: "
         "veiled.svg}",
         2, 1},
        {"an opaque picture with one under it reaching out of it",
         "{name: Under, size: [1500, 2000], picture: under.svg}\n      - {name: Peek, at: [0, 2000], size: [1500, "
         "500], picture: holed.svg}\n      - {name: Top, size: [1500, 2250], picture: opaque.svg}",
         2, 1},
    };
    const double scale = 0.4;
    const int width = 600, height = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(std::string("scene: Fixture\nobjects:\n  - name: Root\n    children:\n      - ") + c.objects + "\n");
        if (HasFailure()) return;
        cairo_surface_t* expected = drawnWhole(*engine, scale, width, height);
        for (int threads : {1, 2}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            Renderer renderer(engine->scene());
            renderer.setRasterThreads(threads);
            for (bool first : {true, false}) {
                SCOPED_TRACE(first ? "drawn first" : "drawn from the cache");
                cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
                cairo_t* cr = cairo_create(s);
                renderer.draw(cr, engine->drawList(), 0, 0, scale);
                cairo_destroy(cr);
                EXPECT_EQ(differences(s, expected), std::vector<std::string>{});
                cairo_surface_destroy(s);
                EXPECT_EQ(renderer.stats().rasters, c.rasters);
                if (first) {
                    EXPECT_EQ(renderer.stats().unpacked, c.unpacked);
                }
            }
            EXPECT_TRUE(renderer.problems().empty());
        }
        cairo_surface_destroy(expected);
    }
}

}  // namespace
}  // namespace torii::testing
