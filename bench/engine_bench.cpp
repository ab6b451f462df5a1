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

}  // namespace

BENCHMARK_MAIN();
