// The player seats: result and stop, targets, combos and counts, the rescue's cool-down,
// the wipe-out and end sequences, the result summary and the commit into the save.
#include "game/battle/BattleMusicControl.h"
#include "game/battle/BattleStop.h"
#include "game/data/Archive.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/data/RandomBattleFixData.h"
#include "game/battle/BattleServices.h"
#include "game/main/TrophyManager.h"
#include "source/system/Random.h"
#include "tests/game/battle/BattlePlayersFixture.h"
#include "tests/game/battle/BattleStateHash.h"
#include "tests/game/battle/UnitLifeFixture.h"
#include "tools/fixtures/BattleSetupWriter.h"

#include <vector>

namespace {

// Two environments are used in turn: the first shows that the first accepted code stays, the
// second that a refused code leaves the seat's block and the play record untouched.
TEST_F(BattlePlayersTest, TheResultIsRecordedOnceAndAFinishedBattleCountsOnce) {
    auto save = std::make_unique<CGameSaveData>();
    save->headBytes6196[6] = 4;
    save->playRecord.smallCounters[4] = 0;
    SetCurrentGameData(save.get());
    CArmy& unit = PlacePlayerUnit();
    unit.SetHp(321);
    // Steps the battle clock by 150 single frames. At 60 frames a second that is 2.5 s, and value8
    // is expected as 2, so the part of a second is dropped.
    for (std::int32_t i = 0; i < 150; ++i) m_env.CountFrame(1, true);

    m_env.SetBattleResult(3);
    // The first code stays. This call with 1 must leave the result at 3, value4 at 3 and the play
    // record's counter at 1; without that guard one battle could be counted twice.
    m_env.SetBattleResult(1);
    EXPECT_EQ(m_env.GetResult(), 3);
    EXPECT_EQ(save->playRecord.smallCounters[4], 1);
    const SBattleTally& block = Player().GetStatistics();
    EXPECT_EQ(block.value0, 1u);
    EXPECT_EQ(block.value4, 3u);
    EXPECT_EQ(block.value8, 2u); // 150 frames
    // The hit points the unit has when the result is recorded, here the 321 set above. They must
    // be set before SetBattleResult for the block to show them.
    EXPECT_EQ(block.rateA[0], 321.0f);

    // A code of 6 or more stores nothing and counts nothing; the record has no result
    // to note, so its block stays as the preparation left it.
    CBattleEnv fresh;
    // The environment above already holds a result and would ignore any further code, so the
    // refused code needs an environment without one. Only the setup is carried over.
    fresh.SetScenarioSetupUnchecked(m_env.GetSetup());
    CBattleEnv::SetInstance(&fresh);
    // Preparing the seat again clears the block filled by result 3. value4 goes back to
    // 0xFFFFFFFF, and finding that value afterwards shows that code 7 wrote nothing.
    Player().Prepare(0);
    m_players->SetPlayerArmies(0, 0, 536);
    fresh.SetBattleResult(7);
    EXPECT_FALSE(fresh.HasResult());
    EXPECT_EQ(Player().GetStatistics().value4, 0xFFFFFFFFu);
    // Still the 1 counted for the first environment.
    EXPECT_EQ(save->playRecord.smallCounters[4], 1);
    // The instance was pointed at a local object. The fixture's environment has to be put back
    // before that object goes out of scope, because TearDown runs after it.
    CBattleEnv::SetInstance(&m_env);
}

// The stop works in two stages. Some effects happen inside the call (bit 16 cleared, target
// dropped), others are queued and show after ApplyFlagMasks (bit 8 set, bit 28 cleared). Bit 8 is
// also what makes a later stop do nothing, so until it is applied the stop can run repeatedly.
TEST_F(BattlePlayersTest, TheStopQueuesItsFlagsAndRunsAgainUntilTheFrameAppliesThem) {
    m_env.SetFlags((1ull << 16) | (1ull << 28));
    Player().LockTarget(5);
    StopBattleForEvent(false);
    EXPECT_FALSE(m_env.IsBattleFlagSet(16));
    EXPECT_FALSE(m_env.IsBattleFlagSet(8)); // queued, not applied
    EXPECT_FALSE(Player().HasTarget());
    // A second call before the frame applies bit 8 runs every step again.
    Player().LockTarget(6);
    // Bit 8 is still queued here, so this call is not held back by the first one and drops the new
    // target 6 as well.
    StopBattleForEvent(true);
    EXPECT_FALSE(Player().HasTarget());
    // Stands for the end of the frame: the queued masks take effect, bit 8 comes on and bit 28
    // goes off together.
    m_env.ApplyFlagMasks();
    EXPECT_TRUE(m_env.IsBattleFlagSet(8));
    EXPECT_FALSE(m_env.IsBattleFlagSet(28));
    // Once applied, the stop changes nothing and a target can no longer be cleared.
    Player().LockTarget(7);
    // With bit 8 in force the stop leaves at once, so target 7, locked after the stop, is still
    // there. The same bit makes ClearTarget refuse.
    StopBattleForEvent(false);
    EXPECT_EQ(Player().GetTargetSlot(), 7u);
    EXPECT_FALSE(Player().ClearTarget());

    // Scenario 53 without keeping the input sets bits 13 and 15.
    CBattleEnv other;
    S_BATTLE_SCENARIO_SETUP setup = m_env.GetSetup();
    setup.scenarioId = 53;
    other.SetScenarioSetupUnchecked(setup);
    CBattleEnv::SetInstance(&other);
    // Passing true keeps the input, so even in scenario 53 bit 13 stays off.
    StopBattleForEvent(true);
    EXPECT_FALSE(other.IsBattleFlagSet(13));
    other.SetFlags(0);
    // A further environment, so that the stop just run on the other one cannot affect this case.
    CBattleEnv fresh;
    fresh.SetScenarioSetupUnchecked(setup);
    CBattleEnv::SetInstance(&fresh);
    StopBattleForEvent(false);
    // Read without ApplyFlagMasks in between: bits 13 and 15 are set directly by the stop and are
    // not queued as bit 8 is.
    EXPECT_TRUE(fresh.IsBattleFlagSet(13) && fresh.IsBattleFlagSet(15));
    CBattleEnv::SetInstance(&m_env);
}

// Each count has its own rule at the limit: the running combo has no cap at 999 while the best one
// has, the party size value is held in 0 to 9, and the cool-down has a floor of 360 frames.
TEST_F(BattlePlayersTest, CountsKeepTheirBounds) {
    // One call more than the best combo can store: the running count reaches 1000 and the best
    // stops at 999.
    for (std::int32_t i = 0; i < 1000; ++i) Player().CountCombo();
    EXPECT_EQ(Player().GetComboCount(), 1000u);
    EXPECT_EQ(Player().GetBestCombo(), 999u);
    Player().ResetCombo();
    // A new combo of 1 is below the stored best, which therefore stays at 999.
    Player().CountCombo();
    EXPECT_EQ(Player().GetBestCombo(), 999u);

    // The loop ends only through the refusal at the upper bound, which makes the return value part
    // of what is tested. The same holds for the loop down to 0.
    while (Player().IncreasePartySizeValue()) {
    }
    EXPECT_EQ(Player().GetPartySizeValue(), 9);
    EXPECT_FALSE(Player().IncreasePartySizeValue());
    while (Player().DecreasePartySizeValue()) {
    }
    EXPECT_EQ(Player().GetPartySizeValue(), 0);
    // A further decrease at 0 is refused and must not wrap the value round or turn it negative.
    EXPECT_FALSE(Player().DecreasePartySizeValue());
    EXPECT_EQ(Player().GetPartySizeValue(), 0);

    // The cool-down a rescue starts: 3600 frames, lowered by the party's bonus 87 in
    // percent to no less than 360.
    const struct {
        // When this is false the bonus is ignored: bonus 90 still gives the full 3600. When it is
        // true, 33 gives 3600 x 67 / 100 = 2412 and 50 gives 1800. 90 lands exactly on the floor
        // of 360, and 120 would be negative and is raised to 360.
        bool bonusSet;
        std::int32_t bonus;
        std::int32_t frames;
    } kCoolDowns[] = {{true, 90, 360}, {true, 120, 360}, {true, 0, 3600}, {true, 50, 1800}, {false, 90, 3600}, {true, 33, 2412}};
    for (const auto& c : kCoolDowns) EXPECT_EQ(CBattlePlayer::RescueCoolDownFor(c.bonusSet, c.bonus), c.frames) << c.bonus;
}

// The trophy depends on both parts of the key. Ids 54, 24 and 44 ask for trophies 38, 39 and 40,
// the ally kind of 54 counts like the enemy kind, and the arms kind of the same id asks for
// nothing.
TEST_F(BattlePlayersTest, DefeatsOfTheSpecialMonstersUnlockTheirTrophyUnlessAsArms) {
    CTrophyManager::Create();
    const struct {
        std::uint8_t kind;
        std::uint16_t id;
        std::int32_t trophy;
    } kDefeats[] = {{CUnitKey::kEnemyMonster, 54, 38}, {CUnitKey::kAllyMonster, 54, 38}, {CUnitKey::kEnemyMonster, 24, 39},
                    {CUnitKey::kEnemyMonster, 44, 40}, {CUnitKey::kArms, 54, -1},        {CUnitKey::kEnemyMonster, 55, -1}};
    std::uint16_t count = 0;
    for (const auto& c : kDefeats) {
        // Requests stay until they are cleared. Without this the trophy 38 asked for by the first
        // row would still be seen in the rows after it.
        CTrophyManager::GetInstance()->ClearRequests();
        // One unit slot serves every row. Its key is replaced before each defeat, so nothing but
        // kind and id differs between rows.
        CArmy& unit = m_world->GetArmy(100);
        unit.SetKey(CUnitKey::Make(c.id, c.kind));
        Player().CountDefeat(&unit);
        // The defeat count rises for each row, including the arms and id 55, which ask for no
        // trophy.
        EXPECT_EQ(Player().GetDefeatCount(), ++count);
        // All three trophies are looked at for each row, so a row also shows that the other two
        // were not asked for. A row with -1 matches none of 38 to 40 and expects no request.
        for (std::uint32_t trophy = 38; trophy <= 40; ++trophy)
            EXPECT_EQ(CTrophyManager::GetInstance()->IsRequested(trophy), static_cast<std::int32_t>(trophy) == c.trophy)
                << int(c.kind) << " " << c.id << " trophy " << trophy;
    }
    CTrophyManager::Destroy();
}

TEST_F(BattlePlayersTest, TheNearestPlayerIsFoundInXAndZ) {
    // Empties the seats prepared by the fixture, so that the search has no player to find and
    // answers -1.
    m_players->Term();
    EXPECT_EQ(m_players->FindNearestPlayer({0.0f, 0.0f, 0.0f, 1.0f}), -1);
    PlacePlayerUnit({1000.0f, 0.0f, 1000.0f, 1.0f});
    // The seats are filled again after Term. Seat 0 gets the unit at (1000, 1000); seat 1 gets
    // none and is searched at the origin.
    m_players->SetPlayer(0, 0, 316);
    m_players->SetPlayer(1, 1, 316);
    // Player 1 has no unit and stands at the origin.
    EXPECT_EQ(m_players->FindNearestPlayer({900.0f, 5000.0f, 900.0f, 1.0f}), 0);
    // From (100, 100) the origin is about 141 away and player 0's unit about 1273, so player 1
    // wins. From (900, 900) above, the same two distances are swapped and player 0 wins.
    EXPECT_EQ(m_players->FindNearestPlayer({100.0f, 0.0f, 100.0f, 1.0f}), 1);
}

// Directions are taken from the player's unit, and the present target's direction is the one
// turned from. The sign of the stick value picks the side, and a candidate on the player's own
// spot has no angle and drops out.
TEST_F(BattlePlayersTest, TheStickTurnsTheTargetToTheNearestAngleOnItsSide) {
    PlacePlayerUnit({1000.0f, 0.0f, 1000.0f, 1.0f});
    PlaceEnemy(100, 120, {1000.0f, 0.0f, 2000.0f, 1.0f}); // ahead (+z): the target
    PlaceEnemy(101, 120, {2000.0f, 0.0f, 1000.0f, 1.0f}); // +x
    PlaceEnemy(102, 120, {0.0f, 0.0f, 1000.0f, 1.0f});    // -x
    PlaceEnemy(103, 120, {1000.0f, 0.0f, 1000.0f, 1.0f}); // on the player's spot: no angle
    Player().LockTarget(100);
    // LockTarget also sets the lock bit. Clearing it leaves slot 100 as the target but not locked,
    // which is the state the stick turn starts from here. The same is done for slot 103 below.
    Player().SetStateBit(CBattlePlayer::kTargetLocked, false);
    // Seen from the target at +z, the enemy at +x lies 90 degrees to one side and the one at -x 90
    // degrees to the other. A positive value finds the first, a negative value the second.
    EXPECT_EQ(Player().FindTurnTarget(100), 101u);
    EXPECT_EQ(Player().FindTurnTarget(-100), 102u);

    // The turn needs the stick to come back inside its dead zone between two turns.
    Player().SelectNextTarget(100);
    EXPECT_EQ(Player().GetTargetSlot(), 101u);
    // The slot turned away from is remembered beside the new one.
    EXPECT_EQ(Player().GetPreviousTargetSlot(), 100u);
    // The stick is still held over, so this call must not turn again. Without that rule a held
    // stick would run through the targets, one per call.
    Player().SelectNextTarget(100);
    EXPECT_EQ(Player().GetTargetSlot(), 101u);
    // A value of 0 lies in the dead zone and makes the scan ready for the next turn.
    Player().SelectNextTarget(0);
    EXPECT_TRUE(Player().IsTargetScanReady());

    // A target on the player's own spot gives no direction: nothing changes.
    Player().LockTarget(103);
    Player().SetStateBit(CBattlePlayer::kTargetLocked, false);
    Player().SelectNextTarget(100);
    EXPECT_EQ(Player().GetTargetSlot(), 103u);
}

// The wipe-out is a request bit on the seat, carried out by the next Update of the players. That
// one call defeats the units of side 1, queues the stop and records result 0.
TEST_F(BattlePlayersTest, AWipeOutDefeatsSideOneStopsTheBattleAndRecordsResultZero) {
    PlacePlayerUnit();
    CArmy& a = PlaceEnemy(100, 120, {3000.0f, 0.0f, 3000.0f, 1.0f});
    CArmy& b = PlaceEnemy(101, 120, {3500.0f, 0.0f, 3000.0f, 1.0f});
    Player().SetStateBit(CBattlePlayer::kWipeOut, true);
    m_players->Update();
    EXPECT_FALSE(a.IsAlive());
    EXPECT_FALSE(b.IsAlive());
    // The defeats are credited to slot 0, the slot of the player's unit.
    EXPECT_EQ(a.GetKillerSlot(), 0u);
    EXPECT_EQ(m_env.GetResult(), 0);
    // The request is consumed in the same Update, so the next one does not carry it out again.
    EXPECT_FALSE(Player().TestStateBit(CBattlePlayer::kWipeOut));
    // The stop made during Update only queued bit 8, so the masks have to be applied before it can
    // be read.
    m_env.ApplyFlagMasks();
    EXPECT_TRUE(m_env.IsBattleFlagSet(8));
}

TEST_F(BattlePlayersTest, TheEndSequenceRecordsResultFiveAfterItsTimes) {
    CArmy& unit = PlacePlayerUnit();
    unit.SetActorId(4);
    (void)SetFrameStep(1);
    // Bit 39 starts the sequence. The players' Update then runs it on frame time, and the bit is
    // off again once the sequence is over.
    m_env.SetFlags(1ull << 39);
    // -1 means not seen yet. It keeps the first frame from being overwritten by later ones, and
    // makes the checks below fail if the event never comes.
    std::int32_t frame41 = -1;
    std::int32_t frameResult = -1;
    for (std::int32_t frame = 1; frame <= 200; ++frame) {
        m_players->Update();
        // Applied after each Update, as at the end of a frame, so a bit queued by the sequence is
        // seen in the same round of the loop.
        m_env.ApplyFlagMasks();
        if (frame41 < 0 && m_env.IsBattleFlagSet(41)) frame41 = frame;
        if (frameResult < 0 && m_env.HasResult()) frameResult = frame;
    }
    EXPECT_FALSE(m_env.IsBattleFlagSet(39));
    EXPECT_TRUE(m_env.IsBattleFlagSet(8) && m_env.IsBattleFlagSet(40) && m_env.IsBattleFlagSet(10));
    // 1.2 s and 2.2 s of sixtieths after the start step.
    EXPECT_NEAR(frame41, 73, 1);
    // 2.2 s are 132 sixtieths, and the step that starts the sequence makes 133; bit 41 comes
    // likewise at 72 + 1 = 73. The loop of 200 frames leaves room after both.
    EXPECT_NEAR(frameResult, 133, 1);
    EXPECT_EQ(m_env.GetResult(), 5);
}

// The first argument of MakeRewardForTest picks the field of the summary that a collected entry
// goes to: 0 money, 1 items, 2 experience, 3 weapons, 5 second currency, 9 recipes.
TEST_F(BattlePlayersTest, TheSummaryCapsItsSumsAndStacksItemsOfOneId) {
    const struct {
        const char* name;
        // Entries are summed first and limited afterwards: 600000 + 600000 gives 999999, 50 - 100
        // gives 0 and not -50, 9999990 + 20 gives 9999999, and a single 1200 of the second
        // currency gives 999.
        std::vector<CRewardItem> items;
        std::uint32_t money, experience, secondCurrency;
    } kCases[] = {
        {"money capped", {MakeRewardForTest(0, 0, 600000), MakeRewardForTest(0, 0, 600000)}, 999999, 0, 0},
        {"money floored", {MakeRewardForTest(0, 0, 50), MakeRewardForTest(0, 0, -100)}, 0, 0, 0},
        {"experience and currency", {MakeRewardForTest(2, 0, 9999990), MakeRewardForTest(2, 0, 20), MakeRewardForTest(5, 0, 1200)}, 0, 9999999, 999},
    };
    for (const auto& c : kCases) {
        // Empties the collected list, otherwise the entries of the case before would be summed in
        // as well.
        Player().Term();
        for (const CRewardItem& item : c.items) ASSERT_TRUE(Player().AddCollectedItem(item));
        auto summary = std::make_unique<SBattleResultSummary>();
        Player().BuildResultSummary(summary.get());
        EXPECT_EQ(summary->money, c.money) << c.name;
        EXPECT_EQ(summary->experienceItems, c.experience) << c.name;
        EXPECT_EQ(summary->secondCurrency, c.secondCurrency) << c.name;
    }
    Player().Term();
    // Three entries of id 7 become one: 60 + 30 + 20 = 110, limited to 99. The 11 left over do not
    // open a second entry, which is why items[1] is expected empty.
    for (const std::int32_t amount : {60, 30, 20}) ASSERT_TRUE(Player().AddCollectedItem(MakeRewardForTest(1, 7, amount)));
    ASSERT_TRUE(Player().AddCollectedItem(MakeRewardForTest(3, 12, 1)));
    ASSERT_TRUE(Player().AddCollectedItem(MakeRewardForTest(9, 40, 1)));
    ASSERT_TRUE(Player().AddCollectedItem(MakeRewardForTest(9, 3, 1)));
    auto summary = std::make_unique<SBattleResultSummary>();
    Player().BuildResultSummary(summary.get());
    EXPECT_EQ(summary->items[0].id, 7);
    EXPECT_EQ(summary->items[0].kind, CBagItem::kItem);
    EXPECT_EQ(summary->items[0].count, 99);
    EXPECT_EQ(summary->items[1].kind, CBagItem::kEmpty);
    EXPECT_EQ(summary->weapons[0].id, 12);
    EXPECT_EQ(summary->weapons[0].kind, CBagItem::kWeapon);
    // Recipes are listed in the order they were collected, 40 before 3, without sorting, and -1
    // marks the end.
    EXPECT_EQ(summary->recipes[0], 40);
    EXPECT_EQ(summary->recipes[1], 3);
    EXPECT_EQ(summary->recipes[2], -1);
}

// Commits a seat's gains into a save. The save has four joined characters of experience 0, three
// of them in the party, and 100 gold. A test picks the scenario's sharing rule with UseScenario
// and fills the seat with GiveExperience before it calls CommitToSaveData.
class BattleCommitTest : public BattlePlayersTest {
protected:
    void SetUp() override {
        // The base comes first because it makes the world, the environment and the seat; the save
        // is put in place after that.
        BattlePlayersTest::SetUp();
        CAllBtlSnFixData::Create();
        m_save = std::make_unique<CGameSaveData>();
        m_save->party.Reset();
        for (std::int16_t index = 0; index < 4; ++index) {
            m_save->characters[index].Reset(static_cast<std::uint16_t>(index));
            m_save->characters[index].joined = 1;
            m_save->characters[index].experience = 0;
        }
        // Characters 0..2 stand at party positions 0..2; character 3 joined but waits.
        for (std::int8_t p = 0; p < 3; ++p) m_save->party.positions[p] = p;
        // -1 marks a party position without a character, so character 3 has joined but has no
        // party slot to take experience from.
        m_save->party.positions[3] = -1;
        m_save->gold = 100;
        SetCurrentGameData(m_save.get());
    }
    void TearDown() override {
        // Only the bonus item test creates the item table. Destroying it here also covers the case
        // where a failed assertion ends that test early.
        CAllItemFixData::Destroy();
        CAllBtlSnFixData::Destroy();
        // The base takes the current save away from the game. It has to run while m_save still
        // exists, and the member is freed only with the fixture object.
        BattlePlayersTest::TearDown();
    }
    // Builds a record for scenario 1, turns it into bytes and reads it through the table's own
    // loader. A later call with the other value replaces the rule, which the experience test
    // relies on.
    void UseScenario(bool sharedExperience) {
        CBtlSnFixData scenario{};
        scenario.Reset();
        scenario.id = 1;
        scenario.type = 1;
        // With this set only character 0 takes its party slot's experience; every other character
        // gets half of the total.
        scenario.protagonistOnly = sharedExperience ? 1 : 0;
        ASSERT_TRUE(fixtures::ReadInto(*CAllBtlSnFixData::GetInstance(), fixtures::WriteRecord(scenario)));
    }
    // Party slots 0..2 hold units whose bonus 72 raises their share by 0, 100 and 200
    // percent: 100 experience gives 100, 200 and 300, and 100 in all; 250 gold of its
    // own in a combat scene.
    void GiveExperience() {
        // This unit carries no bonus 72 and stands in party slot 0, so its share is the plain 100.
        PlacePlayerUnit();
        m_world->SetPartyUnitSlot(0, 0);
        for (std::uint32_t p = 1; p < 3; ++p) {
            const CUnitKey key = CUnitKey::Make(static_cast<std::uint16_t>(3 + p), CUnitKey::kFamilyMember);
            AddType(key, 500).SetBonus(72, static_cast<std::int32_t>(100 * p));
            Place(p, key, 0);
            m_world->SetPartyUnitSlot(p, p);
        }
        Player().AddExperience(100, 0);
        Player().AddGold(250);
        // The helper checks its own sums, so a wrong share is reported here and not as a wrong
        // commit later.
        ASSERT_EQ(Player().GetPartyExperience(2), 300u);
        ASSERT_EQ(Player().GetTotalExperience(), 100u);
        ASSERT_EQ(Player().GetOwnGold(), 250);
    }

