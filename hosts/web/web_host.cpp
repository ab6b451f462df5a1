// The web host: the engine in a browser page. The page's script (web.js)
// fetches the scene's pack, hands it in, and calls a frame on every
// animation frame; pointer events arrive as presses, moves and releases in
// the canvas element's pixels. The game runs as in the window (a Session,
// LiveGame's presses and clock, the screen as render/compose.h lays it out);
// drawing, sound and storage go out through the small JavaScript library
// torii_lib.js. Like the desktop host it knows nothing of the story.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/line_breaks.h"
#include "engine/scene_pack.h"
#include "engine/text_lines.h"
#include "hosts/common/live_game.h"
#include "hosts/common/music.h"
#include "hosts/common/notice.h"
#include "hosts/common/session.h"
#include "hosts/common/settings.h"
#include "render/compose.h"
#include "render/foresight.h"
#include "services/screen_layout.h"

extern "C" {
// torii_lib.js
void torii_js_scene(const char* name, const char* pictures);  // pictures: paths, one a line
char* torii_js_store_all();                                   // "key=value" lines of the saved keys, malloc'd
void torii_js_store_set(const char* key, int value);
void torii_js_store_remove(const char* key);
void torii_js_store_set_aside(const char* why);  // the saved keys are damaged: keep them apart, start afresh
char* torii_js_settings();                       // the settings' text, kept apart from the saved keys, malloc'd
void torii_js_keep_settings(const char* text);
int torii_js_redraw_wanted();      // a picture or the font arrived since the last frame
int torii_js_opaque(int picture);  // the picture has arrived and covers all of its box
void torii_js_look_ahead();        // the screen changed: look one tap ahead when the page is idle
// The language now shown, and the pictures it may draw (paths, one a line):
// those the page keeps for play without a network.
void torii_js_language(const char* code, const char* pictures);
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
void torii_js_clip(int on);  // 1: what follows is drawn inside the canvas only; 0: anywhere again
void torii_js_outline(double x, double y, double w, double h, unsigned rgb, double alpha, double radius, double width);
void torii_js_image(int image, double x, double y, double w, double h);  // an image the page keeps, fitted
void torii_js_end();
void torii_js_cue(const char* sound);
void torii_js_music(const char* sound, double volume);  // empty: none
void torii_js_log(int warning, const char* line);
// The photos (hosts/common/album.h), as images the page keeps and numbers:
// taken from the canvas as last drawn (the part at X Y W H in canvas units),
// at most MAX_WIDTH pixels wide; made smaller; compressed and kept in the
// browser's storage when the page is idle; read again. Each image is the
// page's until released.
int torii_js_photo_take(double x, double y, double w, double h, int maxWidth);
int torii_js_image_width(int image);
int torii_js_image_height(int image);
int torii_js_image_scaled(int image, int width, int height);
void torii_js_image_release(int image);
char* torii_js_photos_stored();  // "NAME WIDTH HEIGHT" lines, 0 0 for one that does not decode; malloc'd
int torii_js_photo_thumb(const char* name, int width, int height);
void torii_js_photo_keep(const char* name, int image);
int torii_js_photo_open(const char* name);  // drawn once read and decoded
void torii_js_photo_remove(const char* name);
}

namespace torii {
namespace {

// A text the page handed over in memory it allocated, taken and freed.
std::string takeText(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// The lines of a text the page handed over, one a line.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> out;
    for (std::string_view line; nextLine(text, line);) out.emplace_back(line);
    return out;
}

// The player's keys in the browser's storage, each written the moment it is
// saved. Entries that do not read as a save are treated as a damaged save
// file is on the desktop: kept aside, and the game starts with none.
class WebStore final : public SaveStore {
public:
    // Whether what was stored had to be set aside, which the player is told.
    bool setAside() const { return setAside_; }

