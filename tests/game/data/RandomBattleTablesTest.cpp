/*
 * Checks how the reward, random battle and challenge tables accept stored rows, and how a battle
 * group turns its candidate slots into a monster. Rows are built field by field with ByteWriter,
 * joined into one buffer and read into a table singleton, whose lookups then show which rows were
 * kept. The battle tests build their record directly and count its picks over 2000 generator
 * states. Picks depend on the monster and algo tables, so the fixture fills both first.
 */
#include "game/data/AlgoFixData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/RandomBattleFixData.h"
#include "game/data/RewardFixData.h"

#include "TableTestSupport.h"
#include "source/system/Random.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace tabletest;

TEST(RewardTables, EntriesArePairsAndModesAndContentIdZeroAreRefused) {
    EnsureSystemHeap();
    CAllRewardTableData::Create();
    CAllRewardContentsData::Create();
    Bytes tables;
    // The id is 10 plus the mode, so the rows are 11, 12 and 10. The refused mode sits in the
    // middle to show that the row after it is still read.
    for (std::int8_t mode : {1, 2, 0}) {
        fixtures::ByteWriter w;
        w.I16(static_cast<std::int16_t>(10 + mode));
        // Each content id is followed by its own weight. Reading eight ids and then eight weights
        // would put 10000 among the ids, which the checks on index 7 catch.
        for (std::int16_t i = 0; i < 8; ++i) w.I16(static_cast<std::int16_t>(i + 1)).I16(10000);
        w.I8(mode).U8(0);
        Append(tables, w.Take());
    }
    // A refused row is dropped without failing the read: the result is true, yet only ids 11 and
    // 10 are stored.
    ASSERT_TRUE(ReadInto(*CAllRewardTableData::GetInstance(), tables));
    const auto& t = *CAllRewardTableData::GetInstance();
    EXPECT_EQ(t.GetCount(), 2);
    EXPECT_FALSE(t.Exists(12));
    EXPECT_EQ(t.GetById(11)->contentIds[7], 8);
    EXPECT_EQ(t.GetById(11)->weights[7], 10000);

    Bytes contents;
    for (std::int16_t id : {0, 1}) {
        fixtures::ByteWriter w;
        w.I16(id).I16(1000).I16(10).I16(-1).I16(0).U8(0).U8(0).U8(0).U8(0);
        Append(contents, w.Take());
    }
    ASSERT_TRUE(ReadInto(*CAllRewardContentsData::GetInstance(), contents));
    EXPECT_EQ(CAllRewardContentsData::GetInstance()->GetCount(), 1);
    EXPECT_FALSE(CAllRewardContentsData::GetInstance()->Exists(0));
    CAllRewardContentsData::Destroy();
    CAllRewardTableData::Destroy();
}

// Reset comes first, so slots and groups the caller does not list keep their reset values. The
// lists are copied without a bounds check and must fit the record's arrays.
CRandomBattleFixData Battle(std::initializer_list<std::int16_t> monsters, std::initializer_list<std::int8_t> groups) {
    CRandomBattleFixData r;
    r.Reset();
    r.id = 0;
    std::int32_t i = 0;
    for (std::int16_t m : monsters) r.candidates[i++] = m;
    i = 0;
    for (std::int8_t g : groups) r.groupSizes[i++] = g;
    return r;
}

// How often each result comes up over every value of the shared generator's draw.
std::map<std::int32_t, int> Distribution(const CRandomBattleFixData& r, std::int32_t group) {
    std::map<std::int32_t, int> seen;
    for (std::uint32_t seed = 0; seed < 2000; ++seed) {
        // The state is set before each pick, so the counts are the same on every run and do not
        // depend on earlier tests. The unsigned product wraps, which spreads neighbouring seeds
        // over the whole 32-bit range.
        SetRandomState(seed * 2654435761u);
        ++seen[r.PickMonster(group)];
    }
    return seen;
}

class RandomBattle : public ::testing::Test {
protected:
    // Monster 40 has an AI class with limit 4, monster 41 one with limit 3.
    void SetUp() override {
        EnsureSystemHeap();
        CAllMonsterData::Create();
        CAllAlgoFixData::Create();
        Bytes monsters;
        // The first pair spells out its type because the braces of the second give the compiler
        // nothing to deduce from.
        for (auto [id, algo] : {std::pair<std::int16_t, std::int16_t>{40, 1}, {41, 2}}) {
            fixtures::ByteWriter w;
            w.U32(1).I16(id).U16(0);
            // Field 27 links the monster to its algo row, 40 to row 1 and 41 to row 2. The other
            // fields in this run stay 0, and the count from 4 to 34 must match the stored layout.
            for (int n = 4; n <= 34; ++n) w.I16(n == 27 ? algo : 0);
            w.I16(-1).Fill(8);
            Append(monsters, w.Take());
        }
        ASSERT_TRUE(ReadInto(*CAllMonsterData::GetInstance(), monsters));
        Bytes algos;
        for (auto [id, aiClass] : {std::pair<std::int16_t, std::int8_t>{1, 0}, {2, 1}}) {
            fixtures::ByteWriter w;
            w.I16(id).Fill(4).I8(aiClass).Fill(23);
            Append(algos, w.Take());
        }
        ASSERT_TRUE(ReadInto(*CAllAlgoFixData::GetInstance(), algos));
    }
    void TearDown() override {
        CAllAlgoFixData::Destroy();
        CAllMonsterData::Destroy();
    }
};

