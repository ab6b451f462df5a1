// One running game as a host holds it: the loaded scene, the services, the
// save store and the engine.
#pragma once

#include <filesystem>
#include <iosfwd>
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

// Where the game's own cut of its fonts lies (render/text.h): installed,
// PREFIX/share/torii/fonts beside PREFIX/bin/torii; else the folder the build
// wrote them to, empty when it wrote none.
std::filesystem::path gameFontFolder();

// Loads a scene, or throws std::runtime_error listing every problem.
std::shared_ptr<const SceneDesc> loadOrThrow(const std::filesystem::path& folder);

// The language the system asks for, as a code ("en" from "en_US.UTF-8"), from
// the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty; empty
// when that is "C" or "POSIX" (no preference) or none is set.
std::string systemLanguage(const char* lcAll, const char* lcMessages, const char* lang);

// The pack a window may start from instead of the folder's YAML: FOLDER's
// scene.pack (installed beside the files, as on the web), else, for the
// scene this build was configured with, the pack the build wrote. Empty
// when there is none, or when any YAML file of FOLDER is newer than it, so
// that an edit of the scene is never hidden behind an old pack.
std::filesystem::path freshPack(const std::filesystem::path& folder);

// The scene to play: from its fresh pack when there is one (read without
// YAML, some 30 times faster), else from its files as loadOrThrow reads
// them. A pack that does not read falls back to the files, with a warning
// naming it on WARN.
std::shared_ptr<const SceneDesc> loadForPlay(const std::filesystem::path& folder, std::ostream& warn);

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
        simulator_.setWords(engine_.texts());
        return simulator_;
    }

private:
    ManualServices manual_;
    ServiceSimulator simulator_{manual_.video, manual_.ads, manual_.review};
    Engine engine_;
};

}  // namespace torii
