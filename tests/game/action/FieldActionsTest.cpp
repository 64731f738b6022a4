// Fields that act on the hostile armies around them: the attraction field pulling or
// pushing, the trap giving its condition to armies without an actor and costing its
// owner upkeep. The world holds two sides: the owner (unit 5, army 40) on side 0, the
// armies 100.. on side 1.
#include "tests/game/action/AttackObjectFixture.h"

#include "game/action/actions/AttractionAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/TrapFieldAction.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"
#include "game/data/CharacterFixData.h"
#include "game/data/UnitKey.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The tests fill this by position, as in {102, at, 1, 1, 0, 9} for flags 1, moverMode 1, navMode 0
// and actorId 9, so the order of the fields must stay. Whatever is left out keeps its default: an
// active army with no actor and no unit key.
struct SFieldArmy {
    std::uint32_t slot = 536;
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint64_t flags = 1; // active
    // Armies that stand for a unit actor are given 1 here, while those without one keep 2.
    std::int32_t moverMode = 2;
    std::int32_t navMode = 0;
    // -1 means no actor; otherwise it is the index of the unit made with MakeUnit, such as 9.
    std::int32_t actorId = -1;
    CUnitKey key = {0xFFFF, 0xFF, 0xFF}; // none
};

class FieldWorld : public IActionWorld {
public:
    // Any unit but 5 counts as side 1, so unit 9 of the tests below is hostile to the owner
    // without further setup.
    std::int32_t GetSideOfUnit(std::uint32_t index) const override { return index == 5 ? 0 : 1; }
    // 536 stands for no army: it is the first slot that GetArmyFlags refuses.
    std::uint32_t GetArmySlotOfUnit(std::uint32_t index) const override { return index == 5 ? 40 : 536; }
    // The masks hold one bit per side: side 0 gets 2, which is bit 1 for side 1, and side 1 gets
    // 1, which is bit 0 for side 0. Each is hostile to the other and not to itself.
    bool GetSideRecord(std::uint32_t side, std::uint32_t* id, std::uint32_t* hostileMask) const override {
        *id = side;
        *hostileMask = side == 0 ? 2u : 1u;
        return true;
    }
    // Returns how many slots were written, never more than max, and not how many the side has.
    std::uint32_t GetSideUnitSlots(std::uint32_t side, std::uint32_t* slots, std::uint32_t max) const override {
        std::uint32_t n = 0;
        if (side == 0 && n < max) slots[n++] = 40;
        for (const SFieldArmy& a : armies)
            if (side == 1 && n < max) slots[n++] = a.slot;
        return n;
    }
    // The pointer leads into the armies vector, so it must not be kept once a test assigns a new
    // list. Army 40 is not in the tests' lists; for it the getters fall back to their defaults.
    const SFieldArmy* Find(std::uint32_t slot) const {
        for (const SFieldArmy& a : armies)
            if (a.slot == slot) return &a;
        return nullptr;
    }
    // The result depends only on the slot's range: a slot below 536 that is not listed still
    // succeeds, with flags 1 (active).
    bool GetArmyFlags(std::uint32_t slot, std::uint64_t* flags) const override {
        const SFieldArmy* a = Find(slot);
        *flags = a != nullptr ? a->flags : 1;
        return slot < 536;
    }
    std::int32_t GetArmyMoverMode(std::uint32_t slot) const override {
        const SFieldArmy* a = Find(slot);
        return a != nullptr ? a->moverMode : 0;
    }
    std::int32_t GetArmyNavMode(std::uint32_t slot) const override {
        const SFieldArmy* a = Find(slot);
        return a != nullptr ? a->navMode : 0;
    }
    std::int32_t GetArmyActorId(std::uint32_t slot) const override {
        const SFieldArmy* a = Find(slot);
        return a != nullptr ? a->actorId : -1;
    }
    // For a slot that is not listed, position is left unwritten.
    bool GetArmyPosition(std::uint32_t slot, Vector4* position) const override {
        const SFieldArmy* a = Find(slot);
        if (a == nullptr) return false;
        *position = a->position;
        return true;
    }
    // The move is written back into the list, so a test reads the field's effect from
    // armies[i].position. A slot that is not listed is ignored.
    void ApplyArmyMove(std::uint32_t slot, const Vector4& position) override {
        for (SFieldArmy& a : armies)
            if (a.slot == slot) a.position = position;
    }
    // Each call adds its slot to given, but the condition, giver and rate keep only the latest
    // call's values.
    std::int32_t AddArmyCondition(std::uint32_t slot, std::int32_t condition, std::uint32_t giver, float rate,
                                  std::int32_t /*value*/) override {
        given.push_back(slot);
        lastCondition = condition;
        lastGiver = giver;
        lastRate = rate;
        return 1;
    }
    bool GetArmyUnitKey(std::uint32_t slot, CUnitKey* key) const override {
        const SFieldArmy* a = Find(slot);
        if (a == nullptr) return false;
        *key = a->key;
        return true;
    }
    // Type id n has personal record n.
    std::int32_t GetUnitTypePersonalId(const CUnitKey& key) const override { return key.id; }
    std::int32_t GetMpByActorIndex(std::uint32_t index) const override { return index == 5 ? mp : 0; }
    // The amount is added with its sign and without a floor, so a charge made at 0 would show as a
    // negative mp.
    void AddMpByActorIndex(std::uint32_t index, std::int32_t amount) override {
        if (index == 5) mp += amount;
    }

