/*
 * Checks the battle world's life cycle, its bounded lists, the loading of area groups and
 * scenarios, and the environment with its set-up. An initialised world takes blocks from the
 * system heap, so it is terminated or destroyed before its test ends. The loaders get byte buffers
 * built in memory, some of the right size and some not, and are judged by their return value and
 * by what they leave in the world. The last test builds a set-up from saved data and records and
 * hands it to the environment.
 */
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/RegularCall.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/RewardManager.h"

#include "tests/source/system/EngineSystemFixture.h"
#include "tools/fixtures/BattleSetupWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The world's managers and buffers come from the system heap; every block must be
// back when the world is terminated.
class BattleWorldTablesTest : public SmallSystemHeapTest {};

} // namespace

TEST_F(BattleWorldTablesTest, InitCreatesTheManagersAndTermTakesEverythingBack) {
    CBattle::Create();
    CBattle* world = CBattle::GetInstance();
    ASSERT_NE(world, nullptr);
    CBattle::Create(); // twice: still one
    EXPECT_EQ(CBattle::GetInstance(), world);
    EXPECT_EQ(IBattleActorUnits::GetRegistered(), world);
    world->Init();
    EXPECT_TRUE(CUnitTypeManager::Exists());
    EXPECT_TRUE(CPlayerManager::Exists());
    EXPECT_TRUE(CRegularCallManager::Exists());
    EXPECT_TRUE(CRewardManager::Exists());
    world->Init(); // again over existing managers
    // Destroy is enough without a Term call by the test: the managers that Init made go with the
    // world.
    CBattle::Destroy();
    EXPECT_FALSE(CBattle::Exists());
    EXPECT_FALSE(CPlayerManager::Exists());
    EXPECT_FALSE(CRewardManager::Exists());
    EXPECT_FALSE(CUnitTypeManager::Exists());
    EXPECT_EQ(IBattleActorUnits::GetRegistered(), nullptr);
    CBattle::Destroy(); // absent: nothing
}

TEST_F(BattleWorldTablesTest, ListsRefuseBeyondTheirRulesAndSerialsWrap) {
    auto world = std::make_unique<CBattle>();
    world->Init();
    // Fills the list to its limit of 30. The two refusals after it differ: 30 is new but finds no
    // room, while 4 is listed already.
    for (std::uint32_t id = 0; id < 30; ++id) ASSERT_TRUE(world->AddExtraResourceId(id));
    EXPECT_FALSE(world->AddExtraResourceId(30)); // a 31st
    EXPECT_FALSE(world->AddExtraResourceId(4));  // already listed, and full
    EXPECT_TRUE(world->HasExtraResourceId(29));
    // Candidates are numbers below 200, so 199 is the highest one taken. A second 199 is refused
    // as a duplicate.
    EXPECT_FALSE(world->AddRecallCandidate(200));
    EXPECT_TRUE(world->AddRecallCandidate(199));
    EXPECT_FALSE(world->AddRecallCandidate(199));
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(world->PushSummonRequest({}));
    EXPECT_FALSE(world->PushSummonRequest({}));
    EXPECT_EQ(world->NextAttackSerial(), 0u);
    // The serial has 16 bits: the first call gave 0, these give 1..65535, and the next is 0 again.
    // A serial therefore comes back after 65536 calls.
    for (int i = 0; i < 65535; ++i) world->NextAttackSerial();
    EXPECT_EQ(world->NextAttackSerial(), 0u);

    EXPECT_EQ(world->GetPartyUnitSlot(4), 536u);
    EXPECT_EQ(world->GetPartyArmy(4), nullptr);
    EXPECT_EQ(world->GetPartyArmy(1), nullptr);
    EXPECT_TRUE(world->AreAllPartyMembersDown());
    world->SetPartyUnitSlot(1, 30);
    world->GetArmy(30).SetSide(0);
    world->GetArmy(30).SetFlags(1);
    EXPECT_FALSE(world->AreAllPartyMembersDown());
    world->GetArmy(30).SetFlags(0x40); // removed
    EXPECT_TRUE(world->AreAllPartyMembersDown());
    world->GetArmy(30).SetFlags(1ull << 24); // reviving counts as up
    EXPECT_FALSE(world->AreAllPartyMembersDown());
    world->Term();
}

