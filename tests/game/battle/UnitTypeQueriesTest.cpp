// Every unit-type operation by class, as one slot x class table, and the
// family member's bonus arithmetic.
#include "game/battle/BattleActionWorld.h"
#include "game/battle/UnitTypes.h"
#include "game/data/CharacterFixData.h"
#include "game/data/ConditionFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/MotionFixData.h"

#include "tests/source/system/EngineSystemFixture.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// A unit type that overrides nothing: the base answers.
class CBaseOnlyUnitType final : public CBattleUnitType {};

// Family 3 (no growth data), monster 20 with an allied row 20, arms 2, weapon 5,
// personal 7 (family 3) and 8 (family 100), resist 9.
class UnitTypeQueriesTest : public SmallSystemHeapTest {
protected:
    // The tables are created and filled before any Init call at the end, so each type starts with
    // its records in place. Field values are mostly distinct, so that an answer in the big table
    // points back to the field it came from.
    void SetUp() override {
        SmallSystemHeapTest::SetUp();
        CAllFamilyData::Create();
        CFamilyData f{};
        f.Reset();
        f.id = 3;
        // 0xFFFF is the empty id here. With it in the motion category the family member answers -1
        // for its category and 0 for its move stats, until a test puts a real category in. The
        // weapon ids below come back from GetEquipmentPairEntry(0) as 65535, but from the resource
        // loader's question as -1.
        f.battleMotionCategory = 0xFFFF;
        f.sceneMotionCategory = 0xFFFF;
        f.weaponIds[0] = 0xFFFF;
        f.weaponIds[1] = 0xFFFF;
        f.guardId = 0xFFFF;
        // The four words do not follow the getters' letters: 140 is read by GetValueF, 160 by
        // GetValueB, 180 by GetValueD and 200 by GetValueC.
        for (int i = 0; i < 4; ++i) f.words7to10[i] = static_cast<std::int16_t>(140 + 20 * i); // 14, 16, 18, 20
        f.algoTypeId = -1;
        // GetValueH answers 240, GetValueI 260 and GetFamilyWord 300. The 280 of the body model is
        // the costume value as long as no costume is worn.
        f.word12 = 240;
        f.word13 = 260;
        f.bodyModelId = 280;
        f.word15 = 300;
        f.personalId = 7;
        f.motionDefSelector = 9; // out of range: no derived category
        f.jobRow = 2;
        f.startLevel = 1;
        f.resistId = 9;
        // The scale is stored in tenths: 15 is read back as 1.5. The monster's 20 below becomes
        // 2.0 in the same way.
        f.modelScale = 15;
        f.bytes41to43[0] = 41;
        f.bytes41to43[1] = 42;
        f.bytes41to43[2] = 43;
        // The record is written to its stored form and read back through the table's own reader,
        // so a field that is lost or misplaced in either direction shows up as a wrong answer in
        // the tests.
        ASSERT_TRUE(fixtures::ReadInto(*CAllFamilyData::GetInstance(), fixtures::WriteRecord(f)));

        CAllMonsterData::Create();
        CMonsterData m{};
        m.Reset();
        m.id = 20;
        m.maxHp = 2000;
        // n is the byte offset of a word in the record, and words starts at offset 8: offset 8 is
        // index 0 and offset 68 is index 30. Each word holds 1000 plus its offset, so an answer of
        // 1036 can only be the word at offset 36. The lines below replace four of them.
        for (std::uint32_t n = 8; n <= 68; n += 2) m.words[n / 2 - 4] = static_cast<std::int16_t>(1000 + n);
        // Both ends of the stat range are tried on the enemy: 12000 has to come back as 9999, and
        // the -5 on the next line as 0.
        m.words[32 / 2 - 4] = 12000; // stat A above 9999
        m.words[34 / 2 - 4] = -5;    // stat B below 0
        m.words[54 / 2 - 4] = 200;   // algorithm id out of range
        // Personal 8 exists but names family 100, so the id itself is answered while the values
        // behind it are not.
        m.words[64 / 2 - 4] = 8;     // personal 8
        // The byte is signed: the detail query has to give -72, not 184.
        m.bytes72to74[0] = -72;
        m.bytes72to74[1] = 9;
        m.bytes75to79[1] = 20;
        m.bytes75to79[2] = 77;
        m.bytes75to79[3] = 78;
        m.bytes75to79[4] = 79;
        ASSERT_TRUE(fixtures::ReadInto(*CAllMonsterData::GetInstance(), fixtures::WriteRecord(m)));

        CAllAllyMonsterData::Create();
        CAllyMonsterData a{};
        a.Reset();
        // The same id as the monster above. The allied type takes HP, stats A to C and value A
        // from this row and the rest, such as stat D, the move stats and the scale, from the
        // monster row.
        a.id = 20;
        a.maxHp = 3000;
        a.stats[0] = 8;
        a.stats[1] = 10;
        // Above the stat limit, so GetStatC gives 9999 for the ally while the enemy's comes from
        // its own word, 1036.
        a.stats[2] = 10012;
        a.word7 = 14;
        // 16, 18, 20 and 22, answered in this order by GetAllyValueA to GetAllyValueD. The other
        // classes answer -1 for the first and 0 for the other three.
        for (int i = 0; i < 4; ++i) a.words8to11[i] = static_cast<std::int16_t>(16 + 2 * i);
        a.category = 0;
        a.byte28 = 9;
        a.itemId = 12;
        ASSERT_TRUE(fixtures::ReadInto(*CAllAllyMonsterData::GetInstance(), fixtures::WriteRecord(a)));

        CAllArmsFixData::Create();
        CArmsFixData r{};
        r.Reset();
        r.id = 2;
        r.stat17 = -4;
        // This is the arms type's answer to GetValueF, one of the few values that do not fall back
        // to the base answer for arms.
        r.stat2 = 16;
        r.bodyModelId = 20;
        r.motionCategory = 22;
        // The same personal as the family member's, so both classes must give the same family, 808
        // and 10.
        r.personalId = 7;
        ASSERT_TRUE(fixtures::ReadInto(*CAllArmsFixData::GetInstance(), fixtures::WriteRecord(r)));

        CAllWeaponFixData::Create();
        CWeaponFixData w{};
        w.Reset();
        w.id = 5;
        w.attack = 9990;
        w.strength2 = 6;
        w.weaponType = 4;
        ASSERT_TRUE(fixtures::ReadInto(*CAllWeaponFixData::GetInstance(), fixtures::WriteRecord(w)));

        CAllPersonalFixData::Create();
        fixtures::Bytes personal;
        // The two records differ only in id and family. Family 3 lets the personal's values
        // through; with family 100 the family id, word 4 and byte 10 are all answered with -1,
        // though 808 and 10 are stored. Both records go into one buffer and are loaded by a single
        // read.
        for (const auto& [id, family] : {std::pair{7, 3}, std::pair{8, 100}}) {
            CPersonalFixData p{};
            p.Reset();
            p.id = static_cast<std::int16_t>(id);
            p.familyId = static_cast<std::int16_t>(family);
            p.word4 = 808;
            p.byte10 = 10;
            fixtures::Append(personal, fixtures::WriteRecord(p));
        }
        ASSERT_TRUE(fixtures::ReadInto(*CAllPersonalFixData::GetInstance(), personal));

        CAllResistFixData::Create();
        CResistFixData s{};
        s.Reset();
        s.id = 9;
        // The value is the negated index, so GetResistance(5) must give -5. Index 12 is one past
        // the last entry and must give 0.
        for (int k = 0; k < 12; ++k) s.values[k] = static_cast<std::int8_t>(-k);
        ASSERT_TRUE(fixtures::ReadInto(*CAllResistFixData::GetInstance(), fixtures::WriteRecord(s)));

        // The family member goes into party slot 0. The last test relies on this when it asks with
        // a key that names the slot but another kind.
        ASSERT_TRUE(m_family.Init(3, 0));
        ASSERT_TRUE(m_enemy.Init(20, 0xFF, true));
        ASSERT_TRUE(m_ally.Init(20, 0xFF, true));
        ASSERT_TRUE(m_arms.Init(2, 0xFF, true));
    }
    // The tables go in the reverse order of their creation, and the base fixture's own clean-up
    // comes last because its set-up came first. The unit types are members and are destroyed only
    // after this, so they must not be queried once the tables are gone.
    void TearDown() override {
        CAllResistFixData::Destroy();
        CAllPersonalFixData::Destroy();
        CAllWeaponFixData::Destroy();
        CAllArmsFixData::Destroy();
        CAllAllyMonsterData::Destroy();
        CAllMonsterData::Destroy();
        CAllFamilyData::Destroy();
        SmallSystemHeapTest::TearDown();
    }

