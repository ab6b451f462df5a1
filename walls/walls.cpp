// Names of the wall operations.
#include "walls/walls.h"

#include <string>

namespace torii::walls {

// Builds the 74 names on the first call and keeps them, so returned views stay valid; a number
// outside 0..73 throws std::out_of_range.
std::string_view displayWallName(int wall) {
    static const std::array<std::string, kWallCount> names = [] {
        std::array<std::string, kWallCount> n;
        for (int i = 0; i < kWallCount; ++i) n[i] = i == 0 ? "DisplayWall" : "DisplayWall" + std::to_string(i);
        return n;
    }();
    return names.at(static_cast<std::size_t>(wall));
}

}  // namespace torii::walls
