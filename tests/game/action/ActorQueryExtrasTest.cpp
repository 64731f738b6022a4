// The queries about motion, joints, the running node and pairs: their neutral values
// for an empty id, the node's last frame at 60 frames per second and the counter-attack
// rule over a unit with condition 7.
#include "game/action/AttackRecordView.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/UnitType.h"
#include "game/action/core/StatusVariants.h"
#include "tests/game/action/ActorFixture.h"
#include "tests/game/action/RecordingActors.h"

#include <gtest/gtest.h>

namespace {

// Checks query functions over actors, units and pairs against small fakes of the action world and
// stage. A test fills the public fields of its fake, installs it with SetActionWorld or
// SetActionStage and asks the query, mostly changing one value between two expectations so that a
// new answer can be traced to it. The fakes are locals of the test, so one that installs a fake
// must set nullptr again before it returns, or later code would follow a dangling pointer. Units
// come from MakeUnit, and their module fields are written directly.
class CounterWorld final : public IActionWorld {
public:
    std::uint32_t GetArmySlotOfUnit(std::uint32_t index) const override { return index < 316 ? index : 536; }
    bool HasArmyCondition(std::uint32_t, std::int32_t kind) const override { return kind == 7 && condition7; }
    bool GetUnitKeyOfUnit(std::uint32_t, CUnitKey* key) const override {
        *key = CUnitKey::Make(1, 0, 255);
        return true;
    }
    std::int32_t GetUnitTypeBaseFlag(const CUnitKey&) const override { return baseFlag; }
    bool condition7 = true;
    std::int32_t baseFlag = 0;
};

class ActorQueryExtrasTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        // The tests static_cast action modules to RecordingAction, which is not checked at run
        // time, so they depend on this factory having made the units.
        Actors().SetActorFactory(&RecordingActorFactory());
        InitActionSystem();
    }
};

TEST_F(ActorQueryExtrasTest, AnEmptyIdAnswersTheNeutralValues) {
    const std::int32_t empty = 40;
    // The nines match none of the neutral values expected below, so a query that left the output
    // alone would show up.
    Vector4 out = {9.0f, 9.0f, 9.0f, 9.0f};
    // A false return still writes the output: w goes from 9 to 1.
    EXPECT_FALSE(GetActorMotionPositionChecked(&out, 2000));
    EXPECT_EQ(out.w, 1.0f);
    EXPECT_EQ(GetActorMotionPosition(empty).w, 1.0f);
    GetActorJointAngles(empty, 3, &out);
    EXPECT_EQ(out.z, 1.0f); // the forward vector
    EXPECT_EQ(out.w, 0.0f);
    EXPECT_EQ(GetActorAlpha(empty), 1.0f);
    EXPECT_EQ(GetActorModelValueB(empty), 0.0f);
    EXPECT_EQ(GetActorNodeLastFrame(empty), 0);
    EXPECT_EQ(GetActorNodeSetWord(empty, 3), -1);
    EXPECT_EQ(GetActorNodeHeaderByte60(empty), -1);
    // The word of an empty id counts as -1, so asking for -1 matches while 0 does not.
    EXPECT_TRUE(IsActorNodeHeaderWord(empty, -1));
    EXPECT_FALSE(IsActorNodeHeaderWord(empty, 0));
    EXPECT_FALSE(HasActorReservedLink(empty));
    EXPECT_FALSE(TestActorStateBit42(empty));
    EXPECT_EQ(GetActorPairOwnerId(empty), -1);
    EXPECT_EQ(GetPairOwnerPlayer(empty), -1);
    EXPECT_EQ(GetHandleActorJointMatrix(kNoActorHandle, 1).m[3][3], 1.0f);
    EXPECT_EQ(GetPlayerActorEventValue(2), -1);
    // Having no partner is itself -1, so a lone player counts as paired with -1 and with no real
    // player index.
    EXPECT_TRUE(IsPlayerPairedWith(0, -1));
    EXPECT_FALSE(IsPlayerPairedWith(0, 3));
    EXPECT_EQ(GetPlayerPartnerMountKind(0), -1);
    EXPECT_EQ(GetConditionTypeRecord(200), nullptr);
}

