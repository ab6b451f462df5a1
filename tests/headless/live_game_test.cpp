// The game as the window runs it, on a clock the test drives: game time is
// brought up to each press before the press is handled, a stall is not
// played as game time, presses are told apart by their own stamps, a hold
// is seen to however the window's passes fall around its moment, and a
// notice takes the tap that dismisses it.
#include "hosts/common/live_game.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/memory_store.h"
#include "hosts/common/photo_files.h"
#include "hosts/headless/taps.h"

namespace torii {
namespace {

class LiveGameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { scene_ = loadOrThrow(TORII_SOURCE_DIR "/content/temple"); }
    static void TearDownTestSuite() { scene_.reset(); }

    // A game built at host moment 0, its services acting as for a player.
    void start(bool continued = false) {
        if (continued) store.save("doesHaveSaisyo", true);
        session = std::make_unique<Session>(scene_, store, EngineEvents{});
        session->simulator().setBehaviour(ServiceBehaviour::playing());
        engine().build();
        game = std::make_unique<LiveGame>(*session, 0.0);
        game->onTapLine = [this](const std::string& line) { taps.push_back(line); };
    }
    Engine& engine() { return session->engine(); }
    // The host's passes at 60 a second, from the present moment to `to`.
    void passUntil(double to) {
        for (; now + 1.0 / 60 <= to; now += 1.0 / 60) game->advanceTo(now + 1.0 / 60);
        now = to;
        game->advanceTo(now);
    }
    // A quick press and release that reach the host in one pass, at `at`.
    void tapAt(const char* object, double at) {
        int o = engine().findObject(object);
        ASSERT_GE(o, 0) << object;
        ASSERT_TRUE(tappable(engine(), o)) << object << " cannot be tapped now";
        auto [x, y] = centreOf(engine(), o);
        now = at;
        game->press(x, y, at);
        game->release(at);
    }
    bool visible(const char* object) { return engine().isVisible(engine().findObject(object)); }
    // The window's loop as it runs between events: it sleeps as long as
    // untilDue says, then advances and draws, and each pass takes `cost` of
    // the host's time. It stops where the window would sleep until an event,
    // or at `to`. Returns whether a frame it drew showed the places to tap.
    bool windowPassesUntil(double to, double cost) {
        bool revealed = false;
        for (double wait; now < to && (wait = game->untilDue(now)) >= 0;) {
            now += wait;
            game->advanceTo(now);
            revealed = revealed || game->revealing(now);
            now += cost;
        }
        return revealed;
    }

    // A saved game continued from the title at host moment 1.1, photos kept in ALBUM.
    void continueWith(Album& album) {
        now = 0;
        start(true);
        game->keepPhotos(
            album, [] { return std::shared_ptr<const ScreenPixels>(); }, [] {});
        passUntil(1.1);
        tapAt("ConIma", 1.1);
    }
    // What a hold is on: the camera, which opens the album, or a wall, which shows the places to tap.
    struct Hold {
        const char* what;
        const char* object;  // pressed at its centre, or the wall's middle
        bool album;
    };
    static constexpr Hold kHolds[] = {
        {"the camera held opens the album", "CameraButton", true},
        {"the wall held shows the places to tap", nullptr, false},
    };
    std::pair<float, float> pointOf(const Hold& h) {
        return h.object ? centreOf(engine(), engine().findObject(h.object)) : std::pair<float, float>{750, 1250};
    }

    std::string says() {
        std::string all;
        for (const ServiceLabel& l : game->view().screen.labels) all += l.text + "\n";
        return all;
    }

