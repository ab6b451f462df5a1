// Our services acting by themselves: each behaviour setting leads to the
// events and the screens a real network or store would give.
#include "services/simulated_services.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/memory_store.h"
#include "hosts/common/session.h"
#include "render/screen.h"

namespace torii {
namespace {

using Kind = ServiceScreen::Kind;

class Simulated : public ::testing::Test {
protected:
    // Without the scene's tables the screens show their texts' keys.
    Simulated() { simulator.setBehaviour(ServiceBehaviour::playing()); }

    void set(const char* service, const char* value) {
        ServiceBehaviour b = simulator.behaviour();
        ASSERT_EQ(setBehaviour(b, service, value), "");
        simulator.setBehaviour(b);
    }
    void seconds(double s) {
        for (double t = 0; t < s - 1e-9; t += 0.1) simulator.advance(0.1);
        simulator.waitForTheNetwork();  // a reward on its way has arrived
    }
    // A rewarded ad as the game holds it, its events written to `events`.
    std::unique_ptr<RewardedAd> rewardedAd() {
        auto ad = ads.createRewardedAd("unit");
        RewardedAd::Events e;
        e.loaded = [this] { events.push_back("loaded"); };
        e.opening = [this] { events.push_back("opening"); };
        e.failedToShow = [this](std::string_view m) { events.push_back("failed to show: " + std::string(m)); };
        e.earnedReward = [this](const RewardedAd::Reward& r) {
            rewardThread = std::this_thread::get_id();
            events.push_back("reward " + r.type);
        };
        e.closed = [this] { events.push_back("closed"); };
        ad->subscribe(std::move(e));
        ad->load();
        return ad;
    }
    Kind screen() const { return simulator.view().screen.kind; }

    ManualVideoService video;
    ManualAdNetwork ads;
    ManualReviewService review;
    ServiceSimulator simulator{video, ads, review};
    std::vector<std::string> events;
    std::thread::id rewardThread;
};

TEST(ServiceSettings, NamesAndValuesAreCheckedAndSaidBack) {
    ServiceBehaviour b;
    EXPECT_EQ(setBehaviour(b, "rewarded", "fail-show"), "");
    EXPECT_EQ(b.rewarded, ServiceBehaviour::Fill::Always);
    EXPECT_TRUE(b.rewardedFailsToShow);
    EXPECT_EQ(setBehaviour(b, "rewarded", "empty"), "");
    EXPECT_FALSE(b.rewardedFailsToShow);
    EXPECT_EQ(setBehaviour(b, "video", "fail"), "");
    EXPECT_EQ(b.video, ServiceBehaviour::Video::Fails);
    EXPECT_EQ(setBehaviour(b, "adverts", "fill"), "there is no service 'adverts'");
    EXPECT_EQ(setBehaviour(b, "review", "maybe"), "review takes show, fail, by-hand, not 'maybe'");
    EXPECT_TRUE(isService("banners"));
    EXPECT_FALSE(isService("scene"));
}

TEST_F(Simulated, ARewardedAdRewardsOnlyWhenPlayedToItsEndFromTheNetworksThread) {
    auto ad = rewardedAd();
    seconds(1.0);
    EXPECT_FALSE(ad->isLoaded());
    seconds(0.6);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    EXPECT_EQ(screen(), Kind::RewardedAd);
    seconds(4.5);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening"}));
    seconds(1.0);
    EXPECT_EQ(events.back(), "reward hint");
    EXPECT_NE(rewardThread, std::this_thread::get_id());
    seconds(3);  // one reward, however long it stays up
    EXPECT_EQ(std::count(events.begin(), events.end(), "reward hint"), 1);
    EXPECT_TRUE(simulator.press("close"));
    EXPECT_EQ(events.back(), "closed");
    EXPECT_EQ(screen(), Kind::None);
}

// A host that sleeps while nothing moves wakes for what the services have
// coming: a request not yet seen at once, a load when it finishes, an ad on
// screen every time; nothing when nothing is on its way.
TEST_F(Simulated, TheNextEventIsKnownSoThatAHostCanSleepUntilIt) {
    EXPECT_EQ(simulator.untilNextEvent(), -1);
    auto banner = ads.createBanner("unit", BannerView::Position::Bottom);
    banner->load();
    EXPECT_EQ(simulator.untilNextEvent(), 0);  // the next advance starts its delay
    simulator.advance(0.5);
    EXPECT_NEAR(simulator.untilNextEvent(), 1.5, 1e-9);
    simulator.advance(1.0);
    EXPECT_NEAR(simulator.untilNextEvent(), 0.5, 1e-9);
    simulator.advance(0.5);
    EXPECT_EQ(simulator.untilNextEvent(), -1);  // filled

    auto ad = rewardedAd();
    seconds(2);
    ASSERT_TRUE(ad->isLoaded());
    EXPECT_EQ(simulator.untilNextEvent(), -1);
    ad->show();
    EXPECT_EQ(simulator.untilNextEvent(), 0);  // its countdown moves with every advance
    seconds(6);
    EXPECT_EQ(simulator.untilNextEvent(), 0);  // still on screen, ended, until closed
    EXPECT_TRUE(simulator.press("close"));
    EXPECT_EQ(simulator.untilNextEvent(), -1);
}

TEST_F(Simulated, ARewardedAdClosedEarlyGivesNothing) {
    auto ad = rewardedAd();
    seconds(2);
    ad->show();
    seconds(2);
    EXPECT_TRUE(simulator.tap(1360, 140));  // its close control
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "closed"}));
    seconds(10);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(Simulated, ARewardedAdThatFailsToShowNeverOpens) {
    set("rewarded", "fail-show");
    auto ad = rewardedAd();
    seconds(2);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    EXPECT_EQ(screen(), Kind::None);
    simulator.advance(0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "failed to show: The ad could not be shown."}));
}

