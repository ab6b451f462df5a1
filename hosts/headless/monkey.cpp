// The monkey: random taps on what can be tapped, random waits, and the
// game's invariants checked after every tap.
//
// What it does is a table, kActions: one row per action with its odds and
// what it does. A tap is one of: a control on top of the canvas (the most),
// a point anywhere on it, a slider dragged, a control of a service's screen
// when one covers the game, a photo with the camera, the album opened and
// pressed about in, the app sent to the background and back, or the app
// closed and opened again on the same save (after which the title's
// "continue" is one tap away). After each, game time runs for a random
// while, frame by frame as a host runs it, the services acting as a network
// does. Nothing is drawn: the checks read the engine's state, and a photo
// is a few pixels of one colour.
//
// Random taps from the title never get far into the game, so given a road
// (a play script from the title to the ending) it plays in rounds: each on a
// fresh save, the road's taps up to some point along it played by the
// play-script runner, then random taps from there.
#include "hosts/headless/monkey.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/memory_store.h"
#include "hosts/common/album.h"
#include "hosts/common/photo_files.h"
#include "hosts/common/session.h"
#include "hosts/headless/play_script.h"
#include "hosts/headless/script_runner.h"
#include "hosts/headless/taps.h"

namespace torii {

namespace {

constexpr std::size_t kRemembered = 20;
// What a tap reached when a service's screen took it, beside an object's
// index and the engine's -1 for nothing.
constexpr int kServicesScreen = -2;
constexpr Ticks kLongestFrame = kTicksPerSecond / 4;  // the desktop host's bound on one frame's time

// Random numbers that are the same with every standard library: the
// sequence of mt19937_64 is fixed by the standard, its distributions are not.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : engine_(seed) {}
    std::uint64_t below(std::uint64_t n) { return n ? engine_() % n : 0; }
    double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }  // [0, 1)
    bool chance(double p) { return unit() < p; }
    float within(float from, float to) { return from + static_cast<float>(unit()) * (to - from); }

private:
    std::mt19937_64 engine_;
};

// The game's saves on their way to the store, so that a run can tell which
// keys random play made the game write, apart from what the road wrote.
class WrittenKeys final : public SaveStore {
public:
    explicit WrittenKeys(SaveStore& store) : store_(store) {}
    void save(std::string_view key, bool value) override {
        if (watching) written.emplace(key);
        store_.save(key, value);
    }
    bool load(std::string_view key) const override { return store_.load(key); }
    bool keyExists(std::string_view key) const override { return store_.keyExists(key); }
    void deleteKey(std::string_view key) override { store_.deleteKey(key); }
    void deleteKeys(std::span<const std::string_view> keys) override { store_.deleteKeys(keys); }

    bool watching = true;
    std::set<std::string, std::less<>> written;

private:
    SaveStore& store_;
};

// The road as rounds start from it: its commands, and where each of its
// taps stands among them.
struct Road {
    std::filesystem::path file;
    std::vector<ScriptCommand> commands;
    std::vector<std::size_t> taps;  // the index of each tap command

    // The commands of its first `taps` taps and the waits after the last:
    // up to its next tap.
    std::size_t through(std::size_t n) const { return n < taps.size() ? taps[n] : commands.size(); }
};

// A road is taps and waits only, so that every round plays it the same and
// it writes nothing (a shot would, every round).
std::string readRoad(const std::filesystem::path& file, Road& road) {
    ParsedScript parsed;
    ScriptOutcome read = readPlayScript(file, parsed);
    if (!read.passed) return file.string() + (read.line ? ":" + std::to_string(read.line) : "") + ": " + read.reason;
    road.file = file;
    road.commands = std::move(parsed.commands);
    for (std::size_t i = 0; i < road.commands.size(); ++i) {
        const ScriptCommand& c = road.commands[i];
        const std::string& name = c.words[0].text;
        if (name == "tap")
            road.taps.push_back(i);
        else if (name != "wait" && name != "frames")
            return file.string() + ":" + std::to_string(c.line) + ": a road holds only tap and wait lines, not '" +
                   name + "'";
    }
    if (road.taps.empty()) return file.string() + ": the road has no tap";
    return {};
}

struct Action {
    enum class Kind { Control, Loose, Slide, Service, Photo, Album, Pause, Relaunch };
    Kind kind = Kind::Control;
    std::uint64_t tap = 0;
    int object = -1;  // the control, or what a loose tap reached
    float x = 0, y = 0, value = 0;
    std::string name;     // the service's or the album's control; after a relaunch, how the services act
    bool answer = false;  // the control runs a step of a puzzle's answer
    bool held = false;    // the control acts on the item in hand
    Ticks waited = 0;
};

