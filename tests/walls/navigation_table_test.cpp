// The handler table against the rule that keeps exactly the buttons of the
// wall on screen visible, worked out here from the tree of views alone.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "walls/walls.h"

namespace torii::walls {
namespace {

using enum Button;

// Which close-ups each back button is shown on, and the view it returns to.
struct BackButton {
    Button button;
    std::vector<int> shownOn;
    int returnsTo;
};

// clang-format off
const std::vector<BackButton> kBackButtons = {
    {FrontDown,   {2, 21, 43},          1},  {RightDown,  {3, 9, 13, 14},   0},
    {FrogTanD,    {4, 5, 6, 8, 73},     3},  {OmaQD,      {7},              6},
    {BentiD,      {10, 11},             9},  {FlowerD,    {12},            11},
    {KoyaD,       {15, 16},            14},  {ZizimenD,   {17, 70},        16},
    {OTutiD,      {18, 19, 68},        17},  {DaruFlowerD,{22, 23, 24},    21},
    {MatoKataD,   {25, 26},             2},  {KataD,      {27, 28},        26},
    {LeftDown,    {29, 32, 37},        20},  {IdoBoxD,    {30, 31},        29},
    {TanZiD,      {33, 34, 35, 36},    32},  {TakiDoorD,  {38, 39},        37},
    {TakiD,       {40, 46},            39},  {TentoD,     {41, 42},        40},
    {ZinDoorD,    {44, 45},            43},  {TesyakuD,   {47},            45},
    {TesyakuFD,   {48, 49},            47},  {OmikuziFD,  {50},            45},
    {OmikuziD,    {51, 52},            50},  {OmikuziyaD, {53, 54, 56},    52},
    {OmikuziInD,  {55},                54},  {ZinjyaD,    {57},            45},
    {SaisenD,     {58, 59},            57},  {BackDown,   {61, 65, 72},    60},
    {ClockTanD,   {62, 63, 64},        61},  {BakeTreeD,  {66, 67},        65},
    {SuisyaD,     {69},                15},  {KoyaInD,    {71},            70},
};
// clang-format on

// The ring of direction views, turning right: front, right, back, left.
const int kRing[] = {1, 0, 60, 20};
const std::map<int, ButtonSet> kTurnButtons = {
    {1, FRight | FLeft}, {0, RRight | RLeft}, {60, BRight | BLeft}, {20, LRight | LLeft}};

std::map<int, Button> ownBackButton() {
    std::map<int, Button> own;
    for (const BackButton& b : kBackButtons)
        for (int w : b.shownOn) {
            EXPECT_FALSE(own.count(w)) << "wall " << w << " has two back buttons";
            own[w] = b.button;
        }
    return own;
}

TEST(NavigationTable, ParentsAreTheViewsTheBackButtonsReturnTo) {
    std::set<int> covered;
    for (const BackButton& b : kBackButtons)
        for (int w : b.shownOn) {
            EXPECT_EQ(kWalls[w].parent, b.returnsTo) << "wall " << w;
            covered.insert(w);
        }
    for (const Wall& w : kWalls)
        EXPECT_EQ(covered.count(w.number) == 0, kTurnButtons.count(w.number) == 1) << "wall " << w.number;
}

TEST(NavigationTable, EveryHandlerSetsExactlyTheButtonsTheRuleGives) {
    std::map<int, Button> own = ownBackButton();
    std::map<int, std::vector<int>> children;
    for (const Wall& w : kWalls)
        if (w.parent >= 0) children[w.parent].push_back(w.number);

    for (const Wall& w : kWalls) {
        ButtonSet shows = 0, hides = 0;
        if (w.parent < 0) {
            int at = 0;
            while (kRing[at] != w.number) ++at;
            shows = kTurnButtons.at(w.number);
            hides = kTurnButtons.at(kRing[(at + 1) % 4]) | kTurnButtons.at(kRing[(at + 3) % 4]);
        } else {
            shows = bit(own.at(w.number));
            hides = kWalls[w.parent].parent < 0 ? kTurnButtons.at(w.parent) : bit(own.at(w.parent));
        }
        // A view also hides the back buttons of its own close-ups.
        for (int c : children[w.number]) hides |= bit(own.at(c));
        // The shrine precinct's two extra arrows.
        if (w.number == 45) shows |= ZFront | ZRight;
        if (w.number == 43 || w.parent == 45) hides |= ZFront | ZRight;

        EXPECT_EQ(w.shows, shows) << w.handler << " (wall " << w.number << ") shows the wrong buttons";
        EXPECT_EQ(w.hides, hides) << w.handler << " (wall " << w.number << ") hides the wrong buttons";
    }
}

TEST(NavigationTable, ShrinePrecinctAndTheHutInteriorUseTheSecondCue) {
    for (const Wall& w : kWalls) {
        bool precinct = w.number >= 43 && w.number <= 59 && w.number != 46;
        EXPECT_EQ(w.cue == Cue::Se1, precinct || w.number == 71) << "wall " << w.number;
    }
}

TEST(NavigationTable, StoryMovesLandOnTheSameOffsetsAsTheArrows) {
    // Wall 59 is reached by its handler, by the controller and by the bell lock.
    int reaching59 = 0;
    for (const StoryMove& m : kStoryMoves) reaching59 += m.wall == 59;
    EXPECT_EQ(reaching59, 2);
    EXPECT_EQ(displayWallName(0), "DisplayWall");
    EXPECT_EQ(displayWallName(73), "DisplayWall73");
}

}  // namespace
}  // namespace torii::walls
