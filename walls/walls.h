// The 74 walls: where each sits on the wall panel, the navigation handler that
// shows it, and the overlay buttons that handler sets. Every view change of
// the game reads its offset from here.
#pragma once

#include <array>
#include <string_view>

#include "walls/overlay_buttons.h"

namespace torii::walls {

// Lays the views out as cells of a four-row grid and describes each by one constant row, indexed
// by its wall number. Move registers its steps from these rows, and its handler takes the panel
// offset, the button changes and the cue from the row it is given; showWall takes the offset
// alone. Parents link close-ups into trees whose roots are the four direction views. The story
// moves name further jumps into the same table. The whole is verified during compilation, so a row
// that breaks the grid stops the build.
enum class Side { Front, Right, Back, Left };
// Picks which of move's two clips the handler plays: Se plays its se field, Se1 its se1 field.
enum class Cue { Se, Se1 };

// One row of the table. Rows refer to each other by number, so the parent of a close-up w is
// simply kWalls[w.parent], with no search.
struct Wall {
    // Must equal the row's own index. Steps are registered with this number and later use it to
    // index the table, so a shifted row would open the wrong wall.
    int number;
    // The wall itself lies at the negated offset inside the panel: wall 2 sits at x -1500, and
    // moving the panel to 1500 brings it to 0. Each x is a multiple of the cell width.
    int x, y;                  // the panel's local position that brings the wall on screen
    // Repeats what y already says, so that the two can be checked against each other and walls can
    // be grouped by row.
    Side side;                 // the row of the grid: y is 0, -2500, 5000 or 2500
    // Has to be unique, because it becomes the name of the step that move registers for this wall.
    std::string_view handler;  // move's button handler that shows the wall
    // Following parents leads to a direction view: wall 12 goes to 11, then 9, then 0, whose
    // parent is -1. A parent lies in the same grid row as its close-up.
    int parent;                // the view its back button returns to; -1 for a direction view
    // The sets never overlap, and a button in neither is left as it was. A view therefore hides
    // the buttons of the views it can be entered from. Wall 3 shows RightDown, hides RRight and
    // RLeft for a player coming from wall 0, and hides FrogTanD for one coming back from close-ups
    // such as wall 4.
    ButtonSet shows, hides;    // overlay buttons set by the handler
    // Played by the handler after the move; move's displayWall steps and showWall play nothing.
    Cue cue;
};

// Also sizes the array of names behind displayWallName. If it is raised without adding a row, the
// last row is filled with zeros, and its number 0 no longer matches its index, so the build fails.
inline constexpr int kWallCount = 74;
// The distance in x between neighbouring cells, and the width of a wall in the scene.
inline constexpr int kCellWidth = 1500;
// The distance in y between grid rows, from which sideRowY derives the offset of each side.
inline constexpr int kCellHeight = 2500;

namespace table {
using enum Button;
using enum Side;
using enum Cue;

// clang-format off
inline constexpr std::array<Wall, kWallCount> kWalls = {{
//   wall  x       y      side   handler                     parent shows                                    hides                                                                  cue
    { 0,      0, -2500, Right, "PushButtonRight",           -1, RRight | RLeft,                          BRight | BLeft | FRight | FLeft | RightDown,                           Se},
    { 1,      0,     0, Front, "PushButtonFront",           -1, FRight | FLeft,                          FrontDown | RRight | RLeft | LRight | LLeft,                           Se},
    { 2,   1500,     0, Front, "PushButtonMatoKata",         1, bit(FrontDown),                          FRight | FLeft | MatoKataD,                                            Se},
    { 3,  -1500, -2500, Right, "PushButtonFrogTan",          0, bit(RightDown),                          RRight | RLeft | FrogTanD,                                             Se},
    { 4,  -3000, -2500, Right, "PushButtonFrogQ",            3, bit(FrogTanD),                           bit(RightDown),                                                        Se},
    { 5,  -4500, -2500, Right, "PushButtonKomeQ",            3, bit(FrogTanD),                           bit(RightDown),                                                        Se},
    { 6,  -6000, -2500, Right, "PushButtonOmaF",             3, bit(FrogTanD),                           RightDown | OmaQD,                                                     Se},
    { 7,  -7500, -2500, Right, "PushButtonOmaQ",             6, bit(OmaQD),                              bit(FrogTanD),                                                         Se},
    { 8,  -9000, -2500, Right, "PushButtonKasaQ",            3, bit(FrogTanD),                           bit(RightDown),                                                        Se},
    { 9,   1500, -2500, Right, "PushButtonBenti",            0, bit(RightDown),                          RRight | RLeft | BentiD,                                               Se},
    {10,   3000, -2500, Right, "PushButtonRyuku",            9, bit(BentiD),                             bit(RightDown),                                                        Se},
    {11,   4500, -2500, Right, "PushButtonFlower",           9, bit(BentiD),                             RightDown | FlowerD,                                                   Se},
    {12,   6000, -2500, Right, "PushButtonFlowerNezi",      11, bit(FlowerD),                            bit(BentiD),                                                           Se},
    {13,   7500, -2500, Right, "PushButtonMaruta",           0, bit(RightDown),                          RRight | RLeft,                                                        Se},
    {14,   9000, -2500, Right, "PushButtonKoya",             0, bit(RightDown),                          RRight | RLeft | KoyaD,                                                Se},
    {15,  10500, -2500, Right, "PushButtonSuisya",          14, bit(KoyaD),                              RightDown | SuisyaD,                                                   Se},
    {16,  12000, -2500, Right, "PushButtonKoyaFront",       14, bit(KoyaD),                              RightDown | ZizimenD,                                                  Se},
    {17,  13500, -2500, Right, "PushButtonZizimen",         16, bit(ZizimenD),                           KoyaD | OTutiD,                                                        Se},
    {18,  15000, -2500, Right, "PushButtonZizoKasa",        17, bit(OTutiD),                             bit(ZizimenD),                                                         Se},
    {19,  16500, -2500, Right, "PushButtonZimen",           17, bit(OTutiD),                             bit(ZizimenD),                                                         Se},
    {20,      0,  2500, Left,  "PushButtonLeft",            -1, LRight | LLeft,                          BRight | BLeft | FRight | FLeft | LeftDown,                            Se},
    {21,  -1500,     0, Front, "PushButtonDaruFlower",       1, bit(FrontDown),                          DaruFlowerD | FRight | FLeft,                                          Se},
    {22,  -6000,     0, Front, "PushButtonDaruma",          21, bit(DaruFlowerD),                        bit(FrontDown),                                                        Se},
    {23,  -3000,     0, Front, "PushButtonBYFlower",        21, bit(DaruFlowerD),                        bit(FrontDown),                                                        Se},
    {24,  -4500,     0, Front, "PushButtonRBFlower",        21, bit(DaruFlowerD),                        bit(FrontDown),                                                        Se},
    {25,   7500,     0, Front, "PushButtonMato",             2, bit(MatoKataD),                          bit(FrontDown),                                                        Se},
    {26,   3000,     0, Front, "PushButtonKata",             2, bit(MatoKataD),                          FrontDown | KataD,                                                     Se},
    {27,   4500,     0, Front, "PushButtonKataUp",          26, bit(KataD),                              bit(MatoKataD),                                                        Se},
    {28,   6000,     0, Front, "PushButtonKataDown",        26, bit(KataD),                              bit(MatoKataD),                                                        Se},
    {29,   1500,  2500, Left,  "PushButtonIdoBox",          20, bit(LeftDown),                           LRight | LLeft | IdoBoxD,                                              Se},
    {30,   3000,  2500, Left,  "PushButtonDaruQ",           29, bit(IdoBoxD),                            bit(LeftDown),                                                         Se},
    {31,   4500,  2500, Left,  "PushButtonIdo",             29, bit(IdoBoxD),                            bit(LeftDown),                                                         Se},
    {32,   6000,  2500, Left,  "PushButtonTanZi",           20, bit(LeftDown),                           LRight | LLeft | TanZiD,                                               Se},
    {33,   7500,  2500, Left,  "PushButtonFlowerQ",         32, bit(TanZiD),                             bit(LeftDown),                                                         Se},
    {34,   9000,  2500, Left,  "PushButtonHataQ",           32, bit(TanZiD),                             bit(LeftDown),                                                         Se},
    {35,  10500,  2500, Left,  "PushButtonZiSakana",        32, bit(TanZiD),                             bit(LeftDown),                                                         Se},
    {36,  12000,  2500, Left,  "PushButtonSuzuDen",         32, bit(TanZiD),                             bit(LeftDown),                                                         Se},
    {37,  -1500,  2500, Left,  "PushButtonTakiDoor",        20, bit(LeftDown),                           LRight | LLeft | TakiDoorD,                                            Se},
    {38,  -3000,  2500, Left,  "PushButtonTDoorAna",        37, bit(TakiDoorD),                          bit(LeftDown),                                                         Se},
    {39,  -4500,  2500, Left,  "PushButtonTaki",            37, bit(TakiDoorD),                          LeftDown | TakiD,                                                      Se},
    {40,  -6000,  2500, Left,  "PushButtonTento",           39, bit(TakiD),                              TakiDoorD | TentoD,                                                    Se},
    {41,  -7500,  2500, Left,  "PushButtonClockQ",          40, bit(TentoD),                             bit(TakiD),                                                            Se},
    {42,  -9000,  2500, Left,  "PushButtonTakibi",          40, bit(TentoD),                             bit(TakiD),                                                            Se},
    {43,  -7500,     0, Front, "PushButtonZinDoor",          1, bit(FrontDown),                          ZFront | ZRight | FRight | FLeft | ZinDoorD,                           Se1},
    {44,  -9000,     0, Front, "PushButtonZinDoorFlower",   43, bit(ZinDoorD),                           bit(FrontDown),                                                        Se1},
    {45, -10500,     0, Front, "PushButtonZinFront",        43, ZFront | ZRight | ZinDoorD,              FrontDown | TesyakuD | OmikuziFD | ZinjyaD,                            Se1},
    {46, -10500,  2500, Left,  "PushButtonKawa",            39, bit(TakiD),                              bit(TakiDoorD),                                                        Se},
    {47, -12000,     0, Front, "PushButtonTesyaku",         45, bit(TesyakuD),                           ZFront | ZRight | ZinDoorD | TesyakuFD,                                Se1},
    {48, -13500,     0, Front, "PushButtonSumou",           47, bit(TesyakuFD),                          bit(TesyakuD),                                                         Se1},
    {49, -15000,     0, Front, "PushButtonSyakue",          47, bit(TesyakuFD),                          bit(TesyakuD),                                                         Se1},
    {50, -16500,     0, Front, "PushButtonOmikuziF",        45, bit(OmikuziFD),                          ZFront | ZRight | ZinDoorD | OmikuziD,                                 Se1},
    {51, -18000,     0, Front, "PushButtonMusubi",          50, bit(OmikuziD),                           bit(OmikuziFD),                                                        Se1},
    {52, -19500,     0, Front, "PushButtonOmikuziya",       50, bit(OmikuziD),                           OmikuziFD | OmikuziyaD,                                                Se1},
    {53, -21000,     0, Front, "PushButtonOmikuziQ",        52, bit(OmikuziyaD),                         bit(OmikuziD),                                                         Se1},
    {54, -24000,     0, Front, "PushButtonOmikuziIn",       52, bit(OmikuziyaD),                         OmikuziD | OmikuziInD,                                                 Se1},
    {55, -25500,     0, Front, "PushButtonOmiTan",          54, bit(OmikuziInD),                         bit(OmikuziyaD),                                                       Se1},
    {56, -22500,     0, Front, "PushButtonOmiAna",          52, bit(OmikuziyaD),                         bit(OmikuziD),                                                         Se1},
    {57, -27000,     0, Front, "PushButtonZinjya",          45, bit(ZinjyaD),                            ZFront | ZRight | ZinDoorD | SaisenD,                                  Se1},
    {58, -28500,     0, Front, "PushButtonSuzunoo",         57, bit(SaisenD),                            bit(ZinjyaD),                                                          Se1},
    {59, -30000,     0, Front, "PushButtonSaisen",          57, bit(SaisenD),                            bit(ZinjyaD),                                                          Se1},
    {60,      0,  5000, Back,  "PushButtonBack",            -1, BRight | BLeft,                          RRight | RLeft | LRight | LLeft | BackDown,                            Se},
    {61,   1500,  5000, Back,  "PushButtonClockTan",        60, bit(BackDown),                           BRight | BLeft | ClockTanD,                                            Se},
    {62,   3000,  5000, Back,  "PushButtonTanQ",            61, bit(ClockTanD),                          bit(BackDown),                                                         Se},
    {63,   4500,  5000, Back,  "PushButtonTeruQ",           61, bit(ClockTanD),                          bit(BackDown),                                                         Se},
    {64,   6000,  5000, Back,  "PushButtonClock",           61, bit(ClockTanD),                          bit(BackDown),                                                         Se},
    {65,  -1500,  5000, Back,  "PushButtonBakeTree",        60, bit(BackDown),                           BRight | BLeft | BakeTreeD,                                            Se},
    {66,  -3000,  5000, Back,  "PushButtonBake",            65, bit(BakeTreeD),                          bit(BackDown),                                                         Se},
    {67,  -4500,  5000, Back,  "PushButtonTree",            65, bit(BakeTreeD),                          bit(BackDown),                                                         Se},
    {68,  22500, -2500, Right, "PushButtonTeruteru",        17, bit(OTutiD),                             bit(ZizimenD),                                                         Se},
    {69,  21000, -2500, Right, "PushButtonSyakueQ",         15, bit(SuisyaD),                            bit(KoyaD),                                                            Se},
    {70,  18000, -2500, Right, "PushButtonKoyaDoor",        16, bit(ZizimenD),                           KoyaD | KoyaInD,                                                       Se},
    {71,  19500, -2500, Right, "PushButtonKoyaIn",          70, bit(KoyaInD),                            bit(ZizimenD),                                                         Se1},
    {72,  -6000,  5000, Back,  "PushButtonCDoor",           60, bit(BackDown),                           BRight | BLeft,                                                        Se},
    {73, -10500, -2500, Right, "PushButtonFrogHasu",         3, bit(FrogTanD),                           bit(RightDown),                                                        Se},
}};
// clang-format on
}  // namespace table

using table::kWalls;

// Operations of other components that move the panel to one fixed wall as
// part of a story step.
struct StoryMove {
    // The component that owns the operation; the same operation name may occur under several
    // components, as "DisplayWall" does here.
    std::string_view component;
    // The digits are not a wall number, unlike in move's own step names: Item's "DisplayWall3"
    // leads to wall 70, while move's "DisplayWall3" leads to wall 3.
    std::string_view operation;
    // An index into kWalls, from 0 to 73. Several operations may share a target: both Item and
    // SuzuQ lead to wall 59.
    int wall;
};

// clang-format off
inline constexpr std::array<StoryMove, 12> kStoryMoves = {{
//   component  operation        wall
    {"Item",    "DisplayWall",   43},
    {"Item",    "DisplayWall1",  47},
    {"Item",    "DisplayWall2",  17},
    {"Item",    "DisplayWall3",  70},
    {"Item",    "DisplayWall4",  52},
    {"Item",    "DisplayWall5",  37},
    {"Item",    "DisplayWall6",  11},
    {"Item",    "DisplayWall7",  72},
    {"Item",    "DisplayWall8",  59},
    {"MusuQ",   "DisplayWall",    6},
    {"SuzuQ",   "DisplayWall",   59},
    {"SyakueQ", "DisplayWall",   15},
}};
// clang-format on

// The name of move's operation that shows wall N: "DisplayWall" for wall 0,
// "DisplayWallN" for the others.
std::string_view displayWallName(int wall);

// Gives the y that every wall of a side must have. With a cell height of 2500, Right is -2500,
// Left 2500 and Back 5000, so the four rows follow one another without overlap.
constexpr int sideRowY(Side side) {
    switch (side) {
        case Side::Front: return 0;
        case Side::Right: return -kCellHeight;
        case Side::Back: return 2 * kCellHeight;
        case Side::Left: return kCellHeight;
    }
    // Reached only by a value that is none of the four enumerators; it gives every path a result.
    return 0;
}

// The whole grid, checked while compiling.
constexpr bool wallsAreSound() {
    // Goes by index rather than by element, since the index is what number is compared with and
    // what limits the pair check below.
    for (int i = 0; i < kWallCount; ++i) {
        const Wall& w = kWalls[i];
        // The remainder test also works for negative offsets: -4500 % 1500 is 0, while -4600
        // leaves -100 and fails. The y test catches a row tagged with the wrong side, such as Left
        // with y -2500.
        if (w.number != i || w.x % kCellWidth != 0 || w.y != sideRowY(w.side)) return false;
        // The order matters: the upper bound is tested first and negative parents are skipped, so
        // the table is never indexed outside its range. Going back must stay in the same grid row,
        // as from wall 73 to wall 3, both on the Right side.
        if (w.parent >= kWallCount || (w.parent >= 0 && kWalls[w.parent].side != w.side)) return false;
        // Comparing with earlier rows only is enough to meet each pair once. Two walls may share x
        // if y differs, as walls 0 and 20 do, but not both, or one offset would stand for two
        // walls. A repeated handler name would give move two steps of the same name.
        for (int j = 0; j < i; ++j)
            if ((kWalls[j].x == w.x && kWalls[j].y == w.y) || kWalls[j].handler == w.handler) return false;
        // The handler shows a button before it tests whether to hide it, so one in both sets would
        // end up hidden despite being listed as shown.
        if ((w.shows & w.hides) != 0) return false;
    }
    // Each row is contiguous: no empty cell between two used ones.
    for (Side side : {Side::Front, Side::Right, Side::Back, Side::Left}) {
        // The limits start beyond any offset in the table and the wrong way round, so the first
        // wall of the side replaces both. A side with no walls keeps them and fails the comparison
        // below.
        int lo = 1 << 30, hi = -(1 << 30), count = 0;
        // Scans the full table for each side, because the walls of a side are not stored together:
        // Front has walls 1 and 2, then 21 to 28, then others from 43 on.
        for (const Wall& w : kWalls)
            if (w.side == side) {
                // The smallest x of the side, which is the left end of the range of offsets.
                lo = w.x < lo ? w.x : lo;
                // The largest x, the other end of the range.
                hi = w.x > hi ? w.x : hi;
                // Counts cells as well as walls, because the checks above have already ruled out
                // two walls in one cell.
                ++count;
            }
        // Compares the cells between the two ends with the walls found. Front runs from -30000 to
        // 7500, so 37500 / 1500 + 1 gives 26 cells, and it has 26 walls. If a wall inside that
        // range were removed, 26 cells would face 25 walls and the check would fail. The division
        // is exact because each x is a multiple of the width.
        if ((hi - lo) / kCellWidth + 1 != count) return false;
    }
    // Story moves are checked for range only, since a wrong number would otherwise surface only
    // when that story step runs.
    for (const StoryMove& m : kStoryMoves)
        if (m.wall < 0 || m.wall >= kWallCount) return false;
    // Reached only when every row, every side and every story move has passed.
    return true;
}
// Evaluated wherever this header is included, so an edit to the table is tested by the next build.
// The message does not say which rule failed; look for the changed row in the checks above.
static_assert(wallsAreSound(), "the wall table breaks the grid");

}  // namespace torii::walls
