// The words of the screens over the game (our services', the album's, the
// notices') come from the scene's tables: in every language each screen says
// no key of its own, English says no Japanese, and every word fits where it
// is drawn.
#include <gtest/gtest.h>

#include <memory>

#include "engine/memory_store.h"
#include "engine/scene_check.h"
#include "hosts/common/album.h"
#include "hosts/common/notice.h"
#include "hosts/common/photo_files.h"
#include "hosts/common/session.h"
#include "render/screen.h"

namespace torii {
namespace {

using Shown = std::vector<std::pair<std::string, ServiceView>>;

// Every screen of our services as a player meets them, saying WORDS.
Shown serviceScreens(const Words* words) {
    Shown out;
    ManualVideoService video;
    ManualAdNetwork ads;
    ManualReviewService review;
    ServiceSimulator sim{video, ads, review};
    sim.setBehaviour(ServiceBehaviour::playing());
    sim.setWords(words);
    // Runs the clock in steps of 0.1 and then lets the network settle. The small margin absorbs
    // rounding: ten additions of 0.1 come to just under 1, so without it a call for 1 second would
    // take eleven steps instead of ten.
    auto seconds = [&](double s) {
        for (double t = 0; t < s - 1e-9; t += 0.1) sim.advance(0.1);
        sim.waitForTheNetwork();
    };
    auto banner = ads.createBanner("unit", BannerView::Position::Bottom);
    banner->load();
    banner->show();
    auto rewarded = ads.createRewardedAd("unit");
    RewardedAd::Events events;
    events.loaded = events.opening = events.closed = [] {};
    events.failedToShow = [](std::string_view) {};
    events.earnedReward = [](const RewardedAd::Reward&) {};
    rewarded->subscribe(std::move(events));
    rewarded->load();
    auto interstitial = ads.createInterstitial("unit");
    interstitial->subscribe({});
    interstitial->load();
    // One wait serves both ads asked to load above, so each can be shown further down without a
    // wait of its own.
    seconds(2);
    // The banner's entry has to stay first in the list: the Japanese test finds it by
    // screens.front(), not by its name.
    out.push_back({"the banner", sim.view()});
    rewarded->show();
    // Taken before the clock moves again, so the countdown still stands at its full 5 seconds, the
    // number the Japanese test expects in the words.
    out.push_back({"a rewarded ad playing", sim.view()});
    // One step more than the 5 seconds the countdown asks for, so the ad has surely played to its
    // end when the next view is taken.
    seconds(5.1);
    out.push_back({"a rewarded ad played", sim.view()});
    sim.press("close");
    interstitial->show();
    out.push_back({"an interstitial", sim.view()});
    sim.press("close");
    video.show("rewardedVideo");
    seconds(0.2);
    out.push_back({"a video playing", sim.view()});
    seconds(5);
    out.push_back({"a video played", sim.view()});
    sim.press("close");
    auto manager = review.createManager();
    auto request = manager->requestReviewFlow();
    seconds(0.6);
    // Held in a variable so that what the launch returns lives until the function ends, while the
    // stars and the send button are pressed.
    auto launch = manager->launchReviewFlow(*request);
    out.push_back({"the review dialog", sim.view()});
    sim.press("star4");
    out.push_back({"the review dialog, stars chosen", sim.view()});
    sim.press("send");
    out.push_back({"the review dialog's thanks", sim.view()});
    return out;
}

// Wraps a bare screen in a view, so that album and notice screens pass through the same checks as
// the services'. The banner's fields keep their defaults.
ServiceView over(ServiceScreen screen) {
    ServiceView v;
    v.screen = std::move(screen);
    return v;
}

// The album's page empty and with photos, one photo, and the question of a
// full album.
Shown albumScreens(const Words* words) {
    Shown out;
    MemoryPhotoStore store;
    Album album(store);
    album.open();
    out.push_back({"the album, empty", over(album.screen(words))});
    // Makes a new picture at each call, 4 by 4, with one value for each of its 16 pixels.
    auto pixels = [] { return ScreenPixels{4, 4, std::vector<std::uint32_t>(16, 0x336699)}; };
    for (std::size_t n = 0; n < Album::kMaxPhotos; ++n) album.take(pixels());
    // The photos just taken are written out before the album is opened again, so the page shows
    // them all.
    album.writePending();
    album.open();
    out.push_back({"the album, full", over(album.screen(words))});
    album.press("photo1");
    out.push_back({"a photo", over(album.screen(words))});
    album.close();
    // One photo more than kMaxPhotos: with 12 kept, the thirteenth brings up the question instead
    // of a page.
    album.take(pixels());
    out.push_back({"the question of a full album", over(album.screen(words))});
    return out;
}

// The scene is loaded once for the whole suite and shared as const, while each call of everyScreen
// starts a session and a store of its own, so no language's run leaves anything behind for the
// next.
class ScreenWords : public ::testing::Test {
protected:
    static void SetUpTestSuite() { scene_ = loadOrThrow(TORII_SOURCE_DIR "/content/temple"); }
    static void TearDownTestSuite() { scene_.reset(); }

