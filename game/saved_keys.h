// The saved progress keys, in the order the restore and rebuild steps walk
// them. Each key is the name of the controller's flag it mirrors.
#pragma once

#include <array>
#include <string_view>

#include "game/item.h"
#include "stage/save_store.h"

namespace torii::game {

// Whether a new game's delete removes the key: the started mark stays, so a
// later new game still asks before it wipes a saved game.
enum class OnNewGame : bool { Kept, Deleted };

// One row per key: the flag's name after "doesHave", then what a new game does.
// clang-format off
#define TORII_SAVED_KEYS(X) \
    X(ConSta,   Deleted) \
    X(Saisyo,   Kept)    \
    X(Yumi,     Deleted) \
    X(Ya,       Deleted) \
    X(Kasa,     Deleted) \
    X(YumiK,    Deleted) \
    X(Hasa,     Deleted) \
    X(KasaK,    Deleted) \
    X(Card,     Deleted) \
    X(Oma,      Deleted) \
    X(Driver,   Deleted) \
    X(Flower,   Deleted) \
    X(FlowerOn, Deleted) \
    X(Match,    Deleted) \
    X(OmaOn,    Deleted) \
    X(Turi,     Deleted) \
    X(KasaKOn,  Deleted) \
    X(Syakue,   Deleted) \
    X(Nuru,     Deleted) \
    X(MKey,     Deleted) \
    X(MKeyOn,   Deleted) \
    X(Hammer,   Deleted) \
    X(Ita,      Deleted) \
    X(Hasi,     Deleted) \
    X(Zou,      Deleted) \
    X(ZouOn,    Deleted) \
    X(OKey,     Deleted) \
    X(TKey,     Deleted) \
    X(TKeyOn,   Deleted) \
    X(Scop,     Deleted) \
    X(Mi,       Deleted) \
    X(TuriM,    Deleted) \
    X(Fish,     Deleted) \
    X(MatchOn,  Deleted) \
    X(YFish,    Deleted) \
    X(YFishOn,  Deleted) \
    X(Go,       Deleted) \
    X(Den,      Deleted) \
    X(DenOn,    Deleted) \
    X(Suzu,     Deleted)  \
    X(GoOn,     Deleted)
// clang-format on

struct SavedKey {
    std::string_view key;          // also the flag's name
    std::string_view restoreStep;  // "Load" + the key after "doesHave"
    bool Item::*flag;
    OnNewGame onNewGame;
};

inline constexpr SavedKey kSavedKeys[] = {
#define TORII_ROW(suffix, newGame) {"doesHave" #suffix, "Load" #suffix, &Item::doesHave##suffix, OnNewGame::newGame},
    TORII_SAVED_KEYS(TORII_ROW)
#undef TORII_ROW
};
// The coin's use is saved like the other uses, restored and rebuilt with
// them, and deleted by a new game, so that a game continued after it keeps
// the open gate.
static_assert(std::size(kSavedKeys) == 41);

constexpr bool savedKeysAreAccepted() {
    for (const SavedKey& k : kSavedKeys)
        if (!isStorableKey(k.key)) return false;
    return true;
}
static_assert(savedKeysAreAccepted(), "a saved key is one the save store refuses");

// The key under which a flag is saved, or an empty view if it is never saved.
constexpr std::string_view keyOf(bool Item::*flag) {
    for (const SavedKey& k : kSavedKeys)
        if (k.flag == flag) return k.key;
    return {};
}

}  // namespace torii::game
