// Fuzzes the scene loader with scenes held in memory, against the game's own
// component types. An input is a scene's files in one text: it starts with
// scene.yaml, and each line "#file PATH" (a YAML comment) starts the file
// PATH. The files pic.svg and beep.wav are always there. Whatever the input,
// the loader must return, never throw, and either give a scene that keeps
// every rule of tests/fuzz/scene_rules.h or give problems that each name a
// file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "engine/scene_lint.h"
#include "engine/scene_loader.h"
#include "hosts/common/session.h"
#include "tests/fuzz/scene_rules.h"

namespace {

// Built once and never changed: no run leaves anything behind for the next.
const torii::ComponentRegistry& registry() { return torii::gameRegistry(); }

[[noreturn]] void fail(const std::string& why) { torii::fuzzing::fail("scene_loader_fuzz", why); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::map<std::string, std::string> files =
        torii::fuzzing::filesOf(std::string_view(reinterpret_cast<const char*>(data), size));
    torii::LoadResult r = torii::loadScene(torii::MemoryFiles(files), registry());
    if ((r.scene == nullptr) == r.problems.empty()) fail("a scene and its problems disagree");
    if (r.problems.size() > torii::kMaxSceneProblems + 1) fail("more problems than the loader reports");
    for (const torii::Problem& p : r.problems) {
        if (p.loc.file.empty()) fail("a problem names no file: " + p.message);
        // The loader's last resort: a YAML call threw where every value
        // should have been checked first.
        if (p.message.rfind("unexpected error", 0) == 0) fail(p.text());
    }
    if (r.scene) {
        torii::fuzzing::holdToTheRules("scene_loader_fuzz", *r.scene, registry(), &files);
        torii::lintScene(*r.scene, registry());
    }
    return 0;
}
