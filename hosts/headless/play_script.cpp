// Play scripts: one command a line; see docs/play-scripts.md.
#include "hosts/headless/play_script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "engine/memory_store.h"
#include "hosts/common/album.h"
#include "hosts/common/numbers.h"
#include "hosts/common/session.h"
#include "hosts/common/shared_log.h"
#include "hosts/headless/taps.h"
#include "render/renderer.h"
#include "render/screen.h"

namespace torii {

namespace {

struct Failure {
    std::string reason;
};

[[noreturn]] void fail(const std::string& reason) { throw Failure{reason}; }

using Token = ScriptWord;

std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            Token t{"", true};
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    t.text += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    t.text += line[i++];
                }
            }
            if (!closed) fail("unterminated text");
            out.push_back(t);
        } else {
            Token t;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') t.text += line[i++];
            out.push_back(t);
        }
    }
    return out;
}

double number(const Token& t) {
    double v = 0;
    if (!parseDecimal(t.text, v)) fail("'" + t.text + "' is not a number");
    return v;
}

// How many arguments each command takes; the commands with several forms
// check theirs when they run, to name the forms.
struct Arity {
    std::string_view name;
    std::size_t least, most;
};
constexpr std::size_t kAny = ~std::size_t{0};
constexpr Arity kCommands[] = {
    {"store", 1, 1},       {"unstore", 1, 1}, {"restart", 0, 0},     {"wait", 1, 1},     {"frames", 1, 1},
    {"tap", 1, 1},         {"call", 1, 1},    {"slide", 2, 2},       {"shot", 1, 1},     {"sheet", 2, 3},
    {"pause", 0, 0},       {"resume", 0, 0},  {"rewarded", 0, kAny}, {"video", 0, kAny}, {"interstitials", 1, 1},
    {"services", 0, kAny}, {"review", 1, 1},  {"expect", 0, kAny},   {"photo", 0, 0},    {"album", 1, 2},
};

// Checks one command's words and works out its frame count.
void check(ScriptCommand& c) {
    const std::string& name = c.words[0].text;
    const Arity* arity = nullptr;
    for (const Arity& a : kCommands)
        if (a.name == name) arity = &a;
    if (!arity) fail("unknown command '" + name + "'");
    std::size_t n = c.words.size() - 1;
    if (n < arity->least || n > arity->most)
        fail("'" + name + "' takes " + std::to_string(arity->least) + " argument(s)");
    if (name == "wait") {
        // In range before it becomes a count: a huge wait would run for
        // ever, or wrap and run nothing.
        double s = number(c.words[1]);
        if (s < 0) fail("cannot wait a negative time");
        if (s > kMaxWaitSeconds)
            fail("wait takes at most " + std::to_string(static_cast<int>(kMaxWaitSeconds)) +
                 " seconds (an hour of game time), not " + c.words[1].text);
        c.frames = std::llround(s * 60);
    } else if (name == "frames") {
        double f = number(c.words[1]);
        if (f < 0 || f != std::floor(f)) fail("frames takes a whole number");
        if (f > double(kMaxFrames))
            fail("frames takes at most " + std::to_string(kMaxFrames) + " (an hour of game time), not " +
                 c.words[1].text);
        c.frames = static_cast<long long>(f);
    } else if (name == "store" || name == "unstore") {
        if (!isStorableKey(c.words[1].text)) fail("'" + c.words[1].text + "' is not a key a save store takes");
    }
}

// Where a line holds a byte that is no printable text (a tab is a space; a
// carriage return may end the line, as Windows writes it).
std::string controlCharacter(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        auto c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", c);
            return std::string("a control character (byte ") + hex + ") in column " + std::to_string(i + 1) +
                   "; a script holds only printable text";
        }
    }
    return "";
}

