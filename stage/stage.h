// The platform operations the game calls. Each component gets its own Stage,
// bound to it: cues play on that component's audio source and scheduled steps
// run on that component.
#pragma once

#include <string_view>

#include "stage/handles.h"
#include "stage/save_store.h"
#include "stage/services.h"

namespace torii {

struct Notification;

class Stage {
public:
    virtual ~Stage() = default;

    // Every step. A hidden object and everything under it is not drawn, takes
    // no taps, and its components get no per-frame call. Setting the state an
    // object already has changes nothing. Visible from the next drawn frame.
    virtual void setShown(StageObject object, bool shown) = 0;
    // Whether the object itself is shown (its parents aside).
    virtual bool isShown(StageObject object) const = 0;

    // Navigation and story steps: moves the object relative to its parent at
    // once, without animation.
    virtual void setPanelPosition(StageObject object, float x, float y) = 0;

    // Locks: replaces the picture shown on the object.
    virtual void setPicture(StageObject object, Picture picture) = 0;

    // Hints: replaces the whole text. A key of the scene's texts shows that
    // text in the language chosen, and follows a change of language; any
    // other text is shown as it is.
    virtual void setText(TextBox box, std::string_view text) = 0;

    // Every step: fire and forget; cues overlap each other and the music.
    virtual void playCue(SoundClip clip) = 0;

    // Every timed sequence: runs this component's step of that exact name
    // once, in the first frame whose game time has reached now + seconds.
    // Each call is its own run. Nothing cancels it; it dies with the component.
    virtual void scheduleStep(std::string_view step, double seconds) = 0;

    // Return to the title: after the current step, every component (except
    // those on objects that survive reloads) is destroyed with its pending
    // steps and the named scene is built anew. The save store is untouched.
    virtual void reloadScene(std::string_view scene) = 0;

    // Diagnostics: one line to the debug log; no effect on play.
    virtual void debugLine(std::string_view text) = 0;
    virtual void debugWarning(std::string_view text) = 0;

    // Sound option: an exposed parameter of the music mixer.
    virtual void setMixerParameter(std::string_view name, float value) = 0;

    // Language option: every text and picture with words is shown at once in
    // the next of the scene's languages (after the last, the first again).
    // A setting like the mixer's: reloads and restarts keep it.
    virtual void switchLanguage() = 0;

    // Fading overlays: the colour of the image on this component's own object.
    // Channels are 0..1; an alpha of 1 or more draws fully opaque.
    virtual Colour readImageColour() = 0;
    virtual void setImageColour(Colour colour) = 0;

    // Banners: this component's object (and the component) outlives
    // reloadScene from now on.
    virtual void keepAcrossReloads() = 0;

    // Advertising notifications: runs the scene's receivers of a
    // notification field of this component, in order, on the frame loop.
    virtual void raise(const Notification& notification) = 0;

    virtual SaveStore& store() = 0;
    virtual Services& services() = 0;
};

}  // namespace torii
