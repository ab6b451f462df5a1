// The saved progress keys, in the order the restore and rebuild steps walk
// them. Each key is the name of the controller's flag it mirrors.
#pragma once

// One row per key: the flag's name after "doesHave"; whether a new game
// deletes the key; whether the controller clears the flag when it starts.
// clang-format off
#define TORII_SAVED_KEYS(X) \
    X(ConSta,  true,  true) \
    X(Saisyo,  false, true) \
    X(Yumi,    true,  true) \
    X(Ya,      true,  true) \
    X(Kasa,    true,  true) \
    X(YumiK,   true,  true) \
    X(Hasa,    true,  true) \
    X(KasaK,   true,  true) \
    X(Card,    true,  true) \
    X(Oma,     true,  true) \
    X(Driver,  true,  true) \
    X(Flower,  true,  true) \
    X(FlowerOn, true,  true) \
    X(Match,   true,  true) \
    X(OmaOn,   true,  true) \
    X(Turi,    true,  true) \
    X(KasaKOn, true,  true) \
    X(Syakue,  true,  false) \
    X(Nuru,    true,  true) \
    X(MKey,    true,  true) \
    X(MKeyOn,  true,  true) \
    X(Hammer,  true,  true) \
    X(Ita,     true,  true) \
    X(Hasi,    true,  true) \
    X(Zou,     true,  true) \
    X(ZouOn,   true,  true) \
    X(OKey,    true,  true) \
    X(TKey,    true,  true) \
    X(TKeyOn,  true,  false) \
    X(Scop,    true,  true) \
    X(Mi,      true,  true) \
    X(TuriM,   true,  true) \
    X(Fish,    true,  true) \
    X(MatchOn, true,  true) \
    X(YFish,   true,  true) \
    X(YFishOn, true,  true) \
    X(Go,      true,  true) \
    X(Den,     true,  true) \
    X(DenOn,   true,  true) \
    X(Suzu,    true,  true)
// clang-format on
