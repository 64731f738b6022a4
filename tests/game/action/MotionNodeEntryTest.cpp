// Entering a node through a link: the interrupt of an airborne node, the entry's speed
// bounds, facing and slide, the category side effects, the party call, the chain node
// and the skill cost.
#include "tests/game/action/MotionNodeFixture.h"

#include <cmath>

namespace {

using namespace motfix;

// The shift is done in 64 bits because the tests use bits 38, 47 and 60, beyond a 32-bit integer;
// n must stay below 64.
constexpr std::uint64_t EntryBit(std::uint32_t n) { return std::uint64_t{1} << n; }

class MotionNodeEntryTest : public MotionNodeFixture {
protected:
    // A chain of nodes 0, 1, 2, ... each linked to the next (the last to itself).
    void LoadChain(const std::vector<NodeBytes>& nodes) {
        MotionCartridgeWriter w;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const std::size_t n = w.AddNodeRecord(nodes[i].bytes);
            // With three nodes the targets are 1, 2, 2, so a further TakeFirstLink on the last
            // node enters that same node again.
            const auto next = static_cast<std::int16_t>(i + 1 < nodes.size() ? i + 1 : i);
            w.AddLink(n, {.target = next});
        }
        Load(w);
        // Called for its effect on the loaded link, so the returned pointer is dropped. A test
        // that wants entry fields in a link writes them after LoadChain.
        for (std::size_t i = 0; i < nodes.size(); ++i) EntryLinkOf(static_cast<std::int32_t>(i), 0);
        // Node 0 is really entered here, with its own side effects, so tests set speeds, state
        // flags and the chain node only after loading.
        Enter(0, 0.0f, 1.0f);
    }
    static NodeBytes Node(std::int16_t id, std::uint64_t flags = 0, std::uint8_t category = 0) {
        return NodeBytes({.motionNumber = id, .flags = flags, .category = category});
    }
};

TEST_F(MotionNodeEntryTest, LeavingAnAirborneNodeInterruptsItAndStopsTheRise) {
    struct Case {
        std::uint64_t oldFlags, newFlags;
        bool interrupted;
        float verticalSpeed;
    };
    const Case cases[] = {
        {EntryBit(7), 0, true, 0.0f},
        {EntryBit(7), EntryBit(31), false, 3.0f},  // attribute 34 keeps the rise
        {EntryBit(7), EntryBit(7), false, 3.0f},
        {0, 0, false, 3.0f},
        {0, EntryBit(47), true, 0.0f},
        {EntryBit(38), 0, true, 0.0f},             // leaving a flying node
    };
    for (const Case& c : cases) {
        // Vertical mode 2 leaves both 0.0 and 3.0 alone. Mode 1 would raise either to its 5.0
        // minimum and hide whether the rise was stopped.
        LoadChain({Node(0, c.oldFlags), Node(1, c.newFlags).U8(19, 2)});
        m_position.m_verticalSpeed = 3.0f;
        TakeFirstLink();
        // Bit 7 here belongs to the controller's request flags and is separate from bit 7 of the
        // node flags in the case table.
        EXPECT_EQ((m_ctl.m_requestFlags & EntryBit(7)) != 0, c.interrupted) << c.oldFlags << " " << c.newFlags;
        EXPECT_EQ(m_position.m_verticalSpeed, c.verticalSpeed) << c.oldFlags << " " << c.newFlags;
    }
}

TEST_F(MotionNodeEntryTest, TheEntryVerticalSpeedKeepsItsOwnBounds) {
    // Parameter 12 (5.0) is a minimum here; modes other than 1 are held above
    // parameter 13 (-5.0) instead.
    struct Case {
        std::uint8_t verticalMode;
        float speed, entered;
    };
    // Mode 1 turns 1.0 into 5.0 but leaves 9.0, so 5.0 is no upper limit. Mode 2 lifts -9.0 to
    // -5.0 and passes 1.0 and 9.0 unchanged.
    const Case cases[] = {{1, 1.0f, 5.0f}, {1, 9.0f, 9.0f}, {2, -9.0f, -5.0f}, {2, 1.0f, 1.0f}, {2, 9.0f, 9.0f}};
    for (const Case& c : cases) {
        LoadChain({Node(0), Node(1).U8(19, c.verticalMode)});
        m_position.m_verticalSpeed = c.speed;
        TakeFirstLink();
        EXPECT_EQ(m_position.m_verticalSpeed, c.entered) << int{c.verticalMode} << " " << c.speed;
    }
}

