// The services a player sees in the window: the hand-driven services made to
// act on their own as a real network and store would, after a delay, and
// shown on screen. Each service behaves as its setting says (always fill,
// never fill, fail...), so every path the game takes can be seen; a service
// left "by hand" does nothing by itself and shows nothing, for play scripts
// that drive it event by event.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "services/manual_services.h"

namespace torii {

struct ServiceBehaviour {
    enum class Fill { ByHand, Always, Never };
    enum class Video { ByHand, Ready, NotReady, Fails };
    enum class Review { ByHand, Shows, Fails };
    Fill banners = Fill::ByHand;
    Fill interstitials = Fill::ByHand;
    Fill rewarded = Fill::ByHand;
    bool rewardedFailsToShow = false;  // a loaded rewarded ad refuses to show
    Video video = Video::ByHand;
    Review review = Review::ByHand;
    double loadSeconds = 1.5;    // from a request to an advertisement that is there
    double playSeconds = 5;      // a rewarded ad or a video, from start to end
    double reviewSeconds = 0.5;  // the store's answer to a review request
    double thanksSeconds = 1.5;  // the review dialog thanks the player for a rating this long before it goes

    // Every service acting by itself, as a player meets them.
    static ServiceBehaviour playing();
};

// Sets one service's behaviour from its name and value, for example
// "rewarded" "empty". Returns what is wrong, or an empty string.
std::string setBehaviour(ServiceBehaviour& behaviour, std::string_view service, std::string_view value);
bool isService(std::string_view name);
// One line per service: its name and the values it takes, the default first.
std::string behaviourChoices();

// What the services draw, in canvas units. Boxes, then labels, then controls.
struct ServiceBox {
    float x, y, w, h;
    unsigned colour;  // 0xRRGGBB
    float radius = 0;
    bool operator==(const ServiceBox&) const = default;
};
struct ServiceLabel {
    std::string text;
    float x, y, w;  // a box as wide as w, from its top-left corner
    float size;
    unsigned colour;
    bool bold = false;
    bool centred = true;
    bool operator==(const ServiceLabel&) const = default;
};
struct ServiceControl {
    std::string name;   // for play scripts: close, skip, star1..star5, send, later
    std::string label;  // what the control shows
    float x, y, w, h;
    unsigned colour, textColour;
    bool operator==(const ServiceControl&) const = default;
};
// Pixels a host shows on a screen of its own (the album's photos): rows of
// 0x00RRGGBB, as cairo keeps an RGB picture; or, where the host keeps the
// pixels itself (the web page's images), only their size and the host's
// number for them, and no data.
struct ScreenPixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> data;
    int image = -1;
};
struct ServicePicture {
    std::shared_ptr<const ScreenPixels> pixels;
    float x, y, w, h;  // fitted into this box, keeping its shape
    bool operator==(const ServicePicture&) const = default;
};
struct ServiceScreen {
    // Notice, Album, Photo, Flash: the host's own screens (about the save; the
    // photos kept; one photo; the camera's flash, which takes no tap).
    enum class Kind { None, Interstitial, RewardedAd, Video, Review, Notice, Album, Photo, Flash };
    Kind kind = Kind::None;
    unsigned background = 0;  // of the whole screen when the kind covers it
    bool dimsGame = false;    // a dialog over the game instead of a full screen
    std::vector<ServiceBox> boxes;
    std::vector<ServiceLabel> labels;
    std::vector<ServiceControl> controls;
    std::vector<ServicePicture> pictures;  // drawn over the boxes, under the labels
    float flash = 0;                       // Flash: how white the canvas is, 0..1
    bool operator==(const ServiceScreen&) const = default;
};
const char* kindName(ServiceScreen::Kind kind);

// A banner strip's height in canvas units: the network's adaptive height for
// a phone's width.
inline constexpr float kBannerHeight = 230;

