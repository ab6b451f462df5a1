// The navigation component: one button handler per wall, driven by the wall
// table.
#pragma once

#include "stage/component.h"
#include "walls/overlay_buttons.h"

namespace torii::walls {

class Move final : public Component {
public:
    static constexpr std::string_view kTypeName = "move";
    static ComponentType type();

    StageObject panelWalls;
    SoundClip se, se1;
#define TORII_MEMBER(name) StageObject name;
    TORII_OVERLAY_BUTTONS(TORII_MEMBER)
#undef TORII_MEMBER

private:
    static void handler(Component& self, std::size_t wall);
    static void displayWall(Component& self, std::size_t wall);
    StageObject& button(Button b);
};

}  // namespace torii::walls