    // This one gets no Init, as it has no record: it shows what a class answers when it overrides
    // nothing.
    CBaseOnlyUnitType m_base;
    CUnitTypeFamily m_family;
    CUnitTypeEnemyMonster m_enemy;
    CUnitTypeAllyMonster m_ally;
    CUnitTypeArms m_arms;
};

using Query = std::function<double(const CBattleUnitType&)>;
// One query with the answer expected of each class. Everything is held as double so that integers,
// floats and null checks (0 or 1) fit one table; the values used are small enough to convert
// exactly.
struct SRow {
    const char* name;
    Query query;
    double base, family, enemy, ally, arms;
};

// Monster field n as set up: 1000 + n.
constexpr double M(int n) { return 1000.0 + n; }

// What a class answers when it has nothing to say depends on the slot: -1 for most ids and record
// words, 0 for stats, 1 for the level and 100 for GetValueG. A caller that treats them alike would
// take a 0 stat for an id, so a new slot needs its own none answer in the base column.
TEST_F(UnitTypeQueriesTest, EachSlotAnswersByClassWithTheNoneAnswerOfEach) {
    // A row reads base, family, enemy, ally, arms. For example, GetStatC is 0 for the family
    // member without growth data, 1036 for the enemy from its word at offset 36, and 9999 for the
    // ally, whose 10012 is cut to the limit.
    const SRow rows[] = {
        {"GetLevel", [](const CBattleUnitType& t) { return t.GetLevel(); }, 1, 1, 1, 1, 1},
        {"GetExp", [](const CBattleUnitType& t) { return t.GetExp(); }, 0, 0, 0, 0, 0},
        {"GetMotionSet", [](const CBattleUnitType& t) { return t.GetMotionSet(); }, -1, 9, -1, -1, -1},
        {"GetMotionRow", [](const CBattleUnitType& t) { return t.GetMotionRow(); }, -1, 2, -1, -1, -1},
        {"GetMaxHp", [](const CBattleUnitType& t) { return t.GetMaxHp().Get(); }, 0, 40, 2000, 3000, 1},
        {"GetMaxHp max", [](const CBattleUnitType& t) { return t.GetMaxHp().GetMax(); }, 999999, 999999, 999999, 999999, 999999},
        {"GetMaxMp", [](const CBattleUnitType& t) { return t.GetMaxMp().Get(); }, 0, 0, 999, 999, 0},
        {"GetAttack", [](const CBattleUnitType& t) { return t.GetAttack(); }, 0, 0, 0, 0, 0},
        {"GetDefense", [](const CBattleUnitType& t) { return t.GetDefense(); }, 0, 0, 0, 0, 0},
        {"GetStatCBonus", [](const CBattleUnitType& t) { return t.GetStatCBonus(); }, 0, 0, 0, 0, 0},
        {"GetStatA", [](const CBattleUnitType& t) { return t.GetStatA(); }, 0, 0, 9999, 8, 0},
        {"GetStatB", [](const CBattleUnitType& t) { return t.GetStatB(); }, 0, 0, 0, 10, 0},
        {"GetStatC", [](const CBattleUnitType& t) { return t.GetStatC(); }, 0, 0, M(36), 9999, 0},
        {"GetStatD", [](const CBattleUnitType& t) { return t.GetStatD(); }, 0, 0, M(40), M(40), 0},
        {"GetMoveStat", [](const CBattleUnitType& t) { return t.GetMoveStat(); }, 0, 0, M(10), M(10), 0},
        {"GetAltMoveStat", [](const CBattleUnitType& t) { return t.GetAltMoveStat(); }, 0, 0, M(8), M(8), 0},
        {"GetStatE", [](const CBattleUnitType& t) { return t.GetStatE(); }, 0, 0, M(12), M(12), 0},
        {"GetStatF", [](const CBattleUnitType& t) { return t.GetStatF(); }, 0, 0, M(14), M(14), 0},
        {"GetStatG", [](const CBattleUnitType& t) { return t.GetStatG(); }, 0, 0, M(16), M(16), 0},
        {"GetStatH", [](const CBattleUnitType& t) { return t.GetStatH(); }, 0, 0, M(18), M(18), 0},
        {"GetValueA", [](const CBattleUnitType& t) { return t.GetValueA(); }, 0, 0, M(38), 14, 0},
        {"GetJumpSpeed", [](const CBattleUnitType& t) { return t.GetJumpSpeed(); }, 0, 0, M(20), M(20), 0},
        {"GetValueB", [](const CBattleUnitType& t) { return t.GetValueB(); }, 0, 160, M(22), M(22), 0},
        {"GetValueC", [](const CBattleUnitType& t) { return t.GetValueC(); }, 0, 200, M(26), M(26), 0},
        {"GetValueD", [](const CBattleUnitType& t) { return t.GetValueD(); }, 0, 180, M(24), M(24), 0},
        {"GetMoveMotionValue", [](const CBattleUnitType& t) { return t.GetMoveMotionValue(); }, 0, 0, M(28), M(28), 0},
        {"GetValueF", [](const CBattleUnitType& t) { return t.GetValueF(); }, 0, 140, M(50), M(50), 16},
        {"GetValueG", [](const CBattleUnitType& t) { return t.GetValueG(); }, 100, 100, M(30), M(30), 100},
        {"GetWeaponValue", [](const CBattleUnitType& t) { return t.GetWeaponValue(); }, -1, -1, -1, -1, -1},
        {"GetEquipmentPairEntry 0", [](const CBattleUnitType& t) { return t.GetEquipmentPairEntry(0); }, -1, 0xFFFF, -1, -1, -1},
        {"GetEquipmentPairEntry 2", [](const CBattleUnitType& t) { return t.GetEquipmentPairEntry(2); }, -1, -1, -1, -1, -1},
        {"GetPersonalId", [](const CBattleUnitType& t) { return static_cast<std::int32_t>(t.GetPersonalId()); }, -1, 7, 8, 8, 7},
        {"GetPersonalFamilyId", [](const CBattleUnitType& t) { return static_cast<std::int32_t>(t.GetPersonalFamilyId()); }, -1, 3, -1, -1, 3},
        {"GetPersonalValueB", [](const CBattleUnitType& t) { return t.GetPersonalValueB(); }, -1, 10, -1, -1, 10},
        {"GetPersonalValueA", [](const CBattleUnitType& t) { return t.GetPersonalValueA(); }, -1, 808, -1, -1, 808},
        {"GetCostumeValue", [](const CBattleUnitType& t) { return t.GetCostumeValue(); }, -1, 280, M(60), M(60), 20},
        {"GetMonsterWord", [](const CBattleUnitType& t) { return t.GetMonsterWord(); }, -1, -1, M(60), M(60), -1},
        {"GetFamilyWord", [](const CBattleUnitType& t) { return t.GetFamilyWord(); }, -1, 300, -1, -1, -1},
        {"GetMotionCategory", [](const CBattleUnitType& t) { return t.GetMotionCategory(); }, -1, -1, M(62), M(62), 22},
        {"GetAlgoFixData", [](const CBattleUnitType& t) { return t.GetAlgoFixData() != nullptr; }, 0, 0, 0, 0, 0},
        {"GetFamilyRecord", [](const CBattleUnitType& t) { return t.GetFamilyRecord() != nullptr; }, 0, 1, 0, 0, 0},
        {"GetMonsterRecord", [](const CBattleUnitType& t) { return t.GetMonsterRecord() != nullptr; }, 0, 0, 1, 1, 0},
        {"GetAllyMonsterRecord", [](const CBattleUnitType& t) { return t.GetAllyMonsterRecord() != nullptr; }, 0, 0, 1, 1, 0},
        {"GetArmsRecord", [](const CBattleUnitType& t) { return t.GetArmsRecord() != nullptr; }, 0, 0, 0, 0, 1},
        {"GetName", [](const CBattleUnitType& t) { return t.GetName() != nullptr; }, 1, 1, 1, 1, 1},
        {"GetAllyValueA", [](const CBattleUnitType& t) { return t.GetAllyValueA(); }, -1, -1, -1, 16, -1},
        {"GetAllyValueB", [](const CBattleUnitType& t) { return t.GetAllyValueB(); }, 0, 0, 0, 18, 0},
        {"GetAllyValueC", [](const CBattleUnitType& t) { return t.GetAllyValueC(); }, 0, 0, 0, 20, 0},
        {"GetAllyValueD", [](const CBattleUnitType& t) { return t.GetAllyValueD(); }, 0, 0, 0, 22, 0},
        {"GetValueH", [](const CBattleUnitType& t) { return t.GetValueH(); }, -1, 240, M(56), M(56), -1},
        {"GetValueI", [](const CBattleUnitType& t) { return t.GetValueI(); }, 0, 260, M(58), M(58), 0},
        {"GetAllyMonsterParam", [](const CBattleUnitType& t) { return t.GetAllyMonsterParam(); }, -1, -1, -1, 0, -1},
        {"GetBonusValues", [](const CBattleUnitType& t) { return t.GetBonusValues(0) != nullptr; }, 0, 1, 0, 0, 0},
        {"GetEquipment", [](const CBattleUnitType& t) { return t.GetEquipment() != nullptr; }, 0, 1, 0, 0, 0},
        {"GetScale", [](const CBattleUnitType& t) { return t.GetScale(); }, 0, 1.5f, 2.0f, 2.0f, 0},
        {"GetScaleByteA", [](const CBattleUnitType& t) { return t.GetScaleByteA(); }, 0, 41, 77, 77, 0},
        {"GetScaleByteB", [](const CBattleUnitType& t) { return t.GetScaleByteB(); }, 0, 42, 78, 78, 0},
        {"GetScaleByteC", [](const CBattleUnitType& t) { return t.GetScaleByteC(); }, 0, 43, 79, 79, 0},
        {"GetDetailByte", [](const CBattleUnitType& t) { return t.GetDetailByte(); }, 0, 0, -72, -72, 0},
        {"GetResistId", [](const CBattleUnitType& t) { return t.GetResistId(); }, -1, 9, 9, 9, -1},
        {"GetResistance 5", [](const CBattleUnitType& t) { return t.GetResistance(5); }, 0, -5, -5, -5, 0},
        {"GetResistance 12", [](const CBattleUnitType& t) { return t.GetResistance(12); }, 0, 0, 0, 0, 0},
        {"GetDisplayName", [](const CBattleUnitType& t) { return std::string(t.GetDisplayName()).empty(); }, 1, 1, 1, 1, 1},
    };
    // The order here, in names and in expected below must be the same, since one index runs
    // through all three.
    const CBattleUnitType* classes[] = {&m_base, &m_family, &m_enemy, &m_ally, &m_arms};
    const char* names[] = {"base", "family", "enemy", "ally", "arms"};
    for (const SRow& row : rows) {
        const double expected[] = {row.base, row.family, row.enemy, row.ally, row.arms};
        // EXPECT rather than ASSERT lets a single run report every slot and class that is off,
        // each by name.
        for (int c = 0; c < 5; ++c) EXPECT_DOUBLE_EQ(row.query(*classes[c]), expected[c]) << row.name << " of " << names[c];
    }
}

