// Where the scene loader reads a scene's files from: its folder on disk, or
// files held in memory (tests, the fuzzer). Both keep every path inside the
// scene: no absolute path, no way out by "..", no symbolic link out.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace torii {

// The longest path a scene may write, and the longest name in it (the
// limit of the file systems the game runs on).
inline constexpr std::size_t kMaxScenePath = 1024;
inline constexpr std::size_t kMaxSceneName = 255;

// Empty when PATH may name a file of the scene; otherwise what is wrong with
// it, as words that follow the path ("is absolute", "leads out of ...").
std::string scenePathProblem(const std::string& path);

// Reads FILE to its end, or to one byte past LIMIT (which tells a file of
// exactly LIMIT bytes from a larger one), appending to TEXT as the bytes
// come: a small file never costs the limit's worth of memory. False when
// reading failed, with errno saying why.
bool readUpTo(std::FILE* file, std::size_t limit, std::string& text);

class SceneFiles {
public:
    virtual ~SceneFiles() = default;

    // The folder the running game finds the files in; empty for files in memory.
    virtual std::filesystem::path folder() const = 0;

    // Empty when FILE (a path that passed scenePathProblem) is a file of the
    // scene that can be read; otherwise what is wrong, as words that follow
    // the path: "does not exist", "is a loop of symbolic links", ...
    virtual std::string fileProblem(const std::string& file) const = 0;

    // Reads FILE into TEXT. Returns what is wrong instead, as fileProblem
    // does, or "is larger than LIMIT bytes"; then TEXT is left empty.
    virtual std::string read(const std::string& file, std::size_t limit, std::string& text) const = 0;

    // The words fileProblem uses for a file that is not there, so that a
    // caller can say "unknown picture" instead.
    static constexpr const char* kMissing = "does not exist";
};

class FolderFiles final : public SceneFiles {
public:
    explicit FolderFiles(std::filesystem::path folder);
    std::filesystem::path folder() const override { return folder_; }
    std::string fileProblem(const std::string& file) const override;
    std::string read(const std::string& file, std::size_t limit, std::string& text) const override;

private:
    std::filesystem::path folder_;
    std::filesystem::path real_;  // the folder with every symbolic link resolved; empty if that failed
};

// Files named by their paths relative to a scene folder that does not exist.
class MemoryFiles final : public SceneFiles {
public:
    explicit MemoryFiles(std::map<std::string, std::string> files);
    std::filesystem::path folder() const override { return {}; }
    std::string fileProblem(const std::string& file) const override;
    std::string read(const std::string& file, std::size_t limit, std::string& text) const override;

private:
    std::map<std::string, std::string> files_;  // by normalised path
};

}  // namespace torii
