// A scene's files, on disk or in memory, and the rule that keeps paths inside the scene.
#include "engine/scene_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace torii {

namespace fs = std::filesystem;

// Works on the text alone and never touches the disk. The depth goes up by one at a name and down
// by one at "..": "a/../b" runs 1, 0, 1 and passes, while "a/../../b" runs 1, 0, -1 and is
// refused.
std::string scenePathProblem(const std::string& path) {
    if (path.empty()) return "is empty";
    if (path.size() > kMaxScenePath) return "is longer than " + std::to_string(kMaxScenePath) + " bytes";
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f) return "holds a control character";
    if (path.front() == '/' || fs::path(path).has_root_path())
        return "is absolute; a scene names its files relative to its folder";
    int depth = 0;
    std::size_t begin = 0;
    // The loop also runs with begin at the very end of the text, for the empty part after a last
    // slash; end + 1 then takes it past.
    while (begin <= path.size()) {
        std::size_t end = std::min(path.find('/', begin), path.size());
        std::string_view part(path.data() + begin, end - begin);
        if (part.size() > kMaxSceneName) return "has a name longer than " + std::to_string(kMaxSceneName) + " bytes";
        if (part == "..") {
            // Tested at each ".." and not after the loop, since "../a" ends at depth 0 and yet
            // leaves the folder.
            if (--depth < 0) return "leads out of the scene's folder";
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        begin = end + 1;
    }
    return "";
}

namespace {

std::string describe(const std::error_code& ec) {
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return SceneFiles::kMissing;
    if (ec == std::errc::too_many_symbolic_link_levels) return "is a loop of symbolic links";
    if (ec == std::errc::permission_denied) return "cannot be reached: permission denied";
    if (ec == std::errc::filename_too_long) return "has a name too long for the file system";
    return "cannot be reached: " + ec.message();
}

// Compares whole names, so with the root /scenes/one the path /scenes/one2/a is outside, which a
// comparison of text prefixes would miss.
bool within(const fs::path& path, const fs::path& root) {
    auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return r == root.end();
}

std::string tooLarge(std::size_t limit) { return "is larger than " + std::to_string(limit / 1024) + " KiB"; }

}  // namespace

FolderFiles::FolderFiles(fs::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    real_ = fs::canonical(folder_, ec);
    // With no folder to resolve, real_ stays empty and fileProblem accepts no file.
    if (ec) real_.clear();
}

std::string FolderFiles::fileProblem(const std::string& file) const {
    fs::path full = folder_ / file;
    std::error_code ec;
    fs::file_status status = fs::status(full, ec);
    // Tested before ec, because a missing file may set both, and callers compare the answer with
    // kMissing.
    if (status.type() == fs::file_type::not_found) return kMissing;
    if (ec) return describe(ec);
    if (fs::is_directory(status)) return "is a folder, not a file";
    if (!fs::is_regular_file(status)) return "is not a plain file";
    fs::path real = fs::canonical(full, ec);
    if (ec) return describe(ec);
    // canonical has followed every link by now, so a link to another file inside the scene passes.
    if (real_.empty() || !within(real, real_)) return "is a symbolic link that leads out of the scene's folder";
    // Opening the file and closing it again at once shows whether it can be read.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(full.c_str(), "rb"), &std::fclose);
    if (!f) return std::string("cannot be read: ") + std::strerror(errno);
    return "";
}

bool readUpTo(std::FILE* file, std::size_t limit, std::string& text) {
    char chunk[64 * 1024];
    while (text.size() <= limit) {
        // Asks for at least one byte, so a result of 0 means the end or an error. With a limit of
        // 100000, full reads ask for 65536 and then 34465 bytes, and text stops at 100001.
        std::size_t got = std::fread(chunk, 1, std::min(sizeof chunk, limit + 1 - text.size()), file);
        text.append(chunk, got);
        if (got == 0) return !std::ferror(file);
    }
    return true;
}

std::string FolderFiles::read(const std::string& file, std::size_t limit, std::string& text) const {
    text.clear();
    if (std::string problem = fileProblem(file); !problem.empty()) return problem;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen((folder_ / file).c_str(), "rb"), &std::fclose);
    if (!f) return std::string("cannot be read: ") + std::strerror(errno);
    bool failed = !readUpTo(f.get(), limit, text);
    // Kept at once, as the calls below may change errno.
    int error = errno;
    std::size_t got = text.size();
    if (failed) {
        text.clear();
        return std::string("cannot be read: ") + std::strerror(error);
    }
    if (got > limit) {
        text.clear();
        return tooLarge(limit);
    }
    return "";
}

MemoryFiles::MemoryFiles(std::map<std::string, std::string> files) {
    // Names with the same normal form, such as "a/../b" and "b", share one entry, and the later
    // one in map order wins.
    for (auto& [path, text] : files) files_[fs::path(path).lexically_normal().generic_string()] = std::move(text);
}

std::string MemoryFiles::fileProblem(const std::string& file) const {
    return files_.count(fs::path(file).lexically_normal().generic_string()) ? "" : kMissing;
}

std::string MemoryFiles::read(const std::string& file, std::size_t limit, std::string& text) const {
    text.clear();
    auto it = files_.find(fs::path(file).lexically_normal().generic_string());
    if (it == files_.end()) return kMissing;
    if (it->second.size() > limit) return tooLarge(limit);
    text = it->second;
    return "";
}

}  // namespace torii
