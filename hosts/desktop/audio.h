// The window's sound: the cues the game plays and the music of the music
// object in view, through SDL_mixer.
#pragma once

#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "hosts/common/music.h"

namespace torii {

// Plays cues; stays silent (with one warning) when there is no audio device.
// The device is opened once the first frame is on screen: finding it takes
// longer than everything else the first frame needs.
class Audio {
public:
    explicit Audio(std::filesystem::path folder) : folder_(std::move(folder)) {}
    void open() {
        if (tried_) return;
        tried_ = true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            std::cerr << "torii: no sound (" << SDL_GetError() << ")\n";
            SDL_QuitSubSystem(SDL_INIT_AUDIO);  // its thread would look for sound cards coming and going
            return;
        }
        Mix_AllocateChannels(16);
        open_ = true;
    }
    ~Audio() {
        if (music_) {
            Mix_HaltMusic();
            Mix_FreeMusic(music_);
        }
        for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
        if (open_) Mix_CloseAudio();
    }
    // Plays the music the game wants (hosts/common/music.h); stops when none.
    void follow(const Engine& engine) {
        if (!open_) return;
        Music want = musicOf(engine);
        if (want.sound != current_) {
            if (music_) {
                Mix_HaltMusic();
                Mix_FreeMusic(music_);
                music_ = nullptr;
            }
            current_ = want.sound;
            if (!current_.empty()) {
                music_ = Mix_LoadMUS((folder_ / current_).string().c_str());
                if (!music_) std::cerr << "torii: " << (folder_ / current_).string() << ": " << Mix_GetError() << "\n";
                if (music_) Mix_PlayMusic(music_, -1);
            }
        }
        int level = static_cast<int>(want.volume * MIX_MAX_VOLUME + 0.5f);
        if (level != level_) Mix_VolumeMusic(level_ = level);
    }
    void play(const std::string& sound) {
        if (!open_) return;
        auto it = chunks_.find(sound);
        if (it == chunks_.end()) {
            Mix_Chunk* chunk = Mix_LoadWAV((folder_ / sound).string().c_str());
            if (!chunk) std::cerr << "torii: " << (folder_ / sound).string() << ": " << Mix_GetError() << "\n";
            it = chunks_.emplace(sound, chunk).first;
        }
        if (it->second) Mix_PlayChannel(-1, it->second, 0);
    }

private:
    std::filesystem::path folder_;
    std::map<std::string, Mix_Chunk*> chunks_;
    Mix_Music* music_ = nullptr;
    std::string current_;
    int level_ = -1;
    bool open_ = false, tried_ = false;
};

}  // namespace torii
