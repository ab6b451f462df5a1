/*
 * Sums one looping clip and a bounded set of one-shot clips into a stereo float buffer. Starting a
 * sound only stores its clip and a position; each call to mix adds samples from those positions,
 * moves them on and drops the cues that have run out.
 */
#include "hosts/desktop/mixer.h"

#include <algorithm>
#include <cmath>

namespace torii {

void Mixer::play(std::shared_ptr<const Clip> clip) {
    if (!clip || clip->frames() == 0) return;
    if (voices_.size() >= kVoices) voices_.erase(voices_.begin());
    voices_.push_back({std::move(clip), 0});
}

void Mixer::loop(std::shared_ptr<const Clip> clip) {
    if (clip == music_.clip) return;
    // A clip without a whole frame is stored as null, because mix takes positions modulo frames()
    // and would divide by zero.
    music_ = {clip && clip->frames() > 0 ? std::move(clip) : nullptr, 0};
}

// std::clamp lets NaN through, so a volume that is not finite becomes full volume instead.
void Mixer::setMusicVolume(float volume) { musicVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 1; }

void Mixer::mix(float* out, std::size_t frames) {
    const std::size_t samples = frames * 2;
    if (music_.clip && musicVolume_ > 0) {
        const std::vector<float>& from = music_.clip->samples;
        for (std::size_t i = 0; i < samples;) {
            // Copies at most up to the clip's end, then wraps. With a 100-frame clip at frame 90
            // and 30 frames asked for, the first pass adds 20 samples, the second 40 from the
            // start.
            std::size_t n = std::min(samples - i, from.size() - 2 * music_.at);
            for (std::size_t k = 0; k < n; ++k) out[i + k] += musicVolume_ * from[2 * music_.at + k];
            i += n;
            music_.at = (music_.at + n / 2) % music_.clip->frames();
        }
    } else if (music_.clip) {  // silent, but it keeps its place in time
        music_.at = (music_.at + frames) % music_.clip->frames();
    }
    for (Voice& v : voices_) {
        std::size_t n = std::min(frames, v.clip->frames() - v.at);
        const float* from = v.clip->samples.data() + 2 * v.at;
        for (std::size_t k = 0; k < 2 * n; ++k) out[k] += from[k];
        v.at += n;
    }
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.at >= v.clip->frames(); }),
        voices_.end());
    for (std::size_t k = 0; k < samples; ++k) out[k] = std::clamp(out[k], -1.f, 1.f);
}

}  // namespace torii
