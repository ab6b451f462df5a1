// Banners and interstitials.
#include "help_ads/ads.h"

namespace torii::help_ads {

// Only creates and loads the view; the show() calls are in started() and Show(). created() runs
// this, so bannerView is set before started() uses it. A repeated call destroys the earlier view
// as the new one takes its place.
template <BannerView::Position P>
void BannerAd<P>::RequestBanner() {
    bannerView = stage().services().ads.createBanner(Android_Banner, P);
    bannerView->load();
}

template <BannerView::Position P>
void BannerAd<P>::Hide() {
    bannerView->hide();
    stage().debugLine("Hide");
}

template <BannerView::Position P>
void BannerAd<P>::Show() {
    bannerView->show();
    stage().debugLine("Show");
}

template <BannerView::Position P>
ComponentType BannerAd<P>::type() {
    using B = BannerAd;
    return ComponentType(P == BannerView::Position::Bottom ? "BannerAdB" : "BannerAdU", of<B>(),
                         {field<&B::Android_Banner>("Android_Banner")},
                         {step<&B::RequestBanner>("RequestBanner"), step<&B::Hide>("Hide"), step<&B::Show>("Show")});
}

template <bool Every3>
void Interstitial<Every3>::created() {
    gameId = stage().services().settings.videoGameId;
}

template <bool Every3>
void Interstitial<Every3>::started() {
    // Overrides a count set in the scene, so the first two counted requests after a start show
    // nothing.
    if (Every3) c = 0;
    RequestInterstitial();
}

template <bool Every3>
void Interstitial<Every3>::RequestInterstitial() {
    if (!Every3) stage().services().video.initialize(gameId);
    interstitial = stage().services().ads.createInterstitial(stage().services().settings.interstitialAdUnit);
    InterstitialAd::Events events;
    events.loaded = [this] { inbox_.post([this] { HandleOnAdLoaded(); }); };
    events.failedToLoad = [] {};  // not retried: no ad until the scene is loaded again
    events.opened = [this] { inbox_.post([this] { HandleOnAdOpened(); }); };
    events.closed = [this] { inbox_.post([this] { HandleOnAdClosed(); }); };
    // Subscribed before load(), so that no result can arrive without a handler.
    interstitial->subscribe(std::move(events));
    interstitial->load();
}

template <bool Every3>
void Interstitial<Every3>::ShowInterstitialAd() {
    if constexpr (Every3) {
        // Calls one and two raise c from 0 to 1 and then 2; the third gets past this test. c
        // returns to 0 only when an ad is shown, so if none is loaded it stays at 2 and the next
        // call tries again.
        if (c != 2) {
            ++c;
            return;
        }
        if (interstitial && interstitial->isLoaded()) {
            c = 0;
            interstitial->show();
            stage().debugLine("OK");
        }
    } else {
        // With neither an ad nor a video ready, the request is dropped.
        if (interstitial && interstitial->isLoaded())
            interstitial->show();
        else if (stage().services().video.isReady(""))
            stage().services().video.show("");  // the video service's default placement
    }
}

// Shows a loaded ad outside the count: c is neither tested nor changed, so the skips left before
// the next counted ad stay the same.
template <bool Every3>
void Interstitial<Every3>::ShowInterstitialAdCon() {
    if (interstitial && interstitial->isLoaded()) interstitial->show();
}

template <bool Every3>
void Interstitial<Every3>::paused(bool paused) {
    if constexpr (!Every3)
        if (!paused && interstitial && interstitial->isLoaded()) interstitial->show();
}

template <bool Every3>
void Interstitial<Every3>::HandleOnAdLoaded() {
    stage().debugLine("HandleAdLoaded event received");
}

template <bool Every3>
void Interstitial<Every3>::HandleOnAdOpened() {
    stage().debugLine("HandleAdOpened event received");
    stage().raise(OnOpeningAd);
}

template <bool Every3>
void Interstitial<Every3>::HandleOnAdClosed() {
    // The move leaves interstitial null, so a receiver of OnClosedAd that asks for an ad does not
    // reach the closed one. serviceEvents() resets closed_ before it runs the inbox, so an ad put
    // here during that run lives until the next.
    closed_ = std::move(interstitial);  // the closed ad is gone; released after this event returns
    stage().debugLine("HandleAdClosed event received");
    stage().raise(OnClosedAd);
    RequestInterstitial();
}

template <bool Every3>
ComponentType Interstitial<Every3>::type() {
    using A = Interstitial;
    std::vector<FieldInfo> fields = {field<&A::OnOpeningAd>("OnOpeningAd"), field<&A::OnClosedAd>("OnClosedAd")};
    // The counting kind alone lists c and, below, ShowInterstitialAdCon.
    if (Every3) fields.push_back(field<&A::c>("c"));
    std::vector<StepInfo> steps = {step<&A::RequestInterstitial>("RequestInterstitial"),
                                   step<&A::ShowInterstitialAd>("ShowInterstitialAd")};
    if (Every3) steps.push_back(step<&A::ShowInterstitialAdCon>("ShowInterstitialAdCon"));
    return ComponentType(Every3 ? "AdsInterstialM" : "AdsInterstial", of<A>(), std::move(fields), std::move(steps));
}

void addAdComponents(ComponentRegistry& registry) {
    registry.add(BannerAdB::type());
    registry.add(BannerAdU::type());
    registry.add(AdsInterstial::type());
    registry.add(AdsInterstialM::type());
}

}  // namespace torii::help_ads