TEST_F(UnitTypeQueriesTest, FamilyBonusesSaturateAndMatchedAccessoriesAddTheirPercentage) {
    // Both are references into the type itself, so each change below is seen by the next query
    // without another Init.
    CBonusValues& b = m_family.Bonuses();
    CEquipmentIds& e = m_family.Equipment();
    // Without growth data the stats start at 0; bonuses add with saturation.
    b.SetWhole(23, 500);
    // 0 - 30 would be negative; the stat stops at 0.
    b.SetWhole(24, -30);
    // Bonus 84 is a percentage that counts only with matched accessories: it is set here already,
    // yet stat A stays at the plain 500 until all three are equal.
    b.SetWhole(84, 50);
    EXPECT_EQ(m_family.GetStatA(), 500);
    EXPECT_EQ(m_family.GetStatB(), 0);
    // Three equal valid accessories: +50 %; two equal and a third other, or three empty: none.
    e.accessories[0] = e.accessories[1] = e.accessories[2] = 7;
    // 500 plus 50 % of it.
    EXPECT_EQ(m_family.GetStatA(), 750);
    e.accessories[2] = 8;
    EXPECT_EQ(m_family.GetStatA(), 500);
    e.accessories[0] = e.accessories[1] = e.accessories[2] = -1;
    EXPECT_EQ(m_family.GetStatA(), 500);
    b.SetWhole(23, 9000);
    e.accessories[0] = e.accessories[1] = e.accessories[2] = 7;
    // 9000 plus 50 % is 13500, so the limit has to be applied after the percentage, not just to
    // the sum of the bonuses.
    EXPECT_EQ(m_family.GetStatA(), 9999);
    // Weapon 5: attack 9990 + 20 saturates; its field 6 and B(6) make GetValueA unclamped.
    e.weapons[0] = 5;
    // The same weapon in both slots. Each adds its 6 to GetValueA, which is where the 12 in 100012
    // comes from: 100000 + 6 + 6.
    e.weapons[1] = 5;
    b.SetWhole(2, 20);
    b.SetWhole(6, 100000);
    EXPECT_EQ(m_family.GetAttack(), 9999);
    EXPECT_EQ(m_family.GetWeaponValue(), 4);
    EXPECT_EQ(m_family.GetValueA(), 100012);
    EXPECT_EQ(m_family.GetEquipmentPairEntry(1), 5);
    // B(4) clamped; bonus 76 leaves no MP.
    b.SetWhole(4, 12000);
    // Unlike GetValueA, this sum is held to the stat limit: 12000 becomes 9999.
    EXPECT_EQ(m_family.GetStatCBonus(), 9999);
    b.SetWhole(1, 50);
    EXPECT_EQ(m_family.GetMaxMp().Get(), 0.0f); // no growth row
}