std::string seconds(Ticks t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", ticksToSeconds(t));
    return buf;
}

// How the services act after the app is opened again: as a player mostly
// meets them, and now and then a network with no ads, a video that fails...
ServiceBehaviour randomBehaviour(Dice& dice, std::string& said) {
    ServiceBehaviour b = ServiceBehaviour::playing();
    if (dice.chance(0.5)) {
        said = "services as they play";
        return b;
    }
    using Fill = ServiceBehaviour::Fill;
    using Video = ServiceBehaviour::Video;
    using Review = ServiceBehaviour::Review;
    auto fill = [&] { return dice.chance(0.7) ? Fill::Always : Fill::Never; };
    b.banners = fill();
    b.interstitials = fill();
    b.rewarded = fill();
    b.rewardedFailsToShow = dice.chance(0.2);
    b.video = std::array{Video::Ready, Video::NotReady, Video::Fails}[dice.below(3)];
    b.review = dice.chance(0.7) ? Review::Shows : Review::Fails;
    auto f = [](Fill v) { return v == Fill::Always ? "fill" : "empty"; };
    said = std::string("banners ") + f(b.banners) + ", interstitials " + f(b.interstitials) + ", rewarded " +
           f(b.rewarded) + (b.rewardedFailsToShow ? " (fails to show)" : "") + ", video " +
           (b.video == Video::Ready      ? "ready"
            : b.video == Video::NotReady ? "not ready"
                                         : "fails") +
           ", review " + (b.review == Review::Shows ? "shows" : "fails");
    return b;
}

class Monkey {
public:
    Monkey(std::shared_ptr<const SceneDesc> scene, const MonkeyOptions& options)
        : scene_(std::move(scene)),
          options_(options),
          registry_(options.registry ? *options.registry : gameRegistry()),
          dice_(options.seed),
          tapped_(scene_->objects.size()),
          losses_(scene_->objects.size()) {
        camera_ = scene_->camera.empty() ? -1 : objectNamed(scene_->camera);
        albumButton_ = scene_->album.empty() ? -1 : objectNamed(scene_->album);
        report_.seed = options.seed;
        for (std::size_t o = 0; o < scene_->objects.size(); ++o) {
            const ObjectDesc& d = scene_->objects[o];
            report_.controls += d.isControl || d.slider;
            for (const StepRef& s : d.control) bound_[s.component + "." + s.step].push_back(static_cast<int>(o));
        }
        maxWait_ = secondsToTicks(std::clamp(options.maxWait, 0.0, 3600.0));
        report_.keys = registry_.savedKeys().size();
    }

    MonkeyReport run() {
        if (!options_.road.empty()) {
            if (std::string wrong = readRoad(options_.road, road_); !wrong.empty())
                return faulted(0, "the road does not read: " + wrong);
            report_.roadTaps = road_.taps.size();
        } else {
            try {
                const ServiceBehaviour playing = ServiceBehaviour::playing();
                launch(&playing);
                if (std::string wrong = check(); !wrong.empty()) return faulted(0, "on opening: " + wrong);
            } catch (const std::exception& e) {
                return faulted(0, std::string("on opening, the game threw: ") + e.what());
            }
        }
        for (std::uint64_t n = 1; n <= options_.taps; ++n) {
            if (!road_.taps.empty() && n == roundEnd_)
                if (std::string wrong = beginRound(n); !wrong.empty()) return faulted(n, wrong, false);
            std::string wrong;
            try {
                Action& a = act(n);
                a.waited = wait();
                wrong = check();
            } catch (const std::exception& e) {
                wrong = std::string("the game threw: ") + e.what();
            }
            report_.taps = n;
            if (!wrong.empty()) return faulted(n, wrong);
        }
        finish();
        return report_;
    }

private:
    Engine& engine() { return session_->engine(); }

    // A new session on the store: the app opened (again). The services are
    // driven by hand unless told how they act, as a play script has them.
    void launch(const ServiceBehaviour* behaviour) {
        EngineEvents events;
        events.fault = [this](std::string_view f) { faults_.emplace_back(f); };
        session_.reset();
        session_ = std::make_unique<Session>(scene_, saveWithPhotos_, std::move(events), registry_);
        if (behaviour) session_->simulator().setBehaviour(*behaviour);
        engine().build();
        // The photos come back from where they are kept, as at a launch.
        for (const std::string& damaged : album_.reload()) wrong_ = "a photo kept did not come back: " + damaged;
    }