    std::unique_ptr<CGameSaveData> m_save;
};

TEST_F(BattleCommitTest, EachCharacterTakesItsPartySlotsExperienceOrHalfTheTotal) {
    const struct {
        bool shared;
        // The total is 100, so half of it is 50. Without sharing, characters 0 to 2 take their
        // slots' 100, 200 and 300 and the waiting character 3 takes 50. With sharing, characters 1
        // and 2 drop to 50 as well.
        std::uint32_t experience[4];
    } kCases[] = {{false, {100, 200, 300, 50}}, {true, {100, 50, 50, 50}}};
    // Called once for both rows: the commit reads the seat's sums without using them up, so the
    // second row commits the same amounts again.
    GiveExperience();
    for (const auto& c : kCases) {
        // The commit adds to what the save holds. Without these resets the second row would start
        // from the first row's experience and from 350 gold.
        for (std::int16_t index = 0; index < 4; ++index) m_save->characters[index].experience = 0;
        m_save->gold = 100;
        UseScenario(c.shared);
        m_env.SetBattleResult(0);
        Player().CommitToSaveData();
        for (std::int32_t index = 0; index < 4; ++index) {
            EXPECT_EQ(m_save->characters[index].experience, c.experience[index]) << c.shared << " character " << index;
            // Snapshot 1 belongs to scenario 1 and holds the values after the commit: the same
            // experience as the characters, and 100 + 250 = 350 gold.
            EXPECT_EQ(m_save->worldProgress.snapshots[1].experience[index], c.experience[index]);
        }
        EXPECT_EQ(m_save->gold, 350u);
        EXPECT_EQ(m_save->worldProgress.snapshots[1].gold, 350u);
        EXPECT_EQ(m_save->worldProgress.scenarioId, 1);
    }
}

// The result decides what is written. Experience, gold and the medals in the snapshot are
// committed for a lost battle too, while collected weapons and recipes are written only for a won
// one.
TEST_F(BattleCommitTest, ALostBattleCommitsExperienceAndGoldButNoItems) {
    UseScenario(false);
    GiveExperience();
    ASSERT_TRUE(Player().AddCollectedItem(MakeRewardForTest(3, 12, 1)));
    ASSERT_TRUE(Player().AddCollectedItem(MakeRewardForTest(9, 40, 1)));
    m_save->medals = 7;
    m_env.SetBattleResult(3);
    Player().CommitToSaveData();
    EXPECT_EQ(m_save->characters[0].experience, 100u);
    EXPECT_EQ(m_save->gold, 350u);
    EXPECT_EQ(m_save->worldProgress.items[0].kind, CBagItem::kEmpty);
    EXPECT_FALSE(m_save->worldProgress.TestBit(40));
    EXPECT_EQ(m_save->worldProgress.snapshots[1].medals, 7);

    // A won battle lists the weapon and marks the recipe.
    m_save->characters[0].experience = 0;
    // The fixture's environment already holds result 3 and would ignore a second code, so the win
    // needs an environment of its own. The setup is copied to stay in the same scenario.
    CBattleEnv won;
    won.SetScenarioSetupUnchecked(m_env.GetSetup());
    won.SetBattleResult(0);
    CBattleEnv::SetInstance(&won);
    Player().CommitToSaveData();
    EXPECT_EQ(m_save->worldProgress.items[0].kind, CBagItem::kWeapon);
    EXPECT_EQ(m_save->worldProgress.items[0].id, 12);
    // The recipe is kept as a bit under its own id, 40, while the weapon takes the first entry of
    // the item list.
    EXPECT_TRUE(m_save->worldProgress.TestBit(40));

    // The committed block is what a save image carries back.
    std::vector<std::uint8_t> image(CWorldProgress::kStoredSize);
    CArchive out;
    ASSERT_TRUE(out.Open(ArchiveMode::Write, static_cast<std::uint32_t>(image.size()), image.data()));
    m_save->worldProgress.Serialize(out);
    auto back = std::make_unique<CWorldProgress>();
    // Starts the copy from its reset state, so the values checked below can only come from the
    // image.
    back->Reset();
    CArchive in;
    ASSERT_TRUE(in.Open(ArchiveMode::Read, static_cast<std::uint32_t>(image.size()), image.data()));
    // The same Serialize call reads here and writes above; the mode the archive was opened with
    // decides the direction.
    back->Serialize(in);
    EXPECT_EQ(back->scenarioId, 1);
    // Compared with the source and not with fixed numbers, because the second commit was made on a
    // save that already held the first.
    EXPECT_EQ(back->snapshots[1].gold, m_save->worldProgress.snapshots[1].gold);
    EXPECT_EQ(back->snapshots[1].experience[2], m_save->worldProgress.snapshots[1].experience[2]);
    EXPECT_EQ(back->items[0].id, 12);
    EXPECT_TRUE(back->TestBit(40));
    CBattleEnv::SetInstance(&m_env);
}

// The bonus adds to the amount of a collected item and does not add a new entry. The item's rank
// picks the amount from the parameter words, and a rank above 4 gets nothing.
TEST_F(BattleCommitTest, TheBonusItemGrowsByItsRankOrIsRefusedAboveRankFour) {
    CAllItemFixData::Create();
    for (const std::uint8_t rank : {std::uint8_t{2}, std::uint8_t{5}}) {
        CItemFixData item{};
        item.Reset();
        // Item 10 is of rank 2 and item 11 of rank 5. Both must be in the table together, since
        // the cases below look up one after the other.
        item.id = static_cast<std::int16_t>(rank == 2 ? 10 : 11);
        item.bag = 0;
        item.rank = rank;
        ASSERT_TRUE(fixtures::ReadInto(*CAllItemFixData::GetInstance(), fixtures::WriteRecord(item), rank == 5));
    }
    LoadParameterWordsForTest({{{64, 16}, 5}, {{64, 19}, 9}});
    // The party's bonus 75 is the chance in percent: party slot 0's member carries 100.
    AddType(CUnitKey::Make(0, CUnitKey::kFamilyMember, 0), 500).SetBonus(75, 100);
    const struct {
        std::uint16_t id;
        bool granted;
        // Item 10 starts at 3 and gains the 5 of word (64, 16), giving 8. Item 11 keeps its 3; the
        // 9 of word (64, 19) is added to neither.
        std::int32_t amount;
    } kCases[] = {{10, true, 8}, {11, false, 3}};
    for (const auto& c : kCases) {
        // Leaves one collected item per case, so the grant can fall on nothing else and the item
        // is found at index 0.
        Player().Term();
        ASSERT_TRUE(Player().AddCollectedItem(MakeRewardForTest(1, c.id, 3)));
        m_env.SetBattleResult(0);
        EXPECT_EQ(Player().GrantBonusItem(), c.granted) << c.id;
        EXPECT_EQ(Player().GetCollectedItem(0)->amount, c.amount) << c.id;
    }
    // A lost battle gets no bonus item.
    CBattleEnv lost;
    // A separate environment again, because the result 0 recorded above cannot be replaced by 2.
    lost.SetScenarioSetupUnchecked(m_env.GetSetup());
    lost.SetBattleResult(2);
    CBattleEnv::SetInstance(&lost);
    EXPECT_FALSE(Player().GrantBonusItem());
    CBattleEnv::SetInstance(&m_env);
}

// The control holds a single pending id. Request overwrites it, and Update hands it out and
// empties it, so a request is played once.
TEST(BattleMusic, TheLastRequestOfAStepWinsAndIdsOf100OrMoreAreIgnored) {
    CBattleMusicControl music;
    music.Request(12);
    music.Request(34);
    EXPECT_EQ(music.Update(), 34u);
    EXPECT_EQ(music.GetPendingMusic(), CBattleMusicControl::kNoMusic);
    EXPECT_EQ(music.Update(), CBattleMusicControl::kNoMusic);
    // An id of 100 is dropped before it is stored, so the next Update has nothing to hand out.
    music.Request(100);
    EXPECT_EQ(music.Update(), CBattleMusicControl::kNoMusic);
    // Leaves 0 pending, and the next Update returns it as it would a requested id.
    EXPECT_EQ(music.ClearToZero(), 0u);
    EXPECT_EQ(music.Update(), 0u);
    // A mode of 3 is not taken and the call answers 0, while 2 is taken and answered as 2.
    EXPECT_EQ(music.SetMode(3), 0u);
    EXPECT_EQ(music.SetMode(2), 2u);
    EXPECT_FALSE(music.IsMode1());
    CBattleMusicControl::SRecord saved;
    saved.musicId = 61;
    saved.mode = 1;
    // Loading restores mode and pending id together; the id then waits for the next Update like a
    // fresh request.
    music.Load(&saved);
    EXPECT_TRUE(music.IsMode1());
    EXPECT_EQ(music.GetPendingMusic(), 61u);
}

} // namespace

