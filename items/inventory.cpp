// The inventory's steps, one runner each over the catalogue: pick up,
// select, open and close the detail view, zoom.
#include "items/inventory.h"

#include "game/item.h"
#include "game/item_steps.h"

namespace torii::items {

namespace {

const ItemRow& rowOf(std::size_t k) { return kItems[k]; }
Item& itemOf(Component& self) { return static_cast<Item&>(self); }

// Back to the normal picture of a view that zooms.
void unzoom(Item& item, const ItemRow& r) {
    if (!r.zoomed) return;
    item.stage().setShown(item.*r.normal, true);
    item.stage().setShown(item.*r.zoomed, false);
}

template <class Fn>
void forEachListed(ItemSet set, Fn fn) {
    for (const ItemRow& r : kItems)
        if (contains(set, r.id)) fn(r);
}

void pickUp(Component& self, std::size_t k) {
    Item& item = itemOf(self);
    const ItemRow& r = rowOf(k);
    if (r.pickUp == PickUp::Tested && item.*r.have) return;
    item.lockHelpAgain();
    receive(item, r.id, r.cover != nullptr);
    game::apply(item, r.pickUpAlso);
    item.stage().store().save(game::keyOf(r.have), true);
    if (r.savesConSta) item.stage().store().save(game::keyOf(&Item::doesHaveConSta), true);
}

void select(Component& self, std::size_t k) {
    Item& item = itemOf(self);
    const ItemRow& r = rowOf(k);
    if (!(item.*r.have) || item.*r.selected) return;
    item.stage().setShown(item.*r.mark, true);
    item.*r.selected = true;
    forEachListed(r.excludes, [&](const ItemRow& other) {
        item.stage().setShown(item.*other.mark, false);
        item.*other.selected = false;
    });
    item.stage().playCue(item.se1);
}

void openDetail(Component& self, std::size_t k) {
    Item& item = itemOf(self);
    const ItemRow& r = rowOf(k);
    item.stage().setShown(item.*r.detail, true);
    forEachListed(r.excludes, [&](const ItemRow& other) {
        item.stage().setShown(item.*other.detail, false);
        unzoom(item, other);
    });
    item.stage().playCue(item.se2);
}

void closeDetail(Component& self, std::size_t k) {
    Item& item = itemOf(self);
    const ItemRow& r = rowOf(k);
    item.stage().setShown(item.*r.detail, false);
    unzoom(item, r);
    item.stage().playCue(item.se3);
}

// The item goes back into the bar unselected, as if never taken in hand.
void putBack(Item& item, const ItemRow& r) {
    item.stage().setShown(item.*r.mark, false);
    item.*r.selected = false;
}

// The selected icon tapped: the first time it opens the item's view; with the
// view open already, the player has looked and puts the item back.
void tapSelected(Component& self, std::size_t k) {
    Item& item = itemOf(self);
    const ItemRow& r = rowOf(k);
    if (!item.stage().isShown(item.*r.detail)) {
        openDetail(self, k);
    } else if (item.*r.selected) {
        putBack(item, r);
        item.stage().playCue(item.se30);
    }
}

// A tap on the bar beside the icons puts back whatever is in hand.
void putBackAll(Component& self, std::size_t) {
    Item& item = itemOf(self);
    bool any = false;
    for (const ItemRow& r : kItems)
        if (item.*r.selected) {
            putBack(item, r);
            any = true;
        }
    if (any) item.stage().playCue(item.se30);
}

void zoom(Component& self, std::size_t k) {
    Item& item = itemOf(self);
    const ItemRow& r = rowOf(k);
    item.stage().setShown(item.*r.normal, false);
    item.stage().setShown(item.*r.zoomed, true);
}

}  // namespace

std::string_view stepName(std::size_t k, std::string_view suffix) {
    return game::keepName("PushButton" + std::string(kItemNames[k]) + std::string(suffix));
}

int slotOf(const Item& item, ItemId id) {
    int now = item.slotNow[static_cast<std::size_t>(id)];
    return now ? now : itemRow(id).slot;
}

namespace {
bool inBar(const Item& item, const ItemRow& r) { return item.stage().isShown(item.*r.icon); }

bool taken(const Item& item, int slot, ItemId except) {
    for (const ItemRow& r : kItems)
        if (r.id != except && inBar(item, r) && slotOf(item, r.id) == slot) return true;
    return false;
}

void moveTo(Item& item, const ItemRow& r, int slot) {
    item.slotNow[static_cast<std::size_t>(r.id)] = slot == r.slot ? 0 : slot;
    Stage& stage = item.stage();
    stage.setPanelPosition(item.*r.icon, kSlotLayout.x(slot) + kSlotLayout.inset, kSlotLayout.top + kSlotLayout.inset);
    stage.setPanelPosition(item.*r.mark, kSlotLayout.x(slot), kSlotLayout.top);
}
}  // namespace

void placeInSlot(Item& item, ItemId id) {
    const ItemRow& r = itemRow(id);
    int slot = r.slot;
    for (int s = 1; taken(item, slot, id) && s <= kSlotCount; ++s) slot = s;
    if (taken(item, slot, id)) slot = r.slot;  // five items in hand already: it shares its own
    moveTo(item, r, slot);
}

void settleBackdrops(Item& item) {
    for (int s = 1; s <= kSlotCount; ++s) {
        bool filled = false;
        for (const ItemRow& r : kItems)
            if (inBar(item, r) && slotOf(item, r.id) == s) filled = true;
        item.stage().setShown(item.*kSlotBackdrops[s - 1], filled);
    }
}

void receive(Item& item, ItemId id, bool withCover) {
    const ItemRow& r = itemRow(id);
    Stage& stage = item.stage();
    placeInSlot(item, id);
    stage.setShown(item.*r.icon, true);
    settleBackdrops(item);
    if (withCover) stage.setShown(item.*r.cover, true);
    stage.setShown(item.*r.detail, true);
    item.*r.have = true;
    stage.playCue(item.se);
}

}  // namespace torii::items

