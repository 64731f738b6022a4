/*
 * Checks small record helpers at the edges of their ranges: the last valid index is stored, and
 * one past it or a negative one is dropped on write and reads as false or the caller's fallback.
 * Where a class exposes its raw words, the tests compare them too, so a stray bit shows up. The
 * trophy and pause tests go through shared singletons and hooks, so they set up and put back that
 * state themselves.
 */
#include "game/main/RecordAccessors.h"
#include "game/main/Main.h"
#include "tests/game/main/SystemHeapScope.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordAccessorsTest, TablesAndBitSetsAnswerTheirNoneOutsideTheBound) {
    CBoundedTable<std::uint32_t, 200> counters{};
    counters.Set(199, 7);
    counters.Set(200, 9);
    EXPECT_EQ(counters.Get(199, 0), 7u);
    EXPECT_EQ(counters.Get(200, 0), 0u);
    CBoundedTable<std::int32_t, 16> ids{};
    EXPECT_EQ(ids.Get(-1, -1), -1);

    CBitSet<50> flags{};
    flags.Set(49, true);
    flags.Set(50, true);
    flags.Set(-1, true);
    EXPECT_TRUE(flags.Test(49));
    EXPECT_FALSE(flags.Test(50));
    EXPECT_EQ(flags.words[0], 0u);
    // Bit 49 is bit 17 of word 1 (49 - 32); exact equality also shows that index 50 left no bit
    // behind.
    EXPECT_EQ(flags.words[1], 1u << 17);
    CByteBitSet<255> bytes{};
    bytes.Set(254, true);
    // 254 = 31 * 8 + 6, hence bit 6 of byte 31.
    EXPECT_EQ(bytes.bytes[31], 0x40);
    EXPECT_FALSE(bytes.Test(255));

    CBitTable<150, 32> table{};
    table.Set(149, 31, true);
    table.Set(150, 0, true);
    table.Set(0, 32, true);
    EXPECT_TRUE(table.Test(149, 31));
    EXPECT_EQ(table.rows[0], 0u);
    CPairBitTable<200> pairs{};
    // Two bits per index: 17 * 2 + 1 = 35, which is bit 3 of word 1.
    pairs.Set(17, 1, true);  // bit 35
    EXPECT_EQ(pairs.words[1], 1u << 3);
    EXPECT_FALSE(pairs.Test(17, 2));
}

TEST(RecordAccessorsTest, ItemReferencesAnswerOnlyTheirKind) {
    const SItemReference reference{42, 8};
    for (std::uint32_t kind : {1u, 3u, 4u, 6u, 7u, 8u, 9u, 16u, 17u}) {
        EXPECT_EQ(reference.Get(kind), kind == 8 ? 42 : -1) << kind;
        EXPECT_EQ(reference.Is(kind), kind == 8) << kind;
    }
    EXPECT_TRUE(IsValidKeyLike(0, 2));
    EXPECT_FALSE(IsValidKeyLike(0, 255));
    EXPECT_FALSE(IsValidKeyLike(-1, 0));
}

TEST(RecordAccessorsTest, LoopingTimeCountsLoopsAndReportsChanges) {
    SLoopingTime t{0.5f, 0, 1.0f, 0.25f};
    EXPECT_TRUE(t.Update(1.0f, 0.25f));
    EXPECT_EQ(t.time, 0.75f);
    // 0.75 + 0.5 = 1.25 passes the end at 1.0, leaving 0.25 and one loop; these fractions are
    // exact in binary, so plain equality works.
    EXPECT_TRUE(t.Update(1.0f, 0.5f));
    EXPECT_EQ(t.time, 0.25f);
    EXPECT_EQ(t.loops, 1);
    SLoopingTime still{0.5f, 0, 1.0f, 0.0f};
    EXPECT_FALSE(still.Update(1.0f, 0.0f));
    std::uint32_t flags = 0;
    MarkLoopingTimeChange(flags);
    EXPECT_EQ(flags, 1u << 30);
}

class TrophyFlagSetTest : public SystemHeapTest {};

TEST_F(TrophyFlagSetTest, FirstThirteenFlagsAskForTrophy34) {
    CTrophyManager::Create();
    CTrophyManager* trophies = CTrophyManager::GetInstance();
    ASSERT_NE(trophies, nullptr);
    CTrophyFlagSet set{};
    set.Set(13, true);
    set.Set(16, true);
    EXPECT_FALSE(trophies->IsRequested(34));
    EXPECT_EQ(set.bits, 1u << 13);
    set.Set(12, false);  // a clear asks too, even of a bit already clear
    EXPECT_TRUE(trophies->IsRequested(34));
    // Without this the request from the clear above would still stand and hide whether flag 0
    // asks.
    trophies->ClearRequests();
    set.Set(0, true);
    EXPECT_TRUE(trophies->IsRequested(34));
    EXPECT_TRUE(set.Test(0));
    CTrophyManager::Destroy();
}

TEST(RecordAccessors, QuitOrPausedFollowsEitherFlag) {
    GameHooks hooks{};
    // Static, so the lambda can read it without a capture.
    static bool quit = false;
    hooks.isQuitRequested = [] { return quit; };
    InstallGameHooks(hooks);
    CMain* main = CMain::Instance();
    main->SetPauseFlag(0);
    EXPECT_FALSE(CMain::IsQuitOrPaused());
    main->SetPauseFlag(1);
    EXPECT_TRUE(CMain::IsQuitOrPaused());
    main->SetPauseFlag(0);
    quit = true;
    EXPECT_TRUE(CMain::IsQuitOrPaused());
    // quit stays true, so the hook must not outlive this test.
    InstallGameHooks(GameHooks{});
}

} // namespace