TEST_F(ActorQueryExtrasTest, NodeLastFrameAtSixtyFramesPerSecond) {
    CVeskDataBase* unit = MakeUnit(0, 4);
    auto& action = static_cast<RecordingAction&>(*unit->GetActionModule());
    // The half-second case: 15 frames at 30 per second are 30 frames at 60, and 30 - 1.000715 =
    // 28.999285 truncates to 28. A rate of 0 must give 0 and not reach a division.
    struct SCase {
        float frames;
        float rate;
        std::int32_t last;
    };
    // 30 frames at 30 per second: one second, 60 - 1.000715 truncated.
    for (const SCase c : {SCase{30.0f, 30.0f, 58}, SCase{60.0f, 60.0f, 58}, SCase{15.0f, 30.0f, 28},
                          SCase{0.0f, 0.0f, 0}}) {
        action.m_motionFrames = c.frames;
        action.m_motionRate = c.rate;
        EXPECT_EQ(GetActorNodeLastFrame(4), c.last) << c.frames << " / " << c.rate;
    }
    // One non-zero entry is enough to make the position busy; clearing it makes the unit idle
    // again.
    unit->GetPositionModule()->m_timedValues[2] = 1.0f;
    EXPECT_FALSE(IsActorPositionIdle(4));
    unit->GetPositionModule()->m_timedValues[2] = 0.0f;
    EXPECT_TRUE(IsActorPositionIdle(4));
}

TEST_F(ActorQueryExtrasTest, CounterAttacksFollowTheUnitTypeAndTheSpell) {
    CounterWorld world;
    SetActionWorld(&world);
    SAttackRecordView attack;
    SAttackRecordView spell;
    spell.skillId = 250; // no skill: a counter is allowed
    EXPECT_TRUE(CanUnitCounterAttack(3, &attack, &spell));
    EXPECT_FALSE(CanUnitCounterAttack(3, &attack, nullptr));
    // Unit 316 is the first index the world maps to slot 536 instead of to itself, and it gets no
    // counter.
    EXPECT_FALSE(CanUnitCounterAttack(316, &attack, &spell));
    // With base flag 0 this bit alone refuses the counter. It stays set below, so the base flag 2
    // case also shows that the bit is then passed over. The 64-bit one is needed because shifting
    // an int by 54 is undefined.
    attack.flagsA = std::uint64_t{1} << 54;
    EXPECT_FALSE(CanUnitCounterAttack(3, &attack, &spell));
    // Unit types with base flag 1 or 2 ask only the attack's byte 87.
    world.baseFlag = 2;
    EXPECT_TRUE(CanUnitCounterAttack(3, &attack, &spell));
    attack.ownerLinkMode = 1;
    EXPECT_FALSE(CanUnitCounterAttack(3, &attack, &spell));
    // Back to the value that allowed the counter, so the last refusal can come only from the lost
    // condition 7, which base flag 2 does not replace.
    attack.ownerLinkMode = 0;
    world.condition7 = false;
    EXPECT_FALSE(CanUnitCounterAttack(3, &attack, &spell));
    SetActionWorld(nullptr);
}

// A unit type that varies only in the code GetMonsterWord returns, the one input the listed-code
// test changes.
class CodedUnitType final : public CUnitType {
public:
    explicit CodedUnitType(std::int32_t code) : m_code(code) {}
    std::uint32_t GetPersonalId() const override { return 0; }
    std::uint32_t GetPersonalFamilyId() const override { return 0; }
    const CUnitKey& GetKey() const override { return m_key; }
    std::int32_t GetMonsterWord() const override { return m_code; }

private:
    std::int32_t m_code;
    CUnitKey m_key;
};

// Both getters report success, so the result of IsBattleFlag20Pending turns on the two values
// alone.
class EnvWorld final : public IActionWorld {
public:
    bool GetBattleEnvFlags(std::uint64_t* flags) const override {
        *flags = envFlags;
        return true;
    }
    bool GetBattleWorldStateByte(std::uint8_t* value) const override {
        *value = state;
        return true;
    }
    std::uint64_t envFlags = 0;
    std::uint8_t state = 0;
};

