// The game's log lines as a host or a test keeps them: written from the frame
// loop and from a service's own thread alike (the ad network reports a reward
// from its thread, and the reward's debug line comes with it).
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torii {

class SharedLog {
public:
    void add(std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }
    // Every line since the last take (or clear), oldest first.
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }
    void clear() { take(); }
    // The lines so far, kept for later.
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace torii