namespace {

// Control of the party is kept in three places: the unit-type table, the world and the player's
// seat. A switch is first requested and then carried out by AutoSwitchParty, and the tests check
// that all three change together or not at all.
class PartySwitchTest : public BattlePlayersTest {
protected:
    // Party members in slots 0 and 1 (party slots 0 and 1), player 0 controlling the
    // first; a combat scene that lets the party switch.
    void MakeParty(std::uint32_t members) {
        for (std::uint32_t m = 0; m < members; ++m) {
            const CUnitKey key = CUnitKey::Make(static_cast<std::uint16_t>(3 + m), CUnitKey::kFamilyMember, static_cast<std::uint8_t>(m));
            AddType(key, 500);
            // Members stand 500 apart, member 0 at x 1000 and member 1 at x 1500, so a changed
            // place can be told from the old one.
            Place(m, key, 0, {1000.0f + 500.0f * static_cast<float>(m), 0.0f, 1000.0f, 1.0f});
            m_world->SetPartyUnitSlot(m, m);
        }
        CUnitTypeManager::GetInstance()->SetControlledPartySlot(0, 0);
        m_players->SetSideIndex(0, 0);
        // 536 is the slot number used here for no unit.
        m_players->SetPlayerArmies(0, 0, 536);
    }
};

TEST_F(PartySwitchTest, ASwitchMovesControlAndPlaceToTheNextMember) {
    MakeParty(2);
    // A direction other than the default, so that its hand-over to the next member can be seen.
    m_world->GetArmy(0).SetDirection(1.5f);
    EXPECT_EQ(m_world->FindNextSwitchablePartyMember(), 1);
    // The request only marks the switch as pending; control, place and direction change in
    // AutoSwitchParty.
    ASSERT_TRUE(m_world->RequestPartySwitch(0, 1, 0));
    m_world->AutoSwitchParty();
    EXPECT_FALSE(m_world->IsPartySwitchPending());
    EXPECT_EQ(CUnitTypeManager::GetInstance()->GetControlledPartySlot(0), 1);
    EXPECT_EQ(m_world->GetControlledUnitSlot(), 1u);
    EXPECT_EQ(Player().GetUnitSlot(), 1u);
    // Member 1 was placed at x 1500 and now stands at 1000, where the member it replaces stood.
    EXPECT_EQ(m_world->GetArmy(1).GetPosition().x, 1000.0f);
    EXPECT_EQ(m_world->GetArmy(1).GetDirection(), 1.5f);
    // The member had no actor: the change-unit control gave it one for the player.
    EXPECT_LT(m_players->GetPlayerUnitId(0), 316u);
}

// The AI follows the hand-over: the old unit's pending skill request goes and the two
// units' attacker allowances change hands.
TEST_F(PartySwitchTest, TheAIFollowsTheControlToTheNextMember) {
    MakeParty(2);
    CAlgArmy& from = *m_ai->GetArmy(0);
    CAlgArmy& to = *m_ai->GetArmy(1);
    // Two different values, so that an exchange can be told from a copy in one direction.
    from.m_maxAttackers = 5;
    to.m_maxAttackers = 2;
    from.MarkFlag(38);
    ASSERT_TRUE(m_world->RequestPartySwitch(0, 1, 0));
    m_world->AutoSwitchParty();
    ASSERT_FALSE(m_world->IsPartySwitchPending());
    // The flag belongs to the unit the player leaves; a skill request still pending there must not
    // run after the switch.
    EXPECT_FALSE(from.HasFlag(38));
    EXPECT_EQ(from.m_maxAttackers, 2u);
    EXPECT_EQ(to.m_maxAttackers, 5u);
}

// A gauge use counts up to 999, ends the unit's idling (its idle counter A and flag 31)
// and, for the player's own unit only, asks for the gauge trophy.
TEST_F(PartySwitchTest, AGaugeUseCountsToItsCapAndTheControlledUnitsAsksForItsTrophy) {
    MakeParty(2);
    CTrophyManager::Create();
    CArmy& player = m_world->GetArmy(0);
    CArmy& member = m_world->GetArmy(1);
    ASSERT_TRUE(player.IsPlayerControlled());
    ASSERT_FALSE(member.IsPlayerControlled());
    member.StartIdleCounterB();
    // One below the cap, so that the first use reaches 999 and the second shows that it goes no
    // further.
    member.SetActivationCount(998);
    member.CountGaugeActivation();
    EXPECT_EQ(member.GetActivationCount(), 999u);
    EXPECT_EQ(member.GetFlags() & (1ull << 31), 0u);
    EXPECT_EQ(member.GetIdleCounter(0), 0u);
    member.CountGaugeActivation();
    EXPECT_EQ(member.GetActivationCount(), 999u) << "the count stops at 999";
    // Checked after two uses by the member. The player's own use below is then the only possible
    // source of the request.
    EXPECT_FALSE(CTrophyManager::GetInstance()->IsRequested(35)) << "a unit the player does not control";
    player.CountGaugeActivation();
    EXPECT_EQ(player.GetActivationCount(), 1u);
    EXPECT_TRUE(CTrophyManager::GetInstance()->IsRequested(35));
    CTrophyManager::Destroy();
}

// The party falls: the first member down hands player 0's control to the one that still
// stands and the battle goes on; the last one down loses it (result 1, recorded here
// where no paragraph manager takes the end).
TEST_F(PartySwitchTest, TheLastPartyMemberDownLosesTheBattle) {
    MakeParty(2);
    // The death itself asks for the switch; no RequestPartySwitch is needed. Control still moves
    // only when AutoSwitchParty runs.
    m_world->GetArmy(0).StartDeath();
    EXPECT_FALSE(m_env.HasResult()) << "a member still stands";
    EXPECT_TRUE(m_world->IsPartySwitchPending());
    m_world->AutoSwitchParty();
    EXPECT_EQ(m_world->GetControlledUnitSlot(), 1u);
    // No member is left to switch to, so this death records result 1 directly.
    m_world->GetArmy(1).StartDeath();
    EXPECT_EQ(m_env.GetResult(), 1) << "the fallen party's battle is lost";
}

// The pad reads for the actor of the party slot its player controls: a battle whose
// players were never given a slot of their own asks the unit-type table, and follows
// the party's switch.
TEST_F(PartySwitchTest, ThePlayerControlsThePartySlotTheUnitTypeTableNames) {
    MakeParty(2);
    EXPECT_EQ(m_players->GetControllingPlayer(0), 0);
    EXPECT_EQ(m_players->GetControllingPlayer(1), -1);
    // A seat without a slot of its own must not be matched to an actor without a party slot,
    // although neither has one.
    EXPECT_EQ(m_players->GetControllingPlayer(CPlayerManager::kNoPartySlot), -1);
    ASSERT_TRUE(m_world->RequestPartySwitch(0, 1, 0));
    m_world->AutoSwitchParty();
    EXPECT_EQ(m_players->GetControllingPlayer(0), -1);
    EXPECT_EQ(m_players->GetControllingPlayer(1), 0);
    // A slot given to the player's record wins over the table.
    m_players->SetPlayer(0, 0, 316);
    // After the switch the table names slot 1, yet the slot 0 just written to the seat decides.
    EXPECT_EQ(m_players->GetControllingPlayer(0), 0);
    EXPECT_EQ(m_players->GetControllingPlayer(1), -1);
}

TEST_F(PartySwitchTest, AFailedSwitchStaysPendingAndOneMemberCannotSwitch) {
    MakeParty(2);
    ASSERT_TRUE(m_world->RequestPartySwitch(0, 1, 0));
    // The request was accepted while the member still stood, so AutoSwitchParty has to test the
    // member again when it carries the switch out.
    m_world->GetArmy(1).SetFlags(1ull << 3); // defeated after the request
    // Several tries, because a failed one must neither drop the request nor move control half way:
    // table and seat still name slot 0.
    for (int step = 0; step < 3; ++step) m_world->AutoSwitchParty();
    EXPECT_TRUE(m_world->IsPartySwitchPending());
    EXPECT_EQ(CUnitTypeManager::GetInstance()->GetControlledPartySlot(0), 0);
    EXPECT_EQ(Player().GetUnitSlot(), 0u);
    // Clears the pending request first, so the refusal below comes from the missing member and not
    // from a switch already waiting.
    m_world->ClearPartySwitch();
    // Takes member 1 out of party slot 1. With one member left there is nobody to switch to and
    // the request is refused.
    m_world->SetPartyUnitSlot(1, 536);
    EXPECT_FALSE(m_world->CanRequestPartySwitch());
    EXPECT_FALSE(m_world->RequestPartySwitch(0, 1, 0));
}

// Runs generator 0 in steps of a sixtieth. The parameter words are loaded in SetUp because the
// generator's own Setup derives the trap's box from them.
class BulletGeneratorTest : public BattlePlayersTest {
protected:
    void SetUp() override {
        BattlePlayersTest::SetUp();
        // Reload 2 s; a box 200 wide, 200 high and 1000 deep; bombardment interval 0.
        LoadParameterWordsForTest({{{61, 22}, 2}, {{61, 23}, 200}, {{61, 24}, 200}, {{61, 25}, 1000}, {{61, 26}, 0}});
        (void)SetFrameStep(1);
    }
    CBulletGenerator& Generator() { return *m_world->GetBulletGenerator(0); }
};

// A trap fires in the same step in which it finds a unit in its box, then waits for its reload
// time. At angle 0 it faces +z, so the box begins at the trap and reaches forward.
TEST_F(BulletGeneratorTest, ATrapFiresOnAUnitInItsBoxInFrontOfIt) {
    ASSERT_TRUE(Generator().Setup(CBulletGenerator::kTrap, {5000.0f, 0.0f, 5000.0f, 1.0f}, 0.0f));
    // Half of the width 200 lies on each side: 5000 - 100 = 4900. In z the box runs from the
    // trap's 5000 to 5000 + 1000 = 6000.
    EXPECT_EQ(Generator().GetBoxMinimum().x, 4900.0f);
    EXPECT_EQ(Generator().GetBoxMinimum().z, 5000.0f);
    EXPECT_EQ(Generator().GetBoxMaximum().z, 6000.0f);
    CArmy& behind = PlaceEnemy(100, 120, {5000.0f, 0.0f, 4500.0f, 1.0f});
    Generator().Update(1.0f / 60.0f);
    EXPECT_EQ(Generator().GetShotCount(), 0u);
    // Bounds are inside; a unit cleared from the records never triggers it.
    CArmy& edge = PlaceEnemy(101, 120, {5100.0f, 0.0f, 6000.0f, 1.0f});
    // The unit stands exactly on a corner of the box. Bit 6 marks it as cleared from the records,
    // which alone keeps the trap quiet until the bit is taken away.
    edge.SetFlags(1ull << 6);
    Generator().Update(1.0f / 60.0f);
    EXPECT_EQ(Generator().GetShotCount(), 0u);
    edge.ClearFlags(1ull << 6);
    Generator().Update(1.0f / 60.0f);
    EXPECT_EQ(Generator().GetShotCount(), 1u);
    EXPECT_EQ(Generator().GetState(), CBulletGenerator::kWaiting);
    // It reloads for 2 s before it fires again.
    for (int step = 0; step < 110; ++step) Generator().Update(1.0f / 60.0f);
    EXPECT_EQ(Generator().GetShotCount(), 1u);
    // 130 steps in all are about 2.17 s. The reload is over and the unit is still in the box, so
    // the second shot falls, and there is no time for a third.
    for (int step = 0; step < 20; ++step) Generator().Update(1.0f / 60.0f);
    EXPECT_EQ(Generator().GetShotCount(), 2u);
    (void)behind;
}

TEST_F(BulletGeneratorTest, AZeroIntervalBombardmentFiresEverySecondStepUntilStopped) {
    ASSERT_TRUE(Generator().Setup(CBulletGenerator::kBombardment, {5000.0f, 0.0f, 5000.0f, 1.0f}, 0.0f));
    std::vector<std::uint32_t> shots;
    for (int step = 0; step < 6; ++step) {
        Generator().Update(1.0f / 60.0f);
        shots.push_back(Generator().GetShotCount());
    }
    // One step ends the wait and arms the generator, the next one fires, so with interval 0 a shot
    // falls on steps 2, 4 and 6.
    EXPECT_EQ(shots, (std::vector<std::uint32_t>{0, 1, 1, 2, 2, 3}));
    Generator().Update(1.0f / 60.0f); // armed again
    // The seventh step armed the generator. Stopping it now has to discard that shot, so the count
    // stays at 3.
    Generator().Stop();
    EXPECT_EQ(Generator().GetState(), CBulletGenerator::kIdle);
    for (int step = 0; step < 6; ++step) Generator().Update(1.0f / 60.0f);
    EXPECT_EQ(Generator().GetShotCount(), 3u);
    // Stopped while waiting: its timer never runs out into a shot.
    ASSERT_TRUE(Generator().Setup(CBulletGenerator::kBombardment, {5000.0f, 0.0f, 5000.0f, 1.0f}, 0.0f));
    Generator().Stop();
    for (int step = 0; step < 6; ++step) Generator().Update(1.0f / 60.0f);
    // Setting the generator up again did not reset its shot count, so 3 still means that no shot
    // was added.
    EXPECT_EQ(Generator().GetShotCount(), 3u);
}

TEST_F(BulletGeneratorTest, AFrozenBattleStepsOnlyItsFrameCounter) {
    ASSERT_TRUE(Generator().Setup(CBulletGenerator::kBombardment, {5000.0f, 0.0f, 5000.0f, 1.0f}, 0.0f));
    m_world->GetMusicControl().Request(12);
    // Bit 51 freezes the battle: the world's Update then raises its frame counter and leaves the
    // generators and the music control alone.
    m_env.SetFlags(1ull << 51);
    const std::uint32_t frames = m_world->GetFrameCounter();
    for (int step = 0; step < 4; ++step) m_world->Update();
    EXPECT_EQ(m_world->GetFrameCounter(), frames + 4);
    EXPECT_EQ(Generator().GetShotCount(), 0u);
    // The request made before the freeze is kept and is taken only when the battle runs again.
    EXPECT_EQ(m_world->GetMusicControl().GetPendingMusic(), 12u);
    m_env.SetFlags(0);
    // Two steps are needed, one to arm and one to fire. The same steps take the pending music.
    m_world->Update();
    m_world->Update();
    EXPECT_EQ(Generator().GetShotCount(), 1u);
    EXPECT_EQ(m_world->GetMusicControl().GetPendingMusic(), CBattleMusicControl::kNoMusic);
}

} // namespace

