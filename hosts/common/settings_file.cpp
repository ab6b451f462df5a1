// The settings file beside the save, read at launch and replaced whole as the
// save is.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "engine/file_store.h"
#include "engine/scene_files.h"
#include "hosts/common/settings.h"

namespace torii {

// Reads the kept text and hands it back only once it has parsed cleanly; an empty result with no
// problem set means nothing was kept yet, while keep() replaces the whole file.
std::string SettingsFile::load(std::string& problem) {
    std::error_code ec;
    // exists() also returns false when the lookup itself fails; with ec set, the code goes on so
    // that opening the file reports the reason.
    if (!std::filesystem::exists(path_, ec) && !ec) return {};
    if (std::filesystem::is_directory(path_, ec)) {
        problem = path_.string() + " is a folder, not a file";
        return {};
    }
    // Closes the file on every return below; a null handle is never passed to fclose.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path_.c_str(), "rb"), &std::fclose);
    std::string text;
    if (!f || !readUpTo(f.get(), kMaxSettingsBytes, text)) {
        problem = path_.string() + " cannot be read (" + std::strerror(errno) + ")";
        return {};
    }
    if (text.size() > kMaxSettingsBytes) {
        problem = path_.string() + " is larger than settings ever are";
        return {};
    }
    // Named here with its path, which the text does not know.
    if (std::string wrong = parseSettings(text).problem; !wrong.empty()) {
        // Only the parse's problem is used here; the caller gets the raw text.
        problem = path_.string() + " is damaged: " + wrong;
        return {};
    }
    return text;
}

std::string SettingsFile::keep(std::string_view text) {
    // Reports success, so a window that may not write raises no complaint.
    if (!writable_) return {};
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    FileWrite w = replaceFile(path_, text);
    if (!w.replaced) return "the language chosen is not kept for the next launch: " + w.problem;
    return {};
}

std::filesystem::path SettingsFile::defaultPath() { return FileStore::defaultPath().parent_path() / "settings.txt"; }

}  // namespace torii
