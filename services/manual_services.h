// Advertising services driven by hand: nothing loads, shows or rewards until
// a test (or a play script) says so. They stand behind the same interfaces as
// the simulated services a player sees.
#pragma once

#include <map>
#include <memory>
#include <mutex>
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
    void show(std::string_view placement) override { shown_.emplace_back(placement); }

    void setReady(std::string_view placement, bool ready) { ready_[std::string(placement)] = ready; }
    std::size_t listenerCount() const;
    const std::vector<std::string>& initializedWith() const { return initializedWith_; }
    const std::vector<std::string>& shown() const { return shown_; }
    // Reports the end of a video to every listener.
    void finish(std::string_view placement, VideoListener::ShowResult result);

private:
    mutable std::mutex mutex_;
    std::vector<VideoListener*> listeners_;
    std::map<std::string, bool> ready_;
    std::vector<std::string> initializedWith_;
    std::vector<std::string> shown_;
};

class ManualAdNetwork;

class ManualRewardedAd final : public RewardedAd {
public:
    ManualRewardedAd(ManualAdNetwork& network, std::string unit) : network_(network), unit_(std::move(unit)) {}
    ~ManualRewardedAd() override;
    void subscribe(Events events) override { events_ = std::move(events); }
    void load() override { loadRequested_ = true; }
    bool isLoaded() const override { return loaded_; }
    void show() override;

    const std::string& unit() const { return unit_; }
    bool loadRequested() const { return loadRequested_; }
    int timesShown() const { return timesShown_; }
    // What the network would report; each fires the subscribed event, if any.
    void finishLoading();
    void failToShow(std::string_view message);
    void earnReward(const Reward& reward);
    void close();

private:
    ManualAdNetwork& network_;
    std::string unit_;
    Events events_;
    bool loadRequested_ = false;
    bool loaded_ = false;
    int timesShown_ = 0;
};

class ManualBanner final : public BannerView {
public:
    ManualBanner(std::string unit, Position position) : unit_(std::move(unit)), position_(position) {}
    void load() override { ++loads_; }
    void show() override { visible_ = true; }
    void hide() override { visible_ = false; }
    const std::string& unit() const { return unit_; }
    Position position() const { return position_; }
    int loads() const { return loads_; }
    bool visible() const { return visible_; }

private:
    std::string unit_;
    Position position_;
    int loads_ = 0;
    bool visible_ = false;
};

class ManualInterstitial final : public InterstitialAd {
public:
    ManualInterstitial(ManualAdNetwork& network, std::string unit) : network_(network), unit_(std::move(unit)) {}
    ~ManualInterstitial() override;
    void subscribe(Events events) override { events_ = std::move(events); }
    void load() override { loadRequested_ = true; }
    bool isLoaded() const override { return loaded_; }
    void show() override;
    const std::string& unit() const { return unit_; }
    bool loadRequested() const { return loadRequested_; }
    int timesShown() const { return timesShown_; }
    // What the network would report.
    void finishLoading();
    void failToLoad();
    void close();

private:
    ManualAdNetwork& network_;
    std::string unit_;
    Events events_;
    bool loadRequested_ = false, loaded_ = false;
    int timesShown_ = 0;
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
    ManualRewardedAd* latest() const { return latest_; }
    int created() const { return created_; }

private:
    friend class ManualRewardedAd;
    friend class ManualInterstitial;
    ManualRewardedAd* latest_ = nullptr;
    int created_ = 0;
    std::vector<ManualBanner*> banners_;
    std::vector<ManualInterstitial*> interstitials_;
};

// The review flow driven by hand: a request or a launch is done when a test
// says so, with or without an error.
class ManualReviewService final : public ReviewService {
public:
    struct Operation final : ReviewOperation {
        bool done = false, error = false;
        bool isDone() const override { return done; }
        bool failed() const override { return error; }
    };
    std::unique_ptr<ReviewManager> createManager() override;
    // The operations asked for so far, oldest first; "request" or "launch".
    const std::vector<std::string>& asked() const { return asked_; }
    // Completes the latest open operation.
    void complete(bool error);

private:
    friend class ManualReviewManager;
    std::vector<std::string> asked_;
    Operation* open_ = nullptr;
};

}  // namespace torii