namespace {

// Tests the seat's ally roster and command palette. Both read their limits from the save when the
// seat is prepared, and the base prepared it before this save was set, so each test changes the
// save and then calls Prepare again.
class AllyRosterTest : public BattlePlayersTest {
protected:
    void SetUp() override {
        BattlePlayersTest::SetUp();
        CAllAllyMonsterData::Create();
        m_save = std::make_unique<CGameSaveData>();
        SetCurrentGameData(m_save.get());
    }
    void TearDown() override {
        CAllAllyMonsterData::Destroy();
        BattlePlayersTest::TearDown();
    }
    // An allied monster of the class and cost, with a unit type to be called with.
    void AddAllyRecord(std::int16_t id, std::int8_t allyClass, std::uint8_t cost) {
        CAllyMonsterData record{};
        record.Reset();
        record.id = id;
        // The class decides what a call does to the roster entry: class 0 leaves the list, class 2
        // stays in it.
        record.category = allyClass;
        // The cost that is counted against the roster's capacity.
        record.byte27 = cost;
        ASSERT_TRUE(fixtures::ReadInto(*CAllAllyMonsterData::GetInstance(), fixtures::WriteRecord(record), true));
        AddType(CUnitKey::Make(static_cast<std::uint16_t>(id), CUnitKey::kAllyMonster), 200);
    }
    CAllyRoster& Roster() { return Player().GetAllyRoster(); }

