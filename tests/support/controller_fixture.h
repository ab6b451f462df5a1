// The controller alone, in a scene made for it: one object per stage-object
// field of Item, named as the field, and a sound for each clip. The rules of
// the items are tested here, apart from the real scene's layout and art.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "engine/memory_store.h"
#include "game/item.h"
#include "hosts/common/session.h"
#include "tests/support/temp_scene.h"

namespace torii::testing {

class ControllerFixture : public ::testing::Test {
protected:
    // Objects shown when the scene is built: the inert twins, the normal
    // pictures of the zooming views, the back buttons and the empty battery box.
    static bool shownAtStart(std::string_view name) {
        static const std::set<std::string_view> shown = {
            "KasaQF",   "MusuQF",     "KomeQF",   "TeruQF",  "TanQF",  "HataQF",   "DaruQF",
            "SuzuQF",   "KasaN",      "KasaKN",   "OmaN",    "DenBF",  "FrogTanD", "KoyaInD",
            "TanZiD",   "ZizimenD",   "OTutiD",   "FlowerD", "BentiD", "ZinDoorD", "TesyakuFD",
            "TesyakuD", "OmikuziyaD", "OmikuziD", "FDonwD",  "LDown",  "TDoorD",   "panelWalls"};
        return shown.count(name) > 0;
    }

    static void SetUpTestSuite() {
        folder_ = std::make_unique<TempScene>();
        folder_->write("beep.wav", "not really a sound");
        std::ostringstream yaml;
        yaml << "scene: Temple\nobjects:\n  - name: Game\n    components:\n      - type: Item\n        fields:\n";
        const ComponentType& type = *gameRegistry().find("Item");
        for (const FieldInfo& f : type.fields())
            if (f.kind == FieldKind::Clip) yaml << "          " << f.name << ": beep.wav\n";
        for (const FieldInfo& f : type.fields())
            if (f.kind == FieldKind::Object)
                yaml << "  - name: " << f.name << "\n    shown: " << (shownAtStart(f.name) ? "true" : "false") << "\n";
            else if (f.kind == FieldKind::Text)
                yaml << "  - name: " << f.name << "\n    text: \"\"\n";
        folder_->write("scene.yaml", yaml.str());
        scene_ = loadOrThrow(folder_->folder());
    }
    static void TearDownTestSuite() {
        scene_.reset();
        folder_.reset();
    }

    ControllerFixture() {
        EngineEvents events;
        events.cue = [this](const CueEvent& e) { cues.push_back(e.clip); };
        events.fault = [this](std::string_view f) { faults.emplace_back(f); };
        session = std::make_unique<Session>(scene_, store, events);
        engine().build();
        frames(61);  // past the title's first step
        cues.clear();
    }
    ~ControllerFixture() override { EXPECT_TRUE(faults.empty()) << faults.front(); }

    Engine& engine() { return session->engine(); }
    game::Item& item() { return static_cast<game::Item&>(engine().instance(engine().findInstance("Item"))); }
    bool shown(std::string_view object) {
        int o = engine().findObject(object);
        EXPECT_GE(o, 0) << object;
        return o >= 0 && engine().isShown(o);
    }
    // A field of the controller by name: a flag.
    bool& flag(std::string_view name) {
        const FieldInfo* f = engine().instanceType(engine().findInstance("Item")).findField(name);
        EXPECT_TRUE(f && f->kind == FieldKind::Bool) << name;
        static bool none = false;
        return f ? *static_cast<bool*>(f->address(item())) : none;
    }
    void run(std::string_view step) { ASSERT_TRUE(engine().runStep(engine().findInstance("Item"), step)) << step; }
    void frames(int n) {
        for (int k = 0; k < n; ++k) engine().frame(kTicksPerFrame60);
    }
    std::vector<std::string> saved() const {
        std::vector<std::string> keys;
        for (const auto& [k, v] : store.keys()) keys.push_back(k);
        return keys;
    }
    std::vector<std::string> takeCues() { return std::exchange(cues, {}); }

    static inline std::unique_ptr<TempScene> folder_;
    static inline std::shared_ptr<const SceneDesc> scene_;
    MemoryStore store;
    std::unique_ptr<Session> session;
    std::vector<std::string> cues, faults;
};

}  // namespace torii::testing
