// The frame end's attack spawning: which entries are due in a step (instants, repeat
// windows, every-frame entries), the spawned-in-node groups, what each kind of entry
// spawns, the bookkeeping that runs also without a spawn, and the registered list.
#include "tests/game/action/MotionNodeFixture.h"
#include "game/action/core/ActorManager.h"

namespace {

using namespace motfix;

// The one is 64 bits wide because these tests name flag bits up to 57; shifting a plain int that
// far is undefined. n must stay below 64.
constexpr std::uint64_t AtkBit(std::uint32_t n) { return std::uint64_t{1} << n; }

// Runs the frame end on the action module of a real unit, because a spawn request names its owning
// actor. Tests load entries into node 0, start it at a clock and then read the world's list of due
// entries, the spawn queue or the controller's own lists.
class MotionNodeAttacksTest : public MotionNodeFixture {
protected:
    void SetUp() override {
        MotionNodeFixture::SetUp();
        InitActionSystem();
        CreateFamilyModelResources();
        m_unit = MakeUnit(9, 5);
        // A fatal failure here keeps the test body from running, so the tests use m_unit without
        // checking it again.
        ASSERT_NE(m_unit, nullptr);
        // The cast is unchecked: it relies on a unit of kind 9 being given a motion-node
        // controller.
        m_unitCtl = static_cast<CVeskModuleActionMotNode*>(m_unit->GetActionModule());
    }
    void TearDown() override {
        // Queued requests point at the unit and into m_set, so they go before the things they
        // refer to are torn down.
        Actors().ClearRequests();
        DestroyFamilyModelResources();
        MotionNodeFixture::TearDown();
    }
    // Node 0 with the entries, bound to the unit's controller at the clock.
    void LoadEntries(const std::vector<EntryBytes>& entries, std::uint64_t headerFlags = 0) {
        MotionCartridgeWriter w;
        const std::size_t n = w.AddNode({.motionNumber = 0, .flags = headerFlags});
        for (const EntryBytes& e : entries) w.AddEvent(n, e.bytes);
        m_bytes = w.Build();
        // A failed read leaves only this helper; the calling test goes on, with its own
        // expectations still running.
        ASSERT_TRUE(m_set.Read(m_bytes.data(), m_bytes.size(), CUnitKey{}));
        m_unitCtl->SetNodeSet(&m_set);
    }
    // Runs the frame end at the clock; answers how many entries were due.
    std::size_t DueAt(float clock, float step = 1.0f) {
        m_unitCtl->StartNodeById(0, clock);
        // The step is written after the node start, so the frame end works with the value the
        // caller asked for.
        m_unitCtl->m_actionStep = step;
        // Emptied just before the call, so the answer counts this one frame end and nothing left
        // from an earlier one.
        m_world.lastAttackNodes.clear();
        m_unitCtl->EndFrame();
        return m_world.lastAttackNodes.size();
    }
    // Walks list 0 from index 0 until the first null, so the count is right only while the
    // requests lie without gaps.
    std::uint32_t QueuedSpawns() const {
        std::uint32_t n = 0;
        while (GetActionSystem()->m_actors.GetSpawnRequest(0, n) != nullptr) ++n;
        return n;
    }