    static inline std::shared_ptr<const SceneDesc> scene_;
    MemoryStore store;
    std::unique_ptr<Session> session;
    std::unique_ptr<LiveGame> game;
    std::vector<std::string> taps;
    double now = 0;
};

TEST_F(LiveGameTest, IdleBeforeATapIsNotPlayedAfterIt) {
    start();
    passUntil(1.1);  // the title's controls are up; then the window sleeps
    tapAt("StaIma", 9.1);
    passUntil(9.1 + 0.25);
    EXPECT_FALSE(visible("SOpning")) << "the opening came early: the idle time ran after the tap";
    passUntil(9.1 + 1.5);
    EXPECT_TRUE(visible("SOpning"));
}

TEST_F(LiveGameTest, ARewardedAdPlaysItsLengthAfterALongIdle) {
    start(true);
    passUntil(1.1);
    tapAt("ConIma", 1.1);
    passUntil(8);
    tapAt("MenuButton", 8);
    passUntil(8.5);
    tapAt("MenuHint", 8.5);
    passUntil(9);
    tapAt("HintAWatch", 16);  // seven seconds after the offer came up
    passUntil(16.3);
    ASSERT_EQ(game->view().screen.kind, ServiceScreen::Kind::RewardedAd);
    EXPECT_EQ(says().find("報酬を獲得しました"), std::string::npos) << says();
    passUntil(16 + ServiceBehaviour::playing().playSeconds + 0.5);
    EXPECT_NE(says().find("報酬を獲得しました"), std::string::npos) << says();
}

TEST_F(LiveGameTest, AStallIsNotPlayedAsGameTime) {
    start();
    passUntil(1.1);
    tapAt("StaIma", 1.1);  // the fade into the opening is under way
    passUntil(1.2);
    Ticks before = engine().now();
    game->advanceTo(31.2);  // the window was dragged for half a minute
    EXPECT_LE(engine().now() - before, kTicksPerSecond * 3 / 2);
    EXPECT_GT(engine().now() - before, 0);
}

TEST_F(LiveGameTest, PressesAreToldApartByTheirStamps) {
    struct Case {
        const char* what;
        double held;
        float drift;
        bool taps;
        bool takenBack = false;  // the system took the finger (a browser's pointercancel)
    } cases[] = {
        {"a quick press taps", 0.2, 0, true},
        {"a press held still taps nothing", 0.6, 0, false},
        {"a press that drifts a little taps", 0.2, PressTracker::kSlop / 2, true},
        {"a swipe taps nothing", 0.2, PressTracker::kSlop * 3, false},
        {"a press the system takes back taps nothing", 0.2, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        taps.clear();
        start();
        passUntil(1.1);
        int o = engine().findObject("StaIma");
        auto [x, y] = centreOf(engine(), o);
        game->press(x, y, 1.1);
        if (c.drift > 0) game->move(x + c.drift, y, 1.15);
        if (c.takenBack) game->cancel(1.15);
        game->release(1.1 + c.held);  // both reach the host in one late pass
        EXPECT_EQ(taps.size(), c.taps ? 1u : 0u);
    }
}

TEST_F(LiveGameTest, AHeldPressShowsThePlacesOnlyWhileHeld) {
    start();
    passUntil(1.1);
    game->press(750, 1250, 1.1);
    EXPECT_FALSE(game->revealing(1.3));
    EXPECT_LE(game->untilDue(1.3), PressTracker::kHoldSeconds - 0.2 + 1e-9);  // the window wakes for the hold
    EXPECT_TRUE(game->revealing(1.6));
    game->release(1.7);
    EXPECT_FALSE(game->revealing(1.7));
    EXPECT_TRUE(taps.empty());
}

TEST_F(LiveGameTest, ANoticeTakesTheTapThatDismissesIt) {
    start();
    passUntil(1.1);
    game->tell({"セーブデータについて", "the saved game could not be read"});
    game->tell({"セーブデータについて", "the saved game could not be read"});  // told once
    ASSERT_EQ(game->view().screen.kind, ServiceScreen::Kind::Notice);
    EXPECT_FALSE(game->revealing(1.1));
    tapAt("StaIma", 1.2);
    passUntil(1.3);
    EXPECT_FALSE(game->telling());
    EXPECT_TRUE(visible("StaIma")) << "the tap went through the notice to the game";
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_NE(taps[0].find("notice"), std::string::npos);
    tapAt("StaIma", 1.4);
    EXPECT_NE(taps.back().find("StaIma"), std::string::npos);
}

// A page loading what its title shows lets its clock run without the game.
TEST_F(LiveGameTest, TimeSkippedBeforePlayIsNoGameTime) {
    start();
    game->skipTo(50);
    EXPECT_EQ(engine().now(), 0);
    now = 50;
    passUntil(50.5);
    EXPECT_NEAR(double(engine().now()), 0.5 * kTicksPerSecond, kTicksPerSecond / 60.0);
}

TEST_F(LiveGameTest, NoGameTimePassesWhilePaused) {
    start();
    passUntil(1.1);
    tapAt("StaIma", 1.1);
    passUntil(1.2);
    game->setPaused(true, 1.2);
    Ticks before = engine().now();
    game->advanceTo(100);
    EXPECT_EQ(engine().now(), before);
    game->setPaused(false, 100);
    passUntil(100.2);
    EXPECT_FALSE(visible("SOpning"));
    passUntil(101.6);
    EXPECT_TRUE(visible("SOpning"));
}

// The camera as a finger meets it: a tap keeps a photo with a flash and the
// shutter, a long press opens the album, and while a timed chain runs or a
// screen lies over it the camera takes nothing and the game gets nothing.
TEST_F(LiveGameTest, TheCameraKeepsAPhotoOnlyWhenOffered) {
    start(true);
    MemoryPhotoStore photos;
    Album album(photos);
    int shutters = 0;
    game->keepPhotos(
        album,
        [] {
            ScreenPixels p;
            p.width = 3;
            p.height = 4;
            p.data.assign(12, 0x336699);
            return std::make_shared<const ScreenPixels>(std::move(p));
        },
        [&] { ++shutters; });
    passUntil(1.1);
    tapAt("ConIma", 1.1);
    passUntil(1.2);
    EXPECT_FALSE(game->cameraOffered()) << "the continue's fade is under way";
    passUntil(8);
    ASSERT_TRUE(game->cameraOffered());
    auto [x, y] = centreOf(engine(), engine().findObject("CameraButton"));
    std::uint64_t revision = engine().revision();
    game->press(x, y, 8);
    game->release(8.1);
    EXPECT_EQ(album.size(), 1u);
    EXPECT_EQ(shutters, 1);
    EXPECT_EQ(engine().revision(), revision) << "the game saw the camera's tap";
    EXPECT_EQ(game->view().screen.kind, ServiceScreen::Kind::Flash);
    EXPECT_GE(game->untilDue(8.1), 0) << "the window wakes to fade the flash";
    passUntil(8.5);
    EXPECT_EQ(game->view().screen.kind, ServiceScreen::Kind::None);

    game->press(x, y, 9);  // held: the album, not the places to tap
    passUntil(9.6);
    EXPECT_EQ(game->view().screen.kind, ServiceScreen::Kind::Album);
    game->release(9.7);
    EXPECT_EQ(album.size(), 1u);
    EXPECT_FALSE(game->cameraOffered());
    game->press(x, y, 10);  // the album lies over the camera: its close control is there
    game->release(10.1);
    EXPECT_EQ(album.size(), 1u);

    album.close();
    game->tell({"セーブデータについて", "a notice"});
    EXPECT_FALSE(game->cameraOffered());
    game->press(x, y, 11);
    game->release(11.1);
    EXPECT_EQ(album.size(), 1u);
    EXPECT_FALSE(game->telling()) << "the tap dismissed the notice instead";

    tapAt("MenuButton", 12);  // the menu's album button opens it too, and the menu waits beneath
    passUntil(13);
    EXPECT_FALSE(game->cameraOffered()) << "the menu covers the bar";
    auto [ax, ay] = centreOf(engine(), engine().findObject("MenuAlbum"));
    game->press(ax, ay, 13);
    game->release(13.1);
    EXPECT_EQ(game->view().screen.kind, ServiceScreen::Kind::Album);
    EXPECT_TRUE(visible("MenuG"));
}

// The continue asks for two interstitials, which arrive on their own a
// moment later. When the window wakes for that arrival just before a press
// becomes a hold, and its pass outlasts the moment, the hold is still to be
// seen to: the window must not go to sleep with the album unopened or the
// places to tap undrawn while the button is still down. The hold falls a few
// milliseconds after the arrival, in steps finer than a pass.
TEST_F(LiveGameTest, AHoldIsSeenToWhenAServiceWakesTheWindowJustBeforeIt) {
    const double passCost = 0.010;
    for (const Hold& c : kHolds)
        for (double after = 0.001; after < 3 * passCost; after += 0.002) {
            SCOPED_TRACE(std::string(c.what) + ", the hold " + std::to_string(after) + " s after the arrival");
            taps.clear();
            MemoryPhotoStore photos;
            Album album(photos);
            continueWith(album);
            // On until play is offered and the interstitials are on their way.
            while (now < 20 && !(game->cameraOffered() && session->simulator().untilNextEvent() > 0))
                passUntil(now + 1.0 / 60);
            ASSERT_TRUE(game->cameraOffered());
            double arrives = now + session->simulator().untilNextEvent();
            ASSERT_GT(arrives - now, PressTracker::kHoldSeconds) << "the interstitials came before a press could";

            double pressedAt = arrives - PressTracker::kHoldSeconds + after;
            passUntil(pressedAt);
            auto [x, y] = pointOf(c);
            std::size_t tapped = taps.size();
            game->press(x, y, pressedAt);
            bool revealed = windowPassesUntil(pressedAt + 2, passCost);
            ASSERT_LT(session->simulator().untilNextEvent(), 0) << "the interstitials did not arrive meanwhile";
            EXPECT_LT(now, pressedAt + 1) << "the window kept waking while the hold, seen to, went on";
            if (c.album)
                EXPECT_EQ(game->view().screen.kind, ServiceScreen::Kind::Album) << "the window slept at " << now;
            else
                EXPECT_TRUE(revealed) << "the window slept at " << now;
            game->release(now);
            ASSERT_EQ(taps.size(), tapped + (c.album ? 1 : 0)) << "a hold tapped something";
            if (c.album) {
                EXPECT_EQ(taps.back(), "tap 0 0: album");
            }
        }
}

// The window's clock and its wakes come in whole milliseconds, and in
// doubles a press stamped 6.554 s is not yet a hold at 7.004 s. A window that
// wakes for the hold at that millisecond and finds none must wake again for
// it, not sleep with the button down.
TEST_F(LiveGameTest, AHoldIsSeenToWhenTheWindowWakesOnItsMillisecondTooEarly) {
    for (const Hold& c : kHolds) {
        SCOPED_TRACE(c.what);
        MemoryPhotoStore photos;
        Album album(photos);
        continueWith(album);
        passUntil(8);
        ASSERT_TRUE(game->cameraOffered());
        // The first press stamp whose hold, to the millisecond, reads as not yet.
        const long holdMs = std::lround(PressTracker::kHoldSeconds * 1000);
        long ms = 8000;
        while (ms < 9000 && double(ms + holdMs) / 1000 - double(ms) / 1000 >= PressTracker::kHoldSeconds) ++ms;
        ASSERT_LT(ms, 9000);
        double pressedAt = double(ms) / 1000, holdAt = double(ms + holdMs) / 1000;
        passUntil(pressedAt);
        auto [x, y] = pointOf(c);
        game->press(x, y, pressedAt);
        now = holdAt;
        game->advanceTo(now);
        now += 0.001;
        bool revealed = windowPassesUntil(now + 1, 0.001);
        if (c.album)
            EXPECT_EQ(game->view().screen.kind, ServiceScreen::Kind::Album) << "the window slept at " << now;
        else
            EXPECT_TRUE(revealed) << "the window slept at " << now;
    }
}

}  // namespace
}  // namespace torii