    // Every screen, in LANGUAGE.
    Shown everyScreen(const std::string& language) {
        MemoryStore store;
        Session session(scene_, store, {});
        // The language is chosen before the engine builds, and the words handed to the screens are
        // fetched only after both.
        EXPECT_TRUE(session.engine().setLanguage(language));
        session.engine().build();
        const Words* words = session.engine().texts();
        Shown all = serviceScreens(words);
        for (auto& s : albumScreens(words)) all.push_back(std::move(s));
        // The longest detail a notice carries: the save's folder named twice.
        const std::string detail =
            "the saved game /home/player/.local/share/torii/save.txt is damaged: its line 12 is not key=true or "
            "key=false. It is kept as /home/player/.local/share/torii/save.txt.bad.2 and the game starts with no "
            "saved progress.";
        // Each heading doubles as its entry's name, which is how the Japanese test finds a notice.
        // The two keys left out are no headings; the second serves as a detail just below.
        // Wrapping in std::string compares the characters, where two plain pointers would compare
        // addresses.
        for (const char* heading : notices::kAll)
            if (std::string(heading) != notices::kClose && std::string(heading) != notices::kSetAside)
                all.push_back({heading, over(noticeScreen({heading, detail}, session.engine()))});
        all.push_back({"the web's notice of a save set aside",
                       over(noticeScreen({notices::kUnreadable, notices::kSetAside}, session.engine()))});
        return all;
    }

