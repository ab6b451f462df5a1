// The window's sound: the cues the game plays and the music of the music
// object in view, through SDL's own audio device and our mixer
// (hosts/desktop/mixer.h). The game's sounds are all WAV, which SDL reads;
// a library of decoders would bring some forty libraries into the window for
// formats it never plays.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "hosts/common/music.h"
#include "hosts/desktop/mixer.h"

namespace torii {

// Plays cues; stays silent (with one warning) when there is no audio device.
// The device is opened once the first frame is on screen: finding it takes
// longer than everything else the first frame needs. Cues asked before then
// are not played: the title asks none, and a cue is a reply to a tap, which
// only comes once the first frame is up.
class Audio {
public:
    explicit Audio(std::filesystem::path folder) : folder_(std::move(folder)) {}
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
    void open() {
        if (tried_) return;
        tried_ = true;
        SDL_AudioSpec want{}, have{};
        want.freq = 44100;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = [](void* self, Uint8* stream, int bytes) {
            std::memset(stream, 0, static_cast<std::size_t>(bytes));
            static_cast<Audio*>(self)->mixer_.mix(reinterpret_cast<float*>(stream),
                                                  static_cast<std::size_t>(bytes) / (2 * sizeof(float)));
        };
        want.userdata = this;
        // SDL converts from this format to the device's, whatever it is.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
            (device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0)) == 0) {
            std::cerr << "torii: no sound (" << SDL_GetError() << ")\n";
            SDL_QuitSubSystem(SDL_INIT_AUDIO);  // its thread would look for sound cards coming and going
            return;
        }
        rate_ = have.freq;
        SDL_PauseAudioDevice(device_, 0);
    }
    ~Audio() {
        if (device_) SDL_CloseAudioDevice(device_);
    }
    // Plays the music the game wants (hosts/common/music.h); stops when none.
    void follow(const Engine& engine) {
        if (!device_) return;
        Music want = musicOf(engine);
        std::shared_ptr<const Clip> music = want.sound.empty() ? nullptr : clip(want.sound);
        SDL_LockAudioDevice(device_);
        mixer_.loop(std::move(music));
        mixer_.setMusicVolume(want.volume);
        SDL_UnlockAudioDevice(device_);
    }
    void play(const std::string& sound) {
        if (!device_) return;
        std::shared_ptr<const Clip> c = clip(sound);
        SDL_LockAudioDevice(device_);
        mixer_.play(std::move(c));
        SDL_UnlockAudioDevice(device_);
    }

private:
    // A sound read and converted once, or null (said once) when it cannot be.
    std::shared_ptr<const Clip> clip(const std::string& sound) {
        auto it = clips_.find(sound);
        if (it != clips_.end()) return it->second;
        std::string path = (folder_ / sound).string(), problem;
        std::shared_ptr<Clip> c = load(path, problem);
        if (!c) std::cerr << "torii: " << path << ": " << problem << "\n";
        return clips_.emplace(sound, std::move(c)).first->second;
    }
    std::shared_ptr<Clip> load(const std::string& path, std::string& problem) const {
        SDL_AudioSpec wav{};
        Uint8* data = nullptr;
        Uint32 bytes = 0;
        if (!SDL_LoadWAV(path.c_str(), &wav, &data, &bytes)) {
            problem = SDL_GetError();
            return nullptr;
        }
        SDL_AudioCVT cvt{};
        if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, 2, rate_) < 0) {
            problem = SDL_GetError();
            SDL_FreeWAV(data);
            return nullptr;
        }
        std::vector<Uint8> buffer(static_cast<std::size_t>(bytes) * std::max(cvt.len_mult, 1));
        std::memcpy(buffer.data(), data, bytes);
        SDL_FreeWAV(data);
        cvt.buf = buffer.data();
        cvt.len = static_cast<int>(bytes);
        if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
            problem = SDL_GetError();
            return nullptr;
        }
        auto c = std::make_shared<Clip>();
        std::size_t converted = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : bytes;
        c->samples.resize(converted / sizeof(float) / 2 * 2);
        std::memcpy(c->samples.data(), buffer.data(), c->samples.size() * sizeof(float));
        return c;
    }

    std::filesystem::path folder_;
    std::map<std::string, std::shared_ptr<const Clip>> clips_;
    Mixer mixer_;
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 44100;
    bool tried_ = false;
};

}  // namespace torii
