// The rebuild of a continued game: one row per saved key (but the started
// mark), in the key table's order. A row that applies makes its changes and
// fades into play; the continue control runs every restore step, then every
// rebuild step, in this order.
#pragma once

#include "game/saved_keys.h"
#include "game/timed_steps.h"

namespace torii::game {

struct RebuildRow {
    std::string_view step;
    bool Item::*when;               // the flag the row needs
    bool Item::*unless = nullptr;   // a flag that keeps it from applying
    Changes<Item, 8> changes = {};  // the slot, the icon, the cover, the lock swapped in
    // The places a use or an opening left changed in play, which the rebuild
    // shows too, so that a continued game looks as it was left.
    Changes<Item, 4> places = {};
    bool Item::*swapsKomeQIf = nullptr;  // the shape lock comes in when this flag is also true
    bool Item::*sets = nullptr;          // a flag with no key of its own
};

namespace table {
using I = Item;

// clang-format off
inline constexpr RebuildRow kRebuild[] = {
//   step               needs               unless              changes                                                                                                         places left changed                                             shape lock if      sets
    {"ItemLoadConSta",  &I::doesHaveConSta},  // applies when no saved game exists, or when nothing else would (see rebuild())
    {"ItemLoadYumi",    &I::doesHaveYumi,    nullptr,          {show(&I::BlackOne), show(&I::YumiI), show(&I::YumiL)}},
    {"ItemLoadYa",      &I::doesHaveYa,      nullptr,          {show(&I::BlackTwo), show(&I::YaI), show(&I::YaL)}},
    {"ItemLoadKasa",    &I::doesHaveKasa,    nullptr,          {show(&I::BlackThree), show(&I::KasaI), show(&I::KasaL)}},
    {"ItemLoadYumiK",   &I::doesHaveYumiK,   nullptr,          {show(&I::BlackOne), show(&I::YumiKI), hide(&I::BlackTwo), hide(&I::YumiI), hide(&I::YaI)}},
    {"ItemLoadHasa",    &I::doesHaveHasa,    nullptr,          {show(&I::BlackOne), show(&I::HasaI), show(&I::HasaL), hide(&I::YumiKI)},                            {show(&I::YaA), show(&I::YaOn), show(&I::HasaOp)}},
    {"ItemLoadKasaK",   &I::doesHaveKasaK,   nullptr,          {swap(&I::KasaQF, &I::KasaQ), show(&I::BlackOne), show(&I::KasaKI), hide(&I::BlackThree), hide(&I::KasaI), hide(&I::HasaI)}},
    {"ItemLoadCard",    &I::doesHaveCard,    nullptr,          {show(&I::BlackThree), show(&I::CardI), show(&I::CardL)}},
    {"ItemLoadOma",     &I::doesHaveOma,     nullptr,          {swap(&I::MusuQF, &I::MusuQ), show(&I::BlackThree), show(&I::OmaI), show(&I::OmaL), hide(&I::CardI)},  {show(&I::CardOn), show(&I::RyukuOp)}},
    {"ItemLoadDriver",  &I::doesHaveDriver,  nullptr,          {show(&I::BlackTwo), show(&I::DriverI), show(&I::DriverL)}},
    {"ItemLoadFlower",  &I::doesHaveFlower,  nullptr,          {show(&I::RightFlowerE), show(&I::FlowerKan), show(&I::BlackTwo), show(&I::FlowerI), show(&I::FlowerL), hide(&I::DriverI)}, {show(&I::DriverOn)}},
    {"ItemLoadFlowerOn", &I::doesHaveFlowerOn, nullptr,        {show(&I::ZinDoor), hide(&I::BlackTwo), hide(&I::FlowerI)},                                                {show(&I::FlowerOn)}},
    {"ItemLoadMatch",   &I::doesHaveMatch,   nullptr,          {show(&I::BlackTwo), show(&I::MatchI), show(&I::MatchL)}},
    {"ItemLoadOmaOn",   &I::doesHaveOmaOn,   nullptr,          {swap(&I::TeruQF, &I::TeruQ), show(&I::RightKan), show(&I::Tesyaku), hide(&I::BlackThree), hide(&I::OmaI)}, {show(&I::OmaOn), show(&I::MarutaSu), show(&I::RightKanF)}},
    {"ItemLoadTuri",    &I::doesHaveTuri,    &I::doesHaveTuriM, {show(&I::BlackFour), show(&I::TuriI), show(&I::TuriL)}},
    {"ItemLoadKasaKOn", &I::doesHaveKasaKOn, nullptr,          {show(&I::ZizoKasaKoya), show(&I::ZizoKasa), show(&I::KoyaDoor), hide(&I::BlackOne), hide(&I::KasaKI)},  {},                                                     &I::doesHaveSyakue},
    {"ItemLoadSyakue",  &I::doesHaveSyakue,  nullptr,          {show(&I::SuiOp), show(&I::KDoorA), show(&I::BlackThree), show(&I::TuI)},                                 {swap(&I::SeimaiBF, &I::SeimaiB)},                       &I::doesHaveKasaKOn, &I::doesHaveTu},
    {"ItemLoadNuru",    &I::doesHaveNuru,    nullptr,          {show(&I::BlackOne), show(&I::NuruI), show(&I::NuruL)}},
    {"ItemLoadMKey",    &I::doesHaveMKey,    nullptr,          {show(&I::BlackThree), show(&I::MKeyEmp), show(&I::MKeyI), hide(&I::TuI)},                               {show(&I::TuOn)}},
    {"ItemLoadMKeyOn",  &I::doesHaveMKeyOn,  nullptr,          {show(&I::OmiOp), swap(&I::HataQF, &I::HataQ), swap(&I::TanQF, &I::TanQ), hide(&I::BlackThree), hide(&I::MKeyI)}, {show(&I::MKeyOn), show(&I::MKeyR)}},
    {"ItemLoadHammer",  &I::doesHaveHammer,  nullptr,          {show(&I::BlackFive), show(&I::HammerI), show(&I::HammerL)}},
    {"ItemLoadIta",     &I::doesHaveIta,     nullptr,          {show(&I::BlackThree), show(&I::ItaI), show(&I::ItaL)}},
    {"ItemLoadHasi",    &I::doesHaveHasi,    nullptr,          {show(&I::BlackThree), show(&I::HasiI), hide(&I::BlackFive), hide(&I::ItaI), hide(&I::HammerI)}},
    {"ItemLoadZou",     &I::doesHaveZou,     nullptr,          {show(&I::GTHasi), show(&I::BackHasi), show(&I::BlackThree), show(&I::ZouI), show(&I::ZouL), hide(&I::HasiI)}, {show(&I::HasiOn), show(&I::TreeDoor), show(&I::TreeDoorOp)}},
    {"ItemLoadZouOn",   &I::doesHaveZouOn,   nullptr,          {swap(&I::DaruQF, &I::DaruQ), show(&I::DaruKan), show(&I::FrontKan), show(&I::ZouOn), hide(&I::BlackThree), hide(&I::ZouI)}},
    {"ItemLoadOKey",    &I::doesHaveOKey,    nullptr,          {show(&I::BlackThree), show(&I::OKeyI), show(&I::OKeyL)}},
    {"ItemLoadTKey",    &I::doesHaveTKey,    nullptr,          {show(&I::BlackOne), show(&I::TKeyI), hide(&I::BlackThree), hide(&I::NuruI), hide(&I::OKeyI)}},
    {"ItemLoadTKeyOn",  &I::doesHaveTKeyOn,  nullptr,          {show(&I::LeftKan), show(&I::TDoorOp), hide(&I::BlackOne), hide(&I::TKeyI)},                              {show(&I::TKeyOn), show(&I::TKeyR)}},
    {"ItemLoadScop",    &I::doesHaveScop,    nullptr,          {show(&I::BlackOne), show(&I::ScopI), show(&I::ScopL)}},
    {"ItemLoadMi",      &I::doesHaveMi,      nullptr,          {show(&I::BlackOne), show(&I::MiI), show(&I::MiL), hide(&I::ScopI)},                                      {show(&I::ScopOn)}},
    {"ItemLoadTuriM",   &I::doesHaveTuriM,   nullptr,          {show(&I::TuriL), show(&I::BlackOne), show(&I::TuriMI), hide(&I::BlackFour), hide(&I::TuriI), hide(&I::MiI)}},
    {"ItemLoadFish",    &I::doesHaveFish,    nullptr,          {show(&I::FishEmp), show(&I::BlackOne), show(&I::FishI), hide(&I::TuriMI)},                               {show(&I::TuriMOn)}},
    {"ItemLoadMatchOn", &I::doesHaveMatchOn, nullptr,          {show(&I::FireMaki), show(&I::TakiFire), show(&I::MatchOn), hide(&I::BlackTwo), hide(&I::MatchI)}},
    {"ItemLoadYFish",   &I::doesHaveYFish,   nullptr,          {show(&I::YFishEmp), show(&I::BlackOne), show(&I::YFishI), hide(&I::FishI)},                              {show(&I::YFishOn), show(&I::YFishKan)}},
    {"ItemLoadYFishOn", &I::doesHaveYFishOn, nullptr,          {show(&I::YFishZ), show(&I::GoZ), show(&I::DenZ), hide(&I::BlackOne), hide(&I::YFishI)},                  {show(&I::YFishOku)}},
    {"ItemLoadGo",      &I::doesHaveGo,      nullptr,          {show(&I::BlackOne), show(&I::GoI), hide(&I::GoZ)}},
    {"ItemLoadDen",     &I::doesHaveDen,     nullptr,          {show(&I::BlackTwo), show(&I::DenI), hide(&I::DenZ)}},
    {"ItemLoadDenOn",   &I::doesHaveDenOn,   nullptr,          {swap(&I::SuzuQF, &I::SuzuQ), show(&I::DenB), show(&I::SuzuOp), hide(&I::DenBF), hide(&I::BlackTwo), hide(&I::DenI)}, {show(&I::DenOn)}},
    {"ItemLoadSuzu",    &I::doesHaveSuzu,    nullptr,          {show(&I::SaisenKan), show(&I::SaisenOp)}},
    {"ItemLoadGoOn",    &I::doesHaveGoOn,    nullptr,          {show(&I::GoOn), show(&I::GoEmp), show(&I::BackKan), show(&I::CDoorOp), hide(&I::BlackOne), hide(&I::GoI)}},
};
// clang-format on
}  // namespace table

using table::kRebuild;

// One row per saved key but the started mark, in the key table's order.
constexpr bool rebuildFollowsTheKeys() {
    std::size_t r = 0;
    for (const SavedKey& k : kSavedKeys) {
        if (k.flag == &Item::doesHaveSaisyo) continue;
        if (r >= std::size(kRebuild) || kRebuild[r].when != k.flag) return false;
        ++r;
    }
    return r == std::size(kRebuild);
}
static_assert(rebuildFollowsTheKeys(), "the rebuild rows must follow the saved keys, one each, in order");

}  // namespace torii::game
