// The game between a host's events and its frames.
#include "hosts/common/live_game.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace torii {

// Runs a session on the host's clock and sorts presses between the game and the screens laid over
// it. Each input event first brings time up to its own moment through advanceTo(), which turns
// seconds into ticks for the services and the engine. A press records which layer it landed on,
// and the release acts on that layer. untilDue() tells the host how long it may sleep, while
// view() picks the one screen to lay over the game; both work from the same last_, the time
// reached so far.
LiveGame::LiveGame(Session& session, double now) : session_(session), last_(now) {}

void LiveGame::keepPhotos(Album& album, std::function<std::shared_ptr<const ScreenPixels>()> capture,
                          std::function<void()> shutter) {
    // Looks the camera and the album button up by name once; -1 stands for a scene without one and
    // switches that part off.
    album_ = &album;
    capture_ = std::move(capture);
    shutter_ = std::move(shutter);
    const std::string& name = session_.engine().scene().camera;
    camera_ = name.empty() ? -1 : session_.engine().findObject(name);
    const std::string& button = session_.engine().scene().album;
    albumButton_ = button.empty() ? -1 : session_.engine().findObject(button);
}

bool cameraOffered(const Engine& engine, int camera) {
    if (camera < 0 || !engine.isVisible(camera)) return false;
    // Something due is a timed chain on its way: a photo now would catch it
    // half-way, and the game's own taps are held back meanwhile.
    if (engine.untilNextStep() >= 0) return false;
    auto [x, y] = engine.absolutePosition(camera);
    const ObjectDesc& d = engine.scene().objects[camera];
    // Tests the camera's centre, so an object lying over that point withholds the camera even
    // though it is visible.
    return engine.hitTest(x + d.w / 2, y + d.h / 2) == camera;
}

// Adds the host's own layers to the scene's test: no photo while the album, a notice or a service
// screen is up.
bool LiveGame::cameraOffered() const {
    if (!album_ || album_->showing() || telling()) return false;
    if (session_.simulator().view().screen.kind != ServiceScreen::Kind::None) return false;
    return torii::cameraOffered(session_.engine(), camera_);
}

bool LiveGame::takePhoto() {
    if (!cameraOffered()) return false;
    album_->take(capture_());
    // Starts the flash that view() fades. If the full album asks its question instead, that screen
    // goes before the flash.
    shotAt_ = last_;
    if (shutter_) shutter_();
    return true;
}

void LiveGame::advanceTo(double at) {
    if (pressOnCamera_ && presses_.holding(at)) {  // a long press on the camera opens the album
        presses_.cancel();
        // Cleared so that the album opens once per press, and the release does not take a photo as
        // well.
        pressOnCamera_ = false;
        album_->open();
        line(0, 0, "album");
    }
    // Whatever else woke the host, a hold begun by now is seen to now; until
    // then it keeps the host awake (untilDue), so that a pass which outlasts
    // the moment does not leave it for the next event.
    presses_.reached(at);
    // A time equal to or before last_ changes nothing, so late or repeated events cannot run the
    // game backwards.
    if (!(at > last_)) return;
    double elapsed = at - last_;
    // Moved on even when paused, so the paused stretch is dropped rather than paid out later.
    last_ = at;
    if (paused_) return;
    Engine& engine = session_.engine();
    ServiceSimulator& services = session_.simulator();
    // What was due when the host last ran decides how much of a long gap
    // is game time.
    double due = -1;
    auto soonest = [&](double s) {
        if (s >= 0 && (due < 0 || s < due)) due = s;
    };
    if (Ticks step = engine.untilNextStep(); step >= 0)
        soonest(std::max(0.0, (double(step) - carry_) / kTicksPerSecond));
    soonest(services.untilNextEvent());
    if (moving_) soonest(0);
    // Limits a long sleep to what was awaited: with a step due in 2 s and a gap of 10 s, 2.05 s
    // count. At least 0.25 s is allowed, and with nothing due the whole gap counts.
    if (due >= 0) elapsed = std::min(elapsed, std::max(0.25, due + 0.05));

    // Whole ticks are spent and the fraction is saved: 0.4 left over plus 2.7 new gives 3 ticks
    // and keeps 0.1. Without this, frequent short calls would lose time.
    carry_ += elapsed * kTicksPerSecond;
    auto dt = static_cast<Ticks>(carry_);
    carry_ -= static_cast<double>(dt);
    if (dt == 0) return;
    std::uint64_t before = engine.revision();
    ServiceView shown = services.view();
    services.advance(double(dt) / kTicksPerSecond);
    engine.frame(dt);
    // A change in this pass asks for another frame soon; the first pass that changes nothing lets
    // the host sleep until something is due.
    moving_ = engine.revision() != before || services.view() != shown;
}

