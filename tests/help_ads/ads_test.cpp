// Banners and interstitials: the banner made once and kept across reloads,
// the every-third rule, the fallback to the video service, the return from
// the background, and a closed interstitial replaced, even while its object
// is hidden.
#include <gtest/gtest.h>

#include <thread>

#include "help_ads/ads.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_scene.h"

namespace torii::testing {
namespace {

class Ads : public GameFixture {
protected:
    int at(const char* instance) { return engine().findInstance(instance); }
    void run(const char* instance, const char* step) { ASSERT_TRUE(engine().runStep(at(instance), step)) << step; }
    // Play has begun: the interstitial object is shown, its components start.
    void play() {
        run("Item", "Ara");
        run("Item", "TuSta");
        frames(1);
    }
    ManualInterstitial& ofPlain() { return *session->ads().interstitials().at(0); }
    ManualInterstitial& ofEveryThird() { return *session->ads().interstitials().at(1); }
    int& c() { return static_cast<help_ads::AdsInterstialM&>(engine().instance(at("AdsInterstialM"))).c; }
};

TEST_F(Ads, TheBannerIsMadeOnceShownWithPlayAndKeptAcrossReloads) {
    ASSERT_EQ(session->ads().banners().size(), 1u);
    ManualBanner& banner = *session->ads().banners()[0];
    EXPECT_EQ(banner.position(), BannerView::Position::Bottom);
    EXPECT_EQ(banner.loads(), 1);
    EXPECT_FALSE(banner.visible());
    play();
    EXPECT_TRUE(banner.visible());
    log.clear();
    run("BannerAdB", "Hide");
    run("BannerAdB", "Show");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Hide", "Show"}));
    run("Item", "TitB");  // back to the title
    EXPECT_EQ(session->ads().banners().size(), 1u);
    EXPECT_EQ(banner.loads(), 1);
    EXPECT_TRUE(banner.visible());
    EXPECT_TRUE(shown("AdBanner"));
}

TEST_F(Ads, EveryThirdRequestShowsALoadedInterstitial) {
    play();
    ofEveryThird().finishLoading();
    log.clear();
    for (int k = 1; k <= 5; ++k) run("AdsInterstialM", "ShowInterstitialAd");
    EXPECT_EQ(ofEveryThird().timesShown(), 1);
    EXPECT_EQ(c(), 2);
    std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "OK"), 1);
}

TEST_F(Ads, WithNoLoadedAdTheThirdRequestWaitsForIt) {
    play();
    for (int k = 1; k <= 6; ++k) run("AdsInterstialM", "ShowInterstitialAd");
    EXPECT_EQ(ofEveryThird().timesShown(), 0);
    EXPECT_EQ(c(), 2);
    ofEveryThird().finishLoading();
    run("AdsInterstialM", "ShowInterstitialAd");
    EXPECT_EQ(ofEveryThird().timesShown(), 1);
    EXPECT_EQ(c(), 0);
}

TEST_F(Ads, AClosedInterstitialIsReplacedOnTheFrameLoopAndTheVideoServiceFillsIn) {
    play();
    ofPlain().finishLoading();
    run("AdsInterstial", "ShowInterstitialAd");
    EXPECT_EQ(ofPlain().timesShown(), 1);
    frames(1);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"HandleAdLoaded event received", "HandleAdOpened event received"}));
    log.clear();
    std::thread network([&ad = ofPlain()] { ad.close(); });  // the network reports from its own thread
    network.join();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(session->ads().interstitials().size(), 2u);
    frames(1);  // handled on the frame loop
    EXPECT_EQ(log.lines(), std::vector<std::string>{"HandleAdClosed event received"});
    ASSERT_EQ(session->ads().interstitials().size(), 3u);
    EXPECT_TRUE(session->ads().interstitials()[2]->loadRequested());
    frames(1);  // the closed one is released now, after its own event
    session->video().setReady("", true);
    run("AdsInterstial", "ShowInterstitialAd");  // the new one still loading
    EXPECT_EQ(session->video().shown(), std::vector<std::string>{""});
}

// The interstitials' object is hidden while the menu is open and from the
// ending on, but an ad shown then (coming back from the background) still
// opens and closes on the frame loop, and the next one is requested.
class HiddenInterstitials : public Ads, public ::testing::WithParamInterface<const char*> {};

TEST_P(HiddenInterstitials, AnAdShownMeanwhileIsHandledAndReplaced) {
    const char* hides = GetParam();
    play();
    ofPlain().finishLoading();
    run("Item", hides);
    frames(1);
    ASSERT_FALSE(shown("InterstiAd"));
    log.clear();
    engine().setPaused(true);
    engine().setPaused(false);
    ASSERT_EQ(ofPlain().timesShown(), 1);
    frames(1);
    std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "HandleAdOpened event received"), 1);
    std::thread network([&ad = ofPlain()] { ad.close(); });
    network.join();
    frames(1);
    lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "HandleAdClosed event received"), 1);
    ASSERT_EQ(session->ads().interstitials().size(), 3u);
    EXPECT_TRUE(session->ads().interstitials()[2]->loadRequested());
    frames(1);
    EXPECT_EQ(session->ads().interstitials().size(), 2u);  // the closed one released
}
INSTANTIATE_TEST_SUITE_P(Hiders, HiddenInterstitials, ::testing::Values("PushButtonMenu", "PushButtonClear"));

TEST_F(Ads, ComingBackFromTheBackgroundShowsALoadedInterstitial) {
    play();
    ofPlain().finishLoading();
    ofEveryThird().finishLoading();
    engine().setPaused(true);
    EXPECT_EQ(ofPlain().timesShown(), 0);
    engine().setPaused(false);
    EXPECT_EQ(ofPlain().timesShown(), 1);
    EXPECT_EQ(ofEveryThird().timesShown(), 0);
}

// A notification's receivers are steps of the scene's components; the scene
// may leave one without receivers.
TEST(AdNotifications, ReceiversMustBeStepsOfTheScene) {
    TempScene scene;
    scene.write("scene.yaml", R"(
scene: Temple
objects:
  - name: Ads
    components:
      - type: AdsInterstial
        fields:
          OnOpeningAd: [AdsInterstial.ShowInterstitialAd, Nobody.Step, AdsInterstial.NoSuchStep]
      - type: AdsInterstialM
)");
    LoadResult r = loadScene(scene.folder(), gameRegistry());
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_NE(r.problems[0].message.find("no step 'Nobody.Step' to receive it"), std::string::npos);
    EXPECT_NE(r.problems[1].message.find("no step 'AdsInterstial.NoSuchStep'"), std::string::npos);
}

}  // namespace
}  // namespace torii::testing