    std::vector<SFieldArmy> armies;
    // Grows over the whole test. A test either compares sizes before and after a step or clears it
    // for each case.
    std::vector<std::uint32_t> given;
    std::int32_t lastCondition = -1;
    std::uint32_t lastGiver = 0;
    float lastRate = 0.0f;
    std::int32_t mp = 0;
};

// Cells with x beyond 1500 are closed.
class FieldStage : public IActionStage {
public:
    // The limit itself is open: x = 1500 gives 0 and only a larger x gives 30000.
    float GetAreaCellValue(const Vector4& position) const override { return position.x > 1500.0f ? 30000.0f : 0.0f; }
};

// Puts the fake world and stage behind the action code and makes fields from attack record 0. A
// test first calls KindBlock to choose the object kind and set its parameters, then Field to
// create the actor, then steps the actor's action module.
class FieldActionsTest : public AttackObjectTest {
protected:
    void SetUp() override {
        AttackObjectTest::SetUp();
        SetActionWorld(&m_world);
        SetActionStage(&m_stage);
        m_records[0].size = 3000; // the fields' radius 300
        m_records[0].flagsB = (1u << 20) | (1u << 8);
    }
    void TearDown() override {
        // The global pointers lead to members of this fixture, so they are cleared before the
        // fixture is destroyed.
        SetActionStage(nullptr);
        SetActionWorld(nullptr);
        AttackObjectTest::TearDown();
    }
    // Points record 0 at the object kind and returns that kind's parameter block for writing: kind
    // 19 uses block 23, kind 34 block 38. The block belongs to the shared instance, so a value set
    // in one case is still there in the next unless it is written again.
    std::int32_t* KindBlock(std::uint8_t objectKind) {
        m_records[0].objectKind = objectKind;
        return const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(objectKind + 4u));
    }
    // The field's centre is (1000, 0, 1000), and all distances in the tests are measured from it.
    // A function that returns a value cannot use ASSERT_NE, so a failure is recorded here and the
    // caller goes on.
    CVeskDataBase* Field(std::int32_t kind) {
        CVeskDataBase* field = Shot(0, {1000.0f, 0.0f, 1000.0f, 1.0f}, {}, 60, -1, kind);
        EXPECT_NE(field, nullptr);
        return field;
    }
    FieldWorld m_world;
    FieldStage m_stage;
};

