// The engine-test probe's tables.
#include "tests/support/probe.h"

namespace torii::testing {

// Holds the event list that probes append to and the tables that tie names to the fields and steps
// of Probe and Linker. The list is created on the first call and handed out by reference, so all
// callers share it.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// ScheduleMissing relies on "Nope" staying out of these steps. SetLevel sits in the last list
// because it takes a value.
ComponentType Probe::type() {
    return ComponentType(
        kTypeName, [] { return std::make_unique<Probe>(); },
        {field<&Probe::label>("label"), field<&Probe::target>("target"), field<&Probe::beep>("beep"),
         field<&Probe::count>("count"), field<&Probe::pace>("pace")},
        {step<&Probe::Ping>("Ping"), step<&Probe::Pong>("Pong"), step<&Probe::Count>("Count"),
         step<&Probe::ScheduleBoth>("ScheduleBoth"), step<&Probe::SchedulePingTwice>("SchedulePingTwice"),
         step<&Probe::ScheduleNow>("ScheduleNow"), step<&Probe::ScheduleMissing>("ScheduleMissing"),
         step<&Probe::ShowTarget>("ShowTarget"), step<&Probe::HideTarget>("HideTarget"), step<&Probe::Beep>("Beep"),
         step<&Probe::Reload>("Reload")},
        {valueStep<&Probe::SetLevel>("SetLevel")});
}

}  // namespace torii::testing

namespace torii::testing {

// Each array is registered whole, under one name, not element by element.
ComponentType Linker::type() {
    return ComponentType(kTypeName, [] { return std::make_unique<Linker>(); },
                         {field<&Linker::peer>("peer"), field<&Linker::values>("values"),
                          field<&Linker::lamps>("lamps"), field<&Linker::pictures>("pictures")},
                         {step<&Linker::PokePeer>("PokePeer"), step<&Linker::LightSecond>("LightSecond")});
}

}  // namespace torii::testing
