/*
 * Runs the exhibition manager against a table of recording services, so its loading, showing and
 * ending can be checked without a renderer or real models. The manager calls the table, the table
 * writes to one shared recorder, and the tests compare the recorder's call texts and counters with
 * the manager's state. That state goes from -1 (idle) through 0 (loading), 1 (showing) and 2
 * (ending) to 3 (ended), and Reset brings it back to idle. The services must be set before a show
 * begins. The last tests build the preview world around the same manager and check its order of
 * systems and what it leaves standing.
 */
#include "StoryWorld.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorQueries.h"
#include "game/data/CharacterFixData.h"
#include "game/app/exhibition/ExhibitionServices.h"
#include "game/app/exhibition/ProtagonistPreviewWorld.h"
#include "game/data/PersonalData.h"
#include "game/data/UnitType.h"
#include "game/render/CameraManager.h"
#include "game/render/ClusteredShadingMgr.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/RenderManager.h"
#include "game/render/SceneRenderSystems.h"
#include "game/render/ViewManager.h"
#include "game/stage/StageSystem.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/QuestFixData.h"
#include "game/main/ExhibitionManager.h"
#include "game/ui/menu/BagMenu.h"
#include "tools/fixtures/StoredRecords.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Every call the exhibition makes of its services, in order; the loader is busy while
// busyFrames counts down, and model requests and releases are counted per model.
struct ExhibitionRecorder {
    // Texts as Call formats them, in call order; tests clear the list to look at a single step.
    std::vector<std::string> calls;
    std::map<std::int32_t, std::int32_t> models; // requests minus releases
    // Rises by unitTypeResourceCount with a request and falls by it with a release, so 0 after a
    // show means the two were balanced.
    std::int32_t unitResources = 0;
    std::int32_t busyFrames = 0;
    std::int32_t unitTypeResourceCount = 3;
    // Texture slots that the table's slot query answers yes for; any other slot is refused.
    std::vector<std::uint32_t> workTextures = {0, 1, 2, 3};
    // Members 90 and up have no unit type until the exhibition makes one; 98 cannot be made.
    std::map<std::int32_t, bool> madeTypes;

