// The desktop host: an SDL2 window showing the portrait canvas scaled to fit,
// mouse and touch input through the engine's hit test, cues through
// SDL_mixer; it sleeps while nothing moves and rasterises the screens one
// tap away meanwhile.
#include "hosts/desktop/desktop.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>

#include "engine/file_store.h"
#include "hosts/common/numbers.h"
#include "hosts/common/session.h"
#include "render/foresight.h"
#include "render/renderer.h"
#include "render/screen.h"

namespace torii {

namespace {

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
    bool open_ = false, tried_ = false;
};

// The window's pixels as cairo draws them: the window's own surface when its
// pixels are 32-bit xRGB (as on X11), else a surface of ours that is
// converted into the window's on the way.
class WindowPixels {
public:
    explicit WindowPixels(SDL_Window* window) : window_(window) {}
    ~WindowPixels() { drop(); }
    WindowPixels(const WindowPixels&) = delete;
    WindowPixels& operator=(const WindowPixels&) = delete;

    int width() {
        SDL_Surface* s = surface();
        return s ? s->w : 0;
    }
    int height() {
        SDL_Surface* s = surface();
        return s ? s->h : 0;
    }
    std::size_t bytes() { return std::size_t(4) * width() * height(); }
    // The window's size changed since the last frame drawn.
    bool resized() { return surface() != drawnFor_ || width() != drawnW_ || height() != drawnH_; }

    // The surface to draw the next frame into, or null when there is none.
    cairo_surface_t* begin() {
        SDL_Surface* s = surface();
        if (!s) return nullptr;
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return nullptr;
        const SDL_PixelFormat* f = s->format;
        bool xrgb = f->BytesPerPixel == 4 && f->Rmask == 0xff0000 && f->Gmask == 0xff00 && f->Bmask == 0xff &&
                    s->pitch % 4 == 0 && s->pitch >= 4 * s->w;
        if (xrgb) {
            cairo_ = cairo_image_surface_create_for_data(static_cast<unsigned char*>(s->pixels), CAIRO_FORMAT_RGB24,
                                                         s->w, s->h, s->pitch);
        } else {
            if (!own_ || cairo_image_surface_get_width(own_) != s->w || cairo_image_surface_get_height(own_) != s->h) {
                drop();
                own_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s->w, s->h);
            }
            cairo_ = cairo_surface_reference(own_);
        }
        return cairo_;
    }
    // Shows what was drawn since begin.
    void end() {
        SDL_Surface* s = surface();
        cairo_surface_flush(cairo_);
        if (own_) {
            SDL_Surface* from =
                SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(own_), s->w, s->h, 32,
                                                   cairo_image_surface_get_stride(own_), SDL_PIXELFORMAT_RGB888);
            if (from) SDL_BlitSurface(from, nullptr, s, nullptr);
            SDL_FreeSurface(from);
        }
        cairo_surface_destroy(cairo_);
        cairo_ = nullptr;
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        SDL_UpdateWindowSurface(window_);
        drawnFor_ = s;
        drawnW_ = s->w;
        drawnH_ = s->h;
    }

private:
    // The window's surface; SDL makes a new one when the window's size changes.
    SDL_Surface* surface() {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        return s && s->w > 0 && s->h > 0 ? s : nullptr;
    }
    void drop() {
        if (own_) cairo_surface_destroy(own_);
        own_ = nullptr;
    }

    SDL_Window* window_;
    cairo_surface_t* cairo_ = nullptr;
    cairo_surface_t* own_ = nullptr;
    const SDL_Surface* drawnFor_ = nullptr;
    int drawnW_ = 0, drawnH_ = 0;
};

// The rasters kept, in screens' worth of the window's pixels: the screen in
// view with the bar and the arrows over it, and the screens one tap away
// that fit beside it.
constexpr std::size_t kCachedScreens = 2;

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

#ifdef __GLIBC__
    // Rasters come and go by megabytes: each is mapped on its own and given
    // back when freed, rather than left behind in the heap, where glibc's
    // rising threshold would put the next ones.
    mallopt(M_MMAP_THRESHOLD, 64 << 10);