    std::unique_ptr<CGameSaveData> m_save;
};

// The capacity limits the sum of the costs, not the number of allies. With 3 to spend, 1 + 1 + 2 =
// 4 is refused and 1 + 1 + 1 = 3 just fits.
TEST_F(AllyRosterTest, TheCapacityIsABudgetOfCosts) {
    m_save->upgradeValue = 3;
    Player().Prepare(0);
    AddAllyRecord(10, 0, 1);
    AddAllyRecord(11, 0, 2);
    EXPECT_TRUE(Player().AddAlly(10, 0));
    EXPECT_TRUE(Player().AddAlly(10, 1));
    EXPECT_FALSE(Player().AddAlly(11, 0)); // 1 + 1 + 2 is past 3
    EXPECT_TRUE(Player().AddAlly(10, 2));
    EXPECT_EQ(Roster().GetTotalCost(), 3u);
    EXPECT_FALSE(Player().AddAlly(200, 0)); // no such monster
    // The current is the last ally added, at index 2. Refused additions do not move it.
    EXPECT_EQ(Roster().GetCurrent(), 2);
}

TEST_F(AllyRosterTest, ACalledAllyOfClassZeroLeavesTheListAndOfClassTwoStays) {
    m_save->upgradeValue = 10;
    Player().Prepare(0);
    PlacePlayerUnit();
    AddAllyRecord(10, 0, 1);
    AddAllyRecord(12, 2, 1);
    ASSERT_TRUE(Player().AddAlly(12, 0));
    ASSERT_TRUE(Player().AddAlly(10, 0));
    ASSERT_TRUE(Player().AddAlly(12, 1));
    // The current is the last added, a class 2 ally: it stays, called, and the current
    // moves on to the next entry that can still be called (wrapping to index 0).
    ASSERT_TRUE(Player().CallAlly(0));
    ASSERT_EQ(Roster().GetCount(), 3u);
    EXPECT_EQ(Roster().GetEntry(2)->state, CAllyEntry::kCalled);
    EXPECT_LT(Roster().GetEntry(2)->unitSlot, 536u);
    EXPECT_EQ(Roster().GetCurrent(), 0);
    // A successful call is counted in the seat's statistics.
    EXPECT_EQ(Player().GetStatistics().value40, 1u);
    // A class 0 ally joins the field and leaves the roster.
    Roster().SetCurrent(1);
    ASSERT_TRUE(Player().CallAlly(0));
    // The entry at index 1 is gone and the one behind it moved down, so monster 12 from index 2 is
    // now found at index 1.
    EXPECT_EQ(Roster().GetCount(), 2u);
    EXPECT_EQ(Roster().GetEntry(1)->monsterId, 12u);
    EXPECT_EQ(Roster().GetCurrent(), 1);
}

// A release must be asked for twice: the first request only marks the entry, the second starts a
// release of a quarter of a second. At its end the entry leaves the roster and its unit is
// defeated.
TEST_F(AllyRosterTest, AReleaseTakesTwoRequestsAndEndsTheUnitAQuarterSecondLater) {
    m_save->upgradeValue = 10;
    Player().Prepare(0);
    PlacePlayerUnit();
    AddAllyRecord(12, 2, 1);
    ASSERT_TRUE(Player().AddAlly(12, 0));
    ASSERT_TRUE(Player().CallAlly(0));
    // Kept before the release, because the entry that holds the slot no longer exists when the
    // unit is checked at the end.
    const std::uint32_t unit = Roster().GetEntry(0)->unitSlot;
    ASSERT_LT(unit, 536u);
    EXPECT_FALSE(Roster().StartRelease(0)); // the mark only
    EXPECT_EQ(Roster().GetEntry(0)->mark, 1);
    // The mark outlasts these 2 s, so the second request still counts as the confirmation.
    Roster().Update(2.0f);
    EXPECT_TRUE(Roster().StartRelease(0));
    EXPECT_EQ(Roster().GetEntry(0)->state, CAllyEntry::kReleasing);
    Roster().Update(0.2f);
    EXPECT_EQ(Roster().GetCount(), 1u);
    // 0.2 of 0.25 s gives 0.8. The next 0.1 s brings the sum to 0.3, past the end, and the entry
    // is removed.
    EXPECT_NEAR(Roster().GetEntry(0)->GetReleaseProgress(), 0.8f, 1e-5f);
    Roster().Update(0.1f);
    EXPECT_EQ(Roster().GetCount(), 0u);
    // No entry is left, so there is no current one either.
    EXPECT_EQ(Roster().GetCurrent(), -1);
    EXPECT_FALSE(m_world->GetArmy(unit).IsAlive());
}

// Ready slots are sorted by command with the empty ones, -1, at the end, but only while no slot is
// timed. Using a slot takes two StartTimedSlot calls, after which it stays timed for a second.
TEST_F(AllyRosterTest, ThePaletteReordersReadySlotsAndConsumesItsCommands) {
    m_save->slotCount = 3;
    m_save->slotList[0] = 5;
    m_save->slotList[1] = -1;
    m_save->slotList[2] = 2;
    Player().Prepare(0);
    CCommandPalette& palette = Player().GetCommandPalette();
    ASSERT_EQ(palette.GetCount(), 3u);
    EXPECT_EQ(palette.GetCurrent(), -1);
    // No time passes; the call only sorts {5, -1, 2} into {2, 5, -1}.
    palette.Update(0.0f);
    EXPECT_EQ(palette.GetSlot(0)->command, 2);
    EXPECT_EQ(palette.GetSlot(1)->command, 5);
    EXPECT_EQ(palette.GetSlot(2)->command, -1);
    EXPECT_FALSE(palette.AddCommand(7)); // the saved count is its capacity

    // A use with consume 0 keeps the command after its second of timed state; with
    // consume 1 the slot comes back empty. No reorder while a slot is timed.
    // Slot 0 (command 2) is used while slot 1 takes command 1; once the timed state
    // ends the ready slots are sorted: {2, 1, -1} -> {1, 2, -1}, or {-1, 1, -1} ->
    // {1, -1, -1} when the use consumed the command.
    const struct {
        bool consume;
        std::int32_t first, second;
    } kUses[] = {{false, 1, 2}, {true, 1, -1}};
    for (const auto& c : kUses) {
        palette.SetCurrent(0);
        ASSERT_TRUE(palette.UseCurrent(0, c.consume));
        // As with an ally's release, the first call only prepares and answers false, and the
        // second one starts the timed state.
        EXPECT_FALSE(palette.StartTimedSlot(0));
        EXPECT_TRUE(palette.StartTimedSlot(0));
        // Puts command 1 behind the timed slot 0. Sorting would move it to the front, so its place
        // shows whether the sort was held back.
        ASSERT_TRUE(palette.SetSlotCommand(1, 1));
        palette.Update(0.5f);
        EXPECT_EQ(palette.GetSlot(0)->state, CCommandSlot::kTimed);
        EXPECT_EQ(palette.GetSlot(1)->command, 1); // not reordered yet
        // 0.5 + 0.6 = 1.1 s is past the second. The slot becomes ready and the sort runs in this
        // same Update.
        palette.Update(0.6f);
        EXPECT_EQ(palette.GetSlot(0)->state, CCommandSlot::kReady) << c.consume;
        EXPECT_EQ(palette.GetSlot(0)->command, c.first) << c.consume;
        EXPECT_EQ(palette.GetSlot(1)->command, c.second) << c.consume;
        // Brings command 2 back to slot 0 for the next round: {1, 2, -1} becomes {2, 2, -1}, and
        // slot 1 is overwritten when that round sets its command.
        ASSERT_TRUE(palette.SetSlotCommand(0, 2));
        palette.Update(0.0f);
    }

    // A saved count of 0 leaves no capacity.
    m_save->slotCount = 0;
    // Capacity is read while the seat is prepared, so changing the saved count has no effect
    // before this call.
    Player().Prepare(0);
    EXPECT_EQ(Player().GetCommandPalette().GetCapacity(), 0u);
    EXPECT_FALSE(Player().GetCommandPalette().AddCommand(1));
}

} // namespace