    // A round: the app opened on a fresh save with no photos, the road's
    // taps up to a point along it played as a play script plays them (the
    // services driven by hand, as there), then the services acting by
    // themselves and random taps from there. What is wrong, or nothing.
    std::string beginRound(std::uint64_t n) {
        if (order_.empty()) {
            // Every point of the road once, in a random order, before any again.
            for (std::size_t k = 0; k <= road_.taps.size(); ++k) order_.push_back(k);
            for (std::size_t k = order_.size(); k > 1; --k) std::swap(order_[k - 1], order_[dice_.below(k)]);
        }
        const std::size_t k = order_.back();
        order_.pop_back();
        started_.insert(k);
        const std::uint64_t half = std::max<std::uint64_t>(options_.roundTaps / 2, 1);
        roundEnd_ = n + half + dice_.below(options_.roundTaps + 1);
        ++report_.rounds;
        report_.roundFrom = n - 1;
        report_.roundRoadTaps = k;
        roundFirst_ = n;
        const std::size_t end = road_.through(k);
        report_.roundLine = end < road_.commands.size() ? road_.commands[end].line : 0;

        written_.watching = false;
        store_.replace({});
        for (const std::string& problem : album_.clear()) wrong_ = "the photos were not cleared: " + problem;
        faults_.clear();
        checkedKeys_.clear();
        int line = 0;
        try {
            launch(nullptr);
            play::Runner runner(play::Ground{store_, album_, *session_, faults_}, RunOptions{}, road_.file);
            for (std::size_t c = 0; c < end; ++c) {
                line = road_.commands[c].line;
                runner.run(road_.commands[c]);
            }
        } catch (const play::Failure& f) {
            return "the road does not play again: " + road_.file.string() + ":" + std::to_string(line) + ": " +
                   f.reason;
        } catch (const std::exception& e) {
            return "the road does not play again: " + road_.file.string() + ":" + std::to_string(line) +
                   ": the game threw: " + e.what();
        }
        session_->simulator().setBehaviour(ServiceBehaviour::playing());
        written_.watching = true;
        if (std::string wrong = check(); !wrong.empty())
            return "after the road's first " + std::to_string(k) + " taps: " + wrong;
        return {};
    }

    int objectNamed(const std::string& name) const {
        for (std::size_t o = 0; o < scene_->objects.size(); ++o)
            if (scene_->objects[o].name == name) return static_cast<int>(o);
        return -1;
    }

    Action& remember(std::uint64_t tap, Action::Kind kind) {
        Action& a = ring_[tap % kRemembered];
        a = Action{};
        a.tap = tap;
        a.kind = kind;
        return a;
    }

    // A tap as a host delivers it: a service's screen takes it first.
    int hostTap(float x, float y) {
        if (session_->simulator().tap(x, y)) return kServicesScreen;
        return engine().tap(x, y);
    }

    // What lies before the player at a tap.
    struct Now {
        ServiceScreen screen;       // the services' screen over the game, if any
        bool covered = false;       // a service's screen takes every tap
        bool album = false;         // the album is open and takes every tap
        std::vector<int> controls;  // the game's controls on top, when nothing covers them
        bool camera = false;        // the camera takes a photo at a tap
        bool albumButton = false;   // the menu's album button is on top
    };
    Now lookAround() {
        Now now;
        now.screen = session_->simulator().view().screen;
        now.covered = now.screen.kind != ServiceScreen::Kind::None;
        now.album = album_.showing();
        if (!now.covered && !now.album) {
            now.controls = engine().controlsOnTop();
            now.camera = camera_ >= 0 && cameraOffered(engine(), camera_);
            now.albumButton =
                albumButton_ >= 0 && std::binary_search(now.controls.begin(), now.controls.end(), albumButton_);
        }
        return now;
    }