TEST_F(BattleWorldTablesTest, TheAreaGroupTableLoadsOnlyWhole) {
    auto world = std::make_unique<CBattle>();
    fixtures::AreaGroupWriter groups;
    groups.Group(3, {4, 5, 6});
    // A size that differs in either direction is refused, and entry 150 still reads 0 afterwards,
    // so a refused load leaves no group behind.
    for (const std::int32_t change : {-1, 1}) {
        const fixtures::Bytes bytes = groups.Build(change);
        EXPECT_FALSE(world->LoadAreaGroupBytes(bytes.data(), bytes.size())) << change;
        EXPECT_EQ(world->GetAreaGroupTable()[150], 0);
    }
    // Two items adding up to the size: item 0 alone would be read past its end.
    fixtures::PackedContainerWriter split(0);
    // 9000 + 280 = 9280 bytes in all, so a check of the total alone would let this container
    // through.
    split.Add(fixtures::Bytes(9000, 1)).Add(fixtures::Bytes(280, 1));
    const fixtures::Bytes splitBytes = split.Build();
    EXPECT_FALSE(world->LoadAreaGroupBytes(splitBytes.data(), splitBytes.size()));
    const fixtures::Bytes whole = groups.Build();
    ASSERT_TRUE(world->LoadAreaGroupBytes(whole.data(), whole.size()));
    // Group 3's list starts at entry 150. Its three areas fill 150..152, and 160, which is no
    // area, follows them at 153.
    EXPECT_EQ(world->GetAreaGroupTable()[150], 4);
    EXPECT_EQ(world->GetAreaGroupTable()[153], 160);
}

