// Advertising services driven by hand: nothing loads, shows or rewards until
// a test (or a play script) says so. They stand behind the same interfaces as
// the simulated services a player sees.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "stage/services.h"

namespace torii {

class ManualVideoService final : public VideoService {
public:
    void addListener(VideoListener& listener) override;
    void removeListener(VideoListener& listener) override;
    void initialize(std::string_view gameId) override { initializedWith_.emplace_back(gameId); }
    bool isReady(std::string_view placement) const override;
    void show(std::string_view placement) override;

    void setReady(std::string_view placement, bool ready) { ready_[std::string(placement)] = ready; }
    // Whether a placement never set with setReady is ready; false at first.
    void setReadyByDefault(bool ready) { readyByDefault_ = ready; }
    std::size_t listenerCount() const;
    const std::vector<std::string>& initializedWith() const { return initializedWith_; }
    const std::vector<std::string>& shown() const { return shown_; }
    // The placement on screen: shown and not yet finished.
    const std::optional<std::string>& playing() const { return playing_; }
    // Reports the start of the video on screen to every listener.
    void start();
    // Reports the end of a video to every listener.
    void finish(std::string_view placement, VideoListener::ShowResult result);

private:
    std::vector<VideoListener*> listenersNow() const;
    mutable std::mutex mutex_;
    std::vector<VideoListener*> listeners_;
    std::map<std::string, bool> ready_;
    bool readyByDefault_ = false;
    std::optional<std::string> playing_;
    std::vector<std::string> initializedWith_;
    std::vector<std::string> shown_;
};

class ManualAdNetwork;

// What a full-screen ad of the hand-driven network keeps, rewarded or not:
// its unit and number, the events its owner subscribed, where it stands.
template <class Interface>
class ManualFullScreenAd : public Interface {
public:
    using Events = typename Interface::Events;
    ManualFullScreenAd(ManualAdNetwork& network, std::string unit, int serial)
        : network_(network), unit_(std::move(unit)), serial_(serial) {}
    void subscribe(Events events) override { events_ = std::move(events); }
    void load() override { loadRequested_ = true; }
    bool isLoaded() const override { return loaded_; }

    const std::string& unit() const { return unit_; }
    int serial() const { return serial_; }  // 1 for the network's first ad, and so on
    bool loadRequested() const { return loadRequested_; }
    int timesShown() const { return timesShown_; }
    bool onScreen() const { return onScreen_; }  // shown, and not yet closed or failed
    // What the network would report; each fires the subscribed event, if any.
    void finishLoading() {
        loaded_ = true;
        if (events_.loaded) events_.loaded();
    }
    void close() {
        loaded_ = false;  // a shown ad cannot be shown again
        onScreen_ = false;
        if (events_.closed) events_.closed();
    }

protected:
    // Puts the ad on screen; `opened` is the event that says so, if it opens.
    void putOnScreen(const std::function<void()>& opened, bool opens) {
        ++timesShown_;
        onScreen_ = true;
        if (opens && opened) opened();
    }

