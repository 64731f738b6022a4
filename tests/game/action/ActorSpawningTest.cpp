// Spawning on the path the stage state and exhibition choose, crowd units following
// their records, re-creation in place and the removals with their release entries.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCommands.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorSpawning.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/model/ModelModuleCommon.h"
#include "tests/game/action/ActorFixture.h"
#include "tests/game/action/RecordingActors.h"

#include <gtest/gtest.h>

namespace {

// Checks how units are spawned, re-created in place and removed while stage flags, exhibition
// state and crowd records vary. The fixture installs a fake world whose plain fields a test edits
// before a spawn or a frame start. Tests on the base fixture use recording actors, whose action
// module exposes node, rate, clock and reaction for comparison; the derived fixture leaves the
// default factory in place. Removal calls only mark an actor until FlushRemovals deletes it,
// whereas DestroyActor deletes at once, so a loop can use the same id again.
class SpawnWorld : public IActionWorld {
public:
    bool GetExhibitionState(std::uint32_t* mode, std::uint8_t* showFlag) const override {
        // Both outputs stay unwritten on false, so a caller may read them only after true.
        if (!exhibition) return false;
        *mode = exhibitionMode;
        *showFlag = showFlagByte;
        return true;
    }
    std::int32_t GetUnitTypeClass(const CUnitKey&) const override { return 0; }
    bool GetMob(std::uint32_t index, SMobState* state) const override {
        // An index past the array reads as state 0, an inactive record, so a walk over a longer
        // crowd range stays in bounds and a test fills in just the first four.
        state->state = index < 4 ? mobStates[index] : 0;
        state->unitKey = CUnitKey::Make(static_cast<std::uint16_t>(index), 2, 255);
        // Records stand 10 apart on x (record 0 at 0, record 3 at 30), so a position shows which
        // record it came from.
        state->center = {10.0f * static_cast<float>(index), 0.0f, 0.0f, 1.0f};
        return true;
    }
    bool exhibition = false;
    std::uint32_t exhibitionMode = 0;
    std::uint8_t showFlagByte = 0;
    std::uint8_t mobStates[4] = {};
};

class ActorSpawningTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        // Chosen before the system starts and before any spawn, so no actor of the test comes from
        // another factory. The virtual call reaches the derived override because SetUp runs after
        // construction.
        if (UseRecordingActors()) Actors().SetActorFactory(&RecordingActorFactory());
        InitActionSystem();
        SetActionWorld(&m_world);
        ActorRecorder::Get().Clear();
    }
    void TearDown() override {
        // The world is a member of this fixture and dies with it, so the global pointer must be
        // dropped here or the next test would reach a destroyed object.
        SetActionWorld(nullptr);
        // The state flags are global too; without the reset, those set by one test would choose
        // the spawn path in the next.
        ResetTimeState();
        ActionSystemTest::TearDown();
    }
    virtual bool UseRecordingActors() const { return true; }
    // Makes the given flags the whole current state: all pending bits are cleared first so that
    // nothing remains from the previous case, and the swap then turns the pending state into the
    // current one.
    static void SetFlags(std::uint32_t flags) {
        ClearNextStateFlags(~0u);
        SetNextStateFlags(flags);
        SwapTimeState();
    }
    // Answers -1 for an empty id, so a failed spawn shows up as a wrong kind instead of a null
    // dereference.
    static std::int32_t KindAt(std::int32_t id) {
        const CVeskDataBase* actor = GetActorById(id);
        return actor != nullptr ? actor->GetStatusModule()->GetKind() : -1;
    }
    // Valid only for an existing actor made by the recording factory: there is no null check, and
    // the cast is unchecked. Tests on the real-actor fixture must not use it.
    static RecordingAction& ActionAt(std::int32_t id) {
        return *static_cast<RecordingAction*>(GetActorById(id)->GetActionModule());
    }
    static constexpr CUnitKey kKey = {1, 0, 255};
    SpawnWorld m_world;
};