namespace {

// Stage 4 makes words5588[4] the word in which activated stones are saved, one bit for each stone
// index. Tests change that word or the scenario setup before the stone event they look at.
class FieldMarkerTest : public BattlePlayersTest {
protected:
    void SetUp() override {
        BattlePlayersTest::SetUp();
        m_world->SetStateWord(1);
        S_BATTLE_SCENARIO_SETUP setup = m_env.GetSetup();
        setup.stageId = 4;
        m_env.SetScenarioSetupUnchecked(setup);
        m_save = std::make_unique<CGameSaveData>();
        m_save->words5588[4] = 0;
        SetCurrentGameData(m_save.get());
    }
    CStoneMarker& Stone(std::uint32_t i) { return *m_world->GetStoneMarker(i); }
    std::unique_ptr<CGameSaveData> m_save;
};

// Contact time grows by the frame step on each touch and activates the stone at 180 sixtieths. A
// step of 3 needs 60 touches and a step of 1 needs 180, so the time stays three seconds at either
// rate.
TEST_F(FieldMarkerTest, AStoneActivatesAfterThreeSecondsOfContactByFrameStep) {
    const struct {
        std::uint32_t step;
        std::uint32_t touches;
    } kSteps[] = {{3, 60}, {1, 180}};
    for (const auto& c : kSteps) {
        // The second round uses the same stone, so its state and contact time must go back to the
        // start.
        Stone(2).Reset();
        ASSERT_TRUE(Stone(2).Place(2, {3000.0f, 0.0f, 3000.0f, 1.0f}, 0.0f, 0));
        // Counts the touches that did not activate the stone; the one that did is added in the
        // check below. The limit of 1000 ends the loop if activation never comes.
        std::uint32_t touches = 0;
        while (!Stone(2).TouchByUnit(c.step) && touches < 1000) ++touches;
        EXPECT_EQ(touches + 1, c.touches) << c.step;
        EXPECT_EQ(Stone(2).state, CStoneMarker::kActivated);
        EXPECT_EQ(Stone(2).contactTime, 180u);
    }
    // The activation is kept for the stage and counts once per change of state.
    EXPECT_EQ(m_save->words5588[4], 1u << 2);
    EXPECT_EQ(Player().GetStoneFlag(2), 1);
    // Both rounds activated the stone, and the Reset between them did not take the first one back,
    // so the count is 2. Leaving the activated state lowers it by one.
    EXPECT_EQ(m_world->GetStoneMarkerCounts().activated, 2u);
    Stone(2).SetState(CStoneMarker::kOff);
    EXPECT_EQ(m_world->GetStoneMarkerCounts().activated, 1u);
}

// A stone reacts only to changes of its own area. When the area opens, the saved bit makes it
// activated instead of merely available; scenario 69 ignores the bit.
TEST_F(FieldMarkerTest, ASavedStoneIsActivatedByItsAreaButNotInScenario69) {
    m_save->words5588[4] = 1u << 5;
    ASSERT_TRUE(Stone(5).Place(5, {3000.0f, 0.0f, 3000.0f, 1.0f}, 0.0f, 7));
    // Starts from a known state, so that the event for area 6 can be seen to change nothing.
    Stone(5).SetState(CStoneMarker::kOff);
    Stone(5).OnAreaChanged(6, true); // another area
    EXPECT_EQ(Stone(5).state, CStoneMarker::kOff);
    Stone(5).OnAreaChanged(7, true);
    EXPECT_EQ(Stone(5).state, CStoneMarker::kActivated);
    Stone(5).OnAreaChanged(7, false);
    EXPECT_EQ(Stone(5).state, CStoneMarker::kOff);
    S_BATTLE_SCENARIO_SETUP setup = m_env.GetSetup();
    setup.scenarioId = 69;
    m_env.SetScenarioSetupUnchecked(setup);
    // Bit 5 is still saved, yet the stone becomes only available in this scenario.
    Stone(5).OnAreaChanged(7, true);
    EXPECT_EQ(Stone(5).state, CStoneMarker::kAvailable);
}

TEST_F(FieldMarkerTest, OneStoneFollowsTheGroundPerFrame) {
    // Placed 50 above the ground, so that the correction can be seen when it comes.
    ASSERT_TRUE(Stone(3).Place(3, {3000.0f, 50.0f, 3000.0f, 1.0f}, 0.0f, 0));
    // Frame 2 is the turn of stone 2, so stone 3 keeps its height. A stone is brought to the
    // ground on one frame in 32.
    Stone(3).Update(2);
    EXPECT_EQ(Stone(3).position.y, 50.0f);
    Stone(3).Update(35); // 35 mod 32 = 3; the ground is at 0 without a stage
    EXPECT_EQ(Stone(3).position.y, 0.0f);
}

// The two distances differ on purpose: a unit enters within 200 of the gate and is free again only
// beyond 250 from the exit. Until then its warp point keeps the gate's index and holds it back
// from another warp.
TEST_F(FieldMarkerTest, AGateWarpsAUnitWithin200UnitsAndOnlyAgainPast250FromTheExit) {
    ASSERT_TRUE(m_world->PlaceWarpGate(0, {10000.0f, 0.0f, 10000.0f, 1.0f}, {20000.0f, 0.0f, 20000.0f, 1.0f}, 0.5f, 0));
    CWarpGate& gate = *m_world->GetWarpGate(0);
    EXPECT_EQ(gate.enabled, 0);
    // A placed gate starts disabled and is enabled when its own area opens.
    gate.OnAreaChanged(gate.area, true);
    ASSERT_EQ(gate.enabled, 1);
    // 201 away from the gate, one unit too far, so neither position nor warp point changes.
    CArmy& unit = PlaceEnemy(100, 120, {10201.0f, 0.0f, 10000.0f, 1.0f});
    CheckWarpGatesForUnit(100);
    EXPECT_EQ(unit.GetPosition().x, 10201.0f);
    EXPECT_EQ(unit.GetWarpPoint(), -1);
    // Exactly 200 away, which still counts as within reach.
    unit.ApplyMove({10200.0f, 0.0f, 10000.0f, 1.0f});
    CheckWarpGatesForUnit(100);
    EXPECT_EQ(unit.GetPosition().x, 20000.0f);
    EXPECT_EQ(unit.GetWarpPoint(), 0);
    // Within 250 of the exit the warp holds; past it the unit may warp again.
    unit.ApplyMove({20250.0f, 0.0f, 20000.0f, 1.0f});
    CheckWarpGatesForUnit(100);
    EXPECT_EQ(unit.GetWarpPoint(), 0);
    // 251 from the exit: the warp point goes back to -1, while at exactly 250 it was still held.
    unit.ApplyMove({20251.0f, 0.0f, 20000.0f, 1.0f});
    CheckWarpGatesForUnit(100);
    EXPECT_EQ(unit.GetWarpPoint(), -1);
}

} // namespace

