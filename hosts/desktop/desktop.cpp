// The desktop host: an SDL2 window showing the portrait canvas scaled to fit,
// mouse and touch input through the engine's hit test, cues through
// SDL's audio; it sleeps while nothing moves and rasterises the screens one
// tap away meanwhile. What the game does with presses and time is
// LiveGame's; this file turns SDL's events into its calls and draws.
#include "hosts/desktop/desktop.h"

#include <SDL.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <variant>

#include "engine/file_store.h"
#include "hosts/common/cores.h"
#include "hosts/common/live_game.h"
#include "hosts/common/numbers.h"
#include "hosts/common/photo_files.h"
#include "hosts/common/session.h"
#include "hosts/common/settings.h"
#include "hosts/desktop/audio.h"
#include "hosts/desktop/window_pixels.h"
#include "render/foresight.h"
#include "render/renderer.h"
#include "render/screen.h"
#include "render/text.h"

namespace torii {

namespace {

// The rasters kept, packed, up to a share of the window's own pixels: a
// quarter holds some fifteen walls, more than the screen in view and the
// screens one tap away (a whole screen's worth kept 5.8 MiB more after a walk
// of every wall, for no quicker turn).
constexpr std::size_t kCacheShare = 4;

struct DesktopOptions {
    std::filesystem::path scene = defaultSceneFolder();
    bool fullscreen = false, verbose = false;
    bool yaml = false;     // the scene's YAML files even where a fresh pack lies beside them
    double quitAfter = 0;  // seconds of real time; 0 runs until the window closes
    ServiceBehaviour services = ServiceBehaviour::playing();
};

// The options, or the exit status of a command line that is wrong.
std::variant<DesktopOptions, int> parseOptions(const std::vector<std::string>& args) {
    DesktopOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].rfind("--", 0) == 0 && isService(args[i].substr(2))) {  // as --rewarded empty
            std::string problem = i + 1 < args.size() ? setBehaviour(o.services, args[i].substr(2), args[i + 1])
                                                      : args[i] + " needs a value";
            if (!problem.empty()) {
                std::cerr << "torii: " << problem << " (try torii --help)\n";
                return 2;
            }
            ++i;
        } else if (args[i] == "--scene" && i + 1 < args.size()) {
            o.scene = args[++i];
        } else if (args[i] == "--yaml") {
            o.yaml = true;
        } else if (args[i] == "--fullscreen") {
            o.fullscreen = true;
        } else if (args[i] == "--verbose") {
            o.verbose = true;
        } else if (args[i] == "--quit-after") {
            // Checked whole: "abc" or "5s" must not read as 0, never quitting.
            if (i + 1 == args.size() || !parseDecimal(args[i + 1], o.quitAfter) || !(o.quitAfter > 0) ||
                o.quitAfter > 1e6) {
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
    return o;
}

// The host's clock, in seconds: SDL's milliseconds, which also stamp its
// events.
double clockNow() { return double(SDL_GetTicks64()) / 1000; }
double stampOf(const SDL_Event& ev) {
    Uint64 now = SDL_GetTicks64();
    Uint32 ago = Uint32(now) - ev.common.timestamp;  // the stamp is the low 32 bits of the same clock
    return ago > now ? 0 : double(now - ago) / 1000;
}

// The saved game's troubles, told in the game's own screen: the heading in
// the language chosen, the detail as the store words it.
// Each trouble is told once: the save that did not load, and the first
// failure of each kind to write.
struct SaveTelling {
    bool load = false;
    std::string write;
};
void tellAboutTheSave(LiveGame& game, const FileStore& store, SaveTelling& told, int& status) {
    if (!told.load && !store.loadProblem().empty()) {
        told.load = true;
        std::cerr << "torii: " << printable(store.loadProblem()) << "\n";
        game.tell(
            {store.openElsewhere() ? notices::kOpenElsewhere : notices::kUnreadable, printable(store.loadProblem())});
    }
    // Open in another window, nothing is saved here, as the player was told.
    if (!store.openElsewhere() && store.writeProblem() != told.write) {
        told.write = store.writeProblem();
        if (!told.write.empty()) {
            std::cerr << "torii: " << printable(told.write) << "\n";
            game.tell({notices::kNotSaved, printable(told.write)});
            status = 1;
        }
    }
}

// Writes the photos taken since the last call; tells the player when one
// could not be kept.
void keepPhotos(LiveGame& game, Album& album) {
    std::vector<std::string> problems = album.writePending();
    for (const std::string& p : problems) std::cerr << "torii: " << printable(p) << "\n";
    if (!problems.empty()) game.tell({notices::kPhotoNotKept, printable(problems.front())});
}

// One window and everything drawn into it.
class Window {
public:
    Window(SDL_Window* window, const SceneDesc& scene) : window_(window), pixels_(window), renderer_(scene) {
        // A picture the player waits for (the title, above all) is
        // rasterised on two cores where there are two.
        renderer_.setRasterThreads(std::min(2, usableCores()));
    }

    // Canvas units under a window point (SDL's window coordinates).
    CanvasPoint toCanvas(double wx, double wy, const ServiceView& view) {
        int winW = 0, winH = 0;
        SDL_GetWindowSize(window_, &winW, &winH);
        double px = winW > 0 ? wx * pixels_.width() / winW : wx, py = winH > 0 ? wy * pixels_.height() / winH : wy;
        ScreenLayout l = layoutScreen(pixels_.width(), pixels_.height(), view);
        return {static_cast<float>(l.canvasX(px)), static_cast<float>(l.canvasY(py))};
    }
    // Canvas units under a finger (SDL's 0..1 of the window).
    CanvasPoint fingerToCanvas(double fx, double fy, const ServiceView& view) {
        ScreenLayout l = layoutScreen(pixels_.width(), pixels_.height(), view);
        return {static_cast<float>(l.canvasX(fx * pixels_.width())),
                static_cast<float>(l.canvasY(fy * pixels_.height()))};
    }

    // Draws when anything shown differs from the last frame drawn. Returns
    // false when there was nothing new to draw.
    // CAMERA: the camera takes a photo now (said with --verbose, as a control).
    bool draw(const Engine& engine, const ServiceView& view, bool reveal, bool camera, bool verbose) {
        bool present = drawn_ != engine.revision() || drawnView_ != view || drawnReveal_ != reveal ||
                       (verbose && drawnCamera_ != camera) || pixels_.resized();
        if (!present) return false;
        cairo_surface_t* surface = pixels_.begin();
        if (!surface) return false;
        Uint64 began = SDL_GetPerformanceCounter();
        renderer_.setCacheLimit(pixels_.bytes() / kCacheShare);
        ScreenLayout l = layoutScreen(pixels_.width(), pixels_.height(), view);
        cairo_t* cr = cairo_create(surface);
        drawScreen(cr, renderer_, engine.drawList(), view, l,
                   reveal ? tappablePlaces(engine) : std::vector<CanvasRect>{});
        cairo_destroy(cr);
        pixels_.end();
        for (; reported_ < renderer_.problems().size(); ++reported_)
            std::cerr << "torii: " << renderer_.problems()[reported_] << "\n";
        if (verbose) {
            std::cerr << "drawn " << pixels_.width() << "x" << pixels_.height() << " in "
                      << 1000 * double(SDL_GetPerformanceCounter() - began) / double(SDL_GetPerformanceFrequency())
                      << " ms, cache " << renderer_.cachedBytes() / 1024 << " KiB of " << renderer_.cacheLimit() / 1024
                      << ", largest raster " << renderer_.stats().widest << "x" << renderer_.stats().tallest << "\n";
            tellScreen(engine, view, l, reveal, camera);
        }
        drawn_ = engine.revision();
        drawnView_ = view;
        drawnReveal_ = reveal;
        drawnCamera_ = camera;
        ahead_.clear();
        foreseen_ = false;
        return true;
    }

    // Idle work: finds where the taps lead, then rasterises one picture of
    // those screens a call. False once there is nothing left to do.
    bool prepare(Foresight& foresight, const Engine& engine, SaveStore& store) {
        if (foreseen_ && aheadAt_ >= ahead_.size()) return false;
        if (!foreseen_) {
            ahead_ = foresight.next(engine, store);
            aheadAt_ = 0;
            foreseen_ = true;
            return true;
        }
        ScreenLayout l = layoutScreen(pixels_.width(), pixels_.height(), drawnView_);
        Renderer::Ahead a = renderer_.prepare(ahead_[aheadAt_], l.ox, l.oy, l.scale, pixels_.width(), pixels_.height());
        if (a == Renderer::Ahead::Nothing) ++aheadAt_;
        if (a == Renderer::Ahead::NoRoom) aheadAt_ = ahead_.size();
        return true;
    }
    bool preparing() const { return !foreseen_ || aheadAt_ < ahead_.size(); }
    // The canvas as the last frame drew it, without the bar, from the
    // pictures just drawn at the window's scale.
    ScreenPixels photo(const Engine& engine, int camera) {
        ScreenLayout l = layoutScreen(pixels_.width(), pixels_.height(), drawnView_);
        return drawPhoto(renderer_, engine, camera, l.scale);
    }
    void redraw() { drawn_ = ~std::uint64_t{0}; }

private:
    // For tools that drive the window (tests, benchmarks): what is up now,
    // where the canvas lies, and every control a tap reaches.
    void tellScreen(const Engine& engine, const ServiceView& view, const ScreenLayout& l, bool reveal, bool camera) {
        // A screen over the game takes every tap: only its controls count.
        std::string controls, says;
        if (view.screen.kind == ServiceScreen::Kind::None)
            for (int o : engine.controlsOnTop())
                controls += (controls.empty() ? "" : ",") + engine.scene().objects[o].name;
        if (camera) {  // the host's own control
            if (!controls.empty()) controls += ',';
            controls += "camera";
        }
        for (const ServiceControl& c : view.screen.controls) controls += (controls.empty() ? "" : ",") + c.name;
        for (const ServiceLabel& t : view.screen.labels) says += (says.empty() ? "" : " | ") + t.text;
        std::replace(says.begin(), says.end(), '\n', ' ');
        std::cerr << "screen " << kindName(view.screen.kind) << " reveal=" << reveal << " canvas " << l.ox << " "
                  << l.oy << " " << l.scale << " controls " << (controls.empty() ? "-" : controls)
                  << (says.empty() ? "" : " says " + says) << "\n";
    }

    SDL_Window* window_;
    WindowPixels pixels_;
    Renderer renderer_;
    std::uint64_t drawn_ = ~std::uint64_t{0};
    ServiceView drawnView_;
    bool drawnReveal_ = false, drawnCamera_ = false;
    std::size_t reported_ = 0;
    std::vector<std::vector<DrawItem>> ahead_;  // the screens one tap away, rasterised while idle
    std::size_t aheadAt_ = 0;
    bool foreseen_ = true;  // nothing to look ahead at before the first frame
};

// Turns one SDL event into the game's input. False when the window closes.
bool handle(const SDL_Event& ev, LiveGame& game, Window& window, SDL_Window* sdl) {
    double at = stampOf(ev);
    ServiceView view = game.view();
    switch (ev.type) {
        case SDL_QUIT: return false;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) game.setPaused(true, at);  // to the background
            if (ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                ev.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                game.setPaused(false, at);
            window.redraw();
            break;
        case SDL_KEYUP:
            if (ev.key.keysym.sym == SDLK_SPACE) game.setRevealKey(false);
            break;
        case SDL_KEYDOWN:
            if (ev.key.keysym.sym == SDLK_SPACE) game.setRevealKey(true);
            if (ev.key.keysym.sym == SDLK_F11) {
                bool isFull = SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(sdl, isFull ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID) {
                CanvasPoint p = window.toCanvas(ev.button.x, ev.button.y, view);
                game.press(p.x, p.y, at);
            }
            break;
        case SDL_FINGERDOWN: {
            CanvasPoint p = window.fingerToCanvas(ev.tfinger.x, ev.tfinger.y, view);
            game.press(p.x, p.y, at);
            break;
        }
        case SDL_MOUSEMOTION:
            if ((ev.motion.state & SDL_BUTTON_LMASK) && ev.motion.which != SDL_TOUCH_MOUSEID) {
                CanvasPoint p = window.toCanvas(ev.motion.x, ev.motion.y, view);
                game.move(p.x, p.y, at);
            }
            break;
        case SDL_FINGERMOTION: {
            CanvasPoint p = window.fingerToCanvas(ev.tfinger.x, ev.tfinger.y, view);
            game.move(p.x, p.y, at);
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID) game.release(at);
            break;
        case SDL_FINGERUP: game.release(at); break;
        default: break;
    }
    return true;
}

// Waits for the next event, at most `wait` seconds (-1: until one comes).
std::optional<SDL_Event> nextEvent(double wait) {
    SDL_Event ev;
    bool got = wait == 0  ? SDL_PollEvent(&ev) == 1
               : wait < 0 ? SDL_WaitEvent(&ev) == 1
                          : SDL_WaitEventTimeout(&ev, static_cast<int>(std::ceil(wait * 1000))) == 1;
    return got ? std::optional<SDL_Event>(ev) : std::nullopt;
}

SDL_Window* openWindow(bool fullscreen) {
    SDL_DisplayMode mode{};
    int height = 900;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0) height = std::max(500, mode.h * 4 / 5);
    int width = static_cast<int>(height * kCanvasWidth / (kCanvasHeight + kBannerHeight));
    return SDL_CreateWindow(
        "torii", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
}

// The game in an open window until it closes. Returns the exit status.
int play(const DesktopOptions& options, std::shared_ptr<const SceneDesc> scene, SDL_Window* sdl) {
    FileStore store(FileStore::defaultPath());
    Audio audio(scene->folder);
    EngineEvents events;
    events.cue = [&](const CueEvent& e) { audio.play(e.sound); };
    events.log = [](LogLevel level, std::string_view line) {
        std::cerr << (level == LogLevel::Warning ? "warning: " : "info: ") << line << "\n";
    };
    events.fault = [](std::string_view f) { std::cerr << "torii: game fault: " << f << "\n"; };
    // The photos lie beside the save; a window that does not keep the save
    // keeps its photos in memory only.
    FolderPhotoStore photoStore(FileStore::defaultPath().parent_path(), !store.openElsewhere());
    Album album(photoStore);
    SaveWithPhotos saveWithPhotos(store, album);
    Session session(scene, saveWithPhotos, std::move(events));
    session.simulator().setBehaviour(options.services);
    // The language the player chose at an earlier launch; until they choose
    // one, the system's when the game has it; the game's own otherwise. The
    // settings lie beside the save, and a window that does not keep the save
    // keeps its choice for this launch only.
    SettingsFile settingsFile(SettingsFile::defaultPath(), !store.openElsewhere());
    LanguageSetting language(settingsFile);
    if (!language.problem().empty()) std::cerr << "torii: " << printable(language.problem()) << "\n";
    language.start(session.engine(),
                   {systemLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"))});
    session.engine().build();
    const double began = clockNow();
    LiveGame game(session, began);
    if (options.verbose) game.onTapLine = [](const std::string& line) { std::cerr << line << "\n"; };
    Window window(sdl, *scene);
    const int camera = scene->camera.empty() ? -1 : session.engine().findObject(scene->camera);
    game.keepPhotos(
        album, [&] { return std::make_shared<const ScreenPixels>(window.photo(session.engine(), camera)); },
        [&] {
            if (!scene->shutter.empty()) audio.play(scene->shutter);
        });
    if (std::vector<std::string> damaged = album.reload(); !damaged.empty()) {
        for (const std::string& p : damaged) std::cerr << "torii: " << printable(p) << "\n";
        game.tell({notices::kPhotosUnreadable, printable(damaged.front())});
    }
    std::unique_ptr<Foresight> foresight;  // made once the first frame is on screen
    SaveTelling told;
    int status = 0;
    bool quiet = false;     // the last pass drew nothing new
    double passAt = began;  // when the last pass began
    auto keepLanguage = [&] {
        if (std::string problem = language.follow(session.engine()); !problem.empty())
            std::cerr << "torii: " << printable(problem) << "\n";
    };
    // What a tap just before the close did is kept too.
    auto quit = [&] {
        keepPhotos(game, album);
        keepLanguage();
        return status;
    };

    for (;;) {
        // Nothing moves: sleep until an event, or until something is due (a
        // step, a service's answer, a press becoming a hold) or it is time
        // to quit. While the picture changes, pace at 60 a second.
        double now = clockNow(), wait = game.untilDue(now);
        if (!quiet) wait = std::max(0.0, std::min(wait < 0 ? 1.0 : wait, 1.0 / 60 - (now - passAt)));
        if (options.quitAfter > 0)
            wait = std::max(
                0.0, wait < 0 ? began + options.quitAfter - now : std::min(wait, began + options.quitAfter - now));
        // Idle with nothing due soon: look ahead, one picture a pass,
        // looking for events in between. Not while a press is down: a
        // picture's raster could outlast the moment it becomes a hold, after
        // which nothing is due and the hold (the album, the places to tap)
        // would wait for the next event.
        bool preparing = quiet && foresight && window.preparing() && !game.paused() && !game.pressing() &&
                         !(wait >= 0 && wait < 0.002);
        std::optional<SDL_Event> ev = nextEvent(preparing ? 0 : wait);
        passAt = clockNow();
        if (preparing && !ev) {
            window.prepare(*foresight, session.engine(), store);
            continue;
        }
        for (; ev; ev = nextEvent(0))
            if (!handle(*ev, game, window, sdl)) return quit();
        now = clockNow();
        if (options.quitAfter > 0 && now - began > options.quitAfter) return quit();
        if (game.paused()) continue;
        game.advanceTo(now);
        keepLanguage();
        audio.follow(session.engine());
        quiet = !window.draw(session.engine(), game.view(), game.revealing(now), game.cameraOffered(), options.verbose);
        if (quiet) {  // a photo's PNG is made once the flash is over, between frames
            keepPhotos(game, album);
            continue;
        }
        if (!foresight) {  // the first frame is on screen
            audio.open();
            audio.follow(session.engine());
            foresight = std::make_unique<Foresight>(scene, gameRegistry());
        }
        tellAboutTheSave(game, store, told, status);
    }
}

}  // namespace

int runDesktop(const std::vector<std::string>& args) {
    auto parsed = parseOptions(args);
    if (const int* status = std::get_if<int>(&parsed)) return *status;
    const DesktopOptions& options = std::get<DesktopOptions>(parsed);

    // Beside SDL's start: the font configuration, then the scene, which may
    // lay out its texts to measure them. Told once both are done.
    std::string fontProblem, sceneProblem;
    std::ostringstream sceneLog;
    std::shared_ptr<const SceneDesc> scene;
    std::jthread starting([&] {
        fontProblem = loadFontConfiguration(gameFontFolder());
        try {
            scene = options.yaml ? loadOrThrow(options.scene) : loadForPlay(options.scene, sceneLog);
        } catch (const std::exception& e) {
            sceneProblem = e.what();
        }
    });
#ifdef __GLIBC__
    // Rasters come and go by megabytes: each is mapped on its own and given
    // back when freed, rather than left behind in the heap, where glibc's
    // rising threshold would put the next ones.
    mallopt(M_MMAP_THRESHOLD, 64 << 10);
    // One heap for every thread: a heap of its own for each thread that
    // rasterises kept some 1.5 MiB more after a walk of every wall, and the
    // threads do not allocate enough to wait on each other.
    mallopt(M_ARENA_MAX, 1);
#endif
    // Drawing goes straight into the window's own pixels (shared memory on
    // X11), never through a GL context: the frame is drawn by cairo on the
    // processor either way, and a GL driver without a GPU (Mesa's llvmpipe)
    // costs about 100 MiB and 70 ms at start for one copy per frame
    // (docs/measurements.md). The
    // environment variable SDL_FRAMEBUFFER_ACCELERATION=1 still chooses it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!haveDisplay || SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "torii: no display to open a window on; run `torii test PATH...` to play scripts headless\n";
        return 1;
    }
    starting.join();
    if (!fontProblem.empty()) std::cerr << "torii: " << printable(fontProblem) << "\n";
    std::cerr << sceneLog.str();
    if (!scene) {
        std::cerr << "torii: " << sceneProblem << "\n";
        SDL_Quit();
        return 1;
    }
    SDL_Window* window = openWindow(options.fullscreen);
    if (!window) {
        std::cerr << "torii: cannot open a window: " << SDL_GetError() << "\n";
        SDL_Quit();
        return 1;
    }
    int status = play(options, scene, window);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace torii