TEST_F(UnitTypeQueriesTest, AFamilyMembersMoveStatSaturatesWithALargeBonus81) {
    // This table is not part of the common set-up, and the family member was initialised without
    // it. The answers below therefore depend on the motion record being looked up when the
    // question is asked, not during Init.
    CAllUnitMotionData::Create();
    CUnitMotionData u{};
    u.Reset();
    u.category = 30;
    u.valueA = 5000;
    u.valueB = 44;
    u.valueC = 66;
    ASSERT_TRUE(fixtures::ReadInto(*CAllUnitMotionData::GetInstance(), fixtures::WriteRecord(u)));
    // GetFamilyRecord gives the record the type really reads, so changing its category in place is
    // enough to link the member to motion row 30. The cast is needed because the getter gives it
    // out as const.
    CFamilyData* f = const_cast<CFamilyData*>(m_family.GetFamilyRecord());
    f->battleMotionCategory = 30;
    EXPECT_EQ(m_family.GetMotionCategory(), 30);
    EXPECT_EQ(m_family.GetMoveStat(), 5000);
    // A family member has one value for both move stats, valueA of its motion row, whereas a
    // monster has a word for each (1010 and 1008).
    EXPECT_EQ(m_family.GetAltMoveStat(), 5000);
    EXPECT_EQ(m_family.GetJumpSpeed(), 44);
    EXPECT_EQ(m_family.GetStatE(), 66);
    // Bonus 81 is a percentage on the move stat: 5000 plus 50 % is 7500.
    m_family.Bonuses().SetWhole(81, 50);
    EXPECT_EQ(m_family.GetMoveStat(), 7500);
    // 5000 plus 1000 % is 55000, which no longer fits a signed 16-bit number. The limit must be
    // applied before any narrowing, or the result would wrap to a negative value instead of
    // stopping at 9999.
    m_family.Bonuses().SetWhole(81, 1000);
    EXPECT_EQ(m_family.GetMoveStat(), 9999);
    // TearDown does not know this table, so the test that created it also removes it.
    CAllUnitMotionData::Destroy();
}

