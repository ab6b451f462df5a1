// Uses and combinations as data. A use is the selected item tapped on its
// place; a combination is the selected item tapped on its partner. One runner
// each (items/uses.cpp, items/combinations.cpp) plays every row.
#pragma once

#include "items/inventory.h"
#include "items/scenes.h"

namespace torii::items {

// Swaps in the shape lock once both the umbrella's offering and the water
// wheel are done: each of the two calls this with the other's flag.
template <bool Item::*Other>
void swapInKomeQIfDone(Item& item) {
    if (item.*Other) game::apply(item, game::Changes<Item, 1>{game::swap(&Item::KomeQF, &Item::KomeQ)});
}

struct UseRow {
    std::string_view step;
    ItemId item;
    bool Item::*used;              // doesHaveXxxOn
    StageObject Item::*inUse;      // the item seen at its place
    game::Changes<Item, 6> extra;  // the place's own changes
    int wall = -1;                 // the panel moves to this wall
    void (*also)(Item&) = nullptr;
    std::string_view scene = {};  // the scene's first step, or none
    game::Tenths after = {};
    SoundClip Item::*clip = nullptr;
    bool Item::*key = nullptr;  // the flag whose key is saved, or none
    bool resetsHelp = true;
};

struct CombineRow {
    std::string_view step;
    ItemId needs;  // must be the selected one
    ItemId partner;
    ItemId result;
    game::Changes<Item, 1> extra = {};
};

namespace table {
using I = Item;
using game::hide;
using game::show;
using game::swap;
using game::operator""_s;
#define TORII_USED(name) ItemId::name, &I::doesHave##name##On

// clang-format off
inline constexpr UseRow kUses[] = {
//   step                  item               in use        extra                                                                       wall also                                   scene     after  clip      key
    {"PushButtonYumiKOn",  TORII_USED(YumiK),  &I::YaA,      {},                                                                         -1, nullptr,                                "YSasa",  1.5_s, &I::se7,  nullptr},
    {"PushButtonKasaKOn",  TORII_USED(KasaK),  &I::ZizoKasa, {hide(&I::OTutiD), show(&I::ZizoKasaKoya)},                                 17, swapInKomeQIfDone<&I::doesHaveSyakue>,  "KDo",    2_s,   &I::se13, &I::doesHaveKasaKOn},
    {"PushButtonDriverOn", TORII_USED(Driver), &I::DriverOn, {hide(&I::FlowerD)},                                                        11, nullptr,                                "NeziOp", 1.5_s, &I::se4,  nullptr},
    {"PushButtonFlowerOn", TORII_USED(Flower), &I::FlowerOn, {hide(&I::ZinDoorD)},                                                       -1, nullptr,                                "ZDMo",   2_s,   &I::se5,  &I::doesHaveFlowerOn},
    {"PushButtonCardOn",   TORII_USED(Card),   &I::CardOn,   {},                                                                         -1, nullptr,                                "ROp",    2_s,   &I::se11, nullptr},
    {"PushButtonOmaOn",    TORII_USED(Oma),    &I::OmaOn,    {swap(&I::TeruQF, &I::TeruQ), hide(&I::TesyakuFD), show(&I::RightKan), show(&I::Tesyaku)}, -1, nullptr,    "MDoka",  2_s,   &I::se13, &I::doesHaveOmaOn},
    {"PushButtonMatchOn",  TORII_USED(Match),  &I::MatchOn,  {show(&I::FireMaki), show(&I::TakiFire)},                                   -1, nullptr,                                {},       {},    &I::se18, &I::doesHaveMatchOn},
    {"PushButtonTuOn",     TORII_USED(Tu),     &I::TuOn,     {},                                                                         -1, nullptr,                                "Tuka",   2_s,   &I::se13, &I::doesHaveMKey},
    {"PushButtonMKeyOn",   TORII_USED(MKey),   &I::MKeyOn,   {swap(&I::HataQF, &I::HataQ), swap(&I::TanQF, &I::TanQ), hide(&I::OmikuziyaD), show(&I::OmikuziD)}, -1, nullptr, "MIre", 2_s, &I::se15, &I::doesHaveMKeyOn},
    {"PushButtonHasiOn",   TORII_USED(Hasi),   &I::HasiOn,   {show(&I::GTHasi), show(&I::BackHasi)},                                     -1, nullptr,                                "HaOn",   2_s,   &I::se8,  nullptr},
    {"PushButtonZouOn",    TORII_USED(Zou),    &I::ZouOn,    {swap(&I::DaruQF, &I::DaruQ), show(&I::DaruKan), show(&I::FrontKan)},       -1, nullptr,                                {},       {},    &I::se17, &I::doesHaveZouOn},
    {"PushButtonTKeyOn",   TORII_USED(TKey),   &I::TKeyOn,   {show(&I::LDown), hide(&I::TDoorD), show(&I::LeftKan)},                     -1, nullptr,                                "TIre",   2_s,   &I::se15, &I::doesHaveTKeyOn},
    {"PushButtonScopOn",   TORII_USED(Scop),   &I::ScopOn,   {},                                                                         -1, nullptr,                                {},       {},    &I::se19, nullptr, false},
    {"PushButtonTuriMOn",  TORII_USED(TuriM),  &I::TuriMOn,  {},                                                                         -1, nullptr,                                "TNage",  1.5_s, &I::se20, &I::doesHaveFish},
    {"PushButtonFishOn",   TORII_USED(Fish),   &I::YFishOn,  {},                                                                         -1, nullptr,                                "FSa",    1.5_s, &I::se26, &I::doesHaveYFish},
    {"PushButtonYFishOn",  TORII_USED(YFish),  &I::YFishOku, {},                                                                         -1, nullptr,                                "YZiB",   1.5_s, &I::se13, &I::doesHaveYFishOn},
    {"PushButtonGoOn",     TORII_USED(Go),     &I::GoOn,     {show(&I::BackKan)},                                                        -1, nullptr,                                "GNasi",  1.5_s, &I::se25, &I::doesHaveGoOn},
    {"PushButtonDenOn",    TORII_USED(Den),    &I::DenOn,    {hide(&I::TanZiD), swap(&I::SuzuQF, &I::SuzuQ), hide(&I::DenBF), show(&I::DenB)}, -1, nullptr,          "SuFro",  1.5_s, &I::se28, &I::doesHaveDenOn},
};

inline constexpr CombineRow kCombinations[] = {
//   step                  needs           partner         result
    {"PushButtonYumiKan",  ItemId::Yumi,   ItemId::Ya,     ItemId::YumiK},
    {"PushButtonYaKan",    ItemId::Ya,     ItemId::Yumi,   ItemId::YumiK},
    {"PushButtonKasaKan",  ItemId::Hasa,   ItemId::Kasa,   ItemId::KasaK, {swap(&I::KasaQF, &I::KasaQ)}},
    {"PushButtonHasaKan",  ItemId::Kasa,   ItemId::Hasa,   ItemId::KasaK, {swap(&I::KasaQF, &I::KasaQ)}},
    {"PushButtonHammerOn", ItemId::Hammer, ItemId::Ita,    ItemId::Hasi},
    {"PushButtonItaOn",    ItemId::Ita,    ItemId::Hammer, ItemId::Hasi},
    {"PushButtonNuruOn",   ItemId::Nuru,   ItemId::OKey,   ItemId::TKey},
    {"PushButtonOKeyOn",   ItemId::OKey,   ItemId::Nuru,   ItemId::TKey},
    {"PushButtonMiOn",     ItemId::Mi,     ItemId::Turi,   ItemId::TuriM},
    {"PushButtonTuriOn",   ItemId::Turi,   ItemId::Mi,     ItemId::TuriM},
};
// clang-format on
#undef TORII_USED
}  // namespace table

using table::kCombinations;
using table::kUses;

// Two items combine whichever of them is selected: every row has its mirror,
// the other ingredient selected, which makes the same result.
constexpr bool hasMirror(const CombineRow& c) {
    for (const CombineRow& d : kCombinations)
        if (d.needs == c.partner && d.partner == c.needs && d.result == c.result) return true;
    return false;
}

// The one ingredient whose slot the result does not reuse.
constexpr bool usesAreSound() {
    if (std::size(kUses) != 18 || std::size(kCombinations) != 10) return false;
    for (const UseRow& u : kUses) {
        if (!u.scene.empty() && game::rowOf<Item>(kSceneSteps, u.scene) < 0) return false;
        if (u.scene.empty() != (u.after.value == 0)) return false;
        if (u.key && game::keyOf(u.key).empty()) return false;
    }
    for (const CombineRow& c : kCombinations) {
        int slot = itemRow(c.result).slot;
        if ((itemRow(c.needs).slot == slot) == (itemRow(c.partner).slot == slot)) return false;
        if (game::keyOf(itemRow(c.result).have).empty()) return false;
        if (!hasMirror(c)) return false;
    }
    return true;
}
static_assert(usesAreSound(), "a use or combination row is broken");

}  // namespace torii::items
