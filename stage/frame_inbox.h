// Work handed to the frame loop from any thread: posted wherever an event
// arrives, run by its owner's frame, in the order it was posted.
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace torii {

class FrameInbox {
public:
    // Any thread.
    void post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(work));
    }
    // The frame loop: runs what was posted before the call. Work posted while
    // it runs waits for the next call.
    void run() {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard lock(mutex_);
            now.swap(posted_);
        }
        for (auto& work : now) work();
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
};

}  // namespace torii
