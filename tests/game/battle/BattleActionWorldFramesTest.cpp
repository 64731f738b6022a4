// The battle's answers to a motion node's frames and the damage predicates: the
// environment's request and flag words, the play record's paid skill uses, trophy
// requests and a unit's place, each reaching the battle's own record.
#include "game/battle/BattleEnv.h"
#include "game/data/GameSaveData.h"
#include "game/data/PlayRecord.h"
#include "game/main/TrophyManager.h"
#include "tests/game/battle/BattleWorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

using BattleActionWorldFramesTest = BattleWorldTest;

constexpr std::uint64_t Bit(std::uint32_t n) { return std::uint64_t{1} << n; }

// Timed event 41: p0 = 1 asks for flat ground through the first request word, p0 = 0
// takes it back through the second; the downed fade's bits go straight to the flags.
TEST_F(BattleActionWorldFramesTest, TheEnvironmentsRequestWordsAndFlagWordTakeTheBits) {
    IActionWorld& world = GetActionWorld();
    world.SetBattleEnvRequestBit(0, 34);
    EXPECT_EQ(m_env.GetPendingSetMask(), Bit(34));
    EXPECT_EQ(m_env.GetPendingClearMask(), 0u);
    world.SetBattleEnvRequestBit(1, 34);
    EXPECT_EQ(m_env.GetPendingClearMask(), Bit(34));
    world.SetBattleEnvRequestBit(2, 3);
    world.SetBattleEnvRequestBit(0, 64);
    EXPECT_EQ(m_env.GetPendingSetMask(), Bit(34)) << "no third word, no bit 64";
    EXPECT_EQ(m_env.GetPendingClearMask(), Bit(34));
    m_env.ApplyFlagMasks();
    EXPECT_FALSE(m_env.IsBattleFlag34Set()) << "set and cleared ends clear";

    m_env.SetFlags(Bit(2));
    world.SetBattleEnvFlags(Bit(36) | Bit(38));
    EXPECT_EQ(m_env.GetFlags(), Bit(2) | Bit(36) | Bit(38));
    world.ClearBattleEnvFlags(Bit(38));
    EXPECT_EQ(m_env.GetFlags(), Bit(2) | Bit(36));
    std::uint64_t read = 0;
    ASSERT_TRUE(world.GetBattleEnvFlags(&read));
    EXPECT_EQ(read, Bit(2) | Bit(36)) << "the downed step reads back what it set";

    CBattleEnv::SetInstance(nullptr);
    world.SetBattleEnvFlags(Bit(5));
    world.ClearBattleEnvFlags(Bit(2));
    world.SetBattleEnvRequestBit(0, 1);
    CBattleEnv::SetInstance(&m_env);
    EXPECT_EQ(m_env.GetFlags(), Bit(2) | Bit(36)) << "without the environment nothing is written";
}

// A paid skill raises the record's tenth word, the one trophy checker 33 watches, to at
// most 9,999; two jobs counting at once lose no use.
TEST_F(BattleActionWorldFramesTest, PaidSkillUsesCountInThePlayRecordAndTrophiesAreRequested) {
    IActionWorld& world = GetActionWorld();
    world.AddPlayRecordSkillUse(); // no game data: nothing to count in
    CTrophyManager::Create();
    ASSERT_NE(CTrophyManager::GetInstance(), nullptr);
    world.RequestTrophyUnlock(33);
    EXPECT_TRUE(CTrophyManager::GetInstance()->IsRequested(33));
    world.RequestTrophyUnlock(-1);
    for (std::uint32_t id = 0; id < CTrophyManager::kCheckerCount; ++id)
        EXPECT_EQ(CTrophyManager::GetInstance()->IsRequested(id), id == 33) << id;
    CTrophyManager::Destroy();

    auto save = std::make_unique<CGameSaveData>();
    save->Reset();
    SetCurrentGameData(save.get());
    CPlayRecord& record = save->playRecord;
    world.AddPlayRecordSkillUse();
    EXPECT_EQ(record.counters[6], 1u);
    EXPECT_EQ(record.counters[5], 0u);
    EXPECT_EQ(record.counters[7], 0u);

    std::thread other([&] {
        for (int i = 0; i < 2000; ++i) world.AddPlayRecordSkillUse();
    });
    for (int i = 0; i < 2000; ++i) world.AddPlayRecordSkillUse();
    other.join();
    EXPECT_EQ(record.counters[6], 4001u);

    record.counters[6] = 9998;
    world.AddPlayRecordSkillUse();
    world.AddPlayRecordSkillUse();
    EXPECT_EQ(record.counters[6], 9999u) << "capped";
    SetCurrentGameData(nullptr);
}

TEST_F(BattleActionWorldFramesTest, AUnitsEntryAnswersItsArmysPlaceAndFacing) {
    PlaceUnit(3, 40, 1);
    CArmy& army = m_battle->GetArmy(40);
    army.SetPosition({250.0f, 10.0f, -75.0f, 1.0f});
    army.SetDirection(1.25f);
    Vector4 at{};
    float yaw = 0.0f;
    ASSERT_TRUE(GetActionWorld().GetUnitEntry(3, &at, &yaw));
    EXPECT_EQ(at.x, 250.0f);
    EXPECT_EQ(at.z, -75.0f);
    EXPECT_FLOAT_EQ(yaw, 1.25f);
    EXPECT_FALSE(GetActionWorld().GetUnitEntry(4, &at, &yaw)) << "an actor without a unit";
    EXPECT_FALSE(GetActionWorld().GetUnitEntry(316, &at, &yaw));
}

// A gauge of 100 points a level, no rate or ramp: the percent is of the points between
// the unit's full level and the next, given to the unit or to the army it links to.
TEST_F(BattleActionWorldFramesTest, GaugePercentOfALevelGoesToTheUnitOrItsOwner) {
    SetCommonWords({{112, 100}, {123, 100}, {135, 100}});
    m_env.SetScenarioId(67); // every gauge level unlocked
    PlaceUnit(3, 40, 0);
    PlaceUnit(4, 41, 0);
    CArmy& summoned = m_battle->GetArmy(40);
    CArmy& owner = m_battle->GetArmy(41);
    summoned.SetKey(CUnitKey::Make(3, CUnitKey::kFamilyMember, 0));
    owner.SetKey(CUnitKey::Make(4, CUnitKey::kFamilyMember, 1));
    summoned.ResetGauge();
    owner.ResetGauge();
    IActionWorld& world = GetActionWorld();

    world.AddGaugePercentOfLevel(3, 30, false);
    EXPECT_EQ(summoned.GetGauge(), 30);
    world.AddGaugePercentOfLevel(3, 25, true);
    EXPECT_EQ(owner.GetGauge(), 0) << "the unit links to nobody";
    EXPECT_EQ(summoned.GetGauge(), 30);
    summoned.SetLinkedArmySlot(41);
    world.AddGaugePercentOfLevel(3, 25, true);
    EXPECT_EQ(owner.GetGauge(), 25);
    EXPECT_EQ(summoned.GetGauge(), 30);
    world.AddGaugePercentOfLevel(3, -10, false);
    EXPECT_EQ(summoned.GetGauge(), 20) << "a negative percent takes points";
    world.AddGaugePercentOfLevel(5, 50, false); // no unit: nothing
    EXPECT_EQ(summoned.GetGauge(), 20);
}

} // namespace