    // One row an action: its odds against the other rows that can act now,
    // when it can, and what it does. Under a service's screen four taps in
    // five press its controls, which take every tap as the album does when
    // open; the camera and the album's button are the host's, as in the
    // window, so a tap on them here reaches the game's tap blocker.
    using Run = void (Monkey::*)(Action&, const Now&);
    struct Row {
        Action::Kind kind;
        double odds;
        bool (*can)(const Now&);
        Run run;
    };
    static const std::array<Row, 8>& actions() {
        using K = Action::Kind;
        // clang-format off
        static const std::array<Row, 8> rows = {{
            // action      odds   when it can                                                what it does
            {K::Relaunch, 0.001, [](const Now&) { return true; },                             &Monkey::relaunch},
            {K::Pause,    0.004, [](const Now&) { return true; },                             &Monkey::pauseAndResume},
            {K::Service,  0.18,  [](const Now& n) { return !n.screen.controls.empty(); },     &Monkey::pressService},
            {K::Album,    0.8,   [](const Now& n) { return n.album && !n.covered; },          &Monkey::pressAlbum},
            {K::Album,    0.003, [](const Now& n) { return n.camera || n.albumButton; },      &Monkey::openAlbum},
            {K::Photo,    0.004, [](const Now& n) { return n.camera; },                       &Monkey::takePhoto},
            {K::Loose,    0.045, [](const Now& n) { return !n.album || n.covered; },          &Monkey::looseTap},
            {K::Control,  0.95,  [](const Now& n) { return !n.controls.empty(); },            &Monkey::tapControl},
        }};
        // clang-format on
        return rows;
    }

    Action& act(std::uint64_t n) {
        const Now now = lookAround();
        idle_ = !now.covered && !now.album && now.controls.empty();
        double total = 0;
        for (const Row& r : actions()) total += r.can(now) ? r.odds : 0;
        double at = dice_.unit() * total;
        const Row* chosen = nullptr;
        for (const Row& r : actions()) {
            if (!r.can(now)) continue;
            chosen = &r;
            if ((at -= r.odds) < 0) break;
        }
        Action& a = remember(n, chosen->kind);
        (this->*chosen->run)(a, now);
        return a;
    }

    void pauseAndResume(Action&, const Now&) {
        ++report_.pauses;
        engine().setPaused(true);  // to the background: no game time passes there
        engine().setPaused(false);
    }

    void pressService(Action& a, const Now& now) {
        const ServiceControl& c = now.screen.controls[dice_.below(now.screen.controls.size())];
        a.name = std::string(kindName(now.screen.kind)) + " " + c.name;
        ++report_.servicePresses;
        if (hostTap(c.x + c.w / 2, c.y + c.h / 2) != kServicesScreen)
            wrong_ = "the " + a.name + " control of the services did not take its tap";
    }

    // The camera and the album are the host's: they change nothing of the
    // game, neither its progress nor what it shows.
    template <class Act>
    void outsideTheGame(Act act) {
        std::map<std::string, bool> keys = store_.keys();
        std::uint64_t revision = engine().revision();
        act();
        for (const std::string& problem : album_.writePending()) wrong_ = "a photo was not kept: " + problem;
        if (store_.keys() != keys) wrong_ = "the camera or the album changed the save: " + changed(keys);
        if (engine().revision() != revision) wrong_ = "the camera or the album changed what the game shows";
        if (album_.size() > Album::kMaxPhotos) wrong_ = "the album holds " + std::to_string(album_.size()) + " photos";
    }

    void takePhoto(Action& a, const Now&) {
        ++report_.photos;
        a.object = camera_;
        const std::uint32_t colour = static_cast<std::uint32_t>(dice_.below(0x1000000));
        outsideTheGame([&] { album_.take(ScreenPixels{6, 10, std::vector<std::uint32_t>(60, colour)}); });
    }

    // By a long press on the camera, or by the menu's button.
    void openAlbum(Action& a, const Now& now) {
        ++report_.albumPresses;
        a.object = now.albumButton ? albumButton_ : camera_;
        a.name = "open";
        outsideTheGame([&] { album_.open(); });
    }

    // A control of the album's screen, a photo on its page, or anywhere.
    void pressAlbum(Action& a, const Now&) {
        ++report_.albumPresses;
        const ServiceScreen shown = album_.screen(nullptr);
        std::vector<std::string> choices;
        for (const ServiceControl& c : shown.controls) choices.push_back(c.name);
        if (shown.kind == ServiceScreen::Kind::Photo) choices.push_back("close");  // a tap beside delete
        for (std::size_t k = 1; shown.kind == ServiceScreen::Kind::Album && k <= album_.size() && choices.size() < 20;
             ++k)
            choices.push_back("photo" + std::to_string(k));
        if (choices.empty() || dice_.chance(0.1)) {
            a.x = dice_.within(0, kCanvasWidth);
            a.y = dice_.within(0, kCanvasHeight);
            a.name = "anywhere";
            outsideTheGame([&] { album_.tap(a.x, a.y); });
            return;
        }
        a.name = choices[dice_.below(choices.size())];
        bool took = false;
        outsideTheGame([&] { took = album_.press(a.name); });
        if (!took) wrong_ = "the album's " + a.name + " did not take its press";
    }

