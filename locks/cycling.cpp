// One press rule, one judgement and one opening for every cycling lock; the
// row's opening kind picks the opening's table.
#include "locks/cycling.h"

#include <algorithm>
#include <string>
#include <utility>

#include "locks/locks.h"
#include "walls/show_wall.h"

namespace torii::locks {

namespace {

using game::hide;
using game::show;
using game::operator""_s;

template <class L>
void sayTrue(L& lock) {
    lock.stage().debugLine("true");
}
// Only the Milling row of kSolving names this, so the item controller hears of the success with
// the solving press itself, before the milling steps run.
template <class L>
void reportAndSayTrue(L& lock) {
    lock.item->SyakueOn();
    sayTrue(lock);
}
// Every cycling lock declares item, so this compiles for all of them, but only the last milling
// step names it, and type() registers the item field for that kind alone.
template <class L>
void handOverTheGrabber(L& lock) {
    lock.item->TuGet();
}

// What the solving press does, by kind of opening.
template <class L>
constexpr game::TimedStep<L> kSolving[] = {
    {"", {show(&L::White)}, &L::se2, "QC", 0.5_s, -1, &sayTrue<L>},
    {"", {show(&L::OmaFD), hide(&L::OmaQD), show(&L::White)}, &L::se2, "QC", 0.5_s, -1, &sayTrue<L>},
    {"",
     {hide(&L::SeimaiBF), show(&L::SeimaiB), show(&L::SuiOp), hide(&L::QD), show(&L::White)},
     &L::se2,
     "QC",
     0.5_s,
     -1,
     &reportAndSayTrue<L>},
};

// clang-format off
template <class L>
constexpr game::TimedStep<L> kStandardOpening[] = {
//   step    changes                                    cue       next   after
    {"QC",   {show(&L::FrontOp)},                       nullptr,  "TOp", 1.5_s},
    {"TOp",  {show(&L::Op), hide(&L::White)},           &L::se1},
};

// The knot drawer opens in the view of the drawer, not of its lock.
template <class L>
constexpr game::TimedStep<L> kDrawerOpening[] = {
    {"QC",   {show(&L::FrontOp)},                       nullptr,  "TOp", 1.5_s, storyMoveWall("MusuQ")},
    {"TOp",  {show(&L::Op), hide(&L::White)},           &L::se1},
};

// The water wheel turns, the hut's mill works, and the grabber it freed is handed over.
template <class L>
constexpr game::TimedStep<L> kMillingOpening[] = {
    {"QC",     {show(&L::FrontOp)},                                &L::se1,  "TOp",    2_s},
    {"TOp",    {show(&L::Op)},                                     nullptr,  "Naka",   2_s},
    {"Naka",   {show(&L::Seimai)},                                 nullptr,  "NaOn",   1.5_s},
    {"NaOn",   {show(&L::SeimaiS)},                                &L::se3,  "BOn",    2_s},
    {"BOn",    {show(&L::Black)},                                  nullptr,  "Ido",    1.1_s},
    {"Ido",    {},                                                 nullptr,  "Owa",    1.9_s, storyMoveWall("SyakueQ")},
    {"Owa",    {hide(&L::Black), show(&L::FD), hide(&L::White)},   nullptr,  "Tumami", 1_s},
    {"Tumami", {},                                                 nullptr,  {},       {},    -1, &handOverTheGrabber<L>},
};
// clang-format on

template <class L>
std::span<const game::TimedStep<L>> opening(Opening kind) {
    // The tables are constexpr variables with static storage, so the returned span stays valid
    // after the call. Type registration and each opening step both look their rows up here.
    switch (kind) {
        case Opening::Standard: return kStandardOpening<L>;
        case Opening::Drawer: return kDrawerOpening<L>;
        case Opening::Milling: return kMillingOpening<L>;
    }
    return {};
}

// Checked at compile time for each lock type: every opening's step chain must close, and the two
// story walls must be the expected ones. storyMoveWall gives -1 for a lock it does not find, so a
// renamed or dropped story move stops the build here.
template <class L>
constexpr bool openingsAreSound() {
    return game::chainsAreClosed<L>(kStandardOpening<L>) && game::chainsAreClosed<L>(kDrawerOpening<L>) &&
           game::chainsAreClosed<L>(kMillingOpening<L>) && storyMoveWall("MusuQ") == 6 &&
           storyMoveWall("SyakueQ") == 15;
}

}  // namespace

template <std::size_t Row, bool Twin>
void CyclingLock<Row, Twin>::ChangeButtonColor(int buttonNo) {
    // buttonNo counts from 0, as registered in type(): PushButtonLamp1 passes 0. It indexes arrays
    // of N entries with no range check.
    auto k = static_cast<std::size_t>(buttonNo);
    // Steps to the next symbol and wraps after the last. With the nine values of KasaQ, 7 becomes
    // 8, and 8 becomes 9, which exceeds 8 and returns to 0.
    if (++buttonColor[k] > kRow.values - 1) buttonColor[k] = 0;
    stage().setPicture(buttonLamp[k], buttonPicture[static_cast<std::size_t>(buttonColor[k])]);
    // Only the first N targets are compared, because the range ends with buttonColor; the zeros
    // that pad the nine-entry target play no part. FlowerQ, with four buttons, is right at 1, 0,
    // 3, 2.
    bool right = std::equal(buttonColor.begin(), buttonColor.end(), kRow.target.begin());
    if constexpr (Twin) {
        // The story has not freed this lock yet: the answer is right, the chain holds it.
        stage().setShown(Held, right);
        // Held is set before this return, so the first press that leaves the target also takes the
        // chain away again.
        if (!right) return;
        stage().playCue(se1);
        if (kRow.twinSaysTrue) stage().debugLine("true");
    } else {
        if (!right) return;
        // The enum value is the index, so the rows of kSolving must stay in the order of Opening:
        // Standard 0, Drawer 1, Milling 2. The chosen row names "QC" as its next step, which is
        // the first row of every opening table; from there each row names its successor.
        game::runTimed(*this, kSolving<CyclingLock>[static_cast<int>(kRow.opening)]);
    }
}

// Describes one lock or twin to the registry. Fields and steps depend on Twin and on the opening
// kind, so a table that starts using another member of the lock needs that member added to the
// matching branch here.
template <std::size_t Row, bool Twin>
ComponentType CyclingLock<Row, Twin>::type() {
    using L = CyclingLock;
    // The opening tables are templates over L, so their check has to be made where L is known;
    // each type() that is compiled makes it.
    static_assert(openingsAreSound<L>());
    std::vector<FieldInfo> fields = {field<&L::se>("se")};
    if constexpr (Twin) {
        fields.push_back(field<&L::se1>("se1"));
        fields.push_back(field<&L::Held>("Held"));
    } else {
        fields.push_back(field<&L::se1>("se1"));
        fields.push_back(field<&L::se2>("se2"));
        // Only the milling opening plays se3, in its "NaOn" step.
        if (kRow.opening == Opening::Milling) fields.push_back(field<&L::se3>("se3"));
        // Drawer and Milling move the panel during their opening and have a DisplayWall step; a
        // Standard lock never touches panelWalls.
        if (kRow.opening != Opening::Standard) fields.push_back(field<&L::panelWalls>("panelWalls"));
        if (kRow.opening == Opening::Milling) fields.push_back(field<&L::item>("item"));
        fields.push_back(field<&L::White>("White"));
        fields.push_back(field<&L::Op>("Op"));
        fields.push_back(field<&L::FrontOp>("FrontOp"));
        if (kRow.opening == Opening::Drawer) {
            fields.push_back(field<&L::OmaFD>("OmaFD"));
            fields.push_back(field<&L::OmaQD>("OmaQD"));
        }
        if (kRow.opening == Opening::Milling)
            for (FieldInfo f : {field<&L::Seimai>("Seimai"), field<&L::SeimaiS>("SeimaiS"), field<&L::SuiOp>("SuiOp"),
                                field<&L::Black>("Black"), field<&L::SeimaiB>("SeimaiB"),
                                field<&L::SeimaiBF>("SeimaiBF"), field<&L::FD>("FD"), field<&L::QD>("QD")})
                fields.push_back(f);
    }
    // Locks and twins share these three, since ChangeButtonColor cycles and draws the buttons the
    // same way for both.
    fields.push_back(field<&L::buttonLamp>("buttonLamp"));
    fields.push_back(field<&L::buttonPicture>("buttonPicture"));
    fields.push_back(field<&L::buttonColor>("buttonColor"));

    std::vector<StepInfo> steps;
    // Only the first N of the nine lamp steps are registered. The index stored with each step
    // comes back as the handler's second argument, so one function serves all buttons.
    for (std::size_t k = 0; k < N; ++k)
        steps.push_back({kLampSteps[k],
                         [](Component& self, std::size_t button) {
                             auto& lock = static_cast<L&>(self);
                             lock.ChangeButtonColor(static_cast<int>(button));
                             // The press sound comes after the judgement, so it also follows the
                             // solving or chain-rattling press, on top of what that press started.
                             lock.stage().playCue(lock.se);
                         },
                         k});
    // A twin never runs a kSolving row, so it has no opening steps to register.
    if constexpr (!Twin) {
        std::span<const game::TimedStep<L>> rows = opening<L>(kRow.opening);
        // The handler captures nothing and finds its row again by index. This works because
        // registration and handler both ask opening() for kRow.opening.
        for (std::size_t r = 0; r < rows.size(); ++r)
            steps.push_back({rows[r].step,
                             [](Component& self, std::size_t row) {
                                 auto& lock = static_cast<L&>(self);
                                 game::runTimed(lock, opening<L>(kRow.opening)[row]);
                             },
                             r});
        // These are the kinds whose lock has a story move. A further lock with such an opening
        // needs its own entry in walls::kStoryMoves, or storyMoveWall yields -1 as its wall.
        if (kRow.opening != Opening::Standard)
            steps.push_back({"DisplayWall", [](Component& self, std::size_t) {
                                 auto& lock = static_cast<L&>(self);
                                 walls::showWall(lock.stage(), lock.panelWalls, storyMoveWall(kRow.name));
                             }});
    }
    std::string name(kRow.name);
    // A twin is registered under its lock's name with F added: KasaQ has the twin KasaQF.
    if (Twin) name += "F";
    return ComponentType(name, of<L>(), std::move(fields), std::move(steps));
}

namespace {
// All locks are added first, then the twins of the rows that have one. The condition is tested at
// run time, so the twin's type() is compiled for every row, even those without a twin, and must
// stay valid for them.
template <std::size_t... Rows>
void addAll(ComponentRegistry& registry, std::index_sequence<Rows...>) {
    (registry.add(CyclingLock<Rows>::type()), ...);
    ((kCyclingLocks[Rows].hasTwin ? registry.add(CyclingLock<Rows, true>::type()) : void()), ...);
}
}  // namespace

// The sequence is as long as kCyclingLocks, so a new row is registered without a change here.
void addCyclingLocks(ComponentRegistry& registry) { addAll(registry, std::make_index_sequence<kCyclingLockCount>()); }

}  // namespace torii::locks
