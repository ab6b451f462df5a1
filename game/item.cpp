// The controller's life cycle and its type: the fields from the lists of
// game/item.h, the steps from the step families it is given.
#include "game/item.h"

#include <set>

#include "game/item_steps.h"
#include "walls/show_wall.h"
#include "walls/walls.h"

namespace torii::game {

namespace {

// The flags that starting the controller leaves as they were created.
constexpr bool Item::*kKeptAtStart[] = {&Item::doesHaveTKeyOn, &Item::doesHaveFishOn, &Item::doesHaveSyakue};

// Built from the lists that declare the members, with stage objects expanding to nothing, so a
// flag added to either list is also cleared by started() without an edit here.
constexpr bool Item::*kFlags[] = {
#define TORII_FLAG(name) &Item::name,
#define TORII_SKIP(name)
    TORII_ITEM_FAMILY(TORII_SKIP, TORII_FLAG) TORII_PROGRESS_MARKERS(TORII_FLAG)
#undef TORII_FLAG
#undef TORII_SKIP
};

// The wall number arrives as the step's index, put there by addStoryMoveSteps().
void storyMove(Component& self, std::size_t wall) {
    auto& item = static_cast<Item&>(self);
    walls::showWall(item.stage(), item.panelWalls, static_cast<int>(wall));
}

}  // namespace

// A set never moves its elements, so views handed out earlier stay valid as names are added; a
// repeated name gets the view of the first copy.
std::string_view keepName(std::string name) {
    static std::set<std::string, std::less<>> names;
    return *names.insert(std::move(name)).first;
}

void addStoryMoveSteps(StepList& steps) {
    for (const walls::StoryMove& m : walls::kStoryMoves)
        if (m.component == Item::kTypeName)
            steps.push_back({m.operation, &storyMove, static_cast<std::size_t>(m.wall)});
}

void Item::created() {
    gameId = stage().services().settings.videoGameId;
    myPlacementId = "rewardedVideo";
}

// The listener is added before initialize(), so an event raised during that call still reaches it.
// The loop clears every flag outside kKeptAtStart, so saved progress must be restored after this
// has run.
void Item::started() {
    schedule("TiOp", 1.0);
    VideoService& video = stage().services().video;
    video.addListener(*this);
    video.initialize(gameId);
    RequestRewardAd();
    for (bool Item::*flag : kFlags)
        if (std::find(std::begin(kKeptAtStart), std::end(kKeptAtStart), flag) == std::end(kKeptAtStart))
            this->*flag = false;
}

// exchange() reads and clears in one step, so a value set by another thread is not lost between
// the two; several sets before one call count once.
void Item::serviceEvents() {
    closedAd.reset();
    if (isRewarded.exchange(false)) ShowRewardResult();
    if (showFailed.exchange(false)) RewardedAdNotShown();
}

// Undoes the addListener() of started(), so the service keeps no reference to a destroyed
// controller.
void Item::destroyed() { stage().services().video.removeListener(*this); }

// Each field's name is the member's own spelling, so renaming a member also renames its field.
ComponentType Item::type(std::span<const StepFamily> families) {
    std::vector<FieldInfo> fields;
#define TORII_FIELD(name) fields.push_back(field<&Item::name>(#name));
    TORII_ITEM_OBJECTS(TORII_FIELD)
    TORII_ITEM_TEXTS(TORII_FIELD)
    TORII_ITEM_CLIPS(TORII_FIELD)
    TORII_ITEM_FAMILY(TORII_FIELD, TORII_FIELD)
    TORII_PROGRESS_MARKERS(TORII_FIELD)
    TORII_LOCK_HOLDERS(TORII_FIELD)
    TORII_STORY_OBJECTS(TORII_FIELD)
#undef TORII_FIELD
    fields.push_back(field<&Item::i>("i"));
    fields.push_back(field<&Item::gameId>("gameId"));
    fields.push_back(field<&Item::myPlacementId>("myPlacementId"));

    StepList steps;
    for (StepFamily add : families) add(steps);
    return ComponentType(kTypeName, of<Item>(), std::move(fields), std::move(steps));
}

}  // namespace torii::game