    void looseTap(Action& a, const Now& now) {
        a.kind = Action::Kind::Loose;
        ++report_.looseTaps;
        a.x = dice_.within(0, kCanvasWidth);
        a.y = dice_.within(0, kCanvasHeight);
        int reaches = now.covered ? kServicesScreen : engine().hitTest(a.x, a.y);
        if (reaches >= 0 && !engine().isVisible(reaches))
            wrong_ = "a tap reached '" + scene_->objects[reaches].name + "', which is hidden";
        a.object = hostTap(a.x, a.y);
        if (a.object >= 0) ++tapped_[a.object];
        if (a.object != reaches)
            wrong_ = "the tap was to reach " + nameOf(reaches) + " but reached " + nameOf(a.object);
    }

    // A control on top, as choose() says; a slider is dragged.
    void tapControl(Action& a, const Now& now) {
        const int o = choose(now.controls, a);
        const bool deep = !road_.taps.empty();
        ++tapped_[o];
        auto [x, y] = centreOf(engine(), o);
        const ObjectDesc& d = scene_->objects[o];
        a.object = o;
        if (d.slider) {
            // A finger on the track, dragged somewhere along it.
            a.kind = Action::Kind::Slide;
            ++report_.slides;
            a.x = dice_.within(x - d.w / 2, x + d.w / 2);
            if (hostTap(x, y) != o)
                wrong_ = "a tap on the slider '" + d.name + "' did not reach it";
            else
                engine().slideTo(o, a.x);
            a.value = engine().sliderValue(o);
            return;
        }
        ++report_.controlTaps;
        a.x = x;
        a.y = y;
        std::size_t keys = store_.keys().size();
        const bool resting = deep && atRest();
        int hit = hostTap(x, y);
        if (store_.keys().size() < keys) ++losses_[static_cast<std::size_t>(o)];
        if (resting && !atRest()) takesUp_.insert(o);
        if (hit != o) wrong_ = "the tap at the centre of '" + d.name + "', on top there, reached " + nameOf(hit);
    }

    // Which control on top to tap: now and then the next step of a puzzle's
    // answer. In a round, deep in the game where items wait in the bar to be
    // used somewhere, more often that, and often one that acts on the item
    // in hand, and now and then a slot of the bar to take one up, so that
    // what a round starts next to is tried before it wanders off. Else as
    // pick() says.
    int choose(const std::vector<int>& controls, Action& a) {
        const bool deep = !road_.taps.empty();
        if (dice_.chance(deep ? 0.5 : 0.25))
            if (int o = answering(controls); o >= 0) {
                a.answer = true;
                return o;
            }
        if (deep && dice_.chance(0.5))
            if (int o = trying(controls); o >= 0) {
                a.held = true;
                return o;
            }
        if (deep && dice_.chance(0.2))
            if (int o = takingUp(controls); o >= 0) return o;
        return pick(controls);
    }

    // A control to tap: now and then any, mostly one tapped seldom so far, so
    // that the monkey does not spend its taps in the menu that is always
    // there and goes on into the places it has seen least; and seldom one
    // that has thrown saved progress away before (a new game), as a player
    // who means to get out.
    int pick(const std::vector<int>& controls) {
        if (dice_.chance(0.2)) return controls[dice_.below(controls.size())];
        double total = 0;
        auto weight = [&](int o) {
            double t = 1.0 + tapped_[static_cast<std::size_t>(o)];
            return 1 / (t * t * (1.0 + 4.0 * losses_[static_cast<std::size_t>(o)]));
        };
        for (int o : controls) total += weight(o);
        double at = dice_.unit() * total;
        for (int o : controls) {
            at -= weight(o);
            if (at < 0) return o;
        }
        return controls.back();
    }

    // A control on top that runs the next step of a puzzle's answer, as a
    // player who has read the clue taps; -1 when none is on top.
    int answering(const std::vector<int>& controls) {
        std::vector<int> found;
        for (std::size_t i = 0; i < engine().instanceCount(); ++i) {
            std::vector<std::string_view> steps = engine().instance(static_cast<int>(i)).answerSteps();
            if (steps.empty()) continue;
            auto it = bound_.find(engine().instanceName(static_cast<int>(i)) + "." + std::string(steps.front()));
            if (it == bound_.end()) continue;
            for (int o : it->second)
                if (std::binary_search(controls.begin(), controls.end(), o)) found.push_back(o);
        }
        return found.empty() ? -1 : found[dice_.below(found.size())];
    }

