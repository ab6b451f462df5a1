// Every lock and twin of the game in a scene made for them, beside the
// controller: each field of a lock gets an object, picture or sound of its
// own, named "<lock>_<field>" ("KasaQ_Op", "KasaQ_buttonLamp_3"), so a test
// can watch exactly what one lock does.
#pragma once

#include <gtest/gtest.h>

#include <sstream>

#include "engine/memory_store.h"
#include "hosts/common/session.h"
#include "locks/cycling.h"
#include "tests/support/temp_scene.h"

namespace torii::testing {

class LockFixture : public ::testing::Test {
protected:
    // Three locks are named by hand and the rest come from the table. A row "KasaQ" with a twin
    // would add "KasaQ" and "KasaQF".
    static std::vector<std::string> lockTypes() {
        std::vector<std::string> names = {"KomeQ", "FrogQ", "SuzuQ"};
        for (const locks::CyclingLockRow& r : locks::kCyclingLocks) {
            names.emplace_back(r.name);
            if (r.hasTwin) names.push_back(std::string(r.name) + "F");
        }
        return names;
    }

    static void SetUpTestSuite() {
        folder_ = std::make_unique<TempScene>();
        folder_->write("beep.wav", "not really a sound");
        // Two streams, because the lock components must all stay nested under Game while the
        // objects are its siblings; the objects are appended once the component list is complete.
        std::ostringstream yaml, objects;
        yaml << "scene: Temple\nobjects:\n  - name: Game\n    components:\n      - type: Item\n        fields:\n";
        const ComponentType& item = *gameRegistry().find("Item");
        for (const FieldInfo& f : item.fields())
            if (f.kind == FieldKind::Clip) yaml << "          " << f.name << ": beep.wav\n";
        // These objects bear the bare field name and get no entry under Item's fields, whereas the
        // locks' fields are set explicitly to prefixed names.
        for (const FieldInfo& f : item.fields()) {
            if (f.kind == FieldKind::Object) objects << "  - name: " << f.name << "\n";
            if (f.kind == FieldKind::Text) objects << "  - name: " << f.name << "\n    text: \"\"\n";
        }
        for (const std::string& lock : lockTypes()) {
            const ComponentType& type = *gameRegistry().find(lock);
            yaml << "      - type: " << lock << "\n        fields:\n";
            for (const FieldInfo& f : type.fields()) {
                std::string own = lock + "_" + std::string(f.name);
                switch (f.kind) {
                    case FieldKind::Clip: yaml << "          " << f.name << ": beep.wav\n"; break;
                    case FieldKind::Ref: yaml << "          " << f.name << ": Item\n"; break;
                    case FieldKind::Object:
                        // Leaves the switch before anything is written; otherwise each lock would
                        // be given a separate hidden panel.
                        if (f.name == "panelWalls") break;  // the one panel of the scene
                        yaml << "          " << f.name << ": " << own << "\n";
                        objects << "  - name: " << own << "\n    shown: false\n";
                        break;
                    case FieldKind::ObjectArray:
                    case FieldKind::PictureArray: {
                        yaml << "          " << f.name << ": [";
                        // Entries count from 0 and a comma precedes each but the first: length 3
                        // gives "[x_0, x_1, x_2]". Each picture gets its own file name, so a test
                        // can tell which one is set.
                        for (std::size_t k = 0; k < f.length; ++k) {
                            std::string entry = own + "_" + std::to_string(k);
                            if (f.kind == FieldKind::ObjectArray) {
                                yaml << (k ? ", " : "") << entry;
                                objects << "  - name: " << entry << "\n";
                            } else {
                                folder_->write(entry + ".svg",
                                               "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>");
                                yaml << (k ? ", " : "") << entry << ".svg";
                            }
                        }
                        yaml << "]\n";
                        break;
                    }
                    default: break;
                }
            }
        }
        folder_->write("scene.yaml", yaml.str() + objects.str());
        scene_ = loadOrThrow(folder_->folder());
    }
    static void TearDownTestSuite() {
        scene_.reset();
        folder_.reset();
    }

    LockFixture() {
        EngineEvents events;
        events.cue = [this](const CueEvent& e) { cues.push_back(e.component + "." + e.clip); };
        events.log = [this](LogLevel, std::string_view line) { log.emplace_back(line); };
        events.fault = [this](std::string_view f) { faults.emplace_back(f); };
        session = std::make_unique<Session>(scene_, store, events);
        engine().build();
        // At 60 frames a second this is just over one second. The cues of that stretch are then
        // dropped, but its log lines and faults are kept, so a fault at startup still fails the
        // test.
        frames(61);
        cues.clear();
    }
    ~LockFixture() override { EXPECT_TRUE(faults.empty()) << faults.front(); }

    Engine& engine() { return session->engine(); }
    void frames(int n) {
        for (int k = 0; k < n; ++k) engine().frame(kTicksPerFrame60);
    }
    // Runs the step directly by name, not through a tap on an object.
    void press(const std::string& lock, std::string_view step) {
        ASSERT_TRUE(engine().runStep(engine().findInstance(lock), step)) << lock << "." << step;
    }
    // An unknown name fails the test and yields false, so a negative index never reaches
    // isShown().
    bool shown(const std::string& object) {
        int o = engine().findObject(object);
        EXPECT_GE(o, 0) << object;
        return o >= 0 && engine().isShown(o);
    }
    // T must be the field's exact type, as the cast from the untyped address is unchecked.
    template <class T>
    T& field(const std::string& lock, std::string_view name) {
        int inst = engine().findInstance(lock);
        const FieldInfo* f = engine().instanceType(inst).findField(name);
        EXPECT_NE(f, nullptr) << lock << "." << name;
        return *static_cast<T*>(f->address(engine().instance(inst)));
    }
    // The value each button of a cycling lock holds.
    std::vector<int> values(const std::string& lock, std::size_t n) {
        // Takes the address of the array's first int and copies n from there, so n must not exceed
        // the array's length.
        int* a = &field<int>(lock, "buttonColor");
        return std::vector<int>(a, a + n);
    }
    // Empties the list as it returns it, so each call gives only the cues since the last one.
    std::vector<std::string> takeCues() { return std::exchange(cues, {}); }

    static inline std::unique_ptr<TempScene> folder_;
    static inline std::shared_ptr<const SceneDesc> scene_;
    // Declared before the session that uses it, so it is destroyed after it.
    MemoryStore store;
    std::unique_ptr<Session> session;
    std::vector<std::string> cues, log, faults;
};

}  // namespace torii::testing
