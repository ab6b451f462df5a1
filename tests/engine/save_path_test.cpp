// Where the desktop keeps the save: the base-directory rules, a relative
// XDG_DATA_HOME ignored as they say.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "engine/file_store.h"

namespace torii::testing {
namespace {

// Sets a variable for the test's length and puts it back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SavePath, FollowsTheBaseDirectoryRules) {
    struct Case {
        const char* xdg;  // XDG_DATA_HOME, or unset
        const char* want;
    };
    const Case cases[] = {
        {"/data/home", "/data/home/torii/save.txt"},
        {nullptr, "/home/player/.local/share/torii/save.txt"},
        {"", "/home/player/.local/share/torii/save.txt"},
        {"relative/data", "/home/player/.local/share/torii/save.txt"},
        {"./data", "/home/player/.local/share/torii/save.txt"},
    };
    ScopedEnv home("HOME", "/home/player");
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(FileStore::defaultPath(), c.want) << (c.xdg ? c.xdg : "(unset)");
    }
}

}  // namespace
}  // namespace torii::testing
