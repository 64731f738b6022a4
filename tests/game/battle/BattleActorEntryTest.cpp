/*
 * Checks what a battle actor's entry does once its unit falls: who is credited, whether the
 * director hears of it, and when the army is marked for removal. Each test places units as pairs
 * of actor id and army slot, sets the army's key and flag words, then calls the entry directly.
 * The results are read from the army's flags, the players' defeat counts and the events caught by
 * a sink. Active units have bit 0 of the first flag word set, while roles such as commander or
 * guard are bits of the second word.
 */
#include "BattleWorldFixture.h"

#include "game/battle/BattleActorEntry.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Adds the unit type manager to the battle world. It is created after the base is set up and
// destroyed before the base is torn down.
class BattleActorEntryTest : public BattleWorldTest {
protected:
    void SetUp() override {
        BattleWorldTest::SetUp();
        CUnitTypeManager::Create();
        Players().SetSideIndex(0, 0);
        // Registers the party member that player 1 controls; the defeat credited to player 1 in
        // the first test depends on it.
        CUnitTypeManager::GetInstance()->SetControlledPartySlot(1, 1);
    }
    void TearDown() override {
        CUnitTypeManager::Destroy();
        BattleWorldTest::TearDown();
    }
};

} // namespace

TEST_F(BattleActorEntryTest, ASummonedKillerCreditsItsSummonersPlayer) {
    PlaceUnit(1, 10, 0);
    m_battle->GetArmy(10).SetKey(CUnitKey::Make(3, CUnitKey::kFamilyMember, 1)); // player 1's member
    PlaceUnit(2, 11, 1);
    m_battle->GetArmy(11).SetFlags(1u);
    // The last argument, 9, is the actor's status kind, which marks it as summoned.
    CVeskDataBase* summoned = PlaceUnit(3, 12, 0, {0.0f, 0.0f, 0.0f, 1.0f}, 9);
    ASSERT_NE(summoned, nullptr);
    ASSERT_EQ(summoned->GetStatusModule()->GetKind(), 9);
    m_battle->GetArmy(12).SetLinkedArmySlot(10); // summoned by the unit of army 10
    // The credit goes from actor 3 to its army 12, over the link to army 10, and ends at that
    // army's actor 1. Actor 2 is not summoned and resolves to itself.
    EXPECT_EQ(CBattleActorEntry::ResolveKillerActor(3), 1u);
    EXPECT_EQ(CBattleActorEntry::ResolveKillerActor(2), 2u);

    CBattleActorEntry& victim = *m_battle->GetActorEntry(2);
    victim.OnDefeated(3, 0);
    EXPECT_EQ(Players().GetDefeatCount(1), 1u);
    // Bit 3 of the army's flags records the defeat.
    EXPECT_NE(m_battle->GetArmy(11).GetFlags() & (1ull << 3), 0u);
    victim.OnDefeated(3, 0); // once
    EXPECT_EQ(Players().GetDefeatCount(1), 1u);
}

TEST_F(BattleActorEntryTest, RemovalWaitsItsTimeButNeverForPartyMembers) {
    SetCommonWords({});
    PlaceUnit(4, 20, 1);
    CArmy& monster = m_battle->GetArmy(20);
    monster.SetFlags(1u);
    CBattleActorEntry& entry = *m_battle->GetActorEntry(4);
    entry.UpdateRemoval();
    ASSERT_TRUE(entry.IsRemovalTimerRunning());
    // The two steps add up to 0, exactly the delay used here. The step that comes due also sets
    // bit 6, the removal mark, and stops the timer.
    EXPECT_FALSE(entry.AdvanceRemovalTimer(-1.0f));
    EXPECT_TRUE(entry.AdvanceRemovalTimer(1.0f)); // block 1 word 2 is 0 here: due at once
    EXPECT_NE(monster.GetFlags() & (1ull << 6), 0u);
    EXPECT_FALSE(entry.IsRemovalTimerRunning());

    PlaceUnit(5, 21, 0);
    CArmy& member = m_battle->GetArmy(21);
    // The key ends in 2, not the 1 registered in SetUp, so the exemption is not limited to the
    // controlled member.
    member.SetKey(CUnitKey::Make(3, CUnitKey::kFamilyMember, 2));
    member.SetFlags(1u);
    CBattleActorEntry& memberEntry = *m_battle->GetActorEntry(5);
    memberEntry.UpdateRemoval();
    EXPECT_FALSE(memberEntry.IsRemovalTimerRunning());
    EXPECT_FALSE(memberEntry.TryFinishRemoval());
    EXPECT_EQ(member.GetFlags() & (1ull << 6), 0u);

    PlaceUnit(6, 22, 1);
    CArmy& commander = m_battle->GetArmy(22);
    commander.SetFlags(1u);
    // Bit 0 of the second flag word marks a commander, who is exempt from removal like a party
    // member, though on the other side.
    commander.SetFlags2(1u);
    CBattleActorEntry& commanderEntry = *m_battle->GetActorEntry(6);
    commanderEntry.UpdateRemoval();
    EXPECT_FALSE(commanderEntry.IsRemovalTimerRunning());
    EXPECT_FALSE(commanderEntry.TryFinishRemoval());
}

