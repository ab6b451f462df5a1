// The game controller: owns the title, the story's stage objects, the
// progress flags, the help lock and the rewarded-video state. Its fields come
// from the lists below, each name written once; its steps come from the step
// families of game/item_steps.h.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <span>
#include <string>

#include "stage/component.h"
#include "stage/game_state.h"
#include "stage/services.h"

namespace torii::game {

// Stage objects of the shell, the covers, the inventory slots, the lock
// holders and the story's own markers. Each is assigned from the scene object
// of the same name unless the scene says otherwise.
// clang-format off
#define TORII_ITEM_OBJECTS(X) \
    X(panelWalls) \
    X(Title) X(EscapeR) X(Anohimi) X(StaIma) X(ConIma) X(Saisyo) X(SOpning) X(OpOne) X(OpTwo) X(OpThree) \
    X(WhiteOp) X(White) X(BlackA) \
    X(OpBGM) X(EndBGM) \
    X(EndZezi) X(Succes) X(Congra) X(ReviewG) X(BackG) \
    X(MenuG) X(SoundB) X(HomeB) \
    X(Hint) X(HintA) X(AnwserB) X(NoVideo) \
    X(InterstiAd) X(AdBanner) \
    X(BlackOne) X(BlackTwo) X(BlackThree) X(BlackFour) X(BlackFive)

// The inert twin and the working lock of each lock the story swaps in.
#define TORII_LOCK_HOLDERS(X) \
    X(KasaQF) X(KasaQ) X(MusuQF) X(MusuQ) X(KomeQF) X(KomeQ) X(TeruQF) X(TeruQ) \
    X(TanQF) X(TanQ) X(HataQF) X(HataQ) X(DaruQF) X(DaruQ) X(SuzuQF) X(SuzuQ)

#define TORII_STORY_OBJECTS(X) \
    X(Sikaku) X(Sankaku) X(Maru) X(LU) X(LD) X(RU) X(RD) X(FrogTanD) X(KoyaInD) X(SuzuR) X(SuzuL) X(TanZiD) \
    X(KDoorA) X(SuiOp) X(SeimaiB) X(SeimaiBF)

// One group per item, in catalogue order: its own objects, the objects of the
// places and scenes that belong to it, then its flags. O is a stage object,
// B a flag.
#define TORII_ITEM_FAMILY(O, B) \
    O(YumiI) O(YumiL) O(YumiS) O(YumiDis) B(doesHaveYumi) B(doesHaveYumiS) \
    O(YaI) O(YaL) O(YaS) O(YaDis) B(doesHaveYa) B(doesHaveYaS) \
    O(YumiKI) O(YumiKS) O(YumiKDis) O(YaA) O(YaOn) O(HasaOp) B(doesHaveYumiK) B(doesHaveYumiKS) B(doesHaveYumiKOn) \
    O(HasaI) O(HasaL) O(HasaS) O(HasaDis) B(doesHaveHasa) B(doesHaveHasaS) \
    O(KasaI) O(KasaL) O(KasaS) O(KasaDis) O(KasaN) O(KasaKaku) B(doesHaveKasa) B(doesHaveKasaS) \
    O(KasaKI) O(KasaKS) O(KasaKDis) O(KasaKN) O(KasaKKaku) O(ZizoKasa) O(ZizoKasaKoya) O(KoyaDoor) O(ZizimenD) O(OTutiD) B(doesHaveKasaK) B(doesHaveKasaKS) B(doesHaveKasaKOn) \
    O(DriverI) O(DriverL) O(DriverS) O(DriverDis) O(DriverOn) O(FlowerD) O(BentiD) B(doesHaveDriver) B(doesHaveDriverS) B(doesHaveDriverOn) \
    O(FlowerI) O(FlowerL) O(FlowerS) O(FlowerDis) O(FlowerOn) O(ZinDoor) O(FlowerKan) O(RightFlowerE) O(ZinDoorD) O(FDonwD) B(doesHaveFlower) B(doesHaveFlowerS) B(doesHaveFlowerOn) \
    O(CardI) O(CardL) O(CardS) O(CardDis) O(CardOn) O(RyukuOp) B(doesHaveCard) B(doesHaveCardS) B(doesHaveCardOn) \
    O(OmaI) O(OmaL) O(OmaS) O(OmaDis) O(OmaN) O(OmaKaku) O(OmaOn) O(MarutaSu) O(RightKanF) O(RightKan) O(Tesyaku) O(TesyakuFD) O(TesyakuD) B(doesHaveOma) B(doesHaveOmaS) B(doesHaveOmaOn) \
    O(MatchI) O(MatchL) O(MatchS) O(MatchDis) O(MatchOn) O(FireMaki) O(TakiFire) B(doesHaveMatch) B(doesHaveMatchS) B(doesHaveMatchOn) \
    O(NuruI) O(NuruL) O(NuruS) O(NuruDis) B(doesHaveNuru) B(doesHaveNuruS) \
    O(TuI) O(TuS) O(TuDis) O(TuOn) O(MKeyEmp) B(doesHaveTu) B(doesHaveTuS) B(doesHaveTuOn) \
    O(MKeyI) O(MKeyS) O(MKeyDis) O(MKeyOn) O(MKeyR) O(OmiOp) O(OmikuziyaD) O(OmikuziD) B(doesHaveMKey) B(doesHaveMKeyS) B(doesHaveMKeyOn) \
    O(TuriI) O(TuriL) O(TuriS) O(TuriDis) B(doesHaveTuri) B(doesHaveTuriS) \
    O(ItaI) O(ItaL) O(ItaS) O(ItaDis) B(doesHaveIta) B(doesHaveItaS) \
    O(HammerI) O(HammerL) O(HammerS) O(HammerDis) B(doesHaveHammer) B(doesHaveHammerS) \
    O(HasiI) O(HasiS) O(HasiDis) O(HasiOn) O(TreeDoor) O(TreeDoorOp) O(BackHasi) O(GTHasi) B(doesHaveHasi) B(doesHaveHasiS) B(doesHaveHasiOn) \
    O(ZouI) O(ZouL) O(ZouS) O(ZouDis) O(ZouOn) O(DaruKan) O(FrontKan) B(doesHaveZou) B(doesHaveZouS) B(doesHaveZouOn) \
    O(OKeyI) O(OKeyL) O(OKeyS) O(OKeyDis) B(doesHaveOKey) B(doesHaveOKeyS) \
    O(TKeyI) O(TKeyS) O(TKeyDis) O(TKeyOn) O(TKeyR) O(TDoorOp) O(LeftKan) O(TDoorD) O(LDown) B(doesHaveTKey) B(doesHaveTKeyS) B(doesHaveTKeyOn) \
    O(ScopI) O(ScopL) O(ScopS) O(ScopDis) O(ScopOn) B(doesHaveScop) B(doesHaveScopS) B(doesHaveScopOn) \
    O(MiI) O(MiL) O(MiS) O(MiDis) B(doesHaveMi) B(doesHaveMiS) \
    O(TuriMI) O(TuriMS) O(TuriMDis) O(TuriMOn) O(FishEmp) B(doesHaveTuriM) B(doesHaveTuriMS) B(doesHaveTuriMOn) \
    O(FishI) O(FishS) O(FishDis) B(doesHaveFish) B(doesHaveFishS) B(doesHaveFishOn) \
    O(YFishI) O(YFishS) O(YFishDis) O(YFishOn) O(YFishKan) O(YFishEmp) O(YFishOku) O(YFishZ) O(GoZ) O(DenZ) B(doesHaveYFish) B(doesHaveYFishS) B(doesHaveYFishOn) \
    O(GoI) O(GoS) O(GoDis) O(GoOn) O(GoEmp) O(CDoorOp) O(BackKan) B(doesHaveGo) B(doesHaveGoS) B(doesHaveGoOn) \
    O(DenI) O(DenS) O(DenDis) O(DenOn) O(SuzuOp) O(DenBF) O(DenB) O(SaisenOp) O(SaisenKan) B(doesHaveDen) B(doesHaveDenS) B(doesHaveDenOn)

// Progress that belongs to no single item.
#define TORII_PROGRESS_MARKERS(X) X(doesHaveSaisyo) X(doesHaveConSta) X(doesHaveSyakue) X(doesHaveSuzu)

// The hint panels' text boxes.
#define TORII_ITEM_TEXTS(X) X(text) X(textA)

// Every cue plays on the controller's own audio source. Two are the bar's own:
// se29 when a tap on an item's view combines nothing, se30 when an item is put back.
#define TORII_ITEM_CLIPS(X) X(se) X(se1) X(se2) X(se3) X(se4) X(se5) X(se6) X(se7) X(se8) X(se9) X(se10) X(se11) X(se12) X(se13) X(se14) X(se15) X(se16) X(se17) X(se18) X(se19) X(se20) X(se21) X(se22) X(se23) X(se24) X(se25) X(se26) X(se27) X(se28) \
    X(se29) X(se30)
// clang-format on

// A step family adds the steps of one part of the game to the controller's
// type (game/item_steps.h).
using StepFamily = void (*)(std::vector<StepInfo>&);

class Item final : public Component, public VideoListener {
public:
    static constexpr std::string_view kTypeName = "Item";
    // The controller's fields, and the steps that each family adds, in order.
    // The parts of the game above this folder bring their own families, so the
    // list lives where all of them are known (registry/components.cpp).
    static ComponentType type(std::span<const StepFamily> families);

#define TORII_OBJECT(name) StageObject name;
#define TORII_FLAG(name) bool name = false;
    TORII_ITEM_OBJECTS(TORII_OBJECT)
#define TORII_TEXT(name) TextBox name;
    TORII_ITEM_TEXTS(TORII_TEXT)
#undef TORII_TEXT
#define TORII_CLIP(name) SoundClip name;
    TORII_ITEM_CLIPS(TORII_CLIP)
#undef TORII_CLIP
    TORII_ITEM_FAMILY(TORII_OBJECT, TORII_FLAG)
    TORII_PROGRESS_MARKERS(TORII_FLAG)
    TORII_LOCK_HOLDERS(TORII_OBJECT)
    TORII_STORY_OBJECTS(TORII_OBJECT)
#undef TORII_OBJECT
#undef TORII_FLAG

