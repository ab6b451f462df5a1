// The window's mixer: a cue heard once and whole across the device's
// buffers, the music looping without a gap at its loudness, cues beyond the
// voices taking the oldest one's place, and a loud sum kept in range.
#include "hosts/desktop/mixer.h"

#include <gtest/gtest.h>

namespace torii {
namespace {

// A clip whose frame i is (first + i * step) on the left and its negative
// on the right, so that where a frame came from can be read back.
std::shared_ptr<const Clip> ramp(std::size_t frames, float first, float step) {
    auto c = std::make_shared<Clip>();
    for (std::size_t i = 0; i < frames; ++i) {
        c->samples.push_back(first + float(i) * step);
        c->samples.push_back(-(first + float(i) * step));
    }
    return c;
}

// The left channel of the next `frames` frames.
std::vector<float> next(Mixer& m, std::size_t frames) {
    std::vector<float> out(2 * frames, 0.f);
    m.mix(out.data(), frames);
    std::vector<float> left;
    for (std::size_t i = 0; i < frames; ++i) {
        EXPECT_FLOAT_EQ(out[2 * i + 1], -out[2 * i]) << "the channels were mixed up at frame " << i;
        left.push_back(out[2 * i]);
    }
    return left;
}

TEST(Mixer, ACuePlaysWholeAcrossBuffersAndOnce) {
    Mixer m;
    m.play(ramp(5, 0.1f, 0.1f));
    EXPECT_EQ(next(m, 3), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    std::vector<float> rest = next(m, 4);
    EXPECT_FLOAT_EQ(rest[0], 0.4f);
    EXPECT_FLOAT_EQ(rest[1], 0.5f);
    EXPECT_EQ(rest[2], 0.f);
    EXPECT_EQ(rest[3], 0.f);
    EXPECT_EQ(m.playing(), 0u);
    EXPECT_EQ(next(m, 2), (std::vector<float>{0, 0}));
    m.play(nullptr);  // a sound that could not be read
    m.play(std::make_shared<Clip>());
    EXPECT_EQ(m.playing(), 0u);
}

TEST(Mixer, MusicLoopsWithoutAGapAtItsLoudness) {
    Mixer m;
    auto music = ramp(3, 0.2f, 0.2f);  // 0.2 0.4 0.6
    m.loop(music);
    m.setMusicVolume(0.5f);
    std::vector<float> heard = next(m, 8);  // wraps twice within one buffer
    std::vector<float> want{0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f, 0.2f};
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_FLOAT_EQ(heard[i], want[i]) << "frame " << i;
    // The same music asked again goes on; silenced, it keeps its time.
    m.loop(music);
    m.setMusicVolume(0);
    EXPECT_EQ(next(m, 1), (std::vector<float>{0}));
    m.setMusicVolume(1);
    EXPECT_FLOAT_EQ(next(m, 1)[0], 0.2f);
    // Other music starts from its beginning; none is silence.
    m.loop(ramp(2, -0.5f, 0.25f));
    EXPECT_FLOAT_EQ(next(m, 1)[0], -0.5f);
    m.loop(nullptr);
    EXPECT_EQ(next(m, 2), (std::vector<float>{0, 0}));
    m.setMusicVolume(-3);  // out of range: clamped, never inverting the music
    m.loop(music);
    EXPECT_EQ(next(m, 1)[0], 0.f);
}

TEST(Mixer, TheLatestCueIsHeardWhenEveryVoiceIsBusy) {
    Mixer m;
    // The oldest, long, cue first; then cues that fill the voices.
    m.play(ramp(100, 0.5f, 0));
    for (std::size_t i = 1; i < Mixer::kVoices; ++i) m.play(ramp(100, 0.01f, 0));
    EXPECT_EQ(m.playing(), Mixer::kVoices);
    EXPECT_FLOAT_EQ(next(m, 1)[0], 0.5f + 0.01f * (Mixer::kVoices - 1));
    m.play(ramp(100, 0.02f, 0));
    EXPECT_EQ(m.playing(), Mixer::kVoices);
    EXPECT_FLOAT_EQ(next(m, 1)[0], 0.01f * (Mixer::kVoices - 1) + 0.02f);
}

TEST(Mixer, ALoudSumStaysInRange) {
    Mixer m;
    m.loop(ramp(1, 0.9f, 0));
    m.play(ramp(2, 0.9f, 0));
    std::vector<float> out(4, 0.f);
    m.mix(out.data(), 2);
    EXPECT_EQ(out, (std::vector<float>{1, -1, 1, -1}));
}

}  // namespace
}  // namespace torii
