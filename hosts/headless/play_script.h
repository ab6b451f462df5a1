// The play-script runner: scenarios that drive the game headless, frame by
// frame, and check what it shows, plays, logs and saves.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene_desc.h"
#include "hosts/headless/script_words.h"

namespace torii {

struct ScriptOutcome {
    bool passed = false;
    int line = 0;        // where it failed; 0 for the file as a whole
    std::string reason;  // why it failed
};

// `wait` and `frames` run at most an hour of game time at a time.
inline constexpr double kMaxWaitSeconds = 3600;
inline constexpr long long kMaxFrames = 3600 * 60;
// A script is a page or two of commands; a file far larger is not one.
inline constexpr std::size_t kMaxScriptBytes = 4 << 20;

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    int line = 0;         // the first line that is wrong
    std::string problem;  // what is wrong with it; empty when the script reads
};

// Reads a script's text without running it: every line is made of printable
// words, every command is known and has as many arguments as it takes, every
// wait and frame count is in range, every key one a save store takes. What
// only the scene can tell (does that control exist?) is checked when it runs.
ParsedScript parsePlayScript(std::string_view text);

// Reads a script file (a plain file, of at most kMaxScriptBytes) and parses
// it; the outcome names the line that is wrong, 0 for the file as a whole.
ScriptOutcome readPlayScript(const std::filesystem::path& script, ParsedScript& parsed);

// Runs one script against a fresh build of the scene, with a fresh in-memory
// save store and hand-driven services.
ScriptOutcome runPlayScript(const std::filesystem::path& script, std::shared_ptr<const SceneDesc> scene,
                            const RunOptions& options = {});

// Every form of every command and expectation, as docs/play-scripts.md
// writes them ("store KEY", "expect buttons COMPONENT [NAME ...]").
std::vector<std::string> playScriptForms();

// The files named: scripts as given, folders searched for *.play, sorted. A
// folder with no script, a folder named like a script, a folder that cannot
// be read and anything named .play that is not a plain file are errors.
std::vector<std::filesystem::path> collectScripts(const std::vector<std::string>& paths, std::string& error);

}  // namespace torii
