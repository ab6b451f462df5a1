// Plays a scene headless by random taps on what a player can tap (the
// camera and the album too) and random waits of game time, as a restless
// player would, and checks after every tap that the game holds together. The same seed plays the same game, so a
// fault it finds can be played again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene_desc.h"

namespace torii {

class ComponentRegistry;

struct MonkeyOptions {
    std::uint64_t taps = 10000;
    std::uint64_t seed = 1;
    double maxWait = 5;                           // seconds of game time after a tap, at the most
    const ComponentRegistry* registry = nullptr;  // the component types; the game's when null
};

struct MonkeyReport {
    std::uint64_t seed = 0;
    std::uint64_t taps = 0;                // taps made, the faulting one included
    std::string fault;                     // what went wrong; empty when nothing did
    std::uint64_t faultTap = 0;            // the tap after which it was found, from 1
    std::vector<std::string> lastActions;  // up to 20, the last one last, each with its tap's number

    // What it did.
    std::uint64_t controlTaps = 0, looseTaps = 0, servicePresses = 0, slides = 0, pauses = 0, relaunches = 0;
    std::uint64_t photos = 0, albumPresses = 0;  // the album opened and pressed in
    double gameSeconds = 0;
    std::size_t controlsTapped = 0, controls = 0;  // distinct controls tapped, of every control of the scene
    std::size_t keysSaved = 0;                     // distinct keys the store held at some time

    bool ok() const { return fault.empty(); }
};

MonkeyReport runMonkey(std::shared_ptr<const SceneDesc> scene, const MonkeyOptions& options);

// The report as a person reads it: on a fault, the seed, the tap, the last
// actions and how to play it again.
std::string describe(const MonkeyReport& report);

}  // namespace torii
