// Reads a scene folder and checks it against the registered component types.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene_desc.h"
#include "engine/scene_files.h"
#include "stage/component.h"

namespace torii {

// What reading one scene may cost at most, whatever its files hold. The
// temple reads 135 KiB in 76 includes; its largest file is 32 KiB.
inline constexpr std::size_t kMaxSceneFileBytes = 256 * 1024;   // one file
inline constexpr std::size_t kMaxSceneBytes = 2 * 1024 * 1024;  // all files read, an include counted each time
inline constexpr std::size_t kMaxSceneIncludes = 1000;          // include entries followed
inline constexpr std::size_t kMaxSceneValues = 100'000;  // YAML values read, an alias counted each time it is used
inline constexpr int kMaxIncludeDepth = 16;              // files including files
inline constexpr std::size_t kMaxSceneProblems = 200;    // reading stops after so many

struct LoadResult {
    std::shared_ptr<const SceneDesc> scene;  // null when there were problems
    std::vector<Problem> problems;           // every problem found, in file order
};

// Reads FOLDER/scene.yaml and the files it includes. A scene with any
// problem is never returned: every step may rely on its references. Never
// throws: whatever the files hold, each thing wrong is a problem naming its
// file, its line and its object.
LoadResult loadScene(const std::filesystem::path& folder, const ComponentRegistry& registry);

// The same from any source of files, such as files held in memory.
LoadResult loadScene(const SceneFiles& files, const ComponentRegistry& registry);

}  // namespace torii
