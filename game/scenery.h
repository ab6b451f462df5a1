// Two small components of the scenery: a closer look one tap away, and a
// brief answer to a tap on something that does nothing else.
#pragma once

#include "stage/component.h"

namespace torii::game {

// A detail too small to read where it lies, shown large over its wall: a tap
// on the detail runs Open, a tap on the close look runs Close.
class CloseLook final : public Component {
public:
    static constexpr std::string_view kTypeName = "CloseLook";
    static ComponentType type();
    StageObject view;
    SoundClip se, se1;  // opening, closing
    void Open() {
        show(view);
        cue(se);
    }
    void Close() {
        hide(view);
        cue(se1);
    }
};

// A tap still shows that it landed where the story changes nothing, or where
// its own answer is too brief to be seen: the answer's picture for `seconds`.
// It plays nothing, so that what the tap already plays stays the one sound.
// Taps close together keep the picture up until the last one's time is over.
class TapAnswer final : public Component {
public:
    static constexpr std::string_view kTypeName = "TapAnswer";
    static ComponentType type();
    StageObject shownFor;
    float seconds = 0.4f;
    int pending = 0;
    void Touch() {
        ++pending;
        show(shownFor);
        schedule("Let", seconds);
    }
    void Let() {
        if (pending > 0 && --pending == 0) hide(shownFor);
    }
};

}  // namespace torii::game
