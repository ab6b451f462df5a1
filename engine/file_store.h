// The player's save file: a small versioned text file, replaced atomically on
// every change so that no crash leaves it half-written.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "stage/save_store.h"

namespace torii {

// What the text of a save file says: its keys, or why it is not a save.
struct SaveText {
    std::map<std::string, bool> keys;
    std::string problem;  // empty when the text is a save this game reads
    bool newer = false;   // the first line names a later version of the file
};

// Reads "torii-save 1", then one "key=true" or "key=false" line per key.
// Windows line endings and a leading byte-order mark are read too.
SaveText parseSaveText(std::string_view text);
// The text a save file holds for these keys.
std::string saveText(const std::map<std::string, bool>& keys);

// Replaces the file at PATH by DATA, whole or not at all, as the save file
// is written: into PATH.tmp (refused, not followed, if a link is there),
// flushed to disk, renamed over PATH, and the folder flushed. When REPLACED
// is false, PATH is as it was and PROBLEM says why; when it is true, PROBLEM
// is empty or says why the folder could not be flushed. Never throws.
struct FileWrite {
    std::string problem;
    bool replaced = false;
};
FileWrite replaceFile(const std::filesystem::path& path, std::string_view data);

// A save file is a few kilobytes; anything larger is not one.
inline constexpr std::size_t kMaxSaveBytes = 1 << 20;

class FileStore final : public SaveStore {
public:
    // Reads the file if it exists, and removes a temporary file left by a
    // write that was cut short. What happens to a save that does not load:
    //  - one that cannot be read (no permission, a folder in its place, a
    //    read error) or was written by a newer version stays where it is, and
    //    nothing is saved while the game runs: its progress is probably
    //    whole, and the player gets it back by making it readable;
    //  - one that was read but does not parse (damaged) is moved aside as
    //    PATH.bad (PATH.bad.2 and so on if that is taken; an earlier one is
    //    never replaced) and the game starts with no save; if it cannot be
    //    moved aside, nothing is saved, as above.
    // loadProblem() says which happened, in words for the player.
    explicit FileStore(std::filesystem::path path);

    void save(std::string_view key, bool value) override;
    bool load(std::string_view key) const override;
    bool keyExists(std::string_view key) const override;
    void deleteKey(std::string_view key) override;

    // What went wrong when the store opened: the save did not load, or a
    // leftover temporary file could not be removed. Empty when all is well.
    const std::string& loadProblem() const { return loadProblem_; }
    // True while the store keeps its keys in memory only, to spare a save
    // it could not read.
    bool savingRefused() const { return readOnly_; }
    // The last write failure, if any; the keys stay in memory regardless.
    const std::string& writeProblem() const { return writeProblem_; }

    // Where the desktop keeps the save: $XDG_DATA_HOME/torii/save.txt, or
    // ~/.local/share/torii/save.txt when XDG_DATA_HOME is unset, empty or
    // relative.
    static std::filesystem::path defaultPath();

private:
    void removeLeftoverTemporary();
    void keepAside(const std::string& why);
    void write();

    std::filesystem::path path_;
    std::map<std::string, bool> keys_;
    std::string loadProblem_;
    std::string writeProblem_;
    bool readOnly_ = false;  // the save on disk is spared: nothing is written
};

}  // namespace torii
