// A save store held in memory: each play script gets a fresh one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "stage/save_store.h"

namespace torii {

class MemoryStore final : public SaveStore {
public:
    // Refuses what a save file could not hold, as the player's file store
    // does, and remembers what it refused.
    void save(std::string_view key, bool value) override {
        ++writes_;
        if (isStorableKey(key))
            keys_[std::string(key)] = value;
        else
            refused_.emplace_back(key);
    }
    bool load(std::string_view key) const override {
        auto it = keys_.find(std::string(key));
        return it != keys_.end() && it->second;
    }
    bool keyExists(std::string_view key) const override { return keys_.count(std::string(key)) > 0; }
    void deleteKey(std::string_view key) override {
        ++writes_;
        keys_.erase(std::string(key));
    }
    void deleteKeys(std::span<const std::string_view> keys) override {
        ++writes_;
        for (std::string_view key : keys) keys_.erase(std::string(key));
    }
    // How often it was written to (saved or deleted), for telling when cheaply.
    std::uint64_t writes() const { return writes_; }
    const std::map<std::string, bool>& keys() const { return keys_; }
    void replace(std::map<std::string, bool> keys) { keys_ = std::move(keys); }
    const std::vector<std::string>& refused() const { return refused_; }

private:
    std::map<std::string, bool> keys_;
    std::vector<std::string> refused_;
    std::uint64_t writes_ = 0;
};

}  // namespace torii