    // Whether the player holds nothing ready, in every component's keeping.
    bool atRest() {
        for (std::size_t i = 0; i < engine().instanceCount(); ++i)
            if (!engine().instance(static_cast<int>(i)).atRest()) return false;
        return true;
    }

    // A control on top that has taken an item in hand before (a slot of the
    // bar), while nothing is held; -1 when none is.
    int takingUp(const std::vector<int>& controls) {
        if (takesUp_.empty() || !atRest()) return -1;
        std::vector<int> found;
        for (int o : controls)
            if (takesUp_.count(o)) found.push_back(o);
        return found.empty() ? -1 : found[dice_.below(found.size())];
    }

    // A control on top that acts on what the player holds (an item's use,
    // what it combines with), as a player tries the item in hand on what is
    // around; not the bar's slots, which would only take up another item or
    // put this one down. -1 when nothing is held or nothing on top acts on it.
    int trying(const std::vector<int>& controls) {
        std::vector<int> found;
        std::vector<std::string_view> steps;
        for (std::size_t i = 0; i < engine().instanceCount(); ++i) {
            const Component& c = engine().instance(static_cast<int>(i));
            steps.clear();
            if (c.atRest() || !c.heldSteps(steps)) continue;
            const std::string prefix = engine().instanceName(static_cast<int>(i)) + ".";
            for (std::string_view step : steps) {
                auto it = bound_.find(prefix + std::string(step));
                if (it == bound_.end()) continue;
                for (int o : it->second)
                    if (!takesUp_.count(o) && std::binary_search(controls.begin(), controls.end(), o))
                        found.push_back(o);
            }
        }
        return found.empty() ? -1 : found[dice_.below(found.size())];
    }

    // Closes the app and opens it again on the same save: opening must leave
    // the save as it was, and the title then offers to continue it.
    void relaunch(Action& a, const Now&) {
        ++report_.relaunches;
        std::map<std::string, bool> before = store_.keys();
        ServiceBehaviour behaviour = randomBehaviour(dice_, a.name);
        launch(&behaviour);
        if (store_.keys() != before) wrong_ = "opening the game again changed the save: " + changed(before);
    }

    std::string changed(const std::map<std::string, bool>& before) const {
        std::string out;
        for (const auto& [k, v] : before)
            if (!store_.keyExists(k) || store_.load(k) != v) out += (out.empty() ? "" : ", ") + k;
        for (const auto& [k, v] : store_.keys())
            if (!before.count(k)) out += (out.empty() ? "" : ", ") + k;
        return out;
    }

    // A random while of game time, frame by frame as a host runs it: at 60
    // frames a second for the first half second, then as a phone left alone
    // does, with the longest frames a host hands over; now and then all of
    // it as a slow machine does, with frames of any length up to that. With
    // nothing to tap (an opening plays, a fade covers the canvas) a player
    // waits for what comes next.
    Ticks wait() {
        double roll = dice_.unit();
        Ticks total = roll < 0.35  ? static_cast<Ticks>(dice_.below(2)) * kTicksPerFrame60
                      : roll < 0.8 ? static_cast<Ticks>(dice_.below(std::min<Ticks>(maxWait_, kTicksPerSecond / 2) + 1))
                                   : static_cast<Ticks>(dice_.below(static_cast<std::uint64_t>(maxWait_) + 1));
        if (idle_ && engine().untilNextStep() >= 0)
            total = std::max(total, engine().untilNextStep() + kTicksPerFrame60);
        total = std::min(total, maxWait_);
        bool slow = dice_.chance(0.1);
        for (Ticks left = total; left > 0;) {
            Ticks dt = slow                                 ? 1 + static_cast<Ticks>(dice_.below(kLongestFrame))
                       : total - left < kTicksPerSecond / 2 ? kTicksPerFrame60
                                                            : kLongestFrame;
            dt = std::min(dt, left);
            session_->simulator().advance(ticksToSeconds(dt));
            engine().frame(dt);
            left -= dt;
        }
        played_ += total;
        return total;
    }