    static std::shared_ptr<const SceneDesc> scene_;
};
std::shared_ptr<const SceneDesc> ScreenWords::scene_;

// What the screen over the game says: its labels, then its controls' labels.
std::vector<std::string> screenWords(const ServiceView& v) {
    // The order matters, since the Japanese test compares whole lists: labels in the screen's
    // order, then controls in theirs. A line break inside a label is kept as it is.
    std::vector<std::string> out;
    for (const ServiceLabel& l : v.screen.labels) out.push_back(l.text);
    for (const ServiceControl& c : v.screen.controls) out.push_back(c.label);
    return out;
}
// And the banner's words with them.
std::vector<std::string> wordsOf(const ServiceView& v) {
    std::vector<std::string> out = screenWords(v);
    // The banner's words lie outside the screen, so a view with only a banner would otherwise seem
    // to say nothing.
    if (v.bannerTop || v.bannerBottom) out.insert(out.end(), {v.bannerText, v.bannerChip});
    return out;
}

TEST_F(ScreenWords, EveryScreenSaysItsWordsInEveryLanguageAndTheyFit) {
    for (const Language& language : scene_->languages) {
        Shown screens = everyScreen(language.code);
        for (const auto& [what, view] : screens) {
            SCOPED_TRACE(language.code + ", " + what);
            // Without this a screen that says nothing would pass, as the loop below would have no
            // word to check.
            EXPECT_FALSE(wordsOf(view).empty());
            for (const std::string& word : wordsOf(view)) {
                // A key the tables lack is shown as itself.
                for (const char* stem : {"service.", "album.", "notice.", "{"})
                    EXPECT_EQ(word.find(stem), std::string::npos) << word;
                if (language.code != "ja") {
                    EXPECT_FALSE(hasJapanese(word)) << word;
                }
            }
            // Each text returned describes one misfit. ADD_FAILURE does not stop the test, so one
            // run names the misfits of all languages and screens.
            for (const std::string& wrong : overflowingWords(view)) ADD_FAILURE() << wrong;
        }
    }
}

// Japanese is the game's own: its screens say what they always said.
TEST_F(ScreenWords, TheJapaneseScreensSayWhatTheyAlwaysSaid) {
    Shown screens = everyScreen("ja");
    // Looks a screen up by the name it was listed under and leaves the banner's words out. A name
    // that is not in the list gives an empty list, so a renamed screen fails the comparisons
    // instead of slipping through.
    auto says = [&](const std::string& what) {
        for (const auto& [name, view] : screens)
            if (name == what) return screenWords(view);
        return std::vector<std::string>{};
    };
    using Words = std::vector<std::string>;
    EXPECT_EQ(wordsOf(screens.front().second), (Words{"茶屋 こもれび ― 季節の和菓子と抹茶", "広告"}));
    EXPECT_EQ(says("a rewarded ad playing"), (Words{"広告", "大吉", "おみくじ日和", "今日の運勢を、境内の小さな社で。",
                                                    "あと 5 秒で報酬を獲得", "最後まで見るとヒントが開きます", "×"}));
    // Pressing the fourth star changes no label: all five still read the same, so the choice
    // cannot be seen in these words.
    EXPECT_EQ(says("the review dialog, stars chosen"),
              (Words{"torii を評価", "楽しんでいただけましたか？\n星をタップして評価してください。", "★", "★", "★", "★",
                     "★", "後で", "送信"}));
    // The count is the photos held over the album's limit, so changing kMaxPhotos changes this
    // text. The photos themselves add no words.
    EXPECT_EQ(says("the album, full"), (Words{"アルバム", "12 / 12 枚", "閉じる"}));
    EXPECT_EQ(says("the question of a full album"),
              (Words{"アルバムがいっぱいです", "いちばん古い写真と入れ替えますか？", "入れ替える", "やめる"}));
    EXPECT_EQ(says("notice.photoNotKept").front(), "写真を保存できませんでした");
}

// The measure itself: words too wide for a control, or wrapped into the
// words below, are named.
TEST(OverflowingWords, WordsTooWideOrOverlappingAreNamed) {
    ServiceView v;
    v.screen.kind = ServiceScreen::Kind::Notice;
    v.screen.labels.push_back({"fits", 100, 100, 600, 40, 0, false, true});
    EXPECT_TRUE(overflowingWords(v).empty());
    // A single word of 28 letters in a box 200 wide has no space to break at. Its box ends at 300
    // + 60 = 360, above the label at 400, so only measuring the wrapped ink, not the boxes, finds
    // the clash.
    v.screen.labels.push_back({"Antidisestablishmentarianism", 100, 300, 200, 60, 0, true, true});
    // Starts at 110, inside the first label's 100 to 140, so these two collide.
    v.screen.labels.push_back({"two lines\nof words", 100, 110, 600, 40, 0, false, true});
    v.screen.labels.push_back({"below", 100, 400, 600, 40, 0, false, true});  // the long word wraps into it
    v.screen.controls.push_back({"close", "A label far too long for it", 100, 1000, 200, 100, 0, 0});
    std::vector<std::string> wrong = overflowingWords(v);
    // Exactly three: one control and two pairs of labels, each pair named once. The checks below
    // rely on that order, controls first, and the assertion stops the test before a shorter list
    // is indexed.
    ASSERT_EQ(wrong.size(), 3u) << ::testing::PrintToString(wrong);
    EXPECT_NE(wrong[0].find("the control close's 'A label far too long for it' does not fit"), std::string::npos);
    EXPECT_NE(wrong[1].find("'fits' (its ink y"), std::string::npos);
    // The label's line break is told as a space, which keeps each message on one line.
    EXPECT_NE(wrong[1].find("runs into 'two lines of words'"), std::string::npos);
    EXPECT_NE(wrong[2].find("'Antidisestablishmentarianism' (its ink y"), std::string::npos);
    EXPECT_NE(wrong[2].find("runs into 'below'"), std::string::npos);
}

}  // namespace
}  // namespace torii
