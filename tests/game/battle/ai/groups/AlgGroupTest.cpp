// The AI groups: membership with its packing and heads, and the formation slots.
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "tests/game/battle/ai/AlgFixture.h"

#include <cmath>
#include <cstring>
#include <memory>

using AlgGroupTest = AlgTest;

TEST_F(AlgGroupTest, RemovingTheHeadMakesTheNextOneLeadAndTheLastOneFreesTheGroup) {
    for (std::uint32_t s = 20; s < 23; ++s) Army(s, 1);
    CAlgGroup& group = *m_ai->GetGroup(4);
    group.Form(20, 1, -1);
    ASSERT_TRUE(group.AddMember(21));
    ASSERT_TRUE(group.AddMember(22));
    group.RemoveMember(20);
    EXPECT_EQ(group.GetMember(0), 21u);
    EXPECT_EQ(group.GetMember(1), 22u);
    EXPECT_EQ(group.GetMember(2), 536u);
    EXPECT_TRUE(m_ai->GetArmy(21)->HasFlag(25));
    EXPECT_TRUE(group.IsActive());
    group.RemoveMember(99); // no member: unchanged
    EXPECT_EQ(group.GetMember(1), 22u);
    group.RemoveMember(21);
    group.RemoveMember(22);
    EXPECT_FALSE(group.IsActive());
}

TEST_F(AlgGroupTest, AFullGroupIgnoresAnAddAndADuplicateIsStoredTwice) {
    CAlgGroup& group = *m_ai->GetGroup(5);
    group.Form(10, 3, -1);
    EXPECT_TRUE(group.AddMember(10)); // already the leader: stored again
    EXPECT_EQ(group.GetMember(1), 10u);
    for (std::uint32_t s = 11; s < 17; ++s) EXPECT_TRUE(group.AddMember(s));
    EXPECT_FALSE(group.AddMember(40));
    EXPECT_EQ(group.FindMember(40), -1);
    EXPECT_EQ(group.GetMemberIndex(40), 0u); // a non-member answers as the leader does
    EXPECT_EQ(group.GetMemberIndex(16), 7u);
    EXPECT_FALSE(group.IsLastSlotFree());
    EXPECT_FALSE(group.IsOutOfSlot(40));
}

TEST_F(AlgGroupTest, ARingOfThreePutsItsMembersAtAThirdAndTwoThirdsOfTheTurn) {
    CAlgArmy& leader = Army(20, 1, {10000.0f, 0.0f, 10000.0f, 1.0f});
    Army(21, 1, {10000.0f, 0.0f, 9000.0f, 1.0f});
    Army(22, 1, {10000.0f, 0.0f, 9000.0f, 1.0f});
    leader.m_direction = 0.0f; // facing +z
    CAlgGroup& group = *m_ai->GetGroup(6);
    group.Form(20, 2, -1);
    ASSERT_TRUE(group.AddMember(21));
    ASSERT_TRUE(group.AddMember(22));
    // Centre 150 behind the leader; each slot 150 around it, then 50 forward.
    const Vector4 centre = {10000.0f, 0.0f, 9850.0f, 1.0f};
    const struct {
        std::uint32_t slot;
        float degrees;
    } cases[] = {{21, 120.0f}, {22, 240.0f}};
    for (const auto& c : cases) {
        const float a = c.degrees * 0.017453292f;
        const Vector4 s = group.GetSlotPosition(c.slot, false);
        EXPECT_NEAR(s.x, centre.x + 150.0f * std::sin(a), 0.05f) << c.slot;
        EXPECT_NEAR(s.z, centre.z + 150.0f * std::cos(a) + 50.0f, 0.05f) << c.slot;
    }
}