    // What is wrong now, or nothing.
    std::string check() {
        if (!wrong_.empty()) return std::exchange(wrong_, {});
        if (!faults_.empty()) {
            std::string first = std::move(faults_.front());
            faults_.clear();
            return "game fault: " + first;
        }
        const Engine& e = engine();
        for (std::size_t o = 0; o < scene_->objects.size(); ++o) {
            auto [x, y] = e.position(static_cast<int>(o));
            if (!std::isfinite(x) || !std::isfinite(y))
                return "'" + scene_->objects[o].name + "' stands at (" + std::to_string(x) + ", " + std::to_string(y) +
                       ")";
        }
        for (std::size_t i = 0; i < e.instanceCount(); ++i) {
            if (!e.isVisible(e.instanceObject(static_cast<int>(i)))) continue;
            std::string wrong = engine().instance(static_cast<int>(i)).inconsistency();
            if (!wrong.empty()) return "component " + e.instanceName(static_cast<int>(i)) + ": " + wrong;
        }
        // The save as the store holds it: only keys a store accepts, each
        // read back as it was saved.
        if (!store_.refused().empty())
            return "the game saved the key '" + store_.refused().front() + "', which no save store accepts";
        if (store_.keys() != checkedKeys_) {
            const SaveStore& store = store_;
            for (const auto& [k, v] : store_.keys()) {
                if (!isStorableKey(k)) return "the game saved the key '" + k + "', which no save store accepts";
                if (!store.keyExists(k) || store.load(k) != v) return "the store reads the key '" + k + "' back wrong";
                keysSeen_.insert(k);
            }
            checkedKeys_ = store_.keys();
        }
        return {};
    }

    std::string nameOf(int object) const {
        return object >= 0                 ? "'" + scene_->objects[static_cast<std::size_t>(object)].name + "'"
               : object == kServicesScreen ? std::string("the services' screen")
                                           : std::string("nothing");
    }

    std::string describeAction(const Action& a) const {
        std::ostringstream out;
        out << a.tap << ": ";
        char at[48];
        std::snprintf(at, sizeof at, "(%.0f, %.0f)", a.x, a.y);
        switch (a.kind) {
            case Action::Kind::Control:
                out << "tap " << nameOf(a.object)
                    << (a.answer ? " (the answer)"
                        : a.held ? " (with the item in hand)"
                                 : "");
                break;
            case Action::Kind::Loose: out << "tap " << at << ", reaching " << nameOf(a.object); break;
            case Action::Kind::Slide: out << "slide " << nameOf(a.object) << " to " << a.value; break;
            case Action::Kind::Service: out << "press " << a.name; break;
            case Action::Kind::Photo: out << "take a photo"; break;
            case Action::Kind::Album:
                out << "album " << a.name << (a.name == "anywhere" ? " " + std::string(at) : "");
                break;
            case Action::Kind::Pause: out << "pause and resume"; break;
            case Action::Kind::Relaunch: out << "close and open again (" << a.name << ")"; break;
        }
        out << ", then " << seconds(a.waited);
        return out.str();
    }

    void finish() {
        report_.gameSeconds = ticksToSeconds(played_);
        for (std::size_t o = 0; o < tapped_.size(); ++o) {
            const ObjectDesc& d = scene_->objects[o];
            if (!d.isControl && !d.slider) continue;
            if (tapped_[o] > 0)
                ++report_.controlsTapped;
            else
                report_.untapped.push_back(d.name);
        }
        for (const std::string& key : registry_.savedKeys()) {
            if (written_.written.count(key))
                ++report_.keysWritten;
            else
                report_.unwritten.push_back(key);
        }
        report_.keysSaved = keysSeen_.size();
        report_.pointsStarted = started_.size();
    }

    // A fault found at tap N (0: on opening), with the taps of its round
    // before it; when found as the round began, before tap N was made.
    MonkeyReport faulted(std::uint64_t n, std::string wrong, bool made = true) {
        report_.fault = std::move(wrong);
        report_.faultTap = n;
        report_.taps = made ? n : n - 1;
        const std::uint64_t from = std::max(roundFirst_, n >= kRemembered ? n - kRemembered + 1 : 1);
        for (std::uint64_t k = from; k <= report_.taps && report_.taps > 0; ++k)
            report_.lastActions.push_back(describeAction(ring_[k % kRemembered]));
        finish();
        return report_;
    }

