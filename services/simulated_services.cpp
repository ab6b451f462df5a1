// The simulated ad network, video service and review store, and what they
// show on screen.
#include "services/simulated_services.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace torii {

// Plays the part of an ad network, a video service and a store by driving the hand-driven services
// on a simulated clock. The host calls advance() with the time passed; it moves now_ and lets the
// ads, the video and the review report whatever has come due, with due_ holding the time set for
// each request. view() builds the screen to draw from that same state without changing it, and
// press() and tap() turn a player's input into the events that end an ad, a video or a review.
// untilNextEvent() tells how long the simulation can rest before the next advance matters.
ServiceBehaviour ServiceBehaviour::playing() {
    ServiceBehaviour b;
    b.banners = b.interstitials = b.rewarded = Fill::Always;
    b.video = Video::Ready;
    b.review = Review::Shows;
    return b;
}

namespace {

// Every setting a person can choose, the value the window starts with first.
struct Choice {
    const char* service;
    const char* value;
    void (*apply)(ServiceBehaviour&);
};
using B = ServiceBehaviour;
// Rows of one service must stay together, because behaviourChoices() starts a new line wherever
// the service differs from the row before. Each rewarded row sets rewardedFailsToShow as well, so
// that choosing another value after fail-show clears it.
constexpr Choice kChoices[] = {
    {"banners", "fill", [](B& b) { b.banners = B::Fill::Always; }},
    {"banners", "empty", [](B& b) { b.banners = B::Fill::Never; }},
    {"banners", "by-hand", [](B& b) { b.banners = B::Fill::ByHand; }},
    {"interstitials", "fill", [](B& b) { b.interstitials = B::Fill::Always; }},
    {"interstitials", "empty", [](B& b) { b.interstitials = B::Fill::Never; }},
    {"interstitials", "by-hand", [](B& b) { b.interstitials = B::Fill::ByHand; }},
    {"rewarded", "fill", [](B& b) { b.rewarded = B::Fill::Always, b.rewardedFailsToShow = false; }},
    {"rewarded", "empty", [](B& b) { b.rewarded = B::Fill::Never, b.rewardedFailsToShow = false; }},
    {"rewarded", "fail-show", [](B& b) { b.rewarded = B::Fill::Always, b.rewardedFailsToShow = true; }},
    {"rewarded", "by-hand", [](B& b) { b.rewarded = B::Fill::ByHand, b.rewardedFailsToShow = false; }},
    {"video", "ready", [](B& b) { b.video = B::Video::Ready; }},
    {"video", "not-ready", [](B& b) { b.video = B::Video::NotReady; }},
    {"video", "fail", [](B& b) { b.video = B::Video::Fails; }},
    {"video", "by-hand", [](B& b) { b.video = B::Video::ByHand; }},
    {"review", "show", [](B& b) { b.review = B::Review::Shows; }},
    {"review", "fail", [](B& b) { b.review = B::Review::Fails; }},
    {"review", "by-hand", [](B& b) { b.review = B::Review::ByHand; }},
};

}  // namespace

// Returns an empty string when the value was applied; otherwise behaviour is untouched and the
// string says why. Asking for "video" with "empty" gives: video takes ready, not-ready, fail,
// by-hand, not 'empty'.
std::string setBehaviour(ServiceBehaviour& behaviour, std::string_view service, std::string_view value) {
    bool known = false;
    for (const Choice& c : kChoices) {
        if (service != c.service) continue;
        known = true;
        if (value == c.value) {
            c.apply(behaviour);
            return {};
        }
    }
    if (!known) return "there is no service '" + std::string(service) + "'";
    std::string values;
    for (const Choice& c : kChoices)
        if (service == c.service) values += std::string(values.empty() ? "" : ", ") + c.value;
    return std::string(service) + " takes " + values + ", not '" + std::string(value) + "'";
}

bool isService(std::string_view name) {
    return std::any_of(std::begin(kChoices), std::end(kChoices), [&](const Choice& c) { return name == c.service; });
}

