// The banner and interstitial advertisements: four small components on
// scene objects. They set up when created or started, and offer steps the
// scene binds; no game step calls them.
#pragma once

#include <memory>
#include <string>

#include "stage/component.h"
#include "stage/frame_inbox.h"

namespace torii::help_ads {

// A banner docked at the bottom (BannerAdB) or the top (BannerAdU) of the
// screen. Its object outlives reloads, so the banner is made and loaded once.
template <BannerView::Position P>
class BannerAd final : public Component {
public:
    static ComponentType type();
    std::string Android_Banner;  // the banner's ad unit, set in the scene
    std::unique_ptr<BannerView> bannerView;

    void created() override {
        stage().keepAcrossReloads();
        RequestBanner();
    }
    void started() override { bannerView->show(); }
    void RequestBanner();
    void Hide();
    void Show();
};

using BannerAdB = BannerAd<BannerView::Position::Bottom>;
using BannerAdU = BannerAd<BannerView::Position::Top>;

// Keeps one interstitial loaded and shows it on request. AdsInterstial falls
// back to the video service and shows a loaded ad when the app comes back;
// AdsInterstialM (Every3 true) shows at most every third request. The ad's
// events may arrive on any thread; they are handled on the next frame, where
// the notifications' receivers may change the stage, whether the component's
// object is shown or not.
template <bool Every3>
class Interstitial final : public Component {
public:
    static ComponentType type();
    std::string gameId;  // AdsInterstial: the video service's game
    int c = 0;           // AdsInterstialM: requests since the last one shown
    Notification OnOpeningAd, OnClosedAd;
    std::unique_ptr<InterstitialAd> interstitial;

    void created() override;
    void started() override;
    void serviceEvents() override {
        closed_.reset();
        inbox_.run();
    }
    void paused(bool paused) override;
    void RequestInterstitial();
    void ShowInterstitialAd();
    void ShowInterstitialAdCon();
    void HandleOnAdLoaded();
    void HandleOnAdOpened();
    void HandleOnAdClosed();

private:
    std::unique_ptr<InterstitialAd> closed_;  // released on a later frame, never inside its own event
    FrameInbox inbox_;
};

using AdsInterstial = Interstitial<false>;
using AdsInterstialM = Interstitial<true>;

void addAdComponents(ComponentRegistry& registry);

}  // namespace torii::help_ads
