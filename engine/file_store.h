// The player's save file: a small versioned text file, replaced atomically on
// every change so that no crash leaves it half-written.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "stage/save_store.h"

namespace torii {

class FileStore final : public SaveStore {
public:
    // Reads the file if it exists. A file that cannot be read or does not
    // parse is kept aside as PATH.bad and the game starts from an empty store,
    // with the reason in loadProblem(); if it cannot even be moved aside,
    // nothing is ever written over it. Every save and delete is on disk when
    // it returns.
    explicit FileStore(std::filesystem::path path);

    void save(std::string_view key, bool value) override;
    bool load(std::string_view key) const override;
    bool keyExists(std::string_view key) const override;
    void deleteKey(std::string_view key) override;

    const std::string& loadProblem() const { return loadProblem_; }
    // The last write failure, if any; the keys stay in memory regardless.
    const std::string& writeProblem() const { return writeProblem_; }

    // Where the desktop keeps the save: $XDG_DATA_HOME/torii/save.txt, or
    // ~/.local/share/torii/save.txt.
    static std::filesystem::path defaultPath();

private:
    void write();

    std::filesystem::path path_;
    std::map<std::string, bool> keys_;
    std::string loadProblem_;
    std::string writeProblem_;
    bool readOnly_ = false;  // an unreadable save could not be kept aside
};

}  // namespace torii
