// What a picture may cost to draw: an embedded image of too many pixels, a
// reference outside the picture and a filter of too large a radius are
// refused before librsvg sees them; the renderer names such a picture and
// draws nothing for it, and `torii check` names it too.
#include "engine/picture_cost.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/scene_lint.h"
#include "render/renderer.h"
#include "tests/support/engine_fixture.h"

namespace torii::testing {
namespace {

// Builds small pictures in memory that ask for too much, and checks that each is refused with a
// message giving the reason. png and jpeg make little more than a header with a chosen size, image
// packs such bytes through base64 into a data reference, and svg wraps the result as a document.
// pictureCostProblem judges the text alone and answers with an empty string when the picture is
// within bounds. The temple's own pictures go through the same function, and one oversized picture
// is taken through the renderer and the linter.
std::string base64(const std::string& in) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < in.size(); i += 3) {
        // Bytes past the end read as 0. The cast to unsigned char keeps a byte such as 0x89 from
        // turning negative and filling the upper bits.
        auto byte = [&](std::size_t k) {
            return k < in.size() ? std::uint32_t(static_cast<unsigned char>(in[k])) : 0u;
        };
        // Three bytes make 24 bits, cut into four groups of six from the top. A lone "M", 77,
        // gives the groups 19 and 16, hence "TQ" and two padding signs.
        std::uint32_t n = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += i + 1 < in.size() ? kAlphabet[n >> 6 & 63] : '=';
        out += i + 2 < in.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

// Highest byte first, as PNG stores its numbers: 30000 is 0x7530 and becomes 00 00 75 30.
std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The start of a PNG: its signature and the header that gives its size
// (what librsvg would decode the whole of).
std::string png(std::uint32_t w, std::uint32_t h) {
    // The explicit lengths matter where the bytes hold zeros, since a plain literal would end at
    // the first one. 13 is the size of the header's data: 4 bytes of width, 4 of height and the 5
    // at the end.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) +
           std::string("\x08\x06\0\0\0", 5);
}

std::string jpeg(unsigned w, unsigned h) {
    std::string b = "\xff\xd8\xff\xe0";
    b += std::string("\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 16);
    b += "\xff\xc0";
    b += std::string("\x00\x11\x08", 3);
    // Height comes before width, each with its high byte first: 640 by 480 gives 01 e0 02 80.
    b += {static_cast<char>(h >> 8), static_cast<char>(h), static_cast<char>(w >> 8), static_cast<char>(w)};
    return b + std::string(12, '\0');
}

// The xlink prefix is declared here so that the cases may write xlink:href as well as plain href.
std::string svg(const std::string& inside) {
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='10' "
           "height='10'>" +
           inside + "</svg>";
}

std::string image(const std::string& bytes, const char* type = "image/png") {
    return svg("<image width='10' height='10' href='data:" + std::string(type) + ";base64," + base64(bytes) + "'/>");
}

TEST(PictureCost, WhatAPictureEmbedsAndAsksForIsBounded) {
    struct Case {
        const char* what;
        std::string svg;
        const char* want;  // part of the problem; empty when the picture is within bounds
    };
    // The 30000 by 30000 header comes in base64, under a prefixed tag and as percent-escapes,
    // where u0 is the bytes 75 30, so the size must be found however it is written. The last case
    // adds the svg wrapper to kMaxPictureBytes spaces and so lands just above the limit.
    const Case cases[] = {
        {"shapes and a use of its own", svg("<defs><g id='a'/></defs><use xlink:href='#a'/>"), ""},
        {"a small PNG", image(png(100, 100)), ""},
        {"a PNG of 30000 x 30000", image(png(30000, 30000)), "embeds an image of 30000 × 30000 pixels"},
        {"a PNG with a prefixed href",
         svg("<svg:image xlink:href='data:image/png;base64," + base64(png(30000, 30000)) + "'/>"), "30000 × 30000"},
        {"a PNG as percent-escapes",
         svg("<image href='data:image/png,%89PNG%0D%0A%1A%0A%00%00%00%0DIHDR%00%00u0%00%00u0'/>"), "30000 × 30000"},
        {"a JPEG of 20000 x 20000", image(jpeg(20000, 20000), "image/jpeg"), "20000 × 20000"},
        {"a small JPEG", image(jpeg(640, 480), "image/jpeg"), ""},
        {"a GIF", image(std::string("GIF89a\x10\x00\x10\x00", 10), "image/gif"), ""},
        {"an SVG inside", image(svg(""), "image/svg+xml"), "of a kind whose size the game does not read"},
        {"a file beside it", svg("<image href='big.png'/>"), "refers to 'big.png' outside itself"},
        {"a file anywhere", svg("<use xlink:href='/etc/passwd#x'/>"), "refers to '/etc/passwd#x'"},
        {"a filter image from the network", svg("<filter><feImage href='http://example.com/x.png'/></filter>"),
         "refers to 'http://example.com/x.png'"},
        {"a small blur", svg("<filter id='f'><feGaussianBlur stdDeviation='4 2'/></filter>"), ""},
        {"a huge blur", svg("<filter id='f'><feGaussianBlur stdDeviation='1e6'/></filter>"),
         "asks feGaussianBlur for stdDeviation '1e6'"},
        {"a huge blur on one axis", svg("<filter><feGaussianBlur stdDeviation=\"2,5000\"/></filter>"),
         "stdDeviation '2,5000'"},
        {"a blur that is no number", svg("<filter><feGaussianBlur stdDeviation='nan'/></filter>"), "'nan'"},
        {"a huge blur in a style", svg("<rect style='filter: blur(9000px)' width='5' height='5'/>"),
         "asks for a blur of '9000px'"},
        {"a huge shadow", svg("<filter><feDropShadow stdDeviation='800'/></filter>"), "feDropShadow"},
        {"a huge morphology", svg("<filter><feMorphology radius='100000'/></filter>"), "feMorphology for radius"},
        {"a huge kernel", svg("<filter><feConvolveMatrix order='500'/></filter>"), "feConvolveMatrix for order"},
        {"many octaves", svg("<filter><feTurbulence numOctaves='1000'/></filter>"), "numOctaves"},
        {"a comment is not a tag", svg("<!-- <image href='big.png'/> -->"), ""},
        {"an entity", "<!DOCTYPE svg [<!ENTITY big SYSTEM 'file:///etc/passwd'>]>" + svg("&big;"),
         "declares an XML entity"},
        {"too large a file", svg(std::string(kMaxPictureBytes, ' ')), "is larger than 4 MiB"},
    };
    for (const Case& c : cases) {
        std::string got = pictureCostProblem(c.svg);
        // An empty want needs its own branch: find would meet an empty string in any message and
        // pass.
        if (*c.want == '\0')
            EXPECT_EQ(got, "") << c.what;
        else
            EXPECT_NE(got.find(c.want), std::string::npos) << c.what << ": " << got;
    }
}

// Every picture of the temple is within the bounds.
TEST(PictureCost, TheTemplesPicturesAreWithinBounds) {
    for (const auto& e :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(TORII_SOURCE_DIR) / "content/temple")) {
        if (e.path().extension() != ".svg") continue;
        std::string text;
        // readPicture fills text for the check after it; a message from either one fails the test
        // with the path.
        EXPECT_EQ(readPicture(e.path(), text), "") << e.path();
        EXPECT_EQ(pictureCostProblem(text), "") << e.path();
    }
}

class PictureOverTheBound : public EngineFixture {};

TEST_F(PictureOverTheBound, IsNamedByTheRendererAndByTheLinter) {
    // Written before build, so that the file is in the scene's folder when the scene naming it is
    // built.
    scene.write("huge.svg", image(png(30000, 30000)));
    build(R"(
scene: Fixture
objects:
  - name: Root
    components:
      - {type: Probe, name: A, fields: {label: a, target: Ground, beep: beep.wav}}
  - name: Ground
    size: [1500, 2500]
    picture: huge.svg
)");
    Renderer renderer(engine->scene());
    // A tenth of the 1500 by 2500 ground, to match the scale of 0.1 given to draw.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 150, 250);
    cairo_t* cr = cairo_create(s);
    renderer.draw(cr, engine->drawList(), 0, 0, 0.1);
    // Released before the first ASSERT, which on failure would leave the test early and leak both.
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    ASSERT_EQ(renderer.problems().size(), 1u);
    EXPECT_NE(renderer.problems().front().find("huge.svg: embeds an image of 30000 × 30000 pixels"), std::string::npos)
        << renderer.problems().front();
    // The refused picture must leave nothing in the renderer's cache.
    EXPECT_EQ(renderer.cachedBytes(), 0u);

    std::vector<Problem> lint = lintScene(engine->scene(), registry);
    bool named = false;
    // rfind with position 0 matches only at the start of the text, and named stays true once one
    // problem has matched.
    for (const Problem& p : lint) named = named || p.text().rfind("huge.svg: embeds an image of 30000 × 30000", 0) == 0;
    EXPECT_TRUE(named) << (lint.empty() ? "no problem" : lint.front().text());
}

}  // namespace
}  // namespace torii::testing
