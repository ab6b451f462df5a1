// What a picture of the scene may cost to draw, whatever its file says: an
// SVG is read before it is drawn, and one over these bounds is not drawn at
// all (librsvg decodes what a picture embeds whole, and a filter's cost grows
// with its radius).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace torii {

// The temple's largest picture is about 60 KiB.
inline constexpr std::size_t kMaxPictureBytes = 4 * 1024 * 1024;
// An image a picture embeds, in pixels: 4096 × 4096 decodes to 64 MiB.
inline constexpr unsigned long long kMaxEmbeddedPixels = 4096ull * 4096ull;
// A blur's standard deviation or a morphology's radius, in the picture's
// own units; a blur costs about its radius in work per pixel.
inline constexpr double kMaxFilterRadius = 100;
// A convolution's kernel side and a turbulence's octaves.
inline constexpr int kMaxFilterOrder = 9;
inline constexpr int kMaxFilterOctaves = 8;

// Empty when the text of an SVG keeps within the bounds above, embeds
// images only as data: URLs of PNG, JPEG or GIF, and refers to nothing
// outside itself; otherwise what is wrong, as words that follow the
// picture's path ("embeds an image of 30000 × 30000 pixels, ...").
std::string pictureCostProblem(std::string_view svg);

// Reads the picture at PATH into SVG, at most kMaxPictureBytes of it.
// Returns what is wrong instead ("cannot be read", "is larger than ...").
std::string readPicture(const std::filesystem::path& path, std::string& svg);

}  // namespace torii
