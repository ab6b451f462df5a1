// The player's settings, kept apart from the saved game so that a new game
// keeps them: the language they chose. The music's volume is not among them:
// the game sets it afresh at every launch.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace torii {

struct Settings {
    std::string language;  // the code the player chose; empty: never chosen, the system's is followed
    bool operator==(const Settings&) const = default;
};

// The text settings are kept in: "torii-settings 1", a remark naming the
// version of the game that wrote it, then "key=value" lines. Keys this game
// does not know are read past (a later version's); a line that is not
// key=value, a value that is not a language's code or another first line is
// a damaged text, and PROBLEM says where.
struct SettingsText {
    Settings settings;
    std::string problem;  // empty when the text was read
};
SettingsText parseSettings(std::string_view text);
std::string settingsText(const Settings& settings);

// Settings are a few lines; anything larger is not theirs.
inline constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// Where settings are kept between launches.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The text kept, or an empty string when there is none; PROBLEM says why
    // what is there cannot be read.
    virtual std::string load(std::string& problem) = 0;
    // Replaces the text kept; returns what went wrong, or an empty string.
    virtual std::string keep(std::string_view text) = 0;
};

// For play scripts and tests: kept as long as the store lives, across restarts.
class MemorySettingsStore final : public SettingsStore {
public:
    std::string load(std::string&) override { return text; }
    std::string keep(std::string_view t) override {
        text = t;
        ++writes;
        return {};
    }
    std::string text;
    int writes = 0;
};

// A file beside the save, written as the save is (a temporary file, flushed,
// renamed). When another window keeps the save, nothing is written there:
// the choice holds for this launch only.
class SettingsFile final : public SettingsStore {
public:
    SettingsFile(std::filesystem::path path, bool writable) : path_(std::move(path)), writable_(writable) {}
    std::string load(std::string& problem) override;
    std::string keep(std::string_view text) override;

    // $XDG_DATA_HOME/torii/settings.txt, beside the save.
    static std::filesystem::path defaultPath();

private:
    std::filesystem::path path_;
    bool writable_;
};

// The language as a setting: the first launch follows the system, and once
// the player switches, their choice wins at every later launch.
class LanguageSetting {
public:
    // Reads what STORE keeps; a text that does not read is ignored, and
    // problem() names it.
    explicit LanguageSetting(SettingsStore& store);

    // Shows ENGINE's scene in the language the player chose last when the
    // scene has it; else in the first of SYSTEM (codes, most wanted first)
    // it has; else in the game's own.
    void start(Engine& engine, const std::vector<std::string>& system);
    // Keeps the language ENGINE shows when it is no longer the one the game
    // started in or last kept: the player switched. A host calls it after
    // the taps of each frame. Returns what went wrong keeping it (each
    // failure once), or an empty string.
    std::string follow(const Engine& engine);

    // Why the kept settings were not read, or an empty string.
    const std::string& problem() const { return problem_; }
    const Settings& settings() const { return settings_; }

private:
    SettingsStore& store_;
    Settings settings_;
    std::string problem_;
    std::string shown_;      // the language the engine showed when last looked at
    std::string lastWrite_;  // the last failure to keep, told once
};

}  // namespace torii
