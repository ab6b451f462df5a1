// What crosses from the ad network's own thread to the game's: a reward
// delivered while the frames run, and an ad released while its reward is
// still on its way. Run under ThreadSanitizer in the TSan preset.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "hosts/common/session.h"
#include "hosts/headless/play_script.h"
#include "services/manual_services.h"
#include "tests/support/temp_scene.h"

namespace torii::testing {
namespace {

// Half the rounds release the ad while its first reward is being handed
// over, half before the network reaches it: either way no event reaches the
// ad's owner once the release is over.
TEST(NetworkThread, AnAdReleasedWhileItsRewardIsDeliveredHearsNothingAfter) {
    ManualAdNetwork ads;
    for (int round = 0; round < 200; ++round) {
        std::unique_ptr<RewardedAd> ad = ads.createRewardedAd("unit");
        const int serial = ads.latest()->serial();
        std::atomic<bool> released{false}, started{false};
        std::atomic<int> late{0};
        RewardedAd::Events events;
        events.earnedReward = [&](const RewardedAd::Reward&) {
            started = true;
            std::this_thread::yield();
            if (released) ++late;
        };
        ad->subscribe(events);
        std::thread network([&] {
            while (ads.deliverReward(serial, {"hint", 1})) {
            }
        });
        while (round % 2 && !started) std::this_thread::yield();
        ad.reset();
        released = true;
        network.join();
        EXPECT_EQ(late.load(), 0) << "round " << round;
        EXPECT_EQ(ads.latest(), nullptr);
    }
}

// The simulated network rewards from its own thread while the game's frame
// runs: the reward is handed out once, its line reaches the log, and the
// hint opens.
TEST(NetworkThread, TheRewardComesWhileTheFramesRun) {
    auto scene = loadOrThrow(TORII_SOURCE_DIR "/content/temple");
    TempScene dir;
    dir.write("reward.play",
              "services rewarded=fill\nwait 1\ntap Item.StaIma\nwait 4\ntap Item.PushButtonOp\nwait 17\n"
              "tap MenuButton\ntap MenuHint\ntap HintAWatch\nwait 6\nexpect field Item.i 1\nexpect visible Item.Hint\n"
              "services press close\nexpect log \"HandleRewardedAdLoaded event received\" "
              "\"HandleRewardedAdOpening event received\" \"HandleRewardedAdRewarded event received for 1 hint\" "
              "\"HandleRewardedAdClosed event received\"\n");
    ScriptOutcome r = runPlayScript(dir.folder() / "reward.play", scene);
    EXPECT_TRUE(r.passed) << r.line << ": " << r.reason;
}

}  // namespace
}  // namespace torii::testing
