// The controller's life cycle, its field and step tables, the restore steps
// and the rewarded-video state.
#include "game/item.h"

#include <sstream>

#include "game/timed_steps.h"
#include "walls/walls.h"

namespace torii::game {

namespace {

struct Flag {
    std::string_view key;          // also the flag's name
    std::string_view restoreStep;  // "Load" + suffix
    bool Item::*member;
    bool deletedByNewGame;
    bool clearedAtStart;
};

constexpr Flag kFlags[] = {
#define TORII_ROW(suffix, deletedByNewGame, clearedAtStart) \
    {"doesHave" #suffix, "Load" #suffix, &Item::doesHave##suffix, deletedByNewGame, clearedAtStart},
    TORII_SAVED_KEYS(TORII_ROW)
#undef TORII_ROW
};

// Every timed table, so that one step index reaches any row.
const std::vector<const TimedStep*>& timedRows() {
    static const std::vector<const TimedStep*> rows = [] {
        std::vector<const TimedStep*> all;
        for (const TimedStep& r : titleSteps()) all.push_back(&r);
        return all;
    }();
    return rows;
}

}  // namespace

void Item::created() {
    gameId = stage().services().settings.videoGameId;
    myPlacementId = "rewardedVideo";
}

void Item::started() {
    schedule("TiOp", 1.0);
    VideoService& video = stage().services().video;
    video.addListener(*this);
    video.initialize(gameId);
    RequestRewardAd();
    for (const Flag& f : kFlags)
        if (f.clearedAtStart) this->*f.member = false;
}

void Item::frame() {
    if (isRewarded.exchange(false)) ShowRewardResult();
}

void Item::destroyed() { stage().services().video.removeListener(*this); }

void Item::RequestRewardAd() {
    rewardedAd = stage().services().ads.createRewardedAd(stage().services().settings.rewardedAdUnit);
    RewardedAd::Events events;
    events.loaded = [this] { HandleRewardedAdLoaded(); };
    events.opening = [this] { HandleRewardedAdOpening(); };
    events.failedToShow = [this](std::string_view message) { HandleRewardedAdFailedToShow(message); };
    events.earnedReward = [this](const RewardedAd::Reward& reward) { HandleUserEarnedReward(reward); };
    events.closed = [this] { HandleRewardedAdClosed(); };
    rewardedAd->subscribe(std::move(events));
    rewardedAd->load();
}

void Item::ShowRewardResult() {
    i = 1;
    show(Hint);
    hide(HintA);
}

void Item::HandleRewardedAdLoaded() { stage().debugLine("HandleRewardedAdLoaded event received"); }
void Item::HandleRewardedAdOpening() { stage().debugLine("HandleRewardedAdOpening event received"); }
void Item::HandleRewardedAdFailedToShow(std::string_view message) {
    stage().debugLine("HandleRewardedAdFailedToShow event received with message: " + std::string(message));
}
void Item::HandleUserEarnedReward(const RewardedAd::Reward& reward) {
    std::ostringstream line;
    line << "HandleRewardedAdRewarded event received for " << reward.amount << " " << reward.type;
    stage().debugLine(line.str());
    isRewarded = true;
}
void Item::HandleRewardedAdClosed() { stage().debugLine("HandleRewardedAdClosed event received"); }

void Item::OnVideoAdReady(std::string_view) {}
void Item::OnVideoAdDidError(std::string_view) {}
void Item::OnVideoAdDidStart(std::string_view) {}
void Item::OnVideoAdDidFinish(std::string_view, ShowResult result) {
    if (result == ShowResult::Failed) stage().debugWarning("The ad did not finish due to an error.");
}

// Copies one stored key into its flag; a key that is not stored leaves it.
void Item::restoreStep(Component& self, std::size_t key) {
    auto& item = static_cast<Item&>(self);
    const Flag& f = kFlags[key];
    if (item.stage().store().keyExists(f.key)) item.*f.member = item.stage().store().load(f.key);
}

// Deletes the saved game; "doesHaveSaisyo" stays, so the next new game asks again.
void Item::PushButtonSaku() {
    for (const Flag& f : kFlags)
        if (f.deletedByNewGame) stage().store().deleteKey(f.key);
}

void Item::displayWall(Component& self, std::size_t wall) {
    auto& item = static_cast<Item&>(self);
    const walls::Wall& w = walls::kWalls[wall];
    item.stage().setPanelPosition(item.panelWalls, static_cast<float>(w.x), static_cast<float>(w.y));
}

void Item::timedStep(Component& self, std::size_t row) {
    auto& item = static_cast<Item&>(self);
    const TimedStep& r = *timedRows()[row];
    for (const Change& c : r.changes)
        if (c.object) item.stage().setShown(item.*c.object, c.show);
    if (!r.next.empty()) item.schedule(r.next, r.after);
    if (r.cue) item.cue(item.*r.cue);
}

ComponentType Item::type() {
    std::vector<FieldInfo> fields;
#define TORII_FIELD(name) fields.push_back(field<&Item::name>(#name));
    TORII_ITEM_OBJECTS(TORII_FIELD)
    TORII_ITEM_CLIPS(TORII_FIELD)
#undef TORII_FIELD
#define TORII_FIELD(suffix, deletedByNewGame, clearedAtStart) \
    fields.push_back(field<&Item::doesHave##suffix>("doesHave" #suffix));
    TORII_SAVED_KEYS(TORII_FIELD)
#undef TORII_FIELD
    fields.push_back(field<&Item::i>("i"));
    fields.push_back(field<&Item::gameId>("gameId"));
    fields.push_back(field<&Item::myPlacementId>("myPlacementId"));

    std::vector<StepInfo> steps = {
        step<&Item::PushButtonGStartS>("PushButtonGStartS"),
        step<&Item::PushButtonSaku>("PushButtonSaku"),
        step<&Item::RequestRewardAd>("RequestRewardAd"),
        step<&Item::ShowRewardResult>("ShowRewardResult"),
    };
    for (std::size_t k = 0; k < std::size(kFlags); ++k) steps.push_back({kFlags[k].restoreStep, &Item::restoreStep, k});
    for (const walls::StoryMove& m : walls::kStoryMoves)
        if (m.component == kTypeName)
            steps.push_back({m.operation, &Item::displayWall, static_cast<std::size_t>(m.wall)});
    for (std::size_t r = 0; r < timedRows().size(); ++r) steps.push_back({timedRows()[r]->step, &Item::timedStep, r});
    return ComponentType(
        kTypeName, [] { return std::make_unique<Item>(); }, std::move(fields), std::move(steps));
}

}  // namespace torii::game