TEST_F(RandomBattle, GroupsCoverConsecutiveSlots) {
    const CRandomBattleFixData r = Battle({1, 2, 3, 4, 5}, {3, 2, 0, 0, 0});
    EXPECT_EQ(r.GetCandidateCount(), 5);
    // Group 0 takes slots 0 to 2, so group 1 starts at slot 3 and can give only 4 or 5.
    for (const auto& [monster, n] : Distribution(r, 1)) EXPECT_TRUE(monster == 4 || monster == 5) << monster;
    EXPECT_EQ(r.PickMonster(2), -1);
    EXPECT_EQ(r.PickMonster(5), -1);
    EXPECT_EQ(r.PickMonster(-1), -1);

    const CRandomBattleFixData wide = Battle({}, {10, 10, 0, 0, 0});
    EXPECT_EQ(wide.GetCandidateCount(), 20);
    std::int32_t list[32];
    std::int32_t size = 0;
    // The return value is the full number of candidates, 20, while size reports the 18 that the
    // limit allowed into the list.
    EXPECT_EQ(wide.CollectCandidates(list, 18, &size), 20);
    EXPECT_EQ(size, 18);
    EXPECT_EQ(list[15], -1);
}

TEST_F(RandomBattle, ClassedMonstersGiveTheirWeightToTheOthers) {
    // Three unclassed members: 34, 33, 33 of 100.
    const auto even = Distribution(Battle({1, 2, 3}, {3}), 0);
    // The shares add up to 100, so no draw can miss.
    EXPECT_EQ(even.count(-1), 0u);
    EXPECT_NEAR(even.at(1) / 2000.0, 0.34, 0.04);

    // Member 0 of limit 4: {50, 50} becomes {18, 82}.
    const auto pair = Distribution(Battle({40, 2}, {2}), 0);
    EXPECT_NEAR(pair.at(40) / 2000.0, 0.18, 0.03);
    EXPECT_NEAR(pair.at(2) / 2000.0, 0.82, 0.03);

    // A single member of limit 3 keeps 49: the rest of the draws miss.
    const auto single = Distribution(Battle({41}, {1}), 0);
    EXPECT_NEAR(single.at(41) / 2000.0, 0.49, 0.04);
    EXPECT_NEAR(single.at(-1) / 2000.0, 0.51, 0.04);
}

TEST_F(RandomBattle, NegativeGroupSizesNeverReachBeforeTheSlots) {
    // Adding up the sizes before group 1 gives -3, which is not a usable first slot. A miss or the
    // first candidate is accepted, 8 and 9 are not.
    const CRandomBattleFixData r = Battle({7, 8, 9}, {-3, 2, 0, 0, 0});
    for (const auto& [monster, n] : Distribution(r, 1)) EXPECT_TRUE(monster == -1 || monster == 7) << monster;
}

TEST(ChallengeTables, SettingRowsAreNumberedInAcceptanceOrder) {
    EnsureSystemHeap();
    CAllChallengeSettingFixData::Create();
    auto& t = *CAllChallengeSettingFixData::GetInstance();
    Bytes stored;
    // Stored rows carry no id. Scenario 600 is refused and uses up no number, so scenario 4 gets
    // id 1 and not 2.
    for (std::int16_t scenario : {3, 600, 4}) {
        fixtures::ByteWriter w;
        w.I16(scenario).I16(9).Fill(44, 0xFF).U8(1).U8(0);
        Append(stored, w.Take());
    }
    ASSERT_TRUE(ReadInto(t, stored));
    EXPECT_EQ(t.GetCount(), 2);
    EXPECT_EQ(t.GetById(1)->scenarioId, 4);
    EXPECT_EQ(t.FindSetting(4, 9), t.GetById(1));
    EXPECT_EQ(t.FindSetting(4, 8), nullptr);
    EXPECT_TRUE(t.RemoveById(0));
    // Removing id 0 does not move the remaining row down: it is still found at index 1.
    EXPECT_EQ(t.GetByIndex(1)->byte48, 1);
    CAllChallengeSettingFixData::Destroy();

    CChallengeFixData c;
    c.Reset();
    c.values[2] = 7;
    c.bytes[0] = -2;
    EXPECT_EQ(c.GetValue(2), 7);
    EXPECT_EQ(c.GetValue(3), 0);
    EXPECT_EQ(c.GetByte(0), -2);
    EXPECT_EQ(c.GetByte(-1), 0);
}

} // namespace
