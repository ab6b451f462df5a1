// Reads a scene folder and checks it against the registered component types.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/scene_desc.h"
#include "stage/component.h"

namespace torii {

struct LoadResult {
    std::shared_ptr<const SceneDesc> scene;  // null when there were problems
    std::vector<Problem> problems;           // every problem found, in file order
};

// Reads FOLDER/scene.yaml and the files it includes. A scene with any
// problem is never returned: every step may rely on its references.
LoadResult loadScene(const std::filesystem::path& folder, const ComponentRegistry& registry);

}  // namespace torii