#endif
    // Drawing goes straight into the window's own pixels (shared memory on
    // X11), never through a GL context: the frame is drawn by cairo on the
    // processor either way, and a GL driver without a GPU (Mesa's llvmpipe)
    // costs some 110 MB and 70 ms at start for one copy per frame. The
    // environment variable SDL_FRAMEBUFFER_ACCELERATION=1 still chooses it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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

    int status = 0;
    // What becomes of the player's save is told to the player, not only to
    // the log: a save that did not load, once the first frame is up, and the
    // first failure of each kind to write.
    auto tell = [window](const std::string& what) {
        std::cerr << "torii: " << what << "\n";
        // The box does not wrap its text: lines of a readable width.
        std::string wrapped;
        std::size_t line = 0;
        for (std::size_t at = 0; at < what.size();) {
            std::size_t end = std::min(what.find(' ', at), what.size());
            if (line > 0 && line + (end - at) > 60)
                wrapped += '\n', line = 0;
            else if (line > 0)
                wrapped += ' ', ++line;
            wrapped.append(what, at, end - at);
            line += end - at;
            at = end + 1;
        }
        if (!wrapped.empty() && wrapped[0] >= 'a' && wrapped[0] <= 'z') wrapped[0] = char(wrapped[0] - 'a' + 'A');
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "torii: your saved game", wrapped.c_str(), window);
    };
    std::string toldWrite;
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
        WindowPixels pixels(window);
        std::unique_ptr<Foresight> foresight;      // made once the first frame is on screen
        std::vector<std::vector<DrawItem>> ahead;  // the screens one tap away, rasterised while idle
        std::size_t aheadAt = 0;
        bool foreseen = false;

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
        const double frequency = double(SDL_GetPerformanceFrequency());
        auto since = [&](Uint64 count) { return double(SDL_GetPerformanceCounter() - count) / frequency; };
        Uint64 last = SDL_GetPerformanceCounter();
        const Uint64 began = last;
        double carry = 0;      // ticks not yet handed to the engine
        bool quiet = false;    // the last pass showed nothing new
        double waited = 0;     // the longest the last wait was meant to take, in seconds
        Uint64 passAt = last;  // when the last pass began

        while (running) {
            // Nothing moves: sleep until an event, or until the engine or the
            // services have something due, the held press becomes a hold, or
            // it is time to quit. Otherwise pace at 60 a second.
            double wait = -1;  // seconds; -1 waits for an event
            auto soonest = [&](double s) {
                if (s >= 0 && (wait < 0 || s < wait)) wait = s;
            };
            if (!paused) {
                if (!quiet) {
                    soonest(std::max(0.0, 1.0 / 60 - since(passAt)));
                } else {
                    Ticks step = engine.untilNextStep();
                    if (step >= 0) soonest(std::max(0.0, (double(step) - carry) / kTicksPerSecond));
                    soonest(session.simulator().untilNextEvent());
                    if (press && !holding) soonest(std::max(0.0, kHoldSeconds - since(press->at)));
                    if (quitAfter > 0) soonest(std::max(0.0, quitAfter - since(began)));
                }
            }
            // Idle with nothing due yet: find where the taps lead, then
            // rasterise one picture of those screens a pass, looking for
            // events in between.
            bool preparing =
                quiet && !paused && foresight && (!foreseen || aheadAt < ahead.size()) && !(wait >= 0 && wait < 0.002);
            waited = wait;
            SDL_Event ev;
            bool got = preparing || wait == 0 ? SDL_PollEvent(&ev) == 1
                       : wait < 0             ? SDL_WaitEvent(&ev) == 1
                                  : SDL_WaitEventTimeout(&ev, static_cast<int>(std::ceil(wait * 1000))) == 1;
            passAt = SDL_GetPerformanceCounter();
            if (preparing && !got) {
                ScreenLayout l = layoutScreen(pixels.width(), pixels.height(), drawnView);
                if (!foreseen) {
                    ahead = foresight->next(engine, store);
                    aheadAt = 0;
                    foreseen = true;
                } else {
                    Renderer::Ahead a =
                        renderer.prepare(ahead[aheadAt], l.ox, l.oy, l.scale, pixels.width(), pixels.height());
                    if (a == Renderer::Ahead::Nothing) ++aheadAt;
                    if (a == Renderer::Ahead::NoRoom) aheadAt = ahead.size();
                }
                continue;
            }
            while (got) {
                int outW = pixels.width(), outH = pixels.height(), winW = 0, winH = 0;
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
                got = SDL_PollEvent(&ev) == 1;
            }
            if (!running || paused) continue;
            if (quitAfter > 0 && since(began) > quitAfter) running = false;

            Uint64 nowCount = SDL_GetPerformanceCounter();
            double elapsed = double(nowCount - last) / frequency;
            last = nowCount;
            // A stall (a window dragged, a slow disk) is not played as game
            // time; a wait for a due step is, and so is any wait while
            // nothing was due at all.
            carry += (waited < 0 ? elapsed : std::min(elapsed, std::max(0.25, waited + 0.05))) * kTicksPerSecond;
            Ticks dt = static_cast<Ticks>(carry);
            carry -= static_cast<double>(dt);
            session.simulator().advance(double(dt) / kTicksPerSecond);
            engine.frame(dt);
            audio.follow(engine);
            ServiceView shown = session.simulator().view();
            if (press && !holding && since(press->at) >= kHoldSeconds) holding = true;
            bool reveal = (holding || spaceHeld) && shown.screen.kind == ServiceScreen::Kind::None;

            bool present =
                drawn != engine.revision() || drawnView != shown || drawnReveal != reveal || pixels.resized();
            quiet = !present;
            if (!present) continue;
            cairo_surface_t* surface = pixels.begin();
            if (!surface) continue;
            renderer.setCacheLimit(kCachedScreens * pixels.bytes());
            cairo_t* cr = cairo_create(surface);
            drawScreen(cr, renderer, engine.drawList(), shown, layoutScreen(pixels.width(), pixels.height(), shown),
                       reveal ? tappablePlaces(engine) : std::vector<CanvasRect>{});
            cairo_destroy(cr);
            pixels.end();
            for (; reported < renderer.problems().size(); ++reported)
                std::cerr << "torii: " << renderer.problems()[reported] << "\n";
            if (verbose)
                std::cerr << "drawn " << pixels.width() << "x" << pixels.height() << " in "
                          << 1000 * double(SDL_GetPerformanceCounter() - nowCount) / frequency << " ms, cache "
                          << renderer.cachedBytes() / 1024 << " KiB of " << renderer.cacheLimit() / 1024
                          << ", largest raster " << renderer.stats().widest << "x" << renderer.stats().tallest << "\n";
            drawn = engine.revision();
            drawnView = shown;
            drawnReveal = reveal;
            foreseen = false;
            ahead.clear();
            if (!foresight) {
                if (!store.loadProblem().empty()) tell(store.loadProblem());
                audio.open();
                audio.follow(engine);
                foresight = std::make_unique<Foresight>(scene, gameRegistry());
            }
            if (store.writeProblem() != toldWrite) {
                toldWrite = store.writeProblem();
                if (!toldWrite.empty()) tell(toldWrite), status = 1;
            }
        }
    }
    SDL_DestroyWindow(window);
    Mix_Quit();
    SDL_Quit();
    return status;
}

}  // namespace torii