TEST_F(Simulated, EmptyNetworksNeverFill) {
    set("rewarded", "empty");
    set("interstitials", "empty");
    set("banners", "empty");
    auto ad = rewardedAd();
    auto banner = ads.createBanner("unit", BannerView::Position::Bottom);
    banner->load();
    banner->show();
    int failures = 0;
    auto interstitial = ads.createInterstitial("unit");
    InterstitialAd::Events e;
    e.failedToLoad = [&] { ++failures; };
    interstitial->subscribe(std::move(e));
    interstitial->load();
    seconds(10);
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_FALSE(interstitial->isLoaded());
    EXPECT_EQ(failures, 1);  // reported once, not again on every frame
    EXPECT_FALSE(simulator.view().bannerBottom);
    EXPECT_TRUE(events.empty());
}

TEST_F(Simulated, ABannerShowsOnceFilledAndWhileVisible) {
    auto banner = ads.createBanner("unit", BannerView::Position::Bottom);
    banner->load();
    banner->show();
    EXPECT_FALSE(simulator.view().bannerBottom);
    seconds(2);
    EXPECT_TRUE(simulator.view().bannerBottom);
    banner->hide();
    EXPECT_FALSE(simulator.view().bannerBottom);
    EXPECT_FALSE(simulator.tap(750, 2600));  // a banner covers nothing of the game's
}

TEST_F(Simulated, AnInterstitialCoversTheGameUntilClosed) {
    auto interstitial = ads.createInterstitial("unit");
    int closed = 0;
    InterstitialAd::Events e;
    e.closed = [&] { ++closed; };
    interstitial->subscribe(std::move(e));
    interstitial->load();
    seconds(2);
    ASSERT_TRUE(interstitial->isLoaded());
    interstitial->show();
    EXPECT_EQ(screen(), Kind::Interstitial);
    EXPECT_TRUE(simulator.tap(750, 1250));  // taken, though it is no control
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(simulator.press("skip"));
    EXPECT_TRUE(simulator.press("close"));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(interstitial->isLoaded());  // a shown ad is spent
    EXPECT_FALSE(simulator.tap(750, 1250));
}

// The video service's results, by behaviour and by what the player does.
struct VideoListenerLog final : VideoListener {
    std::vector<std::string> heard;
    void OnVideoAdReady(std::string_view) override {}
    void OnVideoAdDidError(std::string_view) override {}
    void OnVideoAdDidStart(std::string_view p) override { heard.push_back("start " + std::string(p)); }
    void OnVideoAdDidFinish(std::string_view p, ShowResult r) override {
        const char* names[] = {"failed", "skipped", "finished"};
        heard.push_back(std::string(names[static_cast<int>(r)]) + " " + std::string(p));
    }
};

