// Monsters marching in formation: the kind from the monster's AI record, groups filled
// to the formation's size by the squad placement, their column places, and the extra
// enemy a flagged squad brings.
#include "game/battle/Formations.h"
#include "game/battle/SpawnWaves.h"
#include "game/data/AlgoFixData.h"
#include "game/data/BattleFixData.h"
#include "source/system/Random.h"
#include "tests/game/battle/UnitLifeFixture.h"
#include "tools/fixtures/StoredRecords.h"

namespace {

const CUnitKey kMarcher = CUnitKey::Make(20, CUnitKey::kEnemyMonster);
const CUnitKey kStray = CUnitKey::Make(21, CUnitKey::kEnemyMonster);
const CUnitKey kSpecial = CUnitKey::Make(44, CUnitKey::kEnemyMonster);

// Three enemy monster types are registered for placement, but only 20 and 21 get monster records.
// A formation is found in two hops, monster record to AI record to kind, so both tables must be
// loaded before a test asks for one.
class Formations : public UnitLifeTest {
protected:
    void SetUp() override {
        UnitLifeTest::SetUp();
        AddType(kMarcher, 100);
        AddType(kStray, 100);
        AddType(kSpecial, 100);
        // Monster 20 names AI record 5 (formation 3: eight a group), 21 record 6 (none).
        CAllMonsterData::Create();
        fixtures::Bytes monsters;
        for (const auto& [id, algo] : {std::pair<std::int16_t, std::int16_t>{20, 5}, {21, 6}}) {
            CMonsterData record{};
            record.Reset();
            record.id = id;
            record.maxHp = 100;
            // The array index 23 holds the id of the monster's AI record. With 5 here, monster 20
            // reaches AI record 5 and so kind 3; with 6, monster 21 reaches kind -1.
            record.words[27 - 4] = algo;
            fixtures::Append(monsters, fixtures::WriteRecord(record));
        }
        ASSERT_TRUE(fixtures::ReadInto(*CAllMonsterData::GetInstance(), monsters));
        CAllAlgoFixData::Create();
        fixtures::Bytes algos;
        for (const auto& [id, kind] : {std::pair<std::int16_t, std::int8_t>{5, 3}, {6, -1}}) {
            CAlgoFixData record{};
            record.Reset();
            record.id = id;
            record.aiClass = kind;
            fixtures::Append(algos, fixtures::WriteRecord(record));
        }
        ASSERT_TRUE(fixtures::ReadInto(*CAllAlgoFixData::GetInstance(), algos));
        // A fixed random state makes random draws during placement repeat from run to run.
        SetRandomState(31);
    }
    // Of these tests only the last one creates CAllBtlSnFixData, yet it is destroyed here after
    // each of them, so that a failed assertion in that test cannot leave the table behind for the
    // next.
    void TearDown() override {
        CAllBtlSnFixData::Destroy();
        CAllAlgoFixData::Destroy();
        CAllMonsterData::Destroy();
        UnitLifeTest::TearDown();
    }
    // Squad 2 over cell (3, 5) facing +z: one entry of the key and count, no leader.
    void WriteSquad(const CUnitKey& key, std::int32_t count, std::uint8_t flag) {
        S_SCENARIO_OBJECTS& objects = m_world->GetScenarioObjects();
        S_LINK_RECORD& squad = objects.links[2];
        squad.index = 2;
        // The link's target picks the monster group: 4 here has to match the groups[4] filled
        // below, or the squad would place something else.
        squad.target = 4;
        squad.side = 1;
        squad.flag = flag;
        squad.cellX0 = squad.cellX1 = 3;
        squad.cellZ0 = squad.cellZ1 = 5;
        squad.angle = 0.0f;
        S_MONSTER_GROUP& group = objects.groups[4];
        group.value = 0;
        // An empty group key means the squad has no leader unit, so the count returned by
        // PlaceSquad comes from entry 0 alone.
        group.key = CUnitKey{};
        group.entries[0].key = key;
        group.entries[0].count = count;
        group.entries[0].markedCount = 0;
        group.entries[0].flag = 1;
    }
};

// An id alone is not enough: the ally monster with id 20 shares its number with the marcher but
// has no formation. A missing record, a missing unit and a kind of -1 give the same answer, -1,
// and that kind has size 0.
TEST_F(Formations, TheKindComesFromTheMonstersAiRecordOnlyForEnemyMonsters) {
    EXPECT_EQ(GetFormationType(kMarcher), 3);
    EXPECT_EQ(GetFormationSize(kMarcher), 8);
    EXPECT_TRUE(HasFormation(kMarcher));
    EXPECT_EQ(GetFormationType(kStray), -1);
    EXPECT_EQ(GetFormationSize(kStray), 0);
    EXPECT_EQ(GetFormationType(CUnitKey::Make(20, CUnitKey::kAllyMonster)), -1);
    EXPECT_EQ(GetFormationType(CUnitKey::Make(22, CUnitKey::kEnemyMonster)), -1); // no monster record
    EXPECT_EQ(GetUnitFormationType(100), -1);                                      // no unit
}

// Kind 3 takes eight units, so nine marchers in slots 64 to 72 split into 64..71 and a second
// group holding only 72. Placement fills a group to its size before it opens the next.
TEST_F(Formations, NineMarchersMakeAGroupOfEightAndStartASecond) {
    WriteSquad(kMarcher, 9, 0);
    ASSERT_EQ(PlaceSquad(2), 9);
    const CAlgArmy* first = m_ai->GetArmy(64);
    // Group index 128 means no group, so the index has to be below it before it is used to fetch
    // one.
    ASSERT_LT(first->m_groupIndex, 128u);
    CAlgGroup* group = m_ai->GetGroup(first->m_groupIndex);
    ASSERT_TRUE(group->IsActive());
    EXPECT_EQ(group->GetFormation(), 3);
    EXPECT_EQ(group->GetLeaderTypeId(), 20);
    // Bit 25 marks the unit that leads its group. It is set on slots 64 and 72, the first member
    // of each group, and clear on the followers 65 to 71.
    EXPECT_NE(first->GetFlags() & (1ull << 25), 0u);
    for (std::uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(group->GetMember(i), 64 + i);
        EXPECT_EQ(m_ai->GetArmy(64 + i)->m_groupIndex, first->m_groupIndex);
    }
    for (std::uint32_t i = 1; i < 8; ++i) EXPECT_EQ(m_ai->GetArmy(64 + i)->GetFlags() & (1ull << 25), 0u);
    const CAlgArmy* ninth = m_ai->GetArmy(72);
    EXPECT_NE(ninth->m_groupIndex, first->m_groupIndex);
    EXPECT_NE(ninth->GetFlags() & (1ull << 25), 0u);
    EXPECT_EQ(m_ai->GetGroup(ninth->m_groupIndex)->GetMember(0), 72u);
    // 536 is the empty member mark, which shows that the second group holds the ninth marcher and
    // nobody after it.
    EXPECT_EQ(m_ai->GetGroup(ninth->m_groupIndex)->GetMember(1), 536u);

    // A column: each follower stands one spacing of 150 further behind the leader,
    // who faces +z.
    const Vector4& lead = m_world->GetArmy(64).GetPosition();
    for (std::uint32_t i = 1; i < 8; ++i) {
        const Vector4& at = m_world->GetArmy(64 + i).GetPosition();
        EXPECT_NEAR(at.x, lead.x, 0.01f) << i;
        // Follower 7, for example, stands 7 x 150 = 1050 behind the leader in z and level with it
        // in x.
        EXPECT_NEAR(at.z, lead.z - 150.0f * static_cast<float>(i), 0.01f) << i;
    }
}

TEST_F(Formations, MonstersWithoutAFormationStayOutOfGroups) {
    WriteSquad(kStray, 3, 0);
    ASSERT_EQ(PlaceSquad(2), 3);
    for (std::uint32_t slot = 64; slot < 67; ++slot) EXPECT_EQ(m_ai->GetArmy(slot)->m_groupIndex, 128u);
    // Group 0 is still the first free one, so placing the strays did not take a group even for a
    // moment that lasted.
    EXPECT_TRUE(m_ai->FindFreeGroup() == m_ai->GetGroup(0));
}

TEST_F(Formations, AFlaggedSquadBringsTheScenariosSpecialMonsterUncounted) {
    // Scenario 7 of special-monster rank 0: monster 44 always comes (block 1 word 56).
    LoadParameterWordsForTest({{{1, 56}, 100}});
    CAllBtlSnFixData::Create();
    CBtlSnFixData scenario{};
    scenario.Reset();
    scenario.id = 7;
    scenario.specialMonsterRank = 0;
    ASSERT_TRUE(fixtures::ReadInto(*CAllBtlSnFixData::GetInstance(), fixtures::WriteRecord(scenario)));
    m_env.SetScenarioId(7);
    WriteSquad(kStray, 2, 1);
    // The two strays take slots 64 and 65 and the extra enemy takes 66, but the returned count
    // stays 2: callers that add up squad sizes do not see the extra.
    ASSERT_EQ(PlaceSquad(2), 2);
    const CArmy& extra = m_world->GetArmy(66);
    ASSERT_TRUE(extra.IsActive());
    EXPECT_TRUE(extra.HasKey(kSpecial));
    // Squad index -1 keeps the extra out of squad 2, although it appears inside that squad's cell.
    EXPECT_EQ(extra.GetSquadIndex(), -1);
    EXPECT_GE(extra.GetPosition().x, 1600.0f);
    EXPECT_LE(extra.GetPosition().x, 1900.0f);

    // Without the squad's flag, or with nobody placed, no extra comes.
    m_world->Init();
    OpenField();
    // After the world is initialised again the field and the types are set up once more, so that
    // the unflagged squad can place its two units and the missing extra is due to the flag alone.
    for (std::uint32_t i = 0; i < m_typeCount; ++i) (void)CUnitTypeManager::GetInstance()->Add(m_types[i].get());
    WriteSquad(kStray, 2, 0);
    ASSERT_EQ(PlaceSquad(2), 2);
    EXPECT_FALSE(m_world->GetArmy(66).IsActive());
    WriteSquad(CUnitKey::Make(23, CUnitKey::kEnemyMonster), 2, 1); // no type: nobody placed
    // The flag is set this time, but monster 23 has no registered type. Nothing is placed, and
    // slot 66, the next after the two strays, stays empty.
    EXPECT_EQ(PlaceSquad(2), 0);
    EXPECT_FALSE(m_world->GetArmy(66).IsActive());
}

} // namespace
