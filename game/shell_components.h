// The small components that serve the shell: the music volume, the language,
// and an overlay that fades in over its first frames.
#pragma once

#include <string>

#include "stage/component.h"

namespace torii::game {

// The music-volume control runs SetBGM with its value, passed on unchanged.
class SoundOption final : public Component {
public:
    static constexpr std::string_view kTypeName = "SoundOption";
    static ComponentType type();
    std::string audioMixer = "music";  // the mixer the music plays through; the engine has one
    void SetBGM(float volume) { stage().setMixerParameter("BGMVol", volume); }
};

// The menu's language button: every text and picture with words in the next
// of the scene's languages, at once.
class LanguageOption final : public Component {
public:
    static constexpr std::string_view kTypeName = "LanguageOption";
    static ComponentType type();
    void SwitchLanguage() { stage().switchLanguage(); }
};

// Fades its object's image in: every frame while shown it draws the image's
// own colour at alpha `alfa`, then adds `speed`. The alpha is never reset, so
// only the first showing fades; later ones are opaque from the first frame.
class Fade final : public Component {
public:
    static constexpr std::string_view kTypeName = "Fade";
    static ComponentType type();
    float alfa = 0, speed = 0.03f, red = 0, green = 0, blue = 0;  // the scene may give another speed
    void started() override;
    void frame() override;
};

}  // namespace torii::game