namespace {

using BattleAreasTest = BattlePlayersTest;

TEST_F(BattleAreasTest, CellListsPastThePoolGetWhatIsLeftAndNoMore) {
    // The tables are returned by value but refer to the world's own data: writes through this copy
    // reach the world, and what the world changes later is read through it too.
    SFieldTables field = m_world->GetFieldTables();
    // Each of the 128 x 128 cells names two areas, so 32768 entries are asked for, more than the
    // pool holds.
    for (std::uint32_t i = 0; i < field::kCells * field::kCells; ++i) {
        field.cells[i].bytes[0] = 0;
        field.cells[i].bytes[1] = 1;
    }
    field.areas[1].state = 5;
    m_world->BuildAreaCellLists();
    // Every cell lists twice: area 0 takes 16384 entries, area 1 the 3276 left.
    EXPECT_EQ(m_world->GetAreaCellCount(0), 16384u);
    // The pool holds 19660 entries: 16384 go to area 0 and 3276 are left. Area 1's list is cut
    // there and does not write past the end.
    EXPECT_EQ(m_world->GetAreaCellCount(1), 3276u);
    // In row order the last listed cell of area 1 is its 3276th: row 25, column 75.
    EXPECT_EQ(field.areas[1].entries[3275], 25u * 128u + 75u);
    // The lists lie one behind the other in the same pool, so area 1 starts where area 0 ends.
    EXPECT_EQ(field.areas[0].entries + 16384, field.areas[1].entries);
    EXPECT_TRUE((GetBattleEnvFlags() >> 50 & 1u) != 0);
}

// The grid normally covers the whole field, 32 x 32 cells of 2000 units. Once an area of kind 1 is
// present it covers only that area's bounds and its cells are numbered from the corner of those
// bounds.
TEST_F(BattleAreasTest, TheUnitGridBoundsTheHeldFieldOrKeepsTheWholeOne) {
    SFieldTables field = m_world->GetFieldTables();
    field.areas[0].kind = 0;
    PlaceEnemy(100, 120, {21000.0f, 0.0f, 4500.0f, 1.0f});
    PlaceEnemy(101, 120, {60000.0f, 0.0f, 60000.0f, 1.0f});
    m_world->RebuildUnitGrid();
    const CUnitGrid& grid = m_world->GetUnitGrid();
    // 63999 / 2000 is 31 in both directions, and 31 x 32 + 31 = 1023, the last cell.
    EXPECT_EQ(grid.GetCellIndex({63999.0f, 0.0f, 63999.0f, 1.0f}), 1023u);
    EXPECT_EQ(grid.GetCount(1), 2u);

    // Area 9 of kind 1 over columns 40..47 and rows 8..11: grid columns 10 and 11, row 2.
    field.areas[9].state = 0;
    field.areas[9].kind = 1;
    // Field cells are 500 units wide, so the area covers x from 20000 to 24000 and z from 4000 to
    // 6000.
    for (std::uint32_t row = 8; row < 12; ++row)
        for (std::uint32_t column = 40; column < 48; ++column) field.cells[FieldRecordIndex(column, row)].bytes[0] = 9;
    m_world->RebuildUnitGrid();
    EXPECT_EQ(grid.GetCellIndex({20000.0f, 0.0f, 4000.0f, 1.0f}), 0u);
    EXPECT_EQ(grid.GetCellIndex({22000.0f, 0.0f, 4000.0f, 1.0f}), 1u);
    // The upper bound lies outside: x 24000 is the first position past the area and has no cell.
    EXPECT_EQ(grid.GetCellIndex({24000.0f, 0.0f, 4000.0f, 1.0f}), CUnitGrid::kNoCell);
    EXPECT_EQ(grid.GetCount(1), 1u); // the far unit is outside
}

TEST_F(BattleAreasTest, AnAreaGroupTakesItsKindAndItsStonesFollow) {
    fixtures::AreaGroupWriter groups;
    groups.Group(2, {7, 8});
    const fixtures::Bytes table = groups.Build();
    ASSERT_TRUE(m_world->LoadAreaGroupBytes(table.data(), table.size()));
    // Written after the group bytes are loaded, so that these two states are the ones
    // SetAreaGroupKind meets.
    SFieldTables field = m_world->GetFieldTables();
    field.areas[7].state = 0;
    field.areas[8].state = 6; // not an area of this field
    m_world->SetStateWord(1);
    ASSERT_TRUE(m_world->GetStoneMarker(1)->Place(1, {3000.0f, 0.0f, 3000.0f, 1.0f}, 0.0f, 7));
    m_world->GetStoneMarker(1)->SetState(CStoneMarker::kOff);
    // Group 32 is refused; the call answers false and the areas are left as they are.
    EXPECT_FALSE(m_world->SetAreaGroupKind(32, 1));
    ASSERT_TRUE(m_world->SetAreaGroupKind(2, 1));
    EXPECT_EQ(field.areas[7].kind, 1);
    // Area 8 is in the group too, but its state excludes it from the field, so it keeps its old
    // kind.
    EXPECT_EQ(field.areas[8].kind, 0);
    // The stone lies in area 7 and follows it: kind 1 makes it available, and kind 3 below
    // switches it off again.
    EXPECT_EQ(m_world->GetStoneMarker(1)->state, CStoneMarker::kAvailable);
    ASSERT_TRUE(m_world->SetAreaGroupKind(2, 3));
    EXPECT_EQ(field.areas[7].kind, 3);
    EXPECT_EQ(m_world->GetStoneMarker(1)->state, CStoneMarker::kOff);
}

} // namespace

namespace {

using BattlePhasesTest = BattlePlayersTest;

// Gathers one gain of each sort and restarts. Experience, stone flags and own gold survive, while
// the combo, the collected items and the pending music are dropped.
TEST_F(BattlePhasesTest, ARetryKeepsTheSeatsGainsAndEndsThePendingSwitch) {
    PlacePlayerUnit();
    m_world->SetPartyUnitSlot(0, 0);
    m_world->Setup();
    // Setup marks the sides differently: side 0 gets bit 1 and not bit 0, side 1 gets bit 0.
    EXPECT_NE(m_world->GetSide(0)->sideFlags & 2u, 0u);
    EXPECT_EQ(m_world->GetSide(0)->sideFlags & 1u, 0u);
    EXPECT_NE(m_world->GetSide(1)->sideFlags & 1u, 0u);
    m_world->OnBattleStart();
    Player().AddExperience(40, 0);
    Player().SetStoneFlag(4);
    Player().CountCombo();
    Player().AddGold(30);
    ASSERT_TRUE(Player().AddCollectedItem(MakeRewardForTest(1, 7, 1)));
    m_world->GetMusicControl().Request(9);

    m_world->Restart();
    EXPECT_EQ(Player().GetPartyExperience(0), 40u);
    EXPECT_EQ(Player().GetTotalExperience(), 40u);
    EXPECT_EQ(Player().GetStoneFlag(4), 1);
    EXPECT_EQ(Player().GetComboCount(), 0u);
    EXPECT_EQ(Player().GetCollectedCount(), 0u);
    EXPECT_EQ(Player().GetOwnGold(), 30); // zeroed only when the seat is made
    // The seat itself survives the restart and keeps its index.
    EXPECT_EQ(Player().GetPlayerIndex(), 0);
    EXPECT_EQ(m_world->GetMusicControl().GetPendingMusic(), CBattleMusicControl::kNoMusic);
    EXPECT_FALSE(m_world->IsPartySwitchPending());
    EXPECT_TRUE(m_env.IsBattleFlagSet(2));
}

} // namespace

namespace {

// The containers' hand-over as the stage would take it.
class ContainerRecorder final : public IBattleServices {
public:
    void SetTreasureContainer(std::uint32_t family, std::uint32_t container, std::int32_t state, const CRewardItem*,
                              std::uint32_t) override {
        // Keeps the last state reported for each container of family 0. The range check protects
        // the array of 32.
        if (family == 0 && container < 32) states[container] = state;
    }
    // Each call is kept, so the test sees the order and would also see a container reported twice.
    void MarkTreasureOpened(std::uint32_t container) override { opened.push_back(container); }
    std::int32_t states[32] = {};
    std::vector<std::uint32_t> opened;
};

class TreasureTest : public BattlePlayersTest {
protected:
    void SetUp() override {
        BattlePlayersTest::SetUp();
        SetBattleServices(&m_recorder);
    }
    void TearDown() override {
        // The recorder is a member of this fixture, so the services are taken away before it is
        // destroyed.
        SetBattleServices(nullptr);
        CAllRandomBattleFixData::Destroy();
        CAllBtlSnFixData::Destroy();
        BattlePlayersTest::TearDown();
    }
    SScenarioWords<4>& RecordA(std::uint32_t i) { return m_world->GetScenarioObjects().table6[i]; }
    // Fills one container record: its own index, its use, the state it starts in and its reward
    // table. Use 0 is handed over, use 1 is skipped by the random placing, and use 2 is stored but
    // handed over as -1.
    void SetRecord(std::uint32_t i, std::int32_t use, std::int32_t state, std::int32_t table) {
        RecordA(i).words[0] = static_cast<std::int32_t>(i);
        RecordA(i).words[1] = use;
        RecordA(i).words[2] = state;
        RecordA(i).words[3] = table;
    }
    ContainerRecorder m_recorder;
};

TEST_F(TreasureTest, ARandomBattleFillsAsManyMarkedSlotsAsItsRecordAsks) {
    CAllBtlSnFixData::Create();
    CBtlSnFixData scenario{};
    scenario.Reset();
    scenario.id = 1;
    // Links the scenario to the random battle record of id 4, which each case below creates anew
    // with its own count.
    scenario.randomBattleId = 4;
    ASSERT_TRUE(fixtures::ReadInto(*CAllBtlSnFixData::GetInstance(), fixtures::WriteRecord(scenario)));
    const struct {
        // The number of containers the record asks for. Five slots carry the first kind's mark, so
        // 3 fills 3, 9 fills only 5, and 0 fills none.
        std::uint8_t count;
        std::uint32_t filled;
    } kCases[] = {{3, 3}, {9, 5}, {0, 0}};
    for (const auto& c : kCases) {
        CAllRandomBattleFixData::Destroy();
        CAllRandomBattleFixData::Create();
        CRandomBattleFixData battle{};
        battle.Reset();
        battle.id = 4;
        battle.spotCounts[0] = c.count;
        battle.rewardTables[0] = 12;
        ASSERT_TRUE(fixtures::ReadInto(*CAllRandomBattleFixData::GetInstance(), fixtures::WriteRecord(battle)));
        // A fresh world: the records and the stored contents cleared.
        m_world->Init();
        // Five slots of the first kind among other records.
        for (const std::uint32_t i : {1u, 4u, 6u, 9u, 30u}) SetRecord(i, 0, 1, 32757);
        // This mark is of another kind, so the call for the first kind passes over the slot and
        // its state stays at -1.
        SetRecord(2, 0, 1, 32758);
        SetRecord(3, 1, 1, 32757); // not used
        m_world->PlaceRandomTreasuresA();
        std::uint32_t filled = 0;
        // Only the number of filled slots is checked; which of the marked ones were picked is left
        // open.
        for (std::uint32_t i = 0; i < 32; ++i) filled += m_world->GetTreasureState(0, i) == 1 ? 1u : 0u;
        EXPECT_EQ(filled, c.filled) << int(c.count);
        EXPECT_EQ(m_world->GetTreasureState(0, 2), -1);
        EXPECT_EQ(m_world->GetTreasureState(0, 3), -1);
    }
}

// Placing treasures hands each container's state to the services. Flag 18 selects where that state
// comes from: the contents stored by the last placing, or a new roll from the record.
TEST_F(TreasureTest, ARetryWithFlag18GivesTheContainersBackInsteadOfRolling) {
    auto save = std::make_unique<CGameSaveData>();
    S_BATTLE_SCENARIO_SETUP setup = m_env.GetSetup();
    setup.stageId = 6;
    m_env.SetScenarioSetupUnchecked(setup);
    // Stage 6 selects this word, and bit 5 says that container 5 was already opened. That is why
    // the recorder is told about container 5 and no other.
    save->words3588[6] = 1u << 5;
    SetCurrentGameData(save.get());
    SetRecord(5, 0, 1, 40);
    SetRecord(7, 2, 1, 40); // rolled, not handed over
    m_world->PlaceTreasures();
    EXPECT_EQ(m_recorder.states[5], 1);
    EXPECT_EQ(m_recorder.states[7], -1);
    EXPECT_EQ(m_recorder.opened, (std::vector<std::uint32_t>{5}));
    // The record changes; with flag 18 the stored state is handed back, without it the
    // container is rolled again from the record.
    RecordA(5).words[2] = 2;
    m_env.SetFlags(1ull << 18);
    m_world->PlaceTreasures();
    // The record now says 2, but the stored state 1 is what is handed back.
    EXPECT_EQ(m_recorder.states[5], 1);
    m_env.SetFlags(0);
    m_world->PlaceTreasures();
    EXPECT_EQ(m_recorder.states[5], 2);
}

} // namespace

