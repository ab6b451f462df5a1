// The desktop host: the game in an SDL2 window.
#pragma once

#include <string>
#include <vector>

namespace torii {

// Runs until the window is closed. Returns the process exit status.
int runDesktop(const std::vector<std::string>& args);

}  // namespace torii
