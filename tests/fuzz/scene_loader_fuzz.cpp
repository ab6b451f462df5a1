// Fuzzes the scene loader with scenes held in memory, against the game's own
// component types. An input is a scene's files in one text: it starts with
// scene.yaml, and each line "#file PATH" (a YAML comment) starts the file
// PATH. The files pic.svg and beep.wav are always there. Whatever the input,
// the loader must return, never throw, and either give a scene whose
// references hold or give problems that each name a file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "engine/scene_lint.h"
#include "engine/scene_loader.h"
#include "registry/components.h"

namespace {

std::map<std::string, std::string> filesOf(std::string_view input) {
    std::map<std::string, std::string> files = {
        {"pic.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>"},
        {"beep.wav", "not really a sound"},
    };
    std::string name = "scene.yaml", text;
    std::size_t begin = 0;
    while (begin < input.size()) {
        std::size_t end = input.find('\n', begin);
        if (end == std::string_view::npos) end = input.size() - 1;
        std::string_view line = input.substr(begin, end - begin + 1);
        if (line.rfind("#file ", 0) == 0) {
            files[name] = std::move(text);
            text.clear();
            name = std::string(line.substr(6));
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        } else {
            text += line;
        }
        begin = end + 1;
    }
    files[name] = std::move(text);
    return files;
}

// Built once and never changed: no run leaves anything behind for the next.
const torii::ComponentRegistry& registry() {
    static const torii::ComponentRegistry r = [] {
        torii::ComponentRegistry out;
        torii::game::registerComponents(out);
        return out;
    }();
    return r;
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "scene_loader_fuzz: %s\n", why.c_str());
    std::abort();
}

// What every step of a running scene relies on once the loader accepts it.
void checkScene(const torii::SceneDesc& scene, const std::map<std::string, std::string>& files) {
    const int n = static_cast<int>(scene.objects.size());
    for (int i = 0; i < n; ++i) {
        const torii::ObjectDesc& o = scene.objects[i];
        if (o.parent >= i) fail("object '" + o.name + "' comes before its parent");
        for (int child : o.children)
            if (child <= i || child >= n || scene.objects[child].parent != i)
                fail("object '" + o.name + "' has a child that is not its own");
        if (!(o.w >= 0 && o.h >= 0 && o.w <= torii::kMaxSize && o.h <= torii::kMaxSize))
            fail("object '" + o.name + "' has a size out of range");
        if (o.text && !(o.text->size >= torii::kMinTextSize && o.text->size <= torii::kMaxTextSize))
            fail("object '" + o.name + "' has a text size out of range");
    }
    for (const torii::ComponentDesc& c : scene.components)
        if (c.object < 0 || c.object >= n) fail("component '" + c.name + "' is on no object");
    for (const std::string& picture : scene.pictures)
        if (!files.count(picture)) fail("picture '" + picture + "' is not a file of the scene");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::map<std::string, std::string> files = filesOf(std::string_view(reinterpret_cast<const char*>(data), size));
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
        checkScene(*r.scene, files);
        torii::lintScene(*r.scene, registry());
    }
    return 0;
}
