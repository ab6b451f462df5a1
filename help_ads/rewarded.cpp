// The rewarded video: its ad, the ad's events, and the video service's
// listener. The reward arrives on the ad network's thread and only sets a
// flag; the controller's frame hands it out.
#include <sstream>

#include "game/item_steps.h"

namespace torii::game {

void Item::RequestRewardAd() {
    rewardedAd = stage().services().ads.createRewardedAd(stage().services().settings.rewardedAdUnit);
    RewardedAd::Events events;
    events.loaded = [this] { HandleRewardedAdLoaded(); };
    events.opening = [this] { HandleRewardedAdOpening(); };
    events.failedToShow = [this](std::string_view message) { HandleRewardedAdFailedToShow(message); };
    events.earnedReward = [this](const RewardedAd::Reward& reward) { HandleUserEarnedReward(reward); };
    events.closed = [this] { HandleRewardedAdClosed(); };
    rewardedAd->subscribe(std::move(events));
    rewardedAd->load();
}

// After a close: the same ad unit again, with only the three events that a
// replacement listens to. The closed ad is kept until the next frame, so that
// it is never released inside its own event.
void Item::CreateAndLoadRewardedAd() {
    closedAd = std::move(rewardedAd);
    rewardedAd = stage().services().ads.createRewardedAd(stage().services().settings.rewardedAdUnit);
    RewardedAd::Events events;
    events.loaded = [this] { HandleRewardedAdLoaded(); };
    events.earnedReward = [this](const RewardedAd::Reward& reward) { HandleUserEarnedReward(reward); };
    events.closed = [this] { HandleRewardedAdClosed(); };
    rewardedAd->subscribe(std::move(events));
    rewardedAd->load();
}

// The accept control of the offer: the network's ad if one is loaded (help
// unlocks when it reports the reward), else the video service's video (help
// unlocks at once), else the hint panel this once, still locked.
void Item::UserChoseToWatchAd() {
    if (rewardedAd && rewardedAd->isLoaded()) {
        rewardedAd->show();
        return;
    }
    VideoService& video = stage().services().video;
    if (video.isReady(myPlacementId)) {
        video.show(myPlacementId);
        ShowRewardResult();
        return;
    }
    show(Hint);
    hide(HintA);
}

void Item::ShowRewardedVideo() {
    VideoService& video = stage().services().video;
    if (video.isReady(myPlacementId))
        video.show(myPlacementId);
    else
        stage().debugLine("Rewarded video is not ready at the moment! Please try again later!");
}

void Item::ShowRewardResult() {
    i = 1;
    show(Hint);
    hide(HintA);
}

void Item::HandleRewardedAdLoaded() { stage().debugLine("HandleRewardedAdLoaded event received"); }
void Item::HandleRewardedAdOpening() { stage().debugLine("HandleRewardedAdOpening event received"); }
void Item::HandleRewardedAdFailedToShow(std::string_view message) {
    stage().debugLine("HandleRewardedAdFailedToShow event received with message: " + std::string(message));
}
void Item::HandleUserEarnedReward(const RewardedAd::Reward& reward) {
    std::ostringstream line;
    line << "HandleRewardedAdRewarded event received for " << reward.amount << " " << reward.type;
    stage().debugLine(line.str());
    isRewarded = true;
}
void Item::HandleRewardedAdClosed() {
    stage().debugLine("HandleRewardedAdClosed event received");
    CreateAndLoadRewardedAd();
}

void Item::OnVideoAdReady(std::string_view) {}
void Item::OnVideoAdDidError(std::string_view) {}
void Item::OnVideoAdDidStart(std::string_view) {}
void Item::OnVideoAdDidFinish(std::string_view, ShowResult result) {
    if (result == ShowResult::Failed) stage().debugWarning("The ad did not finish due to an error.");
}

void addRewardSteps(StepList& steps) {
    steps.push_back(step<&Item::RequestRewardAd>("RequestRewardAd"));
    steps.push_back(step<&Item::ShowRewardResult>("ShowRewardResult"));
    steps.push_back(step<&Item::CreateAndLoadRewardedAd>("CreateAndLoadRewardedAd"));
    steps.push_back(step<&Item::UserChoseToWatchAd>("UserChoseToWatchAd"));
    steps.push_back(step<&Item::ShowRewardedVideo>("ShowRewardedVideo"));
}

}  // namespace torii::game
