// The play-script runner: scenarios that drive the game headless, frame by
// frame, and check what it shows, plays, logs and saves.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene_desc.h"

namespace torii {

struct ScriptOutcome {
    bool passed = false;
    int line = 0;        // where it failed
    std::string reason;  // why it failed
};

struct RunOptions {
    std::filesystem::path shotFolder = "shots";  // where relative `shot` paths go
};

// Runs one script against a fresh build of the scene, with a fresh in-memory
// save store and hand-driven services.
ScriptOutcome runPlayScript(const std::filesystem::path& script, std::shared_ptr<const SceneDesc> scene,
                            const RunOptions& options = {});

// The files named: scripts as given, folders searched for *.play, sorted.
std::vector<std::filesystem::path> collectScripts(const std::vector<std::string>& paths, std::string& error);

}  // namespace torii