    CVeskDataBase* m_unit = nullptr;
    CVeskModuleActionMotNode* m_unitCtl = nullptr;
};

// Window bounds are in tenths of a frame, the interval in whole frames: Window(100, 300, 5) has
// instants at 10, 15, 20 and 25. A step covers the time from the clock to clock + step, so clock
// 24.5 with step 1 reaches 25, while 29.5 reaches only the end at 30, which does not count.
TEST_F(MotionNodeAttacksTest, AnEntryIsDueWhenOneOfItsInstantsFallsInTheStep) {
    struct Case {
        const char* name;
        EntryBytes entry;
        float clock, step;
        std::size_t due;
    };
    // The wide step runs from 9 to 21 and passes 10, 15 and 20, yet the entry is due once. Bit 17
    // of flags B makes an entry due outside its window and between instants too, but a start of
    // 0xFFFF still switches it off.
    const Case cases[] = {
        {"instant at 10.5", EntryBytes().Window(105, 0xFFFF), 10.0f, 1.0f, 1},
        {"instant passed", EntryBytes().Window(105, 0xFFFF), 10.6f, 1.0f, 0},
        {"instant ahead", EntryBytes().Window(105, 0xFFFF), 9.4f, 1.0f, 0},
        {"window at 10", EntryBytes().Window(100, 300, 5), 10.0f, 1.0f, 1},
        {"window at 15", EntryBytes().Window(100, 300, 5), 15.0f, 1.0f, 1},
        {"window at 25", EntryBytes().Window(100, 300, 5), 24.5f, 1.0f, 1},
        {"between instants", EntryBytes().Window(100, 300, 5), 11.0f, 1.0f, 0},
        {"the end is no instant", EntryBytes().Window(100, 300, 5), 29.5f, 1.0f, 0},
        {"a wide step takes one", EntryBytes().Window(100, 300, 5), 9.0f, 12.0f, 1},
        {"every frame outside", EntryBytes().Window(100, 300, 5).FlagsB(1u << 17), 40.0f, 1.0f, 1},
        {"every frame between", EntryBytes().Window(100, 300, 5).FlagsB(1u << 17), 11.0f, 1.0f, 1},
        {"interval 0 is one instant", EntryBytes().Window(100, 300, 0), 10.0f, 1.0f, 1},
        {"interval 0 once only", EntryBytes().Window(100, 300, 0), 15.0f, 1.0f, 0},
        {"off", EntryBytes().Window(0xFFFF, 300, 5).FlagsB(1u << 17), 10.0f, 1.0f, 0},
        {"end before start", EntryBytes().Window(300, 100, 5), 30.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        LoadEntries({c.entry});
        EXPECT_EQ(DueAt(c.clock, c.step), c.due) << c.name;
    }
}

TEST_F(MotionNodeAttacksTest, AGroupThatHitInThisNodeIsNotSpawnedAgainUntilTheNodeIsEntered) {
    // Byte 95 holds the group that NoteSpawnedInNode is asked about. Both entries have an instant
    // at 10; the first is also due on every frame, so only its group can hold it back.
    LoadEntries({EntryBytes().Window(100, 300, 5).FlagsB(1u << 17).Byte(95, 3), EntryBytes().Window(100, 300, 5).Byte(95, 4)});
    EXPECT_EQ(DueAt(10.0f), 2u);
    m_unitCtl->NoteSpawnedInNode(3);
    m_unitCtl->m_actionStep = 1.0f;
    m_world.lastAttackNodes.clear();
    m_unitCtl->EndFrame();
    // Of the two due entries, group 3 is now held and group 4 is left.
    EXPECT_EQ(m_world.lastAttackNodes.size(), 1u);
    // An entry's global index equal to a held group is no match: only groups count.
    m_unitCtl->NoteSpawnedInNode(0);
    m_world.lastAttackNodes.clear();
    m_unitCtl->EndFrame();
    EXPECT_EQ(m_world.lastAttackNodes.size(), 1u);
    // Entering a node through a link clears the list.
    MotionCartridgeWriter w;
    const std::size_t n = w.AddNode({.motionNumber = 0});
    w.AddEvent(n, EntryBytes().Window(100, 300, 5).FlagsB(1u << 17).Byte(95, 3).bytes);
    // The link leads back to node 0 itself, so the list has to be cleared by the entering, not by
    // a change of node.
    w.AddLink(n, {.target = 0});
    m_bytes = w.Build();
    ASSERT_TRUE(m_set.Read(m_bytes.data(), m_bytes.size(), CUnitKey{}));
    m_unitCtl->SetNodeSet(&m_set);
    m_unitCtl->StartNodeById(0, 10.0f);
    // Noted after the start, so the list holds something when the link is taken.
    m_unitCtl->NoteSpawnedInNode(3);
    m_unitCtl->TakeLink(m_set.GetEntryTransition(*m_set.GetMotion(0), 0), false);
    // List 1 holds the groups spawned in this node, list 0 the entries registered in this frame;
    // -1 marks an empty place.
    EXPECT_EQ(m_unitCtl->GetSpawnedEntry(1, 0), -1);
}

// Due and spawned are separate answers: every row expects one due entry, even where nothing is
// queued.
TEST_F(MotionNodeAttacksTest, EachKindOfEntrySpawnsItsOwnWayAndTheBookkeepingAlwaysRuns) {
    struct Case {
        const char* name;
        EntryBytes entry;
        std::int32_t heldCondition;
        bool leader;
        std::uint32_t spawns;
        std::uint32_t conditions;
    };
    // Bit 57 of flags A marks the entries that act through others. With bytes 170 and 171 set,
    // such an entry leaves a pending condition in place of a spawn; for the leader it spawns;
    // while condition 5 is held it does neither, although the leader flag is set.
    const Case cases[] = {
        {"melee", EntryBytes().Window(100, 0xFFFF), -1, false, 1, 0},
        {"weapon shot without a weapon", EntryBytes().Window(100, 0xFFFF).Byte(142, 0), -1, false, 0, 0},
        {"through others: a condition", EntryBytes().Window(100, 0xFFFF).FlagsA(AtkBit(57)).Byte(170, 9).Byte(171, 0), -1, false, 0, 1},
        {"through others: the leader", EntryBytes().Window(100, 0xFFFF).FlagsA(AtkBit(57)), -1, true, 1, 0},
        {"through others under condition 5", EntryBytes().Window(100, 0xFFFF).FlagsA(AtkBit(57)).Byte(87, 2), 5, true, 0, 0},
    };
    // This is the unit that leaderTargetSlot names below.
    ASSERT_NE(MakeUnit(9, 6), nullptr);
    m_world.alg.grouped = 1;
    m_world.alg.commandValue = 1;
    m_world.alg.leaderCommand = 1;
    m_world.alg.leaderTargetSlot = 6;
    auto* status = static_cast<CVeskModuleStatusUnitCommon*>(m_unit->GetStatusModule());
    for (const Case& c : cases) {
        // Requests from the last row point into m_set, which LoadEntries reads anew, so they are
        // dropped first. The counts below are totals and need empty queues as well.
        Actors().ClearRequests();
        status->ClearPendingConditions();
        m_world.heldCondition = c.heldCondition;
        m_world.algArmy = c.leader;
        LoadEntries({c.entry});
        EXPECT_EQ(DueAt(10.0f), 1u) << c.name;
        EXPECT_EQ(QueuedSpawns(), c.spawns) << c.name;
        SPendingCondition pending[CVeskModuleStatusUnitCommon::kPendingConditionCount];
        EXPECT_EQ(status->GetPendingConditions(pending), c.conditions) << c.name;
        if (c.spawns != 0) {
            const S_VESK_SPAWN_REQUEST* request = GetActionSystem()->m_actors.GetSpawnRequest(0, 0);
            // The request carries the address of the entry inside the node set, so the set has to
            // stay loaded while requests wait.
            EXPECT_EQ(request->paramList, static_cast<const void*>(m_set.GetAttackList()));
            EXPECT_EQ(request->ownerActor, m_unit);
        }
    }
}

TEST_F(MotionNodeAttacksTest, AirborneSpawnsCutTheMoveFactorAndTheFrameEndClearsItsMarks) {
    m_params[54] = 50;
    // The instants at 10.0 and 10.4 both fall in the step from 10 to 11, so two spawns happen in
    // one frame end.
    LoadEntries({EntryBytes().Window(100, 0xFFFF), EntryBytes().Window(104, 0xFFFF)}, AtkBit(7));
    m_unitCtl->SetMovementOffsets(3.0f, 4.0f);
    m_unitCtl->StartNodeById(0, 10.0f);
    m_unitCtl->m_actionStep = 1.0f;
    m_unitCtl->m_requestFlags |= AtkBit(20) | AtkBit(34) | AtkBit(39) | AtkBit(45);
    m_unitCtl->EndFrame();
    // Each of the two spawns multiplies the factor by the 50 percent of parameter 54: 1 x 0.5 x
    // 0.5 = 0.25.
    EXPECT_EQ(m_unitCtl->GetMoveFactor(), 0.25f);
    EXPECT_EQ(m_unitCtl->m_requestFlags & (AtkBit(20) | AtkBit(34) | AtkBit(39) | AtkBit(45)), 0u);
    m_unitCtl->StartNode(0);
    // The cut lasts only until a node is started again.
    EXPECT_EQ(m_unitCtl->GetMoveFactor(), 1.0f);
}

TEST_F(MotionNodeAttacksTest, TheRegisteredListKeepsOneEntryPerGroupForTheFrame) {
    // Byte 123 is the group for this list, apart from byte 95, which serves the list kept for the
    // node.
    LoadEntries({EntryBytes().Byte(123, 2), EntryBytes().Byte(123, 2), EntryBytes().Byte(123, 5)});
    m_unitCtl->StartNodeById(0, 0.0f);
    // Index 1 shares group 2 with index 0 and is dropped; 99 is past the three entries and is
    // ignored. That leaves 0 and 2.
    for (std::int32_t index : {0, 1, 2, 99}) m_unitCtl->NoteAttackRegistered(index);
    EXPECT_EQ(m_unitCtl->GetSpawnedEntry(0, 0), 0);
    EXPECT_EQ(m_unitCtl->GetSpawnedEntry(0, 1), 2);
    EXPECT_EQ(m_unitCtl->GetSpawnedEntry(0, 2), -1);
    EXPECT_EQ(m_unitCtl->FindSpawnedEntryByGroup(2), 0);
    EXPECT_TRUE(m_unitCtl->HasSpawnedEntryOfGroup(2));
    EXPECT_FALSE(m_unitCtl->HasSpawnedEntryOfGroup(1));
    // Group 5 is beyond the node set's three entries: not asked about.
    EXPECT_EQ(m_unitCtl->FindSpawnedEntryByGroup(5), -1);
    m_unitCtl->EndFrame();
    EXPECT_FALSE(m_unitCtl->HasSpawnedEntryOfGroup(2));
}

} // namespace

namespace {

// The push is stored per frame. Strength 1 covers 30 units in 30 frames, so an attacker 100 away
// at (60, 0, 80) gives the unit direction (0.6, 0, 0.8). Strength 2 would cover 60, but the way is
// capped at the distance of 50, and 50 / 30 = 1.6667.
TEST_F(MotionNodeAttacksTest, AKnockBackPushLeadsTowardTheAttackerForThirtyFrames) {
    CVeskDataBase* attacker = MakeUnit(9, 6);
    ASSERT_NE(attacker, nullptr);
    struct Case {
        Vector4 attackerAt;
        float strength;
        Vector4 push;
        bool pushed;
    };
    const Case cases[] = {
        {{60.0f, 0.0f, 80.0f, 1.0f}, 1.0f, {0.6f, 0.0f, 0.8f, 0.0f}, true},           // 30 of the 100 apart
        {{0.0f, 0.0f, -50.0f, 1.0f}, 2.0f, {0.0f, 0.0f, -1.6666667f, 0.0f}, true},    // the whole 50
        {{0.0f, 100.0f, 0.0f, 1.0f}, 1.0f, {0.0f, 1.0f, 0.0f, 0.0f}, true},           // straight above
        {{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, {0.0f, 0.0f, 0.0f, 0.0f}, false},            // on the actor: no way to go
    };
    for (const Case& c : cases) {
        m_unit->GetPositionModule()->Warp({0.0f, 0.0f, 0.0f, 1.0f});
        // The last row expects no push at all, so the push and the request flags of the row before
        // must be gone.
        m_unit->GetPositionModule()->ClearPush();
        attacker->GetPositionModule()->Warp(c.attackerAt);
        m_unitCtl->m_requestFlags = 0;
        m_unitCtl->StartKnockbackPush(attacker, c.strength);
        const CVeskModulePositionBase& p = *m_unit->GetPositionModule();
        // The direction and the division by 30 are rounded, so the parts are compared with a
        // tolerance; the frame count is exact.
        EXPECT_NEAR(p.m_push.x, c.push.x, 1e-5f) << c.attackerAt.x << " " << c.attackerAt.y << " " << c.attackerAt.z;
        EXPECT_NEAR(p.m_push.y, c.push.y, 1e-5f) << c.attackerAt.y;
        EXPECT_NEAR(p.m_push.z, c.push.z, 1e-5f) << c.attackerAt.z;
        EXPECT_EQ(p.m_pushFrames, c.pushed ? 30.0f : -1.0f); // -1: no push
        EXPECT_EQ((m_unitCtl->m_requestFlags & AtkBit(55)) != 0, c.pushed);
    }
}

} // namespace
