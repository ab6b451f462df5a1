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

// The language the system asks for, as a code ("en" from "en_US.UTF-8"), from
// the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty; empty
// when that is "C" or "POSIX" (no preference) or none is set.
std::string systemLanguage(const char* lcAll, const char* lcMessages, const char* lang);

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
    // Their screens speak the language the game is shown in, whenever asked.
    ServiceSimulator& simulator() {
        simulator_.setLanguage(engine_.language());
        return simulator_;
    }

private:
    ManualServices manual_;
    ServiceSimulator simulator_{manual_.video, manual_.ads, manual_.review};
    Engine engine_;
};

}  // namespace torii