    // One static recorder, because the table's entries are plain function pointers and cannot
    // carry a pointer to a fixture.
    static ExhibitionRecorder& Get() {
        static ExhibitionRecorder r;
        return r;
    }
    // Two numbers are always written, with 0 for those left out: Call("spawn", 5, 300) gives
    // "spawn 5 300" and Call("cancel") gives "cancel 0 0". %g keeps six significant digits, so a
    // quarter turn in radians reads 1.5708.
    void Call(const char* name, double a = 0, double b = 0) {
        char text[96];
        std::snprintf(text, sizeof text, "%s %g %g", name, a, b);
        calls.push_back(text);
    }
    // Counts the calls whose text starts with the prefix; rfind from position 0 can match nowhere
    // else. A short prefix takes in longer names: "release" also counts "releaseUnit", and
    // "remove" would count "removeModel" and "removeType". Put the number, or a closing space, in
    // the prefix to keep them apart.
    std::size_t Count(const std::string& prefix) const {
        std::size_t n = 0;
        for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};

ExhibitionRecorder& ExRec() { return ExhibitionRecorder::Get(); }

// The entries are matched to the members of SExhibitionServices by position alone. Several
// neighbours share a signature, so two swapped entries would still compile and record the wrong
// call. A new service needs its entry at the same place here.
const SExhibitionServices kExhibitionRecording = {
    [] { return ExRec().busyFrames > 0; },
    [] { ExRec().Call("cancel"); },
    [](std::int32_t model) { return ExRec().models[model] > 0; },
    [](std::int32_t model) {
        // A model counts as loaded as soon as it has one request outstanding, so waiting in these
        // tests comes from busyFrames and not from the models.
        ++ExRec().models[model];
        ExRec().Call("request", model);
    },
    [](std::int32_t model) {
        --ExRec().models[model];
        ExRec().Call("release", model);
    },
    [] { ExRec().Call("finish"); },
    [](const SExhibitionKey& key) { return key.id < 90 || ExRec().madeTypes[key.id]; },
    [](const SExhibitionKey&) {
        // The number added is also the number returned, so the manager is told of the same three
        // resources that the release later takes off.
        ExRec().unitResources += ExRec().unitTypeResourceCount;
        return ExRec().unitTypeResourceCount;
    },
    [](const SExhibitionKey&) {
        ExRec().unitResources -= ExRec().unitTypeResourceCount;
        ExRec().Call("releaseUnit");
    },
    [](const SExhibitionKey& key, std::int32_t index) { return index >= 0 ? 100 + key.id + index : -1; },
    [](const SExhibitionKey& key) { ExRec().Call("rebind", key.id); },
    [](const SExhibitionKey& key) {
        // After its removal a member numbered 90 or more has no unit type again, as before it was
        // made.
        ExRec().madeTypes[key.id] = false;
        ExRec().Call("removeType", key.id);
    },
    [] {
        // Takes off one busy frame per call and stops at 0, so busyFrames = 2 needs two calls
        // before the loader reports itself idle.
        if (ExRec().busyFrames > 0) --ExRec().busyFrames;
    },
    [](const SExhibitionKey& key, std::uint32_t actor) {
        // The spawn succeeds for any key, even for a member whose unit type could not be made.
        ExRec().Call("spawn", key.id, actor);
        return true;
    },
    [](std::uint32_t actor) { ExRec().Call("remove", actor); },
    [](std::uint32_t actor, std::int32_t motion) { ExRec().Call("motion", actor, motion); },
    [](std::uint32_t, float speed) { ExRec().Call("speed", speed); },
    [](std::int32_t model, const float* rotation) { ExRec().Call("place", model, rotation[1]); },
    [](std::int32_t model) { ExRec().Call("removeModel", model); },
    [] { ExRec().Call("frame"); },
    [] { ExRec().Call("endDraw"); },
    [] {},
    [] { ExRec().Call("sync"); },
    [](std::uint32_t view, bool on) { ExRec().Call("camera", view, on); },
    [](std::uint32_t view) { ExRec().Call("controls", view); },
    [](std::uint32_t view, bool actors) { ExRec().Call("record", view, actors); },
    [](std::uint32_t view, std::uint32_t texture) { ExRec().Call("render", view, texture); },
    [](std::uint32_t view, bool on, bool renderer) { ExRec().Call("stage", view, on * 10 + renderer); },
    [](std::uint32_t slot) {
        for (std::uint32_t t : ExRec().workTextures)
            if (t == slot) return true;
        return false;
    },
    [](std::uint32_t slot, float x0, float, float x1, float) { ExRec().Call("sprite", slot == 0xFFFFFFFFu ? -1.0 : slot, x1 - x0); },
    [](float zoom, float* distance, float* offset, float* height) {
        *distance = 700;
        *offset = 10 * zoom;
        *height = 80;
    },
    [] { return 0u; },
    [](const SExhibitionKey& key) {
        // Recorded before the refusal, so the failed attempt for member 98 counts as asked for
        // too.
        ExRec().Call("addType", key.id, key.partySlot);
        if (key.id == 98) return false;
        ExRec().madeTypes[key.id] = true;
        return true;
    },
};

// Fixture with a fresh recorder, the recording services, a manager and two small tables: weapon 7
// with model 42, and one monster memo for monster 24. The values are chosen so that a wrong sign,
// a missing clamp or a wrong unit shows in the expected numbers.
class ExhibitionWorld : public StoryWorld {
protected:
    void SetUp() override {
        StoryWorld::SetUp();
        // The recorder is static and outlives a test, so it is emptied before the manager can make
        // its first call.
        ExRec() = ExhibitionRecorder{};
        SetExhibitionServices(&kExhibitionRecording);
        ASSERT_TRUE(CExhibitionManager::Create());
        CAllWeaponFixData::Create();
        CAllMonsterMemoFixData::Create();
        CWeaponFixData w;
        w.Reset();
        w.id = 7;
        w.modelIds[0] = 42;
        // The field is unsigned, so -20 is stored as 65516; a reader that forgets the sign would
        // place the camera far off.
        w.words12to14[0] = static_cast<std::uint16_t>(-20); // signed exhibition values
        w.words12to14[1] = 35;
        w.words12to14[2] = 640;
        // One unit is 5 degrees: 18 * 5 = 90, which the place service receives as 1.5708 radians.
        w.rotation[1] = 18; // 90 degrees
        PutTableRecord<CAllWeaponFixData>(w);
        CMonsterMemoFixData m;
        m.Reset();
        m.monsterId = 24;
        m.words2to4[0] = static_cast<std::uint16_t>(-5);
        m.words2to4[1] = 60;
        m.words2to4[2] = 20000; // beyond the clamp: 15,000
        PutTableRecord<CAllMonsterMemoFixData>(m);
    }
    void TearDown() override {
        // The manager goes before its services are cleared, so anything it still calls while being
        // destroyed reaches a valid table.
        CExhibitionManager::Destroy();
        SetExhibitionServices(nullptr);
        CAllWeaponFixData::Destroy();
        CAllMonsterMemoFixData::Destroy();
        StoryWorld::TearDown();
    }
    // Looked up anew at each use because a test may destroy the manager and create another; a kept
    // reference would dangle.
    CExhibitionManager& Ex() { return *CExhibitionManager::GetInstance(); }
    // One host frame: step, record, draw.
    void Frame() {
        Ex().Update();
        Ex().RecordViews();
        Ex().Draw();
    }
    // Steps frames until the state is reached and returns how many it took, counting from 1, or -1
    // at the limit. The state is looked at after a frame, so at least one frame always runs, even
    // when the state was already there.
    std::int32_t FramesUntil(std::int32_t state, std::int32_t limit = 100) {
        for (std::int32_t n = 1; n <= limit; ++n) {
            Frame();
            if (Ex().GetState() == state) return n;
        }
        return -1;
    }
};

TEST_F(ExhibitionWorld, AFamilyMemberShowsAfterLoadingAndEndsWithBalancedResources) {
    ExRec().busyFrames = 2;
    // The arguments used here are the mode, the kind of subject and its number: one view of family
    // member 5.
    Ex().Begin(0, 0, 5, -1, -1);
    EXPECT_EQ(Ex().GetMode(), 0u);
    EXPECT_EQ(Ex().GetSubjectKey().kind, 0);
    EXPECT_EQ(Ex().GetRotationControl(), 1);
    EXPECT_TRUE(Ex().IsLoading());
    Frame();
    EXPECT_EQ(Ex().GetState(), 0);
    // A second begin is ignored while one runs.
    Ex().Begin(0, 3, 7, -1, -1);
    // The second call asked for weapon 7; an id still at -1 shows that nothing of it was taken
    // over.
    EXPECT_EQ(Ex().GetWeaponId(), -1);
    // The table names a unit type's paired models 100 + id + index, so member 5 asks for 105 and
    // 106.
    EXPECT_EQ(ExRec().models[105], 1);
    EXPECT_EQ(ExRec().models[106], 1);
    EXPECT_EQ(ExRec().unitResources, 3);
    EXPECT_GT(FramesUntil(1), 0);
    EXPECT_EQ(ExRec().Count("spawn 5 300"), 1u);
    EXPECT_FALSE(Ex().IsLoading());
    // The recorder packs two flags into the second number as on * 10 + renderer: 11 is the stage
    // switched on with its renderer, and the 1 expected after the ending is switched off with the
    // renderer flag still set.
    EXPECT_EQ(ExRec().Count("stage 0 11"), 1u);
    EXPECT_EQ(Ex().GetTargetActor(0), CExhibitionManager::kSubjectActor);
    EXPECT_FLOAT_EQ(Ex().GetCameraDistance(), 850.0f);
    EXPECT_FLOAT_EQ(Ex().GetLookAtHeight(0, 0.5f), 105.0f);

    // Two warm-up frames show nothing (the first is the frame the subject appeared
    // in); then the finished buffer alternates.
    EXPECT_EQ(Ex().GetShownBuffer(), -1);
    const std::vector<std::int32_t> shown = {-1, 0, 1, 0};
    for (std::int32_t expected : shown) {
        Frame();
        EXPECT_EQ(Ex().GetShownBuffer(), expected);
    }
    ExRec().calls.clear();
    Ex().DrawView(100, 50, 20, 10, 0);
    // The buffer shown last was 0, and the recorded width x1 - x0 is 40, twice the 20 passed in,
    // so that argument works as a half width.
    EXPECT_EQ(ExRec().calls, (std::vector<std::string>{"sprite 0 40"}));

    // Member 5 has a unit type of its own in the scene, which an ending otherwise leaves alone.
    // The two marks are what bring the one rebind and the one removeType expected below.
    Ex().MarkForRemoval(true, true);
    Ex().End();
    ExRec().calls.clear();
    Frame();
    EXPECT_EQ(Ex().GetState(), 2);
    // View 0's camera is switched off in the first ending frame, and the shown buffer goes back to
    // -1 with it.
    EXPECT_EQ(ExRec().Count("camera 0 0"), 1u);
    EXPECT_EQ(Ex().GetShownBuffer(), -1);
    const std::int32_t frames = FramesUntil(3);
    // The resources are held for a delay after the actor is removed, so the ending cannot be over
    // within 13 frames.
    ASSERT_GT(frames, 13);
    EXPECT_EQ(ExRec().Count("remove 300"), 1u);
    EXPECT_EQ(ExRec().Count("release"), 3u); // two models and the unit-type resources, once
    EXPECT_EQ(ExRec().models[105], 0);
    EXPECT_EQ(ExRec().models[106], 0);
    EXPECT_EQ(ExRec().unitResources, 0);
    EXPECT_EQ(ExRec().Count("rebind 5"), 1u);
    EXPECT_EQ(ExRec().Count("removeType 5"), 1u);
    EXPECT_EQ(ExRec().Count("stage 0 1"), 1u);
    // State 3 is still active: the caller has to call Reset before a new show can begin.
    EXPECT_TRUE(CExhibitionManager::IsActive());
    Ex().Reset();
    EXPECT_FALSE(CExhibitionManager::IsActive());
    Ex().Begin(0, 0, 6, -1, -1);
    // A begin just accepted leaves the state at -1 and holds 0 as the requested state; the next
    // update moves it on.
    EXPECT_EQ(Ex().GetState(), -1); // accepted again once idle
    EXPECT_EQ(Ex().GetRequestedState(), 0);
}

// A member the scene has no unit type for is made for the showcase and removed again
// by the ending; a type the scene has is left alone, and one that cannot be made is not
// removed.
TEST_F(ExhibitionWorld, AMemberWithoutAUnitTypeIsMadeForTheShowAndRemovedAtItsEnd) {
    struct Case {
        std::int32_t mode, member;
        bool made, loads;
    };
    // Member 5 has a type, 99 gets one made, in one view and in mode 2, and 98 is refused. The
    // refused one asks for no resources, yet its show still reaches state 1 and ends.
    const Case cases[] = {{0, 5, false, true}, {0, 99, true, true}, {2, 99, true, true}, {0, 98, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " member " + std::to_string(c.member));
        ExRec() = ExhibitionRecorder{};
        Ex().Reset();
        if (c.mode == 2) Ex().BeginCharacterWithWeapon(c.member, 7, 0);
        else Ex().Begin(c.mode, 0, c.member, -1, -1);
        // Members below 90 already have a type in the table, so nothing may be asked for them. The
        // space closing the prefix keeps member 9 from matching 98 or 99.
        const std::size_t asked = c.member >= 90 ? 1u : 0u;
        EXPECT_EQ(ExRec().Count("addType " + std::to_string(c.member) + " "), asked);
        EXPECT_EQ(ExRec().unitResources, c.loads ? 3 : 0);
        ASSERT_GT(FramesUntil(1), 0);
        EXPECT_EQ(ExRec().Count("spawn " + std::to_string(c.member) + " 300"), 1u);
        Ex().End();
        ASSERT_GT(FramesUntil(3, 200), 0);
        // In mode 2 the removal belongs to the scene's own step, so the count is checked after it.
        if (c.mode == 2) Ex().StepInScene();
        EXPECT_EQ(ExRec().Count("removeType " + std::to_string(c.member)), c.made ? 1u : 0u);
        EXPECT_FALSE(ExRec().madeTypes[c.member]) << "the made type outlived the show";
        EXPECT_EQ(ExRec().unitResources, 0);
    }
}

TEST_F(ExhibitionWorld, TheReleaseWaitsThirteenFramesAfterTheRemoval) {
    Ex().Begin(0, 3, 7, -1, -1);
    ASSERT_GT(FramesUntil(1), 0);
    // Kind 3 is a weapon: its model 42 is placed directly with the record's rotation, and no actor
    // is spawned.
    EXPECT_EQ(ExRec().Count("place 42 1.5708"), 1u);
    Ex().End();
    // -1 means not seen yet, so the loop keeps the first frame in which each call appears.
    std::int32_t removedAt = -1, releasedAt = -1;
    for (std::int32_t n = 0; n < 40; ++n) {
        Frame();
        if (removedAt < 0 && ExRec().Count("removeModel") > 0) removedAt = n;
        if (releasedAt < 0 && ExRec().Count("release 42") > 0) releasedAt = n;
    }
    // One more than the delay because kReleaseDelay whole frames lie between the two: a removal in
    // frame n gives the release in frame n + kReleaseDelay + 1.
    EXPECT_EQ(releasedAt - removedAt, CExhibitionManager::kReleaseDelay + 1);
    EXPECT_EQ(ExRec().models[42], 0);
    EXPECT_EQ(Ex().GetState(), 3);
    EXPECT_EQ(Ex().GetWeaponId(), -1);
}

// A run that draws one step in four leaves the others undrawn: the showcase still loads,
// shows and ends on the steps a run drawing every one of them does (the stage set-up, the
// finished loads and the stepped releases the draw did are done at an undrawn step too),
// so its pictures show the pose its steps reach.
TEST_F(ExhibitionWorld, StepsLeftUndrawnLoadShowAndEndTheShowcaseOnTheSameSteps) {
    // steps[0] collects the run drawn at every step, steps[1] the one drawn at steps 0, 4, 8 and
    // so on.
    std::vector<std::int32_t> steps[2];
    for (const std::int32_t interval : {1, 4}) {
        std::vector<std::int32_t>& reached = steps[interval == 1 ? 0 : 1];
        // The recorder is kept across both runs, so the countdown is set again for each; the
        // resource count starts the second run at 0 because the first must end there.
        ExRec().busyFrames = 2;
        Ex().Reset();
        Ex().Begin(0, 0, 5, -1, -1);
        std::int32_t state = Ex().GetState();
        for (std::int32_t n = 0; n < 60; ++n) {
            if (n == 20) Ex().End();
            Ex().Update();
            Ex().RecordViews();
            if (n % interval == 0) Ex().Draw();
            else Ex().LeaveUndrawn();
            // The step number is noted at a change of state, so equal lists mean as many changes
            // at the same steps; the state reached last is checked on its own.
            if (Ex().GetState() != state) {
                state = Ex().GetState();
                reached.push_back(n);
            }
        }
        EXPECT_EQ(state, 3) << "drawn one step in " << interval;
        EXPECT_EQ(ExRec().unitResources, 0) << "drawn one step in " << interval;
    }
    EXPECT_EQ(steps[1], steps[0]);
}

TEST_F(ExhibitionWorld, TheBagBringsAStoredWeaponUpAndDownThroughTheExhibition) {
    CGameSaveData* save = GetCurrentGameData();
    ASSERT_NE(save, nullptr);
    const std::int32_t index = save->equipmentBag.AddEquipment(CBagItem::Make(CBagItem::kWeapon, 7, 1));
    ASSERT_GE(index, 0);
    CMenuBag bag;
    bag.SetBagKind(CMenuBag::kEquipment);
    bag.OnOpen();
    ASSERT_GE(bag.m_itemCount, 1);
    BagPadInput none, back;
    back.pressed = CMenuBag::kBackButton;
    // A stored item's row carries the id 999 + its index in the bag, which finds the weapon
    // wherever the list has sorted it. The search relies on that row being present.
    bag.m_cursor = 0;
    while (bag.m_items[bag.m_cursor].id != 999 + index) ++bag.m_cursor;
    bag.Update(none, 1);
    bag.Update(back, 1);
    // Each update passes one time unit, so 29 of them stay short of the 30-unit wait and the three
    // after them go past it.
    for (int i = 0; i < 29; ++i) bag.Update(none, 1);
    EXPECT_FALSE(CExhibitionManager::IsActive()) << "the model waits 30 units";
    for (int i = 0; i < 3; ++i) bag.Update(none, 1);
    EXPECT_TRUE(CExhibitionManager::IsActive());
    EXPECT_EQ(Ex().GetWeaponId(), 7);
    BagPadInput cancel;
    cancel.cancel = true;
    bag.Update(cancel, 1);
    // Both sides have to be stepped: Frame lets the manager finish its ending, and the bag's
    // update then notices it and goes back to its list.
    for (int i = 0; i < 60 && bag.m_state != 0; ++i) {
        Frame();
        bag.Update(none, 1);
    }
    EXPECT_EQ(bag.m_state, 0) << "back in the list once the model has ended";
    EXPECT_FALSE(CExhibitionManager::IsActive());
}

TEST_F(ExhibitionWorld, TwoViewsEndAtOnceAndTheSceneModeLeavesRemovalToTheScene) {
    // Mode 1 switches on a camera for each of its two views, hence two camera calls already at the
    // begin.
    Ex().Begin(1, 0, 5, -1, -1);
    EXPECT_EQ(ExRec().Count("camera"), 2u);
    EXPECT_EQ(Ex().GetZoomControl(), 1);
    Frame();
    Frame();
    EXPECT_EQ(Ex().GetState(), 1);
    // 700 and 80 are the recorder's own answers, so they show that in this mode the manager asks
    // the service for its camera values; the one-view show of the same member gave 850.
    EXPECT_FLOAT_EQ(Ex().GetCameraDistance(), 700.0f);
    EXPECT_FLOAT_EQ(Ex().GetLookAtHeight(1, 0.5f), 80.0f - 6.0f);
    EXPECT_EQ(Ex().GetTargetActor(7), 1u);
    ExRec().calls.clear();
    Frame();
    EXPECT_EQ(ExRec().Count("render 1 2"), 1u); // view 1 draws into slot current + 2
    Ex().End();
    // No frame runs between End and this check: two views skip state 2 and its release delay.
    EXPECT_EQ(Ex().GetState(), 3);
    EXPECT_TRUE(CExhibitionManager::IsActive());
    CExhibitionManager::Destroy();
    EXPECT_FALSE(CExhibitionManager::IsActive());
    ASSERT_TRUE(CExhibitionManager::Create());

    ExRec().calls.clear();
    // The second argument is taken as a model number and requested as it is, 30, together with the
    // member's paired entry 1: 100 + 8 + 1 = 109.
    Ex().BeginCharacterWithWeapon(8, 30, 1);
    EXPECT_EQ(Ex().GetCallerValue(), 30);
    EXPECT_EQ(Ex().GetAutoRotation(), 1);
    EXPECT_EQ(ExRec().models[30], 1);
    EXPECT_EQ(ExRec().models[109], 1); // paired entry 1 of the unit type
    ASSERT_GT(FramesUntil(1), 0);
    Ex().End();
    // Three frames pass without a removal; the scene may still be drawing the actor until it calls
    // StepInScene itself.
    for (std::int32_t n = 0; n < 3; ++n) Frame();
    EXPECT_EQ(ExRec().Count("remove 300"), 0u);
    Ex().StepInScene();
    EXPECT_EQ(ExRec().Count("remove 300"), 1u);
    EXPECT_GT(FramesUntil(3), 0);
    EXPECT_EQ(ExRec().models[30], 0);
    EXPECT_EQ(ExRec().models[109], 0);
    EXPECT_EQ(ExRec().Count("endDraw"), 0u); // the host ends its own draw in mode 2
}

TEST_F(ExhibitionWorld, CameraQueriesReadTheSignedExhibitionValues) {
    Ex().Begin(0, 3, 7, -1, -1);
    // Distance 640, offset -20 and height 35 are the three words of weapon 7's record, read as
    // signed values.
    EXPECT_FLOAT_EQ(Ex().GetCameraDistance(), 640.0f);
    EXPECT_FLOAT_EQ(Ex().GetLookAtOffset(0), -20.0f);
    EXPECT_FLOAT_EQ(Ex().GetLookAtHeight(0, 0), 35.0f);
    EXPECT_EQ(Ex().GetTargetActor(0), CExhibitionManager::kNoActor);
    Ex().Reset();
    Ex().Begin(0, 3, 200, -1, -1); // no weapon
    // With no record to read, the distance falls back to 1000.
    EXPECT_FLOAT_EQ(Ex().GetCameraDistance(), 1000.0f);
    Ex().Reset();
    Ex().Begin(0, 1, 0, -1, -1); // memo row 0: monster 24
    EXPECT_EQ(Ex().GetSubjectKey().id, 24);
    EXPECT_FLOAT_EQ(Ex().GetLookAtOffset(0), -5.0f);
    EXPECT_FLOAT_EQ(Ex().GetLookAtHeight(0, 0), 60.0f);
    // The memo's third word is not a camera distance: 20000 is clamped to 15000 and goes into the
    // motion speed, while the distance stays at 1000.
    EXPECT_FLOAT_EQ(Ex().GetCameraDistance(), 1000.0f);
    ASSERT_GT(FramesUntil(1), 0);
    EXPECT_EQ(ExRec().Count("motion 300 800"), 1u);
    EXPECT_EQ(ExRec().Count("speed 0.0666667"), 1u); // 1,000 / 15,000, every showing step
    // Filled with ones so that a call that wrote nothing would give a sum of 3.
    float offset[3] = {1, 1, 1};
    Ex().GetCameraOffset(offset);
    EXPECT_EQ(offset[0] + offset[1] + offset[2], 0.0f);
    Ex().Reset();
    Ex().Begin(0, 2, 3, -1, -1); // arms
    EXPECT_FLOAT_EQ(Ex().GetCameraDistance(), 3000.0f);
    Ex().Reset();
    Ex().Begin(0, 5, 77, -1, -1);
    // For kind 5 the number is kept as an extra id and no actor is aimed at.
    EXPECT_EQ(Ex().GetExtraId(1), 77);
    EXPECT_EQ(Ex().GetTargetActor(0), CExhibitionManager::kNoActor);
}

// The new adventure's preview world builds its systems in its order and takes them down
// in reverse; what the program had before (here the action system) stays after it. The
// showcase runs two views once the twins are spawned, takes the display bytes only
// while it shows, and is ended and reset first at the tear-down.
TEST_F(ExhibitionWorld, ThePreviewWorldBuildsInOrderAndTearsDownInReverse) {
    // These must be absent at first; otherwise finding them after Build, or missing them after
    // TearDown, would prove nothing.
    ASSERT_EQ(CViewManager::Get(), nullptr);
    ASSERT_EQ(CUnitTypeManager::GetInstance(), nullptr);
    ASSERT_EQ(CAllPersonalData::GetInstance(), nullptr);
    // Created ahead of the world so the test can tell the program's own action system from
    // something the world would take down.
    CreateActionSystem();
    ASSERT_NE(GetActionSystem(), nullptr);
    CAppProtagonistPreviewWorld world;
    world.Build();
    const std::vector<std::string> built = {
        "CViewManager", "CRenderManager", "view link", "CLightManager", "CShadowRenderSystem",
        "screen target set", "CPostEffectManager", "CUnitTypeManager", "CAllPersonalData", "stage environment",
        "CreateActionSystem", "deferred renderer", "action system scene", "CCameraManager",
        "RebuildDeferredRendererBuffers", "ApplyDeferredRendererView"};
    std::vector<std::string> steps;
    // The step list is the world's own log. TearDown starts it afresh, so the second reading below
    // holds the tear-down's steps alone.
    for (std::uint32_t i = 0; i < world.StepCount(); ++i) steps.push_back(world.Step(i));
    EXPECT_EQ(steps, built);
    EXPECT_NE(CViewManager::Get(), nullptr);
    ASSERT_NE(CRenderManager::Get(), nullptr) << "the program's one render manager";
    EXPECT_EQ(CRenderManager::Get()->GetLinkedViews(), CViewManager::Get());
    EXPECT_NE(CCameraManager::Get(), nullptr);
    EXPECT_NE(CUnitTypeManager::GetInstance(), nullptr);
    EXPECT_NE(CAllPersonalData::GetInstance(), nullptr);
    EXPECT_TRUE(IsStandaloneEnvironmentSetUp());
    EXPECT_TRUE(IsActionSystemSceneReady());
    EXPECT_TRUE(GetScreenTargetSet().IsReady());
    ASSERT_NE(GetDeferredRenderer(), nullptr);
    EXPECT_TRUE(GetDeferredRenderer()->IsReduced()) << "the preview's own renderer is the reduced one";
    // The light-list buffers are the device's: without one the rebuild makes none.
    EXPECT_FALSE(GetDeferredRenderer()->AreBuffersCreated());

    world.SetDisplayBytes(1);
    // The byte sent before the show began is dropped, not kept for later.
    EXPECT_EQ(Ex().GetDisplayByte(0), 0) << "not showing yet";
    world.LoadResources();
    EXPECT_EQ(world.RecordsRead(), 0u) << "no family records: no twin found";
    world.SpawnActors();
    EXPECT_EQ(Ex().GetMode(), 1u) << "two views";
    EXPECT_FALSE(world.IsPlayerModelReady(0));
    EXPECT_EQ(world.GetFirstWorkTexture(), -1);
    Ex().SetFirstWorkTexture(6);
    // The world holds no copy: it answers with the manager's value, -1 until one is set.
    EXPECT_EQ(world.GetFirstWorkTexture(), 6);

    world.TearDown(false);
    steps.clear();
    for (std::uint32_t i = 0; i < world.StepCount(); ++i) steps.push_back(world.Step(i));
    const std::vector<std::string> torn = {
        "showcase", "deferred renderer", "CCameraManager", "action system", "stage environment",
        "CAllPersonalData", "CUnitTypeManager", "CPostEffectManager", "screen target set",
        "CShadowRenderSystem", "CLightManager", "CRenderManager", "CViewManager"};
    EXPECT_EQ(steps, torn) << "no actors before the world was ready";
    // The first tear-down step, "showcase", ended and reset the show, so the manager is idle
    // without a frame being run.
    EXPECT_EQ(Ex().GetState(), -1);
    EXPECT_EQ(CViewManager::Get(), nullptr);
    EXPECT_EQ(CRenderManager::Get(), nullptr);
    EXPECT_EQ(CCameraManager::Get(), nullptr);
    EXPECT_EQ(CUnitTypeManager::GetInstance(), nullptr);
    EXPECT_EQ(CAllPersonalData::GetInstance(), nullptr);
    EXPECT_FALSE(IsStandaloneEnvironmentSetUp());
    EXPECT_FALSE(IsActionSystemSceneReady());
    EXPECT_EQ(GetDeferredRenderer(), nullptr);
    EXPECT_NE(GetActionSystem(), nullptr) << "the program's own action system stays";
    // The world can be built again after a tear-down. Passing true adds the "actors" step straight
    // after "showcase", where the earlier call with false had none.
    world.Build();
    world.TearDown(true);
    EXPECT_STREQ(world.Step(1), "actors");
    DestroyActionSystem();
}

// The preview draws through the program's one render manager: one that stands when it
// begins (a battle's) is neither set up again nor taken down by it.
TEST_F(ExhibitionWorld, ThePreviewWorldLeavesAStandingRenderManagerAsItWas) {
    CRenderManager* standing = CRenderManager::Create();
    ASSERT_NE(standing, nullptr);
    ASSERT_EQ(CRenderManager::Create(), standing) << "one instance";
    // Publishes one frame so the manager has something to lose: if Build set it up again, the
    // ready index 0 expected below would be cleared.
    standing->InitFrameData();
    ASSERT_TRUE(standing->BeginUpdateFrame());
    standing->EndUpdateFrame();
    CAppProtagonistPreviewWorld world;
    world.Build();
    EXPECT_EQ(CRenderManager::Get(), standing);
    EXPECT_EQ(standing->GetFrameIndices().ready, 0u) << "its published frame is not cleared";
    EXPECT_FALSE(standing->HasDeviceFrameBuffers());
    // Unlike a manager the world makes itself, a standing one is not linked to the world's views
    // either.
    EXPECT_EQ(standing->GetLinkedViews(), nullptr);
    world.TearDown(false);
    EXPECT_EQ(CRenderManager::Get(), standing);
    // The test created this manager and the world left it alone, so the test destroys it.
    CRenderManager::Destroy();
    EXPECT_EQ(CRenderManager::Get(), nullptr);
}

// Outside a battle the preview world brings what the twins' spawning needs (the
// battle's unit-type factory, the actor pools, the world's answers about the showcase):
// with both families' records the twins stand as actors 300 and 301 in the showcase's
// two views, and the tear-down takes them down again with what the world installed.
TEST_F(ExhibitionWorld, ThePreviewWorldSpawnsTheTwinsAsActors300And301AndTakesThemDown) {
    CAllFamilyData::Create();
    // Members 0 and 11 are the twins; blank records with just the id are enough for them to be
    // found and spawned.
    for (std::int32_t id : {0, 11}) {
        CFamilyData twin;
        twin.Reset();
        twin.id = id;
        PutTableRecord<CAllFamilyData>(twin);
    }
    // Checked first so that the action world seen after Build is known to be the one the preview
    // world installed.
    ASSERT_FALSE(HasActionWorld());
    CreateActionSystem();
    CAppProtagonistPreviewWorld world;
    world.Build();
    EXPECT_TRUE(HasActionWorld());
    world.LoadResources();
    ASSERT_NE(CUnitTypeManager::GetInstance(), nullptr);
    // LoadResources makes the unit types under keys whose last part is 0xFF, so a lookup has to
    // use the same value.
    EXPECT_NE(CUnitTypeManager::GetInstance()->FindUnitType(CUnitKey::Make(0, CUnitKey::kFamilyMember, 0xFF)), nullptr);
    EXPECT_NE(CUnitTypeManager::GetInstance()->FindUnitType(CUnitKey::Make(11, CUnitKey::kFamilyMember, 0xFF)), nullptr);
    world.SpawnActors();
    EXPECT_EQ(Ex().GetMode(), 1u);
    EXPECT_TRUE(IsActorPresent(300));
    EXPECT_TRUE(IsActorPresent(301));
    // The actors are standing, so the tear-down is told to remove them as well.
    world.TearDown(true);
    EXPECT_FALSE(IsActorPresent(300));
    EXPECT_FALSE(IsActorPresent(301));
    EXPECT_FALSE(HasActionWorld()) << "the world's answers go with it";
    EXPECT_NE(GetActionSystem(), nullptr) << "the program's own action system stays";
    DestroyActionSystem();
    CAllFamilyData::Destroy();
}

} // namespace
