// Play record (time, counters, collection figures) and the options' defaults.
#include "game/data/EquipmentFixData.h"
#include "game/data/GameOptions.h"
#include "game/data/IdExclusion.h"
#include "game/data/ItemFixData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/PlayRecord.h"
#include "game/data/QuestFixData.h"
#include "game/main/Main.h"
#include "platform/Clock.h"
#include "source/system/Settings.h"
#include "tools/fixtures/StoredRecords.h"

#include "SaveTestSupport.h"

#include <gtest/gtest.h>

namespace {

using savetest::SaveWorld;

// With a frequency of 1000, one tick is a millisecond, so each case turns ticks into whole seconds
// by dividing by 1000. 2999 ticks add 2 seconds to 100. 20 seconds on top of 3599990 would give
// 3600010 and stop at the cap, 3599999. A counter that runs backwards by 4000 adds nothing.
TEST(PlayRecord, PlayTimeAddsElapsedSecondsUpToTheCap) {
    SaveWorld world;
    plat::FakeClock clock;
    clock.frequency = 1000;
    clock.counter = 5000;
    plat::InstallFakeClock(&clock);
    // The base has to be taken after the fake clock is installed. Otherwise the first difference
    // would be measured against a reading from another clock.
    CMain::Instance()->ResetTimerBase();
    CPlayRecord& play = world.Block().playRecord;
    struct Case {
        std::uint32_t before;
        std::int64_t ticks;
        std::uint32_t after;
    };
    for (const Case& c : {Case{3599990, 20000, 3599999}, Case{100, 2999, 102}, Case{0, -4000, 0}, Case{3599999, 0, 3599999}}) {
        play.playSeconds = c.before;
        clock.counter += c.ticks;
        // Requests are cleared for each case, so the check for 37 proves that this very call made
        // one, even when no time was added.
        world.ClearTrophies();
        play.AddPlayTime();
        EXPECT_EQ(play.playSeconds, c.after) << c.before << " +" << c.ticks;
        EXPECT_TRUE(world.TrophyRequested(37));
        // Each call starts a new base, so the 999 ticks left over from 2999 are dropped and not
        // carried into the next call.
        EXPECT_EQ(CMain::Instance()->GetElapsedTicks(), 0u); // a new base
    }
    // The fake clock lives on this test's stack and must be taken out before it goes out of scope.
    plat::InstallFakeClock(nullptr);
}

TEST(PlayRecord, BandsMilestonesAndCounters) {
    CPlayRecord play{};
    play.Reset();
    struct Band {
        std::uint32_t seconds;
        std::int32_t band;
    };
    // A band is 18000 seconds, or five hours: 161999 / 18000 gives 8. Band 9 is the last, so
    // 3599999 stays there although the division gives 199.
    for (const Band& b : {Band{17999, 0}, Band{18000, 1}, Band{161999, 8}, Band{162000, 9}, Band{3599999, 9}}) {
        play.playSeconds = b.seconds;
        EXPECT_EQ(play.GetPlayTimeBand(), b.band) << b.seconds;
    }
    // 40000 / 18000 gives band 2, so the milestone is bit 2. The query looks at the bit of the
    // current band, which is why it turns true only after the set.
    play.playSeconds = 40000;
    EXPECT_FALSE(play.IsPlayTimeMilestoneSet());
    play.SetPlayTimeMilestone();
    EXPECT_EQ(play.playTimeMilestones, 1u << 2);
    EXPECT_TRUE(play.IsPlayTimeMilestoneSet());

    // Counters stop at the top of their width and do not wrap: 65530 + 10 would be 65540 and stays
    // at 65535. Index 16 lies past the counters, so the add is ignored and the read gives 0.
    play.characterCounters[3] = 65530;
    play.AddCharacterCounter(3, 10);
    EXPECT_EQ(play.GetCharacterCounter(3), 65535);
    play.AddCharacterCounter(16, 10);
    EXPECT_EQ(play.GetCharacterCounter(16), 0);
    // The same rule for bytes: 250 + 9 stops at 255. Index 13 is out of range here, so the set
    // leaves nothing behind.
    play.smallCounters[12] = 250;
    play.AddSmallCounter(12, 9);
    EXPECT_EQ(play.GetSmallCounter(12), 255);
    play.SetSmallValue(13, 4);
    EXPECT_EQ(play.GetSmallValue(13), 0);
    EXPECT_FALSE(play.TestFlag0());
    play.SetFlag0();
    EXPECT_TRUE(play.TestFlag0());

    // The sum is 0x100000010, which does not fit 32 bits. The total saturates, where plain
    // addition would wrap to 0x10. Counts this large also fail validation, while 9999 passes.
    play.defeatCounts[0] = 0xFFFFFFF0u;
    play.defeatCounts[1] = 0x20;
    EXPECT_EQ(play.GetTotalDefeats(), 0xFFFFFFFFu);
    EXPECT_FALSE(play.IsValid());
    play.defeatCounts[0] = 9999;
    play.defeatCounts[1] = 0;
    EXPECT_TRUE(play.IsValid());
    // One second above the cap that AddPlayTime keeps is enough to make the record invalid.
    play.playSeconds = 3600000;
    EXPECT_FALSE(play.IsValid());
}

TEST(PlayRecord, SaveTimeComesFromTheLocalClock) {
    plat::FakeClock clock;
    // The third value, 4, is the weekday between month and day. The day to be stored is the 17
    // that follows it.
    clock.localTime = {2026, 12, 4, 17, 18, 5, 9, 0};
    plat::InstallFakeClock(&clock);
    CPlayRecord play{};
    play.Reset();
    play.StampSaveTime();
    plat::InstallFakeClock(nullptr);
    EXPECT_EQ(play.saveYear, 2026);
    EXPECT_EQ(play.saveMonth, 12);
    EXPECT_EQ(play.saveDay, 17);
    EXPECT_EQ(play.saveHour, 18);
    EXPECT_EQ(play.saveMinute, 5);
    EXPECT_EQ(play.saveSecond, 9);
}

TEST(PlayRecord, RatesShowAtLeastOnePercent) {
    struct Case {
        std::int32_t count, total;
        float rate;
    };
    // 1 of 500 is 0.2 percent and is raised to 1, but a count of 0 stays 0. A total of 0 gives 0
    // without a division, and 600 of 500 is held at 100.
    for (const Case& c : {Case{1, 500, 1.0f}, Case{499, 500, 99.8f}, Case{0, 500, 0.0f}, Case{3, 0, 0.0f}, Case{600, 500, 100.0f}})
        EXPECT_FLOAT_EQ(CollectionRate(c.count, c.total), c.rate) << c.count << "/" << c.total;
}

TEST(PlayRecord, CollectionCountsSkipExcludedAndUncountedIds) {
    SaveWorld world;
    CPlayRecord& play = world.Block().playRecord;
    for (std::uint16_t id : {0, 1, 2, 3, 4, 160}) world.Put(savetest::Weapon(id, 0));
    world.Put(savetest::Guard(0));
    for (std::uint32_t id : {0u, 2u, 3u, 4u, 160u}) play.SetWeaponObtained(id);
    g_weaponExclusionFlags[4] = 1;
    EXPECT_EQ(play.CountWeaponsObtained(), 1); // 0; 2 and 3 never count; 4 excluded; 160 beyond 149
    play.SetGuardObtained(0);
    // Weapons 0 and 1 exist and count toward the total, with guard 0: 2 of 3.
    EXPECT_FLOAT_EQ(play.GetEquipmentRate(), 2.0f / 3.0f * 100.0f);
    // The flags are global, so weapon 4 would stay excluded in later checks if they were not
    // cleared.
    ClearIdExclusionFlags();

    world.Put(savetest::Item(5, 0));
    world.Put(savetest::Item(6, 1)); // important items are not collected
    world.Put(savetest::Item(125, 0)); // ids from 120 on do not count as obtained
    play.SetItemObtained(5);
    play.SetItemObtained(6);
    play.SetItemObtained(125);
    EXPECT_EQ(play.CountItemsObtained(), 1);
    EXPECT_FLOAT_EQ(play.GetItemRate(), 50.0f);

    // High quests start at 100, so quest 130 is bit 30 of the first word. One of the two quests
    // put here is completed, hence 50 percent.
    world.Put(savetest::Quest(3, 1));
    world.Put(savetest::Quest(130, 1));
    play.SetQuestCompleted(130);
    EXPECT_TRUE(play.IsQuestCompleted(130));
    EXPECT_EQ(play.questsCompletedHigh[0], 1u << 30);
    EXPECT_FLOAT_EQ(play.GetQuestCompletionPercent(), 50.0f);
}

// The monster rates divide by what can be collected: memo entries whose own monster is
// a real one not left out (5, 6 and 11 of the six), ally records of such a monster (11;
// 12 is left out). Entry 3 has no monster of its own: its monster 9 counts for nothing.
TEST(PlayRecord, MonsterRatesDivideByTheEntriesThatCanBeCollected) {
    SaveWorld world;
    CPlayRecord& play = world.Block().playRecord;
    CAllMonsterMemoFixData::Create();
    fixtures::Bytes memos;
    for (const auto& [monster, more] : {std::pair{5, -1}, std::pair{6, -1}, std::pair{250, -1}, std::pair{-1, 9},
                                        std::pair{7, -1}, std::pair{11, -1}}) {
        CMonsterMemoFixData m;
        m.Reset();
        m.monsterId = static_cast<std::int16_t>(monster);
        m.moreMonsterIds[0] = static_cast<std::int16_t>(more);
        fixtures::Append(memos, fixtures::WriteRecord(m));
    }
    ASSERT_TRUE(fixtures::ReadInto(*CAllMonsterMemoFixData::GetInstance(), memos));
    for (std::int16_t id : {11, 12}) {
        CAllyMonsterData a;
        a.Reset();
        a.id = id;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllAllyMonsterData>(a));
    }
    // Leaving out monster 7 matters to the divisor as well: with it the rate would be 1 of 4, not
    // 1 of 3. Its defeat count of 2 is ignored too.
    g_monsterExclusionFlags[7] = 1;
    g_monsterExclusionFlags[12] = 1;
    for (std::int32_t m : {5, 9, 7}) play.SetDefeatCount(m, 2);
    play.SetAllyCount(11, 2);
    EXPECT_EQ(play.CountDefeatedMemos(), 1);
    EXPECT_FLOAT_EQ(play.GetMonsterDefeatRate(), 100.0f / 3.0f);
    EXPECT_EQ(play.CountAlliedMemos(), 1);
    EXPECT_FLOAT_EQ(play.GetMonsterAllyRate(), 100.0f);
    ClearIdExclusionFlags();
    CAllAllyMonsterData::Destroy();
    CAllMonsterMemoFixData::Destroy();
}