// What the actor resource loader asks of a unit type through the battle world: its
// slots 35, 36, 39..43, 56, the allied record's item, the costume and the AI record.
TEST_F(UnitTypeQueriesTest, TheLoadersQuestionsAnswerFromTheUnitTypesSlots) {
    CUnitTypeManager::Create();
    CUnitTypeManager& types = *CUnitTypeManager::GetInstance();
    // The same family record in another party slot: the slot tells the two keys apart, and the
    // equipment swap below needs two members.
    CUnitTypeFamily second;
    ASSERT_TRUE(second.Init(3, 1));
    // The manager works on the objects passed in, not on copies: the swap further down is visible
    // in m_family and second themselves.
    ASSERT_TRUE(types.Add(&m_family));
    ASSERT_TRUE(types.Add(&second));
    ASSERT_TRUE(types.Add(&m_ally));
    CBattleActionWorld world;
    SUnitTypeRscValues family, ally;
    ASSERT_TRUE(world.GetUnitTypeRscValues(m_family.GetKey(), &family));
    ASSERT_TRUE(world.GetUnitTypeRscValues(m_ally.GetKey(), &ally));
    // m_enemy was initialised but not added to the manager, so its key finds nothing. A failed
    // question also resets the values passed to it, and a caller cannot count on keeping an
    // earlier answer.
    EXPECT_FALSE(world.GetUnitTypeRscValues(CUnitKey::Make(20, CUnitKey::kEnemyMonster), &ally));
    EXPECT_EQ(ally.modelResourceId, -1); // cleared by the failed question
    // Asked again because the failed question has just wiped the ally's values, which the table
    // below reads.
    ASSERT_TRUE(world.GetUnitTypeRscValues(m_ally.GetKey(), &ally));
    // In every row, family holds the value the world gave and ally the value expected, also in the
    // rows about the allied type.
    struct Case {
        const char* name;
        std::int32_t family, ally;
    };
    // The rows copy the answers when the array is built, so every question has to be asked before
    // this point.
    const Case cases[] = {
        {"model (costume value)", family.modelResourceId, 280},
        {"billboard (monster word)", family.billboardModelId, -1},
        {"extra model (family word)", family.extraModelId, 300},
        {"director (motion category)", family.sceneDirectorId, -1},
        {"variant (personal byte 10)", family.variantNumber, 10},
        {"sound bank (personal word 8)", family.soundBankId, 808},
        {"weapon 0", family.weaponIds[0], -1},
        {"carried item", family.carriedItemId, -1},
        {"appearance (no costume)", family.appearance, -1},
        {"ally model", ally.modelResourceId, static_cast<std::int32_t>(M(60))},
        {"ally billboard", ally.billboardModelId, static_cast<std::int32_t>(M(60))},
        {"ally director", ally.sceneDirectorId, static_cast<std::int32_t>(M(62))},
        {"ally variant (personal of family 100)", ally.variantNumber, -1},
        {"ally item", ally.carriedItemId, 12},
        {"ally combo set (algorithm out of range)", ally.comboSetId, -1},
        {"ally appearance (no equipment)", ally.appearance, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.family, c.ally) << c.name;
    // A carried weapon of the bearer's own model takes the family word; an unknown
    // unit carries none.
    std::int32_t weaponModel = -1;
    // The model is the 300 of the family record's word 15, the same word the loader gets as the
    // extra model.
    EXPECT_TRUE(world.GetUnitWeaponModel(m_family.GetKey(), &weaponModel));
    EXPECT_EQ(weaponModel, 300);
    EXPECT_FALSE(world.GetUnitWeaponModel(CUnitKey::Make(20, CUnitKey::kEnemyMonster), &weaponModel));
    // The airborne nodes' height limit (slot 30) of condition 127.
    float limit = 0.0f;
    // Slot 30 is GetValueC: 200 is the last of the family's four words, and the ally's 1026 is the
    // monster word at offset 26.
    EXPECT_TRUE(world.GetUnitTypeValue30(m_family.GetKey(), &limit));
    EXPECT_EQ(limit, 200.0f);
    EXPECT_TRUE(world.GetUnitTypeValue30(m_ally.GetKey(), &limit));
    EXPECT_EQ(limit, static_cast<float>(M(26)));
    EXPECT_FALSE(world.GetUnitTypeValue30(CUnitKey::Make(20, CUnitKey::kEnemyMonster), &limit));

    // Two different costumes, as a swap of equal ones could not be told from no swap.
    m_family.Equipment().costume = 5;
    second.Equipment().costume = 7;
    EXPECT_TRUE(world.SwapEquipmentAppearance(m_family.GetKey(), second.GetKey()));
    EXPECT_EQ(m_family.Equipment().costume, 7);
    EXPECT_EQ(second.Equipment().costume, 5);
    // Only family members carry equipment.
    EXPECT_FALSE(world.SwapEquipmentAppearance(m_family.GetKey(), m_ally.GetKey()));
    // The refused swap must leave the member as it was, with the 7 from the swap before.
    EXPECT_EQ(m_family.Equipment().costume, 7);
    // The manager has to go while second, a local of this test, still exists.
    CUnitTypeManager::Destroy();
}

} // namespace

