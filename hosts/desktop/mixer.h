// The window's mixer: the cues and the looping music, summed into the
// sound device's buffer. The sounds are all WAV, converted once when first
// played into the device's own format (32-bit float, two channels, its
// rate), so mixing is adding samples. The sound device's thread calls mix;
// the window's calls the rest, under the device's lock (hosts/desktop/audio.h).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace torii {

// A sound as the device plays it: interleaved left and right samples.
struct Clip {
    std::vector<float> samples;
    std::size_t frames() const { return samples.size() / 2; }
};

class Mixer {
public:
    // Cues heard at once; a cue beyond them takes the place of the one that
    // has played longest, so that the sound of the latest tap is heard.
    static constexpr std::size_t kVoices = 16;

    // Plays a cue once, from its start.
    void play(std::shared_ptr<const Clip> clip);
    // Loops `clip` as the music, from its start; null stops the music. The
    // music playing already goes on where it is.
    void loop(std::shared_ptr<const Clip> clip);
    // The music's loudness, 0 to 1 (cues are always at full).
    void setMusicVolume(float volume);

    // Adds what plays next into `frames` frames of silence at `out`
    // (interleaved stereo) and moves on. The sum is kept within -1..1.
    void mix(float* out, std::size_t frames);

    std::size_t playing() const { return voices_.size(); }

private:
    struct Voice {
        std::shared_ptr<const Clip> clip;
        std::size_t at = 0;  // the next frame
    };
    std::vector<Voice> voices_;  // the oldest first
    Voice music_;
    float musicVolume_ = 1;
};

}  // namespace torii
