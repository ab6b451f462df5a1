// The persistent map of boolean progress keys.
#pragma once

#include <string_view>

namespace torii {

// The keys a store accepts: 1 to 200 characters, none of them '=', a line
// break or NUL (the save file holds one `key=value` a line). A store refuses
// to save any other.
constexpr bool validSaveKey(std::string_view key) {
    if (key.empty() || key.size() > 200) return false;
    for (char c : key)
        if (c == '=' || c == '\n' || c == '\r' || c == '\0') return false;
    return true;
}

// Called by the controller's progress, restore and delete steps, on the frame
// loop. Each save and deleteKey is durable on its own: a crash right after the
// call keeps it. load is only called for a key keyExists just confirmed.
class SaveStore {
public:
    virtual ~SaveStore() = default;
    virtual void save(std::string_view key, bool value) = 0;
    virtual bool load(std::string_view key) const = 0;
    virtual bool keyExists(std::string_view key) const = 0;
    virtual void deleteKey(std::string_view key) = 0;  // harmless for a missing key
};

}  // namespace torii
