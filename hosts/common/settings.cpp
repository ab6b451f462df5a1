// The settings' text and the language kept as a setting. The file beside the
// save is settings_file.cpp's; the web page keeps the same text in its storage.
#include "hosts/common/settings.h"

#include "engine/text_lines.h"
#include "engine/version.h"

namespace torii {

namespace {
// Compared with the whole first line, so changing the number here makes files already kept
// unreadable.
constexpr std::string_view kHeader = "torii-settings 1";
// Starts with '#', so parseSettings passes over the line.
constexpr std::string_view kWrittenBy = "# written by torii ";

// A language's code as the scene's tables name it: a few small letters.
bool isLanguageCode(std::string_view s) {
    if (s.empty() || s.size() > 8) return false;
    for (char c : s)
        if (c < 'a' || c > 'z') return false;
    return true;
}
}  // namespace

// All or nothing: one bad line discards the settings read before it. Unknown keys are passed over,
// and the last of several language lines counts.
SettingsText parseSettings(std::string_view text) {
    SettingsText out;
    // The byte order mark some editors put before UTF-8 text would otherwise spoil the match with
    // the header.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::string_view line;
    if (!nextLine(text, line) || line != kHeader) {
        out.problem = "its first line is not '" + std::string(kHeader) + "'";
        return out;
    }
    for (int number = 2; nextLine(text, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::size_t eq = line.find('=');
        std::string_view key = line.substr(0, eq), value = eq == line.npos ? std::string_view() : line.substr(eq + 1);
        if (eq == line.npos || key.empty()) {
            out.problem = "its line " + std::to_string(number) + " is not key=value";
        } else if (key == "language") {
            if (isLanguageCode(value))
                out.settings.language = value;
            else
                out.problem = "its line " + std::to_string(number) + " names no language's code";
        }
        if (!out.problem.empty()) {
            out.settings = {};
            return out;
        }
    }
    return out;
}

std::string settingsText(const Settings& settings) {
    std::string text(kHeader);
    text += '\n';
    text += kWrittenBy;
    text += kVersion;
    text += '\n';
    // Left out when empty, because parseSettings refuses "language=" without a code.
    if (!settings.language.empty()) text += "language=" + settings.language + "\n";
    return text;
}

LanguageSetting::LanguageSetting(SettingsStore& store) : store_(store) {
    std::string problem;
    std::string text = store_.load(problem);
    // Empty text without a problem means nothing is kept yet, and the player is told nothing.
    if (problem.empty() && !text.empty()) {
        SettingsText read = parseSettings(text);
        settings_ = read.settings;
        if (!read.problem.empty()) problem = "the settings are not read: " + read.problem;
    }
    if (!problem.empty()) problem_ = problem + "; the language follows the system's until one is chosen";
}

// Call before follow(), which compares with shown_. The kept language is tried first, then
// SYSTEM's in order, until the engine accepts one. A system language is not put into settings_, so
// it does not become a choice.
void LanguageSetting::start(Engine& engine, const std::vector<std::string>& system) {
    bool chosen = !settings_.language.empty() && engine.setLanguage(settings_.language);
    for (std::size_t i = 0; !chosen && i < system.size(); ++i)
        chosen = !system[i].empty() && engine.setLanguage(system[i]);
    shown_ = engine.language();
}

// Writes only when the language changed, and a failed write is not tried again until the next
// change. The same problem twice running is returned once; a success in between lets it be told
// again.
std::string LanguageSetting::follow(const Engine& engine) {
    if (engine.language() == shown_) return {};
    shown_ = engine.language();
    settings_.language = shown_;
    std::string problem = store_.keep(settingsText(settings_));
    if (problem == lastWrite_) return {};
    lastWrite_ = problem;
    return problem;
}

}  // namespace torii