// Seconds from NOW until the host must run again, or -1 when nothing is awaited. It weighs the
// same sources as advanceTo(), and also the flash and a hold in progress.
double LiveGame::untilDue(double now) const {
    if (paused_) return -1;
    double due = -1;  // from last_
    auto soonest = [&](double s) {
        if (s >= 0 && (due < 0 || s < due)) due = s;
    };
    const Engine& engine = session_.engine();
    if (Ticks step = engine.untilNextStep(); step >= 0)
        soonest(std::max(0.0, (double(step) - carry_) / kTicksPerSecond));
    soonest(session_.simulator().untilNextEvent());
    // A frame's length rather than 0, so that movement does not keep the host spinning.
    if (moving_) soonest(1.0 / 60);
    if (shotAt_ >= 0 && last_ - shotAt_ < Album::kFlashSeconds) soonest(1.0 / 60);  // the flash fades
    // Converts from last_ to NOW: with last_ at 10, due 0.5 and NOW 10.2, 0.3 s remain. The hold
    // below is already counted from NOW.
    double until = due < 0 ? -1 : std::max(0.0, last_ + due - now);
    if (double hold = presses_.untilHold(now); hold >= 0 && (until < 0 || hold < until)) until = hold;
    return until;
}

void LiveGame::setPaused(bool paused, double at) {
    if (paused == paused_) return;
    if (paused) {
        // Before the flag is set, because advanceTo() gives the game no time once paused_ is true.
        advanceTo(at);
        paused_ = true;
    } else {
        last_ = std::max(last_, at);  // no game time passed meanwhile
        paused_ = false;
    }
    // A press or drag begun before the switch must not finish after it.
    presses_.cancel();
    dragging_ = -1;
    session_.engine().setPaused(paused);
}

// Asks the layers from the top down: services, notice, album, camera and album button, then the
// game. Most wait for the release, but the services and a slider act on the press itself.
void LiveGame::press(float x, float y, double at) {
    advanceTo(at);
    dragging_ = -1;
    pressOnNotice_ = false;
    if (session_.simulator().tap(x, y)) {  // an ad or the review dialog covers the game
        presses_.cancel();
        line(x, y, "services");
        return;
    }
    if (telling()) {
        pressOnNotice_ = true;
        presses_.press(x, y, at);
        return;
    }
    pressOnAlbum_ = album_ && album_->showing();
    Engine& engine = session_.engine();
    int hit = engine.hitTest(x, y);
    // A camera that is not offered gets no special press; the touch goes on as one for the game.
    pressOnCamera_ = !pressOnAlbum_ && camera_ >= 0 && hit == camera_ && cameraOffered();
    pressOnAlbumButton_ = album_ && !pressOnAlbum_ && albumButton_ >= 0 && hit == albumButton_;
    if (pressOnAlbum_ || pressOnCamera_ || pressOnAlbumButton_) {
        presses_.press(x, y, at);
        return;
    }
    if (hit >= 0 && engine.scene().objects[hit].slider) {
        tapAt(x, y);  // a slider moves at once and follows the finger
        return;
    }
    presses_.press(x, y, at);
}

