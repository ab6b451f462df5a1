// The scene pack: a loaded scene written compactly, read back without YAML
// (the browser build has no yaml-cpp and a phone should not parse YAML at
// each start).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/scene_loader.h"
#include "stage/component.h"

namespace torii {

// The version this build writes and reads; a pack of another version is refused.
inline constexpr std::uint32_t kPackVersion = 6;  // 4: the texts of each language; 5: the camera; 6: the locks' clues
// A pack larger than this is not read (the temple's is about 100 KiB).
inline constexpr std::size_t kMaxPackBytes = 8 * 1024 * 1024;

// The scene as the loader read it: every object, component and source
// place, so that a scene read back from its pack equals the loaded one
// (its folder apart, which is where the reader is told the files are).
std::string writePack(const SceneDesc& scene);

// Reads a pack's bytes into a scene whose pictures and sounds lie in FOLDER.
// NAME is what messages call the pack. Damage (a cut, a changed byte) is
// found by the pack's checksum; every index the engine relies on is checked,
// and every component type, field and step against REGISTRY, so that a pack
// written by another build of the game is refused rather than run. Never
// throws; on any problem the result has no scene and one problem, naming
// NAME and what is wrong.
LoadResult readPack(std::string_view bytes, const std::string& name, const std::filesystem::path& folder,
                    const ComponentRegistry& registry);

}  // namespace torii