TEST_F(MotionNodeEntryTest, TheNodeAndLinkSetSpeedsFacingAndSlide) {
    // The two 16-bit node speeds are in tenths: 25 adds 2.5 to the horizontal speed and 40 adds
    // 4.0 to the vertical speed.
    LoadChain({Node(0), Node(1, EntryBit(17)).U16(8, 25).U16(10, 40).U8(19, 2)});
    std::uint8_t* link = EntryLinkOf(0, 0);
    link[40] = 20;                     // horizontal speed x 2
    // Slide and rise bytes are whole units, unlike the horizontal factor above, where 20 means
    // 2.0.
    link[42] = 3;                      // slide 3.0 ...
    fixtures::Bytes angle(2);
    PutU16(angle, 0, 90);
    link[44] = angle[0];               // ... 90 degrees off the facing
    link[45] = angle[1];
    link[43] = 6;                      // rise 6.0
    m_position.m_rotation.y = 0.5f;
    m_position.m_horizontalSpeed = 1.0f;
    m_position.m_verticalSpeed = 0.0f;
    TakeFirstLink();
    // Node bit 17 turns the actor around before the speeds take the facing.
    EXPECT_NEAR(m_position.m_rotation.y, 0.5f - 3.1415927f, 1e-5f);
    // The link's factor applies before the node's speed is added: 1.0 x 2 + 2.5 = 4.5. The other
    // order would give 7.0.
    EXPECT_NEAR(m_position.m_horizontalSpeed, 2.0f + 2.5f, 1e-5f);
    EXPECT_NEAR(m_position.m_moveDirection, m_position.m_rotation.y, 1e-5f);
    EXPECT_NEAR(m_position.m_verticalSpeed, 4.0f, 1e-5f);
    EXPECT_EQ(m_ctl.GetSlideRequest().speed, 3.0f);
    // The slide angle is taken from the facing after the turn: about -2.64 + 1.57 = -1.07 radians.
    EXPECT_NEAR(m_ctl.GetSlideRequest().direction, m_position.m_rotation.y + 90.0f * kDeg, 1e-5f);
    EXPECT_EQ(m_ctl.GetSlideRequest().rise, 6.0f);
}

TEST_F(MotionNodeEntryTest, CategoryChangesReachTheArmyRecord) {
    UseStatus(0, 5);
    m_params[46] = 77;
    struct Case {
        std::uint8_t from, to;
        std::vector<std::string> calls;
        float moveValue;
    };
    const Case cases[] = {
        {6, 0, {"End6"}, 0.0f}, {0, 14, {"Begin14"}, 0.0f}, {14, 0, {"End14"}, 0.0f},
        {14, 14, {}, 0.0f},     {0, 16, {}, 77.0f},
    };
    for (const Case& c : cases) {
        m_world.calls.clear();
        LoadChain({Node(0, 0, c.from), Node(1, 0, c.to)});
        // Entering node 0 during the load can log calls of its own, so the log is emptied again to
        // hold just those of the link.
        m_world.calls.clear();
        TakeFirstLink();
        EXPECT_EQ(m_world.calls, c.calls) << int{c.from} << " -> " << int{c.to};
        // A moveValue of 0 means the case does not check it; only the entry into category 16
        // expects parameter 46.
        if (c.moveValue != 0.0f) {
            EXPECT_EQ(m_ctl.GetEntryMoveValue(), c.moveValue);
        }
    }
    // Leaving category 41 carries state bit 5 into bit 4 and drops bit 3.
    LoadChain({Node(0, 0, 41), Node(1)});
    // Bits 5 and 3 (40) become bits 5 and 4 (48): bit 5 is copied, not moved.
    m_ctl.m_stateFlags = EntryBit(5) | EntryBit(3);
    TakeFirstLink();
    EXPECT_EQ(m_ctl.m_stateFlags & (EntryBit(3) | EntryBit(4) | EntryBit(5)), EntryBit(4) | EntryBit(5));
}

