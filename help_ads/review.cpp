// The review routine: request, then launch; every failure silent.
#include "help_ads/review.h"

namespace torii::help_ads {

void Review::RequestReviewAndroid() {
    manager_ = stage().services().review.createManager();
    request_ = manager_->requestReviewFlow();
    step_ = Step::WaitingForRequest;
}

void Review::serviceEvents() {
    if (step_ == Step::WaitingForRequest && request_->isDone()) {
        if (request_->failed()) {
            step_ = Step::Ended;
        } else {
            launch_ = manager_->launchReviewFlow(*request_);
            step_ = Step::WaitingForLaunch;
            return;  // resumed on a later frame
        }
    }
    if (step_ == Step::WaitingForLaunch && launch_->isDone()) step_ = Step::Ended;  // its outcome is not looked at
    if (step_ == Step::Ended) {
        launch_.reset();
        request_.reset();
        manager_.reset();
    }
}

ComponentType Review::type() { return ComponentType(kTypeName, of<Review>(), {}, {}); }

ComponentType ReviewIos::type() { return ComponentType(kTypeName, of<ReviewIos>(), {}, {}); }

}  // namespace torii::help_ads
