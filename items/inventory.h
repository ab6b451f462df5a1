// The catalogue as data: one row per item with its slot, its objects and
// flags, its exclusion list and how it is picked up. The inventory's steps
// (pick up, select, detail view, zoom) are one runner each over these rows.
#pragma once

#include <array>

#include "game/item.h"
#include "game/saved_keys.h"
#include "game/timed_steps.h"
#include "items/catalogue.h"

namespace torii::items {

using game::Item;

enum class PickUp : std::uint8_t {
    None,      // comes by a combination or a scene, never picked up
    Tested,    // a second pick-up does nothing
    Untested,  // every pick-up repeats all of it; the cover keeps the player from it
};

struct ItemRow {
    ItemId id;
    StageObject Item::*icon;
    StageObject Item::*mark;
    StageObject Item::*detail;
    bool Item::*have;
    bool Item::*selected;
    int slot;                                  // 1..5
    StageObject Item::*cover;                  // XxxL, or null
    StageObject Item::*normal, Item::*zoomed;  // the detail view's two pictures, or null
    ItemSet excludes;                          // selection and detail views cleared by this one
    PickUp pickUp;
    bool savesConSta;                   // the pick-up also marks a saved game
    game::Changes<Item, 2> pickUpAlso;  // further changes of the pick-up
};

namespace table {
using I = Item;
using enum ItemId;
using enum PickUp;
using game::hide;
using game::show;
using game::swap;

// The item's id and the five members named after it: its icon (XxxI), its
// mark (XxxS), its detail view (XxxDis) and its two flags, held and selected.
#define TORII_ID_AND_MEMBERS(name) \
    ItemId::name, &I::name##I, &I::name##S, &I::name##Dis, &I::doesHave##name, &I::doesHave##name##S
#define TORII_ZOOM(name) &I::name##N, &I::name##Kaku
#define TORII_NO_ZOOM nullptr, nullptr
#define TORII_SET(...) itemSet({__VA_ARGS__})

// clang-format off
inline constexpr ItemRow kItems[] = {
//   item                           slot cover        zoom             exclusion list                                                        pick-up   ConSta further changes
    {TORII_ID_AND_MEMBERS(Yumi),    1,   &I::YumiL,   TORII_NO_ZOOM,   TORII_SET(Ya, Kasa),                                                  Tested,   true,  {}},
    {TORII_ID_AND_MEMBERS(Ya),      2,   &I::YaL,     TORII_NO_ZOOM,   TORII_SET(Yumi, Kasa),                                                Tested,   true,  {}},
    {TORII_ID_AND_MEMBERS(YumiK),   1,   nullptr,     TORII_NO_ZOOM,   TORII_SET(Kasa),                                                      None,     false, {}},
    {TORII_ID_AND_MEMBERS(Hasa),    1,   &I::HasaL,   TORII_NO_ZOOM,   TORII_SET(Kasa),                                                      Tested,   false, {}},
    {TORII_ID_AND_MEMBERS(Kasa),    3,   &I::KasaL,   TORII_ZOOM(Kasa),  TORII_SET(Yumi, YumiK, Ya, Hasa),                                   Tested,   true,  {}},
    {TORII_ID_AND_MEMBERS(KasaK),   1,   nullptr,     TORII_ZOOM(KasaK), TORII_SET(Driver, Flower, Card, MKey, Tu, Match, Oma, Turi),        None,     false, {}},
    {TORII_ID_AND_MEMBERS(Driver),  2,   &I::DriverL, TORII_NO_ZOOM,   TORII_SET(KasaK, Oma),                                                Tested,   false, {}},
    {TORII_ID_AND_MEMBERS(Flower),  2,   &I::FlowerL, TORII_NO_ZOOM,   TORII_SET(KasaK, Oma),                                                Tested,   false, {show(&I::RightFlowerE), show(&I::FlowerKan)}},
    {TORII_ID_AND_MEMBERS(Card),    3,   &I::CardL,   TORII_NO_ZOOM,   TORII_SET(KasaK),                                                     Tested,   false, {}},
    {TORII_ID_AND_MEMBERS(Oma),     3,   &I::OmaL,    TORII_ZOOM(Oma),   TORII_SET(KasaK, Driver, Flower, Match),                            Tested,   false, {swap(&I::MusuQF, &I::MusuQ)}},
    {TORII_ID_AND_MEMBERS(Match),   2,   &I::MatchL,  TORII_NO_ZOOM,   TORII_SET(KasaK, Oma, Nuru, Tu, MKey, Turi, Hammer, Ita, Hasi, Zou, OKey, TKey, Scop, Mi, TuriM, Fish), Tested, false, {}},
    {TORII_ID_AND_MEMBERS(Nuru),    1,   &I::NuruL,   TORII_NO_ZOOM,   TORII_SET(Match, Tu, Turi, Hammer, Ita, Hasi, Zou, OKey, MKey),       Tested,   false, {}},
    {TORII_ID_AND_MEMBERS(Tu),      3,   nullptr,     TORII_NO_ZOOM,   TORII_SET(KasaK, Nuru, Match, Turi),                                  None,     false, {}},
    {TORII_ID_AND_MEMBERS(MKey),    3,   nullptr,     TORII_NO_ZOOM,   TORII_SET(KasaK, Nuru, Match, Turi),                                  None,     false, {}},
    {TORII_ID_AND_MEMBERS(Turi),    4,   &I::TuriL,   TORII_NO_ZOOM,   TORII_SET(KasaK, Nuru, Match, Tu, MKey, Ita, Hammer, Hasi, Zou, OKey, TKey, Scop, Mi), Tested, false, {}},
    {TORII_ID_AND_MEMBERS(Ita),     3,   &I::ItaL,    TORII_NO_ZOOM,   TORII_SET(KasaK, Nuru, Match, Turi, Hammer),                          Untested, false, {}},
    {TORII_ID_AND_MEMBERS(Hammer),  5,   &I::HammerL, TORII_NO_ZOOM,   TORII_SET(KasaK, Nuru, Match, Turi, Ita),                             Untested, false, {}},
    {TORII_ID_AND_MEMBERS(Hasi),    3,   nullptr,     TORII_NO_ZOOM,   TORII_SET(KasaK, Nuru, Match, Turi),                                  None,     false, {}},
    {TORII_ID_AND_MEMBERS(Zou),     3,   &I::ZouL,    TORII_NO_ZOOM,   TORII_SET(KasaK, Nuru, Match, Turi),                                  Untested, false, {}},
    {TORII_ID_AND_MEMBERS(OKey),    3,   &I::OKeyL,   TORII_NO_ZOOM,   TORII_SET(KasaK, Nuru, Match, Turi),                                  Untested, false, {}},
    {TORII_ID_AND_MEMBERS(TKey),    1,   nullptr,     TORII_NO_ZOOM,   TORII_SET(KasaK, Nuru, Match, Turi),                                  None,     false, {}},
    {TORII_ID_AND_MEMBERS(Scop),    1,   &I::ScopL,   TORII_NO_ZOOM,   TORII_SET(Match, Turi),                                               Tested,   false, {}},
    {TORII_ID_AND_MEMBERS(Mi),      1,   &I::MiL,     TORII_NO_ZOOM,   TORII_SET(Match, Turi),                                               Tested,   false, {}},
    {TORII_ID_AND_MEMBERS(TuriM),   1,   nullptr,     TORII_NO_ZOOM,   TORII_SET(Match),                                                     None,     false, {}},
    {TORII_ID_AND_MEMBERS(Fish),    1,   nullptr,     TORII_NO_ZOOM,   TORII_SET(Match),                                                     None,     false, {}},
    {TORII_ID_AND_MEMBERS(YFish),   1,   nullptr,     TORII_NO_ZOOM,   TORII_SET(),                                                          None,     false, {}},
    {TORII_ID_AND_MEMBERS(Go),      1,   nullptr,     TORII_NO_ZOOM,   TORII_SET(Den),                                                       Tested,   false, {hide(&I::GoZ)}},
    {TORII_ID_AND_MEMBERS(Den),     2,   nullptr,     TORII_NO_ZOOM,   TORII_SET(Go),                                                        Tested,   false, {hide(&I::DenZ)}},
};
// clang-format on

#undef TORII_ID_AND_MEMBERS
#undef TORII_ZOOM
#undef TORII_NO_ZOOM
#undef TORII_SET
}  // namespace table

using table::kItems;

// The backdrops of the five slots.
inline constexpr StageObject Item::*kSlotBackdrops[kSlotCount] = {&Item::BlackOne, &Item::BlackTwo, &Item::BlackThree,
                                                                  &Item::BlackFour, &Item::BlackFive};

constexpr const ItemRow& itemRow(ItemId id) { return kItems[static_cast<int>(id)]; }
static_assert(std::tuple_size_v<decltype(Item::slotNow)> == kItemCount);

// Where the bar draws a slot, as content/temple/inventory.yaml lays it out
// (tools/make_inventory.py): slot 1's left edge, the step from slot to slot,
// the top, and how far an icon sits inside its slot.
struct SlotLayout {
    float left = 24, step = 236, top = 14, inset = 16;
    constexpr float x(int slot) const { return left + static_cast<float>(slot - 1) * step; }
};
inline constexpr SlotLayout kSlotLayout{};

// The slot an item sits in now, or would take.
int slotOf(const Item& item, ItemId id);
// Takes an item into the bar: its own slot when that is free, else the first
// free one; the icon and the selection mark go there.
void placeInSlot(Item& item, ItemId id);
// Shows exactly the backdrops of the slots that hold an item.
void settleBackdrops(Item& item);
// The name of item k's step with this suffix ("PushButton" + item + suffix).
std::string_view stepName(std::size_t k, std::string_view suffix);

constexpr bool catalogueIsSound() {
    if (std::size(kItems) != kItemCount) return false;
    for (int k = 0; k < kItemCount; ++k) {
        const ItemRow& r = kItems[k];
        if (r.id != ItemId(k) || r.slot < 1 || r.slot > kSlotCount || contains(r.excludes, r.id)) return false;
        if ((r.normal == nullptr) != (r.zoomed == nullptr)) return false;
        // Every item that is picked up saves its own key, except the grabber,
        // which no step picks up.
        if (r.pickUp != PickUp::None && game::keyOf(r.have).empty()) return false;
    }
    return true;
}
static_assert(catalogueIsSound(), "the item catalogue has a broken row");

// An item enters its slot: the backdrop, the icon, the cover of the place it
// was found (when asked) and the detail view are shown, the item is held and
// `se` plays. Pick-ups, combinations and the scenes' hand-overs all come
// through here.
void receive(Item& item, ItemId id, bool withCover);

// The hand-over at the end of a scene: a pick-up without test, cover, help
// reset or save.
template <ItemId Id>
void handOver(Item& item) {
    receive(item, Id, false);
}

}  // namespace torii::items
