// One running game as a host holds it: the loaded scene, the services, the
// save store and the engine.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/scene_loader.h"
#include "services/simulated_services.h"

namespace torii {

// The registry of every component type of the game, built once.
const ComponentRegistry& gameRegistry();

// Where the scene "Temple" lives: $TORII_SCENE, else the folder the build
// was configured with.
std::filesystem::path defaultSceneFolder();

// Loads a scene, or throws std::runtime_error listing every problem.
std::shared_ptr<const SceneDesc> loadOrThrow(const std::filesystem::path& folder);

class Session {
public:
    // The game's component types unless told others (tests bring scenes of their own).
    Session(std::shared_ptr<const SceneDesc> scene, SaveStore& store, EngineEvents events,
            const ComponentRegistry& registry = gameRegistry());

    Engine& engine() { return engine_; }
    ManualVideoService& video() { return manual_.video; }
    ManualAdNetwork& ads() { return manual_.ads; }
    ManualReviewService& review() { return manual_.review; }
    // Makes the services act by themselves; all are driven by hand at first.
    ServiceSimulator& simulator() { return simulator_; }

private:
    ManualServices manual_;
    ServiceSimulator simulator_{manual_.video, manual_.ads, manual_.review};
    Engine engine_;
};

}  // namespace torii