std::string joined(const std::vector<std::string>& v) {
    if (v.empty()) return "(none)";
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

class Runner {
public:
    Runner(std::shared_ptr<const SceneDesc> scene, const RunOptions& options)
        : scene_(std::move(scene)), options_(options) {
        EngineEvents events;
        events.cue = [this](const CueEvent& e) { cues_.push_back(e.component + "." + e.clip); };
        events.log = [this](LogLevel, std::string_view line) { log_.add(line); };
        events.fault = [this](std::string_view f) { faults_.emplace_back(f); };
        session_ = std::make_unique<Session>(scene_, saveWithPhotos_, std::move(events));
        engine().build();
        album_.reload();
        checkFaults();
    }

    // A command parsePlayScript has checked: known, with its number of
    // arguments, its frame count in range.
    void run(const ScriptCommand& c) {
        const std::vector<Token>& t = c.words;
        const std::string& cmd = t[0].text;
        if (cmd == "store" || cmd == "unstore") {
            // Only the game's own keys: a misspelt key would be saved or
            // deleted, and the script prove nothing.
            if (!gameRegistry().savesKey(t[1].text)) fail("the game saves no key '" + t[1].text + "'");
            if (cmd == "store")
                store_.save(t[1].text, true);
            else
                store_.deleteKey(t[1].text);
        } else if (cmd == "restart") {
            engine().restart();
            album_.reload();  // the photos come back from where they are kept, as at a launch
        } else if (cmd == "photo") {
            photo();
        } else if (cmd == "album") {
            album(t);
        } else if (cmd == "wait" || cmd == "frames") {
            frames(c.frames);
        } else if (cmd == "tap") {
            tap(t[1].text);
        } else if (cmd == "call") {
            auto [inst, step] = split(t[1].text, "Component.Step");
            int i = instance(inst);
            if (!engine().runStep(i, step)) fail("component " + inst + " has no step '" + step + "'");
        } else if (cmd == "slide") {
            int o = control(t[1].text, true);
            engine().slide(o, static_cast<float>(number(t[2])));
        } else if (cmd == "shot") {
            shot(t[1].text);
        } else if (cmd == "sheet") {
            sheet(t[1].text, t[2], t.size() == 4 ? t[3].text : "");
        } else if (cmd == "pause" || cmd == "resume") {
            engine().setPaused(cmd == "pause");
        } else if (cmd == "rewarded") {
            rewarded(t);
        } else if (cmd == "video") {
            video(t);
        } else if (cmd == "interstitials") {
            interstitials(t[1].text);
        } else if (cmd == "services") {
            services(t);
        } else if (cmd == "review") {
            if (t[1].text != "ok" && t[1].text != "fail") fail("review takes ok or fail");
            session_->review().complete(t[1].text == "fail");
        } else if (cmd == "expect") {
            if (t.size() < 2) fail("expect what?");
            expect(t);
        } else {
            fail("unknown command '" + cmd + "'");
        }
        checkFaults();
    }

private:
    std::shared_ptr<const SceneDesc> scene_;
    RunOptions options_;
    MemoryStore store_;
    MemoryPhotoStore photos_;
    Album album_{photos_};
    SaveWithPhotos saveWithPhotos_{store_, album_};
    std::unique_ptr<Session> session_;
    std::unique_ptr<Renderer> renderer_;
    std::vector<std::string> cues_, faults_;
    SharedLog log_;                        // the reward's line comes from the network's thread
    std::vector<std::string> sinceSheet_;  // shots since the last contact sheet

    Engine& engine() { return session_->engine(); }

    void checkFaults() {
        if (!faults_.empty()) fail("game fault: " + faults_.front());
    }

    void frames(long long n) {
        for (long long k = 0; k < n; ++k) {
            session_->simulator().advance(double(kTicksPerFrame60) / kTicksPerSecond);
            engine().frame(kTicksPerFrame60);
            checkFaults();
        }
    }

    static std::pair<std::string, std::string> split(const std::string& s, const char* form) {
        auto dot = s.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) fail("'" + s + "' is not " + form);
        return {s.substr(0, dot), s.substr(dot + 1)};
    }

    int instance(const std::string& name) {
        int i = engine().findInstance(name);
        if (i < 0) fail("no component '" + name + "' in the scene");
        return i;
    }

    const FieldInfo& fieldOf(const std::string& ref, int& inst) {
        auto [c, f] = split(ref, "Component.Field");
        inst = instance(c);
        const FieldInfo* info = engine().instanceType(inst).findField(f);
        if (!info) fail("component " + c + " has no field '" + f + "'");
        return *info;
    }

    // REF: Component.Field (a stage-object or text field) or an object name.
    int object(const std::string& ref) {
        if (ref.find('.') == std::string::npos) {
            int o = engine().findObject(ref);
            if (o < 0) fail("no object '" + ref + "' in the scene");
            return o;
        }
        int inst = 0;
        const FieldInfo& f = fieldOf(ref, inst);
        void* p = f.address(engine().instance(inst));
        if (f.kind == FieldKind::Object) return static_cast<StageObject*>(p)->id;
        if (f.kind == FieldKind::Text) return static_cast<TextBox*>(p)->id;
        fail("'" + ref + "' is not a stage object");
    }

    const std::string& name(int object) { return engine().scene().objects[object].name; }

    bool isObjectField(const std::string& ref) {
        auto [c, f] = split(ref, "Component.Field");
        int inst = engine().findInstance(c);
        const FieldInfo* info = inst >= 0 ? engine().instanceType(inst).findField(f) : nullptr;
        return info && info->kind == FieldKind::Object;
    }

    // A visible control: by name, by a component's stage-object field, or by
    // a step it runs.
    int control(const std::string& target, bool slider) {
        std::vector<int> candidates;
        if (target.find('.') == std::string::npos || isObjectField(target)) {
            int o = object(target);
            const ObjectDesc& d = engine().scene().objects[o];
            if (slider ? !d.slider : !d.isControl) fail("'" + target + "' is not a " + (slider ? "slider" : "control"));
            if (!engine().isVisible(o)) fail("control '" + target + "' is not visible");
            candidates.push_back(o);
        } else {
            // Named, not bound: clang 14 lets no lambda capture a structured binding.
            const std::pair<std::string, std::string> ref = split(target, "Component.Step");
            const std::string &c = ref.first, &s = ref.second;
            for (std::size_t i = 0; i < engine().scene().objects.size(); ++i) {
                const ObjectDesc& d = engine().scene().objects[i];
                bool runs = std::any_of(d.control.begin(), d.control.end(),
                                        [&](const StepRef& r) { return r.component == c && r.step == s; });
                if (d.slider && d.slider->runs.component == c && d.slider->runs.step == s) runs = true;
                if (runs && engine().isVisible(static_cast<int>(i))) candidates.push_back(static_cast<int>(i));
            }
            if (candidates.empty()) fail("no visible control runs " + target);
        }
        std::string covered;
        for (int o : candidates) {
            const ObjectDesc& d = engine().scene().objects[o];
            auto [cx, cy] = centreOf(engine(), o);
            if (!onCanvas(cx, cy)) {
                covered = "control '" + d.name + "' lies off the screen";
                continue;
            }
            int hit = engine().hitTest(cx, cy);
            if (hit == o) return o;
            covered = "control '" + d.name + "' is covered by '" + (hit >= 0 ? name(hit) : std::string("?")) + "'";
        }
        fail(covered);
    }

    // What the screen shows: the services' screen, or else the album's.
    ServiceView view() {
        ServiceView v = session_->simulator().view();
        if (v.screen.kind == ServiceScreen::Kind::None && album_.showing()) v.screen = album_.screen();
        return v;
    }

    // photo: the camera's tap, as the window takes it (the canvas at half size).
    void photo() {
        ServiceScreen::Kind covering = view().screen.kind;
        if (covering != ServiceScreen::Kind::None)
            fail(std::string("the ") + kindName(covering) + " screen covers the camera");
        const std::string& name = engine().scene().camera;
        int camera = name.empty() ? -1 : engine().findObject(name);
        if (camera < 0) fail("the scene has no camera");
        if (!cameraOffered(engine(), camera))
            fail(!engine().isVisible(camera)     ? "the camera is not shown"
                 : engine().untilNextStep() >= 0 ? "the camera is not offered while a timed chain runs"
                                                 : "the camera is covered");
        if (!renderer_) renderer_ = std::make_unique<Renderer>(engine().scene());
        album_.take(drawPhoto(*renderer_, engine(), camera, 0.5));
        for (const std::string& problem : album_.writePending()) fail(problem);
    }

    // album N: opens the album, which holds N photos; album press CONTROL.
    void album(const std::vector<Token>& t) {
        if (t.size() == 3 && t[1].text == "press") {
            if (!album_.showing()) fail("the album is not open");
            if (!album_.press(t[2].text)) fail("the album shows no control '" + t[2].text + "'");
            for (const std::string& problem : album_.writePending()) fail(problem);
            return;
        }
        if (t.size() != 2) fail("album takes N or press CONTROL");
        long n = 0;
        auto [end, ec] = std::from_chars(t[1].text.data(), t[1].text.data() + t[1].text.size(), n);
        if (ec != std::errc() || end != t[1].text.data() + t[1].text.size() || n < 0)
            fail("album takes a number of photos, not '" + t[1].text + "'");
        if (view().screen.kind != ServiceScreen::Kind::None) fail("a screen covers the game");
        album_.open();
        if (album_.size() != std::size_t(n))
            fail("the album holds " + std::to_string(album_.size()) + " photos, expected " + t[1].text);
    }

    void tap(const std::string& target) {
        ServiceScreen::Kind covering = view().screen.kind;
        if (covering != ServiceScreen::Kind::None)
            fail(std::string("the ") + kindName(covering) + " screen of the services covers the game");
        auto [x, y] = centreOf(engine(), control(target, false));
        engine().tap(x, y);
    }

    // Where a shot or a sheet goes: a .png inside the shots folder, reached
    // through no symbolic link, so that a script cannot write over a file
    // elsewhere (the folder itself is the one the command line named).
    std::filesystem::path shotPath(const std::string& file, const std::string& what) {
        namespace fs = std::filesystem;
        fs::path relative = file;
        if (relative.extension() != ".png") fail(what + " writes a .png file");
        if (!relative.is_relative() || relative.has_root_name())
            fail(what + " writes only inside the shots folder, and '" + file + "' is absolute");
        for (const fs::path& part : relative)
            if (part == "..") fail(what + " writes only inside the shots folder, and '" + file + "' leads out of it");
        fs::path path = options_.shotFolder;
        for (const fs::path& part : relative) {
            path /= part;
            std::error_code ec;
            if (fs::is_symlink(fs::symlink_status(path, ec)))
                fail(what + " writes through no symbolic link, and " + path.string() + " is one");
        }
        return path;
    }

    void shot(const std::string& file) {
        std::filesystem::path path = shotPath(file, "shot");
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (!renderer_) renderer_ = std::make_unique<Renderer>(engine().scene());
        std::string problem = writeScreenPng(*renderer_, engine(), view(), path.string(), 750, 1250);
        if (!problem.empty()) fail(problem);
        if (!renderer_->problems().empty()) fail(renderer_->problems().front());
        sinceSheet_.push_back(path.string());
    }

    // Every shot since the last sheet, side by side.
    // The shots since the last sheet on one sheet; with a folder, only those
    // in it, the others kept for a later sheet.
    void sheet(const std::string& file, const Token& columns, const std::string& folder) {
        std::filesystem::path path = shotPath(file, "sheet");
        double n = number(columns);
        if (n < 1 || n > 40 || n != std::floor(n)) fail("a sheet has 1 to 40 columns");
        std::string prefix = folder.empty() ? "" : (options_.shotFolder / folder / "").string();
        std::vector<std::string> taken, kept;
        for (std::string& shot : sinceSheet_) (shot.rfind(prefix, 0) == 0 ? taken : kept).push_back(std::move(shot));
        sinceSheet_ = std::move(kept);
        if (taken.empty()) fail("no shot since the last sheet" + (folder.empty() ? "" : " in " + folder));
        std::string problem = writeContactSheet(taken, path.string(), static_cast<int>(n));
        if (!problem.empty()) fail(problem);
    }

    // The latest rewarded ad: load, reward TYPE AMOUNT, fail-show "MESSAGE", close.
    void rewarded(const std::vector<Token>& t) {
        ManualRewardedAd* ad = session_->ads().latest();
        if (!ad) fail("no rewarded ad exists");
        const std::string what = t.size() > 1 ? t[1].text : "";
        if (what == "load" && t.size() == 2) {
            ad->finishLoading();
        } else if (what == "reward" && t.size() == 4) {
            ad->earnReward({t[2].text, number(t[3])});
        } else if (what == "fail-show" && t.size() == 3) {
            ad->failToShow(t[2].text);
        } else if (what == "close" && t.size() == 2) {
            ad->close();
        } else {
            fail("rewarded takes load, reward TYPE AMOUNT, fail-show \"MESSAGE\" or close");
        }
    }

    // The video service: ready PLACEMENT yes|no, finish PLACEMENT failed|skipped|finished.
    void video(const std::vector<Token>& t) {
        if (t.size() != 4) fail("video takes ready or finish, a placement and a value");
        const std::string &what = t[1].text, &placement = t[2].text, &value = t[3].text;
        if (what == "ready" && (value == "yes" || value == "no")) {
            session_->video().setReady(placement, value == "yes");
        } else if (what == "finish" && (value == "failed" || value == "skipped" || value == "finished")) {
            session_->video().finish(placement, value == "failed"    ? VideoListener::ShowResult::Failed
                                                : value == "skipped" ? VideoListener::ShowResult::Skipped
                                                                     : VideoListener::ShowResult::Finished);
        } else {
            fail("video takes ready PLACEMENT yes|no or finish PLACEMENT failed|skipped|finished");
        }
    }

    // services SERVICE=BEHAVIOUR...: how the services act from now on;
    // services press CONTROL: a control of the screen they show.
    void services(const std::vector<Token>& t) {
        if (t.size() < 2) fail("services takes SERVICE=BEHAVIOUR... or press CONTROL");
        ServiceSimulator& simulator = session_->simulator();
        if (t[1].text == "press") {
            if (t.size() != 3) fail("services press takes one control");
            ServiceScreen::Kind kind = simulator.view().screen.kind;
            if (kind == ServiceScreen::Kind::None) fail("the services show no screen");
            if (!simulator.press(t[2].text))
                fail(std::string("the ") + kindName(kind) + " screen has no control '" + t[2].text + "'");
            return;
        }
        ServiceBehaviour behaviour = simulator.behaviour();
        for (std::size_t i = 1; i < t.size(); ++i) {
            auto eq = t[i].text.find('=');
            if (eq == std::string::npos) fail("'" + t[i].text + "' is not SERVICE=BEHAVIOUR");
            std::string problem = setBehaviour(behaviour, t[i].text.substr(0, eq), t[i].text.substr(eq + 1));
            if (!problem.empty()) fail(problem);
        }
        simulator.setBehaviour(behaviour);
    }

    // Every live interstitial: load, fail (to load); or close the ones on screen.
    void interstitials(const std::string& what) {
        std::vector<ManualInterstitial*> live = session_->ads().interstitials();
        if (what == "load") {
            for (ManualInterstitial* ad : live) ad->finishLoading();
        } else if (what == "fail") {
            for (ManualInterstitial* ad : live) ad->failToLoad();
        } else if (what == "close") {
            for (ManualInterstitial* ad : live)
                if (ad->timesShown() > 0) ad->close();
        } else {
            fail("interstitials takes load, fail or close");
        }
    }

    // An expectation's word, the words its command takes in all (0: a
    // number its check counts), and the check.
    struct Expectation {
        const char* what;
        std::size_t words;
        void (Runner::*check)(const std::vector<Token>&);
    };

    void expect(const std::vector<Token>& t) {
        static constexpr Expectation kExpectations[] = {
            {"shown", 3, &Runner::expectShown},   {"hidden", 3, &Runner::expectShown},
            {"visible", 3, &Runner::expectShown}, {"wall", 3, &Runner::expectWall},
            {"panel", 4, &Runner::expectPanel},   {"field", 0, &Runner::expectField},
            {"text", 4, &Runner::expectText},     {"saved", 3, &Runner::expectSaved},
            {"unsaved", 3, &Runner::expectSaved}, {"mixer", 4, &Runner::expectMixer},
            {"cues", 0, &Runner::expectCues},     {"ads", 0, &Runner::expectAds},
            {"screen", 3, &Runner::expectScreen}, {"banners", 3, &Runner::expectBanners},
            {"log", 0, &Runner::expectLog},
        };
        const std::string& what = t[1].text;
        for (const Expectation& e : kExpectations)
            if (what == e.what) {
                if (e.words && t.size() != e.words)
                    fail("'expect " + what + "' takes " + std::to_string(e.words - 2) + " argument(s)");
                return (this->*e.check)(t);
            }
        fail("unknown expectation '" + what + "'");
    }

    // expect shown|hidden|visible OBJECT
    void expectShown(const std::vector<Token>& t) {
        const std::string& what = t[1].text;
        int o = object(t[2].text);
        bool state = what == "visible" ? engine().isVisible(o) : engine().isShown(o);
        if (state == (what != "hidden")) return;
        std::string now = what == "visible" ? (engine().isShown(o) ? "shown under a hidden parent" : "hidden")
                                            : (state ? "shown" : "hidden");
        fail(t[2].text + " ('" + name(o) + "') is " + now + ", expected " + what);
    }

    // expect wall N: the wall fills the screen.
    void expectWall(const std::vector<Token>& t) {
        double n = number(t[2]);
        if (n < 0 || n != std::floor(n)) fail("a wall is a whole number");
        std::string wall = "Wall" + std::to_string(static_cast<long long>(n));
        int o = engine().findObject(wall);
        if (o < 0) fail("no object '" + wall + "' in the scene");
        auto [x, y] = engine().absolutePosition(o);
        if (x != 0 || y != 0 || !engine().isVisible(o)) fail("wall " + t[2].text + " is not on screen" + onScreen());
    }

    // expect panel X Y: where the panel of walls stands.
    void expectPanel(const std::vector<Token>& t) {
        auto [x, y] = engine().position(object("panelWalls"));
        if (x != number(t[2]) || y != number(t[3]))
            fail("panel is at " + fmt(x) + " " + fmt(y) + ", expected " + t[2].text + " " + t[3].text);
    }

    // expect text OBJECT "TEXT"
    void expectText(const std::vector<Token>& t) {
        if (!t[3].quoted) fail("the expected text must be in double quotes");
        int o = object(t[2].text);
        if (!engine().scene().objects[o].text) fail("'" + name(o) + "' has no text");
        if (engine().text(o) != t[3].text)
            fail(t[2].text + " reads \"" + engine().text(o) + "\", expected \"" + t[3].text + "\"");
    }

    // expect saved|unsaved KEY
    void expectSaved(const std::vector<Token>& t) {
        bool saved = store_.keyExists(t[2].text) && store_.load(t[2].text);
        if (saved != (t[1].text == "saved")) fail("key " + t[2].text + (saved ? " is saved" : " is not saved"));
    }

    // expect mixer PARAMETER VALUE
    void expectMixer(const std::vector<Token>& t) {
        auto v = engine().mixerParameter(t[2].text);
        if (!v) fail("mixer parameter " + t[2].text + " was never set");
        if (std::fabs(*v - number(t[3])) > 1e-4)
            fail("mixer " + t[2].text + " is " + fmt(*v) + ", expected " + t[3].text);
    }

    // The words from FROM on, as a list to compare.
    static std::vector<std::string> wordsFrom(const std::vector<Token>& t, std::size_t from) {
        std::vector<std::string> words;
        for (std::size_t i = from; i < t.size(); ++i) words.push_back(t[i].text);
        return words;
    }

    // expect cues CUE...: the cues since the last `expect cues`, in order.
    void expectCues(const std::vector<Token>& t) {
        std::vector<std::string> want = wordsFrom(t, 2);
        std::vector<std::string> got = std::move(cues_);
        cues_.clear();
        if (got != want) fail("cues were " + joined(got) + ", expected " + joined(want));
    }

    // expect ads rewarded N | interstitials N | video PLACEMENT... | review ASKED...
    void expectAds(const std::vector<Token>& t) {
        if (t.size() < 3) fail("expect ads what?");
        const std::string& kind = t[2].text;
        if (kind == "rewarded" || kind == "interstitials") {
            if (t.size() != 4) fail("expect ads " + kind + " takes a count");
            int got = 0;
            if (kind == "rewarded")
                got = session_->ads().latest() ? session_->ads().latest()->timesShown() : 0;
            else
                for (const ManualInterstitial* ad : session_->ads().interstitials()) got += ad->timesShown();
            if (got != static_cast<int>(number(t[3])))
                fail(kind + " shown " + std::to_string(got) + " time(s), expected " + t[3].text);
        } else if (kind == "video" || kind == "review") {
            std::vector<std::string> want = wordsFrom(t, 3);
            const std::vector<std::string>& got =
                kind == "video" ? session_->video().shown() : session_->review().asked();
            if (got != want) fail(kind + " was asked for " + joined(got) + ", expected " + joined(want));
        } else {
            fail("unknown ads expectation '" + kind + "'");
        }
    }

    // expect screen KIND: the services' screen up, or none.
    void expectScreen(const std::vector<Token>& t) {
        std::string got = kindName(view().screen.kind);
        if (got != t[2].text) fail("the screen shows " + got + ", expected " + t[2].text);
    }

    // expect banners both|top|bottom|none
    void expectBanners(const std::vector<Token>& t) {
        ServiceView v = session_->simulator().view();
        std::string got = v.bannerTop && v.bannerBottom ? "both"
                          : v.bannerTop                 ? "top"
                          : v.bannerBottom              ? "bottom"
                                                        : "none";
        if (got != t[2].text) fail("banners shown: " + got + ", expected " + t[2].text);
    }

    // expect log "LINE"...: the lines logged since the last `expect log`.
    void expectLog(const std::vector<Token>& t) {
        for (std::size_t i = 2; i < t.size(); ++i)
            if (!t[i].quoted) fail("log lines must be in double quotes");
        std::vector<std::string> want = wordsFrom(t, 2);
        std::vector<std::string> got = log_.take();
        if (got == want) return;
        std::string g;
        for (auto& l : got) g += " \"" + l + "\"";
        fail("log was" + (g.empty() ? std::string(" empty") : g));
    }

    std::string onScreen() {
        for (std::size_t i = 0; i < engine().scene().objects.size(); ++i) {
            const std::string& n = engine().scene().objects[i].name;
            if (n.rfind("Wall", 0) != 0) continue;
            auto [x, y] = engine().absolutePosition(static_cast<int>(i));
            if (x == 0 && y == 0) return " (" + n + " is)";
        }
        return "";
    }

    static std::string fmt(double v) {
        std::ostringstream o;
        o << v;
        return o.str();
    }

    // expect field Component.field VALUE...
    void expectField(const std::vector<Token>& t) {
        if (t.size() < 4) fail("'expect field' takes a field and a value");
        int inst = 0;
        const FieldInfo& f = fieldOf(t[2].text, inst);
        void* p = f.address(engine().instance(inst));
        std::vector<Token> want(t.begin() + 3, t.end());
        auto single = [&] {
            if (want.size() != 1) fail(t[2].text + " holds one value");
        };
        std::string got;
        bool same = false;
        switch (f.kind) {
            case FieldKind::Bool: {
                single();
                bool v = *static_cast<bool*>(p);
                got = v ? "true" : "false";
                if (want[0].text != "true" && want[0].text != "false") fail("expected true or false");
                same = got == want[0].text;
                break;
            }
            case FieldKind::Int: {
                single();
                int v = *static_cast<int*>(p);
                got = std::to_string(v);
                same = number(want[0]) == v;
                break;
            }
            case FieldKind::Float: {
                single();
                float v = *static_cast<float*>(p);
                got = fmt(v);
                same = std::fabs(v - number(want[0])) <= 1e-4 * std::max(1.0, std::fabs(number(want[0])));
                break;
            }
            case FieldKind::String: {
                single();
                got = "\"" + *static_cast<std::string*>(p) + "\"";
                same = *static_cast<std::string*>(p) == want[0].text;
                break;
            }
            case FieldKind::IntArray: {
                const int* a = static_cast<const int*>(p);
                same = want.size() == f.length;
                for (std::size_t k = 0; k < f.length; ++k) {
                    got += (k ? " " : "") + std::to_string(a[k]);
                    if (same && number(want[k]) != a[k]) same = false;
                }
                break;
            }
            default: fail(t[2].text + " is not a bool, number, string or integer array");
        }
        std::string w;
        for (const Token& x : want) w += (w.empty() ? "" : " ") + x.text;
        if (!same) fail(t[2].text + " is " + got + ", expected " + w);
    }
};

}  // namespace