std::string behaviourChoices() {
    std::string out;
    for (std::size_t i = 0; i < std::size(kChoices); ++i) {
        // The first row of a service opens its line, which gives "banners: fill empty by-hand" and
        // then the next service, with no line break after the last.
        bool first = i == 0 || std::string_view(kChoices[i - 1].service) != kChoices[i].service;
        if (first) out += std::string(out.empty() ? "" : "\n") + kChoices[i].service + ":";
        out += std::string(" ") + kChoices[i].value;
    }
    return out;
}

const char* kindName(ServiceScreen::Kind kind) {
    switch (kind) {
        case ServiceScreen::Kind::None: return "none";
        case ServiceScreen::Kind::Interstitial: return "interstitial";
        case ServiceScreen::Kind::RewardedAd: return "rewarded";
        case ServiceScreen::Kind::Video: return "video";
        case ServiceScreen::Kind::Review: return "review";
        case ServiceScreen::Kind::Notice: return "notice";
        case ServiceScreen::Kind::Album: return "album";
        case ServiceScreen::Kind::Photo: return "photo";
        case ServiceScreen::Kind::Flash: return "flash";
    }
    return "none";
}

void ServiceSimulator::setBehaviour(const ServiceBehaviour& behaviour) {
    behaviour_ = behaviour;
    // By hand leaves the default readiness as it was. A video that is to fail still counts as
    // ready, since the game has to show it before the failure can be reported.
    if (behaviour_.video != ServiceBehaviour::Video::ByHand)
        video_.setReadyByDefault(behaviour_.video != ServiceBehaviour::Video::NotReady);
}

// The first call for a serial only records its due time and returns false, even with a delay of 0.
// Later calls compare the clock with that recorded time and ignore their own delay. Seen first at
// 2.0 with a delay of 0.5, a request is due at 2.5: a call at 2.4 gives false, one at 2.5 true.
bool ServiceSimulator::dueNow(int serial, double delay) {
    auto [it, fresh] = due_.emplace(serial, now_ + delay);
    return !fresh && now_ >= it->second;
}

// A serial other than the one being played restarts the countdown, and the current step is taken
// off at once: 5 seconds with a step of 0.1 leaves 4.9. The caller sets ended, which stays set
// until another serial comes.
void ServiceSimulator::play(Playing& playing, int serial, double seconds) {
    if (playing.serial != serial) playing = {serial, seconds, false};
    playing.left = std::max(0.0, playing.left - step_);
}

// The wait comes first, so a reward under way is settled before any state moves. The clock moves
// before the three parts run, because they compare due times with now_ and count down by step_. A
// negative time counts as 0.
void ServiceSimulator::advance(double seconds) {
    waitForTheNetwork();
    step_ = std::max(0.0, seconds);
    now_ += step_;
    advanceAds();
    advanceVideo();
    advanceReview();
}

// Returns 0 when the next advance has work to do, the seconds until the nearest event when one is
// timed, and -1 when nothing is waiting for the clock. The conditions mirror those in
// advanceAds(), advanceVideo() and advanceReview(), and must change along with them.
double ServiceSimulator::untilNextEvent() const {
    using Fill = ServiceBehaviour::Fill;
    // A request that no advance has seen yet starts its delay at the next
    // one, and an ad or a video on screen moves on with every advance: both
    // count as due now.
    auto unseen = [&](int serial) { return due_.count(serial) == 0; };
    if (behaviour_.banners == Fill::Always)
        for (ManualBanner* b : ads_.banners())
            if (b->loads() > 0 && !b->filled() && unseen(b->serial())) return 0;
    // Empty interstitials count too, because their failure to load is reported by an advance.
    // Empty banners and empty rewarded ads report nothing while they load, so those are looked at
    // only when they are to fill.
    if (behaviour_.interstitials != Fill::ByHand)
        for (ManualInterstitial* ad : ads_.interstitials())
            if (ad->loadRequested() && !ad->isLoaded() && ad->timesShown() == 0 && unseen(ad->serial())) return 0;
    if (ManualRewardedAd* ad = ads_.latest(); ad && behaviour_.rewarded != Fill::ByHand) {
        if (ad->onScreen()) return 0;
        if (behaviour_.rewarded == Fill::Always && ad->loadRequested() && !ad->isLoaded() && ad->timesShown() == 0 &&
            unseen(ad->serial()))
            return 0;
    }
    if (behaviour_.video != ServiceBehaviour::Video::ByHand && video_.playing()) return 0;
    if (thanksLeft_ >= 0) return thanksLeft_;
    const ManualReviewService::Operation* op = review_.open();
    // The key has to equal the one advanceReview() hands to dueNow(). With a different key the
    // request would look unseen until it completed, and this would keep returning 0 instead of the
    // time left.
    if (behaviour_.review != ServiceBehaviour::Review::ByHand && op && !op->launch &&
        unseen(-1'000'000 - static_cast<int>(review_.asked().size())))
        return 0;
    double next = -1;
    // Times already reached are passed over, as due_ keeps its entries after they were used. At
    // 3.0, with entries for 2.5, 3.5 and 4.0, the answer is 0.5.
    for (const auto& [serial, due] : due_)
        if (due > now_ && (next < 0 || due - now_ < next)) next = due - now_;
    return next;
}

