// Finding and loading the scene a native host plays, from its files or its pack.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "engine/scene_files.h"
#include "engine/scene_pack.h"
#include "hosts/common/session.h"
#include "render/text.h"

#ifndef TORII_SCENE_DIR
#define TORII_SCENE_DIR "content/temple"
#endif
#ifndef TORII_BUILT_PACK
#define TORII_BUILT_PACK ""
#endif
#ifndef TORII_INSTALLED_SCENE
// Must stay relative: it is joined to the prefix, and joining an absolute path would replace the
// prefix altogether.
#define TORII_INSTALLED_SCENE "share/torii/temple"
#endif
#ifndef TORII_INSTALLED_FONTS
#define TORII_INSTALLED_FONTS "share/torii/fonts"
#endif
#ifndef TORII_BUILT_FONTS
#define TORII_BUILT_FONTS ""
#endif

namespace torii {

// The variable's folder is returned unchecked, so a mistyped one fails when it is loaded instead
// of quietly playing another scene.
std::filesystem::path defaultSceneFolder() {
    if (const char* env = std::getenv("TORII_SCENE"); env && *env) return env;
    // Installed, the binary is PREFIX/bin/torii and the scene
    // PREFIX/share/torii/temple, wherever PREFIX is (a package unpacked into
    // any folder plays).
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // From /opt/torii/bin/torii, the two steps up give /opt/torii, and the scene is looked for
        // in /opt/torii/share/torii/temple.
        std::filesystem::path installed = self.parent_path().parent_path() / TORII_INSTALLED_SCENE;
        if (std::filesystem::is_regular_file(installed / "scene.yaml", ec)) return installed;
    }
    return TORII_SCENE_DIR;
}

// Finds the prefix as defaultSceneFolder does, but no variable overrides it and the folder's
// existence is enough.
std::filesystem::path gameFontFolder() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path installed = self.parent_path().parent_path() / TORII_INSTALLED_FONTS;
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return TORII_BUILT_FONTS;
}

std::shared_ptr<const SceneDesc> loadOrThrow(const std::filesystem::path& folder) {
    // Texts are measured only when a scene came out; otherwise the loader's own problems are the
    // ones listed.
    LoadResult r = loadScene(folder, gameRegistry());
    // A text too long for its box in some language is a scene's fault too.
    if (r.scene) r.problems = overflowingTexts(*r.scene);
    if (r.problems.empty()) return r.scene;
    std::string message =
        "the scene in " + folder.string() + " has " + std::to_string(r.problems.size()) + " problem(s):";
    for (const Problem& p : r.problems) message += "\n  " + (folder / p.text()).string();
    throw std::runtime_error(message);
}

// The first variable that is set decides alone: LC_ALL=C gives no preference even when LANG names
// a language.
std::string systemLanguage(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* v : {lcAll, lcMessages, lang}) {
        if (!v || !*v) continue;
        std::string_view s(v);
        if (s == "C" || s == "POSIX" || s.substr(0, 2) == "C.") return "";
        std::string code;
        // Cut at the first of the three marks, or not at all: "pt_BR.UTF-8" gives "pt", "de@euro"
        // gives "de" and "EN" gives "en".
        for (char c : s.substr(0, s.find_first_of("_.@")))
            code += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return code;
    }
    return "";
}

std::filesystem::path freshPack(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path pack = folder / "scene.pack";
    // The build's pack describes one scene only, so FOLDER must be that very folder on disk,
    // however its path is spelled.
    if (!fs::is_regular_file(pack, ec) && *TORII_BUILT_PACK && fs::equivalent(folder, TORII_SCENE_DIR, ec))
        pack = TORII_BUILT_PACK;
    // A pack that does not exist shows up here, as an error.
    fs::file_time_type made = fs::last_write_time(pack, ec);
    if (ec) return {};
    // Only a strictly newer YAML file, at any depth, rules the pack out; one with the same time
    // does not. A walk that ended in an error cannot vouch for the pack, so the answer is then
    // empty.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".yaml" && it->last_write_time(ec) > made) return {};
    return ec ? fs::path() : pack;
}

// Trouble with the pack is never fatal by itself: it becomes one warning line, and only
// loadOrThrow can then throw, for the files' own faults.
std::shared_ptr<const SceneDesc> loadForPlay(const std::filesystem::path& folder, std::ostream& warn) {
    std::filesystem::path pack = freshPack(folder);
    if (pack.empty()) return loadOrThrow(folder);
    std::string bytes, problem;
    // Closes the file on every way out; a null handle is not passed to fclose.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(pack.c_str(), "rb"), &std::fclose);
    if (!f || !readUpTo(f.get(), kMaxPackBytes, bytes))
        problem = pack.string() + ": cannot be read";
    else if (bytes.size() > kMaxPackBytes)
        problem = pack.string() + ": is larger than " + std::to_string(kMaxPackBytes / 1024) + " KiB";
    if (problem.empty()) {
        LoadResult r = readPack(bytes, pack.string(), folder, gameRegistry());
        if (r.scene) return r.scene;
        problem = r.problems.empty() ? pack.string() + ": cannot be read" : r.problems.front().text();
    }
    warn << "torii: " << printable(problem) << "; the scene is read from its files instead\n";
    return loadOrThrow(folder);
}

}  // namespace torii
