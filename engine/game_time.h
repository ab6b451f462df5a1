// Game time in exact integer ticks.
#pragma once

#include <cmath>
#include <cstdint>

namespace torii {

// 6000 ticks a second: a frame at 60 per second is exactly 100 ticks, and
// every delay the game uses (tenths of a second) is a whole number of ticks.
using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerSecond = 6000;
inline constexpr Ticks kTicksPerFrame60 = kTicksPerSecond / 60;

inline Ticks secondsToTicks(double seconds) { return static_cast<Ticks>(std::llround(seconds * kTicksPerSecond)); }
inline double ticksToSeconds(Ticks t) { return static_cast<double>(t) / kTicksPerSecond; }

}  // namespace torii