TEST_F(ActorQueryExtrasTest, UnitTypeCodesFlag20AndOpenAttacks) {
    for (const std::int32_t code : {1, 72, 162}) {
        const CodedUnitType type(code);
        EXPECT_TRUE(IsListedUnitTypeCode(&type)) << code;
    }
    // 2 lies between listed codes and 163 just past one, so a plain range check from 1 to 162
    // would fail here.
    for (const std::int32_t code : {0, 2, 163, -1}) {
        const CodedUnitType type(code);
        EXPECT_FALSE(IsListedUnitTypeCode(&type)) << code;
    }
    EXPECT_FALSE(IsListedUnitTypeCode(nullptr));

    EnvWorld world;
    SetActionWorld(&world);
    EXPECT_FALSE(IsBattleFlag20Pending());
    world.envFlags = std::uint64_t{1} << 20;
    // Bit 20 counts as pending up to state 127; 128 ends it although the bit is still set.
    world.state = 127;
    EXPECT_TRUE(IsBattleFlag20Pending());
    world.state = 128;
    EXPECT_FALSE(IsBattleFlag20Pending());
    SetActionWorld(nullptr);

    // Open only for records that never hit (here: shape 3, kind 60) with bits 8, 9 clear.
    const CVeskDataBase* owner = MakeUnit(0, 3);
    SAttackRecordView record;
    record.size = 10;
    EXPECT_FALSE(IsAttackOpenToOwner(owner, record)); // a hitting record
    record.shapeKind = 3;
    EXPECT_TRUE(IsAttackOpenToOwner(owner, record));
    // Shape 3 is kept, so bit 9 alone closes the record.
    record.flagsA = std::uint64_t{1} << 9;
    EXPECT_FALSE(IsAttackOpenToOwner(owner, record));

    // No pairs are made yet: a vehicle has no rider.
    const CVeskDataBase* vehicle = MakeUnit(10, 5);
    EXPECT_EQ(GetRiderOfVehicle(vehicle), nullptr);
    EXPECT_FALSE(HasPlayerRider(vehicle));
    // Without a rider the army is 536, the same number CounterWorld gives for an index past 315.
    EXPECT_EQ(GetRiderArmy(5), 536u);
}

class ViewStage final : public IActionStage {
public:
    bool IsOutsideStageModelBounds(std::uint32_t, const Vector4&, float) const override { return outside; }
    bool IsAreaVisibleInView(std::uint32_t, const Vector4&) const override { return area; }
    bool IsSphereVisibleForView(std::uint32_t, const Vector4&, float) const override { return sphere; }
    bool outside = false;
    bool area = false;
    bool sphere = false;
};

class ShowWorld final : public IActionWorld {
public:
    // The outputs are filled even when the answer is false, so only the return value tells whether
    // an exhibition is on.
    bool GetExhibitionState(std::uint32_t* mode, std::uint8_t* show) const override {
        *mode = exhibitionMode;
        *show = 1;
        return exhibition;
    }
    bool exhibition = false;
    std::uint32_t exhibitionMode = 0;
};