TEST_F(Simulated, VideosEndAsTheirBehaviourAndThePlayerSay) {
    struct Case {
        const char* behaviour;
        const char* press;  // after the video's length, or "" to press nothing
        double after;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"ready", "skip", 1, {"start rewardedVideo", "skipped rewardedVideo"}},
        {"ready", "close", 6, {"start rewardedVideo", "finished rewardedVideo"}},
        {"fail", "", 1, {"failed rewardedVideo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.behaviour) + " " + c.press);
        ManualVideoService service;
        ServiceSimulator sim{service, ads, review};
        ServiceBehaviour b = ServiceBehaviour::playing();
        ASSERT_EQ(setBehaviour(b, "video", c.behaviour), "");
        sim.setBehaviour(b);
        VideoListenerLog listener;
        service.addListener(listener);
        ASSERT_TRUE(service.isReady("rewardedVideo"));
        service.show("rewardedVideo");
        for (double t = 0; t < c.after; t += 0.1) sim.advance(0.1);
        if (*c.press) {
            EXPECT_TRUE(sim.press(c.press));
        }
        EXPECT_EQ(listener.heard, c.heard);
        EXPECT_EQ(sim.view().screen.kind, Kind::None);
        service.removeListener(listener);
    }
    ServiceBehaviour b = ServiceBehaviour::playing();
    ASSERT_EQ(setBehaviour(b, "video", "not-ready"), "");
    simulator.setBehaviour(b);
    EXPECT_FALSE(video.isReady("rewardedVideo"));
}

TEST_F(Simulated, TheReviewDialogOpensOnlyForALaunch) {
    auto manager = review.createManager();
    auto request = manager->requestReviewFlow();
    seconds(0.6);
    ASSERT_TRUE(request->isDone());
    EXPECT_FALSE(request->failed());
    EXPECT_EQ(screen(), Kind::None);  // the request alone shows nothing
    auto launch = manager->launchReviewFlow(*request);
    EXPECT_EQ(screen(), Kind::Review);
    EXPECT_FALSE(simulator.press("send"));  // no star chosen yet: nothing to send
    EXPECT_TRUE(simulator.press("star3"));
    EXPECT_TRUE(simulator.press("later"));  // put off: the dialog goes at once
    EXPECT_TRUE(launch->isDone());
    EXPECT_EQ(screen(), Kind::None);

    set("review", "fail");
    auto refused = manager->requestReviewFlow();
    seconds(0.6);
    EXPECT_TRUE(refused->isDone());
    EXPECT_TRUE(refused->failed());
}

TEST_F(Simulated, ARatingSentIsThankedForBeforeTheDialogGoes) {
    auto manager = review.createManager();
    auto request = manager->requestReviewFlow();
    seconds(0.6);
    auto launch = manager->launchReviewFlow(*request);
    ASSERT_TRUE(simulator.press("star4"));
    ASSERT_TRUE(simulator.press("send"));
    auto thanked = [&] {
        const auto& labels = simulator.view().screen.labels;
        return std::any_of(labels.begin(), labels.end(),
                           [](const ServiceLabel& l) { return l.text == "service.thanksForRating"; });
    };
    EXPECT_EQ(screen(), Kind::Review);
    EXPECT_TRUE(thanked());
    EXPECT_TRUE(simulator.view().screen.controls.empty());  // nothing more to choose or send
    EXPECT_FALSE(simulator.press("star1"));
    EXPECT_TRUE(simulator.tap(1000, 1550));  // the dialog still covers the game
    EXPECT_FALSE(launch->isDone());
    EXPECT_NEAR(simulator.untilNextEvent(), 1.5, 1e-9);
    seconds(1.4);
    EXPECT_TRUE(thanked());
    EXPECT_FALSE(launch->isDone());
    seconds(0.2);
    EXPECT_TRUE(launch->isDone());  // the launch ends after the thanks, as the store's would
    EXPECT_EQ(screen(), Kind::None);

    // The scene reloaded during the thanks: the dialog goes with its operation.
    auto again = manager->requestReviewFlow();
    seconds(0.6);
    auto second = manager->launchReviewFlow(*again);
    ASSERT_TRUE(simulator.press("star5"));
    ASSERT_TRUE(simulator.press("send"));
    second.reset();
    manager.reset();
    seconds(0.1);
    EXPECT_EQ(screen(), Kind::None);
    EXPECT_EQ(simulator.untilNextEvent(), -1);
}

TEST_F(Simulated, AnOperationReleasedBeforeItsAnswerIsForgotten) {
    auto manager = review.createManager();
    manager->requestReviewFlow().reset();  // the scene reloaded mid-request
    EXPECT_EQ(review.open(), nullptr);
    seconds(1);  // nothing completes a released operation
    review.complete(false);
}

TEST_F(Simulated, ServicesLeftByHandDoNothingAndShowNothing) {
    simulator.setBehaviour(ServiceBehaviour{});
    auto ad = rewardedAd();
    seconds(10);
    EXPECT_FALSE(ad->isLoaded());
    ad->show();  // as a play script may, by hand
    EXPECT_EQ(screen(), Kind::None);
    EXPECT_FALSE(simulator.tap(1360, 140));
}

TEST(ScreenLayout, TheBannerStripTakesItsBandBelowTheCanvas) {
    ServiceView none, bottom;
    bottom.bannerBottom = true;
    for (auto [w, h] : {std::pair{450.0, 819.0}, {1080.0, 2340.0}, {1600.0, 900.0}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        ScreenLayout plain = layoutScreen(w, h, none), banner = layoutScreen(w, h, bottom);
        EXPECT_EQ(plain.bottomBand, 0);
        EXPECT_GT(banner.bottomBand, 0);
        EXPECT_LE(banner.oy + kCanvasHeight * banner.scale, h - banner.bottomBand + 1e-9);  // nothing covered
        EXPECT_GE(banner.oy, 0);
        EXPECT_GE(banner.ox, 0);
        EXPECT_LE(banner.ox + kCanvasWidth * banner.scale, w + 1e-9);
        EXPECT_NEAR(banner.canvasX(banner.ox + 300 * banner.scale), 300, 1e-9);
    }
}

// The banner's strip is kept from the first frame: the title, the opening
// and play all lie where they will lie once the advertisement has come.
TEST(ScreenLayout, TheGameDoesNotMoveWhenTheBannerFills) {
    MemoryStore store;
    Session session(loadOrThrow(TORII_SOURCE_DIR "/content/temple"), store, {});
    session.simulator().setBehaviour(ServiceBehaviour::playing());
    Engine& engine = session.engine();
    engine.build();
    const std::pair<double, double> screens[] = {{390, 844}, {750, 1250}, {1600, 900}};
    std::vector<ScreenLayout> first;
    for (auto [w, h] : screens) first.push_back(layoutScreen(w, h, session.simulator().view()));
    bool filled = false;
    auto play = [&](double seconds) {
        for (int f = 0; f < seconds * 60; ++f) {
            session.simulator().advance(1 / 60.0);
            engine.frame(kTicksPerSecond / 60);
            ServiceView v = session.simulator().view();
            filled |= v.bannerBottom;
            for (std::size_t k = 0; k < std::size(screens); ++k) {
                ScreenLayout l = layoutScreen(screens[k].first, screens[k].second, v);
                ASSERT_EQ(std::make_tuple(l.ox, l.oy, l.scale),
                          std::make_tuple(first[k].ox, first[k].oy, first[k].scale))
                    << screens[k].first << "x" << screens[k].second << " at " << engine.now() / kTicksPerSecond << " s";
            }
        }
    };
    int item = engine.findInstance("Item");
    play(1.5);
    ASSERT_TRUE(engine.runStep(item, "LoadSaisyo"));  // a new game
    ASSERT_TRUE(engine.runStep(item, "PushButtonGStartS"));
    play(4);
    ASSERT_TRUE(engine.runStep(item, "PushButtonOp"));  // past the opening's pages
    play(17);
    EXPECT_TRUE(filled);
    EXPECT_GT(first[0].bottomBand, 0);  // kept below the game, as the banner is docked
    EXPECT_EQ(first[0].topBand, 0);
}

}  // namespace
}  // namespace torii