    int i = 0;  // help lock: 1 while the hint of the present stage is unlocked
    // Progress moves the game to a new stage, whose hint is behind the video
    // again; a watched video unlocks it.
    void lockHelpAgain() { i = 0; }
    void unlockHelp() { i = 1; }
    bool helpUnlocked() const { return i == 1; }
    std::string gameId;
    std::string myPlacementId;
    // Before the ads, so that they outlive them: an ad released while its
    // reward is delivered waits for the delivery, which sets it.
    SharedValue<bool> isRewarded{false};  // set by the ad network's thread, consumed by serviceEvents()
    SharedValue<bool> showFailed{false};  // the rewarded ad could not be shown; the same way
    ServiceHandle<RewardedAd> rewardedAd;
    ServiceHandle<RewardedAd> closedAd;  // the ad just replaced, released by the next frame, not in its own event

    void created() override;
    void started() override;
    void serviceEvents() override;
    void destroyed() override;
    // For the solver: the saved flags and the one unsaved step of the story,
    // and the step the help points to (help_ads/hints.cpp).
    void progress(std::vector<std::pair<std::string_view, bool>>& out) const override;
    std::string_view hintedProgress() const override;
    bool atRest() const override;  // no item selected (items/inventory.cpp)
    bool heldSteps(std::vector<std::string_view>& out) const override;
    std::string inconsistency() const override;  // the bar's slots (items/inventory.cpp)
    // The slot each item of the catalogue sits in while it is in the bar, 0
    // for its own slot of the catalogue (items/inventory.cpp).
    std::array<int, 28> slotNow{};
    // Puts every item shown in the bar into a slot, its own when it is free,
    // else the first free one, and the backdrops under the filled slots.
    void repackSlots();

    // Title and new game.
    void PushButtonGStartS();
    void PushButtonSaku();
    bool hasSavedProgress();  // a key the new game's delete would remove is stored

    // Called by the water-wheel lock when it is solved, and at the end of its
    // scene; called by the bell lock when it is solved.
    void SyakueOn();
    void TuGet();
    void SuzuOn();

    // Rewarded video.
    void RequestRewardAd();
    void CreateAndLoadRewardedAd();
    void UserChoseToWatchAd();
    void ShowRewardedVideo();
    void ShowRewardResult();
    void RewardedAdNotShown();
    void offerWithoutAd();
    void NoVideoOff();
    void HandleRewardedAdLoaded();
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(std::string_view message);
    void HandleUserEarnedReward(const RewardedAd::Reward& reward);
    void HandleRewardedAdClosed();

    // The video service's listener.
    void OnVideoAdReady(std::string_view placement) override;
    void OnVideoAdDidError(std::string_view message) override;
    void OnVideoAdDidStart(std::string_view placement) override;
    void OnVideoAdDidFinish(std::string_view placement, ShowResult result) override;
};

}  // namespace torii::game