    WebStore() {
        std::string problem;
        for (const std::string& line : linesOf(takeText(torii_js_store_all()))) {
            if (!problem.empty()) break;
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

unsigned rgbOf(const Colour& c) {
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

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

// The page wraps texts where the game's line breaking allows, as pango does.
void drawText(const std::string& value, const CanvasRect& r, double size, unsigned rgb, double alpha,
              TextDesc::Align align, bool bold, bool middle) {
    torii_js_text(markLineBreaks(value).c_str(), r.x, r.y, r.w, r.h, size, rgb, alpha, static_cast<int>(align), bold,
                  middle);
}

// The settings in the browser's storage, under a name of their own beside the
// saved keys: a new game's delete never reaches them.
class WebSettings final : public SettingsStore {
public:
    std::string load(std::string&) override { return takeText(torii_js_settings()); }
    std::string keep(std::string_view text) override {
        torii_js_keep_settings(std::string(text).c_str());
        return {};
    }
};

// An image the page keeps, as the album holds pictures: released with the
// last copy of it.
std::shared_ptr<const ScreenPixels> pageImage(int image, int width, int height) {
    if (image < 0) return nullptr;
    auto* p = new ScreenPixels;
    p->width = width;
    p->height = height;
    p->image = image;
    return std::shared_ptr<const ScreenPixels>(p, [](const ScreenPixels* q) {
        torii_js_image_release(q->image);
        delete q;
    });
}

// The photos in the browser's storage (IndexedDB, where the page keeps
// them compressed), read by the page before the game starts; kept and
// removed by the page when it is idle, so neither holds a frame up. What
// goes wrong there comes back through torii_photo_problem.
class PagePhotoStore final : public PhotoStore {
public:
    std::vector<Stored> load(std::vector<std::string>&) override {
        std::vector<Stored> out;
        for (const std::string& line : linesOf(takeText(torii_js_photos_stored()))) {
            // NAME WIDTH HEIGHT
            std::size_t a = line.find(' '), b = a == std::string::npos ? a : line.find(' ', a + 1);
            if (b == std::string::npos) continue;
            std::string name = line.substr(0, a);
            int w = 0, h = 0;
            std::from_chars(line.data() + a + 1, line.data() + b, w);
            std::from_chars(line.data() + b + 1, line.data() + line.size(), h);
            Stored s{name, nullptr};
            if (w > 0 && h > 0) {
                sizes_[name] = {w, h};
                auto [tw, th] = thumbSize(w, h);
                s.thumb = pageImage(torii_js_photo_thumb(name.c_str(), tw, th), tw, th);
            }
            out.push_back(std::move(s));
        }
        return out;
    }
    std::shared_ptr<const ScreenPixels> thumb(const ScreenPixels& picture) override {
        auto [tw, th] = thumbSize(picture.width, picture.height);
        return pageImage(torii_js_image_scaled(picture.image, tw, th), tw, th);
    }
    std::string keep(const std::string& name, const ScreenPixels& picture) override {
        sizes_[name] = {picture.width, picture.height};
        torii_js_photo_keep(name.c_str(), picture.image);
        return {};
    }
    std::shared_ptr<const ScreenPixels> picture(const std::string& name) override {
        auto it = sizes_.find(name);
        if (it == sizes_.end()) return nullptr;
        return pageImage(torii_js_photo_open(name.c_str()), it->second.first, it->second.second);
    }
    std::string remove(const std::string& name) override {
        sizes_.erase(name);
        torii_js_photo_remove(name.c_str());
        return {};
    }

private:
    static std::pair<int, int> thumbSize(int w, int h) {
        int tw = std::min(kThumbWidth, w);
        return {tw, std::max(1, int(std::lround(double(h) * tw / std::max(1, w))))};
    }
    std::map<std::string, std::pair<int, int>> sizes_;
};

// The screen's parts (render/compose.h) on the page's canvas, in canvas units:
// the page turns them into its pixels by the layout given at the start.
class CanvasSink final : public ScreenSink {
public:
    void canvas(const std::vector<DrawItem>& items) override {
        std::vector<char> shown = shownItems(items);
        for (std::size_t k = 0; k < items.size(); ++k) {
            const DrawItem& it = items[k];
            if (!shown[k]) continue;
            double alpha = std::clamp(static_cast<double>(it.colour.a), 0.0, 1.0);
            if (it.filled)
                torii_js_rect(it.x, it.y, it.w, it.h, rgbOf(it.colour), alpha, 0);
            else if (it.picture >= 0)
                torii_js_picture(it.picture, it.x, it.y, it.w, it.h, alpha);
            if (it.text && it.textValue && !it.textValue->empty())
                drawText(*it.textValue, {it.x, it.y, it.w, it.h}, it.text->size, rgbOf(it.text->colour),
                         alpha * std::min(1.f, it.text->colour.a), it.text->align, it.text->bold,
                         it.text->valign == TextDesc::VAlign::Middle);
        }
    }
    void clipToCanvas() override { torii_js_clip(1); }
    void unclip() override { torii_js_clip(0); }
    void box(const CanvasRect& r, unsigned rgb, double alpha, double radius) override {
        torii_js_rect(r.x, r.y, r.w, r.h, rgb, alpha, radius);
    }
    void outline(const CanvasRect& r, unsigned rgb, double alpha, double radius, double width) override {
        torii_js_outline(r.x, r.y, r.w, r.h, rgb, alpha, radius, width);
    }
    void picture(const ServicePicture& p) override {
        if (p.pixels && p.pixels->image >= 0) torii_js_image(p.pixels->image, p.x, p.y, p.w, p.h);
    }
    void text(const std::string& value, const CanvasRect& r, double size, unsigned rgb, bool bold,
              TextDesc::Align align, bool middle) override {
        drawText(value, r, size, rgb, 1, align, bold, middle);
    }
};

// What the player is told when the saved game could not be read, drawn as
// the window draws its notices, gone at a tap.
const Notice kSetAside{notices::kUnreadable, notices::kSetAside};

double seconds(double ms) { return ms / 1000; }

EngineEvents pageEvents() {
    EngineEvents e;
    e.cue = [](const CueEvent& c) { torii_js_cue(c.sound.c_str()); };
    e.log = [](LogLevel level, std::string_view line) {
        torii_js_log(level == LogLevel::Warning, std::string(line).c_str());
    };
    e.fault = [](std::string_view f) { torii_js_log(1, ("game fault: " + std::string(f)).c_str()); };
    return e;
}

// The game on the page: a Session as the window holds one, and LiveGame
// between the page's events and its animation frames. Times are the page's
// clock (performance.now(), which stamps the events too), in milliseconds.
class WebGame {
public:
    explicit WebGame(std::shared_ptr<const SceneDesc> scene)
        : scene_(std::move(scene)),
          session_(scene_, saveWithPhotos_, pageEvents()),
          game_(session_, seconds(emscripten_get_now())) {
        // Every service acts by itself as on a phone.
        session_.simulator().setBehaviour(ServiceBehaviour::playing());
        if (!language_.problem().empty()) torii_js_log(1, language_.problem().c_str());
        language_.start(session_.engine(), {});  // the player's choice, until the page says what the browser asks for
        session_.engine().build();
        if (store_.setAside()) game_.tell(kSetAside);
        camera_ = scene_->camera.empty() ? -1 : session_.engine().findObject(scene_->camera);
        game_.keepPhotos(
            album_, [this] { return photo(); },
            [this] {
                if (!scene_->shutter.empty()) torii_js_cue(scene_->shutter.c_str());
            });
        if (std::vector<std::string> damaged = album_.reload(); !damaged.empty()) {
            for (const std::string& p : damaged) torii_js_log(1, p.c_str());
            game_.tell({notices::kPhotosUnreadable, damaged.front()});
        }
    }

    // PLAYING: the title is up and the page in view; before, no game time passes.
    void frame(double width, double height, double now, bool playing) {
        if (playing)
            game_.advanceTo(seconds(now));
        else
            game_.skipTo(seconds(now));
        keepLanguage();
        followMusic();
        if (session_.engine().language() != toldLanguage_) tellLanguage();
        ServiceView shown = game_.view();
        bool reveal = game_.revealing(seconds(now));
        bool redraw = torii_js_redraw_wanted() != 0;
        const Engine& engine = session_.engine();
        if (!redraw && drawn_ == engine.revision() && drawnView_ == shown && drawnReveal_ == reveal &&
            width == drawnW_ && height == drawnH_) {
            keepPhotos();  // once the flash is over and nothing is left to draw
            return;
        }
        layout_ = layoutScreen(width, height, shown);
        torii_js_begin(layout_.ox, layout_.oy, layout_.scale);
        CanvasSink sink;
        composeScreen(sink, engine.drawList(), shown, layout_,
                      reveal ? tappablePlaces(engine) : std::vector<CanvasRect>{});
        torii_js_end();
        if (drawn_ != engine.revision()) torii_js_look_ahead();
        drawn_ = engine.revision();
        drawnView_ = shown;
        drawnReveal_ = reveal;
        drawnW_ = width;
        drawnH_ = height;
        ++frames_;
    }

    // Where, in the canvas element's pixels, and when.
    void press(double px, double py, double now) {
        game_.press(float(layout_.canvasX(px)), float(layout_.canvasY(py)), seconds(now));
    }
    void move(double px, double py, double now) {
        game_.move(float(layout_.canvasX(px)), float(layout_.canvasY(py)), seconds(now));
    }
    void release(double now) {
        game_.release(seconds(now));
        keepLanguage();  // the page may be closed before the next frame
    }
    void cancel(double now) { game_.cancel(seconds(now)); }
    void pause(bool paused, double now) { game_.setPaused(paused, seconds(now)); }
    // The browser's languages, most wanted first: the first the game speaks,
    // unless the player chose one at an earlier visit.
    void systemLanguages(const std::vector<std::string>& codes) { language_.start(session_.engine(), codes); }
    unsigned frames() const { return frames_; }
    bool notice() const { return game_.telling(); }
    // What went wrong where the page keeps the photos, told as the window tells it.
    void photoProblem(const std::string& problem) { game_.tell({notices::kPhotoNotKept, problem}); }
    // For the page's test: what the screen over the game is, and the photos kept.
    ServiceView view() const { return game_.view(); }
    std::size_t photos() const { return album_.size(); }
    bool cameraOffered() const { return game_.cameraOffered(); }

    // Hands the page the pictures of the screens one tap away, at their
    // places; the twin that finds them is made the first time it is asked.
    void lookAhead() {
        if (!foresight_) foresight_ = std::make_unique<Foresight>(scene_, gameRegistry());
        for (const std::vector<DrawItem>& screen : foresight_->next(session_.engine(), store_)) {
            std::vector<char> shown = shownItems(screen);
            for (std::size_t k = 0; k < screen.size(); ++k)
                if (shown[k] && !screen[k].filled && screen[k].picture >= 0)
                    torii_js_ahead(screen[k].picture, screen[k].x, screen[k].y, screen[k].w, screen[k].h);
        }
    }
    const Engine& engine() { return session_.engine(); }

private:
    // The canvas as the player sees it, without the bar: what the last frame drew.
    std::shared_ptr<const ScreenPixels> photo() {
        CanvasRect f = photoFrame(session_.engine(), camera_);
        int image = torii_js_photo_take(f.x, f.y, f.w, f.h, kPhotoWidth);
        return pageImage(image, torii_js_image_width(image), torii_js_image_height(image));
    }
    void keepPhotos() {
        std::vector<std::string> problems = album_.writePending();
        for (const std::string& p : problems) torii_js_log(1, p.c_str());
        if (!problems.empty()) photoProblem(problems.front());
    }

    void keepLanguage() {
        if (std::string problem = language_.follow(session_.engine()); !problem.empty())
            torii_js_log(1, problem.c_str());
    }

    void tellLanguage() {
        toldLanguage_ = session_.engine().language();
        std::string pictures;
        for (int p : session_.engine().languagePictures())
            pictures += scene_->pictures[static_cast<std::size_t>(p)] + "\n";
        torii_js_language(toldLanguage_.c_str(), pictures.c_str());
    }

    void followMusic() {
        Music want = musicOf(session_.engine());
        if (want == music_) return;
        music_ = want;
        torii_js_music(music_.sound.c_str(), music_.volume);
    }

    std::shared_ptr<const SceneDesc> scene_;
    WebStore store_;
    WebSettings settings_;
    LanguageSetting language_{settings_};
    PagePhotoStore photoStore_;
    Album album_{photoStore_};
    SaveWithPhotos saveWithPhotos_{store_, album_};  // a new game's yes takes the photos too
    Session session_;
    LiveGame game_;
    int camera_ = -1;

    ScreenLayout layout_;
    Music music_{"\n", -1};  // none asked for yet
    std::string toldLanguage_ = "\n";
    std::uint64_t drawn_ = ~std::uint64_t{0};
    ServiceView drawnView_;
    bool drawnReveal_ = false;
    double drawnW_ = -1, drawnH_ = -1;
    unsigned frames_ = 0;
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
    LoadResult r = readPack(std::string_view(bytes, static_cast<std::size_t>(size)),
                            std::string(folder) + "/scene.pack", folder, gameRegistry());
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

// One animation frame: the canvas element's size in device pixels, the
// page's clock (performance.now()), and whether the game plays (its title is
// up): before, no game time passes.
EMSCRIPTEN_KEEPALIVE void torii_frame(double width, double height, double now, int playing) {
    if (torii::running) torii::running->frame(width, height, now, playing != 0);
}
// The pointer's events: where in the canvas element's pixels, and their time stamps.
EMSCRIPTEN_KEEPALIVE void torii_press(double x, double y, double now) {
    if (torii::running) torii::running->press(x, y, now);
}
EMSCRIPTEN_KEEPALIVE void torii_move(double x, double y, double now) {
    if (torii::running) torii::running->move(x, y, now);
}
EMSCRIPTEN_KEEPALIVE void torii_release(double now) {
    if (torii::running) torii::running->release(now);
}
EMSCRIPTEN_KEEPALIVE void torii_cancel(double now) {
    if (torii::running) torii::running->cancel(now);
}
EMSCRIPTEN_KEEPALIVE void torii_pause(int paused, double now) {
    if (torii::running) torii::running->pause(paused != 0, now);
}
// The page is idle after the screen changed: the pictures one tap away.
EMSCRIPTEN_KEEPALIVE void torii_look_ahead() {
    if (torii::running) torii::running->lookAhead();
}
// The languages the browser asks for, as codes, one a line, most wanted first.
EMSCRIPTEN_KEEPALIVE void torii_system_languages(const char* codes) {
    if (!torii::running) return;
    torii::running->systemLanguages(torii::linesOf(codes));
}
// Whether the notice of a damaged save is up, for the page's test.
EMSCRIPTEN_KEEPALIVE int torii_notice_shown() { return torii::running && torii::running->notice() ? 1 : 0; }
// The page could not keep or remove a photo: what went wrong, for the player.
EMSCRIPTEN_KEEPALIVE void torii_photo_problem(const char* problem) {
    if (torii::running) torii::running->photoProblem(problem);
}
// For the page's test: the photos the album holds.
EMSCRIPTEN_KEEPALIVE int torii_photos() { return torii::running ? int(torii::running->photos()) : 0; }
// For the page's test: whether a tap on the camera takes a photo now.
EMSCRIPTEN_KEEPALIVE int torii_camera_offered() { return torii::running && torii::running->cameraOffered() ? 1 : 0; }
// For the page's test: the kind of screen over the game ("none", "album" ...).
EMSCRIPTEN_KEEPALIVE const char* torii_screen() {
    return torii::running ? torii::kindName(torii::running->view().screen.kind) : "none";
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
// For the page's test: where the screen over the game shows the control NAME,
// or its picture N for "photoN" (the album's, newest first), as torii_place
// says a place; empty when it shows none.
EMSCRIPTEN_KEEPALIVE const char* torii_screen_place(const char* name) {
    static std::string out;
    out.clear();
    if (!torii::running) return "";
    torii::ServiceScreen screen = torii::running->view().screen;
    std::string n = name;
    auto say = [](float x, float y, float w, float h) {
        out = std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
    };
    for (const torii::ServiceControl& c : screen.controls)
        if (c.name == n) say(c.x, c.y, c.w, c.h);
    if (out.empty() && n.rfind("photo", 0) == 0) {
        std::size_t k = std::strtoul(n.c_str() + 5, nullptr, 10);
        if (k >= 1 && k <= screen.pictures.size()) {
            const torii::ServicePicture& p = screen.pictures[k - 1];
            say(p.x, p.y, p.w, p.h);
        }
    }
    return out.c_str();
}
EMSCRIPTEN_KEEPALIVE unsigned torii_frames_drawn() { return torii::running ? torii::running->frames() : 0; }

}  // extern "C"

// The page starts the game once the pack has arrived (torii_start).
int main() { return 0; }
