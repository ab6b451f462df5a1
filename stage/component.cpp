// Name lookups of component types.
#include "stage/component.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace torii {

// Builds the name tables of a component type and keeps the registry of types and saved keys. A
// type's constructor refuses repeated field or step names, so add() only has to compare type
// names. Steps are found through a hash index, the rest by linear scan. A bad declaration throws
// std::logic_error; a name not found gives -1, null or false.
ComponentType::ComponentType(std::string_view name, std::function<std::unique_ptr<Component>()> create,
                             std::vector<FieldInfo> fields, std::vector<StepInfo> steps,
                             std::vector<ValueStepInfo> valueSteps)
    : name_(name),
      create_(std::move(create)),
      fields_(std::move(fields)),
      steps_(std::move(steps)),
      valueSteps_(std::move(valueSteps)) {
    // Reads the members, because the parameters have already been moved from.
    std::set<std::string_view> names;
    for (const FieldInfo& f : fields_)
        if (!names.insert(f.name).second)
            throw std::logic_error("component " + name_ + " declares field '" + std::string(f.name) + "' twice");
    // With steps "open" and "close", "close" maps to 1. The keys view the text behind
    // StepInfo::name, which must outlive the type.
    for (std::size_t i = 0; i < steps_.size(); ++i)
        if (!stepIndex_.emplace(steps_[i].name, static_cast<int>(i)).second)
            throw std::logic_error("component " + name_ + " declares step '" + std::string(steps_[i].name) + "' twice");
}

int ComponentType::findStep(std::string_view step) const {
    auto it = stepIndex_.find(step);
    // 0 is the first step's index, so a miss needs -1.
    return it == stepIndex_.end() ? -1 : it->second;
}

const FieldInfo* ComponentType::findField(std::string_view field) const {
    for (const FieldInfo& f : fields_)
        if (f.name == field) return &f;
    return nullptr;
}

const ValueStepInfo* ComponentType::findValueStep(std::string_view step) const {
    for (const ValueStepInfo& s : valueSteps_)
        if (s.name == step) return &s;
    return nullptr;
}

void ComponentRegistry::add(ComponentType type) {
    if (find(type.name())) throw std::logic_error("component type " + std::string(type.name()) + " registered twice");
    // Held by pointer, so addresses handed out by find() survive growth of the vector.
    types_.push_back(std::make_unique<ComponentType>(std::move(type)));
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    for (const auto& t : types_)
        if (t->name() == name) return t.get();
    return nullptr;
}

void ComponentRegistry::addSavedKey(std::string_view key) {
    if (!isStorableKey(key)) throw std::logic_error("saved key '" + std::string(key) + "' is not one a store takes");
    if (savesKey(key)) throw std::logic_error("saved key " + std::string(key) + " declared twice");
    // Copies the characters, so the caller's view need not last.
    savedKeys_.emplace_back(key);
}

bool ComponentRegistry::savesKey(std::string_view key) const {
    return std::find(savedKeys_.begin(), savedKeys_.end(), key) != savedKeys_.end();
}

}  // namespace torii