void ServiceSimulator::advanceAds() {
    using Fill = ServiceBehaviour::Fill;
    if (behaviour_.banners == Fill::Always)
        for (ManualBanner* b : ads_.banners())
            if (b->loads() > 0 && !b->filled() && dueNow(b->serial(), behaviour_.loadSeconds)) b->finishLoading();

    // A copy: the game may make or release interstitials inside their events.
    std::vector<ManualInterstitial*> interstitials = ads_.interstitials();
    for (ManualInterstitial* ad : interstitials) {
        // The count of showings keeps a spent ad from loading again: closing clears loaded_ but
        // leaves the load request set, and its due time has long passed, so without this test it
        // would be filled at the next advance.
        if (!ad->loadRequested() || ad->isLoaded() || ad->timesShown() > 0) continue;
        if (behaviour_.interstitials == Fill::Always && dueNow(ad->serial(), behaviour_.loadSeconds))
            ad->finishLoading();
        else if (behaviour_.interstitials == Fill::Never && due_.emplace(ad->serial(), 0).second)
            ad->failToLoad();  // once for each ad
    }

    // Only the newest rewarded ad is driven; an older one that its owner still holds gets no
    // events from here.
    ManualRewardedAd* ad = ads_.latest();
    if (!ad || behaviour_.rewarded == Fill::ByHand) return;
    if (ad->loadRequested() && !ad->isLoaded() && ad->timesShown() == 0 && behaviour_.rewarded == Fill::Always) {
        // Set before finishLoading(), because the game may show the ad from inside the loaded
        // event, and show() consults the refusal to decide whether the ad opens. Once the ad is
        // loaded, a change of the setting no longer affects it.
        ad->refuseShows(behaviour_.rewardedFailsToShow);
        if (dueNow(ad->serial(), behaviour_.loadSeconds)) ad->finishLoading();
    }
    if (!ad->onScreen()) return;
    // show() itself reports nothing for a refusing ad. failToShow() takes it off the screen, so
    // the failure is reported once.
    if (ad->refusesShows()) {
        ad->failToShow("The ad could not be shown.");
        return;
    }
    play(rewardedPlay_, ad->serial(), behaviour_.playSeconds);
    // The ad stays on screen after its end until the player closes it, so this is reached again on
    // later advances; ended lets the reward go out only once.
    if (rewardedPlay_.left <= 0 && !rewardedPlay_.ended) {
        rewardedPlay_.ended = true;
        // Played to its end: the network reports the reward from its own
        // thread, where there are threads; a page has only the one.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        ad->earnReward({"hint", 1});
#else
        // It runs alongside the game's frame, and is waited for at the next
        // advance: by then the reward has reached the ad, or the ad was
        // released and the reward is dropped, as a network's would be.
        waitForTheNetwork();
        // The thread carries the serial, not the pointer, since the ad may be released before the
        // thread runs; deliverReward() looks it up again under its lock. Assigning to a
        // std::thread that is still joinable would end the program, which is why the wait precedes
        // it.
        network_ = std::thread([this, serial = ad->serial()] { ads_.deliverReward(serial, {"hint", 1}); });
#endif
    }
}

