// The persistent map of boolean progress keys.
#pragma once

#include <span>
#include <string_view>

namespace torii {

// What every store takes as a key: 1 to 200 printable ASCII characters other
// than '=' and space, so that a key is one word on one line of a save file.
// A store refuses any other key and keeps nothing under it.
constexpr bool isStorableKey(std::string_view key) {
    if (key.empty() || key.size() > 200) return false;
    for (char c : key)
        if (c <= ' ' || c > '~' || c == '=') return false;
    return true;
}

// Called by the controller's progress, restore and delete steps, on the frame
// loop. Each save and deleteKey is durable on its own: a crash right after the
// call keeps it. load is only called for a key keyExists just confirmed.
// deleteKeys is the new game's delete: the keys go as one change, so that a
// crash in the middle keeps all of them or none, never half an old game that
// a continue would rebuild.
class SaveStore {
public:
    virtual ~SaveStore() = default;
    virtual void save(std::string_view key, bool value) = 0;
    virtual bool load(std::string_view key) const = 0;
    virtual bool keyExists(std::string_view key) const = 0;
    virtual void deleteKey(std::string_view key) = 0;                     // harmless for a missing key
    virtual void deleteKeys(std::span<const std::string_view> keys) = 0;  // missing ones are passed over
};

}  // namespace torii
