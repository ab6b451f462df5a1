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

// The texts the hosts' notices say, by their keys in the scene's tables.
namespace notices {
inline constexpr const char* kOpenElsewhere = "notice.openElsewhere";
inline constexpr const char* kUnreadable = "notice.unreadable";
inline constexpr const char* kNotSaved = "notice.notSaved";
inline constexpr const char* kSetAside = "notice.setAside";
inline constexpr const char* kPhotoNotKept = "notice.photoNotKept";
inline constexpr const char* kPhotosUnreadable = "notice.photosUnreadable";
inline constexpr const char* kClose = "notice.close";
inline constexpr const char* kAll[] = {kOpenElsewhere, kUnreadable,       kNotSaved, kSetAside,
                                       kPhotoNotKept,  kPhotosUnreadable, kClose};
}  // namespace notices

// The notice as a screen of boxes, labels and its one control ("close",
// labelled by the text "notice.close"), drawn like the services' screens by
// every host, its words in the language ENGINE shows.
ServiceScreen noticeScreen(const Notice& notice, const Engine& engine);

}  // namespace torii
