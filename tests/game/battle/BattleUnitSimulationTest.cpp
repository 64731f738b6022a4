// Units without actors on the AI worker: the damage of one hit and its spread, target
// choice by facing, attack timers and the support skill, the walk over the area grid,
// crowd strikes and the step's halts and slot rotation.
#include "game/battle/AbstractAttacks.h"
#include "game/battle/ArmyUnitSorter.h"
#include "game/battle/BattleServices.h"
#include "game/battle/BattleUnitSimulation.h"
#include "game/data/AlgoFixData.h"
#include "source/system/Random.h"
#include "tests/game/battle/UnitLifeFixture.h"
#include "tools/fixtures/ConditionTables.h"

#include <cmath>
#include <vector>

namespace {

constexpr float kSimPi = 3.14159265f;

// A unit type with the combat answers a case sets.
class SimUnitType final : public CBattleUnitType {
public:
    SimUnitType(const CUnitKey& key, std::int32_t hp) : m_hp(hp) {
        m_key = key;
        ResetList();
        algo.Reset();
        algo.distance1 = 20; // 2000 units
    }
    CHitPointRange GetMaxHp() const override { return CHitPointRange(static_cast<float>(m_hp), 0.0f, 999999.0f); }
    std::uint32_t GetPersonalId() const override { return 0; }
    std::int32_t GetStatA() const override { return attack; }
    std::int32_t GetStatB() const override { return defence; }
    std::int32_t GetMoveStat() const override { return move; }
    float GetAttackInterval() const override { return interval; }
    std::int32_t GetSupportSkillId() const override { return supportSkill; }
    float GetSupportSkillRadius() const override { return supportRadius; }
    std::int32_t GetHitRate() const override { return hit; }
    std::int32_t GetEvadeRate() const override { return evade; }
    std::int32_t GetGuardRate() const override { return guard; }
    const CAlgoFixData* GetAlgoFixData() const override { return withAi ? &algo : nullptr; }

    std::int32_t attack = 0, defence = 0, move = 0, hit = 100, evade = 0, guard = 0;
    std::int32_t supportSkill = -1;
    float supportRadius = 0.0f;
    float interval = 0.0f;
    bool withAi = true;
    CAlgoFixData algo{};

private:
    std::int32_t m_hp;
};

// One pack: every record may be drawn for category bit 0; motion 7 holds motionRecord.
class SimAttackPacks final : public IBattleAttackPacks {
public:
    const SAbstractAttackPack* GetAttackPack(const CUnitType&) const override { return &pack; }
    std::uint32_t GetMotionAttacks(const CUnitType&, std::uint32_t motion, const SAttackRecordView** out,
                                   std::uint32_t capacity) const override {
        if (motion != 7 || capacity == 0) return 0;
        out[0] = &motionRecord;
        return 1;
    }
    void SetDrawn(const SAttackRecordView* record) {
        pack.count = 1;
        pack.packMask = 1;
        pack.records[0] = record;
        pack.categoryMasks[0] = 1;
    }
    SAbstractAttackPack pack;
    SAttackRecordView motionRecord;
};

SAttackRecordView PhysicalRecord(std::uint16_t power, std::int8_t maxHits = -1) {
    SAttackRecordView record;
    record.damageValueA = power;
    record.damageValueB = 0;
    record.maxHits = maxHits;
    return record;
}

class BattleUnitSimTest : public UnitLifeTest {
protected:
    void SetUp() override {
        UnitLifeTest::SetUp();
        UseCombatScene();
        LoadParameterWordsForTest({{{2, 83}, 100}, {{2, 82}, 100}, {{2, 84}, 100}});
        SetBattleAttackPacks(&m_packs);
        BuildStrips();
    }
    void TearDown() override {
        SetBattleAttackPacks(nullptr);
        UnitLifeTest::TearDown();
    }

