// A finger or the mouse on the canvas, as the player means it: a quick press
// and release is a tap; a press held still is a hold (which shows what can
// be tapped and taps nothing); a press that slides away before it lifts is a
// swipe and taps nothing. Times are the host's, in seconds, as the events
// were stamped, so a slow pass of the host never turns a hold into a tap.
#pragma once

#include <algorithm>
#include <optional>

namespace torii {

struct CanvasPoint {
    float x, y;
};

class PressTracker {
public:
    static constexpr double kHoldSeconds = 0.45;
    // How far a finger may drift and still tap, in canvas units (about 10
    // points on a phone 390 points wide, 1500 units across).
    static constexpr float kSlop = 40;

    void press(float x, float y, double at) { press_ = Press{x, y, at, false, false}; }
    void move(float x, float y) {
        if (!press_) return;
        float dx = x - press_->x, dy = y - press_->y;
        if (dx * dx + dy * dy > kSlop * kSlop) press_->swiped = true;
    }
    // Where the press taps, if it was a tap.
    std::optional<CanvasPoint> release(double at) {
        std::optional<CanvasPoint> tap;
        if (press_ && !press_->swiped && at - press_->at < kHoldSeconds) tap = CanvasPoint{press_->x, press_->y};
        press_.reset();
        return tap;
    }
    void cancel() { press_.reset(); }

    bool pressed() const { return press_.has_value(); }
    bool holding(double now) const { return press_ && !press_->swiped && now - press_->at >= kHoldSeconds; }
    // The host has brought the game up to `at`: a hold begun by then has been
    // seen to (what it shows is drawn, what it opens is open).
    void reached(double at) {
        if (holding(at)) press_->seen = true;
    }
    // Seconds from `now` until the host is wanted for the hold: until the
    // press becomes one; 0 once it is one the host has not yet reached,
    // however late that is noticed; -1 when none will come or it was seen to.
    double untilHold(double now) const {
        if (!press_ || press_->swiped || press_->seen) return -1;
        return std::max(0.0, press_->at + kHoldSeconds - now);
    }

private:
    struct Press {
        float x, y;
        double at;
        bool swiped;
        bool seen;  // the host has been there since it became a hold
    };
    std::optional<Press> press_;
};

}  // namespace torii
