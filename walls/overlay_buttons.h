// The 42 overlay buttons of the navigation: turn arrows and back buttons that
// sit on the screen above the wall panel and do not move with it.
#pragma once

#include <cstdint>

namespace torii::walls {

// One list yields the enum, move's fields and their names.
#define TORII_OVERLAY_BUTTONS(X)                                                                                      \
    X(FRight)                                                                                                         \
    X(FLeft) X(RRight) X(RLeft) X(BRight) X(BLeft) X(LRight) X(LLeft) X(FrontDown) X(RightDown) X(BackDown)           \
        X(LeftDown) X(ZFront) X(ZRight) X(DaruFlowerD) X(MatoKataD) X(KataD) X(ZinDoorD) X(TesyakuD) X(TesyakuFD)     \
            X(OmikuziFD) X(OmikuziD) X(OmikuziyaD) X(OmikuziInD) X(ZinjyaD) X(SaisenD) X(FrogTanD) X(OmaQD) X(BentiD) \
                X(FlowerD) X(KoyaD) X(ZizimenD) X(OTutiD) X(SuisyaD) X(KoyaInD) X(IdoBoxD) X(TanZiD) X(TakiDoorD)     \
                    X(TakiD) X(TentoD) X(ClockTanD) X(BakeTreeD)

enum class Button : int {
#define TORII_ENUM(name) name,
    TORII_OVERLAY_BUTTONS(TORII_ENUM)
#undef TORII_ENUM
        Count
};

inline constexpr int kButtonCount = static_cast<int>(Button::Count);
static_assert(kButtonCount == 42);

// A set of overlay buttons, one bit each.
using ButtonSet = std::uint64_t;

constexpr ButtonSet bit(Button b) { return ButtonSet{1} << static_cast<int>(b); }
constexpr ButtonSet operator|(Button a, Button b) { return bit(a) | bit(b); }
constexpr ButtonSet operator|(ButtonSet a, Button b) { return a | bit(b); }
constexpr bool contains(ButtonSet set, Button b) { return (set & bit(b)) != 0; }

inline constexpr const char* kButtonNames[] = {
#define TORII_NAME(name) #name,
    TORII_OVERLAY_BUTTONS(TORII_NAME)
#undef TORII_NAME
};

}  // namespace torii::walls