void ServiceSimulator::advanceVideo() {
    if (behaviour_.video == ServiceBehaviour::Video::ByHand || !video_.playing()) return;
    // The number of videos shown so far tells one showing from the next, even of the same
    // placement: the first is -1, the second -2. A number that videoPlay_ does not hold yet means
    // a new video, so its start is reported once.
    int serial = -static_cast<int>(video_.shown().size());  // apart from the ads' serials
    if (videoPlay_.serial != serial) {
        if (behaviour_.video == ServiceBehaviour::Video::Fails) {
            // Recorded before finish(), as a listener may show another video from inside the
            // event. That one gets the next number and is taken up by the following advance.
            videoPlay_ = {serial, 0, true};
            video_.finish(*video_.playing(), VideoListener::ShowResult::Failed);
            return;
        }
        video_.start();
    }
    play(videoPlay_, serial, behaviour_.playSeconds);
    // The end of the countdown does not finish the video. It only makes view() offer the close
    // button, and pressing that reports Finished.
    if (videoPlay_.left <= 0) videoPlay_.ended = true;
}

// A request completes by the clock, whereas a launch waits for the player: press() either
// completes it or starts the thanks, which are counted down here. thanksLeft_ is negative while no
// thanks are showing.
void ServiceSimulator::advanceReview() {
    const ManualReviewService::Operation* op = review_.open();
    if (thanksLeft_ >= 0) {
        // The launch ends once the player has been thanked, or when the
        // operation went with its scene.
        thanksLeft_ = op && op->launch ? thanksLeft_ - step_ : 0;
        if (thanksLeft_ > 1e-9) return;  // frames of 1/60 s add up to the whole time
        thanksLeft_ = -1;
        stars_ = 0;
        if (op && op->launch) review_.complete(false);
        return;
    }
    if (behaviour_.review == ServiceBehaviour::Review::ByHand || !op || op->launch) return;
    // Requests are keyed below every ad and video: -1'000'000 less the request's number.
    int key = -1'000'000 - static_cast<int>(review_.asked().size());
    if (dueNow(key, behaviour_.reviewSeconds)) review_.complete(behaviour_.review == ServiceBehaviour::Review::Fails);
}

// A refusing ad counts as on screen until an advance reports its failure. Leaving it out here
// keeps view() from drawing it in between.
ManualRewardedAd* ServiceSimulator::rewardedOnScreen() const {
    ManualRewardedAd* ad = ads_.latest();
    bool shown = ad && ad->onScreen() && !ad->refusesShows();
    return shown && behaviour_.rewarded != ServiceBehaviour::Fill::ByHand ? ad : nullptr;
}

ManualInterstitial* ServiceSimulator::interstitialOnScreen() const {
    if (behaviour_.interstitials == ServiceBehaviour::Fill::ByHand) return nullptr;
    for (ManualInterstitial* ad : ads_.interstitials())
        if (ad->onScreen()) return ad;
    return nullptr;
}

bool ServiceSimulator::videoOnScreen() const {
    // A video that is to fail never plays: the next advance ends it.
    return behaviour_.video != ServiceBehaviour::Video::ByHand && behaviour_.video != ServiceBehaviour::Video::Fails &&
           video_.playing();
}

// Only a launch puts up the dialog; an open request shows nothing to the player.
bool ServiceSimulator::reviewDialog() const {
    const ManualReviewService::Operation* op = review_.open();
    return behaviour_.review != ServiceBehaviour::Review::ByHand && op && op->launch;
}