ParsedScript parsePlayScript(std::string_view text) {
    ParsedScript out;
    if (text.size() > kMaxScriptBytes) {
        out.problem = "the script is " + std::to_string(text.size()) + " bytes, more than a script can be (" +
                      std::to_string(kMaxScriptBytes) + ")";
        return out;
    }
    int number = 0;
    try {
        while (!text.empty()) {
            ++number;
            std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (std::string bad = controlCharacter(line); !bad.empty()) fail(bad);
            ScriptCommand c{number, tokenize(line), 0};
            if (c.words.empty()) continue;
            check(c);
            out.commands.push_back(std::move(c));
        }
    } catch (const Failure& f) {
        out.commands.clear();
        out.line = number;
        out.problem = f.reason;
    }
    return out;
}

ScriptOutcome runPlayScript(const std::filesystem::path& script, std::shared_ptr<const SceneDesc> scene,
                            const RunOptions& options) {
    // Only a plain file: a folder reads as empty, a pipe never ends.
    std::error_code ec;
    auto status = std::filesystem::status(script, ec);
    if (ec) return {false, 0, "cannot be read (" + ec.message() + ")"};
    if (std::filesystem::is_directory(status)) return {false, 0, "is a folder, not a script"};
    if (!std::filesystem::is_regular_file(status)) return {false, 0, "is not a plain file"};
    std::ifstream in(script, std::ios::binary);
    if (!in) return {false, 0, std::string("cannot be read (") + std::strerror(errno) + ")"};
    std::string text(kMaxScriptBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) return {false, 0, "cannot be read to the end"};
    text.resize(static_cast<std::size_t>(in.gcount()));

    ParsedScript parsed = parsePlayScript(text);
    if (!parsed.problem.empty()) return {false, parsed.line, parsed.problem};
    int at = 0;
    try {
        Runner runner(std::move(scene), options);
        for (const ScriptCommand& c : parsed.commands) {
            at = c.line;
            runner.run(c);
        }
    } catch (const Failure& f) {
        return {false, at, f.reason};
    } catch (const std::exception& e) {
        return {false, at, std::string("error: ") + e.what()};
    }
    return {true, 0, ""};
}

