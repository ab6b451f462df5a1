// The real scene "Temple", built headless with hand-driven services.
#pragma once

#include <gtest/gtest.h>

#include "engine/memory_store.h"
#include "game/item.h"
#include "game/saved_keys.h"
#include "hosts/common/session.h"

namespace torii::testing {

class GameFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { scene_ = loadOrThrow(TORII_SOURCE_DIR "/content/temple"); }
    static void TearDownTestSuite() { scene_.reset(); }

    GameFixture() {
        EngineEvents events;
        events.log = [this](LogLevel, std::string_view line) { log.emplace_back(line); };
        events.fault = [this](std::string_view f) { faults.emplace_back(f); };
        session = std::make_unique<Session>(scene_, store, events);
        engine().build();
    }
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
    std::vector<std::string> log, faults;
};

}  // namespace torii::testing