namespace {

// What our services' screens say, by the key of its text in the scene's
// tables: they are not the game's screens, but they speak the language the
// game is shown in, as an ad network's or a store's screens do.
enum class Say {
    TeaHouse,
    TeaHouseLine,
    Fortune,
    FortuneTitle,
    FortuneLine,
    Banner,
    Ad,
    Video,
    RewardEarned,
    RewardIn,
    WatchToTheEnd,
    ThanksForWatching,
    Skip,
    Rate,
    RatePrompt,
    ThanksForRating,
    Later,
    Send
};
constexpr const char* kSayKeys[] = {"service.teaHouse",
                                    "service.teaHouseLine",
                                    "service.fortune",
                                    "service.fortuneTitle",
                                    "service.fortuneLine",
                                    "service.banner",
                                    "service.ad",
                                    "service.video",
                                    "service.rewardEarned",
                                    "service.rewardIn",  // {seconds}: the seconds left
                                    "service.watchToTheEnd",
                                    "service.thanksForWatching",
                                    "service.skip",
                                    "service.rate",
                                    "service.ratePrompt",
                                    "service.thanksForRating",
                                    "service.later",
                                    "service.send"};
// This checks the number of keys, not their order: the keys must follow the enum line by line, or
// a text appears in another's place. Send has to stay the last value, since the count is taken
// from it.
static_assert(std::size(kSayKeys) == static_cast<std::size_t>(Say::Send) + 1);

// Latin letters only: a word that takes smaller letters where two kanji fill a place.
bool isLatin(std::string_view text) {
    // In UTF-8 every byte of a character outside ASCII is 0x80 or above, so one such character is
    // enough for false. The cast matters where char is signed, as those bytes would be negative
    // there. An empty text gives true.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Our own advertisements: a tea house and a shrine's fortune slips, made up
// for the simulation.
void advertCard(ServiceScreen& s, float top, bool teaHouse, const Words* words) {
    auto say = [&](Say what) { return wordFor(words, kSayKeys[static_cast<std::size_t>(what)]); };
    // Everything on the card is placed relative to top. With top at 420 the card ends at 1720,
    // which leaves room for the line of words at 1840 and the progress bar at 2000.
    s.boxes.push_back({150, top, 1200, 1300, 0xf6eddc, 48});
    if (teaHouse) {
        s.boxes.push_back({450, top + 160, 600, 600, 0x5b3a29, 300});
        s.boxes.push_back({510, top + 220, 480, 480, 0x7fa34a, 240});
        s.labels.push_back({say(Say::TeaHouse), 150, top + 860, 1200, 110, 0x3b2a1e, true});
        s.labels.push_back({say(Say::TeaHouseLine), 230, top + 1040, 1040, 58, 0x5a4636});
    } else {
        s.boxes.push_back({560, top + 140, 380, 640, 0xb8322a, 24});
        s.boxes.push_back({620, top + 200, 260, 520, 0xfdf8ee, 12});
        // Two kanji fill the slip; a word of Latin letters takes smaller ones.
        std::string fortune = say(Say::Fortune);
        bool latin = isLatin(fortune);
        s.labels.push_back({fortune, 620, top + (latin ? 360.f : 330.f), 260, latin ? 64.f : 120.f, 0xb8322a, true});
        s.labels.push_back({say(Say::FortuneTitle), 150, top + 860, 1200, 110, 0x3b2a1e, true});
        s.labels.push_back({say(Say::FortuneLine), 230, top + 1040, 1040, 58, 0x5a4636});
    }
}

void adChip(ServiceScreen& s, const std::string& text) {
    s.boxes.push_back({60, 70, 220, 90, 0xf2c230, 16});
    s.labels.push_back({text, 60, 82, 220, 52, 0x222222, true});
}

ServiceControl closeControl() { return {"close", "×", 1260, 40, 200, 200, 0x000000, 0xffffff}; }

void progress(ServiceScreen& s, double fraction) {
    s.boxes.push_back({150, 2000, 1200, 24, 0x4a5a66, 12});
    // The clamp keeps the bar inside its track whatever the fraction: 0.25 gives a width of 300,
    // and 1 or more gives the full 1200.
    s.boxes.push_back({150, 2000, static_cast<float>(1200 * std::clamp(fraction, 0.0, 1.0)), 24, 0xf2c230, 12});
}

// Rounds up, so that 4.2 seconds read as 5 and the last moment as 1; 0 appears only when no time
// is left.
std::string secondsText(double left) { return std::to_string(static_cast<int>(std::ceil(left))); }

}  // namespace

std::vector<std::string> serviceWordKeys() { return {std::begin(kSayKeys), std::end(kSayKeys)}; }

// Without a table, or without the key in it, the key itself is the text, so a missing translation
// shows on screen instead of a blank. With seconds given as 4, "{seconds} s" becomes "4 s".
std::string wordFor(const Words* words, const std::string& key,
                    std::initializer_list<std::pair<std::string_view, std::string>> fill) {
    auto it = words ? words->find(key) : Words::const_iterator();
    std::string text = words && it != words->end() ? it->second : key;
    for (const auto& [name, value] : fill) {
        std::string mark(1, '{');
        mark.append(name).push_back('}');
        // The search goes on behind the value just put in, so a value that contains its own mark
        // is not replaced again without end.
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

ServiceView ServiceSimulator::view() const {
    ServiceView v;
    for (const ManualBanner* b : ads_.banners()) {
        bool top = b->position() == BannerView::Position::Top;
        (top ? v.stripTop : v.stripBottom) = true;
        if (b->filled() && b->visible()) (top ? v.bannerTop : v.bannerBottom) = true;
    }
    const Words* words = words_;
    auto say = [&](Say what) { return wordFor(words, kSayKeys[static_cast<std::size_t>(what)]); };
    v.bannerText = say(Say::Banner);
    v.bannerChip = say(Say::Ad);
    ServiceScreen& s = v.screen;
    // Keeps the divisions below from dividing by zero when the play time is 0; nothing is left
    // then, and the bar is full.
    double length = std::max(behaviour_.playSeconds, 1e-9);
    // At most one service screen is shown, and the order of these branches decides which. press()
    // acts on the kind chosen here.
    if (ManualRewardedAd* ad = rewardedOnScreen()) {
        // An ad shown since the last advance has not begun to play.
        Playing now = rewardedPlay_.serial == ad->serial() ? rewardedPlay_ : Playing{0, behaviour_.playSeconds, false};
        s.kind = ServiceScreen::Kind::RewardedAd;
        s.background = 0x14232d;
        adChip(s, say(Say::Ad));
        advertCard(s, 420, false, words);
        bool ended = now.ended;
        s.labels.push_back({ended ? say(Say::RewardEarned)
                                  : wordFor(words, kSayKeys[static_cast<std::size_t>(Say::RewardIn)],
                                            {{"seconds", secondsText(now.left)}}),
                            150, 1840, 1200, 72, 0xffffff, true});
        if (!ended) s.labels.push_back({say(Say::WatchToTheEnd), 150, 2090, 1200, 56, 0xc9d3da});
        progress(s, 1 - now.left / length);
        // Offered from the start, so the player may leave early. The ad is then off the screen,
        // its countdown stops and no reward is sent.
        s.controls.push_back(closeControl());
    } else if (interstitialOnScreen()) {
        s.kind = ServiceScreen::Kind::Interstitial;
        s.background = 0x1d2b3a;
        adChip(s, say(Say::Ad));
        advertCard(s, 560, true, words);
        s.controls.push_back(closeControl());
    } else if (videoOnScreen()) {
        int serial = -static_cast<int>(video_.shown().size());
        Playing now = videoPlay_.serial == serial ? videoPlay_ : Playing{serial, behaviour_.playSeconds, false};
        s.kind = ServiceScreen::Kind::Video;
        s.background = 0x000000;
        adChip(s, say(Say::Video));
        advertCard(s, 420, true, words);
        progress(s, 1 - now.left / length);
        // press() tells the two outcomes apart by the control's name: "skip" reports Skipped, and
        // "close", offered only after the end, reports Finished.
        if (now.ended) {
            s.labels.push_back({say(Say::ThanksForWatching), 150, 1840, 1200, 72, 0xffffff, true});
            s.controls.push_back(closeControl());
        } else {
            s.labels.push_back({secondsText(now.left), 150, 1840, 1200, 72, 0xffffff, true});
            s.controls.push_back({"skip", say(Say::Skip), 980, 2160, 420, 150, 0x33414c, 0xffffff});
        }
    } else if (reviewDialog()) {
        s.kind = ServiceScreen::Kind::Review;
        s.dimsGame = true;
        s.boxes.push_back({150, 760, 1200, 980, 0xffffff, 48});
        s.labels.push_back({say(Say::Rate), 150, 840, 1200, 96, 0x202124, true});
        s.labels.push_back({say(Say::RatePrompt), 230, 990, 1040, 58, 0x5f6368});
        if (thanksLeft_ >= 0) {
            // Sent: the stars as chosen, and thanks, with nothing left to press.
            for (int i = 1; i <= 5; ++i)
                s.labels.push_back(
                    {"★", 215.f + (i - 1) * 220.f, 1220, 190, 95, i <= stars_ ? 0xf2b600u : 0xc8c8c8u, true});
            s.labels.push_back({say(Say::ThanksForRating), 150, 1500, 1200, 72, 0x1a73e8, true});
            return v;
        }
        // Five stars 190 wide, 220 apart, start at x 215 and end at 1285, which leaves 65 on
        // either side of the card's 150 to 1350.
        for (int i = 1; i <= 5; ++i)
            s.controls.push_back({"star" + std::to_string(i), "★", 215.f + (i - 1) * 220.f, 1190, 190, 190, 0xffffff,
                                  i <= stars_ ? 0xf2b600u : 0xc8c8c8u});
        s.controls.push_back({"later", say(Say::Later), 230, 1480, 480, 150, 0xeeeeee, 0x1a73e8});
        // Exists only once a star is chosen, so press("send") before that finds no control and
        // returns false.
        if (stars_ > 0) s.controls.push_back({"send", say(Say::Send), 790, 1480, 480, 150, 0x1a73e8, 0xffffff});
    }
    return v;
}

// Looks the name up among the controls view() offers at this moment, and returns false for one
// that is not there. The pointers used below are not null, because view() picked the kind with the
// same functions that return them.
bool ServiceSimulator::press(std::string_view control) {
    ServiceView v = view();
    auto it = std::find_if(v.screen.controls.begin(), v.screen.controls.end(),
                           [&](const ServiceControl& c) { return c.name == control; });
    if (it == v.screen.controls.end()) return false;
    switch (v.screen.kind) {
        case ServiceScreen::Kind::RewardedAd: rewardedOnScreen()->close(); break;
        case ServiceScreen::Kind::Interstitial: interstitialOnScreen()->close(); break;
        case ServiceScreen::Kind::Video:
            video_.finish(*video_.playing(),
                          control == "skip" ? VideoListener::ShowResult::Skipped : VideoListener::ShowResult::Finished);
            break;
        case ServiceScreen::Kind::Review:
            if (control.substr(0, 4) == "star") {
                // The last character is the number, so "star4" gives 4. The choice can be changed
                // until it is sent.
                stars_ = control.back() - '0';
            } else if (control == "send") {
                // Held at 0 or above, because a negative value means that no thanks are showing.
                // With 0 the next advance completes the launch.
                thanksLeft_ = std::max(0.0, behaviour_.thanksSeconds);  // the launch ends after the thanks
            } else {
                stars_ = 0;
                review_.complete(false);  // put off or sent, the store answers the same
            }
            break;
        case ServiceScreen::Kind::None:
        case ServiceScreen::Kind::Notice:
        case ServiceScreen::Kind::Album:
        case ServiceScreen::Kind::Photo:
        case ServiceScreen::Kind::Flash: return false;
    }
    return true;
}

// Returns true whenever a service screen is up, even if the tap hits no control, so the caller
// knows that the screen took it. A control includes its left and top edges but not its right and
// bottom ones: the close button covers x from 1260 up to, but not including, 1460.
bool ServiceSimulator::tap(float x, float y) {
    ServiceView v = view();
    if (v.screen.kind == ServiceScreen::Kind::None) return false;
    for (const ServiceControl& c : v.screen.controls)
        if (x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h) {
            press(c.name);
            break;
        }
    return true;
}

}  // namespace torii