TEST_F(ActorQueryExtrasTest, SphereVisibilityPerView) {
    const Vector4 at = {0.0f, 0.0f, 0.0f, 1.0f};
    ViewStage stage;
    ShowWorld world;
    SetActionStage(&stage);
    SetActionWorld(&world);
    SetViewEnabledCache(0, 0);
    EXPECT_TRUE(IsSphereVisibleInView(0, at, 10.0f)); // culling off: always visible
    SetViewEnabledCache(0, 1);
    SetViewEnabledCache(1, 1);
    // Both views are now culled and the stage answers no to all three questions, which is the one
    // combination here that hides the sphere.
    EXPECT_FALSE(IsSphereVisibleInView(0, at, 10.0f));
    struct SCase {
        bool outside, area, sphere, visible;
    };
    // One yes is enough, and being outside the stage model bounds counts as visible. The last case
    // leaves sphere true for the checks after the loop.
    for (const SCase c : {SCase{true, false, false, true}, SCase{false, true, false, true},
                          SCase{false, false, true, true}}) {
        stage.outside = c.outside;
        stage.area = c.area;
        stage.sphere = c.sphere;
        EXPECT_EQ(IsSphereVisibleInView(0, at, 10.0f), c.visible);
    }
    world.exhibition = true;
    // In mode 2 view 1 is hidden although the stage still reports the sphere visible; view 0 is
    // not affected.
    world.exhibitionMode = 2;
    EXPECT_FALSE(IsSphereVisibleInView(1, at, 10.0f));
    EXPECT_TRUE(IsSphereVisibleInView(0, at, 10.0f));
    world.exhibition = false;
    // The flags take effect at the swap. Value 4 then hides view 0 even though the sphere answer
    // is still true.
    SetNextStateFlags(4);
    SwapTimeState();
    SetViewEnabledCache(0, 1); // the swap read the caches afresh
    EXPECT_FALSE(IsSphereVisibleInView(0, at, 10.0f));
    // Time state and view caches outlive the test, so they are put back for the tests that follow.
    ResetTimeState();
    SetViewEnabledCache(0, 0);
    SetViewEnabledCache(1, 0);
    SetActionWorld(nullptr);
    SetActionStage(nullptr);
}

TEST_F(ActorQueryExtrasTest, AttackObjectSnapshotForStageGimmicks) {
    CVeskDataBase* owner = MakeUnit(0, 2);
    owner->GetPositionModule()->Warp({0.0f, 0.0f, 0.0f, 1.0f});
    CVeskDataBase* shot = Actors().CreateFromSpawnRequest(Spawn(50));
    ASSERT_NE(shot, nullptr);
    static_cast<CVeskModuleStatusObject*>(shot->GetStatusModule())->BindOwnerActor(owner);
    SAttackRecordView record;
    record.gimmickValue = 7;
    auto& action = static_cast<RecordingAction&>(*shot->GetActionModule());
    action.m_attackRecord = &record;
    // The step is the divisor of the velocity.
    action.m_actionStep = 2.0f;
    CVeskModulePositionBase* position = shot->GetPositionModule();
    // The order matters: Warp makes 4 the place the shot comes from, and SetPosition then moves it
    // to 10 while 4 stays the previous position.
    position->Warp({4.0f, 0.0f, 0.0f, 1.0f});
    position->SetPosition({10.0f, 0.0f, 0.0f, 1.0f});
    const std::int32_t id = shot->GetStatusModule()->GetId();

    SAttackObjectSnapshot snapshot;
    ASSERT_TRUE(FillAttackObjectSnapshot(id, &snapshot));
    EXPECT_EQ(snapshot.velocity.x, 5.0f); // not started: from the owner's position, (10 - 0) / 2
    // With this bit the shot counts as started, and its own previous position replaces the owner's
    // as the origin of the velocity.
    action.m_requestFlags = 1;
    ASSERT_TRUE(FillAttackObjectSnapshot(id, &snapshot));
    EXPECT_EQ(snapshot.velocity.x, 3.0f); // (10 - 4) / 2
    EXPECT_EQ(snapshot.parameter, &record);
    EXPECT_EQ(snapshot.parameterValue, 7.0f);
    EXPECT_EQ(snapshot.flags & 1u, 0u); // no controlling player
    // A step of 0 gives velocity 0 instead of a division by zero.
    action.m_actionStep = 0.0f;
    ASSERT_TRUE(FillAttackObjectSnapshot(id, &snapshot));
    EXPECT_EQ(snapshot.velocity.x, 0.0f);
    SAttackObjectSnapshot untouched;
    untouched.armyIndex = 7;
    // Id 2 is the owner, a unit and not an attack object: the call fails and leaves the snapshot
    // as it was, so the 7 survives.
    EXPECT_FALSE(FillAttackObjectSnapshot(2, &untouched));
    EXPECT_EQ(untouched.armyIndex, 7u);
}

} // namespace
