// What a play script is made of once read (its commands, each a line of
// words) and what a run of one is given; shared by the runner's face
// (play_script.h) and its parts (script_runner.h).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace torii {

struct RunOptions {
    std::filesystem::path shotFolder = "shots";  // where relative `shot` paths go
};

struct ScriptWord {
    std::string text;
    bool quoted = false;
};

struct ScriptCommand {
    int line = 0;
    std::vector<ScriptWord> words;  // the command's name, then its arguments
    long long frames = 0;           // `wait` and `frames`: how many frames to run
};

}  // namespace torii
