// The store-review prompt: shown with the ending, it asks the store for a
// review flow and, if the store allows one, launches it. A step-wise routine
// on the frame loop: each asynchronous operation is polled on later frames,
// whether the prompt's object is still shown or not.
#pragma once

#include <memory>

#include "stage/component.h"

namespace torii::help_ads {

class Review final : public Component {
public:
    static constexpr std::string_view kTypeName = "Review";
    static ComponentType type();
    void started() override { RequestReviewAndroid(); }
    void serviceEvents() override;
    // Starts the routine (the step reached is kept until it ends).
    void RequestReviewAndroid();

private:
    enum class Step { Ended, WaitingForRequest, WaitingForLaunch } step_ = Step::Ended;
    std::unique_ptr<ReviewManager> manager_;
    std::unique_ptr<ReviewOperation> request_, launch_;
};

// The other phone system's prompt: nothing on this one.
class ReviewIos final : public Component {
public:
    static constexpr std::string_view kTypeName = "ReviewIos";
    static ComponentType type();
};

}  // namespace torii::help_ads
