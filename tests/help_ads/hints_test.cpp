// Help: the stage is the first undone step of the solution; the hint button
// offers a video while help is locked; the video, or its fallbacks, unlock it.
#include <gtest/gtest.h>

#include <thread>

#include "help_ads/hints.h"
#include "tests/support/game_fixture.h"

namespace torii::testing {
namespace {

class Hints : public GameFixture {
protected:
    Hints() { frames(61); }
    int controller() { return engine().findInstance("Item"); }
    void run(const char* step) { ASSERT_TRUE(engine().runStep(controller(), step)) << step; }
    std::string textOf(const char* box) { return engine().text(engine().findObject(box)); }
    void setStagesDone(std::size_t n) {
        for (std::size_t s = 0; s < n; ++s) item().*help_ads::kHintStages[s].done = true;
    }
};

TEST_F(Hints, TheFirstUndoneStepDecidesTheStage) {
    run("PushButtonHint");
    run("PushButtonAnswer");
    EXPECT_EQ(textOf("text"),
              "お地蔵様の横にあるタンスの引き出し(上)"
              "の謎は、紫陽花のことを指しています。ダルマの近くに紫陽花があるので色と葉っぱの数に注目してみると何かわか"
              "るかもしれません。");
    EXPECT_EQ(
        textOf("textA"),
        "お地蔵様の横にあるタンスの引き出し(上)"
        "の謎はだるまの近くにある紫陽花の色を指している。色と葉っぱの数から答えは、左から青、赤、黄、緑色となる。");

    setStagesDone(37);  // every step done
    run("PushButtonHint");
    run("PushButtonAnswer");
    EXPECT_EQ(textOf("text"), "神社から脱出しよう！");
    EXPECT_EQ(textOf("textA"), "神社から脱出しよう！");

    item().doesHaveTuri = false;  // stage 28 undone while a later one is done
    EXPECT_TRUE(item().doesHaveMatch);
    run("PushButtonHint");
    EXPECT_EQ(textOf("text"),
              "時計台の横にある物置(右側)"
              "の謎は、てるてる坊主を表しています。水車小屋にてるてる坊主があるので表情と位置に注目すると何かわかるかも"
              "しれません。");
    EXPECT_EQ(help_ads::stageOf(item()), 27u);
    run("PushButtonAnswer");  // an answer the same as its hint
    EXPECT_EQ(textOf("textA"),
              "時計台の横にある物置(右側)"
              "の謎は、てるてる坊主を表している。答えは左から満面の笑顔、眠り、泣き、ハートとなる。");
}

TEST_F(Hints, LockedHelpOffersAVideoAndTheNextProgressLocksItAgain) {
    run("PushButtonMenu");
    run("PushButtonHintKaku");
    EXPECT_TRUE(shown("HintA"));
    EXPECT_FALSE(shown("MenuG"));
    run("PushButtonHintAF");
    EXPECT_TRUE(shown("MenuG"));

    item().i = 1;  // a video was watched
    for (int k = 0; k < 2; ++k) {
        run("PushButtonHintKaku");
        EXPECT_TRUE(shown("Hint"));
        EXPECT_TRUE(shown("MenuG"));  // the menu stays beneath it
        run("PushButtonHintF");
    }
    run("PushButtonYumiGet");  // progress
    run("PushButtonHintKaku");
    EXPECT_TRUE(shown("HintA"));
    EXPECT_FALSE(shown("Hint"));
}

TEST_F(Hints, WatchingTheNetworksAdUnlocksHelpOnlyWithItsReward) {
    ManualRewardedAd* ad = session->ads().latest();
    ad->finishLoading();
    run("PushButtonHintKaku");
    run("UserChoseToWatchAd");
    EXPECT_EQ(ad->timesShown(), 1);
    EXPECT_TRUE(shown("HintA"));  // the offer stays under the video
    ad->earnReward({"coins", 1});
    frames(1);
    EXPECT_EQ(item().i, 1);
    EXPECT_TRUE(shown("Hint"));
    EXPECT_FALSE(shown("HintA"));

    // A close replaces the ad; the old one lives until its own event is over.
    ad->close();
    ManualRewardedAd* next = session->ads().latest();
    EXPECT_NE(next, ad);
    EXPECT_EQ(session->ads().created(), 2);
    EXPECT_TRUE(next->loadRequested());
    frames(1);
    EXPECT_EQ(item().i, 1);
}

TEST_F(Hints, WithoutALoadedAdTheVideoServiceOrThePlainHintPanel) {
    session->video().setReady("rewardedVideo", true);
    run("PushButtonHintKaku");
    run("UserChoseToWatchAd");
    EXPECT_EQ(session->video().shown(), std::vector<std::string>{"rewardedVideo"});
    EXPECT_EQ(item().i, 1);  // at once, whatever the video's end
    EXPECT_TRUE(shown("Hint"));

    engine().restart();
    frames(61);
    session->video().setReady("rewardedVideo", false);
    run("PushButtonHintKaku");
    run("UserChoseToWatchAd");  // nothing to show anywhere
    EXPECT_EQ(item().i, 0);
    EXPECT_TRUE(shown("Hint"));
    EXPECT_FALSE(shown("HintA"));
    run("PushButtonHintF");
    run("PushButtonHintKaku");
    EXPECT_TRUE(shown("HintA"));

    log.clear();
    run("ShowRewardedVideo");
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"Rewarded video is not ready at the moment! Please try again later!"});
}

// A failure to show reported from the network's thread is handled on the
// frame loop: the ad is replaced at once; the offer, if the player has left
// it meanwhile, does not come back as a panel they did not ask for.
TEST_F(Hints, AnAdThatFailsToShowAfterTheOfferWasLeftIsOnlyReplaced) {
    run("PushButtonMenu");
    run("PushButtonHintKaku");
    session->ads().latest()->finishLoading();
    run("UserChoseToWatchAd");
    ManualRewardedAd* failed = session->ads().latest();
    ASSERT_EQ(failed->timesShown(), 1);
    run("PushButtonHintAF");
    std::thread network([failed] { failed->failToShow("no fill"); });
    network.join();
    EXPECT_EQ(session->ads().created(), 1);
    frames(1);
    EXPECT_EQ(session->ads().created(), 2);
    ASSERT_NE(session->ads().latest(), nullptr);  // the failed one released, the new one held
    EXPECT_TRUE(session->ads().latest()->loadRequested());
    EXPECT_FALSE(shown("Hint"));
    EXPECT_FALSE(shown("HintA"));
    EXPECT_FALSE(shown("NoVideo"));
    EXPECT_EQ(item().i, 0);
}

// A recreated ad no longer reports its opening, but still its failure to
// show, without which help would wait for an ad that never plays.
TEST_F(Hints, TheRecreatedAdListensToAllButTheOpening) {
    session->ads().latest()->close();
    ManualRewardedAd* next = session->ads().latest();
    log.clear();
    next->finishLoading();
    next->show();  // would report opening: nobody listens now
    next->earnReward({"coins", 3});
    next->failToShow("gone");
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"HandleRewardedAdLoaded event received",
                                        "HandleRewardedAdRewarded event received for 3 coins",
                                        "HandleRewardedAdFailedToShow event received with message: gone"}));
}

}  // namespace
}  // namespace torii::testing
