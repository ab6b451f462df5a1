// Costs of drawing: from nothing to the first drawn frame, one drawn frame on
// wall 1 and while walking, and the memory after every wall was drawn once.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "engine/memory_store.h"
#include "hosts/common/session.h"
#include "render/renderer.h"
#include "walls/walls.h"

namespace {

using namespace torii;

// A phone-sized portrait screen.
constexpr int kWidth = 1080, kHeight = 1800;

struct Screen {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    ~Screen() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void draw(Renderer& r, const Engine& e) {
        double scale = std::min(kWidth / kCanvasWidth, kHeight / kCanvasHeight);
        r.draw(cr, e.drawList(), (kWidth - kCanvasWidth * scale) / 2, (kHeight - kCanvasHeight * scale) / 2, scale);
        cairo_surface_flush(surface);
    }
};

// A game in play on wall 1, past the title and the opening, and a screen.
struct Playing {
    std::shared_ptr<const SceneDesc> scene = loadOrThrow(defaultSceneFolder());
    MemoryStore store;
    Session session{scene, store, {}};
    Engine& e = session.engine();
    Renderer renderer{*scene};
    Screen screen;
    int move = -1;

    Playing() {
        e.build();
        int item = e.findInstance("Item");
        for (const char* step : {"Sta", "TuSta", "SOpE"}) e.runStep(item, step);
        e.frame(kTicksPerFrame60);
        move = e.findInstance("move");
    }
    void walkTo(int wall) {
        e.runStep(move, walls::kWalls[wall].handler);
        e.frame(kTicksPerFrame60);
        screen.draw(renderer, e);
    }
};

void LoadBuildAndFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto scene = loadOrThrow(defaultSceneFolder());
        MemoryStore store;
        Session session(scene, store, {});
        session.engine().build();
        session.engine().frame(kTicksPerFrame60);
        Renderer renderer(*scene);
        Screen screen;
        screen.draw(renderer, session.engine());
    }
}
BENCHMARK(LoadBuildAndFirstFrame)->Unit(benchmark::kMillisecond);

// The title as the window first draws it, with nothing cached yet, its
// pictures rasterised on as many threads as the argument says.
void TitleDrawnFresh(benchmark::State& state) {
    auto scene = loadOrThrow(defaultSceneFolder());
    MemoryStore store;
    Session session(scene, store, {});
    session.engine().build();
    session.engine().frame(kTicksPerFrame60);
    Screen screen;
    for (auto _ : state) {
        Renderer renderer(*scene);
        renderer.setRasterThreads(static_cast<int>(state.range(0)));
        screen.draw(renderer, session.engine());
    }
}
BENCHMARK(TitleDrawnFresh)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void DrawnFrameOnWall1(benchmark::State& state) {
    Playing p;
    for (auto _ : state) {
        p.e.frame(kTicksPerFrame60);
        p.screen.draw(p.renderer, p.e);
    }
}
BENCHMARK(DrawnFrameOnWall1)->Unit(benchmark::kMillisecond);

// Walking: every frame shows another wall, as fast as a player could tap.
// Walls come back into view from the cache once they were drawn.
void DrawnFrameWhileWalking(benchmark::State& state) {
    Playing p;
    const int route[] = {1, 2, 26, 28, 26, 2, 1};
    std::size_t at = 0;
    for (auto _ : state) p.walkTo(route[at++ % std::size(route)]);
}
BENCHMARK(DrawnFrameWhileWalking)->Unit(benchmark::kMillisecond);

// Wall 1 with the inventory full and the bow's detail view open over it.
void DrawnFrameWithADetailView(benchmark::State& state) {
    Playing p;
    int item = p.e.findInstance("Item");
    for (const char* name : {"Ya", "Kasa", "Turi", "Hammer"}) {
        p.e.runStep(item, std::string("PushButton") + name + "Get");
        p.e.runStep(item, std::string("PushButton") + name + "DisF");
    }
    p.e.runStep(item, "PushButtonYumiGet");
    for (auto _ : state) {
        p.e.frame(kTicksPerFrame60);
        p.screen.draw(p.renderer, p.e);
    }
}
BENCHMARK(DrawnFrameWithADetailView)->Unit(benchmark::kMillisecond);

void PeakMemoryAfterEveryWall(benchmark::State& state) {
    Playing p;
    for (auto _ : state)
        for (const walls::Wall& w : walls::kWalls) p.walkTo(w.number);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["cache_MiB"] = static_cast<double>(p.renderer.cachedBytes()) / (1 << 20);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}
BENCHMARK(PeakMemoryAfterEveryWall)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
