// The player's save file: a small versioned text file, replaced atomically on
// every change so that no crash leaves it half-written, and kept by one
// running game at a time.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "stage/save_store.h"

namespace torii {

// What the text of a save file says: its keys, or why it is not a save.
struct SaveText {
    std::map<std::string, bool> keys;
    std::string problem;  // empty when the text is a save this game reads
    // The first line is a save's ("torii-save " and more) but not of our
    // version: a later one, or one this game cannot tell. It is not damaged,
    // only not ours to read, so it is never moved aside.
    bool newer = false;
    std::string writtenBy;  // the version of the game that wrote it, when it says
};

// Reads "torii-save 1", then one "key=true" or "key=false" line per key.
// Windows line endings, a leading byte-order mark and spaces after the first
// line's version are read too.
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
    //    read error) or was written by a newer version (or one this game
    //    cannot tell) stays where it is, and
    //    nothing is saved while the game runs: its progress is probably
    //    whole, and the player gets it back by making it readable;
    //  - one that was read but does not parse (damaged) is moved aside as
    //    PATH.bad (PATH.bad.2 and so on if that is taken; an earlier one is
    //    never replaced) and the game starts with no save; if it cannot be
    //    moved aside, nothing is saved, as above.
    // loadProblem() says which happened, in words for the player. A save that
    // is a symbolic link (kept in a synced folder) is read, written and kept
    // aside where the link leads, and the link stays.
    // The store locks the save's folder for as long as it lives. When another
    // running game holds it, this one reads the save but never writes, moves
    // or removes anything there (not even a temporary file, which is the
    // other's write in progress): openElsewhere() is true and loadProblem()
    // says that this game plays without saving.
    explicit FileStore(std::filesystem::path path);
    ~FileStore() override;
    FileStore(const FileStore&) = delete;
    FileStore& operator=(const FileStore&) = delete;

    void save(std::string_view key, bool value) override;
    bool load(std::string_view key) const override;
    bool keyExists(std::string_view key) const override;
    void deleteKey(std::string_view key) override;
    void deleteKeys(std::span<const std::string_view> keys) override;  // one write

    // What went wrong when the store opened: the save did not load, or a
    // leftover temporary file could not be removed. Empty when all is well.
    const std::string& loadProblem() const { return loadProblem_; }
    // True while the store keeps its keys in memory only, to spare a save
    // it could not read.
    bool savingRefused() const { return readOnly_; }
    // True when another running game keeps this save: see the constructor.
    bool openElsewhere() const { return openElsewhere_; }
    // The last write failure, if any; the keys stay in memory regardless.
    const std::string& writeProblem() const { return writeProblem_; }

    // Where the desktop keeps the save: $XDG_DATA_HOME/torii/save.txt, or
    // ~/.local/share/torii/save.txt when XDG_DATA_HOME is unset, empty or
    // relative.
    static std::filesystem::path defaultPath();

private:
    bool lockFolder();
    void removeLeftoverTemporary(const std::string& temp);
    void keepAside(const std::string& why);
    std::string spared(std::string_view what) const;  // why a change stays in memory
    void write();

    std::filesystem::path path_;
    std::map<std::string, bool> keys_;
    std::string loadProblem_;
    std::string writeProblem_;
    bool readOnly_ = false;  // the save on disk is spared: nothing is written
    bool openElsewhere_ = false;
    int lock_ = -1;  // the save's folder, locked while this store lives
};

}  // namespace torii
