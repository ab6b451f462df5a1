// The three sequence locks as rows, and the one press, feedback and opening
// that serve them.
#include "locks/sequence.h"

#include "locks/cycling.h"
#include "locks/locks.h"

namespace torii::locks {

namespace {

using game::hide;
using game::show;
using game::operator""_s;

// Progress is not stored on its own: it is the sum of the button counters. That holds as long as
// the counters are written by setProgress, which leaves them adding up to k.
template <class L, std::size_t B, std::size_t O, std::size_t I>
int progressOf(const L& lock, const SequenceLockRow<L, B, O, I>& row) {
    int k = 0;
    for (const SequenceButton<L>& b : row.buttons) k += lock.*b.counter;
    return k;
}

// At progress k, each counter holds how often its button occurs among the
// first k inputs of the order.
template <class L, std::size_t B, std::size_t O, std::size_t I>
void setProgress(L& lock, const SequenceLockRow<L, B, O, I>& row, int k) {
    // Clearing first lets progress fall as well as rise. For an order that begins 0, 1, 0,
    // progress 3 leaves 2 in the counter of button 0 and 1 in that of button 1, which progressOf
    // adds back to 3.
    for (const SequenceButton<L>& b : row.buttons) lock.*b.counter = 0;
    for (int j = 0; j < k; ++j) ++(lock.*row.buttons[static_cast<std::size_t>(row.order[j])].counter);
}

// Handles a button that counts towards the order. Row is a template argument, so each lock gets
// its own plain function, and b is both the index into Row.buttons and the number by which
// Row.order refers to the button.
template <class L, const auto& Row>
void press(Component& self, std::size_t b) {
    auto& lock = static_cast<L&>(self);
    const SequenceButton<L>& button = Row.buttons[b];
    lock.stage().setShown(lock.*button.feedback, true);
    // The old progress must be read before setProgress clears the counters it is summed from.
    // judge answers with the new progress, not with a yes or no.
    int k = judge(Row.order, progressOf(lock, Row), static_cast<int>(b));
    setProgress(lock, Row, k);
    lock.stage().scheduleStep(button.hide, Row.feedback.seconds());
    // The press that completes the order runs the solving row in place of the ordinary press
    // sound. The full progress is already stored by then, so answerOf has no taps left to give.
    if (k == static_cast<int>(Row.order.size()))
        game::runTimed(lock, Row.solving);
    else
        lock.stage().playCue(lock.se);
}

// Gives the same feedback and sound as a counting button but leaves the counters alone, so
// pressing it neither advances nor resets the order.
template <class L, const auto& Row>
void pressInert(Component& self, std::size_t b) {
    auto& lock = static_cast<L&>(self);
    lock.stage().setShown(lock.*Row.inert[b].feedback, true);
    lock.stage().scheduleStep(Row.inert[b].hide, Row.feedback.seconds());
    lock.stage().playCue(lock.se);
}

// One index covers both lists: the counting buttons come first, then the inert ones. With four
// counting buttons, 3 is the last of them and 4 is inert button 0. steps() must register the hide
// steps with the same numbering.
template <class L, const auto& Row>
void hideFeedback(Component& self, std::size_t k) {
    auto& lock = static_cast<L&>(self);
    StageObject L::*feedback =
        k < Row.buttons.size() ? Row.buttons[k].feedback : Row.inert[k - Row.buttons.size()].feedback;
    lock.stage().setShown(lock.*feedback, false);
}

template <class L, const auto& Row>
void openingStep(Component& self, std::size_t k) {
    game::runTimed(static_cast<L&>(self), Row.opening[k]);
}

// Builds the step list a sequence lock needs from its row: presses, the hides that the presses
// schedule, and the opening. A step scheduled by name needs its entry here, with the index its
// handler expects.
template <class L, const auto& Row>
std::vector<StepInfo> steps() {
    std::vector<StepInfo> s;
    for (std::size_t b = 0; b < Row.buttons.size(); ++b) s.push_back({Row.buttons[b].handler, &press<L, Row>, b});
    for (std::size_t b = 0; b < Row.inert.size(); ++b) s.push_back({Row.inert[b].handler, &pressInert<L, Row>, b});
    for (std::size_t b = 0; b < Row.buttons.size(); ++b) s.push_back({Row.buttons[b].hide, &hideFeedback<L, Row>, b});
    // The offset past the counting buttons is what hideFeedback subtracts again.
    for (std::size_t b = 0; b < Row.inert.size(); ++b)
        s.push_back({Row.inert[b].hide, &hideFeedback<L, Row>, Row.buttons.size() + b});
    for (std::size_t k = 0; k < Row.opening.size(); ++k) s.push_back({Row.opening[k].step, &openingStep<L, Row>, k});
    return s;
}

// The rest of the order from the progress made; nothing once it is solved.
template <class L, const auto& Row>
std::vector<std::string_view> answerOf(const L& lock) {
    std::vector<std::string_view> taps;
    // Progress is also the index of the next input due, so an order of five at progress 2 yields
    // the handlers of inputs 2, 3 and 4.
    for (std::size_t j = static_cast<std::size_t>(progressOf(lock, Row)); j < Row.order.size(); ++j)
        taps.push_back(Row.buttons[static_cast<std::size_t>(Row.order[j])].handler);
    return taps;
}

}  // namespace

std::vector<std::string_view> KomeQ::answerSteps() const { return answerOf<KomeQ, table::kKomeQ>(*this); }
std::vector<std::string_view> FrogQ::answerSteps() const { return answerOf<FrogQ, table::kFrogQ>(*this); }
std::vector<std::string_view> SuzuQ::answerSteps() const { return answerOf<SuzuQ, table::kSuzuQ>(*this); }

ComponentType KomeQ::type() {
    using L = KomeQ;
    return ComponentType(
        kKomeQ.name, of<L>(),
        {field<&L::se>("se"), field<&L::se1>("se1"), field<&L::se2>("se2"), field<&L::Sika>("Sika"),
         field<&L::Sanka>("Sanka"), field<&L::Maru>("Maru"), field<&L::SikaF>("SikaF"), field<&L::SankaF>("SankaF"),
         field<&L::MaruF>("MaruF"), field<&L::White>("White"), field<&L::Mae>("Mae"), field<&L::Op>("Op"),
         field<&L::S>("S"), field<&L::Sa>("Sa"), field<&L::M>("M")},
        steps<L, kKomeQ>());
}

ComponentType FrogQ::type() {
    using L = FrogQ;
    return ComponentType(kFrogQ.name, of<L>(),
                         {field<&L::se>("se"), field<&L::se1>("se1"), field<&L::se2>("se2"), field<&L::LUp>("LUp"),
                          field<&L::RUp>("RUp"), field<&L::LDown>("LDown"), field<&L::RDown>("RDown"),
                          field<&L::White>("White"), field<&L::Mae>("Mae"), field<&L::Op>("Op"), field<&L::RU>("RU"),
                          field<&L::LU>("LU"), field<&L::RD>("RD"), field<&L::LD>("LD")},
                         steps<L, kFrogQ>());
}

ComponentType SuzuQ::type() {
    using L = SuzuQ;
    // The shared steps are built into a local list first, because this lock adds a DisplayWall
    // step that is not part of its row.
    std::vector<StepInfo> s = steps<L, kSuzuQ>();
    s.push_back({"DisplayWall", [](Component& self, std::size_t) {
                     auto& lock = static_cast<L&>(self);
                     // The wall is looked up by component name, so the string must match the entry
                     // in walls::kStoryMoves; an unknown name gives -1.
                     walls::showWall(lock.stage(), lock.panelWalls, storyMoveWall("SuzuQ"));
                 }});
    return ComponentType(
        kSuzuQ.name, of<L>(),
        {field<&L::panelWalls>("panelWalls"), field<&L::se>("se"), field<&L::se1>("se1"), field<&L::Right>("Right"),
         field<&L::Left>("Left"), field<&L::RightF>("RightF"), field<&L::LeftF>("LeftF"), field<&L::White>("White"),
         field<&L::Mae>("Mae"), field<&L::Op>("Op"), field<&L::item>("item"), field<&L::R>("R"), field<&L::L>("L")},
        std::move(s));
}

// Each sequence lock is a class of its own, so a new one has to be added here by hand, unlike a
// row of kCyclingLocks.
void addSequenceLocks(ComponentRegistry& registry) {
    registry.add(KomeQ::type());
    registry.add(FrogQ::type());
    registry.add(SuzuQ::type());
}

}  // namespace torii::locks