namespace {

// Byte 10 of a unit type is the kind of its own key, so a party slot's type answers
// for every key of that slot.
TEST_F(UnitTypeQueriesTest, TheBaseFlagIsTheKindOfTheTypeTheKeyFinds) {
    // The world is built before there is a manager and is used again after one was created, so it
    // has to look for the manager at each question and answer -1 while there is none.
    CBattleActionWorld world;
    EXPECT_EQ(world.GetUnitTypeBaseFlag(m_family.GetKey()), -1); // no manager
    CUnitTypeManager::Create();
    CUnitTypeManager& types = *CUnitTypeManager::GetInstance();
    // The casts give all four pointers one type; without them the braced list has no common
    // element type and the loop does not compile.
    for (CUnitType* type : {static_cast<CUnitType*>(&m_family), static_cast<CUnitType*>(&m_enemy),
                            static_cast<CUnitType*>(&m_ally), static_cast<CUnitType*>(&m_arms)})
        ASSERT_TRUE(types.Add(type));
    struct Case {
        CUnitKey key;
        std::int32_t flag;
    };
    // The flag comes from the type that was found, not from the key. The ally key with slot 0
    // gives 0 rather than 1, because the slot leads to the family member whatever id and kind the
    // key names. Monster 5 was never added, so its key gives -1.
    const Case cases[] = {
        {CUnitKey::Make(3, CUnitKey::kFamilyMember, 0), 0},
        {CUnitKey::Make(20, CUnitKey::kAllyMonster), 1},
        {CUnitKey::Make(20, CUnitKey::kEnemyMonster), 2},
        {CUnitKey::Make(2, 4), 4},
        {CUnitKey::Make(20, CUnitKey::kAllyMonster, 0), 0}, // party slot 0 holds the family member
        {CUnitKey::Make(5, CUnitKey::kEnemyMonster), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(world.GetUnitTypeBaseFlag(c.key), c.flag) << c.key.id << " " << int(c.key.kind);
    CUnitTypeManager::Destroy();
}

} // namespace
