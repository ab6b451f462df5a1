// The rules a scene description keeps before anything runs, whichever reader
// made it (the YAML loader or the pack reader): one set of checks for both.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene_desc.h"
#include "stage/component.h"

namespace torii {

// Objects inside objects, at most: the loader stops there, and the checks
// hold a pack to it.
inline constexpr int kMaxObjectDepth = 32;

// Empty when PATH names a file of the scene that the game may open;
// otherwise what is wrong, as words that follow the path (SceneFiles's
// kMissing for a file that is not there).
using FileCheck = std::function<std::string(const std::string& path)>;

// Checks SCENE against REGISTRY: the tree of objects (parents before their
// children, nesting, unique names), every value in the range the engine
// draws, every path through FILES, every step a control or a notification
// runs, and every component's fields (known, of the right shape and kind,
// naming objects, pictures, sounds and components of the type the field
// takes, each reference assigned). ENDING_AT is where the scene names its
// ending, CAMERA_AT and ALBUM_AT where it names the host's camera and album
// button, for the messages. Sets SCENE's pictures to the pictures used.
// Returns every problem, in scene order; the scene is fit to run when there
// is none.
// With FIND_TWINS, each language's twins are the files beside a picture named
// with the language before the extension (title.svg, title.en.svg); without,
// the twins the scene already names are checked.
std::vector<Problem> checkScene(SceneDesc& scene, const ComponentRegistry& registry, const FileCheck& files,
                                const SourceLoc& endingAt = {}, bool findTwins = false, const SourceLoc& cameraAt = {},
                                const SourceLoc& albumAt = {});

// PICTURE's twin in LANGUAGE: "a/b.svg" -> "a/b.en.svg".
std::string twinPath(const std::string& picture, const std::string& language);

// Whether TEXT holds kana, kanji or full-width forms.
bool hasJapanese(std::string_view text);

}  // namespace torii
