// The desktop host: an SDL2 window showing the portrait canvas scaled to fit,
// mouse and touch input through the engine's hit test, cues through
// SDL_mixer, real time paced by vsync.
#include "hosts/desktop/desktop.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>

#include "engine/file_store.h"
#include "hosts/common/numbers.h"
#include "hosts/common/session.h"
#include "render/renderer.h"
#include "render/screen.h"

namespace torii {

namespace {

// Plays cues; stays silent (with one warning) when there is no audio device.
class Audio {
public:
    explicit Audio(std::filesystem::path folder) : folder_(std::move(folder)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            std::cerr << "torii: no sound (" << SDL_GetError() << ")\n";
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
    // Plays, looping, the music of the music object that is visible (the
    // last one in drawing order, if several), at the mixer's "BGMVol" (0..1,
    // full when never set); stops when none is.
    void follow(const Engine& engine) {
        if (!open_) return;
        std::vector<int> playing = engine.visibleMusic();
        std::string want = playing.empty() ? std::string() : engine.scene().objects[playing.back()].music;
        if (want != current_) {
            if (music_) {
                Mix_HaltMusic();
                Mix_FreeMusic(music_);
                music_ = nullptr;
            }
            current_ = want;
            if (!want.empty()) {
                music_ = Mix_LoadMUS((folder_ / want).string().c_str());
                if (!music_) std::cerr << "torii: " << (folder_ / want).string() << ": " << Mix_GetError() << "\n";
                if (music_) Mix_PlayMusic(music_, -1);
            }
        }
        float volume = std::clamp(engine.mixerParameter("BGMVol").value_or(1.f), 0.f, 1.f);
        int level = static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f);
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
    bool open_ = false;
};

}  // namespace

int runDesktop(const std::vector<std::string>& args) {
    std::filesystem::path sceneFolder = defaultSceneFolder();
    bool fullscreen = false, verbose = false;
    double quitAfter = 0;  // seconds of real time; 0 runs until the window closes
    ServiceBehaviour services = ServiceBehaviour::playing();
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].rfind("--", 0) == 0 && isService(args[i].substr(2))) {  // as --rewarded empty
            std::string problem = i + 1 < args.size() ? setBehaviour(services, args[i].substr(2), args[i + 1])
                                                      : args[i] + " needs a value";
            if (!problem.empty()) {
                std::cerr << "torii: " << problem << " (try torii --help)\n";
                return 2;
            }
            ++i;
        } else if (args[i] == "--scene" && i + 1 < args.size()) {
            sceneFolder = args[++i];
        } else if (args[i] == "--fullscreen") {
            fullscreen = true;
        } else if (args[i] == "--verbose") {
            verbose = true;
        } else if (args[i] == "--quit-after") {
            // Checked whole: "abc" or "5s" must not read as 0, never quitting.
            if (i + 1 == args.size() || !parseDecimal(args[i + 1], quitAfter) || !(quitAfter > 0) || quitAfter > 1e6) {
                std::cerr << "torii: --quit-after takes a number of seconds above 0 and up to 1000000"
                          << (i + 1 < args.size() ? ", not '" + args[i + 1] + "'" : std::string()) << "\n";
                return 2;
            }
            ++i;
        } else {
            std::cerr << "torii: unknown option '" << args[i] << "' (try torii --help)\n";
            return 2;
        }
    }

    bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!haveDisplay || SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "torii: no display to open a window on; run `torii test PATH...` to play scripts headless\n";
        return 1;
    }

    std::shared_ptr<const SceneDesc> scene;
    try {
        scene = loadOrThrow(sceneFolder);
    } catch (const std::exception& e) {
        std::cerr << "torii: " << e.what() << "\n";
        SDL_Quit();
        return 1;
    }

    FileStore store(FileStore::defaultPath());
    if (!store.loadProblem().empty()) std::cerr << "torii: " << store.loadProblem() << "\n";

    SDL_DisplayMode mode{};
    int height = 900;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0) height = std::max(500, mode.h * 4 / 5);
    int width = static_cast<int>(height * kCanvasWidth / (kCanvasHeight + kBannerHeight));
    SDL_Window* window = SDL_CreateWindow(
        "torii", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!window) {
        std::cerr << "torii: cannot open a window: " << SDL_GetError() << "\n";
        SDL_Quit();
        return 1;
    }
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
        std::cerr << "torii: cannot draw in the window: " << SDL_GetError() << "\n";
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }

    SDL_RendererInfo info{};
    bool vsync = SDL_GetRendererInfo(sdl, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);

    int status = 0;
    {
        Audio audio(scene->folder);
        EngineEvents events;
        events.cue = [&](const CueEvent& e) { audio.play(e.sound); };
        events.log = [](LogLevel level, std::string_view line) {
            std::cerr << (level == LogLevel::Warning ? "warning: " : "info: ") << line << "\n";
        };
        events.fault = [](std::string_view f) { std::cerr << "torii: game fault: " << f << "\n"; };
        Session session(scene, store, std::move(events));
        session.simulator().setBehaviour(services);
        Engine& engine = session.engine();
        engine.build();
        Renderer renderer(*scene);

        SDL_Texture* texture = nullptr;
        int texW = 0, texH = 0;
        std::uint64_t drawn = ~std::uint64_t{0};
        ServiceView drawnView;  // what the services showed when last drawn
        bool paused = false, running = true;
        int dragging = -1;  // the slider a finger or the mouse holds
        // A press becomes a tap when it is let go; held longer, it shows every
        // place that can be tapped instead, and taps nothing. So does Space.
        struct Press {
            float x, y;
            Uint64 at;
        };
        std::optional<Press> press;
        bool holding = false, spaceHeld = false, drawnReveal = false;
        const double kHoldSeconds = 0.45;
        std::size_t reported = 0;
        Uint64 last = SDL_GetPerformanceCounter();
        const Uint64 began = last;
        double carry = 0;  // ticks not yet handed to the engine

        while (running) {
            SDL_Event ev;
            bool got = paused ? SDL_WaitEvent(&ev) : SDL_PollEvent(&ev);
            while (got) {
                int outW = 0, outH = 0, winW = 0, winH = 0;
                SDL_GetRendererOutputSize(sdl, &outW, &outH);
                SDL_GetWindowSize(window, &winW, &winH);
                ScreenLayout l = layoutScreen(outW, outH, session.simulator().view());
                auto canvasX = [&](double px) { return static_cast<float>(l.canvasX(px)); };
                auto tapAt = [&](float x, float y) {
                    int hit = engine.tap(x, y);
                    dragging = hit >= 0 && scene->objects[hit].slider ? hit : -1;  // a slider follows the finger
                    if (verbose)
                        std::cerr << "tap " << int(x) << " " << int(y) << ": "
                                  << (hit >= 0 ? scene->objects[hit].name : std::string("nothing")) << "\n";
                };
                auto pressAt = [&](double px, double py) {
                    float x = canvasX(px), y = static_cast<float>(l.canvasY(py));
                    if (session.simulator().tap(x, y)) {  // an ad or the review dialog covers the game
                        dragging = -1;
                        if (verbose) std::cerr << "tap " << int(x) << " " << int(y) << ": services\n";
                        return;
                    }
                    int hit = engine.hitTest(x, y);
                    if (hit >= 0 && scene->objects[hit].slider)
                        tapAt(x, y);  // a slider moves at once and follows the finger
                    else
                        press = Press{x, y, SDL_GetPerformanceCounter()};
                };
                auto release = [&] {
                    if (press && !holding) tapAt(press->x, press->y);
                    press.reset();
                    holding = false;
                    dragging = -1;
                };
                switch (ev.type) {
                    case SDL_QUIT: running = false; break;
                    case SDL_WINDOWEVENT:
                        if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED && !paused) {
                            paused = true;
                            engine.setPaused(true);  // the app goes to the background
                        }
                        if (ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                            ev.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
                            if (paused) {
                                last = SDL_GetPerformanceCounter();  // no game time passes while minimised
                                paused = false;
                                engine.setPaused(false);
                            }
                        }
                        drawn = ~std::uint64_t{0};
                        break;
                    case SDL_KEYUP:
                        if (ev.key.keysym.sym == SDLK_SPACE) spaceHeld = false;
                        break;
                    case SDL_KEYDOWN:
                        if (ev.key.keysym.sym == SDLK_SPACE) spaceHeld = true;
                        if (ev.key.keysym.sym == SDLK_F11) {
                            bool isFull = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                            SDL_SetWindowFullscreen(window, isFull ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                        }
                        break;
                    case SDL_MOUSEBUTTONDOWN:
                        if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID && winW > 0)
                            pressAt(ev.button.x * double(outW) / winW, ev.button.y * double(outH) / winH);
                        break;
                    case SDL_FINGERDOWN: pressAt(ev.tfinger.x * outW, ev.tfinger.y * outH); break;
                    case SDL_MOUSEMOTION:
                        if (dragging >= 0 && (ev.motion.state & SDL_BUTTON_LMASK) &&
                            ev.motion.which != SDL_TOUCH_MOUSEID && winW > 0)
                            engine.slideTo(dragging, canvasX(ev.motion.x * double(outW) / winW));
                        break;
                    case SDL_FINGERMOTION:
                        if (dragging >= 0) engine.slideTo(dragging, canvasX(ev.tfinger.x * outW));
                        break;
                    case SDL_MOUSEBUTTONUP:
                        if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID) release();
                        break;
                    case SDL_FINGERUP: release(); break;
                    default: break;
                }
                got = SDL_PollEvent(&ev);
            }
            if (!running || paused) continue;
            if (quitAfter > 0 &&
                double(SDL_GetPerformanceCounter() - began) / SDL_GetPerformanceFrequency() > quitAfter)
                running = false;

            Uint64 nowCount = SDL_GetPerformanceCounter();
            double elapsed = double(nowCount - last) / double(SDL_GetPerformanceFrequency());
            last = nowCount;
            carry += std::min(elapsed, 0.25) * kTicksPerSecond;
            Ticks dt = static_cast<Ticks>(carry);
            carry -= static_cast<double>(dt);
            session.simulator().advance(double(dt) / kTicksPerSecond);
            engine.frame(dt);
            audio.follow(engine);
            ServiceView shown = session.simulator().view();
            if (press && !holding &&
                double(SDL_GetPerformanceCounter() - press->at) / SDL_GetPerformanceFrequency() >= kHoldSeconds)
                holding = true;
            bool reveal = (holding || spaceHeld) && shown.screen.kind == ServiceScreen::Kind::None;

            int outW = 0, outH = 0;
            SDL_GetRendererOutputSize(sdl, &outW, &outH);
            if (outW <= 0 || outH <= 0) continue;
            if (!texture || outW != texW || outH != texH) {
                if (texture) SDL_DestroyTexture(texture);
                texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, outW, outH);
                texW = outW;
                texH = outH;
                drawn = ~std::uint64_t{0};
            }
            bool present = drawn != engine.revision() || drawnView != shown || drawnReveal != reveal;
            if (present) {
                void* pixels = nullptr;
                int pitch = 0;
                if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
                    cairo_surface_t* surface = cairo_image_surface_create_for_data(
                        static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, texW, texH, pitch);
                    cairo_t* cr = cairo_create(surface);
                    drawScreen(cr, renderer, engine.drawList(), shown, layoutScreen(texW, texH, shown),
                               reveal ? tappablePlaces(engine) : std::vector<CanvasRect>{});
                    cairo_destroy(cr);
                    cairo_surface_destroy(surface);
                    SDL_UnlockTexture(texture);
                    for (; reported < renderer.problems().size(); ++reported)
                        std::cerr << "torii: " << renderer.problems()[reported] << "\n";
                    if (verbose && drawn == ~std::uint64_t{0}) std::cerr << "drawn " << texW << "x" << texH << "\n";
                    drawn = engine.revision();
                    drawnView = shown;
                    drawnReveal = reveal;
                }
            }
            if (present) {
                SDL_RenderClear(sdl);
                SDL_RenderCopy(sdl, texture, nullptr, nullptr);
                SDL_RenderPresent(sdl);
            }
            if (!present || !vsync) {
                // Nothing new to show, or no vsync to pace us: keep to about 60 frames a second.
                double spent = double(SDL_GetPerformanceCounter() - nowCount) / double(SDL_GetPerformanceFrequency());
                if (spent < 1.0 / 60) SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000));
            }
        }
        if (texture) SDL_DestroyTexture(texture);
        if (!store.writeProblem().empty()) {
            std::cerr << "torii: the save file could not be written: " << store.writeProblem() << "\n";
            status = 1;
        }
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    Mix_Quit();
    SDL_Quit();
    return status;
}

}  // namespace torii
