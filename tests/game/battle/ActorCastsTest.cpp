// Casts past characters, the margin rule, ground heights under units and the actor's
// body objects, over the battle's collision world and a stage stand-in.
#include "game/action/AttackRecordView.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/data/ConditionFixData.h"
#include "tools/fixtures/ConditionTables.h"
#include "tests/game/battle/BattleCollisionScope.h"
#include "tests/game/battle/BattleWorldFixture.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

namespace {

// Ground at 50 everywhere; stage model 0 shown, model 1 hidden.
class CastsStage final : public IActionStage {
public:
    float GetGroundHeight(const Vector4& position, Vector4* normal, std::int32_t* kind) const override {
        lastProbe = position;
        if (normal != nullptr) *normal = {0.0f, 1.0f, 0.0f, 0.0f};
        if (kind != nullptr) *kind = 3;
        return 50.0f;
    }
    bool IsAreaKind14(const Vector4&) const override { return false; }
    std::uint32_t GetStageModelCount() const override { return 2; }
    bool IsStageModelShown(std::uint32_t model) const override { return model == 0; }
    mutable Vector4 lastProbe = {};
};

class ActorCastsTest : public BattleWorldTest {
protected:
    void SetUp() override {
        BattleWorldTest::SetUp();
        // After the engine system: the collision context takes its reference.
        m_collision = std::make_unique<BattleCollisionScope>();
        ASSERT_TRUE(m_collision->IsReady());
        SetActionStage(&m_stage);
    }
    void TearDown() override {
        SetActionStage(nullptr);
        // Its lock objects go back to the engine system before the system goes.
        m_collision.reset();
        BattleWorldTest::TearDown();
    }
    // Group bit `groups`; tag value `tag` (a stage model slot). Casts see it from the
    // next update on.
    std::uint32_t AddSphere(Vector4 centre, float radius, std::uint64_t groups, std::uint16_t tag = 0xFFFF) {
        std::uint32_t group = 0;
        while ((groups >> group) > 1) ++group;
        const std::uint32_t id = RegisterSphereAt(centre, radius, group, kBattleCollisionOnly);
        SetObjectTagOf(id, tag);
        UpdateBattleCollisionWorld();
        return id;
    }
    static void SetObjectTagOf(std::uint32_t id, std::uint16_t tag) {
        if (CBattleCollisionWorld* world = GetBattleCollisionWorld()) world->SetObjectTag(id, tag);
    }
    std::unique_ptr<BattleCollisionScope> m_collision;
    CastsStage m_stage;
};

TEST_F(ActorCastsTest, ACastFromAPointToItselfIsFalseAndWritesNothing) {
    AddSphere({0.0f, 0.0f, 0.0f, 1.0f}, 10.0f, 8);
    Vector4 hit = {7.0f, 7.0f, 7.0f, 7.0f};
    EXPECT_FALSE(CastRayFromTo({0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 5.0f, &hit, nullptr));
    EXPECT_EQ(hit.x, 7.0f);
    EXPECT_FALSE(CastSegment({1.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, &hit, nullptr));
}

TEST_F(ActorCastsTest, AMarginPullsTheHitBackAndLevelsItWithTheTarget) {
    // A sphere of radius 10 at x = 100: the ray along +x meets it at x = 90.
    AddSphere({100.0f, 0.0f, 0.0f, 1.0f}, 10.0f, 16);
    Vector4 hit = {};
    IActionWorld::SCollisionHitInfo info;
    ASSERT_TRUE(CastRayFromTo({0.0f, 0.0f, 0.0f, 1.0f}, {200.0f, 0.0f, 0.0f, 1.0f}, 0.0f, &hit, &info));
    EXPECT_NEAR(hit.x, 90.0f, 1e-3f);
    EXPECT_NEAR(info.normal.x, -1.0f, 1e-5f);
    // Margin 4: 4 back towards from (x 86), then y = to.y.
    ASSERT_TRUE(CastRayFromTo({0.0f, 0.0f, 0.0f, 1.0f}, {200.0f, 3.0f, 0.0f, 1.0f}, 4.0f, &hit, nullptr));
    EXPECT_NEAR(hit.x, 86.0f, 0.15f); // the tilted ray meets the sphere a little past 90
    EXPECT_EQ(hit.y, 3.0f);
    // The margin reaches past the end: a target 2 short of the surface still hits.
    EXPECT_TRUE(CastRayFromTo({0.0f, 0.0f, 0.0f, 1.0f}, {88.0f, 0.0f, 0.0f, 1.0f}, 4.0f, nullptr, nullptr));
    EXPECT_FALSE(CastRayFromTo({0.0f, 0.0f, 0.0f, 1.0f}, {88.0f, 0.0f, 0.0f, 1.0f}, 0.0f, nullptr, nullptr));
    // Group mask 2 of the segment cast does not see the character groups.
    EXPECT_FALSE(CastSegment({0.0f, 0.0f, 0.0f, 1.0f}, {200.0f, 0.0f, 0.0f, 1.0f}, nullptr, nullptr));
}

TEST_F(ActorCastsTest, TheCharaVisitorPassesOnlyShownStageModelsWhileTheStageWorldIsActive) {
    const std::uint32_t hidden = AddSphere({50.0f, 0.0f, 0.0f, 1.0f}, 5.0f, 8, 1);  // stage model 1
    const std::uint32_t other = AddSphere({100.0f, 0.0f, 0.0f, 1.0f}, 5.0f, 16, 9); // no stage model
    const std::uint32_t shown = AddSphere({150.0f, 0.0f, 0.0f, 1.0f}, 5.0f, 8, 0);  // stage model 0
    const Vector4 from = {0.0f, 0.0f, 0.0f, 1.0f};
    const Vector4 to = {300.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t id = 0;
    ASSERT_TRUE(CastRayWithCharaVisitor(from, to, 0.0f, nullptr, nullptr, &id));
    EXPECT_EQ(id, shown);
    // Within one step the same ray answers from the cache whatever the visitor; after
    // the next update a cast without a visitor stops at the nearest object in the groups.
    IActionWorld::SCollisionHitInfo info;
    ASSERT_TRUE(CastRayFromTo(from, to, 0.0f, nullptr, &info));
    EXPECT_EQ(info.objectId, shown);
    UpdateBattleCollisionWorld();
    ASSERT_TRUE(CastRayFromTo(from, to, 0.0f, nullptr, &info));
    ASSERT_TRUE(CastRayFromTo(from, to, 0.0f, nullptr, &info));
    EXPECT_EQ(info.objectId, hidden);
    // An inactive stage world lets the cast stop at any object of no stage model.
    SetNextStateFlags(actionflags::kStageWorldInactive);
    SwapTimeState();
    UpdateBattleCollisionWorld();
    ASSERT_TRUE(CastRayWithCharaVisitor(from, to, 0.0f, nullptr, nullptr, &id));
    EXPECT_EQ(id, other);
    ClearNextStateFlags(actionflags::kStageWorldInactive);
    SwapTimeState();
    // Without a collision world nothing is hit.
    m_collision.reset();
    EXPECT_FALSE(CastRayWithCharaVisitor(from, to, 0.0f, nullptr, nullptr, &id));
}

TEST_F(ActorCastsTest, GroundHeightOfAUnitIsTheStagesOrTheFlatFieldUnderCondition26) {
    PlaceUnit(3, 10, 0);
    Vector4 normal;
    std::int32_t kind = 0;
    EXPECT_EQ(GetUnitGroundHeight(3, {5.0f, 10.0f, 5.0f, 1.0f}, &normal, &kind, 100.0f), 50.0f);
    EXPECT_EQ(m_stage.lastProbe.y, 110.0f);
    EXPECT_EQ(kind, 3);
    EXPECT_FALSE(UsesFlatGroundHeight(3));
    // Battle flag 34 puts every unit on the flat field (common word 284, 0 here).
    m_env.SetFlags(std::uint64_t{1} << 34);
    EXPECT_TRUE(UsesFlatGroundHeight(3));
    EXPECT_TRUE(UsesFlatGroundHeight(200)); // without a unit army: the flag alone
    EXPECT_EQ(GetUnitGroundHeight(3, {5.0f, 10.0f, 5.0f, 1.0f}, nullptr, nullptr, 100.0f), 0.0f);
    m_env.SetFlags(0);
    EXPECT_FALSE(UsesFlatGroundHeight(200));

    ASSERT_TRUE(conditiontables::Load({conditiontables::Condition(26, 26)}, {conditiontables::Type(26)}));
    m_env.SetScenarioSetupWord(1);
    conditiontables::CPlainUnitType type;
    m_battle->GetArmy(10).SetUnitType(&type);
    ConditionRequest request;
    request.conditionId = 26;
    ASSERT_TRUE(m_conditions->AddCondition(&m_battle->GetArmy(10), request, nullptr, nullptr));
    EXPECT_TRUE(UsesFlatGroundHeight(3));
    m_battle->GetArmy(10).SetUnitType(nullptr);
    conditiontables::Unload();
}

TEST_F(ActorCastsTest, PositionsWithoutAModelAreThePositionModules) {
    CVeskDataBase* unit = PlaceUnit(3, 10, 0, {1.0f, 2.0f, 3.0f, 1.0f});
    EXPECT_EQ(GetActorDrawPosition(3)->z, 3.0f);
    EXPECT_EQ(GetActorJointTranslation(3, 5)->y, 2.0f);
    EXPECT_EQ(GetActorDrawPosition(4)->w, 1.0f);
    EXPECT_EQ(GetActorDrawPosition(4)->x, 0.0f);

    // The pull moves x and z by draw - target unless the module is fixed; the height
    // is clamped either way.
    CVeskModulePositionBase* module = unit->GetPositionModule();
    module->SetSweepStart({10.0f, 0.0f, 10.0f, 1.0f});
    module->m_position.y = 40000.0f;
    PullPositionTowards(module, {4.0f, 0.0f, 7.0f, 1.0f});
    EXPECT_EQ(module->m_position.x, 7.0f);
    EXPECT_EQ(module->m_position.z, 6.0f);
    EXPECT_EQ(module->m_position.y, 30000.0f);
    module->m_contactFlags = 1;
    module->m_position.y = -5.0f;
    PullPositionTowards(module, {4.0f, 0.0f, 7.0f, 1.0f});
    EXPECT_EQ(module->m_position.x, 7.0f);
    EXPECT_EQ(module->m_position.y, 0.0f);
}

TEST_F(ActorCastsTest, AUnitThatLandsInAClosedAreaKeepsItsDrawPosition) {
    CVeskDataBase* unit = PlaceUnit(3, 10, 0, {1.0f, 0.0f, 1.0f, 1.0f});
    // Area 0 (where positions fall without an area grid) has state 0: closed.
    SetActorPositionChecked(3, {5.0f, 0.0f, 5.0f, 1.0f});
    EXPECT_EQ(unit->GetPositionModule()->GetPosition().x, 5.0f);
    EXPECT_EQ(unit->GetPositionModule()->GetSweepStart().x, 1.0f);
    m_battle->GetArea(0)->state = 1;
    unit->GetPositionModule()->SetSweepStart({2.0f, 0.0f, 2.0f, 1.0f});
    SetActorPositionChecked(3, {6.0f, 0.0f, 6.0f, 1.0f});
    EXPECT_EQ(unit->GetPositionModule()->GetSweepStart().x, 2.0f);
    EXPECT_EQ(unit->GetPositionModule()->GetPosition().x, 6.0f);
}

class CastsGimmickShot final : public IGimmickShotSource {
public:
    Vector4 GetShotPosition() const override { return {1.0f, 2.0f, 3.0f, 1.0f}; }
    std::uint32_t GetArmyIndexWord() const override { return 12; }
    std::uint32_t GetSideWord() const override { return side; }
    bool IsPlayerShot() const override { return player; }
    bool IsPlayerRideShot() const override { return ride; }
    std::uint32_t side = 0;
    bool player = false;
    bool ride = false;
};

TEST(GimmickSnapshot, AStillShotWithTheGimmicksWordsAndTests) {
    SAttackRecordView parameter;
    parameter.gimmickValue = 7;
    parameter.gimmickBits = 0xFE;
    const struct {
        std::uint32_t side;
        bool player, ride;
        std::uint8_t flags, flags2;
    } kCases[] = {
        {0, false, false, 0x00, 0}, {1, false, true, 0x12, 0}, {0, true, false, 0x01, 2}, {2, true, true, 0x13, 2}};
    for (const auto& c : kCases) {
        CastsGimmickShot gimmick;
        gimmick.side = c.side;
        gimmick.player = c.player;
        gimmick.ride = c.ride;
        SAttackObjectSnapshot out;
        out.controllingPlayer = 3;
        out.velocity = {5.0f, 5.0f, 5.0f, 5.0f};
        // The hook form answers 1 for the same fill.
        ASSERT_EQ(FillGimmickObjectSnapshotOf(&parameter, gimmick, &out), 1);
        EXPECT_EQ(out.flags, c.flags) << c.side;
        EXPECT_EQ(out.flags2, c.flags2) << c.side;
        EXPECT_EQ(out.side, c.side);
        EXPECT_EQ(out.armyIndex, 12u);
        EXPECT_EQ(out.position.z, 3.0f);
        EXPECT_EQ(out.velocity.x, 0.0f);
        EXPECT_EQ(out.velocity.w, 0.0f);
        EXPECT_EQ(out.parameterValue, 7.0f);
        EXPECT_EQ(out.parameter, &parameter);
        EXPECT_EQ(out.controllingPlayer, 3); // not the gimmick's to say
    }
}

} // namespace