    ManualAdNetwork& network_;
    std::string unit_;
    int serial_;
    Events events_;
    bool loadRequested_ = false, loaded_ = false, onScreen_ = false;
    int timesShown_ = 0;
};

class ManualRewardedAd final : public ManualFullScreenAd<RewardedAd> {
public:
    using ManualFullScreenAd::ManualFullScreenAd;
    ~ManualRewardedAd() override;
    void show() override { putOnScreen(events_.opening, !refuses_); }
    // An ad that refuses to show does not open; its owner hears failedToShow
    // when the network reports it, and the ad is spent, as a shown one is.
    void refuseShows(bool refuse) { refuses_ = refuse; }
    bool refusesShows() const { return refuses_; }
    void failToShow(std::string_view message);
    void earnReward(const Reward& reward);

private:
    bool refuses_ = false;
};

class ManualBanner final : public BannerView {
public:
    ManualBanner(ManualAdNetwork& network, std::string unit, Position position, int serial)
        : network_(network), unit_(std::move(unit)), position_(position), serial_(serial) {}
    ~ManualBanner() override;
    void load() override { ++loads_; }
    void show() override { visible_ = true; }
    void hide() override { visible_ = false; }
    const std::string& unit() const { return unit_; }
    Position position() const { return position_; }
    int serial() const { return serial_; }
    int loads() const { return loads_; }
    bool visible() const { return visible_; }
    bool filled() const { return filled_; }  // an advertisement arrived for it
    void finishLoading() { filled_ = true; }

private:
    ManualAdNetwork& network_;
    std::string unit_;
    Position position_;
    int serial_;
    int loads_ = 0;
    bool visible_ = false, filled_ = false;
};

class ManualInterstitial final : public ManualFullScreenAd<InterstitialAd> {
public:
    using ManualFullScreenAd::ManualFullScreenAd;
    ~ManualInterstitial() override;
    void show() override { putOnScreen(events_.opened, true); }
    void failToLoad();
};

class ManualAdNetwork final : public AdNetwork {
public:
    std::unique_ptr<RewardedAd> createRewardedAd(std::string_view adUnitId) override;
    std::unique_ptr<BannerView> createBanner(std::string_view adUnitId, BannerView::Position position) override;
    std::unique_ptr<InterstitialAd> createInterstitial(std::string_view adUnitId) override;
    // The banners and the interstitials that are alive, oldest first.
    const std::vector<ManualBanner*>& banners() const { return banners_; }
    const std::vector<ManualInterstitial*>& interstitials() const { return interstitials_; }
    // The most recently created ad while its owner still holds it, or null.
    // Read on the frame loop, which alone makes and releases ads.
    ManualRewardedAd* latest() const { return latest_; }
    // Hands REWARD to the rewarded ad numbered SERIAL, from the network's own
    // thread, if its owner still holds it; false when it was released. An
    // owner that releases the ad meanwhile waits until the delivery is over,
    // so that no event reaches an ad, or its owner, that is gone.
    bool deliverReward(int serial, const RewardedAd::Reward& reward);
    int created() const { return created_; }  // rewarded ads made so far

private:
    friend class ManualRewardedAd;
    friend class ManualInterstitial;
    friend class ManualBanner;
    std::mutex delivering_;  // held by a delivery, and while latest_ changes
    ManualRewardedAd* latest_ = nullptr;
    int created_ = 0, serials_ = 0;
    std::vector<ManualBanner*> banners_;
    std::vector<ManualInterstitial*> interstitials_;
};

// The review flow driven by hand: a request or a launch is done when a test
// says so, with or without an error.
class ManualReviewService final : public ReviewService {
public:
    struct Operation final : ReviewOperation {
        Operation(ManualReviewService& service, bool launch) : service(service), launch(launch) {}
        ~Operation() override;
        bool isDone() const override { return done; }
        bool failed() const override { return error; }
        ManualReviewService& service;
        bool launch;
        bool done = false, error = false;
    };
    std::unique_ptr<ReviewManager> createManager() override;
    // The operations asked for so far, oldest first; "request" or "launch".
    const std::vector<std::string>& asked() const { return asked_; }
    // The latest operation while it is open and its owner holds it, or null.
    const Operation* open() const { return open_; }
    // Completes the latest open operation.
    void complete(bool error);

private:
    friend class ManualReviewManager;
    std::vector<std::string> asked_;
    Operation* open_ = nullptr;
};

// Our services, all driven by hand, with their settings, bundled as an
// engine takes them. Not copied: the bundle refers to its own members.
struct ManualServices {
    ServiceSettings settings;
    ManualVideoService video;
    ManualAdNetwork ads;
    ManualReviewService review;
    Services services{video, ads, settings, review};

    ManualServices() = default;
    ManualServices(const ManualServices&) = delete;
    ManualServices& operator=(const ManualServices&) = delete;
};

}  // namespace torii