TEST_F(ActorSpawningTest, PathFollowsStateBitsAndExhibition) {
    // Battle kind 12, variant 7, simple 22 for this key.
    struct SCase {
        std::uint32_t flags;
        bool exhibition;
        std::uint32_t mode;
        std::uint8_t show;
        std::int32_t kind;
    };
    using namespace actionflags;
    // The inactive-stage flag wins over everything, even a shown exhibition. Otherwise an active
    // exhibition gives 22 in mode 2, or in modes 0 and 1 with the show byte at 0. With the byte at
    // 1 those two modes fall back to the flat flag: 7 when set, 12 when clear.
    const SCase cases[] = {
        {0, false, 0, 0, 12},
        {kFlatScenario, false, 0, 0, 7},
        {kStageWorldInactive, false, 0, 0, 22},
        {kStageWorldInactive | kFlatScenario, true, 0, 1, 22},
        {0, true, 2, 1, 22},
        {0, true, 0, 0, 22},
        {kFlatScenario, true, 1, 0, 22},
        {0, true, 0, 1, 12},
        {kFlatScenario, true, 1, 1, 7},
        {kFlatScenario, true, 3, 0, 7}, // mode 3: the exhibition is not active
    };
    for (const SCase& c : cases) {
        SetFlags(c.flags);
        m_world.exhibition = c.exhibition;
        m_world.exhibitionMode = c.mode;
        m_world.showFlagByte = c.show;
        // Node -1 starts no action, so the case depends on the chosen kind alone.
        SpawnActorAt(3, kKey, {1.0f, 2.0f, 3.0f, 1.0f}, 0.5f, false, -1);
        EXPECT_EQ(KindAt(3), c.kind) << c.flags << " " << c.exhibition << " " << c.mode << " " << int(c.show);
        DestroyActor(3);
    }
}

TEST_F(ActorSpawningTest, NodeStartsOnlyForZeroTo1999) {
    // Both edges are tried from each side: 0 and 1999 start, while -1 and 2000 still create the
    // actor but leave its node at -1.
    for (const std::int32_t node : {-1, 0, 1999, 2000}) {
        SpawnActorAt(5, kKey, {0.0f, 0.0f, 0.0f, 1.0f}, 1.25f, false, node);
        ASSERT_NE(GetActorById(5), nullptr);
        const bool started = node == 0 || node == 1999;
        EXPECT_EQ(ActionAt(5).m_node, started ? node : -1);
        if (started) {
            EXPECT_EQ(ActionAt(5).m_secondClock, 0.0f);
        }
        // The rotation is checked outside the branch because it must be applied whether or not a
        // node starts.
        EXPECT_EQ(GetActorById(5)->GetPositionModule()->m_rotation.y, 1.25f);
        DestroyActor(5);
    }
    // Index 3 names no special unit and creates nothing, while index 1 creates one that starts in
    // node 730. Its party slot is 255, the same slot value kKey carries.
    SpawnSpecialUnit(6, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 3);
    EXPECT_EQ(GetActorById(6), nullptr);
    SpawnSpecialUnit(6, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 1);
    ASSERT_NE(GetActorById(6), nullptr);
    EXPECT_EQ(ActionAt(6).m_node, 730);
    EXPECT_EQ(static_cast<const CVeskModuleStatusUnitCommon*>(GetActorById(6)->GetStatusModule())->m_unitKey.partySlot,
              255);
}

TEST_F(ActorSpawningTest, SixtyFirstReleaseEntryIsLostButTheActorStillGoes) {
    for (int i = 0; i < 61; ++i) ASSERT_NE(Actors().CreateFromSpawnRequest(Spawn(47)), nullptr);
    // Each shot gets a removal mark and asks for a release entry. The release table holds 60, so
    // with 61 shots one entry is dropped, yet all 61 marks remain and the flush empties the world.
    RemoveAllShots();
    EXPECT_EQ(GetActionSystem()->m_pairs.GetReleaseCount(0), 60u);
    EXPECT_EQ(Actors().GetRemovalCount(), 61u);
    Actors().FlushRemovals();
    EXPECT_EQ(Actors().CountActors(), 0u);
}