namespace {

// A stone needs three things to be placed: the story flag in the save, a point in the stage's
// group data, and a scenario record that is not disabled. Points 0, 1 and 2 show the enabled, the
// disabled and the missing record.
TEST_F(FieldMarkerTest, TheScenarioPlacesItsEnabledStonesAndGatesAtTheStagePoints) {
    fixtures::AreaGroupWriter groups;
    groups.StonePoint(0, 3000, 0, 4000, 270).StonePoint(1, 5000, 0, 5000, 0).StonePoint(2, 6000, 0, 6000, 0);
    groups.WarpGate(3, 10000, 10000, 20000, 21000, 90);
    const fixtures::Bytes table = groups.Build();
    ASSERT_TRUE(m_world->LoadAreaGroupBytes(table.data(), table.size()));
    S_SCENARIO_OBJECTS& objects = m_world->GetScenarioObjects();
    objects.table10[0].words[0] = 0;
    // 0 in this word means enabled. Gate 3 below uses the same meaning.
    objects.table10[0].words[1] = 0;
    objects.table10[1].words[0] = 1;
    objects.table10[1].words[1] = 1; // disabled
    objects.table12[3].words[0] = 3;
    objects.table12[3].words[1] = 0;
    objects.table12[3].words[2] = 1;
    // Without the story's stone flag nothing is placed.
    m_world->PlaceStoneMarkers();
    EXPECT_FALSE(Stone(0).IsPlaced());
    // Bit 10 of this word is the story flag. The call before it had the same points and records
    // and placed nothing.
    m_save->flagWords3428[0] = 1u << 10;
    m_world->PlaceStoneMarkers();
    m_world->PlaceWarpGates();
    ASSERT_TRUE(Stone(0).IsPlaced());
    EXPECT_FALSE(Stone(1).IsPlaced());
    EXPECT_FALSE(Stone(2).IsPlaced()); // no scenario record
    EXPECT_EQ(Stone(0).position.z, 4000.0f);
    // The point's 270 degrees are brought into the half turn either side of zero, giving -90,
    // before they are turned into radians.
    EXPECT_FLOAT_EQ(Stone(0).angle, -90.0f * 0.017453292f);
    EXPECT_EQ(Stone(0).state, CStoneMarker::kOff);
    EXPECT_EQ(m_world->GetStoneMarkerCounts().placed, 1u);
    EXPECT_TRUE(m_world->HasExtraResourceId(31));
    const CWarpGate& gate = *m_world->GetWarpGate(3);
    ASSERT_TRUE(gate.IsPlaced());
    EXPECT_EQ(gate.exit.z, 21000.0f);
    // The kind comes from the third word of the scenario's gate record, not from the stage's
    // point.
    EXPECT_EQ(gate.kind, 1u);
    EXPECT_EQ(m_world->GetWarpGateLastIndex(), 3);
}

} // namespace

namespace {

// Runs the same battle twice in the same process and compares a hash of the state. Anything that
// Init, Prepare or the seeding leaves over from the first run would show up as a difference.
TEST_F(BattlePhasesTest, OneSeedGivesTheSameStepsTwice) {
    const CUnitKey hero = CUnitKey::Make(3, CUnitKey::kFamilyMember);
    const CUnitKey foe = CUnitKey::Make(120, CUnitKey::kEnemyMonster);
    (void)AddType(hero, 500);
    AddType(foe, 100);
    LoadParameterWordsForTest({{{61, 26}, 1}, {{61, 29}, 9000}, {{61, 30}, 9000}});
    (void)SetFrameStep(1);
    // Each run starts from a fresh world: the same units, seats and generators.
    auto run = [&](std::uint32_t* shots) {
        m_world->Init();
        m_players->Prepare();
        (void)Place(0, hero, 0);
        m_players->SetSideIndex(0, 0);
        m_players->SetPlayerArmies(0, 0, 536);
        for (std::uint32_t i = 0; i < 6; ++i) (void)Place(100 + i, foe, 1, {3000.0f + 400.0f * static_cast<float>(i), 0.0f, 3000.0f, 1.0f});
        // Seeded before the generators are set up and stepped, so that both runs draw the same
        // numbers from there on.
        SetRandomState(1234);
        for (std::uint32_t g = 0; g < CBulletGenerator::kCount; ++g)
            (void)m_world->GetBulletGenerator(g)->Setup(CBulletGenerator::kBombardment, {5000.0f, 0.0f, 5000.0f, 1.0f}, 0.0f);
        // 600 steps of a sixtieth are 10 s of battle, with the flag masks applied after each step.
        for (int step = 0; step < 600; ++step) {
            m_world->Update();
            m_env.ApplyFlagMasks();
        }
        *shots = 0;
        // Counted apart from the hash, because two runs in which nothing happened would have equal
        // hashes as well.
        for (std::uint32_t g = 0; g < CBulletGenerator::kCount; ++g) *shots += m_world->GetBulletGenerator(g)->GetShotCount();
        return HashBattleState(*m_world, Player());
    };
    std::uint32_t shots[2] = {};
    const std::uint64_t first = run(&shots[0]);
    const std::uint64_t second = run(&shots[1]);
    EXPECT_EQ(first, second);
    // Even at the longest interval of 1.5 s, six shots take 9 s and fit into the 10 s; that is the
    // lower bound for each generator below.
    EXPECT_EQ(shots[0], shots[1]);
    // Intervals of 0.5..1.5 s over 10 s: each bombardment fired several times.
    EXPECT_GE(shots[0], 8u * 6u);
}

} // namespace

namespace {

// A warp passes through three phases in the players' Update: going out for the time given by the
// parameter word, arriving at the exit, and ending. The unit carries its warp flags from the start
// to the end.
TEST_F(FieldMarkerTest, APlayersWarpWaitsItsTimeThenArrivesAtTheExitAndEnds) {
    LoadParameterWordsForTest({{{2, 277}, 30}});
    CArmy& unit = PlacePlayerUnit({10000.0f, 0.0f, 10000.0f, 1.0f});
    m_players->SetPlayer(0, 0, 316);
    ASSERT_TRUE(m_world->PlaceWarpGate(2, {10000.0f, 0.0f, 10000.0f, 1.0f}, {30000.0f, 0.0f, 30000.0f, 1.0f}, 0.25f, 0));
    // The gate is disabled when placed, so its area is opened before the warp is started.
    m_world->GetWarpGate(2)->OnAreaChanged(m_world->GetWarpGate(2)->area, true);
    (void)SetFrameStep(1);
    ASSERT_TRUE(Player().StartWarp(2));
    EXPECT_FALSE(Player().StartWarp(2)); // one warp at a time
    // The mask is bits 47 and 17. At least one of them must be set during the warp, and both must
    // be off after it.
    EXPECT_NE(unit.GetFlags() & 0x800000020000ull, 0u);
    // Half a second of warp time (30 sixtieths), then the arrival, then the end.
    int steps = 0;
    while (Player().IsWarpingOut() && steps < 100) {
        m_players->Update();
        ++steps;
    }
    // 30 sixtieths for the warp time and one more step for the change of phase.
    EXPECT_NEAR(steps, 31, 1);
    // The arrival is a step of its own: the unit is moved to the exit here, but the seat stays in
    // its warp state until the next Update.
    m_players->Update();
    EXPECT_EQ(unit.GetPosition().x, 30000.0f);
    EXPECT_TRUE(Player().IsWarpEnd());
    m_players->Update();
    EXPECT_FALSE(Player().IsInSpecialState());
    EXPECT_EQ(unit.GetFlags() & 0x800000020000ull, 0u);
}

} // namespace

// The stones are the field's destination points: the party the move carries is held
// while the destination is chosen and moved there once it is.
class DestinationMoveTest : public FieldMarkerTest {};

TEST_F(DestinationMoveTest, TheChoiceHoldsThePartyOthersAndTheMoveReleasesThemAndCarriesTheParty) {
    // Names party slot 0 as the one player 0 controls, so that the leader counts as the player's
    // unit and the other member does not.
    CUnitTypeManager::GetInstance()->SetControlledPartySlot(0, 0);
    const CUnitKey hero = CUnitKey::Make(3, CUnitKey::kFamilyMember, 0), friendKey = CUnitKey::Make(4, CUnitKey::kFamilyMember, 1);
    (void)AddType(hero, 500);
    (void)AddType(friendKey, 500);
    CArmy& leader = Place(0, hero, 0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    CArmy& member = Place(1, friendKey, 0, {1200.0f, 0.0f, 1000.0f, 1.0f});
    m_world->SetPartyUnitSlot(0, 0);
    m_world->SetPartyUnitSlot(1, 1);
    ASSERT_TRUE(leader.IsPlayerControlled());
    ASSERT_FALSE(member.IsPlayerControlled());
    // Bits 13 and 14, which are set and cleared together on a held unit.
    constexpr std::uint64_t kHold = 0x6000;

    m_world->HoldMoveListUnits();
    EXPECT_EQ(member.GetFlags() & kHold, kHold);
    EXPECT_EQ(leader.GetFlags() & kHold, 0u) << "the player's own unit is not held";

    // A cancelled choice (no point) only lets the others go.
    m_world->MovePartyToPoint(-1, {5000.0f, 0.0f, 5000.0f, 1.0f});
    // The point number -1 means cancelled: the hold ends, and the position passed along with it is
    // ignored, so the leader stays at 1000.
    EXPECT_EQ(member.GetFlags() & kHold, 0u);
    EXPECT_FLOAT_EQ(leader.GetPosition().x, 1000.0f);

    // The cancelled choice released the member, so it has to be held again before the real move is
    // tested.
    m_world->HoldMoveListUnits();
    m_world->MovePartyToPoint(3, {3000.0f, 0.0f, 3000.0f, 1.0f});
    EXPECT_EQ(member.GetFlags() & kHold, 0u);
    EXPECT_FLOAT_EQ(leader.GetPosition().x, 3000.0f);
    EXPECT_FLOAT_EQ(leader.GetPosition().z, 3000.0f);
}

// The name is looked up through the placed stone's text number. A stone that is not placed, a
// point past the 32 and a number past the table each give an empty string, never a null pointer.
TEST_F(DestinationMoveTest, APointWithoutAPlacedStoneHasTheEmptyName) {
    EXPECT_STREQ(GetDestinationName(0), "") << "not placed";
    EXPECT_STREQ(GetDestinationName(32), "") << "past the 32 points";
    ASSERT_TRUE(Stone(4).Place(4, {3000.0f, 0.0f, 3000.0f, 1.0f}, 0.0f, 0));
    // Place sets the text number to the stone's own index.
    EXPECT_EQ(Stone(4).textNumber, 4);
    EXPECT_EQ(Stone(4).used, 0);
    Stone(4).textNumber = 40;
    EXPECT_STREQ(GetDestinationName(4), "") << "a text number past the name table";
}
