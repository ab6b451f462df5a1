// Costs of the scene runtime with the whole scene "Temple" loaded: loading and
// building it, and one frame of play.
#include <benchmark/benchmark.h>

#include "engine/memory_store.h"
#include "hosts/common/session.h"

namespace {

using namespace torii;

void LoadScene(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(loadOrThrow(defaultSceneFolder()));
}
BENCHMARK(LoadScene)->Unit(benchmark::kMillisecond);

void BuildScene(benchmark::State& state) {
    auto scene = loadOrThrow(defaultSceneFolder());
    MemoryStore store;
    Session session(scene, store, {});
    for (auto _ : state) session.engine().restart();
}
BENCHMARK(BuildScene)->Unit(benchmark::kMicrosecond);

void Frame(benchmark::State& state) {
    auto scene = loadOrThrow(defaultSceneFolder());
    MemoryStore store;
    Session session(scene, store, {});
    session.engine().build();
    for (auto _ : state) session.engine().frame(kTicksPerFrame60);
}
BENCHMARK(Frame);

void FrameWithDrawList(benchmark::State& state) {
    auto scene = loadOrThrow(defaultSceneFolder());
    MemoryStore store;
    Session session(scene, store, {});
    session.engine().build();
    for (auto _ : state) {
        session.engine().frame(kTicksPerFrame60);
        benchmark::DoNotOptimize(session.engine().drawList());
    }
}
BENCHMARK(FrameWithDrawList);

// The bell scene has the most steps: a frame while it plays, restarted as
// soon as it ends, with the inventory full.
void FrameWhileTheBellsPlay(benchmark::State& state) {
    auto scene = loadOrThrow(defaultSceneFolder());
    MemoryStore store;
    Session session(scene, store, {});
    Engine& e = session.engine();
    e.build();
    int item = e.findInstance("Item");
    for (const char* step : {"Sta", "TuSta", "SOpE", "PushButtonYumiGet", "PushButtonYaGet", "PushButtonKasaGet",
                             "PushButtonTuriGet", "PushButtonHammerGet"})
        e.runStep(item, step);
    for (int k = 0; k < 60 * 6; ++k) e.frame(kTicksPerFrame60);
    for (auto _ : state) {
        if (e.pendingSteps() == 0) e.runStep(item, "PushButtonSuzuAni");
        e.frame(kTicksPerFrame60);
    }
}
BENCHMARK(FrameWhileTheBellsPlay);

}  // namespace

BENCHMARK_MAIN();
