// The web host: the engine in a browser page. The page's script (web.js)
// fetches the scene's pack, hands it in, and calls a frame on every
// animation frame; pointer events arrive as presses, moves and releases in
// the canvas element's pixels. Drawing, sound and storage go out through the
// small JavaScript library torii_lib.js. Like the desktop host it knows
// nothing of the story.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/line_breaks.h"
#include "engine/scene_pack.h"
#include "hosts/common/notice.h"
#include "hosts/common/settings.h"
#include "registry/components.h"
#include "render/foresight.h"
#include "services/screen_layout.h"
#include "services/simulated_services.h"

extern "C" {
// torii_lib.js
void torii_js_scene(const char* name, const char* pictures);  // pictures: paths, one a line
// The language now shown, and the pictures it may draw (paths, one a line):
// those the page keeps for play without a network.
void torii_js_language(const char* code, const char* pictures);
char* torii_js_store_all();  // "key=value" lines of the saved keys, malloc'd
void torii_js_store_set(const char* key, int value);
void torii_js_store_remove(const char* key);
void torii_js_store_set_aside(const char* why);  // the saved keys are damaged: keep them apart, start afresh
char* torii_js_settings();                       // the settings' text, kept apart from the saved keys, malloc'd
void torii_js_keep_settings(const char* text);
int torii_js_redraw_wanted();      // a picture or the font arrived since the last frame
int torii_js_opaque(int picture);  // the picture has arrived and covers all of its box
void torii_js_look_ahead();        // the screen changed: look one tap ahead when the page is idle
// A picture a screen one tap away draws, at this place in canvas units: worth
// fetching, decoding and rastering while nothing else is asked.
void torii_js_ahead(int picture, double x, double y, double w, double h);
void torii_js_begin(double ox, double oy, double scale);
void torii_js_rect(double x, double y, double w, double h, unsigned rgb, double alpha, double radius);
void torii_js_picture(int picture, double x, double y, double w, double h, double alpha);
// TEXT carries U+200B where a line may break (engine/line_breaks.h); MIDDLE
// centres its lines in the box h high, else they hang from y.
void torii_js_text(const char* text, double x, double y, double w, double h, double size, unsigned rgb, double alpha,
                   int align, int bold, int middle);
void torii_js_unclip();  // what follows may lie outside the canvas (the banners)
void torii_js_end();
void torii_js_cue(const char* sound);
void torii_js_music(const char* sound, double volume);  // empty: none
void torii_js_log(int warning, const char* line);
}

namespace torii {
namespace {

// The player's keys in the browser's storage, each written the moment it is
// saved. Entries that do not read as a save are treated as a damaged save
// file is on the desktop: kept aside, and the game starts with none.
class WebStore final : public SaveStore {
public:
    // Whether what was stored had to be set aside, which the player is told.
    bool setAside() const { return setAside_; }