TEST_F(FieldActionsTest, TheAttractionFieldMovesMoverOnlyArmiesInItsSectorAndNeverOntoAClosedCell) {
    struct Case {
        bool push;
        Vector4 at;
        Vector4 expected;
    };
    // The first two armies are 200 from the centre along z, so one step of 10 ends at 1190 or
    // 1210. The fourth would go from 1495 to 1505 and keeps its whole position instead of stopping
    // at the limit of 1500. The last has no direction to the centre, and +z is used for it.
    const Case cases[] = {
        {false, {1000.0f, 0.0f, 1200.0f, 1.0f}, {1000.0f, 0.0f, 1190.0f, 1.0f}}, // 10 towards the centre
        {true, {1000.0f, 0.0f, 1200.0f, 1.0f}, {1000.0f, 0.0f, 1210.0f, 1.0f}},  // 10 away
        {false, {1000.0f, 0.0f, 1400.0f, 1.0f}, {1000.0f, 0.0f, 1400.0f, 1.0f}}, // beyond the radius
        {true, {1495.0f, 0.0f, 1000.0f, 1.0f}, {1495.0f, 0.0f, 1000.0f, 1.0f}},  // 1505 is closed: stays
        {false, {1000.0f, 0.0f, 1000.0f, 1.0f}, {1000.0f, 0.0f, 1010.0f, 1.0f}}, // on the centre: along +z
    };
    // The army at x = 1495 is 495 from the centre. With a radius of 300 it would stay because it
    // is out of reach, and the closed cell would not be tested at all.
    m_records[0].size = 6000; // radius 600
    m_records[0].valueA = 10;
    for (const Case& c : cases) {
        std::int32_t* block = KindBlock(19);
        block[0] = 360; // all round
        block[1] = c.push ? 1 : 0;
        block[3] = -1;
        // With actorId left at -1, the move has to arrive through the world's ApplyArmyMove, which
        // is why the result is read from the list.
        m_world.armies = {SFieldArmy{100, c.at}};
        // 1400 is 400 from the centre: outside a radius of 300 but inside 600. The size is
        // therefore reduced for this case before its field is made, and put back at the end of the
        // loop.
        if (c.at.z == 1400.0f) m_records[0].size = 3000;
        CVeskDataBase* field = Field(69);
        ASSERT_EQ(field->GetStatusModule()->GetKind(), 69);
        // One direct call is one step, so the army moves by valueA once.
        field->GetActionModule()->UpdateFromMotion(nullptr);
        const Vector4 p = m_world.armies[0].position;
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f) << c.push << " " << c.at.x << " " << c.at.z;
        EXPECT_NEAR(p.z, c.expected.z, 1e-3f) << c.push << " " << c.at.x << " " << c.at.z;
        m_records[0].size = 6000;
    }
}

