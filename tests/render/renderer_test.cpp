// Drawing: pictures land where they belong, opaque ones included, and what a
// later opaque panel hides entirely costs nothing.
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

}  // namespace
}  // namespace torii::testing
