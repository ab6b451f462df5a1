// The story's timed scenes: eighteen chains of steps of the controller, three
// started by clue buttons and fifteen by uses (items/uses.h names each first
// step). One table, run row by row by game::runTimed.
#pragma once

#include "game/timed_steps.h"
#include "items/inventory.h"

namespace torii::items {

namespace table {
using I = Item;
using game::hide;
using game::show;
using game::operator""_s;

// clang-format off
inline constexpr game::TimedStep<Item> kSceneSteps[] = {
//   step                changes (in order)                                                          cue        next       after  wall also
    // The frog hops over the lily pads: the clue of the frog drawer.
    {"PushButtonFrogA",  {hide(&I::FrogTanD), show(&I::White)},                                      nullptr,   "HiSiO",   1.5_s},
    {"HiSiO",            {show(&I::LD)},                                                             &I::se22,  "MiUO",    1.5_s},
    {"MiUO",             {hide(&I::LD), show(&I::RU)},                                               &I::se22,  "HiUO",    1.5_s},
    {"HiUO",             {hide(&I::RU), show(&I::LU)},                                               &I::se22,  "MiSiO",   1.5_s},
    {"MiSiO",            {hide(&I::LU), show(&I::RD)},                                               &I::se22,  "HiSiT",   1.5_s},
    {"HiSiT",            {show(&I::LD), hide(&I::RD)},                                               &I::se22,  "MiSiT",   1.5_s},
    {"MiSiT",            {show(&I::RD), hide(&I::LD)},                                               &I::se22,  "FrogOwa", 1.5_s},
    {"FrogOwa",          {show(&I::FrogTanD), hide(&I::White), hide(&I::RD)}},

    // The shapes light up in the hut: the clue of the shape drawer.
    {"PushButtonSeimaA", {hide(&I::KoyaInD), show(&I::White)},                                       nullptr,   "SanIti",  1.5_s},
    {"SanIti",           {show(&I::Sankaku)},                                                        &I::se23,  "MaruIti", 1.5_s},
    {"MaruIti",          {hide(&I::Sankaku), show(&I::Maru)},                                        &I::se23,  "SanNi",   1.5_s},
    {"SanNi",            {hide(&I::Maru), show(&I::Sankaku)},                                        &I::se23,  "SikaIti", 1.5_s},
    {"SikaIti",          {show(&I::Sikaku), hide(&I::Sankaku)},                                      &I::se23,  "SanSan",  1.5_s},
    {"SanSan",           {hide(&I::Sikaku), show(&I::Sankaku)},                                      &I::se23,  "MaruNi",  1.5_s},
    {"MaruNi",           {show(&I::Maru), hide(&I::Sankaku)},                                        &I::se23,  "SeimaOwa", 1.5_s},
    {"SeimaOwa",         {show(&I::KoyaInD), hide(&I::White), hide(&I::Maru)}},

    // The bells' lamps: the battery's start and the replay button join at LNIti.
    {"SuFro",            {show(&I::SuzuOp)},                                                         nullptr,   "LIti",    1_s},
    {"LIti",             {show(&I::SuzuL)},                                                          &I::se24,  "LNIti",   1_s},
    {"PushButtonSuzuAni", {hide(&I::TanZiD), show(&I::White)},                                       nullptr,   "LSuzuI",  0.6_s},
    {"LSuzuI",           {show(&I::SuzuL)},                                                          &I::se24,  "LNIti",   1_s},
    {"LNIti",            {hide(&I::SuzuL)},                                                          nullptr,   "LNi",     1_s},
    {"LNi",              {show(&I::SuzuL)},                                                          &I::se24,  "LNNi",    1_s},
    {"LNNi",             {hide(&I::SuzuL)},                                                          nullptr,   "RIti",    1_s},
    {"RIti",             {show(&I::SuzuR)},                                                          &I::se24,  "RNIti",   1_s},
    {"RNIti",            {hide(&I::SuzuR)},                                                          nullptr,   "LSan",    1_s},
    {"LSan",             {show(&I::SuzuL)},                                                          &I::se24,  "LNSan",   1_s},
    {"LNSan",            {hide(&I::SuzuL)},                                                          nullptr,   "RNi",     1_s},
    {"RNi",              {show(&I::SuzuR)},                                                          &I::se24,  "RNNi",    1_s},
    {"RNNi",             {hide(&I::SuzuR)},                                                          nullptr,   "RSan",    1_s},
    {"RSan",             {show(&I::SuzuR)},                                                          &I::se24,  "RNSan",   1_s},
    {"RNSan",            {hide(&I::SuzuR)},                                                          nullptr,   "RYon",    1_s},
    {"RYon",             {show(&I::SuzuR)},                                                          &I::se24,  "SAOwa",   1_s},
    {"SAOwa",            {show(&I::TanZiD), hide(&I::SuzuR), hide(&I::White)}},

    // The shot at the target.
    {"YSasa",            {show(&I::YaOn)},                                                           &I::se8,   "MatoOp",  2_s},
    {"MatoOp",           {hide(&I::White), show(&I::HasaOp)},                                        &I::se9},

    // The umbrella for the jizo: on to the hut's door.
    {"KDo",              {},                                                                         nullptr,   "KoDOp",   1.5_s, 70},
    {"KoDOp",            {hide(&I::White), show(&I::ZizimenD), show(&I::KoyaDoor)},                  &I::se14},

    // The screws of the glass case.
    {"NeziOp",           {hide(&I::White), show(&I::BentiD), show(&I::DriverOn)}},

    // The flower on the door at the top of the stairs.
    {"ZDMo",             {},                                                                         nullptr,   "ZDOp",    2_s,   43},
    {"ZDOp",             {show(&I::FDonwD), hide(&I::White), show(&I::ZinDoor)},                     &I::se6},

    // The card key on the rucksack.
    {"ROp",              {hide(&I::White), show(&I::RyukuOp)},                                       &I::se12},

    // The amulet for the sumo wrestler.
    {"MDoka",            {show(&I::MarutaSu)},                                                       &I::se13,  "RKan",    2_s},
    {"RKan",             {show(&I::RightKanF)},                                                      nullptr,   "OmaBOn",  2_s},
    {"OmaBOn",           {show(&I::BlackA)},                                                         nullptr,   "TeIdo",   1.1_s},
    {"TeIdo",            {},                                                                         nullptr,   "SumoOwa", 1.9_s, 47},
    {"SumoOwa",          {show(&I::TesyakuD), hide(&I::White), hide(&I::BlackA)}},

    // The grabber at the well hands over the key it caught.
    {"Tuka",             {hide(&I::White), show(&I::MKeyEmp)},                                       nullptr,   {},        {},    -1, handOver<ItemId::MKey>},

    // The key of the building beside the omikuji rack.
    {"MIre",             {show(&I::MKeyR)},                                                          &I::se16,  "KuziF",   2_s},
    {"KuziF",            {},                                                                         nullptr,   "KuziOp",  1.5_s, 52},
    {"KuziOp",           {hide(&I::White), show(&I::OmiOp)},                                         &I::se14},

    // The ladder at the tree.
    {"HaOn",             {show(&I::TreeDoor)},                                                       nullptr,   "TDOp",    1.5_s},
    {"TDOp",             {hide(&I::White), show(&I::TreeDoorOp)},                                    &I::se27},

    // The mended key in the door beside the well.
    {"TIre",             {show(&I::TKeyR)},                                                          &I::se16,  "TDFr",    2_s},
    {"TDFr",             {},                                                                         nullptr,   "TakOp",   1.5_s, 37},
    {"TakOp",            {hide(&I::White), show(&I::TDoorOp)},                                       &I::se6},

    // Fishing: the fish is handed over.
    {"TNage",            {show(&I::BlackA)},                                                         nullptr,   "NageS",   1.1_s},
    {"NageS",            {show(&I::FishEmp)},                                                        &I::se21,  "NOwa",    2.5_s},
    {"NOwa",             {hide(&I::White), hide(&I::BlackA)},                                        nullptr,   {},        {},    -1, handOver<ItemId::Fish>},

    // Grilling: the grilled fish is handed over.
    {"FSa",              {show(&I::BlackA)},                                                         nullptr,   "FYa",     1.1_s},
    {"FYa",              {show(&I::YFishKan)},                                                       nullptr,   "FOwa",    2.5_s},
    {"FOwa",             {hide(&I::White), show(&I::YFishEmp), hide(&I::BlackA)},                    nullptr,   {},        {},    -1, handOver<ItemId::YFish>},

    // The grilled fish for the jizo: the coin and the battery appear.
    {"YZiB",             {show(&I::BlackA)},                                                         nullptr,   "YZiPi",   1.1_s},
    {"YZiPi",            {show(&I::YFishZ), show(&I::GoZ), show(&I::DenZ)},                          nullptr,   "ZiYFOp",  1.9_s},
    {"ZiYFOp",           {hide(&I::White), hide(&I::BlackA)}},

    // The coin in the offering box opens the gate.
    {"GNasi",            {show(&I::GoEmp)},                                                          nullptr,   "CDoB",    1.5_s},
    {"CDoB",             {show(&I::BlackA)},                                                         nullptr,   "CKae",    1.1_s},
    {"CKae",             {},                                                                         nullptr,   "CDMae",   1.9_s, 72},
    {"CDMae",            {hide(&I::BlackA)},                                                         nullptr,   "CDoOp",   1.5_s},
    {"CDoOp",            {show(&I::CDoorOp)},                                                        &I::se6,   "SaiBla",  2_s},
    {"SaiBla",           {show(&I::BlackA)},                                                         nullptr,   "SaiModo", 1.1_s},
    {"SaiModo",          {},                                                                         nullptr,   "Kanau",   1.9_s, 59},
    {"Kanau",            {hide(&I::BlackA), hide(&I::White)}},
};
// clang-format on
}  // namespace table

using table::kSceneSteps;

static_assert(game::chainsAreClosed<Item>(kSceneSteps), "a scene names a step it does not have");

}  // namespace torii::items