TEST_F(AlgGroupTest, AColumnMemberOffTheWayToItsPredecessorKeepsItsPlace) {
    CAlgArmy& leader = Army(20, 1, {10000.0f, 0.0f, 10000.0f, 1.0f});
    Army(21, 1, {10000.0f, 0.0f, 9000.0f, 1.0f}); // behind: its slot lies on the way
    Army(22, 1, {10100.0f, 0.0f, 10000.0f, 1.0f}); // beside the leader: its slot is off the way
    leader.m_direction = 0.0f;
    CAlgGroup& group = *m_ai->GetGroup(7);
    group.Form(20, 0, -1);
    ASSERT_TRUE(group.AddMember(21));
    const Vector4 behind = group.GetSlotPosition(21, false);
    EXPECT_NEAR(behind.z, 10000.0f - 175.0f, 0.05f);
    EXPECT_NEAR(behind.x, 10000.0f, 0.05f);
    group.RemoveMember(21);
    ASSERT_TRUE(group.AddMember(22));
    const Vector4 kept = group.GetSlotPosition(22, false);
    EXPECT_EQ(kept.x, 10100.0f);
    EXPECT_EQ(kept.z, 10000.0f);
}

TEST_F(AlgGroupTest, AFollowerTurnsTowardsItsSlotOnlyWhenFarFromIt) {
    CAlgArmy& leader = Army(20, 1, {10000.0f, 0.0f, 10000.0f, 1.0f});
    CAlgArmy& follower = Army(21, 1, {10000.0f, 0.0f, 9000.0f, 1.0f});
    leader.m_direction = 0.0f;
    CAlgGroup& group = *m_ai->GetGroup(8);
    group.Form(20, 0, -1);
    ASSERT_TRUE(group.AddMember(21));
    leader.m_groupIndex = follower.m_groupIndex = 8;
    leader.MarkFlag(25);
    follower.MarkFlag(26);
    follower.FollowFormation();
    EXPECT_TRUE(follower.HasFlag(13));
    EXPECT_NEAR(follower.m_facing, 0.0f, 1e-6f); // straight on towards the slot ahead
    follower.m_position = group.GetSlotPosition(21, false);
    follower.FollowFormation();
    EXPECT_FALSE(follower.HasFlag(13));
    EXPECT_EQ(follower.m_facing, 6.2831855f);
}

// A column slot 175 behind the leader, one stage cell ahead of the member, is taken only
// over a straight way (or from above it, for a flier) onto standing ground of a level
// the member may enter; otherwise the member heads for the leader.
TEST_F(AlgGroupTest, ASlotIsTakenOnlyOverAWayOntoGroundTheMemberMayEnter) {
    auto stage = std::make_unique<StageAreaGrids>();
    ResetStageAreaGrids(stage.get());
    SetStageAreaGrids(stage.get());
    CAlgArmy& leader = Army(20, 1, {10000.0f, 0.0f, 10000.0f, 1.0f});
    Army(21, 1, {10000.0f, 0.0f, 9700.0f, 1.0f}); // cell (40, 38); the slot lies in (40, 39)
    leader.m_direction = 0.0f;
    CAlgGroup& group = *m_ai->GetGroup(8);
    group.Form(20, 0, -1);
    ASSERT_TRUE(group.AddMember(21));
    std::uint16_t& slotGround = stage->heights[39 * StageAreaGrids::kCells + 40];
    S_BATTLE_AREA& area = *m_world->GetArea(m_world->GetAreaIndexAt({10000.0f, 0.0f, 9825.0f, 1.0f}, true));
    const std::uint8_t level = area.kind;
    struct Case {
        bool linked;
        std::int32_t moveClass;
        std::uint16_t ground;
        std::uint8_t level;
        bool taken;
    };
    const Case cases[] = {
        {true, 0, 0, level, true},
        {false, 0, 0, level, false},      // no straight way
        {false, 1, 0, level, true},       // a flier above the slot's ground
        {false, 1, 50, level, false},     // but not below it
        {true, 0, 30000, level, false},   // no standing ground
        {true, 0, 0, 0, false},           // a disabled level
    };
    for (const Case& c : cases) {
        std::memset(stage->links, c.linked ? StageAreaGrids::kAllLinks : 0, sizeof stage->links);
        m_world->GetArmy(21).SetNavMode(c.moveClass);
        slotGround = c.ground;
        area.kind = c.level;
        const Vector4 s = group.GetSlotPosition(21, false);
        EXPECT_NEAR(s.z, c.taken ? 9825.0f : 10000.0f, 0.05f) << c.linked << c.moveClass << c.ground << int(c.level);
    }
    area.kind = level;
    SetStageAreaGrids(nullptr);
}
