// Navigation: a handler moves the panel to its wall, sets the overlay buttons
// of that wall and plays its cue.
#include "walls/move.h"

#include "walls/show_wall.h"
#include "walls/walls.h"

namespace torii::walls {

namespace {
// Turns each row of the wall table into two steps that share one wall number: the handler moves
// the panel, sets the buttons and plays a cue, while displayWall only moves the panel. The member
// pointers follow the button list, so a button's enum value is its index here.
constexpr StageObject Move::*kButtonMembers[] = {
#define TORII_MEMBER(name) &Move::name,
    TORII_OVERLAY_BUTTONS(TORII_MEMBER)
#undef TORII_MEMBER
};
static_assert(std::size(kButtonMembers) == kButtonCount);
}  // namespace

StageObject& Move::button(Button b) { return this->*kButtonMembers[static_cast<int>(b)]; }

void Move::displayWall(Component& self, std::size_t wall) {
    auto& m = static_cast<Move&>(self);
    showWall(m.stage(), m.panelWalls, static_cast<int>(wall));
}

void Move::handler(Component& self, std::size_t wall) {
    auto& m = static_cast<Move&>(self);
    const Wall& w = kWalls[wall];
    displayWall(self, wall);
    // Buttons in neither set keep their state, so a row must hide whatever the neighbouring views
    // may have left on.
    for (int b = 0; b < kButtonCount; ++b) {
        if (contains(w.shows, Button(b))) m.show(m.button(Button(b)));
        if (contains(w.hides, Button(b))) m.hide(m.button(Button(b)));
    }
    m.cue(w.cue == Cue::Se ? m.se : m.se1);
}

ComponentType Move::type() {
    std::vector<FieldInfo> fields = {field<&Move::panelWalls>("panelWalls"), field<&Move::se>("se"),
                                     field<&Move::se1>("se1")};
#define TORII_FIELD(name) fields.push_back(field<&Move::name>(#name));
    TORII_OVERLAY_BUTTONS(TORII_FIELD)
#undef TORII_FIELD
    std::vector<StepInfo> steps;
    // 74 rows give 148 steps; the wall number stored with each one tells the shared functions
    // which row to use.
    for (const Wall& w : kWalls) {
        steps.push_back({w.handler, &Move::handler, static_cast<std::size_t>(w.number)});
        steps.push_back({displayWallName(w.number), &Move::displayWall, static_cast<std::size_t>(w.number)});
    }
    return ComponentType(kTypeName, of<Move>(), std::move(fields), std::move(steps));
}

}  // namespace torii::walls
