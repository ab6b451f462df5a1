// A notice: what the player must know about their saved game, drawn over the
// game as a screen of the same parts as the services' screens, so that the
// window, the screenshots and the web page draw it alike.
#pragma once

#include <string>

#include "engine/engine.h"
#include "services/simulated_services.h"

namespace torii {

// Something the player must know, drawn over the game until tapped away.
struct Notice {
    std::string heading;  // a few words: a key of the scene's texts, shown in the language chosen
    std::string detail;   // what happened, for the player to act on
    bool operator==(const Notice&) const = default;
};

// The notice as a screen of boxes, labels and its one control ("close",
// labelled by the text "notice.close"), drawn like the services' screens by
// every host, its words in the language ENGINE shows.
ServiceScreen noticeScreen(const Notice& notice, const Engine& engine);

}  // namespace torii