TEST_F(MotionNodeEntryTest, ThePartyCallGoesOutOnceAfterTheCallNode) {
    UseStatus(0, 5);
    m_world.partyMember = 12;
    LoadChain({Node(0), Node(1, 0, 37), Node(2), Node(3)});
    TakeFirstLink();
    // Entering the category 37 node only stores the target; the call itself must not have gone out
    // yet.
    EXPECT_EQ(m_ctl.GetPartyCallTarget(), 12);
    EXPECT_TRUE(m_world.partyCalls.empty());
    TakeFirstLink();
    TakeFirstLink();
    TakeFirstLink(); // node 3 into itself
    // Counted after three more entries, so this proves a single call but not which entry sent it.
    ASSERT_EQ(m_world.partyCalls.size(), 1u);
    EXPECT_EQ(m_world.partyCalls[0], 12u);
    EXPECT_EQ(m_ctl.GetPartyCallTarget(), 536);
}

TEST_F(MotionNodeEntryTest, AChainNodeIsConsumedByTheFirstEntryOutsideTheChargeSet) {
    UseStatus(0, 5);
    LoadChain({Node(0), Node(1, 0, 3), Node(2)});
    // Set after the load, since entering node 0, whose category is 0, could already consume the
    // chain.
    m_ctl.SetChainNodeId(4);
    TakeFirstLink(); // category 3 charges: the chain waits
    EXPECT_EQ(m_ctl.GetChainNodeId(), 4);
    EXPECT_TRUE(m_world.paragraphFlags.empty());
    TakeFirstLink();
    EXPECT_EQ(m_ctl.GetChainNodeId(), 255);
    EXPECT_EQ(m_world.paragraphFlags, std::vector<std::int32_t>{41});
}

TEST_F(MotionNodeEntryTest, ASkillNodeCountsAtEveryEntryAlsoIntoItself) {
    UseStatus(0, 5);
    LoadChain({Node(0), NodeBytes({.motionNumber = 1, .flags = EntryBit(60), .skillId = 17})});
    TakeFirstLink();
    EXPECT_EQ(m_world.skillUses, 1);
    // Node 1 is last in the chain, so this link leads back into it and the skill is counted a
    // second time.
    TakeFirstLink();
    EXPECT_EQ(m_world.skillUses, 2);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 1);
    EXPECT_GT(m_ctl.GetRepeatCount(), 0u);
}

TEST_F(MotionNodeEntryTest, SwayCategoriesDrawTheirRandomOffsetsWithinTheirParameters) {
    m_params[37] = 10;
    m_params[38] = 20;
    // The offsets are random, so the range is sampled over several fresh entries.
    for (int round = 0; round < 20; ++round) {
        LoadChain({Node(0), Node(1, 0, 26)});
        TakeFirstLink();
        float a = 0.0f, b = 0.0f;
        m_ctl.GetEntryRandomOffsets(&a, &b);
        // Parameters are in degrees and offsets in radians, so 10 gives about -0.175 up to, but
        // not including, 0.175.
        EXPECT_GE(a, -10.0f * kDeg);
        EXPECT_LT(a, 10.0f * kDeg);
        EXPECT_GE(b, -20.0f * kDeg);
        EXPECT_LT(b, 20.0f * kDeg);
    }
    LoadChain({Node(0), Node(1, 0, 44)});
    TakeFirstLink();
    // Starting from 1.0 shows that the zeros come from the controller and not from the locals.
    float a = 1.0f, b = 1.0f;
    m_ctl.GetEntryRandomOffsets(&a, &b);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
}

} // namespace
