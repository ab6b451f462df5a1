// The review prompt of the ending: one request, then one launch if the store
// allows it; a failed request ends it silently.
#include <gtest/gtest.h>

#include "tests/support/game_fixture.h"

namespace torii::testing {
namespace {

class ReviewPrompt : public GameFixture {
protected:
    void showThePrompt() {
        ASSERT_TRUE(engine().runStep(engine().findInstance("Item"), "EBa"));  // the ending shows ReviewG
        frames(1);
    }
};

TEST_F(ReviewPrompt, ARequestThatSucceedsLeadsToOneLaunch) {
    showThePrompt();
    EXPECT_EQ(session->review().asked(), std::vector<std::string>{"request"});
    frames(5);  // still waiting
    EXPECT_EQ(session->review().asked().size(), 1u);
    session->review().complete(false);
    frames(1);
    EXPECT_EQ(session->review().asked(), (std::vector<std::string>{"request", "launch"}));
    session->review().complete(true);  // a declined launch is not looked at
    frames(10);
    EXPECT_EQ(session->review().asked().size(), 2u);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ReviewPrompt, AFailedRequestEndsItSilently) {
    showThePrompt();
    session->review().complete(true);
    frames(10);
    EXPECT_EQ(session->review().asked(), std::vector<std::string>{"request"});
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace torii::testing
