// Hand-driven advertising services.
#include "services/manual_services.h"

#include <algorithm>

namespace torii {

// Keeps the state that a hand-driven video service, ad network and review flow need, and fires an
// event when a caller asks for one. The video service walks a copy of its listener list taken
// under mutex_, so callbacks run with the lock free and may add or remove listeners. The ad
// network gives each object to its owner and keeps a raw pointer, which the object's destructor
// takes back. The review service follows one open operation, which complete() marks as done for
// its owner to poll.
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
    return it != ready_.end() ? it->second : readyByDefault_;
}

std::size_t ManualVideoService::listenerCount() const {
    std::lock_guard lock(mutex_);
    return listeners_.size();
}

std::vector<VideoListener*> ManualVideoService::listenersNow() const {
    std::lock_guard lock(mutex_);
    return listeners_;
}

void ManualVideoService::show(std::string_view placement) {
    shown_.emplace_back(placement);
    playing_ = std::string(placement);
}

void ManualVideoService::start() {
    if (!playing_) return;
    std::string placement = *playing_;
    for (VideoListener* l : listenersNow()) l->OnVideoAdDidStart(placement);
}

void ManualVideoService::finish(std::string_view placement, VideoListener::ShowResult result) {
    std::string copy(placement);  // placement may be playing_ itself
    playing_.reset();
    for (VideoListener* l : listenersNow()) l->OnVideoAdDidFinish(copy, result);
}

// The lock makes a release wait for a delivery in progress. An older ad that dies after a newer
// one was made leaves latest_ alone, because latest_ is no longer this ad.
ManualRewardedAd::~ManualRewardedAd() {
    std::lock_guard lock(network_.delivering_);
    if (network_.latest_ == this) network_.latest_ = nullptr;
}

void ManualRewardedAd::failToShow(std::string_view message) {
    loaded_ = false;  // spent, as a shown ad is: the network will not show it again
    onScreen_ = false;
    if (events_.failedToShow) events_.failedToShow(message);
}

void ManualRewardedAd::earnReward(const Reward& reward) {
    if (events_.earnedReward) events_.earnedReward(reward);
}

// The lock covers both the check and the event, so the ad cannot be destroyed between them. Just
// the newest ad can match: with ads 3 and 5 both held, serial 3 gets false.
bool ManualAdNetwork::deliverReward(int serial, const RewardedAd::Reward& reward) {
    std::lock_guard lock(delivering_);
    if (!latest_ || latest_->serial() != serial) return false;
    latest_->earnReward(reward);
    return true;
}

// serials_ is shared by all three create methods, so a number names one ad or banner across the
// network, while created_ counts rewarded ads alone. After one banner, the first rewarded ad has
// serial 2 and created_ is 1.
std::unique_ptr<RewardedAd> ManualAdNetwork::createRewardedAd(std::string_view adUnitId) {
    auto ad = std::make_unique<ManualRewardedAd>(*this, std::string(adUnitId), ++serials_);
    std::lock_guard lock(delivering_);
    latest_ = ad.get();
    ++created_;
    return ad;
}

std::unique_ptr<BannerView> ManualAdNetwork::createBanner(std::string_view adUnitId, BannerView::Position position) {
    auto banner = std::make_unique<ManualBanner>(*this, std::string(adUnitId), position, ++serials_);
    banners_.push_back(banner.get());
    return banner;
}

std::unique_ptr<InterstitialAd> ManualAdNetwork::createInterstitial(std::string_view adUnitId) {
    auto ad = std::make_unique<ManualInterstitial>(*this, std::string(adUnitId), ++serials_);
    interstitials_.push_back(ad.get());
    return ad;
}

ManualBanner::~ManualBanner() { std::erase(network_.banners_, this); }

ManualInterstitial::~ManualInterstitial() { std::erase(network_.interstitials_, this); }

void ManualInterstitial::failToLoad() {
    if (events_.failedToLoad) events_.failedToLoad();
}

class ManualReviewManager final : public ReviewManager {
public:
    explicit ManualReviewManager(ManualReviewService& service) : service_(service) {}
    std::unique_ptr<ReviewOperation> requestReviewFlow() override { return open(false); }
    std::unique_ptr<ReviewOperation> launchReviewFlow(const ReviewOperation&) override { return open(true); }

private:
    std::unique_ptr<ReviewOperation> open(bool launch) {
        auto op = std::make_unique<ManualReviewService::Operation>(service_, launch);
        service_.asked_.emplace_back(launch ? "launch" : "request");
        // A new operation takes the place of one still open, and complete() can no longer reach
        // the earlier one.
        service_.open_ = op.get();
        return op;
    }
    ManualReviewService& service_;
};

ManualReviewService::Operation::~Operation() {
    if (service.open_ == this) service.open_ = nullptr;
}

std::unique_ptr<ReviewManager> ManualReviewService::createManager() {
    return std::make_unique<ManualReviewManager>(*this);
}

// Clearing open_ makes a second call do nothing; the operation itself stays with its owner, who
// reads done and error from it.
void ManualReviewService::complete(bool error) {
    if (!open_) return;
    open_->done = true;
    open_->error = error;
    open_ = nullptr;
}

}  // namespace torii
