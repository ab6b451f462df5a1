// The notice's screen.
#include "hosts/common/notice.h"

namespace torii {

ServiceScreen noticeScreen(const Notice& notice, const Engine& engine) {
    ServiceScreen s;
    s.kind = ServiceScreen::Kind::Notice;
    s.dimsGame = true;
    // A card in the middle of the canvas, the colours of the game's paper,
    // with room for a heading of two lines and a detail that names the
    // save's folder twice.
    const float x = 150, w = 1200, y = 750, h = 1000;
    s.boxes.push_back({x - 8, y - 8, w + 16, h + 16, 0x8a6a3a, 48});
    s.boxes.push_back({x, y, w, h, 0xf6eddc, 40});
    s.labels.push_back({engine.shownText(notice.heading), x + 80, y + 80, w - 160, 62, 0x3b2a1e, true, true});
    s.labels.push_back({engine.shownText(notice.detail), x + 80, y + 290, w - 160, 46, 0x4a3a2c, false, false});
    static const std::string close = notices::kClose;
    s.controls.push_back(
        {"close", engine.shownText(close), x + w / 2 - 230, y + h - 190, 460, 130, 0xb23a2a, 0xffffff});
    return s;
}

}  // namespace torii