    // Three strips of areas across the field, x below 10000 area 1, below 20000 area 2,
    // beyond area 3; 1 and 2 are linked for side 1, 2 and 3 are not. Area 2 has one
    // navigation cell, (39, 10).
    void BuildStrips() {
        SFieldTables field = m_world->GetFieldTables();
        for (std::uint32_t x = 0; x < field::kCells; ++x) {
            for (std::uint32_t z = 0; z < field::kCells; ++z) {
                SFieldCell& cell = field.cells[FieldRecordIndex(x, z)];
                const std::uint8_t area = x < 20 ? 1 : (x < 40 ? 2 : 3);
                cell.bytes[0] = cell.bytes[1] = area;
                cell.bytes[10] = 0;
            }
        }
        for (std::uint32_t a = 1; a <= 3; ++a) {
            field.areas[a].state = 0;
            field.areas[a].kind = 1;
            field.areas[a].mark = 0;
        }
        field.areas[1].links[0].neighbour = 2;
        field.areas[1].links[0].stateA[1] = 2;
        field.areas[2].links[0].neighbour = 1;
        field.areas[2].links[0].stateA[1] = 2;
        field.areas[2].entries = &m_navCell;
        field.areas[2].entryCount = 1;
    }

    SimUnitType& Type(std::uint16_t id, std::int32_t hp, std::uint8_t kind = CUnitKey::kEnemyMonster) {
        m_simTypes[m_simCount] = std::make_unique<SimUnitType>(CUnitKey::Make(id, kind), hp);
        SimUnitType& type = *m_simTypes[m_simCount++];
        EXPECT_TRUE(CUnitTypeManager::GetInstance()->Add(&type));
        return type;
    }
    CArmy& Unit(std::uint32_t slot, const SimUnitType& type, std::int32_t side, Vector4 at, float facing = 0.0f) {
        CArmy& army = Place(slot, type.GetKey(), side, at);
        army.SetDirection(facing);
        return army;
    }

