// Plays a scene on its own, headless, by tapping what a player can tap and
// letting time run, and explores every state it reaches: proves the ending
// can be reached, and that no state strands the player.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene_desc.h"

namespace torii {

class ComponentRegistry;

struct SolveOptions {
    std::size_t maxStates = 300000;               // states of progress: a bound, so a broken scene cannot run away
    const ComponentRegistry* registry = nullptr;  // the component types; the game's when null
    unsigned jobs = 0;                            // threads, each with its engine; 0: one per usable core, up to 16
    // Also ask, in every state reached, each component whose object is shown
    // whether it is consistent (Component::inconsistency); one that is not
    // stops the search like a game fault.
    bool consistency = false;
    // Search a state of progress from every screen a move into it arrives
    // on. Off, a lesser proof: only from the first, from the continue after
    // closing the app, and every arrival where nothing is saved; the others
    // are judged by the restart every screen of theirs has, and said to be
    // unsearched (see docs/architecture.md).
    bool everyArrival = true;
    // Tap every control on top at each moment a chain waits for its next
    // step. Off, chains run to their end after every tap: a lesser proof,
    // which says so.
    bool chainTaps = true;
};

struct SolveReport {
    std::size_t states = 0;          // screens: what a player can tell apart
    std::size_t progressStates = 0;  // states of progress: saved keys and marks
    std::size_t transitions = 0;     // moves from one state of progress to another
    // Every reachable screen was explored: no bound was met and nothing was
    // cut short (a chain that never ends, screens piled too deep).
    bool complete = true;
    std::vector<std::string> cuts;  // where the search stopped short, the first few
    std::size_t cutCount = 0;
    bool chainTaps = true;                // taps while a chain waits were tried
    std::size_t unsearchedArrivals = 0;   // with everyArrival off: screens arrived on and not searched
    bool endingReached = false;           // the scene's ending object became visible, on a road a script plays
    bool endingOnlyWithinChains = false;  // or only by ways no script takes (a tap while a chain waits, a pause)
    int shortestTaps = -1;                // taps from the title to the ending, as played again
    std::vector<std::string> road;        // those taps, by the names of the controls
    // The road as a play script of taps and waits, played again in whole
    // frames before it is told; a road that does not replay is a problem.
    std::string roadScript;
    // Screens from which the ending can no longer be reached without giving up
    // saved progress, each with the taps that lead there from the title.
    std::vector<std::vector<std::string>> deadEnds;
    std::size_t deadEndCount = 0;
    std::vector<std::string> unreachedControls;  // controls no state lets a player tap
    std::vector<std::string> unreachedProgress;  // marks of progress never made
    // Screens where the help points to progress that cannot be made from there.
    std::vector<std::vector<std::string>> falseHints;
    std::size_t falseHintCount = 0;
    // Screens where a lock is closed and no object that shows its clue can
    // be seen any more, the first few by lock; and the locks found closed
    // that the scene's `clues` do not name.
    std::vector<std::string> lostClues;
    std::size_t lostClueCount = 0;
    std::vector<std::string> locksWithoutClue;
    // Controls after whose tap a timed step (not the tap's own) saved: the
    // search takes every save to happen in a tap step.
    std::vector<std::string> timedSaves;
    std::string problem;  // the scene has no ending, or the game faulted

    bool ok() const {
        return problem.empty() && complete && endingReached && deadEndCount == 0 && unreachedControls.empty() &&
               unreachedProgress.empty() && falseHintCount == 0 && lostClueCount == 0 && locksWithoutClue.empty() &&
               timedSaves.empty();
    }
};

SolveReport solve(std::shared_ptr<const SceneDesc> scene, const SolveOptions& options = {});

// The report as a person reads it.
std::string describe(const SolveReport& report);

}  // namespace torii
