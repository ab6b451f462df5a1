// The game controller: owns the title, the story's stage objects, the
// progress flags, the help lock and the rewarded-video state.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "game/saved_keys.h"
#include "stage/component.h"
#include "stage/services.h"

namespace torii::game {

// Stage objects the controller holds; each is assigned from the scene object
// of the same name unless the scene says otherwise.
// clang-format off
#define TORII_ITEM_OBJECTS(X) \
    X(panelWalls) \
    X(Title) X(EscapeR) X(Anohimi) X(StaIma) X(ConIma) X(Saisyo) X(SOpning) X(OpOne) X(OpTwo) X(OpThree) \
    X(WhiteOp) X(InterstiAd) X(AdBanner) \
    X(Hint) X(HintA)

#define TORII_ITEM_CLIPS(X) X(se13)
// clang-format on

class Item final : public Component, public VideoListener {
public:
    static constexpr std::string_view kTypeName = "Item";
    static ComponentType type();

#define TORII_MEMBER(name) StageObject name;
    TORII_ITEM_OBJECTS(TORII_MEMBER)
#undef TORII_MEMBER
#define TORII_MEMBER(name) SoundClip name;
    TORII_ITEM_CLIPS(TORII_MEMBER)
#undef TORII_MEMBER
#define TORII_MEMBER(suffix, deletedByNewGame, clearedAtStart) bool doesHave##suffix = false;
    TORII_SAVED_KEYS(TORII_MEMBER)
#undef TORII_MEMBER

    int i = 0;  // help lock: 1 while the hint of the present stage is unlocked
    std::string gameId;
    std::string myPlacementId;
    std::unique_ptr<RewardedAd> rewardedAd;
    std::atomic<bool> isRewarded{false};  // set by the ad network's thread, consumed by frame()

    void created() override;
    void started() override;
    void frame() override;
    void destroyed() override;

    // Title and new game.
    void PushButtonGStartS();
    void PushButtonSaku();

    // Rewarded video.
    void RequestRewardAd();
    void ShowRewardResult();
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

private:
    static void restoreStep(Component& self, std::size_t key);
    static void displayWall(Component& self, std::size_t wall);
    static void timedStep(Component& self, std::size_t row);
};

}  // namespace torii::game