std::vector<std::filesystem::path> collectScripts(const std::vector<std::string>& paths, std::string& error) {
    namespace fs = std::filesystem;
    std::vector<fs::path> out;
    auto problem = [&](const fs::path& p, const std::string& what) {
        error = p.string() + ": " + what;
        return std::vector<fs::path>{};
    };
    for (const std::string& p : paths) {
        std::error_code ec;
        fs::file_status status = fs::status(p, ec);
        if (status.type() == fs::file_type::not_found) return problem(p, "no such file or folder");
        if (ec) return problem(p, "cannot be looked at (" + ec.message() + ")");
        if (fs::is_regular_file(status)) {
            out.emplace_back(p);
            continue;
        }
        if (!fs::is_directory(status)) return problem(p, "is not a plain file or a folder");
        if (fs::path(p).extension() == ".play") return problem(p, "is a folder named like a script");
        std::vector<fs::path> found;
        fs::recursive_directory_iterator it(p, ec), end;
        if (ec) return problem(p, "cannot be read (" + ec.message() + ")");
        while (it != end) {
            fs::path at = it->path();
            fs::file_status s = it->status(ec);
            if (ec && at.extension() == ".play") return problem(at, "cannot be looked at (" + ec.message() + ")");
            if (!ec && at.extension() == ".play") {
                if (fs::is_directory(s)) return problem(at, "is a folder named like a script");
                if (!fs::is_regular_file(s)) return problem(at, "is not a plain file");
                found.push_back(at);
            }
            // A folder the walk is about to enter must open, or the scripts
            // in it would be left out without a word.
            bool entering = !ec && fs::is_directory(s) && !it->is_symlink(ec);
            if (entering) {
                fs::directory_iterator inside(at, ec);
                if (ec) return problem(at, "cannot be read (" + ec.message() + ")");
            }
            it.increment(ec);
            if (ec) return problem(entering ? at : at.parent_path(), "cannot be read (" + ec.message() + ")");
        }
        if (found.empty()) return problem(p, "holds no .play script");
        std::sort(found.begin(), found.end());
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

}  // namespace torii