void LiveGame::move(float x, float y, double at) {
    advanceTo(at);
    if (dragging_ >= 0) {
        // A drag stays with its slider wherever the finger goes, and only x counts.
        session_.engine().slideTo(dragging_, x);
        return;
    }
    presses_.move(x, y);
}

void LiveGame::release(double at) {
    advanceTo(at);
    dragging_ = -1;
    std::optional<CanvasPoint> tap = presses_.release(at);
    if (!tap) {
        // No tap came of this press, so the layers it marked are forgotten.
        pressOnCamera_ = pressOnAlbum_ = pressOnAlbumButton_ = false;
        return;
    }
    if (pressOnNotice_) {
        pressOnNotice_ = false;
        if (telling()) notices_.pop_front();
        line(tap->x, tap->y, "notice");
        return;
    }
    if (pressOnAlbum_) {
        pressOnAlbum_ = false;
        // Asked again, since the album may have been closed between press and release.
        if (album_->showing()) album_->tap(tap->x, tap->y);
        line(tap->x, tap->y, "album");
        return;
    }
    if (pressOnAlbumButton_) {
        pressOnAlbumButton_ = false;
        album_->open();
        line(tap->x, tap->y, "album");
        return;
    }
    if (pressOnCamera_) {
        pressOnCamera_ = false;
        // takePhoto() repeats the offer test, because time has moved on since the press; a refusal
        // is reported as "camera".
        line(tap->x, tap->y, takePhoto() ? "photo" : "camera");
        return;
    }
    tapAt(tap->x, tap->y);
}

void LiveGame::cancel(double at) {
    advanceTo(at);
    presses_.cancel();
    dragging_ = -1;
    pressOnNotice_ = pressOnCamera_ = pressOnAlbum_ = pressOnAlbumButton_ = false;
}

void LiveGame::tapAt(float x, float y) {
    Engine& engine = session_.engine();
    int hit = engine.tap(x, y);
    // Remembers a slider that was hit so that move() can drag it; anything else ends dragging.
    dragging_ = hit >= 0 && engine.scene().objects[hit].slider ? hit : -1;
    line(x, y, hit >= 0 ? engine.scene().objects[hit].name : std::string("nothing"));
}

void LiveGame::line(float x, float y, const std::string& what) {
    if (onTapLine) onTapLine("tap " + std::to_string(int(x)) + " " + std::to_string(int(y)) + ": " + what);
}

// One screen at a time, by rank: the services' own, then the oldest notice, the album, and last
// the flash.
ServiceView LiveGame::view() const {
    ServiceView v = session_.simulator().view();
    if (v.screen.kind != ServiceScreen::Kind::None) return v;
    if (telling()) {
        v.screen = noticeScreen(notices_.front(), session_.engine());
    } else if (album_ && album_->showing()) {
        v.screen = album_->screen(session_.engine().texts());
    } else if (shotAt_ >= 0 && last_ - shotAt_ < Album::kFlashSeconds) {
        v.screen.kind = ServiceScreen::Kind::Flash;
        // Fades evenly from 0.8 at the shot through 0.4 after 0.125 s to nothing at 0.25 s.
        v.screen.flash = float(0.8 * (1 - (last_ - shotAt_) / Album::kFlashSeconds));
    }
    return v;
}

// Holding or the key reveals only while no screen covers the game, and the camera's flash counts
// as one.
bool LiveGame::revealing(double now) const {
    return (presses_.holding(now) || revealKey_) && view().screen.kind == ServiceScreen::Kind::None;
}

void LiveGame::tell(Notice notice) {
    // Drops a notice equal to the last one queued. Only neighbours are compared, so A, B, A stays
    // three notices.
    if (!notices_.empty() && notices_.back() == notice) return;
    notices_.push_back(std::move(notice));
}

}  // namespace torii
