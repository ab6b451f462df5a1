// The music volume, the language and the fading overlay.
#include "game/shell_components.h"

namespace torii::game {

ComponentType SoundOption::type() {
    return ComponentType(kTypeName, of<SoundOption>(), {field<&SoundOption::audioMixer>("audioMixer")}, {},
                         {valueStep<&SoundOption::SetBGM>("SetBGM")});
}

ComponentType LanguageOption::type() {
    return ComponentType(kTypeName, of<LanguageOption>(), {},
                         {step<&LanguageOption::SwitchLanguage>("SwitchLanguage")});
}

// Replaces whatever red, green and blue held with the image's own colour; the image's alpha is not
// taken over, since alfa decides it.
void Fade::started() {
    Colour c = stage().readImageColour();
    red = c.r;
    green = c.g;
    blue = c.b;
}

void Fade::frame() {
    stage().setImageColour({red, green, blue, alfa});
    // Added after drawing: from alfa 0 at speed 0.03 the frames draw 0, 0.03, 0.06, passing 1 on
    // the 35th. The step is per frame, so a higher frame rate fades faster.
    alfa += speed;
}

ComponentType Fade::type() {
    return ComponentType(kTypeName, of<Fade>(),
                         {field<&Fade::alfa>("alfa"), field<&Fade::speed>("speed"), field<&Fade::red>("red"),
                          field<&Fade::green>("green"), field<&Fade::blue>("blue")},
                         {});
}

}  // namespace torii::game
