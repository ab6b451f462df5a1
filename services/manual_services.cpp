// Hand-driven advertising services.
#include "services/manual_services.h"

#include <algorithm>

namespace torii {

void ManualVideoService::addListener(VideoListener& listener) {
    std::lock_guard lock(mutex_);
    listeners_.push_back(&listener);
}

void ManualVideoService::removeListener(VideoListener& listener) {
    std::lock_guard lock(mutex_);
    std::erase(listeners_, &listener);
}

bool ManualVideoService::isReady(std::string_view placement) const {
    auto it = ready_.find(std::string(placement));
    return it != ready_.end() && it->second;
}

std::size_t ManualVideoService::listenerCount() const {
    std::lock_guard lock(mutex_);
    return listeners_.size();
}

void ManualVideoService::finish(std::string_view placement, VideoListener::ShowResult result) {
    std::vector<VideoListener*> copy;
    {
        std::lock_guard lock(mutex_);
        copy = listeners_;
    }
    for (VideoListener* l : copy) l->OnVideoAdDidFinish(placement, result);
}

ManualRewardedAd::~ManualRewardedAd() {
    if (network_.latest_ == this) network_.latest_ = nullptr;
}

void ManualRewardedAd::show() {
    ++timesShown_;
    if (events_.opening) events_.opening();
}

void ManualRewardedAd::finishLoading() {
    loaded_ = true;
    if (events_.loaded) events_.loaded();
}

void ManualRewardedAd::failToShow(std::string_view message) {
    if (events_.failedToShow) events_.failedToShow(message);
}

void ManualRewardedAd::earnReward(const Reward& reward) {
    if (events_.earnedReward) events_.earnedReward(reward);
}

void ManualRewardedAd::close() {
    loaded_ = false;
    if (events_.closed) events_.closed();
}

std::unique_ptr<RewardedAd> ManualAdNetwork::createRewardedAd(std::string_view adUnitId) {
    auto ad = std::make_unique<ManualRewardedAd>(*this, std::string(adUnitId));
    latest_ = ad.get();
    ++created_;
    return ad;
}

}  // namespace torii
