// Handles to scene assets that the scene description assigns to component fields.
#pragma once

#include <cstdint>

namespace torii {

// A handle is an index into the running scene's tables. The default handle
// refers to nothing; the loader refuses a scene that leaves a field unset, so
// game code never sees one.
template <class Tag>
struct Handle {
    std::int32_t id = -1;
    constexpr bool valid() const { return id >= 0; }
    friend constexpr bool operator==(Handle, Handle) = default;
};

struct ObjectTag;
struct ClipTag;
struct PictureTag;
struct TextTag;

using StageObject = Handle<ObjectTag>;  // a scene object that can be shown and hidden
using SoundClip = Handle<ClipTag>;      // a one-shot cue, bound to one component's field
using Picture = Handle<PictureTag>;     // an image asset that can be put on an object
using TextBox = Handle<TextTag>;        // an object carrying a text the game replaces

struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
    friend constexpr bool operator==(Colour, Colour) = default;
};

}  // namespace torii
