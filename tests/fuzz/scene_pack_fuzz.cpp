// Fuzzes the pack reader against the game's own component types. An input
// is a pack's body: the harness puts the header before it (magic, version,
// size, checksum), so that every mutation reaches the reader's checks
// instead of stopping at the checksum. Whatever the input, the reader must
// return, never throw, and either refuse with one problem naming the pack or
// give a scene that keeps every rule a loaded scene keeps
// (tests/fuzz/scene_rules.h), reads back as itself once written, and builds
// and runs each of its controls' steps once under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/memory_store.h"
#include "engine/scene_pack.h"
#include "hosts/common/session.h"
#include "services/manual_services.h"
#include "tests/fuzz/scene_rules.h"

namespace {

// Built once and never changed: no run leaves anything behind for the next.
const torii::ComponentRegistry& registry() { return torii::gameRegistry(); }

[[noreturn]] void fail(const std::string& why) { torii::fuzzing::fail("scene_pack_fuzz", why); }

void put32(std::string& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
}

std::string packOf(std::string_view body) {
    std::uint32_t h = 2166136261u;
    for (char c : body) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    std::string out = "torii-pack\n";
    put32(out, torii::kPackVersion);
    put32(out, static_cast<std::uint32_t>(body.size()));
    put32(out, h);
    out += body;
    return out;
}

// What a player's taps would do: every control's steps, a frame after each.
void run(const std::shared_ptr<const torii::SceneDesc>& scene) {
    torii::MemoryStore store;
    torii::ServiceSettings settings;
    torii::ManualVideoService video;
    torii::ManualAdNetwork ads;
    torii::ManualReviewService review;
    torii::Services services{video, ads, settings, review};
    torii::Engine engine(scene, registry(), store, services);
    engine.build();
    engine.frame(torii::kTicksPerFrame60);
    for (const torii::ObjectDesc& o : scene->objects)
        for (const torii::StepRef& s : o.control) {
            engine.runStep(engine.findInstance(s.component), s.step);
            engine.frame(torii::kTicksPerFrame60);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    std::string pack = packOf(body);
    torii::LoadResult r = torii::readPack(pack, "fuzz.pack", "scene", registry());
    if ((r.scene == nullptr) == r.problems.empty()) fail("a scene and its problems disagree");
    if (!r.scene) {
        if (r.problems.size() != 1 || r.problems.front().loc.file != "fuzz.pack")
            fail("a refusal does not name the pack once");
        return 0;
    }
    torii::fuzzing::holdToTheRules("scene_pack_fuzz", *r.scene, registry(), nullptr);
    torii::LoadResult back = torii::readPack(torii::writePack(*r.scene), "again.pack", "scene", registry());
    if (!back.scene || !(*back.scene == *r.scene)) fail("the scene does not read back as itself");
    run(r.scene);
    return 0;
}
