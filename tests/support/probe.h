// A component for engine tests: it records what happens to it and offers a
// few steps that a test can bind and schedule.
#pragma once

#include <string>
#include <vector>

#include "stage/component.h"

namespace torii::testing {

// What every probe did, in order, as "name:event".
std::vector<std::string>& journal();

class Probe final : public Component {
public:
    static constexpr std::string_view kTypeName = "Probe";
    static ComponentType type();

    std::string label = "probe";
    StageObject target;
    SoundClip beep;
    int count = 0;
    float pace = 1;

    void created() override { note("created"); }
    void started() override { note("started"); }
    void frame() override { note("frame"); }
    void destroyed() override { note("destroyed"); }

    void Ping() { note("Ping"); }
    void Pong() { note("Pong"); }
    void Count() { ++count; }
    void ScheduleBoth() {
        schedule("Ping", 0.5);
        schedule("Pong", 0.5);
    }
    void SchedulePingTwice() {
        schedule("Ping", 1.4);
        schedule("Ping", 1.4);
    }
    void ScheduleNow() { schedule("Ping", 0); }
    void ScheduleMissing() { schedule("Nope", 1); }
    void ShowTarget() { show(target); }
    void HideTarget() { hide(target); }
    void Beep() { cue(beep); }
    void Reload() { stage().reloadScene("Fixture"); }
    void SetLevel(float v) { note("level=" + std::to_string(static_cast<int>(v))); }

private:
    void note(const std::string& what) { journal().push_back(label + ":" + what); }
};

}  // namespace torii::testing

namespace torii::testing {

// A component with the field kinds the probe lacks: a reference to another
// component and fixed arrays.
class Linker final : public Component {
public:
    static constexpr std::string_view kTypeName = "Linker";
    static ComponentType type();

    ComponentRef<Probe> peer;
    std::array<int, 3> values{};
    std::array<StageObject, 2> lamps;
    std::array<Picture, 2> pictures;

    void PokePeer() { peer->Ping(); }
    void LightSecond() { stage().setPicture(lamps[0], pictures[1]); }
};

}  // namespace torii::testing