    SimAttackPacks m_packs;
    std::uint16_t m_navCell = static_cast<std::uint16_t>(10 * 128 + 39);
    std::unique_ptr<SimUnitType> m_simTypes[6];
    std::uint32_t m_simCount = 0;
};

TEST_F(BattleUnitSimTest, OneHitsDamageSpreadsBySixteenthsAroundItsImpact) {
    struct Row {
        std::uint16_t power;
        std::int32_t attack;
        std::uint8_t kind;
        std::int32_t low, high;
    };
    // Impact I = power x (attack / 2) / 100 with word 83 at 100; spread L = I / 16 + 1.
    const Row rows[] = {
        {100, 200, 0, 93, 107}, // I 100, L 7
        {100, 100, 0, 46, 54},  // I 50, L 4
        {1, 2, 0, 1, 1},        // I 0: a physical hit still takes 1
        {100, 200, 2, 0, 0},    // a kind without a formula deals nothing
    };
    SimUnitType& attackerType = Type(1, 500);
    SimUnitType& targetType = Type(2, 100000);
    CArmy& attacker = Unit(10, attackerType, 1, {5000.0f, 0.0f, 5000.0f, 1.0f});
    CArmy& target = Unit(11, targetType, 0, {5100.0f, 0.0f, 5000.0f, 1.0f});
    for (const Row& row : rows) {
        attackerType.attack = row.attack;
        SAttackRecordView record = PhysicalRecord(row.power);
        record.damageValueB = row.kind;
        std::int32_t seenLow = 1 << 30, seenHigh = -1;
        // 400 draws of a 15-value spread reach both ends with room to spare.
        for (std::uint32_t seed = 0; seed < 400; ++seed) {
            SetRandomState(seed * 2654435761u);
            (void)target.SetHp(100000);
            (void)ApplyAbstractHit(&attacker, &target, false, false, &record, false);
            const std::int32_t loss = 100000 - target.GetHp();
            seenLow = std::min(seenLow, loss);
            seenHigh = std::max(seenHigh, loss);
        }
        EXPECT_EQ(seenLow, row.low) << row.power << " " << row.attack;
        EXPECT_EQ(seenHigh, row.high) << row.power << " " << row.attack;
    }
}

TEST_F(BattleUnitSimTest, AnAttackHitsTheTargetsNearestItsFacing) {
    SimUnitType& attackerType = Type(1, 500);
    attackerType.attack = 200;
    SimUnitType& targetType = Type(2, 1000);
    CArmy& attacker = Unit(10, attackerType, 1, {5000.0f, 0.0f, 5000.0f, 1.0f}, 0.0f);
    // 20 targets on a fan ahead, target k at angle (k - 10) x 5 degrees, 1000 away.
    for (std::uint32_t k = 0; k < 20; ++k) {
        const float angle = (static_cast<float>(k) - 10.0f) * 5.0f * kSimPi / 180.0f;
        (void)Unit(20 + k, targetType, 0, {5000.0f + 1000.0f * std::sin(angle), 0.0f, 5000.0f + 1000.0f * std::cos(angle), 1.0f});
    }
    CArmy& closeBehind = Unit(50, targetType, 0, {5000.0f, 0.0f, 4850.0f, 1.0f});
    CArmy& farBehind = Unit(51, targetType, 0, {5000.0f, 0.0f, 4700.0f, 1.0f});
    CArmy& ownSide = Unit(52, targetType, 1, {5000.0f, 0.0f, 5300.0f, 1.0f});
    auto hitSlots = [&] {
        std::vector<std::uint32_t> hit;
        for (std::uint32_t slot = 20; slot < 53; ++slot) {
            CArmy& unit = m_world->GetArmy(slot);
            if (unit.IsActive() && unit.GetHp() < 1000) hit.push_back(slot);
            if (unit.IsActive()) (void)unit.SetHp(1000);
        }
        return hit;
    };
    SAttackRecordView many = PhysicalRecord(10, -1);
    EXPECT_TRUE(ResolveAbstractAttack(&attacker, 0, &many, false));
    // 21 candidates (20 ahead, one close behind): the 16 nearest the facing. The one
    // close behind is the farthest from the facing and loses its place.
    std::vector<std::uint32_t> expected;
    for (std::uint32_t k = 2; k < 18; ++k) expected.push_back(20 + k);
    EXPECT_EQ(hitSlots(), expected);
    SAttackRecordView three = PhysicalRecord(10, 3);
    EXPECT_TRUE(ResolveAbstractAttack(&attacker, 0, &three, false));
    EXPECT_EQ(hitSlots(), (std::vector<std::uint32_t>{29, 30, 31}));
    // Within 200 the facing does not matter; beyond it a target behind is out of reach.
    SAttackRecordView one = PhysicalRecord(10, 30);
    farBehind.SetFlags(1ull << 1); // held back: not a candidate
    for (std::uint32_t k = 0; k < 20; ++k) m_world->GetArmy(20 + k).SetFlags(1ull << 1);
    EXPECT_TRUE(ResolveAbstractAttack(&attacker, 0, &one, false));
    EXPECT_EQ(hitSlots(), (std::vector<std::uint32_t>{50}));
    farBehind.ClearFlags(1ull << 1);
    closeBehind.SetFlags(1ull << 1);
    EXPECT_FALSE(ResolveAbstractAttack(&attacker, 0, &one, false));
    EXPECT_EQ(ownSide.GetHp(), 1000);
    // A record flagged without effect, and a type without AI data, attack nobody.
    closeBehind.ClearFlags(1ull << 1);
    SAttackRecordView inert = PhysicalRecord(10, -1);
    inert.flagsA = 1ull << 18;
    EXPECT_FALSE(ResolveAbstractAttack(&attacker, 0, &inert, false));
    attackerType.withAi = false;
    EXPECT_FALSE(ResolveAbstractAttack(&attacker, 0, &many, false));
    EXPECT_TRUE(hitSlots().empty());
}

// The stage's gimmicks as the hits bound units hand them see them.
class LinkedGimmickRecorder final : public IBattleServices {
public:
    bool HitLinkedGimmick(std::int32_t gimmickId, const SLinkedGimmickHit& hit) override {
        ids.push_back(gimmickId);
        hits.push_back(hit);
        return taken;
    }
    std::vector<std::int32_t> ids;
    std::vector<SLinkedGimmickHit> hits;
    bool taken = true;
};

// A unit bound to a gimmick takes no damage and is never missed: the gimmick takes the
// blow, with the attack's power, unless it comes from an actor's pending attack.
TEST_F(BattleUnitSimTest, ABlowAtAUnitBoundToAGimmickGoesToTheGimmick) {
    LinkedGimmickRecorder stage;
    SetBattleServices(&stage);
    SimUnitType& attackerType = Type(1, 500);
    attackerType.attack = 200;
    attackerType.hit = 0; // it would miss any unbound target
    SimUnitType& targetType = Type(2, 1000, CUnitKey::kAllyMonster);
    CArmy& attacker = Unit(10, attackerType, 1, {5000.0f, 0.0f, 5000.0f, 1.0f});
    CArmy& bound = Unit(11, targetType, 0, {5000.0f, 0.0f, 5500.0f, 1.0f});
    bound.SetLinkedGimmickId(73);
    const SAttackRecordView blow = PhysicalRecord(30, 1);
    EXPECT_TRUE(ResolveAbstractAttack(&attacker, 0, &blow, false));
    EXPECT_EQ(bound.GetHp(), 1000);
    ASSERT_EQ(stage.ids, (std::vector<std::int32_t>{73}));
    EXPECT_FLOAT_EQ(stage.hits[0].power, 30.0f);
    EXPECT_EQ(stage.hits[0].attackerSlot, 10u);
    EXPECT_FLOAT_EQ(stage.hits[0].from.z, 5000.0f);
    EXPECT_FLOAT_EQ(stage.hits[0].at.z, 5500.0f);
    // Not taken (no gimmick of the id stands): the unit still takes nothing.
    stage.taken = false;
    EXPECT_FALSE(ResolveAbstractAttack(&attacker, 0, &blow, false));
    EXPECT_EQ(bound.GetHp(), 1000);
    EXPECT_FALSE(ApplyAbstractHit(&attacker, &bound, false, true, &blow, true)) << "an actor's pending attack";
    EXPECT_EQ(stage.ids.size(), 2u);
    SetBattleServices(nullptr);
}

TEST_F(BattleUnitSimTest, ActorTargetsAreSkippedForAnActorsPendingAttack) {
    SimUnitType& attackerType = Type(1, 500);
    attackerType.attack = 200;
    SimUnitType& targetType = Type(2, 1000);
    CArmy& attacker = Unit(10, attackerType, 1, {5000.0f, 0.0f, 5000.0f, 1.0f});
    attacker.SetActorId(3);
    CArmy& withActor = Unit(11, targetType, 0, {5000.0f, 0.0f, 5500.0f, 1.0f});
    withActor.SetActorId(4);
    CArmy& without = Unit(12, targetType, 0, {5000.0f, 0.0f, 5600.0f, 1.0f});
    m_packs.motionRecord = PhysicalRecord(10);
    attacker.SetPendingAttackMotion(7);
    UpdateBattleUnits(1.0f / 60.0f, nullptr);
    EXPECT_EQ(withActor.GetHp(), 1000);
    EXPECT_LT(without.GetHp(), 1000);
    EXPECT_EQ(attacker.GetPendingAttackMotion(), -1);
}

TEST_F(BattleUnitSimTest, TheAttackTimerReloadsAndDrawsARecordWhenItRunsOut) {
    SimUnitType& attackerType = Type(1, 500);
    attackerType.attack = 200;
    attackerType.interval = 1.0f;
    SimUnitType& targetType = Type(2, 1000);
    CArmy& attacker = Unit(10, attackerType, 1, {5000.0f, 0.0f, 5000.0f, 1.0f});
    CArmy& target = Unit(11, targetType, 0, {5000.0f, 0.0f, 5500.0f, 1.0f});
    SAttackRecordView record = PhysicalRecord(10);
    m_packs.SetDrawn(&record);
    m_ai->GetArmy(10)->m_commandMode = 1;
    // A timer at 0 only reloads; then four quarters of a second bring it to 0.
    StepAbstractAttackTimer(attacker, 0.25f);
    EXPECT_FLOAT_EQ(attacker.GetAttackTimer(), 1.0f);
    for (int i = 0; i < 3; ++i) StepAbstractAttackTimer(attacker, 0.25f);
    EXPECT_EQ(target.GetHp(), 1000);
    attacker.SetAttackPhaseFlags(0x3);
    StepAbstractAttackTimer(attacker, 0.25f);
    EXPECT_LT(target.GetHp(), 1000);
    EXPECT_FLOAT_EQ(attacker.GetAttackTimer(), 1.0f);
    EXPECT_EQ(attacker.GetAttackPhaseFlags(), 0u);
    // The target's AI hears of the attack (event 7), the attacker's of its hit (14).
    EXPECT_TRUE(m_ai->GetArmy(11)->HasEvent(7));
    EXPECT_EQ(m_ai->GetArmy(11)->m_eventSources[1], 10u);
    EXPECT_TRUE(m_ai->GetArmy(10)->HasEvent(14));
    EXPECT_EQ(m_ai->GetArmy(10)->m_eventSources[2], 11u);
    // Without the attack command nothing is drawn.
    (void)target.SetHp(1000);
    m_ai->GetArmy(10)->m_commandMode = 0;
    for (int i = 0; i < 8; ++i) StepAbstractAttackTimer(attacker, 0.25f);
    EXPECT_EQ(target.GetHp(), 1000);
    // No interval and no support skill: never an attack, the phase flags cleared.
    m_ai->GetArmy(10)->m_commandMode = 1;
    attackerType.interval = 0.0f;
    attacker.SetAttackTimer(0.1f);
    attacker.SetAttackPhaseFlags(0x100);
    for (int i = 0; i < 8; ++i) StepAbstractAttackTimer(attacker, 0.25f);
    EXPECT_EQ(target.GetHp(), 1000);
    EXPECT_EQ(attacker.GetAttackPhaseFlags(), 0u);
}

TEST_F(BattleUnitSimTest, AFamilyMembersSupportSkillConditionsItselfOrTheUnitsAround) {
    ASSERT_TRUE(conditiontables::Load({conditiontables::Condition(5, 5)}, {conditiontables::Type(5)}));
    m_conditions->Init();
    SimUnitType& memberType = Type(3, 500, CUnitKey::kFamilyMember);
    memberType.supportSkill = 5;
    memberType.interval = 0.5f;
    SimUnitType& allyType = Type(4, 500);
    CArmy& member = Unit(10, memberType, 1, {5000.0f, 0.0f, 5000.0f, 1.0f});
    CArmy& near = Unit(11, allyType, 1, {5300.0f, 0.0f, 5000.0f, 1.0f});
    CArmy& far = Unit(12, allyType, 1, {7000.0f, 0.0f, 5000.0f, 1.0f});
    for (std::uint32_t slot : {10u, 11u, 12u}) m_ai->GetArmy(slot)->m_flags |= 1u; // AI on
    auto fire = [&] {
        member.SetAttackTimer(0.1f);
        member.SetAttackPhaseFlags(0x100);
        StepAbstractAttackTimer(member, 0.25f);
    };
    fire();
    EXPECT_TRUE(m_conditions->HasConditionId(&member, 5));
    EXPECT_FALSE(m_conditions->HasConditionId(&near, 5));
    (void)m_conditions->RemoveConditionsById(&member, 5);
    memberType.supportRadius = 1000.0f;
    fire();
    EXPECT_TRUE(m_conditions->HasConditionId(&member, 5));
    EXPECT_TRUE(m_conditions->HasConditionId(&near, 5));
    EXPECT_FALSE(m_conditions->HasConditionId(&far, 5));
    m_conditions->Term();
    conditiontables::Unload();
}

TEST_F(BattleUnitSimTest, AMoverWalksItsFacingAndKeepsToAreasItMayEnter) {
    SimUnitType& type = Type(1, 500);
    type.move = 100;
    // t = 3 / 60 s: 1 x 0.05 x 60 x 100 / 10 = 30 units a step.
    const float t = 3.0f / 60.0f;
    CArmy& unit = Unit(10, type, 1, {9900.0f, 0.0f, 5100.0f, 1.0f});
    unit.SetRequestedFacing(kSimPi / 2.0f);
    StepAbstractMover(unit, &unit, t);
    EXPECT_NEAR(unit.GetPosition().x, 9930.0f, 0.01f);
    EXPECT_NEAR(unit.GetPosition().z, 5100.0f, 0.01f);
    EXPECT_EQ(unit.GetAreaIndex(), 1u);
    // The facing turns a full turn a second: 2 pi x 0.05 of the way.
    EXPECT_NEAR(unit.GetDirection(), 0.1f * kSimPi, 1e-5f);
    // Into linked area 2.
    unit.ApplyMove({9990.0f, 0.0f, 5100.0f, 1.0f});
    unit.SetAreaIndex(1);
    StepAbstractMover(unit, &unit, t);
    EXPECT_NEAR(unit.GetPosition().x, 10020.0f, 0.01f);
    EXPECT_EQ(unit.GetAreaIndex(), 2u);
    // Area 3 is not linked: pulled back onto area 2's navigation cell.
    unit.ApplyMove({19990.0f, 0.0f, 5100.0f, 1.0f});
    unit.SetAreaIndex(2);
    StepAbstractMover(unit, &unit, t);
    EXPECT_FLOAT_EQ(unit.GetPosition().x, 19750.0f);
    EXPECT_FLOAT_EQ(unit.GetPosition().z, 5250.0f);
    EXPECT_EQ(unit.GetAreaIndex(), 2u);
    // No move direction: it stays.
    unit.SetRequestedFacing(IAbstractMover::kNoFacing);
    StepAbstractMover(unit, &unit, t);
    EXPECT_FLOAT_EQ(unit.GetPosition().x, 19750.0f);
    // An area of level 0 is no ground to walk: back on the nearest navigation point.
    unit.ApplyMove({3000.0f, 0.0f, 3000.0f, 1.0f});
    unit.SetAreaIndex(1);
    m_world->GetArea(1)->kind = 0;
    unit.SetRequestedFacing(0.0f);
    StepAbstractMover(unit, &unit, t);
    EXPECT_FLOAT_EQ(unit.GetPosition().x, 19750.0f);
    EXPECT_EQ(unit.GetAreaIndex(), 2u);
}

TEST_F(BattleUnitSimTest, TheStepHaltsUnderItsFlagsAndMovesOneSlotInThree) {
    SimUnitType& type = Type(1, 500);
    type.move = 100;
    CArmy& a = Unit(3, type, 1, {5000.0f, 0.0f, 5000.0f, 1.0f});
    CArmy& b = Unit(4, type, 1, {6000.0f, 0.0f, 5000.0f, 1.0f});
    a.SetRequestedFacing(0.0f);
    b.SetRequestedFacing(0.0f);
    CArmyUnitSorter sorter;
    m_env.SetFlags(1ull << 20);
    UpdateBattleUnits(1.0f / 60.0f, &sorter);
    EXPECT_FLOAT_EQ(a.GetPosition().z, 5000.0f);
    EXPECT_EQ(sorter.UnitEntry(3).flags & CArmyUnitSorter::kValid, 0);
    m_env.SetFlags(0);
    // Step counter 0: slot 3 walks three steps' time, slot 4 waits its turn.
    UpdateBattleUnits(1.0f / 60.0f, &sorter);
    EXPECT_NEAR(a.GetPosition().z, 5030.0f, 0.01f);
    EXPECT_FLOAT_EQ(b.GetPosition().z, 5000.0f);
    EXPECT_NE(sorter.UnitEntry(3).flags & CArmyUnitSorter::kValid, 0);
    m_ai->CountStep();
    UpdateBattleUnits(1.0f / 60.0f, &sorter);
    EXPECT_NEAR(b.GetPosition().z, 5030.0f, 0.01f);
}

TEST_F(BattleUnitSimTest, ACrowdStrikesTheUnitsAroundItAndReloadsItsTimer) {
    LoadParameterWordsForTest({{{2, 83}, 100}, {{61, 4}, 10}, {{61, 5}, 10}, {{61, 6}, 1000}});
    SimUnitType& crowdType = Type(7, 100);
    crowdType.attack = 200;
    crowdType.interval = 2.0f;
    crowdType.hit = 3; // k = 3 x 100 members / 100 = 3 hits
    SimUnitType& targetType = Type(2, 1000);
    CArmy& near = Unit(11, targetType, 0, {5500.0f, 0.0f, 5500.0f, 1.0f});
    CArmy& far = Unit(12, targetType, 0, {7000.0f, 0.0f, 5000.0f, 1.0f});
    CMob& mob = *m_world->GetMob(0);
    ASSERT_TRUE(SetupCrowdForTest(mob, {5000.0f, 0.0f, 5000.0f, 1.0f}, 7, 100));
    SAttackRecordView record = PhysicalRecord(100);
    m_packs.SetDrawn(&record);
    StepCrowdAttack(mob, 0.5f);
    // Three hits of 93..107 each.
    EXPECT_GE(1000 - near.GetHp(), 3 * 93);
    EXPECT_LE(1000 - near.GetHp(), 3 * 107);
    EXPECT_EQ(far.GetHp(), 1000);
    EXPECT_FLOAT_EQ(mob.GetAttackTimer(), 2.0f);
}

TEST(BattleUnitSimGeometry, RangeTurnsAndLinks) {
    const Vector4 at = {0.0f, 0.0f, 0.0f, 1.0f};
    // Out of range, outside the 60-degree cone beyond 200, inside it, close behind.
    EXPECT_FALSE(IsInAttackRange(at, {0.0f, 0.0f, 1001.0f, 1.0f}, 0.0f, 1000.0f, 0.0f, 0.0f, true));
    EXPECT_FALSE(IsInAttackRange(at, {500.0f, 0.0f, 100.0f, 1.0f}, 0.0f, 1000.0f, 0.0f, 0.0f, true));
    EXPECT_TRUE(IsInAttackRange(at, {500.0f, 0.0f, 100.0f, 1.0f}, 0.0f, 1000.0f, 0.0f, 0.0f, false));
    EXPECT_TRUE(IsInAttackRange(at, {400.0f, 0.0f, 500.0f, 1.0f}, 0.0f, 1000.0f, 0.0f, 0.0f, true));
    EXPECT_TRUE(IsInAttackRange(at, {0.0f, 0.0f, -150.0f, 1.0f}, 0.0f, 1000.0f, 0.0f, 0.0f, true));
    // The height window: down by heightDown, up by heightUp (block 60 word 65 is 0).
    EXPECT_TRUE(IsInAttackRange(at, {0.0f, -50.0f, 100.0f, 1.0f}, 0.0f, 1000.0f, 50.0f, 0.0f, true));
    EXPECT_FALSE(IsInAttackRange(at, {0.0f, -51.0f, 100.0f, 1.0f}, 0.0f, 1000.0f, 50.0f, 0.0f, true));
    EXPECT_FALSE(IsInAttackRange(at, {0.0f, 1.0f, 100.0f, 1.0f}, 0.0f, 1000.0f, 50.0f, 0.0f, true));
    // Turns wrap across pi and stop at the step.
    EXPECT_NEAR(TurnTowards(3.0f, -3.0f, 1.0f), 3.0f + (2.0f * kSimPi - 6.0f) - 2.0f * kSimPi, 1e-5f);
    EXPECT_NEAR(TurnTowards(0.0f, 2.0f, 0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(TurnTowards(0.0f, -2.0f, 0.5f), -0.5f, 1e-6f);
}

TEST_F(BattleUnitSimTest, AreasLinkByTheSidesPassageBytes) {
    EXPECT_TRUE(AreAreasLinked(1, 1, true, 0));
    EXPECT_TRUE(AreAreasLinked(1, 2, false, 1));
    EXPECT_FALSE(AreAreasLinked(1, 2, true, 1)); // the second byte is not 2
    EXPECT_FALSE(AreAreasLinked(1, 2, false, 0));
    EXPECT_FALSE(AreAreasLinked(2, 3, false, 1));
    EXPECT_FALSE(AreAreasLinked(160, 160, false, 1));
}

} // namespace