namespace {

// The sink is a plain function pointer and cannot capture anything, so the events go to a global
// that each case must clear first.
std::vector<std::pair<std::int32_t, std::int32_t>> g_directorEvents;
void RecordDirectorEvent(std::int32_t actorId, std::int32_t kind, const CVeskMotionEntry* /*node*/) {
    g_directorEvents.emplace_back(actorId, kind);
}

} // namespace

TEST_F(BattleActorEntryTest, ANotableFallPostsTheFinishForTheDefeatedActor) {
    // The sink is static and outlives the test. The destructor takes it out even when a failed
    // ASSERT returns early.
    struct SinkGuard {
        SinkGuard() { CBattleActionWorld::SetDirectorEventSink(&RecordDirectorEvent); }
        ~SinkGuard() { CBattleActionWorld::SetDirectorEventSink(nullptr); }
    } sink;
    PlaceUnit(1, 10, 0); // the killer, on the player's side
    struct Case {
        std::uint32_t flags2;
        bool killer;
        std::uint8_t keyKind;
        std::uint16_t keyId;
        bool posted;
    };
    // With a killer, the role bits decide: bits 1, 2, 7 and 8 post, while bits 0, 5 and 6 do not,
    // even for monster 140. Without a killer the roles stop counting, as the last row shows with
    // bit 7, and only a monster key with id 140 posts.
    const Case cases[] = {
        {1u << 1, true, CUnitKey::kEnemyMonster, 5, true},   // guard
        {1u << 2, true, CUnitKey::kEnemyMonster, 5, true},   // role 4
        {1u << 7, true, CUnitKey::kEnemyMonster, 5, true},   // marked target
        {1u << 8, true, CUnitKey::kEnemyMonster, 5, true},   // spawn-point guardian
        {(1u << 0) | (1u << 5) | (1u << 6), true, CUnitKey::kEnemyMonster, 140, false},
        {0, false, CUnitKey::kEnemyMonster, 140, true},      // no killer: monster 140 only
        {0, false, CUnitKey::kAllyMonster, 140, true},
        {0, false, CUnitKey::kFamilyMember, 140, false},
        {1u << 7, false, CUnitKey::kEnemyMonster, 141, false},
    };
    std::int32_t id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(id);
        // Every case gets a fresh unit, actor 20 in army 30, actor 21 in army 31 and so on,
        // because a unit that has fallen posts nothing more.
        const std::uint32_t slot = static_cast<std::uint32_t>(id) + 10;
        PlaceUnit(id, slot, 1);
        CArmy& victim = m_battle->GetArmy(slot);
        victim.SetFlags(1u);
        victim.SetFlags2(c.flags2);
        victim.SetKey(CUnitKey::Make(c.keyId, c.keyKind));
        g_directorEvents.clear();
        // The actor count is one past the last valid id and stands for no killer.
        m_battle->GetActorEntry(static_cast<std::uint32_t>(id))->OnDefeated(c.killer ? 1u : CBattle::kActorCount, 0);
        if (c.posted) {
            ASSERT_EQ(g_directorEvents.size(), 1u);
            EXPECT_EQ(g_directorEvents[0], std::make_pair(id, 5));
        } else {
            EXPECT_TRUE(g_directorEvents.empty());
        }
        ++id;
    }
    // A unit falls once: a second report would restart the finish.
    g_directorEvents.clear();
    // Actor 20 was the first case and did post then, so the silence now is due to the repeat.
    m_battle->GetActorEntry(20)->OnDefeated(1, 0);
    EXPECT_TRUE(g_directorEvents.empty());
}
