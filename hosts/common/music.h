// The music a host plays: looping, the music of the music object that is
// visible (the last one in drawing order, if several), at the mixer's
// "BGMVol" (0..1, full when never set); none when no music object is.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace torii {

struct Music {
    std::string sound;  // the scene's file; empty: silence
    float volume = 1;
    bool operator==(const Music&) const = default;
};

inline Music musicOf(const Engine& engine) {
    Music m;
    std::vector<int> playing = engine.visibleMusic();
    if (!playing.empty()) m.sound = engine.scene().objects[playing.back()].music;
    m.volume = std::clamp(engine.mixerParameter("BGMVol").value_or(1.f), 0.f, 1.f);
    return m;
}

}  // namespace torii
