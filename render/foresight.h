// The screens one tap away: what the screen shows right after a tap on each
// control a player can tap now, so that a host can rasterise them while it
// is idle. The game tells where a tap leads only by running it, so a twin of
// the running game is brought to the same state and tapped, with a save
// store that keeps what it is told to itself and services that do nothing.
#pragma once

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "services/manual_services.h"

namespace torii {

class Foresight {
public:
    Foresight(std::shared_ptr<const SceneDesc> scene, const ComponentRegistry& registry);
    ~Foresight();
    Foresight(const Foresight&) = delete;
    Foresight& operator=(const Foresight&) = delete;

    // For each control on top of `engine` (in the order controlsOnTop gives),
    // the draw list of the frame after a tap on its centre. Texts are left
    // out of the items: they belong to the twin. Nothing of `engine` or
    // `store` changes.
    std::vector<std::vector<DrawItem>> next(const Engine& engine, const SaveStore& store);

private:
    class ScratchStore;
    std::unique_ptr<ScratchStore> store_;
    ManualServices services_;  // that do nothing: no ad or video in a look ahead
    std::unique_ptr<Engine> twin_;
};

}  // namespace torii