TEST_F(ActorSpawningTest, StaleHandleRemovesNothingAndImmediateDeletionLeavesRemovalTable) {
    CVeskDataBase* first = MakeUnit(0, 9);
    // The handle is taken while the first actor lives. The second actor reuses id 9, but the
    // handle must not resolve to it, so a late removal cannot hit the newcomer.
    const ActorHandle stale = MakeActorHandle(first);
    RemoveActor(first, false, false);
    EXPECT_EQ(Actors().GetRemovalCount(), 1u);
    DestroyActor(9); // marked, then deleted at once: its entry goes with it
    EXPECT_EQ(Actors().GetRemovalCount(), 0u);
    CVeskDataBase* second = MakeUnit(0, 9);
    RemoveActorByHandle(stale);
    EXPECT_EQ(Actors().GetRemovalCount(), 0u);
    // A fresh handle to the same id does mark the actor, which shows that the earlier call failed
    // because of the stale handle and not because of the id.
    RemoveActorByHandle(MakeActorHandle(second));
    EXPECT_EQ(Actors().GetRemovalCount(), 1u);
    // Without an actor the re-creations do nothing.
    RecreateActor(20, kKey, 5, 1.0f, false);
    RecreateUnitActor(20, false);
    EXPECT_EQ(GetActorById(20), nullptr);
}

TEST_F(ActorSpawningTest, RecreateActorResumesOrRestarts) {
    SpawnActorAt(4, kKey, {5.0f, 6.0f, 7.0f, 1.0f}, 0.75f, false, 12);
    // Set to a value that a fresh start would never leave, so 3 afterwards proves a resume and 0
    // proves a restart.
    ActionAt(4).m_secondClock = 3.0f;
    // Node 2000 and rate -1: the current node at the motion's rate, clock kept; a
    // motion module that plays nothing answers frame 0.
    RecreateActor(4, CUnitKey::Make(2, 0, 255), 2000, -1.0f, false);
    ASSERT_NE(GetActorById(4), nullptr);
    EXPECT_EQ(ActionAt(4).m_node, 12);
    EXPECT_EQ(ActionAt(4).m_rate, 0.0f);
    EXPECT_EQ(ActionAt(4).m_secondClock, 3.0f);
    EXPECT_EQ(GetActorById(4)->GetPositionModule()->GetPosition().z, 7.0f);
    EXPECT_EQ(static_cast<const CVeskModuleStatusUnitCommon*>(GetActorById(4)->GetStatusModule())->m_unitKey.id, 2);
    // A node within range restarts: node 30 replaces 12, the given rate 0.5 is taken as it is, and
    // the clock returns to 0.
    RecreateActor(4, kKey, 30, 0.5f, false);
    EXPECT_EQ(ActionAt(4).m_node, 30);
    EXPECT_EQ(ActionAt(4).m_rate, 0.5f);
    EXPECT_EQ(ActionAt(4).m_secondClock, 0.0f);
}

// A refresh only asks the actor's model to be made again at its next registration.
TEST_F(ActorSpawningTest, ARefreshMarksTheModelForRecreation) {
    SpawnActorAt(4, kKey, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, false, 12);
    ASSERT_NE(GetActorById(4), nullptr);
    EXPECT_EQ(GetActorById(4)->GetModelModule()->m_actorFlags & CVeskModuleModelCommon::kActorRecreate, 0u);
    RefreshActorModel(4);
    EXPECT_NE(GetActorById(4)->GetModelModule()->m_actorFlags & CVeskModuleModelCommon::kActorRecreate, 0u);
    RefreshActorModel(20); // no actor there: nothing
    EXPECT_EQ(GetActorById(20), nullptr);
}

