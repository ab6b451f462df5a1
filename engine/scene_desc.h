// The parsed scene description: a tree of objects with their components, as
// the loader read it from the scene's files, before anything is running.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stage/handles.h"

namespace torii {

// Layout units of the portrait canvas: the size of one wall.
inline constexpr float kCanvasWidth = 1500;
inline constexpr float kCanvasHeight = 2500;

// How far a scene may place and size things, in canvas units, so that every
// value stays one a canvas can draw: positions within 100,000 of their parent
// either way (the walls' grid spans 52,500), sizes up to ten canvases tall,
// text from 1 unit to the canvas's height, colours 0 to 1.
inline constexpr float kMaxPosition = 100000;
inline constexpr float kMaxSize = 25000;
inline constexpr float kMinTextSize = 1;
inline constexpr float kMaxTextSize = kCanvasHeight;
inline constexpr float kMaxSliderValue = 1e6f;  // a slider's min, max and value, either way

struct SourceLoc {
    std::string file;  // relative to the scene folder
    int line = 0;      // 1-based
    friend bool operator==(const SourceLoc&, const SourceLoc&) = default;
};

// A field value as written: a scalar or a list of scalars.
struct FieldValue {
    bool isList = false;
    std::string scalar;
    std::vector<std::string> list;
    friend bool operator==(const FieldValue&, const FieldValue&) = default;
};

struct FieldAssign {
    SourceLoc loc;
    std::string field;
    FieldValue value;
    friend bool operator==(const FieldAssign&, const FieldAssign&) = default;
};

struct ComponentDesc {
    SourceLoc loc;
    std::string type;
    std::string name;  // instance name: the type's name unless given
    int object = -1;
    std::vector<FieldAssign> fields;
    friend bool operator==(const ComponentDesc&, const ComponentDesc&) = default;
};

struct StepRef {
    std::string component;  // instance name
    std::string step;
    friend bool operator==(const StepRef&, const StepRef&) = default;
};

struct TextDesc {
    std::string value;
    std::string key;  // the text of this key in the scene's tables, in the language chosen; else the value
    float size = 60;  // font size in canvas units
    Colour colour{0.1f, 0.08f, 0.06f, 1};
    enum class Align { Left, Centre, Right } align = Align::Left;
    // Top: the first line hangs from the box's top; middle: the lines are
    // centred in the box by the font's ascent and descent (a button's label).
    enum class VAlign { Top, Middle } valign = VAlign::Top;
    bool bold = false;
    friend bool operator==(const TextDesc&, const TextDesc&) = default;
};

struct SliderDesc {
    StepRef runs;
    float min = 0, max = 1, value = 0;
    std::string knob;  // a picture drawn at the value, as tall as the slider; none if empty
    friend bool operator==(const SliderDesc&, const SliderDesc&) = default;
};

struct ObjectDesc {
    SourceLoc loc;
    std::string name;
    int parent = -1;
    std::vector<int> children;
    bool shown = true;
    float x = 0, y = 0, w = 0, h = 0;
    std::string picture;           // path relative to the scene folder
    std::optional<Colour> colour;  // a filled rectangle, or the tint of the picture
    std::optional<TextDesc> text;
    bool isControl = false;
    std::vector<StepRef> control;  // run in this order when tapped
    std::optional<SliderDesc> slider;
    bool blocksTaps = false;  // swallows taps without running anything
    bool survivesReload = false;
    // Among its siblings that also raise, the one shown last is drawn on top
    // and takes taps first (panels that open over each other in any order).
    bool raiseWhenShown = false;
    std::string music;  // plays while the object is visible
    // Another object's name: this one is shown exactly while that one is
    // (its own flag), so a far view keeps up with what its close-up shows.
    std::string follows;
    friend bool operator==(const ObjectDesc&, const ObjectDesc&) = default;
};

// What the player reads in one language: every text by its key, and the
// pictures with words in them by their twins drawn in this language.
struct Language {
    SourceLoc loc;
    std::string code;                             // "ja", "en"
    std::map<std::string, std::string> texts;     // by key
    std::map<std::string, std::string> pictures;  // a picture's path -> its twin's
    std::vector<std::string> japanese;            // keys whose text shows the puzzle's own Japanese
    friend bool operator==(const Language&, const Language&) = default;
};

// A lock and the objects that show its clue, where the scene names them.
struct ClueDesc {
    std::string lock;
    std::vector<std::string> objects;
    SourceLoc loc;
    friend bool operator==(const ClueDesc&, const ClueDesc&) = default;
};

struct SceneDesc {
    std::string name;
    std::filesystem::path folder;
    std::vector<ObjectDesc> objects;  // parents before children, in drawing order
    std::vector<ComponentDesc> components;
    std::vector<std::string> pictures;  // every picture path used, once each
    std::string ending;                 // the object shown when the game is finished, or empty
    std::vector<Language> languages;    // the first is the game's own; none: the texts' values
    // The host's camera: a tap blocker the host takes a photo from, or empty.
    // The game never sees it; it only swallows the taps the host lets through.
    std::string camera;
    std::string album;    // the host's button that opens the album, a tap blocker like the camera, or empty
    std::string shutter;  // the sound the host plays when the camera keeps a photo, or empty
    // Each lock (a component instance) with the objects that show its clue,
    // in the order the scene gives them: the proof that a game can be
    // finished also proves that, while a lock is closed, one of them can
    // still be seen.
    std::vector<ClueDesc> clues;
    friend bool operator==(const SceneDesc&, const SceneDesc&) = default;
};

// Input as a message quotes it: control bytes and bytes that are not UTF-8
// become \xNN, so that a name or a path read from a file can neither garble
// the terminal or log it is shown in nor cut the message short.
std::string printable(std::string_view text);

struct Problem {
    SourceLoc loc;
    std::string message;  // names the object or component and what is wrong
    std::string text() const;
};

}  // namespace torii
