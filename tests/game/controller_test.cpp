// The controller's life cycle: what it sets up when it starts and tears down
// when the scene goes, and the reward that reaches it from outside the frame
// loop.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "tests/support/game_fixture.h"

namespace torii::testing {
namespace {

class Controller : public GameFixture {};

TEST_F(Controller, StartsWithEveryFlagFalseAndHelpLocked) {
    EXPECT_EQ(item().i, 0);
    EXPECT_FALSE(item().doesHaveSaisyo);
    EXPECT_FALSE(item().doesHaveConSta);
    EXPECT_FALSE(item().doesHaveSuzu);
    EXPECT_EQ(item().myPlacementId, "rewardedVideo");
    EXPECT_EQ(item().gameId.size(), 7u);
    EXPECT_EQ(item().gameId.find_first_not_of("0123456789"), std::string::npos);
}

TEST_F(Controller, StartSetsUpTheVideoServiceAndLoadsARewardedAd) {
    EXPECT_EQ(session->video().listenerCount(), 1u);
    EXPECT_EQ(session->video().initializedWith(), std::vector<std::string>{item().gameId});
    ASSERT_NE(session->ads().latest(), nullptr);
    EXPECT_TRUE(session->ads().latest()->loadRequested());
    EXPECT_EQ(session->ads().latest()->unit().size(), 38u);
}

TEST_F(Controller, ATornDownControllerNoLongerListens) {
    engine().restart();
    EXPECT_EQ(session->video().listenerCount(), 1u);  // the new controller only
    EXPECT_EQ(session->ads().created(), 2);
}

TEST_F(Controller, RewardBetweenFramesIsHandedOutAtTheNextFrameOnce) {
    frames(3);
    session->ads().latest()->earnReward({"coins", 10});
    EXPECT_EQ(item().i, 0);  // nothing on the stage until the frame loop sees it
    EXPECT_FALSE(shown("Hint"));
    frames(1);
    EXPECT_EQ(item().i, 1);
    EXPECT_TRUE(shown("Hint"));
    EXPECT_FALSE(shown("HintA"));
    EXPECT_FALSE(item().isRewarded);
    item().i = 0;
    frames(5);
    EXPECT_EQ(item().i, 0);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"HandleRewardedAdRewarded event received for 10 coins"}));
}

// Rewards from the network's own thread while the frame loop runs: each is
// handed out on the frame loop, once (run under ThreadSanitizer in CI).
TEST_F(Controller, RewardsFromAnotherThreadWhileFramesRunAreEachHandedOutOnce) {
    ManualRewardedAd* ad = session->ads().latest();
    std::atomic<int> sent{0};
    int handedOut = 0;
    std::thread network([&] {
        for (int k = 0; k < 200; ++k) {
            while (item().isRewarded.load()) std::this_thread::yield();  // the last one was handed out
            ad->earnReward({"coins", 1});
            ++sent;
        }
    });
    while (sent.load() < 200 || item().isRewarded.load()) {
        item().i = 0;
        frames(1);
        handedOut += item().i;
    }
    network.join();
    EXPECT_EQ(handedOut, 200);
}

TEST_F(Controller, RewardFromTheNetworksOwnThreadWaitsForTheFrameLoop) {
    std::thread network([ad = session->ads().latest()] { ad->earnReward({"coins", 2.5}); });
    network.join();
    EXPECT_EQ(item().i, 0);
    frames(1);
    EXPECT_EQ(item().i, 1);
    EXPECT_EQ(log.lines().back(), "HandleRewardedAdRewarded event received for 2.5 coins");
}

}  // namespace
}  // namespace torii::testing

namespace torii::testing {
namespace {

class NewGame : public GameFixture {};

TEST_F(NewGame, DeletingTheSavedGameRemovesEveryProgressKeyButTheStartedMark) {
    const char* keys[] = {
        "doesHaveConSta",   "doesHaveSaisyo", "doesHaveYumi",   "doesHaveYa",      "doesHaveKasa",    "doesHaveYumiK",
        "doesHaveHasa",     "doesHaveKasaK",  "doesHaveCard",   "doesHaveOma",     "doesHaveDriver",  "doesHaveFlower",
        "doesHaveFlowerOn", "doesHaveMatch",  "doesHaveOmaOn",  "doesHaveTuri",    "doesHaveKasaKOn", "doesHaveSyakue",
        "doesHaveNuru",     "doesHaveMKey",   "doesHaveMKeyOn", "doesHaveHammer",  "doesHaveIta",     "doesHaveHasi",
        "doesHaveZou",      "doesHaveZouOn",  "doesHaveOKey",   "doesHaveTKey",    "doesHaveTKeyOn",  "doesHaveScop",
        "doesHaveMi",       "doesHaveTuriM",  "doesHaveFish",   "doesHaveMatchOn", "doesHaveYFish",   "doesHaveYFishOn",
        "doesHaveGo",       "doesHaveDen",    "doesHaveDenOn",  "doesHaveSuzu",    "doesHaveGoOn"};
    for (const char* k : keys) store.save(k, true);
    ASSERT_TRUE(engine().runStep(engine().findInstance("Item"), "PushButtonSaku"));
    std::map<std::string, bool> left(store.keys().begin(), store.keys().end());
    EXPECT_EQ(left, (std::map<std::string, bool>{{"doesHaveSaisyo", true}}));
    EXPECT_FALSE(item().doesHaveSaisyo);  // the step touches no flag
}

}  // namespace
}  // namespace torii::testing
