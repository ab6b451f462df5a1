// Play scripts: one command a line; see docs/play-scripts.md.
#include "hosts/headless/play_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "engine/memory_store.h"
#include "hosts/common/session.h"
#include "hosts/headless/taps.h"
#include "render/renderer.h"
#include "render/screen.h"

namespace torii {

namespace {

struct Failure {
    std::string reason;
};

[[noreturn]] void fail(const std::string& reason) { throw Failure{reason}; }

struct Token {
    std::string text;
    bool quoted = false;
};

std::vector<Token> tokenize(const std::string& line) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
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
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.text += line[i++];
            out.push_back(t);
        }
    }
    return out;
}

double number(const Token& t) {
    char* end = nullptr;
    double v = std::strtod(t.text.c_str(), &end);
    if (t.text.empty() || *end != '\0' || !std::isfinite(v)) fail("'" + t.text + "' is not a number");
    return v;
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
        events.log = [this](LogLevel, std::string_view line) { log_.emplace_back(line); };
        events.fault = [this](std::string_view f) { faults_.emplace_back(f); };
        session_ = std::make_unique<Session>(scene_, store_, std::move(events));
        engine().build();
        checkFaults();
    }

    void run(const std::vector<Token>& t) {
        const std::string& cmd = t[0].text;
        auto need = [&](std::size_t n) {
            if (t.size() != n) fail("'" + cmd + "' takes " + std::to_string(n - 1) + " argument(s)");
        };
        if (cmd == "store") {
            need(2);
            store_.save(t[1].text, true);
        } else if (cmd == "unstore") {
            need(2);
            store_.deleteKey(t[1].text);
        } else if (cmd == "restart") {
            need(1);
            engine().restart();
        } else if (cmd == "wait") {
            need(2);
            double s = number(t[1]);
            if (s < 0) fail("cannot wait a negative time");
            frames(std::llround(s * 60));
        } else if (cmd == "frames") {
            need(2);
            double n = number(t[1]);
            if (n < 0 || n != std::floor(n)) fail("frames takes a whole number");
            frames(static_cast<long long>(n));
        } else if (cmd == "tap") {
            need(2);
            tap(t[1].text);
        } else if (cmd == "call") {
            need(2);
            auto [inst, step] = split(t[1].text, "Component.Step");
            int i = instance(inst);
            if (!engine().runStep(i, step)) fail("component " + inst + " has no step '" + step + "'");
        } else if (cmd == "slide") {
            need(3);
            int o = control(t[1].text, true);
            engine().slide(o, static_cast<float>(number(t[2])));
        } else if (cmd == "shot") {
            need(2);
            shot(t[1].text);
        } else if (cmd == "sheet") {
            need(3);
            sheet(t[1].text, t[2]);
        } else if (cmd == "pause" || cmd == "resume") {
            need(1);
            engine().setPaused(cmd == "pause");
        } else if (cmd == "rewarded") {
            rewarded(t);
        } else if (cmd == "video") {
            video(t);
        } else if (cmd == "interstitials") {
            need(2);
            interstitials(t[1].text);
        } else if (cmd == "services") {
            services(t);
        } else if (cmd == "review") {
            need(2);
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
    std::unique_ptr<Session> session_;
    std::unique_ptr<Renderer> renderer_;
    std::vector<std::string> cues_, log_, faults_;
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
            auto [c, s] = split(target, "Component.Step");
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

    void tap(const std::string& target) {
        ServiceScreen::Kind covering = session_->simulator().view().screen.kind;
        if (covering != ServiceScreen::Kind::None)
            fail(std::string("the ") + kindName(covering) + " screen of the services covers the game");
        auto [x, y] = centreOf(engine(), control(target, false));
        engine().tap(x, y);
    }

    void shot(const std::string& file) {
        std::filesystem::path path = file;
        if (path.extension() != ".png") fail("shot writes a .png file");
        if (path.is_relative()) path = options_.shotFolder / path;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (!renderer_) renderer_ = std::make_unique<Renderer>(engine().scene());
        std::string problem =
            writeScreenPng(*renderer_, engine(), session_->simulator().view(), path.string(), 750, 1250);
        if (!problem.empty()) fail(problem);
        if (!renderer_->problems().empty()) fail(renderer_->problems().front());
        sinceSheet_.push_back(path.string());
    }

    // Every shot since the last sheet, side by side.
    void sheet(const std::string& file, const Token& columns) {
        std::filesystem::path path = file;
        if (path.extension() != ".png") fail("sheet writes a .png file");
        if (path.is_relative()) path = options_.shotFolder / path;
        double n = number(columns);
        if (n < 1 || n > 40 || n != std::floor(n)) fail("a sheet has 1 to 40 columns");
        std::string problem = writeContactSheet(sinceSheet_, path.string(), static_cast<int>(n));
        if (!problem.empty()) fail(problem);
        sinceSheet_.clear();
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

    void expect(const std::vector<Token>& t) {
        const std::string& what = t[1].text;
        auto need = [&](std::size_t n) {
            if (t.size() != n) fail("'expect " + what + "' takes " + std::to_string(n - 2) + " argument(s)");
        };
        if (what == "shown" || what == "hidden" || what == "visible") {
            need(3);
            int o = object(t[2].text);
            bool state = what == "visible" ? engine().isVisible(o) : engine().isShown(o);
            bool want = what != "hidden";
            if (state != want) {
                std::string now = what == "visible" ? (engine().isShown(o) ? "shown under a hidden parent" : "hidden")
                                                    : (state ? "shown" : "hidden");
                fail(t[2].text + " ('" + name(o) + "') is " + now + ", expected " + what);
            }
        } else if (what == "wall") {
            need(3);
            double n = number(t[2]);
            if (n < 0 || n != std::floor(n)) fail("a wall is a whole number");
            std::string wall = "Wall" + std::to_string(static_cast<long long>(n));
            int o = engine().findObject(wall);
            if (o < 0) fail("no object '" + wall + "' in the scene");
            auto [x, y] = engine().absolutePosition(o);
            if (x != 0 || y != 0 || !engine().isVisible(o))
                fail("wall " + t[2].text + " is not on screen" + onScreen());
        } else if (what == "panel") {
            need(4);
            int o = object("panelWalls");
            auto [x, y] = engine().position(o);
            if (x != number(t[2]) || y != number(t[3]))
                fail("panel is at " + fmt(x) + " " + fmt(y) + ", expected " + t[2].text + " " + t[3].text);
        } else if (what == "field") {
            if (t.size() < 4) fail("'expect field' takes a field and a value");
            expectField(t);
        } else if (what == "text") {
            need(4);
            if (!t[3].quoted) fail("the expected text must be in double quotes");
            int o = object(t[2].text);
            if (!engine().scene().objects[o].text) fail("'" + name(o) + "' has no text");
            if (engine().text(o) != t[3].text)
                fail(t[2].text + " reads \"" + engine().text(o) + "\", expected \"" + t[3].text + "\"");
        } else if (what == "saved" || what == "unsaved") {
            need(3);
            bool saved = store_.keyExists(t[2].text) && store_.load(t[2].text);
            if (saved != (what == "saved")) fail("key " + t[2].text + (saved ? " is saved" : " is not saved"));
        } else if (what == "mixer") {
            need(4);
            auto v = engine().mixerParameter(t[2].text);
            if (!v) fail("mixer parameter " + t[2].text + " was never set");
            if (std::fabs(*v - number(t[3])) > 1e-4)
                fail("mixer " + t[2].text + " is " + fmt(*v) + ", expected " + t[3].text);
        } else if (what == "cues") {
            std::vector<std::string> want;
            for (std::size_t i = 2; i < t.size(); ++i) want.push_back(t[i].text);
            std::vector<std::string> got = std::move(cues_);
            cues_.clear();
            if (got != want) fail("cues were " + joined(got) + ", expected " + joined(want));
        } else if (what == "ads") {
            // expect ads rewarded N | interstitials N | video PLACEMENT... | review ASKED...
            if (t.size() < 3) fail("expect ads what?");
            const std::string& kind = t[2].text;
            if (kind == "rewarded" || kind == "interstitials") {
                if (t.size() != 4) fail("expect ads " + kind + " takes a count");
                int got = 0;
                if (kind == "rewarded") {
                    got = session_->ads().latest() ? session_->ads().latest()->timesShown() : 0;
                } else {
                    for (const ManualInterstitial* ad : session_->ads().interstitials()) got += ad->timesShown();
                }
                if (got != static_cast<int>(number(t[3])))
                    fail(kind + " shown " + std::to_string(got) + " time(s), expected " + t[3].text);
            } else if (kind == "video" || kind == "review") {
                std::vector<std::string> want;
                for (std::size_t i = 3; i < t.size(); ++i) want.push_back(t[i].text);
                const std::vector<std::string>& got =
                    kind == "video" ? session_->video().shown() : session_->review().asked();
                if (got != want) fail(kind + " was asked for " + joined(got) + ", expected " + joined(want));
            } else {
                fail("unknown ads expectation '" + kind + "'");
            }
        } else if (what == "screen") {
            need(3);
            std::string got = kindName(session_->simulator().view().screen.kind);
            if (got != t[2].text) fail("the services show " + got + ", expected " + t[2].text);
        } else if (what == "banners") {
            need(3);
            ServiceView v = session_->simulator().view();
            std::string got = v.bannerTop && v.bannerBottom ? "both"
                              : v.bannerTop                 ? "top"
                              : v.bannerBottom              ? "bottom"
                                                            : "none";
            if (got != t[2].text) fail("banners shown: " + got + ", expected " + t[2].text);
        } else if (what == "log") {
            std::vector<std::string> want;
            for (std::size_t i = 2; i < t.size(); ++i) {
                if (!t[i].quoted) fail("log lines must be in double quotes");
                want.push_back(t[i].text);
            }
            std::vector<std::string> got = std::move(log_);
            log_.clear();
            if (got != want) {
                std::string g;
                for (auto& l : got) g += " \"" + l + "\"";
                fail("log was" + (g.empty() ? std::string(" empty") : g));
            }
        } else {
            fail("unknown expectation '" + what + "'");
        }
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

    void expectField(const std::vector<Token>& t) {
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

ScriptOutcome runPlayScript(const std::filesystem::path& script, std::shared_ptr<const SceneDesc> scene,
                            const RunOptions& options) {
    std::ifstream in(script);
    if (!in) return {false, 0, "cannot read the script"};
    std::vector<std::pair<int, std::vector<Token>>> commands;
    std::string line;
    int number = 0;
    try {
        while (std::getline(in, line)) {
            ++number;
            std::vector<Token> t = tokenize(line);
            if (!t.empty()) commands.emplace_back(number, std::move(t));
        }
    } catch (const Failure& f) {
        return {false, number, f.reason};
    }
    int at = 0;
    try {
        Runner runner(std::move(scene), options);
        for (auto& [n, tokens] : commands) {
            at = n;
            runner.run(tokens);
        }
    } catch (const Failure& f) {
        return {false, at, f.reason};
    } catch (const std::exception& e) {
        return {false, at, std::string("error: ") + e.what()};
    }
    return {true, 0, ""};
}

std::vector<std::filesystem::path> collectScripts(const std::vector<std::string>& paths, std::string& error) {
    std::vector<std::filesystem::path> out;
    for (const std::string& p : paths) {
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            std::vector<std::filesystem::path> found;
            for (auto& e : std::filesystem::recursive_directory_iterator(p, ec))
                if (e.is_regular_file() && e.path().extension() == ".play") found.push_back(e.path());
            std::sort(found.begin(), found.end());
            out.insert(out.end(), found.begin(), found.end());
        } else if (std::filesystem::is_regular_file(p, ec)) {
            out.emplace_back(p);
        } else {
            error = p + ": no such file or folder";
            return {};
        }
    }
    return out;
}

}  // namespace torii
