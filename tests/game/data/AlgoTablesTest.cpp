/*
 * Feeds hand-built binary records to the combat, algo and monster tables and checks the lookups
 * over them. One test picks a combat record by level; the other goes from a unit key to a monster
 * record, by its algo type to an algo record, and from there to a class and its limit. The system
 * heap has to be ready before the tables are created, and each test destroys the tables it made.
 */
#include "game/data/AlgoFixData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/UnitKey.h"

#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace tabletest;

Bytes Combat(std::uint8_t id) {
    fixtures::ByteWriter w;
    w.U8(id).Fill(3);
    // The second byte of each group is 10 plus the group number, so a minSteps of 14 identifies
    // group 4.
    for (std::uint8_t g = 0; g < 7; ++g) w.U8(g).U8(static_cast<std::uint8_t>(10 + g)).U8(20).U8(30);
    return w.Take();
}

TEST(AlgoTables, CombatRecordIsTheSmallestIdAtOrAboveTheLevel) {
    EnsureSystemHeap();
    CAllAlgoCombatData::Create();
    auto& t = *CAllAlgoCombatData::GetInstance();
    Bytes stored;
    // The ids are out of order on purpose: for level 15 the first stored id that is high enough is
    // 30, yet 20 must be selected.
    for (std::uint8_t id : {30, 10, 20, 100}) Append(stored, Combat(id));
    ASSERT_TRUE(ReadInto(t, stored));
    EXPECT_EQ(t.GetCount(), 3); // id 100 refused
    struct Case {
        std::int32_t level;
        std::int32_t selected; // -1: none
    };
    // Level 31 is above the last id and finds nothing. A negative level also finds nothing,
    // although id 10 lies above it.
    for (const Case& c : {Case{15, 20}, Case{20, 20}, Case{0, 10}, Case{10, 10}, Case{30, 30}, Case{31, -1}, Case{-5, -1}}) {
        const CAlgoCombatData* r = t.SelectForLevel(c.level);
        EXPECT_EQ(r != nullptr ? r->id : -1, c.selected) << "level " << c.level;
    }
    const CAlgoCombatData* r = t.GetById(10);
    EXPECT_EQ(r->GetSlotGroup(1)->minSteps, 14); // slot 1 follows group 4
    EXPECT_EQ(r->GetSlotGroup(3)->minSteps, 12); // slot 3 follows group 2
    EXPECT_EQ(r->GetSlotGroup(4), nullptr);
    CAllAlgoCombatData::Destroy();
}

Bytes Algo(std::int16_t id, std::int8_t aiClass) {
    fixtures::ByteWriter w;
    // The bytes 1 and 2 are the behaviours of stances 0 and 1; aiClass comes two bytes after the
    // second of them.
    w.I16(id).U8(0).U8(1).U8(2).U8(0).I8(aiClass).Fill(23);
    return w.Take();
}

Bytes Monster(std::int16_t id, std::int16_t algoType) {
    fixtures::ByteWriter w;
    w.U32(1).I16(id).U16(0);
    // n is the 16-bit word index in the record: the eight bytes before the loop are words 0 to 3.
    // Word 27 is the algo type that links the monster to an algo record.
    for (int n = 4; n <= 34; ++n) w.I16(n == 27 ? algoType : 0);
    w.I16(-1).Fill(8);
    return w.Take();
}

TEST(AlgoTables, StanceBehaviourAndUnitClassLimits) {
    const CAlgoFixData a = ReadRecord<CAlgoFixData>(Algo(3, 1));
    EXPECT_EQ(a.GetStanceBehaviour(0), 1u);
    EXPECT_EQ(a.GetStanceBehaviour(1), 2u);
    // A stance outside the stored ones, negative included, answers with all bits set.
    EXPECT_EQ(a.GetStanceBehaviour(3), 0xFFFFFFFFu);
    EXPECT_EQ(a.GetStanceBehaviour(-1), 0xFFFFFFFFu);

    EnsureSystemHeap();
    CAllAlgoFixData::Create();
    CAllMonsterData::Create();
    Bytes algos;
    Append(algos, Algo(3, 3));
    Append(algos, Algo(4, 5));
    ASSERT_TRUE(ReadInto(*CAllAlgoFixData::GetInstance(), algos));
    Bytes monsters;
    Append(monsters, Monster(10, 3));
    Append(monsters, Monster(11, 4));   // class 5: none
    Append(monsters, Monster(12, 150)); // AI type out of range
    Append(monsters, Monster(13, 7));   // AI type without record
    ASSERT_TRUE(ReadInto(*CAllMonsterData::GetInstance(), monsters));

    struct Case {
        CUnitKey key;
        std::int32_t aiClass, limit;
    };
    // Monster 10 has algo type 3, whose class 3 has limit 8. The same id as an ally finds no
    // class, so the key's kind matters too. Monster 11 reaches class 5, which is known but has
    // limit 0, while a broken link, or id 14 with no monster at all, gives class -1 and limit 0.
    for (const Case& c : {Case{CUnitKey::Make(10, CUnitKey::kEnemyMonster), 3, 8},
                          Case{CUnitKey::Make(10, CUnitKey::kAllyMonster), -1, 0},
                          Case{CUnitKey::Make(11, CUnitKey::kEnemyMonster), 5, 0},
                          Case{CUnitKey::Make(12, CUnitKey::kEnemyMonster), -1, 0},
                          Case{CUnitKey::Make(13, CUnitKey::kEnemyMonster), -1, 0},
                          Case{CUnitKey::Make(14, CUnitKey::kEnemyMonster), -1, 0}}) {
        SCOPED_TRACE(c.key.id);
        EXPECT_EQ(GetUnitAIClass(c.key), c.aiClass);
        EXPECT_EQ(GetUnitClassLimit(c.key), c.limit);
        EXPECT_EQ(HasUnitClassLimit(c.key), c.limit > 0);
    }
    EXPECT_TRUE(CUnitKey{}.IsEmpty());
    CAllMonsterData::Destroy();
    CAllAlgoFixData::Destroy();
}

} // namespace
