// The camera's photos and the album's screens.
#include "hosts/common/album.h"

#include <algorithm>
#include <cstdio>

namespace torii {

// Keeps the player's photos in memory, newest first and at most twelve, and turns control names
// and taps into changes of the screen shown. A picture enters through take() and sits in photos_
// with its thumbnail until writePending() hands it to the store, so storage work stays apart from
// the taking. The state shown_ decides both what screen() builds and which controls press()
// accepts, while tap() finds its target on that same screen. reload() belongs before the first
// photo, because new names are numbered on from the largest one it finds.
long photoNumber(std::string_view name) {
    constexpr std::string_view head = "photo-", tail = ".png";
    // At least one digit must remain between the two parts, so "photo-.png", ten characters long,
    // is refused.
    if (name.size() <= head.size() + tail.size() || name.substr(0, head.size()) != head ||
        name.substr(name.size() - tail.size()) != tail)
        return -1;
    std::string_view digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    // Nine digits at most, 999999999, fit even a 32-bit long, so the sum below cannot overflow.
    if (digits.size() > 9) return -1;
    long n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

Album::Album(PhotoStore& store) : store_(store) {}

std::vector<std::string> Album::reload() {
    std::vector<std::string> problems;
    std::vector<PhotoStore::Stored> stored = store_.load(problems);
    // Sorts by number, not by text: 10000 comes before 9999, which a comparison of the names would
    // reverse. Names that are not a photo's count as -1 and go last.
    std::sort(stored.begin(), stored.end(), [](const PhotoStore::Stored& a, const PhotoStore::Stored& b) {
        return photoNumber(a.name) > photoNumber(b.name);
    });
    photos_.clear();
    waiting_.reset();
    shown_ = Shown::Nothing;
    last_ = 0;
    for (PhotoStore::Stored& s : stored) {
        // Raised before a damaged photo is skipped, so that its number is not given out again.
        // With the largest number first, stopping at twelve cannot miss a higher one.
        last_ = std::max(last_, photoNumber(s.name));
        // Counts the photos accepted so far, so a damaged one does not use up a place and an older
        // readable one takes it.
        if (photos_.size() == kMaxPhotos) break;
        if (!s.thumb) {
            problems.push_back(s.name + ": a damaged photo, skipped");
            continue;
        }
        Photo p;
        p.name = s.name;
        // Came from the store, so it is not written again. Its picture stays empty until show()
        // reads it.
        p.kept = true;
        p.thumb = std::move(s.thumb);
        photos_.push_back(std::move(p));
    }
    return problems;
}

// Raises last_ before using it: after 41 comes "photo-0042.png". Four digits are the least, not
// the most, and photoNumber() reads longer numbers too.
std::string Album::nextName() {
    char name[32];
    std::snprintf(name, sizeof name, "photo-%04ld.png", ++last_);
    return name;
}

void Album::take(std::shared_ptr<const ScreenPixels> picture) {
    if (!picture || picture->width <= 0 || picture->height <= 0) return;
    // Nothing is removed yet: the picture waits outside photos_ until press() gets "replace" or
    // "keep".
    if (photos_.size() >= kMaxPhotos) {
        waiting_ = std::move(picture);
        shown_ = Shown::Question;
        return;
    }
    keep(std::move(picture));
}

void Album::keep(std::shared_ptr<const ScreenPixels> picture) {
    Photo p;
    p.name = nextName();
    // Made while PICTURE still holds the pixels, since the next line moves it away.
    p.thumb = store_.thumb(*picture);
    p.picture = std::move(picture);
    photos_.push_front(std::move(p));
}

// Removals go first, then the photos not yet handed over. Problems are gathered rather than
// stopping the pass, so one failure does not hold up the rest.
std::vector<std::string> Album::writePending() {
    std::vector<std::string> problems;
    for (const std::string& name : pendingRemovals_)
        if (std::string p = store_.remove(name); !p.empty()) problems.push_back(p);
    pendingRemovals_.clear();
    for (std::size_t k = 0; k < photos_.size(); ++k) {
        Photo& p = photos_[k];
        if (p.kept || !p.picture) continue;
        // Set whatever the store answers, so each photo is handed over once.
        p.kept = true;
        if (std::string problem = store_.keep(p.name, *p.picture); !problem.empty()) problems.push_back(problem);
        // The photo shown full-screen keeps its pixels because screen() draws from them. The
        // others need only their thumbnails from here on.
        if (!(shown_ == Shown::One && one_ == k)) p.picture.reset();
    }
    return problems;
}

// Empties photos_ before writePending(), which then finds only removals to do and does them at
// once. last_ is left alone, so new photos continue the numbering.
std::vector<std::string> Album::clear() {
    for (const Photo& p : photos_) pendingRemovals_.push_back(p.name);
    photos_.clear();
    waiting_.reset();
    shown_ = Shown::Nothing;
    return writePending();
}

// Only queues the name; the stored photo goes at the next writePending(). The name must be taken
// before the erase, and later photos move down one index.
void Album::remove(std::size_t index) {
    if (index >= photos_.size()) return;
    pendingRemovals_.push_back(photos_[index].name);
    photos_.erase(photos_.begin() + std::ptrdiff_t(index));
}

void Album::open() { shown_ = Shown::Page; }

void Album::show(std::size_t index) {
    if (index >= photos_.size()) return;
    Photo& p = photos_[index];
    if (!p.picture) p.picture = store_.picture(p.name);  // read again: only the one shown is whole in memory
    // A photo not yet kept holds its only whole copy here, so just the kept ones are released.
    for (std::size_t k = 0; k < photos_.size(); ++k)
        if (k != index && photos_[k].kept) photos_[k].picture.reset();
    one_ = index;
    shown_ = Shown::One;
}

namespace {
// The page: three columns of four, newest first, under a heading.
constexpr float kCellX = 120, kCellY = 300, kCellW = 400, kCellH = 530, kGap = 30;
// Fills row by row: index 4 is column 1 of row 1, at x 120 + 430 = 550 and y 300 + 560 = 860.
CanvasRect cell(std::size_t k) {
    return {kCellX + float(k % 3) * (kCellW + kGap), kCellY + float(k / 3) * (kCellH + kGap), kCellW, kCellH};
}
// The right and bottom edges are outside, and a point in the gap between two cells belongs to
// neither.
bool inside(const CanvasRect& r, float x, float y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }
}  // namespace

// Built afresh from the state at each call and changes nothing, so tap() can use it just to find
// the controls.
ServiceScreen Album::screen(const Words* words) const {
    auto say = [&](const char* key) { return wordFor(words, key); };
    ServiceScreen s;
    switch (shown_) {
        case Shown::Nothing: return s;
        case Shown::Page: {
            s.kind = ServiceScreen::Kind::Album;
            s.background = 0x2a211b;
            s.labels.push_back({say("album.title"), 120, 110, 900, 90, 0xf6eddc, true, false});
            s.controls.push_back({"close", say("album.close"), 1080, 90, 300, 130, 0xb23a2a, 0xffffff});
            s.labels.push_back(
                {wordFor(words, "album.count",
                         {{"count", std::to_string(photos_.size())}, {"most", std::to_string(kMaxPhotos)}}),
                 120, 215, 900, 44, 0xd8c9ad, false, false});
            if (photos_.empty()) s.labels.push_back({say("album.empty"), 150, 1150, 1200, 60, 0xd8c9ad, false, true});
            for (std::size_t k = 0; k < photos_.size(); ++k) {
                CanvasRect r = cell(k);
                s.boxes.push_back({r.x - 6, r.y - 6, r.w + 12, r.h + 12, 0x8a6a3a, 12});
                s.pictures.push_back({photos_[k].thumb, r.x, r.y, r.w, r.h});
            }
            return s;
        }
        case Shown::One: {
            s.kind = ServiceScreen::Kind::Photo;
            s.background = 0x000000;
            s.pictures.push_back({photos_[one_].picture, 0, 0, 1500, 2300});
            s.controls.push_back({"delete", say("album.delete"), 550, 2330, 400, 140, 0x6a2a22, 0xffffff});
            return s;
        }
        case Shown::Question: {
            s.kind = ServiceScreen::Kind::Album;
            s.dimsGame = true;
            // The two buttons follow from the panel's measures: "replace" spans 230 to 730 and
            // "keep" 770 to 1270, each 80 from its side of the panel.
            const float x = 150, w = 1200, y = 820, h = 860;
            s.boxes.push_back({x - 8, y - 8, w + 16, h + 16, 0x8a6a3a, 48});
            s.boxes.push_back({x, y, w, h, 0xf6eddc, 40});
            s.labels.push_back({say("album.full"), x + 80, y + 90, w - 160, 78, 0x3b2a1e, true, true});
            s.labels.push_back({say("album.replaceOldest"), x + 80, y + 300, w - 160, 52, 0x4a3a2c, false, true});
            s.controls.push_back({"replace", say("album.replace"), x + 80, y + h - 200, 500, 130, 0xb23a2a, 0xffffff});
            s.controls.push_back({"keep", say("album.keep"), x + w - 580, y + h - 200, 500, 130, 0x8a6a3a, 0xffffff});
            return s;
        }
    }
    return s;
}

bool Album::press(const std::string& control) {
    switch (shown_) {
        case Shown::Nothing: return false;
        case Shown::Page:
            if (control == "close") {
                shown_ = Shown::Nothing;
                return true;
            }
            // One or two characters after "photo", so N stays small. "photo12" opens index 11,
            // while "photo0", or "photo13" with twelve photos, is refused.
            if (control.rfind("photo", 0) == 0 && control.size() > 5 && control.size() < 8) {
                std::size_t n = 0;
                for (char c : control.substr(5)) {
                    if (c < '0' || c > '9') return false;
                    n = n * 10 + std::size_t(c - '0');
                }
                if (n < 1 || n > photos_.size()) return false;
                show(n - 1);
                return true;
            }
            return false;
        case Shown::One:
            if (control == "delete") {
                remove(one_);
                // Leaves the single photo at once, since one_ now points at another photo or past
                // the end.
                shown_ = Shown::Page;
                return true;
            }
            if (control == "close") {
                shown_ = Shown::Page;
                return true;
            }
            return false;
        case Shown::Question:
            if (control == "replace") {
                // The oldest is at the back. The question is asked only with the album full, so
                // the size is not zero here, and removing before keeping holds the count at
                // twelve.
                remove(photos_.size() - 1);
                keep(std::move(waiting_));
            } else if (control != "keep") {
                return false;
            }
            // For "keep" this drops the new picture; the album stays as it was.
            waiting_.reset();
            shown_ = Shown::Nothing;
            return true;
    }
    return false;
}

void Album::tap(float x, float y) {
    ServiceScreen s = screen(nullptr);  // where the controls lie, whatever they say
    // Controls go before the cells, and the return matters: "delete" switches to the page, where
    // the same tap could otherwise open a photo.
    for (const ServiceControl& c : s.controls)
        if (inside({c.x, c.y, c.w, c.h}, x, y)) {
            press(c.name);
            return;
        }
    if (shown_ == Shown::Page) {
        for (std::size_t k = 0; k < photos_.size(); ++k)
            if (inside(cell(k), x, y)) {
                show(k);
                return;
            }
    } else if (shown_ == Shown::One) {
        press("close");  // a tap anywhere but on delete puts the photo away
    }
}

// Starts from the whole canvas and cuts only for the camera's direct parent; without a camera or a
// parent nothing is cut.
CanvasRect photoFrame(const Engine& engine, int camera) {
    CanvasRect frame{0, 0, kCanvasWidth, kCanvasHeight};
    int bar = camera >= 0 ? engine.scene().objects[camera].parent : -1;
    if (bar < 0) return frame;
    auto [bx, by] = engine.absolutePosition(bar);
    const ObjectDesc& b = engine.scene().objects[bar];
    if (bx > 0 || bx + b.w < kCanvasWidth) return frame;
    // A bar at the top: one at y -50 and 250 high leaves a frame that starts at 200. A bar that
    // covers the full height meets neither this test nor the next, so the whole canvas is kept.
    if (by <= 0 && by + b.h > 0 && by + b.h < kCanvasHeight)
        return {0, by + b.h, kCanvasWidth, kCanvasHeight - by - b.h};
    if (by > 0 && by < kCanvasHeight && by + b.h >= kCanvasHeight) return {0, 0, kCanvasWidth, by};
    return frame;
}

}  // namespace torii
