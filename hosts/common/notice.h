// A notice: what the player must know about their saved game, drawn over the
// game as a screen of the same parts as the services' screens, so that the
// window, the screenshots and the web page draw it alike.
#pragma once

#include <string>

#include "services/simulated_services.h"

namespace torii {

// Something the player must know, drawn over the game until tapped away.
struct Notice {
    std::string heading;  // a few words, in the game's language
    std::string detail;   // what happened, for the player to act on
    bool operator==(const Notice&) const = default;
};

// The notice as a screen of boxes, labels and its one control ("close"),
// drawn like the services' screens by every host.
ServiceScreen noticeScreen(const Notice& notice);

}  // namespace torii