TEST_F(FieldActionsTest, TheAttractionFieldPullsUnitActorsThroughTheirMoveAndSparesInactiveArmies) {
    std::int32_t* block = KindBlock(20);
    block[0] = 360;
    block[3] = -1;
    m_records[0].valueA = 10;
    CVeskDataBase* unit = MakeUnit(0, 9);
    struct Case {
        bool threeD;
        Vector4 at;
        Vector4 move; // the move added to the unit
        std::uint64_t flags;
    };
    // The army stands at an offset of (100, 100) from the centre, about 141 away. A pull of length
    // 10 along that diagonal is 10 / sqrt(2), about 7.07, on each axis.
    const float k = 10.0f / std::sqrt(2.0f);
    // In the last case flags 3 has the active bit 0 but also bit 1, and 3 & 0x6a = 2 is not zero,
    // so the army is spared although it is active.
    const Case cases[] = {
        {false, {1100.0f, 0.0f, 1100.0f, 1.0f}, {-k, 0.0f, -k, 0.0f}, 1},
        {true, {1000.0f, 100.0f, 1000.0f, 1.0f}, {0.0f, -10.0f, 0.0f, 0.0f}, 1}, // straight down to the centre
        {true, {1000.0f, 0.0f, 1000.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, 1},     // on it: no direction, no move
        {false, {1100.0f, 0.0f, 1100.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, 0},    // not active
        {false, {1100.0f, 0.0f, 1100.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, 3},    // blocked (bit 1 of 0x6a)
    };
    for (const Case& c : cases) {
        // Chooses whether height counts. With 1, a unit 100 above the centre is pulled along y.
        block[5] = c.threeD ? 1 : 0;
        SFieldArmy army{101, c.at, c.flags, 1};
        army.actorId = 9;
        m_world.armies = {army};
        // The unit actor and its army entry must stand at the same place, since the army's
        // position comes from the world and the move goes to the actor.
        unit->GetPositionModule()->Warp(c.at);
        CVeskDataBase* field = Field(69);
        // The same unit serves all cases, so only the difference between the two targets is
        // compared; what was in the target before the step drops out.
        const Vector4 before = unit->GetPositionModule()->GetMoveTarget();
        field->GetActionModule()->UpdateFromMotion(nullptr);
        const Vector4 after = unit->GetPositionModule()->GetMoveTarget();
        EXPECT_NEAR(after.x - before.x, c.move.x, 1e-3f) << c.threeD << " " << c.flags;
        EXPECT_NEAR(after.y - before.y, c.move.y, 1e-3f) << c.threeD << " " << c.flags;
        EXPECT_NEAR(after.z - before.z, c.move.z, 1e-3f) << c.threeD << " " << c.flags;
        // Normalising a zero offset would divide 0 by 0 and give NaN, which the case on the centre
        // guards against.
        EXPECT_FALSE(std::isnan(after.x));
    }
}

TEST_F(FieldActionsTest, TheTrapGivesItsConditionToMoverOnlyArmiesInItsRadiusOnItsPulseFrames) {
    std::int32_t* block = KindBlock(34);
    block[1] = 0; // no upkeep
    block[2] = -1;
    m_records[0].rehitInterval = 5;
    m_records[0].conditionId = 7;
    // Army 100 is 100 from the centre and is the only one that may receive the condition. Army 102
    // is just as near, but its actor 9 excludes it; army 101 is 400 away with a radius of 300.
    m_world.armies = {SFieldArmy{100, {1100.0f, 0.0f, 1000.0f, 1.0f}},
                      SFieldArmy{101, {1000.0f, 0.0f, 1400.0f, 1.0f}},        // beyond the radius
                      SFieldArmy{102, {1000.0f, 0.0f, 1100.0f, 1.0f}, 1, 1, 0, 9}}; // with an actor
    CVeskDataBase* field = Field(67);
    ASSERT_EQ(field->GetStatusModule()->GetKind(), 67);
    std::vector<std::int32_t> pulses;
    for (std::int32_t frame = 0; frame < 12; ++frame) {
        const std::size_t before = m_world.given.size();
        // The clock is read before the step, so 1 is added below to get its value after the step.
        // Twelve frames reach the pulses at 5 and 10 but not the one at 15.
        const float clock = field->GetActionModule()->GetActionTime();
        field->GetActionModule()->UpdateFromMotion(nullptr);
        if (m_world.given.size() > before) pulses.push_back(static_cast<std::int32_t>(clock + 1.0f));
        for (std::size_t i = before; i < m_world.given.size(); ++i) EXPECT_EQ(m_world.given[i], 100u);
    }
    // The clock after each closing step: 1, 2, ... (the first closing step already
    // counts its frame); 5 and 10 are pulses.
    EXPECT_EQ(pulses, (std::vector<std::int32_t>{5, 10}));
    EXPECT_EQ(m_world.lastCondition, 7);
    EXPECT_EQ(m_world.lastGiver, 536u);
    EXPECT_FLOAT_EQ(m_world.lastRate, 1.0f);
}

TEST_F(FieldActionsTest, TheTrapsPulseSkipsBoundMoversWhenAskedAndNeverRunsWithoutAnInterval) {
    struct Case {
        std::uint8_t rehit;
        std::int32_t spare;
        std::int32_t navMode;
        std::size_t given;
    };
    // Interval 0 means no pulse at all, not one on each frame. Interval 1 pulses on each of the 3
    // frames, giving 3 conditions. An army with navMode 2 is passed over only when spare is set,
    // and with spare set an army with navMode 0 still gets all 3.
    const Case cases[] = {{0, 0, 0, 0}, {1, 0, 2, 3}, {1, 1, 2, 0}, {1, 1, 0, 3}};
    for (const Case& c : cases) {
        std::int32_t* block = KindBlock(34);
        block[0] = c.spare;
        block[1] = 0;
        block[2] = -1;
        m_records[0].rehitInterval = c.rehit;
        m_records[0].conditionId = 7;
        SFieldArmy army{100, {1100.0f, 0.0f, 1000.0f, 1.0f}};
        army.navMode = c.navMode;
        m_world.armies = {army};
        m_world.given.clear();
        CVeskDataBase* field = Field(67);
        for (std::int32_t frame = 0; frame < 3; ++frame) field->GetActionModule()->UpdateFromMotion(nullptr);
        // The interval is cast to int because a std::uint8_t would be printed as a character.
        EXPECT_EQ(m_world.given.size(), c.given) << int(c.rehit) << c.spare << c.navMode;
    }
}

TEST_F(FieldActionsTest, TheTrapsOwnerPaysItsUpkeepUntilItCannotAndTheTrapGoes) {
    std::int32_t* block = KindBlock(35);
    block[1] = 10; // a gauge unit every 10 frames
    block[2] = -1;
    // Enough for two charges of 1. The world changes mp only for index 5, so an end value of 0
    // shows that unit 5 paid, and that the failed third charge took nothing.
    m_world.mp = 2;
    CVeskDataBase* field = Field(67);
    // The id is kept because the actor goes away during the loop; after that the field pointer
    // must not be used, and GetActorById returning null ends the loop.
    const std::int32_t id = field->GetStatusModule()->GetId();
    std::int32_t frames = 0;
    for (; frames < 60 && GetActorById(id) != nullptr; ++frames) RunAllActionPhases();
    EXPECT_EQ(m_world.mp, 0);
    // Paid after 11 and 22 frames of upkeep; the third charge, after 33, finds nothing.
    EXPECT_GE(frames, 33);
    // A trap that never went away would leave frames at the loop's limit of 60 and fail here.
    EXPECT_LE(frames, 36);
}

TEST_F(FieldActionsTest, ATrapThatSparesWhatIsNotFreeHitsOnlyUnitsStandingOnTheGround) {
    CVeskDataBase* unit = MakeUnit(0, 9);
    struct Case {
        std::int32_t spare;
        float y;
        bool hits;
    };
    // At y = 500 the unit is hit without spare and missed with it, so the flag decides and not the
    // height alone.
    const Case cases[] = {{0, 0.0f, true}, {0, 500.0f, true}, {1, 0.0f, true}, {1, 500.0f, false}};
    for (const Case& c : cases) {
        std::int32_t* block = KindBlock(34);
        block[0] = c.spare;
        block[2] = -1;
        // On the ground plane the unit is 100 from the centre, well inside the radius of 300, and
        // only its height changes between cases.
        unit->GetPositionModule()->Warp({1000.0f, c.y, 1100.0f, 1.0f});
        CVeskDataBase* field = Field(67);
        // static_cast checks nothing at run time; it relies on kind 67 carrying the trap's action
        // module. CanHit is asked directly, without stepping the field.
        const auto& trap = static_cast<const CVeskModuleActionTrapField&>(*field->GetActionModule());
        EXPECT_EQ(trap.CanHit(9), c.hits) << c.spare << " " << c.y;
    }
}

// The world returns key.id as the personal id, so a key with id 20 leads to the grade 2 record
// made here. The key 0xFFFF has no record and counts as not large.
TEST_F(FieldActionsTest, LargeUnitsStandAndTheOneTypeFilterMovesOnlyUnitId8) {
    // Personal records 8 and 20 of grades 1 and 2: a grade of 2 or more is large.
    CAllPersonalFixData::Create();
    fixtures::Bytes personal;
    for (const auto& [id, grade] : {std::pair{8, 1}, std::pair{20, 2}}) {
        CPersonalFixData p{};
        p.Reset();
        p.id = static_cast<std::int16_t>(id);
        p.grade = static_cast<std::int8_t>(grade);
        fixtures::Append(personal, fixtures::WriteRecord(p));
    }
    // Both records are read from one run of bytes, so they are appended first and loaded in a
    // single call.
    ASSERT_TRUE(fixtures::ReadInto(*CAllPersonalFixData::GetInstance(), personal));
    struct Case {
        CUnitKey key;
        bool onlyId8;
        bool moves;
    };
    // With the filter on, id 8 alone is not enough: kind 2 moves and kind 3 stays. An army without
    // a key moves only while the filter is off.
    const Case cases[] = {
        {{8, 1, 0}, false, true},       {{20, 1, 0}, false, false}, // grade 2 stands
        {{8, 2, 0}, true, true},        {{8, 3, 0}, true, false},   // kind 3 is not the type
        {{0xFFFF, 0xFF, 0xFF}, false, true}, {{0xFFFF, 0xFF, 0xFF}, true, false},
    };
    m_records[0].valueA = 10;
    for (const Case& c : cases) {
        std::int32_t* block = KindBlock(21);
        block[0] = 360;
        block[2] = c.onlyId8 ? 1 : 0;
        block[3] = -1;
        // The army is 200 from the centre with a radius of 300, so whenever it stays put the
        // reason is its key and not the distance.
        SFieldArmy army{100, {1000.0f, 0.0f, 1200.0f, 1.0f}};
        army.key = c.key;
        m_world.armies = {army};
        Field(69)->GetActionModule()->UpdateFromMotion(nullptr);
        // A pull moves z from 1200 to 1190, so an exact comparison is enough to tell whether the
        // army moved.
        EXPECT_EQ(m_world.armies[0].position.z != 1200.0f, c.moves) << c.key.id << " " << int(c.key.kind) << c.onlyId8;
    }
    CAllPersonalFixData::Destroy();
}

} // namespace

