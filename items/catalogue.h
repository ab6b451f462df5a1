// The 28 items by name, in the order the controller declares them. The name
// list yields the ids and their names; item sets are bit masks of ids.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace torii::items {

// clang-format off
#define TORII_ITEMS(X) \
    X(Yumi) X(Ya) X(YumiK) X(Hasa) X(Kasa) X(KasaK) X(Driver) X(Flower) X(Card) X(Oma) X(Match) X(Nuru) X(Tu) \
    X(MKey) X(Turi) X(Ita) X(Hammer) X(Hasi) X(Zou) X(OKey) X(TKey) X(Scop) X(Mi) X(TuriM) X(Fish) X(YFish) X(Go) X(Den)
// clang-format on

enum class ItemId : std::uint8_t {
#define TORII_ENUM(name) name,
    TORII_ITEMS(TORII_ENUM)
#undef TORII_ENUM
        Count
};

inline constexpr int kItemCount = static_cast<int>(ItemId::Count);
static_assert(kItemCount == 28);

inline constexpr std::string_view kItemNames[] = {
#define TORII_NAME(name) #name,
    TORII_ITEMS(TORII_NAME)
#undef TORII_NAME
};

using ItemSet = std::uint32_t;

constexpr ItemSet itemSet(std::initializer_list<ItemId> ids) {
    ItemSet s = 0;
    for (ItemId id : ids) s |= ItemSet{1} << static_cast<int>(id);
    return s;
}
constexpr bool contains(ItemSet s, ItemId id) { return (s >> static_cast<int>(id)) & 1u; }

inline constexpr int kSlotCount = 5;

}  // namespace torii::items