TEST(PlayRecord, TheMonsterRegistryHoldsTwoHundredIds) {
    SaveWorld world;
    CPlayRecord& play = world.Block().playRecord;
    // Seven words have room for 224 bits, so id 200 would fit as bit 8 of word 6. The exact
    // comparison of that word below shows that the limit is the id, not the storage. 199 is 6 * 32
    // + 7.
    for (std::uint32_t id : {0u, 33u, 199u, 200u, 0xFFFFFFFFu}) play.SetMonsterRegistered(id);
    EXPECT_TRUE(play.IsMonsterRegistered(0));
    EXPECT_TRUE(play.IsMonsterRegistered(33));
    EXPECT_FALSE(play.IsMonsterRegistered(34));
    EXPECT_TRUE(play.IsMonsterRegistered(199));
    EXPECT_FALSE(play.IsMonsterRegistered(200));
    // Bit i of word i / 32 of the seven words at record offset 5,188.
    EXPECT_EQ(play.monsterRegistry[1], 2u);
    EXPECT_EQ(play.monsterRegistry[6], 1u << 7);
}

TEST(GameOptions, DefaultsFollowTheTextLanguage) {
    // The text language is global state, so it is kept here and put back after the loop.
    const std::uint32_t saved = GetTextLanguage();
    struct Case {
        std::uint32_t language;
        std::uint8_t voiceSet;
    };
    for (const Case& c : {Case{0, 0}, Case{4, 1}, Case{6, 1}, Case{5, 0}}) {
        SetTextLanguage(c.language);
        CGameOptions o{};
        o.SetDefaults();
        EXPECT_EQ(o.bytes[35], c.voiceSet) << c.language;
        EXPECT_EQ(o.bytes[9], 9);
        EXPECT_EQ(o.bytes[11], 4);
    }
    SetTextLanguage(saved);
    CGameOptions o{};
    o.SetDefaults();
    // Assignment 1 swaps the defaults of bytes 9 and 11, and byte 34 remembers the choice.
    o.SetButtonAssignment(1);
    EXPECT_EQ(o.bytes[9], 4);
    EXPECT_EQ(o.bytes[11], 9);
    EXPECT_EQ(o.bytes[34], 1);
}

} // namespace
