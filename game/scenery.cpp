// The closer look and the answer to a tap.
#include "game/scenery.h"

namespace torii::game {

ComponentType CloseLook::type() {
    return ComponentType(kTypeName, of<CloseLook>(),
                         {field<&CloseLook::view>("view"), field<&CloseLook::se>("se"), field<&CloseLook::se1>("se1")},
                         {step<&CloseLook::Open>("Open"), step<&CloseLook::Close>("Close")});
}

// Let has to keep the same string here as in Touch's schedule call, which names the delayed step
// by it. pending is not listed: it is a running count, not a setting.
ComponentType TapAnswer::type() {
    return ComponentType(kTypeName, of<TapAnswer>(),
                         {field<&TapAnswer::shownFor>("shownFor"), field<&TapAnswer::seconds>("seconds")},
                         {step<&TapAnswer::Touch>("Touch"), step<&TapAnswer::Let>("Let")});
}

}  // namespace torii::game
