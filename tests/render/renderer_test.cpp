// Drawing: pictures land where they belong, opaque ones included, and what a
// later opaque panel hides entirely costs nothing; whatever the sizes in the
// scene, no raster is larger than the screen; screens one tap away are
// rasterised ahead and kept packed.
#include "render/renderer.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace torii::testing