TEST_F(BattleWorldTablesTest, AScenarioFileLargerThanItsBufferIsRefusedBeforeItIsRead) {
    auto world = std::make_unique<CBattle>();
    world->Init();
    fixtures::ScenarioWriter scenario;
    scenario.Placement(10, 20003, 1, 5, 5);
    fixtures::Bytes bytes = scenario.Build();
    ASSERT_TRUE(world->LoadScenarioBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(world->GetScenarioObjects().placements[10].key.id, 3);
    // Padded to exactly the buffer's size, the file still loads; one byte more is refused.
    bytes.resize(CBattle::kScenarioBufferSize, 0);
    EXPECT_TRUE(world->LoadScenarioBytes(bytes.data(), bytes.size()));
    bytes.push_back(0);
    EXPECT_FALSE(world->LoadScenarioBytes(bytes.data(), bytes.size()));
    world->Term();
}

TEST(BattleEnvironment, FlagsCountdownResultAndGaugeLevel) {
    CBattleEnv env;
    env.SetBattleResult(1);
    // The first result stands: a later 3 does not replace the 1. A 6 is not taken as a result,
    // even by an environment that has none yet.
    env.SetBattleResult(3);
    EXPECT_EQ(env.GetResult(), 1);
    CBattleEnv fresh;
    fresh.SetBattleResult(6);
    EXPECT_FALSE(fresh.HasResult());

    env.RequestSetFlags(1ull << 7 | 1ull << 9);
    // Requests wait until ApplyFlagMasks. Bit 7 was asked to be set and then to be cleared, and
    // the clear wins, so bit 9 alone remains.
    env.RequestClearFlags(1ull << 7);
    env.ApplyFlagMasks();
    EXPECT_EQ(env.GetFlags(), 1ull << 9);

    env.SetCountdown(2);
    // Counts three frames at once: the countdown goes from 2 to 0 and not to -1, the value of a
    // countdown that was not started.
    env.CountFrame(3, true);
    EXPECT_EQ(env.GetCountdown(), 0);
    EXPECT_EQ(env.GetFrameCount(), 3u);
    env.CountFrame(3, false); // the real-time updater stands
    EXPECT_EQ(env.GetFrameCount(), 3u);
    env.SetFlags(1ull << 51); // a time-stop bit
    env.CountFrame(1, true);
    EXPECT_EQ(env.GetFrameCount(), 3u);
    CBattleEnv idle;
    idle.CountFrame(2, true);
    EXPECT_EQ(idle.GetCountdown(), -1);

    SBattleMovieRequest request;
    for (int i = 0; i < 3; ++i) {
        request.movie = i;
        ASSERT_TRUE(env.PushRequest(request));
    }
    EXPECT_FALSE(env.PushRequest(request));
    EXPECT_EQ(env.PopRequest().movie, 0);
    EXPECT_EQ(env.GetRequestCount(), 2u);

    // The saved level byte is signed and unchecked: the level stays within the five a
    // unit's table holds. Without save data it reads 0.
    const struct {
        bool saved;
        std::uint8_t savedByte;
        std::int32_t scenario;
        std::int32_t level;
    } kLevels[] = {{false, 0, 3, 0}, {false, 0, 65, 2}, {false, 0, 67, 4}, {true, 1, 67, 4},
                   {true, 3, 65, 3},  {true, 0xF9, 3, 0}, {true, 9, 3, 4},   {true, 2, 3, 2}};
    auto save = std::make_unique<CGameSaveData>();
    // The level is the larger of the saved byte and the scenario's own level (0, 2 and 4 for
    // scenarios 3, 65 and 67), held to 0..4. A saved 3 beats the 2 of scenario 65, 0xF9 is -7 and
    // gives 0, and 9 gives 4.
    for (const auto& c : kLevels) {
        save->headBytes6196[0] = c.savedByte;
        SetCurrentGameData(c.saved ? save.get() : nullptr);
        env.SetScenarioId(c.scenario);
        EXPECT_EQ(env.GetMaxGaugeLevel(), c.level) << int(c.savedByte) << " in " << c.scenario;
    }
    SetCurrentGameData(nullptr);
}

TEST_F(BattleWorldTablesTest, AStoryScenarioTakesTheSavedPartyButItsOwnLeaders) {
    CAllBtlSnFixData::Create();
    CBtlSnFixData scenario{};
    scenario.Reset();
    scenario.id = 7;
    scenario.stageNumber = 3;
    scenario.type = 1;
    scenario.protagonistOnly = 0;
    ASSERT_TRUE(fixtures::ReadInto(*CAllBtlSnFixData::GetInstance(), fixtures::WriteRecord(scenario)));
    auto save = std::make_unique<CGameSaveData>();
    save->party.Reset();
    save->party.positions[0] = 2;
    save->party.positions[2] = 5;
    for (const std::int16_t index : {std::int16_t{2}, std::int16_t{5}}) {
        save->characters[index].Reset(static_cast<std::uint16_t>(index));
        save->characters[index].experience = 1234;
    }
    const std::int32_t leaderFamily = save->characters[5].GetFamilyId();
    // Character 5 leads the scenario's own units: it stays out of the party.
    CAllBattleEntryFixData::Create();
    CBattleEntryFixData leader{};
    leader.Reset();
    leader.id = 1;
    leader.scenarioId = 7;
    leader.unitId = static_cast<std::int16_t>(leaderFamily);
    leader.kind = 0;
    leader.role = 1;
    leader.stance = 0;
    ASSERT_TRUE(fixtures::ReadInto(*CAllBattleEntryFixData::GetInstance(), fixtures::WriteRecord(leader)));
    SetCurrentGameData(save.get());

    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    EXPECT_FALSE(setup.SetupFromScenario(8, 0)); // no such scenario
    ASSERT_TRUE(setup.SetupFromScenario(7, 1));
    EXPECT_EQ(setup.stageId, 3);
    EXPECT_EQ(setup.sceneType, 2);
    // This is 2 although the set-up ends with one valid member, so it is not the member count;
    // CountPartyMembers gives that.
    EXPECT_EQ(setup.partySizeValue, 2);
    EXPECT_EQ(setup.started, 1);
    EXPECT_EQ(setup.party[0].key.id, save->characters[2].GetFamilyId());
    EXPECT_EQ(setup.party[0].key.partySlot, 0);
    EXPECT_EQ(setup.party[0].experience, 1234);
    // Character 5 was saved at position 2. Its record there stays invalid, because the scenario's
    // own leader has the same family id.
    EXPECT_FALSE(setup.party[2].IsValid());
    EXPECT_EQ(setup.CountPartyMembers(), 1u);

    // The environment takes the set-up: one valid party record sets trait bit 6.
    CBattleEnv env;
    env.SetScenarioSetup(setup);
    EXPECT_EQ(env.GetScenarioId(), 7);
    EXPECT_NE(env.GetTraits() & (1u << 6), 0u);
    EXPECT_EQ(env.GetPartySlotKey(0).id, setup.party[0].key.id);
    S_BATTLE_SCENARIO_SETUP stageless = setup;
    stageless.stageId = 150;
    CBattleEnv untouched;
    untouched.SetScenarioSetup(stageless);
    // The set-up with stage 150 is refused, so the scenario id keeps the -1 it has before a set-up
    // is taken.
    EXPECT_EQ(untouched.GetScenarioId(), -1);

    SetCurrentGameData(nullptr);
    CAllBattleEntryFixData::Destroy();
    CAllBtlSnFixData::Destroy();
}
