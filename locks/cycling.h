// The cycling-symbol locks: a panel of N buttons, each stepping through M
// symbols; the lock opens when every button shows its target. One component
// template serves all eleven locks and their inert twins, driven by one row
// of kCyclingLocks each. A twin set to its lock's target opens nothing, but
// shows its chain and rattles it, so that a right reading never looks wrong.
#pragma once

#include <array>
#include <string_view>

#include "game/item.h"
#include "game/timed_steps.h"
#include "walls/walls.h"

namespace torii::locks {

enum class Opening : std::uint8_t {
    Standard,  // the front opens, then the lock
    Drawer,    // the same, first moving the panel to the drawer's own view
    Milling,   // the water wheel: reports to the controller, mills, hands over an item
};

struct CyclingLockRow {
    std::string_view name;
    int buttons, values, start;
    std::array<int, 9> target;  // the value of buttons 1 … N
    bool hasTwin;
    bool twinSaysTrue;  // the twin writes "true" at the lock's target
    Opening opening;
    std::array<std::string_view, 12> valueNames;  // the Color_ constants, value 0 first
    std::array<std::string_view, 12> means;       // what each value's picture shows, in the answer's words
};

// clang-format off
inline constexpr CyclingLockRow kCyclingLocks[] = {
//   lock         N  M   start target                        twin   says   opening
//                value names (the Color_ constants), value 0 first
//                what each value's picture shows, in the words of the answer
    {"KasaQ",    8, 9,  0,    {4, 3, 2, 1, 8, 0, 7, 6},     true,  true,  Opening::Standard,
                 {"Color_Iti", "Color_Ni", "Color_San", "Color_Si", "Color_Go", "Color_Roku", "Color_Nana", "Color_Hati", "Color_Kyu"},
                 {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    {"KataQ",    8, 4,  0,    {1, 0, 0, 1, 2, 0, 0, 0},     false, false, Opening::Standard,
                 {"Color_U", "Color_R", "Color_D", "Color_L"},
                 {"上", "右", "下", "左"}},
    {"MusuQ",    4, 8,  0,    {7, 5, 7, 5},                 true,  false, Opening::Drawer,
                 {"Color_OY", "Color_TY", "Color_OT", "Color_TT", "Color_OR", "Color_TR", "Color_OL", "Color_TL"},
                 {"一本線の横", "二本線の横", "一本線の縦", "二本線の縦", "一本線の右斜め下", "二本線の右斜め下", "一本線の左斜め下", "二本線の左斜め下"}},
    {"OmikuziQ", 9, 4,  0,    {2, 2, 2, 1, 1, 0, 3, 3, 0},  false, false, Opening::Standard,
                 {"Color_D", "Color_L", "Color_U", "Color_R"},
                 {"上", "右", "下", "左"}},
    {"SyakueQ",  8, 2,  0,    {1, 0, 0, 1, 0, 1, 1, 1},     false, false, Opening::Milling,
                 {"Color_U", "Color_D"},
                 {"上", "下"}},
    {"TanQ",     4, 12, 0,    {3, 5, 9, 7},                 true,  false, Opening::Standard,
                 {"Color_A", "Color_U", "Color_Ka", "Color_Sa", "Color_Na", "Color_Mi", "Color_Ra", "Color_Re", "Color_Ga", "Color_Da", "Color_Ba", "Color_N"},
                 {"あ", "う", "か", "さ", "な", "み", "ら", "れ", "が", "だ", "ば", "ん"}},
    {"TeruQ",    4, 10, 1,    {5, 8, 2, 4},                 true,  false, Opening::Standard,
                 {"Color_S", "Color_A", "Color_C", "Color_G", "Color_H", "Color_E", "Color_N", "Color_W", "Color_Sl", "Color_B"},
                 {"笑顔", "怒り", "泣き", "驚き", "ハート", "満面の笑顔", "無表情", "ウインク", "眠り", "照れ"}},
    {"ClockQ",   3, 10, 0,    {2, 5, 8},                    false, false, Opening::Standard,
                 {"Color_Hare", "Color_Ame", "Color_Kumo", "Color_Yuki", "Color_Kaze", "Color_Tai", "Color_Man", "Color_Tuna", "Color_Tuki", "Color_Kami"},
                 {"晴れ", "雨", "曇り", "雪", "風", "台風", "満月", "波", "三日月", "雷"}},
    {"DaruQ",    5, 4,  0,    {1, 2, 3, 0, 1},              true,  false, Opening::Standard,
                 {"Color_T", "Color_R", "Color_L", "Color_Z"},
                 {"目あり(右目左目あり)", "右目あり(左目なし)", "左目あり(右目なし)", "目なし(右目左目なし)"}},
    {"FlowerQ",  4, 5,  0,    {1, 0, 3, 2},                 false, false, Opening::Standard,
                 {"Color_R", "Color_B", "Color_G", "Color_Y", "Color_Bl"},
                 {"赤", "青", "緑", "黄", "黒"}},
    {"HataQ",    6, 6,  0,    {3, 0, 5, 1, 4, 2},           true,  false, Opening::Standard,
                 {"Color_W", "Color_R", "Color_B", "Color_G", "Color_Y", "Color_P"},
                 {"白", "赤", "青", "緑", "黄", "紫"}},
};
// clang-format on

inline constexpr std::size_t kCyclingLockCount = std::size(kCyclingLocks);

constexpr bool cyclingLocksAreSound() {
    int pictures = 0;
    for (const CyclingLockRow& r : kCyclingLocks) {
        if (r.buttons < 1 || r.buttons > 9 || r.values < 2 || r.values > 12) return false;
        if (r.start < 0 || r.start >= r.values) return false;
        for (int k = 0; k < 9; ++k)
            if ((k < r.buttons && (r.target[k] < 0 || r.target[k] >= r.values)) || (k >= r.buttons && r.target[k] != 0))
                return false;
        for (int v = 0; v < 12; ++v)
            if ((v < r.values) == r.valueNames[v].empty() || (v < r.values) == r.means[v].empty()) return false;
        if (r.twinSaysTrue && !r.hasTwin) return false;
        pictures += r.values;
    }
    return pictures == 74;
}
static_assert(cyclingLocksAreSound(), "a cycling lock's row is broken");

// The wall a lock's own DisplayWall shows, from the story moves of the wall table.
constexpr int storyMoveWall(std::string_view lock) {
    for (const walls::StoryMove& m : walls::kStoryMoves)
        if (m.component == lock) return m.wall;
    return -1;
}

// The value of a named symbol of a lock, or -1.
constexpr int valueOf(const CyclingLockRow& row, std::string_view name) {
    for (int v = 0; v < row.values; ++v)
        if (row.valueNames[v] == name) return v;
    return -1;
}

// The step of each button, in button order.
inline constexpr std::string_view kLampSteps[] = {"PushButtonLamp1", "PushButtonLamp2", "PushButtonLamp3",
                                                  "PushButtonLamp4", "PushButtonLamp5", "PushButtonLamp6",
                                                  "PushButtonLamp7", "PushButtonLamp8", "PushButtonLamp9"};

template <std::size_t Row, bool Twin = false>
class CyclingLock final : public Component {
public:
    static constexpr const CyclingLockRow& kRow = kCyclingLocks[Row];
    static constexpr std::size_t N = static_cast<std::size_t>(kRow.buttons);
    static constexpr std::size_t M = static_cast<std::size_t>(kRow.values);
    static ComponentType type();

    SoundClip se, se1, se2, se3;
    StageObject panelWalls;
    ComponentRef<game::Item> item;
    StageObject White, Op, FrontOp;
    StageObject Held;          // a twin's: the chain that holds the lock shut while the right answer is set
    StageObject OmaFD, OmaQD;  // the knot drawer's back buttons
    StageObject Seimai, SeimaiS, SuiOp, Black, SeimaiB, SeimaiBF, FD, QD;  // the water wheel's scene
    std::array<StageObject, N> buttonLamp;
    std::array<Picture, M> buttonPicture;
    std::array<int, N> buttonColor{};

    void started() override { buttonColor.fill(kRow.start); }
    void ChangeButtonColor(int buttonNo);

    // Open once its opening has shown it so; a twin is never a lock of its own.
    bool closed() const override { return !Twin && !stage().isShown(Op); }
    // Each button pressed on until it shows its target; a twin opens nothing.
    std::vector<std::string_view> answerSteps() const override {
        std::vector<std::string_view> taps;
        if (Twin) return taps;
        for (std::size_t k = 0; k < N; ++k)
            for (int n = (kRow.target[k] - buttonColor[k] + kRow.values) % kRow.values; n > 0; --n)
                taps.push_back(kLampSteps[k]);
        return taps;
    }
};

}  // namespace torii::locks