struct ServiceView {
    bool bannerTop = false, bannerBottom = false;  // a filled banner is shown there
    // A banner is docked there, filled or not: its strip is kept for it from
    // the moment the game makes it, so that the game does not move when an
    // advertisement arrives.
    bool stripTop = false, stripBottom = false;
    std::string bannerText;
    std::string bannerChip;  // the mark that says the banner is an advertisement
    ServiceScreen screen;
    bool operator==(const ServiceView&) const = default;
};

// The words our screens show, by key: the scene's table of texts in the
// language the game is shown in, where their keys ("service.*", "album.*",
// "notice.*") are checked as the game's own texts are.
using Words = std::map<std::string, std::string>;
// KEY's text in WORDS with each "{name}" of FILL put in; the key itself when
// WORDS lacks it, as a text box shows a key the scene has no text for.
std::string wordFor(const Words* words, const std::string& key,
                    std::initializer_list<std::pair<std::string_view, std::string>> fill = {});
// Every key the services' screens show, for the tests that hold the tables
// to them.
std::vector<std::string> serviceWordKeys();

class ServiceSimulator {
public:
    ServiceSimulator(ManualVideoService& video, ManualAdNetwork& ads, ManualReviewService& review)
        : video_(video), ads_(ads), review_(review) {}
    ~ServiceSimulator() { waitForTheNetwork(); }
    ServiceSimulator(const ServiceSimulator&) = delete;
    ServiceSimulator& operator=(const ServiceSimulator&) = delete;

    void setBehaviour(const ServiceBehaviour& behaviour);
    const ServiceBehaviour& behaviour() const { return behaviour_; }
    // What the screens say: the table of the language the game is shown in,
    // which outlives the simulator; none shows the keys.
    void setWords(const Words* words) { words_ = words; }

    // Lets time pass for the services: loads finish, videos play, the store
    // answers. Runs on the frame loop, before the game's frame; every event
    // reaches the game here, except the earned reward, which comes from a
    // thread of the ad network as it would on a phone, while the game's
    // frame runs.
    void advance(double seconds);
    // Waits for a reward the network's thread is still delivering; the next
    // advance does so first, before it lets time pass.
    void waitForTheNetwork() {
        if (network_.joinable()) network_.join();
    }

    // Seconds until the next event an advance will deliver by itself (a load
    // that finishes, the store's answer), or -1 when none is on its way. A
    // request made since the last advance counts from the next one; while an
    // ad or a video plays, its screen changes with every advance.
    double untilNextEvent() const;

    // What is on screen now. A screen of a service left by hand is not shown.
    ServiceView view() const;
    // A tap in canvas units. True when a service's screen took it: while one
    // is up, no tap reaches the game.
    bool tap(float x, float y);
    // Presses a control of the screen by name; false when it has none such.
    bool press(std::string_view control);

private:
    // An ad or a video from its start to its end.
    struct Playing {
        int serial = 0;
        double left = 0;
        bool ended = false;
    };
    ManualRewardedAd* rewardedOnScreen() const;
    ManualInterstitial* interstitialOnScreen() const;
    bool videoOnScreen() const;
    bool reviewDialog() const;
    bool dueNow(int serial, double delay);
    void play(Playing& playing, int serial, double seconds);
    void advanceAds();
    void advanceVideo();
    void advanceReview();

    ManualVideoService& video_;
    ManualAdNetwork& ads_;
    ManualReviewService& review_;
    ServiceBehaviour behaviour_;
    const Words* words_ = nullptr;
    double now_ = 0;
    std::map<int, double> due_;  // serial of an ad (or -1 for a review request) -> when it answers
    Playing rewardedPlay_, videoPlay_;
    double step_ = 0;         // the time passing in this advance
    int stars_ = 0;           // chosen in the review dialog
    double thanksLeft_ = -1;  // while the dialog thanks for a rating sent: how long it stays
    std::thread network_;     // the network delivering a reward, alongside the frame loop
};

}  // namespace torii