    WebStore() {
        char* all = torii_js_store_all();
        std::string text = all ? all : "";
        std::free(all);
        std::string problem;
        std::size_t at = 0;
        while (at < text.size() && problem.empty()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            at = end + 1;
            std::size_t eq = line.find('=');
            std::string key = line.substr(0, eq);
            std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
            if (!isStorableKey(key))
                problem = "a stored key '" + key + "' is not one a save holds";
            else if (value != "true" && value != "false")
                problem = "the stored key '" + key + "' holds '" + value + "', not true or false";
            else
                keys_[key] = value == "true";
        }
        if (!problem.empty()) {
            keys_.clear();
            torii_js_store_set_aside(problem.c_str());
            setAside_ = true;
        }
    }
    void save(std::string_view key, bool value) override {
        if (!isStorableKey(key)) return;
        std::string k(key);
        keys_[k] = value;
        torii_js_store_set(k.c_str(), value ? 1 : 0);
    }
    bool load(std::string_view key) const override {
        auto it = keys_.find(std::string(key));
        return it != keys_.end() && it->second;
    }
    bool keyExists(std::string_view key) const override { return keys_.count(std::string(key)) > 0; }
    void deleteKey(std::string_view key) override {
        std::string k(key);
        if (keys_.erase(k)) torii_js_store_remove(k.c_str());
    }
    // In one turn of the page's script: nothing runs between the removals. The
    // browser keeps its storage as it likes; a page has no fsync.
    void deleteKeys(std::span<const std::string_view> keys) override {
        for (std::string_view key : keys) deleteKey(key);
    }

private:
    std::map<std::string, bool> keys_;
    bool setAside_ = false;
};

// The settings in the browser's storage, under a name of their own beside the
// saved keys: a new game's delete never reaches them.
class WebSettings final : public SettingsStore {
public:
    std::string load(std::string&) override {
        char* text = torii_js_settings();
        std::string out = text ? text : "";
        std::free(text);
        return out;
    }
    std::string keep(std::string_view text) override {
        torii_js_keep_settings(std::string(text).c_str());
        return {};
    }
};

unsigned rgbOf(const Colour& c) {
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

constexpr double kHoldSeconds = 0.45;  // a press held this long shows the places to tap instead of tapping

// Which items of a draw list show: whatever lies wholly under a later opaque
// fill or opaque picture, or is transparent or empty, is not drawn (nor
// fetched: a wall under a close-up waits until it shows).
std::vector<char> shownItems(const std::vector<DrawItem>& items) {
    std::vector<char> shown(items.size(), 1);
    for (std::size_t k = 0; k < items.size(); ++k)
        if (items[k].colour.a <= 0 || items[k].w <= 0 || items[k].h <= 0) shown[k] = 0;
    for (std::size_t j = 0; j < items.size(); ++j) {
        const DrawItem& top = items[j];
        if (!shown[j] || top.colour.a < 1 || !(top.filled || top.picture >= 0)) continue;
        int opaque = top.filled ? 1 : -1;  // a picture's is asked only when it lies over something
        for (std::size_t i = 0; i < j && opaque != 0; ++i) {
            const DrawItem& u = items[i];
            if (!shown[i] || u.x < top.x || u.y < top.y || u.x + u.w > top.x + top.w || u.y + u.h > top.y + top.h)
                continue;
            if (opaque < 0) opaque = torii_js_opaque(top.picture);
            if (opaque) shown[i] = 0;
        }
    }
    return shown;
}

// What the player is told when the saved game could not be read, drawn as
// the window draws its notices, gone at a tap.
const Notice kSetAside{notices::kUnreadable, notices::kSetAside};

class WebGame {
public:
    explicit WebGame(std::shared_ptr<const SceneDesc> scene)
        : scene_(std::move(scene)),
          registry_(makeRegistry()),
          engine_(scene_, registry_, store_, manual_.services, events()) {
        // Every service acts by itself as on a phone.
        simulator_.setBehaviour(ServiceBehaviour::playing());
        if (!language_.problem().empty()) torii_js_log(1, language_.problem().c_str());
        language_.start(engine_, {});  // the player's choice, until the page says what the browser asks for
        engine_.build();
        notice_ = store_.setAside();
    }

    // NOW is the page's clock in milliseconds, as the presses are stamped.
    void frame(double seconds, double width, double height, double now) {
        carry_ += std::min(std::max(seconds, 0.0), 0.25) * kTicksPerSecond;
        auto dt = static_cast<Ticks>(carry_);
        carry_ -= static_cast<double>(dt);
        if (press_ && !holding_ && (now - press_->at) / 1000 >= kHoldSeconds) holding_ = true;
        simulator_.advance(double(dt) / kTicksPerSecond);
        engine_.frame(dt);
        keepLanguage();
        followMusic();

        simulator_.setWords(engine_.texts());  // the menu may have switched the language
        if (engine_.language() != toldLanguage_) tellLanguage();
        ServiceView shown = simulator_.view();
        if (notice_ && shown.screen.kind == ServiceScreen::Kind::None) shown.screen = noticeScreen(kSetAside, engine_);
        bool reveal = holding_ && shown.screen.kind == ServiceScreen::Kind::None;
        bool redraw = torii_js_redraw_wanted() != 0;
        if (!redraw && drawn_ == engine_.revision() && drawnView_ == shown && drawnReveal_ == reveal &&
            width == drawnW_ && height == drawnH_)
            return;
        layout_ = layoutScreen(width, height, shown);
        draw(shown, reveal);
        if (drawn_ != engine_.revision()) torii_js_look_ahead();
        drawn_ = engine_.revision();
        drawnView_ = shown;
        drawnReveal_ = reveal;
        drawnW_ = width;
        drawnH_ = height;
        ++frames_;
    }

    // SLOP is how far, in the canvas element's pixels, a finger may wander
    // before the press is a swipe rather than a tap.
    void press(double px, double py, double now, double slop) {
        float x = static_cast<float>(layout_.canvasX(px)), y = static_cast<float>(layout_.canvasY(py));
        if (!notice_ && simulator_.tap(x, y)) {  // an ad or the review dialog covers the game
            dragging_ = -1;
            return;
        }
        int hit = notice_ ? -1 : engine_.hitTest(x, y);
        if (hit >= 0 && scene_->objects[hit].slider)
            tapAt(x, y);  // a slider moves at once and follows the finger
        else
            press_ = Press{x, y, now, px, py, slop};
    }
    void move(double px, double py) {
        if (dragging_ >= 0) engine_.slideTo(dragging_, static_cast<float>(layout_.canvasX(px)));
        if (press_ && std::hypot(px - press_->px, py - press_->py) > press_->slop) press_.reset();  // a swipe
    }
    void release(double now) {
        if (press_ && !holding_ && (now - press_->at) / 1000 < kHoldSeconds) {
            if (notice_) {
                notice_ = false;
            } else {
                tapAt(press_->x, press_->y);
                keepLanguage();  // the page may be closed before the next frame
            }
        }
        press_.reset();
        holding_ = false;
        dragging_ = -1;
    }
    void cancel() {
        press_.reset();
        holding_ = false;
        dragging_ = -1;
    }
    void pause(bool paused) { engine_.setPaused(paused); }
    // The browser's languages, most wanted first: the first the game speaks,
    // unless the player chose one at an earlier visit.
    void systemLanguages(const std::vector<std::string>& codes) { language_.start(engine_, codes); }
    unsigned frames() const { return frames_; }
    bool notice() const { return notice_; }

    // Hands the page the pictures of the screens one tap away, at their
    // places; the twin that finds them is made the first time it is asked.
    void lookAhead() {
        if (!foresight_) foresight_ = std::make_unique<Foresight>(scene_, registry_);
        for (const std::vector<DrawItem>& screen : foresight_->next(engine_, store_)) {
            std::vector<char> shown = shownItems(screen);
            for (std::size_t k = 0; k < screen.size(); ++k)
                if (shown[k] && !screen[k].filled && screen[k].picture >= 0)
                    torii_js_ahead(screen[k].picture, screen[k].x, screen[k].y, screen[k].w, screen[k].h);
        }
    }
    const Engine& engine() const { return engine_; }

private:
    struct Press {
        float x, y;
        double at;            // the page's clock when pressed, in milliseconds
        double px, py, slop;  // where, in the canvas element's pixels, and how far it may wander
    };

    static ComponentRegistry makeRegistry() {
        ComponentRegistry r;
        game::registerComponents(r);
        return r;
    }
    static EngineEvents events() {
        EngineEvents e;
        e.cue = [](const CueEvent& c) { torii_js_cue(c.sound.c_str()); };
        e.log = [](LogLevel level, std::string_view line) {
            torii_js_log(level == LogLevel::Warning, std::string(line).c_str());
        };
        e.fault = [](std::string_view f) { torii_js_log(1, ("game fault: " + std::string(f)).c_str()); };
        return e;
    }

    void keepLanguage() {
        if (std::string problem = language_.follow(engine_); !problem.empty()) torii_js_log(1, problem.c_str());
    }

    void tellLanguage() {
        toldLanguage_ = engine_.language();
        std::string pictures;
        for (int p : engine_.languagePictures()) pictures += scene_->pictures[static_cast<std::size_t>(p)] + "\n";
        torii_js_language(toldLanguage_.c_str(), pictures.c_str());
    }

    void tapAt(float x, float y) {
        int hit = engine_.tap(x, y);
        dragging_ = hit >= 0 && scene_->objects[hit].slider ? hit : -1;
    }

    // The music of the last visible music object, at the mixer's "BGMVol".
    void followMusic() {
        std::vector<int> playing = engine_.visibleMusic();
        const std::string& want = playing.empty() ? std::string() : scene_->objects[playing.back()].music;
        double volume = std::clamp(engine_.mixerParameter("BGMVol").value_or(1.f), 0.f, 1.f);
        if (want == music_ && volume == volume_) return;
        music_ = want;
        volume_ = volume;
        torii_js_music(music_.c_str(), volume_);
    }

    void draw(const ServiceView& view, bool reveal) {
        const ScreenLayout& l = layout_;
        torii_js_begin(l.ox, l.oy, l.scale);
        std::vector<DrawItem> items = engine_.drawList();
        // The page keeps no photos yet: the window's camera and album button
        // would be buttons that do nothing here.
        const SceneDesc& scene = engine_.scene();
        std::erase_if(items, [&](const DrawItem& it) {
            if (it.object < 0) return false;
            const std::string& name = scene.objects[it.object].name;
            return name == scene.camera || name == scene.album;
        });
        std::vector<char> shownItem = shownItems(items);
        for (std::size_t k = 0; k < items.size(); ++k) {
            const DrawItem& it = items[k];
            double alpha = std::clamp(static_cast<double>(it.colour.a), 0.0, 1.0);
            if (!shownItem[k]) continue;
            if (it.filled)
                torii_js_rect(it.x, it.y, it.w, it.h, rgbOf(it.colour), alpha, 0);
            else if (it.picture >= 0)
                torii_js_picture(it.picture, it.x, it.y, it.w, it.h, alpha);
            if (it.text && it.textValue && !it.textValue->empty())
                text(*it.textValue, it.x, it.y, it.w, it.h, it.text->size, rgbOf(it.text->colour),
                     alpha * std::min(1.f, it.text->colour.a), static_cast<int>(it.text->align), it.text->bold,
                     it.text->valign == TextDesc::VAlign::Middle);
        }
        if (reveal)
            for (int object : engine_.controlsOnTop()) {
                auto [x, y] = engine_.absolutePosition(object);
                const ObjectDesc& o = scene_->objects[object];
                torii_js_rect(x, y, o.w, o.h, 0xffe08a, 0.35, 12);
            }
        // The banners and a service's screen, in the canvas's units.
        torii_js_unclip();
        if (view.bannerTop) torii_js_rect(0, -l.topBand / l.scale, kCanvasWidth, l.topBand / l.scale, 0x2b3a55, 1, 0);
        if (view.bannerBottom) torii_js_rect(0, kCanvasHeight, kCanvasWidth, l.bottomBand / l.scale, 0x2b3a55, 1, 0);
        for (bool top : {true, false}) {
            if (!(top ? view.bannerTop : view.bannerBottom)) continue;
            double y = top ? -l.topBand / l.scale : kCanvasHeight;
            text(view.bannerText, 0, y, kCanvasWidth, kBannerHeight, 70, 0xffffff, 1, 1, false, true);
        }
        const ServiceScreen& s = view.screen;
        if (s.kind != ServiceScreen::Kind::None) {
            if (s.dimsGame)
                torii_js_rect(0, 0, kCanvasWidth, kCanvasHeight, 0, 0.55, 0);
            else
                torii_js_rect(0, 0, kCanvasWidth, kCanvasHeight, s.background, 1, 0);
            for (const ServiceBox& b : s.boxes) torii_js_rect(b.x, b.y, b.w, b.h, b.colour, 1, b.radius);
            for (const ServiceLabel& t : s.labels)
                text(t.text, t.x, t.y, t.w, 0, t.size, t.colour, 1, t.centred ? 1 : 0, t.bold, false);
            for (const ServiceControl& c : s.controls) {
                torii_js_rect(c.x, c.y, c.w, c.h, c.colour, 1, std::min(c.w, c.h) * 0.2f);
                float size = std::min(c.h * 0.45f, 70.f);
                text(c.label, c.x, c.y, c.w, c.h, size, c.textColour, 1, 1, true, true);
            }
        }
        torii_js_end();
    }

    // The page wraps texts where the game's line breaking allows, as pango does.
    static void text(const std::string& value, double x, double y, double w, double h, double size, unsigned rgb,
                     double alpha, int align, bool bold, bool middle) {
        torii_js_text(markLineBreaks(value).c_str(), x, y, w, h, size, rgb, alpha, align, bold, middle);
    }

    std::shared_ptr<const SceneDesc> scene_;
    ComponentRegistry registry_;
    WebStore store_;
    WebSettings settings_;
    LanguageSetting language_{settings_};
    ManualServices manual_;
    ServiceSimulator simulator_{manual_.video, manual_.ads, manual_.review};
    Engine engine_;

    ScreenLayout layout_;
    double carry_ = 0;
    std::optional<Press> press_;
    bool holding_ = false;
    int dragging_ = -1;
    std::string music_ = "\n";  // none asked for yet
    std::string toldLanguage_ = "\n";
    double volume_ = -1;
    std::uint64_t drawn_ = ~std::uint64_t{0};
    ServiceView drawnView_;
    bool drawnReveal_ = false;
    double drawnW_ = -1, drawnH_ = -1;
    unsigned frames_ = 0;
    bool notice_ = false;
    std::unique_ptr<Foresight> foresight_;
};

std::unique_ptr<WebGame> running;

}  // namespace
}  // namespace torii

extern "C" {

// Reads the pack (SIZE bytes at BYTES) and builds the game. Returns 1, or 0
// after logging what is wrong with the pack.
EMSCRIPTEN_KEEPALIVE int torii_start(const char* bytes, int size, const char* folder) {
    using namespace torii;
    static const ComponentRegistry registry = [] {
        ComponentRegistry r;
        game::registerComponents(r);
        return r;
    }();
    LoadResult r = readPack(std::string_view(bytes, static_cast<std::size_t>(size)),
                            std::string(folder) + "/scene.pack", folder, registry);
    if (!r.scene) {
        torii_js_log(1, r.problems.front().text().c_str());
        return 0;
    }
    std::string pictures;
    for (const std::string& p : r.scene->pictures) pictures += p + "\n";
    torii_js_scene(r.scene->name.c_str(), pictures.c_str());
    running = std::make_unique<WebGame>(r.scene);
    return 1;
}

// One animation frame: SECONDS since the last, the canvas element's size in
// device pixels, and the page's clock (performance.now()).
EMSCRIPTEN_KEEPALIVE void torii_frame(double seconds, double width, double height, double now) {
    if (torii::running) torii::running->frame(seconds, width, height, now);
}
EMSCRIPTEN_KEEPALIVE void torii_press(double x, double y, double now, double slop) {
    if (torii::running) torii::running->press(x, y, now, slop);
}
EMSCRIPTEN_KEEPALIVE void torii_move(double x, double y) {
    if (torii::running) torii::running->move(x, y);
}
// The page is idle after the screen changed: the pictures one tap away.
EMSCRIPTEN_KEEPALIVE void torii_look_ahead() {
    if (torii::running) torii::running->lookAhead();
}
// Whether the notice of a damaged save is up, for the page's test.
// The languages the browser asks for, as codes, one a line, most wanted first.
EMSCRIPTEN_KEEPALIVE void torii_system_languages(const char* codes) {
    if (!torii::running) return;
    std::vector<std::string> list;
    std::string all = codes;
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = std::min(all.find('\n', at), all.size());
        list.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    torii::running->systemLanguages(list);
}
EMSCRIPTEN_KEEPALIVE int torii_notice_shown() { return torii::running && torii::running->notice() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE void torii_release(double now) {
    if (torii::running) torii::running->release(now);
}
EMSCRIPTEN_KEEPALIVE void torii_cancel() {
    if (torii::running) torii::running->cancel();
}
EMSCRIPTEN_KEEPALIVE void torii_pause(int paused) {
    if (torii::running) torii::running->pause(paused != 0);
}
// For the page's test, which names things as play scripts do: REF is an
// object's name, a Component.Field naming one, or a Component.Step that a
// visible control on top runs; a control is found only when a tap reaches
// it. The place is "x y w h" in canvas units, or
// empty when nothing visible answers to REF.
namespace torii {
namespace {
int objectOf(const Engine& engine, const std::string& ref) {
    int o = engine.findObject(ref);
    if (o >= 0) return o;
    std::size_t dot = ref.find('.');
    if (dot == std::string::npos) return -1;
    std::string component = ref.substr(0, dot), member = ref.substr(dot + 1);
    for (const ComponentDesc& c : engine.scene().components) {
        if (c.name != component) continue;
        for (const FieldAssign& a : c.fields)
            if (a.field == member && !a.value.isList) return engine.findObject(a.value.scalar);
        return engine.findObject(member);  // a field left unassigned names the object of its own name
    }
    return -1;
}
}  // namespace
}  // namespace torii

EMSCRIPTEN_KEEPALIVE const char* torii_place(const char* ref) {
    static std::string out;
    out.clear();
    if (!torii::running) return "";
    const torii::Engine& engine = torii::running->engine();
    const torii::SceneDesc& scene = engine.scene();
    std::string r = ref;
    int found = -1;
    std::size_t dot = r.find('.');
    if (dot != std::string::npos)
        for (int o : engine.controlsOnTop())
            for (const torii::StepRef& s : scene.objects[o].control)
                if (found < 0 && s.component == r.substr(0, dot) && s.step == r.substr(dot + 1)) found = o;
    if (found < 0) {
        // A control only once a tap reaches it: nothing that takes taps lies over it.
        found = torii::objectOf(engine, r);
        std::vector<int> onTop = engine.controlsOnTop();
        bool control = found >= 0 && (scene.objects[found].isControl || scene.objects[found].slider);
        if (found >= 0 &&
            (!engine.isVisible(found) || (control && std::find(onTop.begin(), onTop.end(), found) == onTop.end())))
            found = -1;
    }
    if (found < 0) return "";
    auto [x, y] = engine.absolutePosition(found);
    out = std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(scene.objects[found].w) + " " +
          std::to_string(scene.objects[found].h);
    return out.c_str();
}
EMSCRIPTEN_KEEPALIVE int torii_is_visible(const char* ref) {
    if (!torii::running) return 0;
    int o = torii::objectOf(torii::running->engine(), ref);
    return o >= 0 && torii::running->engine().isVisible(o);
}
EMSCRIPTEN_KEEPALIVE unsigned torii_frames_drawn() { return torii::running ? torii::running->frames() : 0; }

}  // extern "C"

// The page starts the game once the pack has arrived (torii_start).
int main() { return 0; }
