// The rewarded video: its ad, the ad's events, and the video service's
// listener. The reward arrives on the ad network's thread and only sets a
// flag; the controller's frame hands it out.
#include <sstream>

#include "game/item.h"
#include "game/item_steps.h"

namespace torii::game {

namespace {

// A new rewarded ad for the one ad unit, loaded with a plain request. The
// first ad listens to five events; its replacements to all but the opening,
// since one of them failing to show must not leave help without a way.
std::unique_ptr<RewardedAd> loadRewardedAd(Item& item, bool allEvents) {
    std::unique_ptr<RewardedAd> ad =
        item.stage().services().ads.createRewardedAd(item.stage().services().settings.rewardedAdUnit);
    RewardedAd::Events events;
    events.loaded = [&item] { item.HandleRewardedAdLoaded(); };
    events.earnedReward = [&item](const RewardedAd::Reward& reward) { item.HandleUserEarnedReward(reward); };
    events.closed = [&item] { item.HandleRewardedAdClosed(); };
    events.failedToShow = [&item](std::string_view message) { item.HandleRewardedAdFailedToShow(message); };
    if (allEvents) events.opening = [&item] { item.HandleRewardedAdOpening(); };
    ad->subscribe(std::move(events));
    ad->load();
    return ad;
}

}  // namespace

void Item::RequestRewardAd() { rewardedAd = loadRewardedAd(*this, true); }

// After a close. The closed ad is kept until the next frame, so that it is
// never released inside its own event.
void Item::CreateAndLoadRewardedAd() {
    closedAd = std::move(rewardedAd);
    rewardedAd = loadRewardedAd(*this, false);
}

// The accept control of the offer: the network's ad if one is loaded (help
// unlocks when it reports the reward), else the video service's video (help
// unlocks at once), else the hint panel this once, still locked.
void Item::UserChoseToWatchAd() {
    if (rewardedAd && rewardedAd->isLoaded()) {
        rewardedAd->show();
        return;
    }
    offerWithoutAd();
}

// No ad to play: the video service's video with its unlock, or else the hint
// panel, still locked.
void Item::offerWithoutAd() {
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

// On the frame loop, after the network said the ad could not be shown. That
// ad is spent: a new one loads for the next request. If the offer is still up,
// it goes on as with no ad loaded, the video service's video or else the hint
// panel, and says why no ad played.
void Item::RewardedAdNotShown() {
    rewardedAd = loadRewardedAd(*this, false);
    if (!stage().isShown(HintA)) return;
    show(NoVideo);
    schedule("NoVideoOff", 3.0);
    offerWithoutAd();
}

void Item::NoVideoOff() { hide(NoVideo); }

void Item::ShowRewardResult() {
    unlockHelp();
    show(Hint);
    hide(HintA);
}

void Item::HandleRewardedAdLoaded() { stage().debugLine("HandleRewardedAdLoaded event received"); }
void Item::HandleRewardedAdOpening() { stage().debugLine("HandleRewardedAdOpening event received"); }
void Item::HandleRewardedAdFailedToShow(std::string_view message) {
    stage().debugLine("HandleRewardedAdFailedToShow event received with message: " + std::string(message));
    showFailed = true;  // may be the network's thread: the frame loop falls back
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
    steps.push_back(step<&Item::NoVideoOff>("NoVideoOff"));
}

}  // namespace torii::game
