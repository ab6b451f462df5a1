// The real scene "Temple", built headless with hand-driven services.
#pragma once

#include <gtest/gtest.h>

#include "engine/memory_store.h"
#include "game/item.h"
#include "game/saved_keys.h"
#include "hosts/common/session.h"
#include "hosts/common/shared_log.h"

namespace torii::testing {

// Loads the temple scene once per suite and shares it as const, while each test gets its own store
// and session, so saves and play state do not carry over. The constructor only builds the scene;
// time moves when a test calls frames(). Reported faults are collected during the test and checked
// when the fixture is destroyed.
class GameFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { scene_ = loadOrThrow(TORII_SOURCE_DIR "/content/temple"); }
    static void TearDownTestSuite() { scene_.reset(); }

    GameFixture() {
        EngineEvents events;
        events.log = [this](LogLevel, std::string_view line) { log.add(line); };
        events.fault = [this](std::string_view f) { faults.emplace_back(f); };
        session = std::make_unique<Session>(scene_, store, events);
        engine().build();
    }
    // The streamed text is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    ~GameFixture() override { EXPECT_TRUE(faults.empty()) << faults.front(); }

    Engine& engine() { return session->engine(); }
    game::Item& item() { return static_cast<game::Item&>(engine().instance(engine().findInstance("Item"))); }
    bool shown(const char* object) { return engine().isShown(engine().findObject(object)); }
    void frames(int n) {
        for (int k = 0; k < n; ++k) engine().frame(kTicksPerFrame60);
    }

    static inline std::shared_ptr<const SceneDesc> scene_;
    MemoryStore store;
    std::unique_ptr<Session> session;
    SharedLog log;  // the reward's line comes from the network's thread
    std::vector<std::string> faults;
};

}  // namespace torii::testing