namespace torii::game {

void Item::repackSlots() {
    using namespace items;
    slotNow.fill(0);
    for (const ItemRow& r : kItems) moveTo(*this, r, r.slot);
    // An item that shares its slot with one earlier in the catalogue moves on.
    for (std::size_t k = 0; k < std::size(kItems); ++k) {
        const ItemRow& r = kItems[k];
        if (!inBar(*this, r)) continue;
        for (std::size_t j = 0; j < k; ++j)
            if (inBar(*this, kItems[j]) && slotOf(*this, kItems[j].id) == r.slot) {
                placeInSlot(*this, r.id);
                break;
            }
    }
    settleBackdrops(*this);
}

bool Item::atRest() const {
    for (const items::ItemRow& r : items::kItems)
        if (this->*r.selected) return false;
    return true;
}

// What the bar must show whatever was done: an item selected is in the bar
// with its mark; two items share a slot only when every slot is taken; a
// slot's backdrop is shown exactly when an item sits in it.
std::string Item::inconsistency() const {
    using namespace items;
    auto name = [](ItemId id) { return std::string(kItemNames[static_cast<std::size_t>(id)]); };
    std::array<std::array<ItemId, kItemCount>, kSlotCount + 1> in{};  // the items in the bar, by slot
    std::array<std::size_t, kSlotCount + 1> held{};
    for (const ItemRow& r : kItems) {
        bool inBar = stage().isShown(this->*r.icon), marked = stage().isShown(this->*r.mark);
        if (this->*r.selected && !inBar) return name(r.id) + " is selected but not in the bar";
        if (this->*r.selected != marked)
            return name(r.id) + (marked ? " shows its selection mark unselected" : " is selected without its mark");
        if (!inBar) continue;
        auto slot = static_cast<std::size_t>(slotOf(*this, r.id));
        in[slot][held[slot]++] = r.id;
    }
    int free = 0;
    for (int s = kSlotCount; s >= 1; --s)
        if (!held[static_cast<std::size_t>(s)]) free = s;
    for (int s = 1; s <= kSlotCount; ++s) {
        auto k = static_cast<std::size_t>(s);
        std::string slot = "slot " + std::to_string(s);
        if (held[k] > 1 && free) {
            std::string items;
            for (std::size_t j = 0; j < held[k]; ++j) items += (j ? " and " : "") + name(in[k][j]);
            return slot + " holds " + items + " while slot " + std::to_string(free) + " is free";
        }
        if (stage().isShown(this->*kSlotBackdrops[s - 1]) != (held[k] > 0))
            return slot + (held[k] ? " holds " + name(in[k][0]) + " without its backdrop"
                                   : " shows its backdrop with no item");
    }
    return {};
}

void addInventorySteps(StepList& steps) {
    using namespace items;
    for (std::size_t k = 0; k < std::size(kItems); ++k) {
        const ItemRow& r = kItems[k];
        if (r.pickUp != PickUp::None) steps.push_back({stepName(k, "Get"), &pickUp, k});
        steps.push_back({stepName(k, "S"), &select, k});
        steps.push_back({stepName(k, "Dis"), &openDetail, k});
        steps.push_back({stepName(k, "DisF"), &closeDetail, k});
        steps.push_back({stepName(k, "SF"), &tapSelected, k});
        if (r.zoomed) steps.push_back({stepName(k, "Kaku"), &zoom, k});
    }
    steps.push_back({"PushButtonPutBack", &putBackAll});
}

}  // namespace torii::game
