// The game as a window or a page runs it, apart from the window: the
// player's presses stamped with the host's clock, game time brought up to
// each press before it is handled, and the notices that tell the player
// about their saved game. A host turns its events into these calls and
// draws what view() and revealing() say; a test drives the same calls with
// a clock of its own.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <string>

#include "hosts/common/album.h"
#include "hosts/common/notice.h"
#include "hosts/common/presses.h"
#include "hosts/common/session.h"

namespace torii {

class LiveGame {
public:
    // `now` is the host's clock, in seconds, at the moment the game is built.
    LiveGame(Session& session, double now);

    // Lines for --verbose: where each tap went ("tap 750 1670: StaIma").
    std::function<void(const std::string&)> onTapLine;

    // Game time runs up to the host moment `at`. A stall, when the host could
    // not run while something was due (a dragged window, a slow disk), is not
    // played as game time: time runs at most a quarter of a second past the
    // moment anything was due. Waiting with nothing due at all is game time
    // in full. Moments before the last one count as the last one.
    void advanceTo(double at);
    // Seconds from `now` until the game, the services or a press held still
    // need the host again, or -1 when only an event can change anything.
    double untilDue(double now) const;
    // Host time up to AT passes without game time: the host is not playing
    // yet (a page still loading what its title shows).
    void skipTo(double at) { last_ = std::max(last_, at); }
    // No game time passes while paused (the app in the background).
    void setPaused(bool paused, double at);
    bool paused() const { return paused_; }

    // The player's input, in canvas units, stamped with the host's clock.
    // Each first brings game time up to its moment.
    void press(float x, float y, double at);
    void move(float x, float y, double at);
    void release(double at);
    // The press ends without a tap: the system took the finger (a browser's
    // pointercancel, when it scrolls or zooms instead).
    void cancel(double at);
    void setRevealKey(bool down) { revealKey_ = down; }  // Space, held

    // What the screen shows: the services' screen, or else the first notice.
    ServiceView view() const;
    // The places to tap are shown (a press held still, or the reveal key).
    bool revealing(double now) const;
    // A finger or the mouse button is down: what it becomes (a tap, a hold)
    // is to be seen to at its moment.
    bool pressing() const { return presses_.pressed(); }

    // Tells the player; the same notice twice in a row is told once.
    void tell(Notice notice);
    bool telling() const { return !notices_.empty(); }

    Session& session() { return session_; }

    // The camera and the album, when the host keeps photos. CAPTURE draws
    // the canvas as a photo keeps it; SHUTTER plays the camera's cue.
    void keepPhotos(Album& album, std::function<std::shared_ptr<const ScreenPixels>()> capture,
                    std::function<void()> shutter);
    // The camera takes a photo now: it is shown, no timed chain runs, no
    // cover, screen or notice lies over it.
    bool cameraOffered() const;
    // Takes a photo if the camera is offered; false when it is not.
    bool takePhoto();

private:
    void tapAt(float x, float y);
    void line(float x, float y, const std::string& what);

    Session& session_;
    double last_;       // the host moment game time has reached
    double carry_ = 0;  // ticks not yet handed to the engine
    bool paused_ = false, revealKey_ = false;
    bool moving_ = false;  // the last advance changed the picture: something animates
    PressTracker presses_;
    bool pressOnNotice_ = false;
    int dragging_ = -1;  // the slider the press holds
    std::deque<Notice> notices_;
    Album* album_ = nullptr;
    std::function<std::shared_ptr<const ScreenPixels>()> capture_;
    std::function<void()> shutter_;
    int camera_ = -1, albumButton_ = -1;
    bool pressOnCamera_ = false, pressOnAlbum_ = false, pressOnAlbumButton_ = false;
    double shotAt_ = -1;  // when the last photo was taken, for the flash
};

}  // namespace torii