TEST_F(ActorSpawningTest, RecreateUnitActorCarriesTheReaction) {
    // Kind 20 is requested directly, bypassing the path choice, so that a re-creation which
    // chooses again is visible: with no flags set it gives 12.
    S_VESK_CREATE_REQUEST request;
    request.kind = 20;
    request.id = 8;
    request.unitKey = kKey;
    ASSERT_NE(Actors().CreateFromRequest(request), nullptr);
    CVeskDataBase* attacker = MakeUnit(0, 2);
    ActionAt(8).m_reaction.kind = 34;
    ActionAt(8).m_reaction.angle = 1.5f;
    ActionAt(8).m_reaction.attacker = static_cast<std::int32_t>(MakeActorHandle(attacker));
    RecreateUnitActor(8, true);
    EXPECT_EQ(KindAt(8), 20); // the keep flag leaves it
    RecreateUnitActor(8, false);
    EXPECT_EQ(KindAt(8), 12);
    EXPECT_EQ(ActionAt(8).m_reaction.kind, 34);
    EXPECT_EQ(ActionAt(8).m_reaction.angle, 1.5f);
    // The reaction was given a handle, and after the re-creation the field reads 2, the id the
    // attacker was made with.
    EXPECT_EQ(ActionAt(8).m_reaction.attacker, 2);
}

class RealActorSpawningTest : public ActorSpawningTest {
protected:
    // Leaves the factory untouched, so these tests may look only at kinds, positions and counts,
    // not at recorded actions.
    bool UseRecordingActors() const override { return false; }
};

TEST_F(RealActorSpawningTest, ActiveCrowdUnitsGetActorsAtFrameStart) {
    // Bit 0x1 makes a record active, and 0x4 or 0x8 suppresses it again. Record n maps to actor id
    // 447 + n, so only 447 may appear, and 448 to 450 stay empty.
    m_world.mobStates[0] = 0x1;
    m_world.mobStates[1] = 0x1 | 0x4;
    m_world.mobStates[2] = 0x0;
    m_world.mobStates[3] = 0x1 | 0x8;
    BeginActionFrame();
    EXPECT_EQ(KindAt(447), 38);
    EXPECT_EQ(GetActorById(447)->GetPositionModule()->GetPosition().x, 0.0f);
    for (const std::int32_t id : {448, 449, 450}) EXPECT_EQ(GetActorById(id), nullptr) << id;
    // Takes the record index, not the actor id. The record is still active, so the next frame
    // start makes the actor again.
    DestroyMobActor(0);
    EXPECT_EQ(GetActorById(447), nullptr);
    BeginActionFrame();
    EXPECT_NE(GetActorById(447), nullptr);
    // The actor goes before the flag is set, so the last check proves that a flat scenario creates
    // no crowd unit, rather than that it removes one.
    DestroyMobActor(0);
    SetNextStateFlags(actionflags::kFlatScenario);
    BeginActionFrame();
    EXPECT_EQ(GetActorById(447), nullptr);
}

TEST_F(RealActorSpawningTest, RangeRemovalsSpareCursorAndOtherWeaponKinds) {
    S_VESK_SPAWN_REQUEST cursor = Spawn(78);
    // The cursor has a fixed id, which lets the checks find it after the flush.
    cursor.id = 1092;
    ASSERT_NE(Actors().CreateFromSpawnRequest(cursor), nullptr);
    ASSERT_NE(Actors().CreateFromSpawnRequest(Spawn(77)), nullptr);
    CVeskDataBase* sword = Actors().CreateFromSpawnRequest(Spawn(39));
    CVeskDataBase* showcase = Actors().CreateFromSpawnRequest(Spawn(46));
    ASSERT_NE(sword, nullptr);
    ASSERT_NE(showcase, nullptr);
    RemoveAllDropItems();
    RemoveShowcaseWeapons();
    // Of the four actors, only kinds 77 and 46 are marked, each with a release entry. The cursor
    // (78) and the other weapon (39) survive, which leaves a count of 2.
    EXPECT_EQ(Actors().GetRemovalCount(), 2u);
    EXPECT_EQ(GetActionSystem()->m_pairs.GetReleaseCount(0), 2u);
    Actors().FlushRemovals();
    EXPECT_NE(GetActorById(1092), nullptr);
    EXPECT_EQ(Actors().CountActors(), 2u);
    RemoveCursor();
    Actors().FlushRemovals();
    EXPECT_EQ(GetActorById(1092), nullptr);
}

} // namespace
