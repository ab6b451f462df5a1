// Plays a scene headless by random taps on what a player can tap (the
// camera and the album too) and random waits of game time, as a restless
// player would, and checks after every tap that the game holds together. The same seed plays the same game, so a
// fault it finds can be played again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene_desc.h"

namespace torii {

class ComponentRegistry;

struct MonkeyOptions {
    std::uint64_t taps = 10000;  // random taps, the road's own never counted
    std::uint64_t seed = 1;
    double maxWait = 5;                           // seconds of game time after a tap, at the most
    const ComponentRegistry* registry = nullptr;  // the component types; the game's when null
    // A play script from the title, of taps and waits (the solver's road):
    // when given, the monkey plays in rounds, each on a fresh save, first the
    // road's taps up to a point along it, as `torii test` plays them, then
    // random taps from there. Every point comes up once before any comes up
    // again. Without one, a single game from the title.
    std::filesystem::path road;
    std::uint64_t roundTaps = 100;  // random taps in a round: from half this to one and a half times it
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
    // What random play reached, the road's replay left out: distinct controls
    // tapped, of every control of the scene, and the keys the game wrote
    // (saved, whatever the value) of every key it declares.
    std::size_t controlsTapped = 0, controls = 0;
    std::size_t keysWritten = 0, keys = 0;
    std::vector<std::string> untapped, unwritten;  // by name, in the scene's and the declared order
    std::size_t keysSaved = 0;                     // distinct keys the store held at some time, the road's too

    // With a road: the rounds begun and the road's taps; where the last
    // round began (the tap before its first random tap, the road's taps it
    // played, and the line of the first it left, 0 when it played them all),
    // which on a fault is the faulting round.
    std::uint64_t rounds = 0, roadTaps = 0;
    std::size_t pointsStarted = 0;  // distinct points rounds began from: after 0 to all of the road's taps
    std::uint64_t roundFrom = 0, roundRoadTaps = 0;
    int roundLine = 0;

    bool ok() const { return fault.empty(); }
};

// What a run's random play left short of what was asked of it, by name:
// controls tapped, as a percentage of them all, and (when every key is asked
// for) the keys the game never wrote. Empty when all was met.
std::string shortfall(const MonkeyReport& report, double controlsPercent, bool everyKey);

MonkeyReport runMonkey(std::shared_ptr<const SceneDesc> scene, const MonkeyOptions& options);

// The report as a person reads it: on a fault, the seed, the tap, the last
// actions and how to play it again.
std::string describe(const MonkeyReport& report);

}  // namespace torii