    std::shared_ptr<const SceneDesc> scene_;
    MonkeyOptions options_;
    const ComponentRegistry& registry_;
    Dice dice_;
    MemoryStore store_;  // the one save, kept across relaunches
    WrittenKeys written_{store_};
    MemoryPhotoStore photos_;
    Album album_{photos_};
    SaveWithPhotos saveWithPhotos_{written_, album_};  // a new game's yes takes the photos too
    int camera_ = -1, albumButton_ = -1;
    std::unique_ptr<Session> session_;
    std::vector<std::string> faults_;  // the game's, since the last check
    std::string wrong_;
    Road road_;
    std::vector<std::size_t> order_;  // the points along the road the next rounds start from, the next last
    std::uint64_t roundEnd_ = 1;      // the first random tap of the next round
    std::uint64_t roundFirst_ = 1;    // the first random tap of this one
    std::set<int> takesUp_;           // the controls after whose tap an item was held
    std::set<std::size_t> started_;   // the points along the road rounds began from
    std::array<Action, kRemembered> ring_;
    std::vector<std::uint32_t> tapped_;  // taps on each object
    std::vector<std::uint32_t> losses_;  // taps on each control after which saved keys were gone
    std::map<std::string, bool> checkedKeys_;
    std::unordered_map<std::string, std::vector<int>> bound_;  // "Component.Step" -> the controls that run it
    std::set<std::string> keysSeen_;
    Ticks maxWait_ = 0, played_ = 0;
    bool idle_ = false;  // nothing could be tapped
    MonkeyReport report_;
};

}  // namespace

MonkeyReport runMonkey(std::shared_ptr<const SceneDesc> scene, const MonkeyOptions& options) {
    return Monkey(std::move(scene), options).run();
}

std::string describe(const MonkeyReport& r) {
    std::ostringstream out;
    if (!r.ok()) {
        out << "FAULT at tap " << r.faultTap << " (seed " << r.seed << "): " << r.fault << "\n";
        if (r.rounds > 0)
            out << "in round " << r.rounds << ", begun after tap " << r.roundFrom << " with the road's first "
                << r.roundRoadTaps << " of " << r.roadTaps << " taps"
                << (r.roundLine ? " (up to its line " + std::to_string(r.roundLine) + ")" : std::string(", all of it"))
                << "\n";
        if (!r.lastActions.empty()) {
            out << "the last " << r.lastActions.size() << " taps:\n";
            for (const std::string& a : r.lastActions) out << "  " << a << "\n";
        }
        return out.str();
    }
    char hours[32];
    std::snprintf(hours, sizeof hours, "%.1f", r.gameSeconds / 3600);
    out << r.taps << " taps with seed " << r.seed << ": " << r.controlTaps << " on controls, " << r.looseTaps
        << " anywhere, " << r.slides << " slides, " << r.servicePresses << " on the services' screens, " << r.photos
        << " photos, " << r.albumPresses << " in the album, " << r.pauses << " pauses, " << r.relaunches
        << " relaunches; " << hours << " hours of game time; ";
    if (r.rounds > 0)
        out << r.rounds << " rounds from " << r.pointsStarted << " of the " << r.roadTaps + 1
            << " points along the road's " << r.roadTaps << " taps, whose random taps reached " << r.controlsTapped
            << " of " << r.controls << " controls and wrote " << r.keysWritten << " of " << r.keys << " saved keys ("
            << r.keysSaved << " seen, the road's too); no fault\n";
    else
        out << r.controlsTapped << " of " << r.controls << " controls tapped, " << r.keysWritten << " of " << r.keys
            << " saved keys written, " << r.keysSaved << " seen; no fault\n";
    return out.str();
}

std::string shortfall(const MonkeyReport& r, double controlsPercent, bool everyKey) {
    std::string out;
    auto list = [](const std::vector<std::string>& names) {
        std::string s;
        for (const std::string& n : names) s += " " + n;
        return s;
    };
    // Whole controls: a percentage of them rounded up, so that 95 % of 405 asks for 385.
    const auto needed =
        static_cast<std::size_t>(std::ceil(controlsPercent / 100 * static_cast<double>(r.controls) - 1e-9));
    if (r.controlsTapped < needed)
        out += "random play tapped " + std::to_string(r.controlsTapped) + " of " + std::to_string(r.controls) +
               " controls, short of the " + std::to_string(needed) + " asked for; never tapped:" + list(r.untapped) +
               "\n";
    if (everyKey && !r.unwritten.empty())
        out += "random play never made the game write " + std::to_string(r.unwritten.size()) + " of its " +
               std::to_string(r.keys) + " saved keys:" + list(r.unwritten) + "\n";
    return out;
}

}  // namespace torii
