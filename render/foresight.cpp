// Tapping a twin of the running game to see the screens one tap away.
#include "render/foresight.h"

#include <map>
#include <optional>
#include <string>

namespace torii {

// Reads through to the player's store; what the twin saves or deletes stays
// here and is forgotten before the next tap.
class Foresight::ScratchStore final : public SaveStore {
public:
    // Keeps a pointer and no copy, so the base must live as long as the twin may read through it.
    // Clearing the changes is what forgets the previous tap.
    void over(const SaveStore& base) {
        base_ = &base;
        changes_.clear();
    }
    void save(std::string_view key, bool value) override { changes_[std::string(key)] = value; }
    bool load(std::string_view key) const override {
        auto it = changes_.find(std::string(key));
        // A deleted key is found here with no value and answers false; falling through to the base
        // would bring the player's saved value back.
        if (it != changes_.end()) return it->second.value_or(false);
        return base_ && base_->load(key);
    }
    bool keyExists(std::string_view key) const override {
        auto it = changes_.find(std::string(key));
        if (it != changes_.end()) return it->second.has_value();
        return base_ && base_->keyExists(key);
    }
    void deleteKey(std::string_view key) override { changes_[std::string(key)] = std::nullopt; }
    void deleteKeys(std::span<const std::string_view> keys) override {
        for (std::string_view key : keys) deleteKey(key);
    }

private:
    const SaveStore* base_ = nullptr;
    std::map<std::string, std::optional<bool>> changes_;  // nullopt: deleted
};

Foresight::Foresight(std::shared_ptr<const SceneDesc> scene, const ComponentRegistry& registry)
    : store_(std::make_unique<ScratchStore>()) {
    // The twin keeps working on store_ and services_, so both must exist first. Until next() sets
    // a base, the store has no keys beyond those the twin saves itself.
    twin_ = std::make_unique<Engine>(std::move(scene), registry, *store_, services_.services);
    twin_->build();
}

// Defined here because ScratchStore is incomplete in the header, and unique_ptr needs the whole
// type to delete it.
Foresight::~Foresight() = default;

std::vector<std::vector<DrawItem>> Foresight::next(const Engine& engine, const SaveStore& store) {
    std::vector<std::vector<DrawItem>> screens;
    std::vector<int> controls = engine.controlsOnTop();
    if (controls.empty()) return screens;
    std::shared_ptr<const Engine::Snapshot> now = engine.snapshot();
    for (int control : controls) {
        // Store and state are both reset before each tap, so no screen depends on the controls
        // tapped earlier in the loop.
        store_->over(store);
        twin_->restore(*now);
        auto [x, y] = engine.absolutePosition(control);
        const ObjectDesc& d = engine.scene().objects[control];
        twin_->tap(x + d.w / 2, y + d.h / 2);
        twin_->frame(kTicksPerFrame60);
        std::vector<DrawItem> items = twin_->drawList();
        // These pointers lead into the twin, which the next restore changes while the returned
        // items live on.
        for (DrawItem& item : items) item.text = nullptr, item.textValue = nullptr;
        screens.push_back(std::move(items));
    }
    // Leaves the twin in the running game's state, without the last tap's saves.
    store_->over(store);
    twin_->restore(*now);
    return screens;
}

}  // namespace torii
