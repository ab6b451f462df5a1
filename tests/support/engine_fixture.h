// Builds a small scene of probes and runs it.
#pragma once

#include <memory>

#include "engine/engine.h"
#include "engine/memory_store.h"
#include "engine/scene_loader.h"
#include "services/manual_services.h"
#include "tests/support/probe.h"
#include "tests/support/temp_scene.h"

namespace torii::testing {

// Gives each test a fresh registry, store, set of services and folder of stub media. A test hands
// scene text to build(), steps time with frames(), then reads the engine, the cue and fault lists
// or the journal. The engine is null until build() has succeeded, so the helpers that go through
// it must come after.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() {
        registry.add(Probe::type());
        registry.add(Linker::type());
        // The journal is one static list shared by the whole process, so entries of an earlier
        // test would otherwise show up here.
        journal().clear();
        scene.write("beep.wav", "not really a sound");
        scene.write("pic.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
        scene.write("pic2.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
    }

    // Loads FILE as scene.yaml and builds it; fails the test on problems.
    void build(const std::string& yaml) {
        scene.write("scene.yaml", yaml);
        LoadResult r = loadScene(scene.folder(), registry);
        // ASSERT_TRUE returns from build() alone; the calling test goes on, without a new engine.
        ASSERT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
        EngineEvents events;
        events.cue = [this](const CueEvent& e) { cues.push_back(e.component + "." + e.clip); };
        events.fault = [this](std::string_view f) { faults.emplace_back(f); };
        engine = std::make_unique<Engine>(r.scene, registry, store, services, events);
        engine->build();
    }

    void frames(int n) {
        for (int k = 0; k < n; ++k) engine->frame(kTicksPerFrame60);
    }
    int object(const char* name) const { return engine->findObject(name); }
    int probe(const char* name) const { return engine->findInstance(name); }
    Probe& probeAt(const char* name) { return static_cast<Probe&>(engine->instance(probe(name))); }

    TempScene scene;
    ComponentRegistry registry;
    MemoryStore store;
    ServiceSettings settings;
    ManualVideoService video;
    ManualAdNetwork ads;
    ManualReviewService review;
    // Built from the four members above, which must stay declared before it because members are
    // initialised in declaration order.
    Services services{video, ads, settings, review};
    std::unique_ptr<Engine> engine;
    std::vector<std::string> cues, faults;
};

}  // namespace torii::testing
