// The advertising services the game talks to. Our own simulated services live
// in services/; the game sees only these interfaces.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace torii {

// Receives the video service's notifications. They may arrive on any thread,
// so implementations only record what they need for the frame loop.
class VideoListener {
public:
    enum class ShowResult { Failed, Skipped, Finished };
    virtual ~VideoListener() = default;
    virtual void OnVideoAdReady(std::string_view placement) = 0;
    virtual void OnVideoAdDidError(std::string_view message) = 0;
    virtual void OnVideoAdDidStart(std::string_view placement) = 0;
    virtual void OnVideoAdDidFinish(std::string_view placement, ShowResult result) = 0;
};

// The second video-advertising service: videos shown by placement name.
class VideoService {
public:
    virtual ~VideoService() = default;
    virtual void addListener(VideoListener& listener) = 0;
    virtual void removeListener(VideoListener& listener) = 0;
    virtual void initialize(std::string_view gameId) = 0;
    virtual bool isReady(std::string_view placement) const = 0;
    virtual void show(std::string_view placement) = 0;
};

// One rewarded advertisement of the ad network. The owner subscribes the
// events it wants before calling load; events may come from another thread.
class RewardedAd {
public:
    struct Reward {
        std::string type;
        double amount = 0;
    };
    struct Events {
        std::function<void()> loaded;
        std::function<void()> opening;
        std::function<void(std::string_view message)> failedToShow;
        std::function<void(const Reward&)> earnedReward;
        std::function<void()> closed;
    };
    virtual ~RewardedAd() = default;
    virtual void subscribe(Events events) = 0;
    virtual void load() = 0;  // a plain request: no targeting, no extras
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

// A banner of the ad network, as wide as the screen, docked at one edge.
class BannerView {
public:
    enum class Position { Top, Bottom };
    virtual ~BannerView() = default;
    virtual void load() = 0;  // a plain request
    virtual void show() = 0;
    virtual void hide() = 0;
};

// One full-screen advertisement of the ad network. Its owner subscribes the
// events before loading it; the events may come from another thread.
class InterstitialAd {
public:
    struct Events {
        std::function<void()> loaded;
        std::function<void()> failedToLoad;
        std::function<void()> opened;
        std::function<void()> closed;
    };
    virtual ~InterstitialAd() = default;
    virtual void subscribe(Events events) = 0;
    virtual void load() = 0;  // a plain request
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    virtual std::unique_ptr<RewardedAd> createRewardedAd(std::string_view adUnitId) = 0;
    virtual std::unique_ptr<BannerView> createBanner(std::string_view adUnitId, BannerView::Position position) = 0;
    virtual std::unique_ptr<InterstitialAd> createInterstitial(std::string_view adUnitId) = 0;
};

// The app store's in-app review. Its operations complete in the background;
// the game only polls them, on the frame loop.
class ReviewOperation {
public:
    virtual ~ReviewOperation() = default;
    virtual bool isDone() const = 0;
    virtual bool failed() const = 0;  // meaningful once done
};

class ReviewManager {
public:
    virtual ~ReviewManager() = default;
    // Asks whether a review dialog may be shown; done with the review info.
    virtual std::unique_ptr<ReviewOperation> requestReviewFlow() = 0;
    // Shows the dialog for the info that a finished request gave.
    virtual std::unique_ptr<ReviewOperation> launchReviewFlow(const ReviewOperation& request) = 0;
};

class ReviewService {
public:
    virtual ~ReviewService() = default;
    virtual std::unique_ptr<ReviewManager> createManager() = 0;
};

// Account identifiers at the services. They are settings that a host may
// override; the defaults are our test accounts.
struct ServiceSettings {
    std::string videoGameId = "4827361";
    std::string rewardedAdUnit = "ca-app-pub-5308521949164730/8472916305";
    std::string interstitialAdUnit = "ca-app-pub-5308521949164730/3916250847";
};

// What a host hands the running scene.
struct Services {
    VideoService& video;
    AdNetwork& ads;
    const ServiceSettings& settings;
    ReviewService& review;
};

}  // namespace torii
