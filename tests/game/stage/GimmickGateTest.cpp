// Gates and doors over time with a fixed step: the request table, when the collision
// goes and comes back, the saved state, rattling, held angles, and the breakable gate's
// break with the AI's blocked cells.
#include "game/battle/Battle.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/stage/GimmickBreakGate.h"
#include "game/stage/StageSystem.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickDamageGate.h"
#include "game/stage/GimmickFrontEnd.h"
#include "game/stage/GimmickLinkedHits.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickGate.h"
#include "game/stage/GimmickObjectMoves.h"
#include "tests/game/stage/GimmickGroupFixture.h"
#include "tests/game/stage/GimmickStandIns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

constexpr float kGateUpdateStep = 1.0f / 60.0f;

float TurnOf(const Quaternion& q) { return 2.0f * std::atan2(q.y, q.w); }

template <class T>
struct SGate {
    SGimmickGroupFixture fixture;
    T gate;
    SGate(std::int32_t type, std::uint32_t objects, const Vector4& at = Vector4{0.0f, 0.0f, 0.0f, 1.0f})
        : fixture(objects, at) {
        gate.type = type;
        gate.InitFromData(&fixture.group);
        gate.Start();
    }
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += kGateUpdateStep) gate.Update(kGateUpdateStep);
    }
    // A swinging gate just asked to close: closing for 1.5 s with the closed pose's
    // collision from its first step, then closed and shut.
    void ExpectClosingBlocksUntilShut() {
        for (int i = 0; i < 89; ++i) {
            gate.Update(kGateUpdateStep);
            ASSERT_EQ(gate.state, 1);
            ASSERT_TRUE(fixture.Blocks(0) && fixture.Blocks(1)) << "a closing gate keeps the closed pose's collision";
        }
        EXPECT_GT(TurnOf(fixture.objects[0].rotation), 0.0f) << "not yet shut";
        Run(2.0f * kGateUpdateStep);
        EXPECT_EQ(gate.state, 2);
        EXPECT_NEAR(TurnOf(fixture.objects[0].rotation), 0.0f, 1e-5f);
    }
    // A swinging gate after its first opening step: still opening short of 1.5 s, then
    // open with its leaves turned apart.
    void ExpectOpeningEndsInItsTime() {
        Run(1.5f - 2.0f * kGateUpdateStep);
        EXPECT_EQ(gate.state, 3) << "still opening short of 1.5 s";
        Run(2.0f * kGateUpdateStep);
        EXPECT_EQ(gate.state, 0);
        EXPECT_NEAR(TurnOf(fixture.objects[0].rotation), kGimmickHalfPi, 1e-4f);
        EXPECT_NEAR(TurnOf(fixture.objects[1].rotation), -kGimmickHalfPi, 1e-4f);
    }
};

TEST(GimmickGate, RequestsTakeTheTablesStatesFromEachState) {
    struct SCase {
        std::int32_t from, request;
        bool taken;
        std::int32_t to;
    };
    // States: 0 open, 1 closing, 2 closed, 3 opening, 4 held, 5 rattling, 6 removed.
    const SCase cases[] = {
        {2, 0, true, 2}, {2, 1, true, 0}, {2, 2, false, 2}, {2, 3, true, 3}, {2, 4, true, 4},
        {2, 5, true, 5}, {2, 6, true, 6}, {2, 7, false, 2}, {2, -1, false, 2},
        {0, 2, true, 1}, {0, 3, false, 0}, {0, 5, false, 0}, {0, 4, true, 4},
        {4, 4, true, 4}, {4, 2, false, 4}, {4, 1, true, 0},
        // Leaving the removed state takes the new state even when the move is refused.
        {6, 3, true, 3}, {6, 2, true, 1}, {6, 1, true, 0},
    };
    for (const SCase& c : cases) {
        SGate<CGimmickGate> g(0, 2);
        if (c.from == 0) {
            ASSERT_TRUE(g.gate.Open(true));
        } else if (c.from != 2) {
            ASSERT_TRUE(g.gate.SetState(c.from));
        }
        EXPECT_EQ(g.gate.RequestState(c.request), c.taken) << c.from << " asked " << c.request;
        EXPECT_EQ(g.gate.state, c.to) << c.from << " asked " << c.request;
    }
    // IsInState: closing and opening answer for where they are heading only once there.
    const std::int32_t states[] = {0, 1, 2, 3, 4, 5, 6};
    const bool expected[7][7] = {
        // request: 0     1      2      3      4      5      6
        {false, true, false, true, false, false, false},  // open
        {false, false, false, false, false, false, false}, // closing
        {true, false, true, false, false, false, false},  // closed
        {false, false, false, false, false, false, false}, // opening
        {false, false, false, false, true, false, false},  // held
        {false, false, false, false, false, true, false},  // rattling
        {false, false, false, false, false, false, true},  // removed
    };
    for (std::int32_t s : states) {
        CGimmickGate gate;
        gate.state = s;
        for (std::int32_t r = 0; r < 7; ++r) EXPECT_EQ(gate.IsInState(r), expected[s][r]) << "state " << s << " request " << r;
    }
}

TEST(GimmickGate, ASwingingGateOpensInItsTimeAndBlocksOnlyWhenClosed) {
    SGate<CGimmickGate> g(0, 2);
    EXPECT_EQ(g.gate.state, 2);
    EXPECT_TRUE(g.fixture.Blocks(0) && g.fixture.Blocks(1)) << "started closed";
    ASSERT_TRUE(g.gate.Open(false));
    g.gate.Update(kGateUpdateStep);
    EXPECT_FALSE(g.fixture.Blocks(0) || g.fixture.Blocks(1)) << "the collision goes at the first opening step";
    std::uint8_t record[16] = {};
    ASSERT_TRUE(g.gate.SaveState(record));
    EXPECT_EQ(ReadGimmickWord(record, 0), 0u) << "an opening gate is saved open";
    g.ExpectOpeningEndsInItsTime();

    ASSERT_TRUE(g.gate.Close(false));
    g.ExpectClosingBlocksUntilShut();
    ASSERT_TRUE(g.gate.SaveState(record));
    CGimmickGate loaded;
    SGimmickGroupFixture other(2);
    loaded.type = 0;
    loaded.InitFromData(&other.group);
    ASSERT_TRUE(loaded.LoadState(record));
    EXPECT_EQ(loaded.state, 2);
    EXPECT_FALSE(loaded.LoadState(nullptr));
}

TEST(GimmickGate, ASlidingGateMovesItsLeavesByTheirWidthsAndTheFoldingDoorTakesThreeSeconds) {
    SGate<CGimmickGate> g(1, 2);
    const float x0 = g.fixture.objects[0].position.x, x1 = g.fixture.objects[1].position.x;
    ASSERT_TRUE(g.gate.Open(false));
    g.Run(0.75f);
    EXPECT_NEAR(g.fixture.objects[0].position.x, x0 - 60.0f, 0.5f) << "halfway";
    g.Run(0.75f + kGateUpdateStep);
    EXPECT_EQ(g.gate.state, 0);
    EXPECT_NEAR(g.fixture.objects[0].position.x, x0 - 120.0f, 1e-3f);
    EXPECT_NEAR(g.fixture.objects[1].position.x, x1 + 120.0f, 1e-3f);
    EXPECT_TRUE(g.gate.Close(true));
    EXPECT_NEAR(g.fixture.objects[0].position.x, x0, 1e-3f);

    SGate<CGimmickClosetDoor> closet(4, 4);
    ASSERT_TRUE(closet.gate.Open(false));
    closet.Run(2.9f);
    EXPECT_EQ(closet.gate.state, 3);
    closet.Run(0.2f);
    EXPECT_EQ(closet.gate.state, 0);
    EXPECT_FALSE(closet.fixture.Blocks(1));

    SGate<CGimmickFallingDoor> sinking(2, 1);
    const float y0 = sinking.fixture.objects[0].position.y;
    ASSERT_TRUE(sinking.gate.Open(true));
    EXPECT_NEAR(sinking.fixture.objects[0].position.y, y0 - 800.0f, 1e-3f);
    EXPECT_FALSE(sinking.fixture.Blocks(0)) << "the sunk door lets units over it";
    SGate<CGimmickFallingDoor> rising(3, 1);
    ASSERT_TRUE(rising.gate.Open(true));
    EXPECT_NEAR(rising.fixture.objects[0].position.y, y0 + 700.0f, 1e-3f);
}

TEST(GimmickGate, RattlingRestartsItsThreeSecondsAndHeldAnglesPoseTheLeaves) {
    SGate<CGimmickGate> g(0, 2);
    ASSERT_TRUE(g.gate.RequestState(5));
    EXPECT_FLOAT_EQ(g.gate.timer, 3.0f);
    g.Run(2.9f);
    EXPECT_LT(g.gate.timer, 0.2f);
    g.Run(0.2f);
    EXPECT_GT(g.gate.timer, 2.8f) << "shaken again and the 3 s restarted";

    SGate<CGimmickGate> held(0, 2);
    EXPECT_FALSE(held.gate.SetHeldAngle(1.0f)) << "only a held gate takes an angle";
    ASSERT_TRUE(held.gate.RequestState(4));
    ASSERT_TRUE(held.gate.SetHeldAngle(0.0f));
    EXPECT_NEAR(TurnOf(held.fixture.objects[0].rotation), 0.0f, 1e-5f);
    ASSERT_TRUE(held.gate.SetHeldAngle(2.0f));
    EXPECT_NEAR(TurnOf(held.fixture.objects[0].rotation), kGimmickHalfPi, 1e-4f);
}

TEST(GimmickGate, AnAnimatedGateFinishesWhenItsObjectsClocksStop) {
    SGate<CGimmickMotionGate> g(60, 2);
    EXPECT_EQ(g.gate.state, 2);
    ASSERT_TRUE(g.gate.Open(false));
    EXPECT_EQ(g.fixture.objects[0].variant, 3);
    g.gate.Update(kGateUpdateStep);
    EXPECT_EQ(g.gate.state, 3) << "a clock that has not stood still yet";
    g.gate.Update(kGateUpdateStep);
    EXPECT_EQ(g.gate.state, 0);
    EXPECT_FALSE(g.fixture.Blocks(0)) << "open animated gates let units through";
}

TEST(GimmickBreakGate, CellsComeFromSaturatedTruncationAndSkipWhatLiesOutside) {
    const struct {
        float world;
        std::uint32_t cell;
    } cases[] = {{0.0f, 0}, {249.9f, 0}, {250.0f, 1}, {63999.0f, 255}, {64000.0f, 256}, {-0.5f, 0},
                 {-1.0f, UINT32_MAX}, {-1e30f, UINT32_MAX}, {1e30f, UINT32_MAX}, {NAN, UINT32_MAX}, {INFINITY, UINT32_MAX}};
    for (const auto& c : cases) EXPECT_EQ(CGimmickAllBreakGate::CellOf(c.world), c.cell) << c.world;
}

TEST(GimmickBreakGate, WornDownItBreaksAtTheNextUpdateAndFreesItsTwelveCells) {
    std::unique_ptr<CAlgManager> ai = std::make_unique<CAlgManager>();
    CAlgManager::SetInstance(ai.get());
    const CAlgNavGrid& grid = ai->m_pathHelper;
    SGate<CGimmickAllBreakGate> g(55, 2, Vector4{10000.0f, 0.0f, 10000.0f, 1.0f});
    // Footprint x 10000 + {625, 875, -625, -875}, z 10000 + {125, -125, -375}.
    const std::uint32_t xs[] = {42, 43, 37, 36}, zs[] = {40, 39, 38};
    for (std::uint32_t x : xs)
        for (std::uint32_t z : zs) EXPECT_TRUE(grid.IsFineBlocked(x, z)) << x << "," << z;
    EXPECT_TRUE(g.gate.CanBeAttacked(0, 0, 5));
    g.gate.hp = 0.5f;
    g.gate.Update(kGateUpdateStep);
    EXPECT_EQ(g.gate.state, 6);
    EXPECT_TRUE(g.gate.IsInState(6) && g.gate.IsInState(7));
    EXPECT_FALSE(g.gate.CanBeAttacked(0, 0, 5));
    for (std::uint32_t x : xs)
        for (std::uint32_t z : zs) EXPECT_FALSE(grid.IsFineBlocked(x, z)) << x << "," << z;
    // Back whole at once: the cells blocked again and the durability full.
    ASSERT_TRUE(g.gate.RequestState(0));
    EXPECT_FLOAT_EQ(g.gate.hp, g.gate.maxHp);
    EXPECT_TRUE(grid.IsFineBlocked(42, 40));
    EXPECT_TRUE(g.gate.RequestState(8));
    EXPECT_TRUE(g.gate.IsInState(8));

    // Placed across the grid's low edge: the points at negative x stay out of it.
    SGate<CGimmickAllBreakGate> edge(56, 2, Vector4{-100.0f, 0.0f, 300.0f, 1.0f});
    EXPECT_TRUE(grid.IsFineBlocked(2, 1)) << "x 525 and z 425";
    EXPECT_TRUE(grid.IsFineBlocked(3, 0)) << "x 775 and z 175";
    ASSERT_TRUE(edge.gate.RequestState(7)) << "a silent break";
    EXPECT_FALSE(grid.IsFineBlocked(2, 1));
    EXPECT_EQ(edge.gate.state, 6);
    CAlgManager::SetInstance(nullptr);
}

// A breakable gate (type 55, id 73) of two objects at (10000, 10000), with the AI's grid
// and a battle's units of its own; taken down whatever the test ends on.
struct SBreakGateRig {
    explicit SBreakGateRig(std::uint8_t durabilityClass) {
        RegisterGateAndDeviceGimmicks();
        CAlgManager::SetInstance(ai.get());
        CBattle::SetInstance(battle.get());
        gimmicks = &MakeGimmickManager();
        definition[CGimmickBasic::kDefinitionDurabilityClass] = durabilityClass;
        fixture.group.definition = definition;
        gate = dynamic_cast<CGimmickAllBreakGate*>(gimmicks->AddGimmick(55, 73, 0, &fixture.group));
    }
    ~SBreakGateRig() {
        CGimmickManager::Destroy();
        CBattle::SetInstance(nullptr);
        CAlgManager::SetInstance(nullptr);
        ClearGimmickCreators();
    }
    std::unique_ptr<CAlgManager> ai = std::make_unique<CAlgManager>();
    std::unique_ptr<CBattle> battle = std::make_unique<CBattle>();
    SGimmickGroupFixture fixture{2, Vector4{10000.0f, 0.0f, 10000.0f, 1.0f}};
    std::uint8_t definition[64] = {};
    CGimmickManager* gimmicks = nullptr;
    CGimmickAllBreakGate* gate = nullptr;
};

} // namespace

// Units bound to a breakable gate take no blows: the gate takes them. Worn below 1 it
// breaks at its next update, fells the family and allied units bound to it (an enemy
// bound to it stands), and the AI may walk its cells again.
TEST(GimmickBreakGate, BlowsAtItsBoundUnitsWearItDownUntilItFellsThemAndFreesItsCells) {
    SBreakGateRig rig(1); // 20
    const std::unique_ptr<CAlgManager>& ai = rig.ai;
    const std::unique_ptr<CBattle>& battle = rig.battle;
    CGimmickManager& gimmicks = *rig.gimmicks;
    CGimmickAllBreakGate* gate = rig.gate;
    ASSERT_NE(gate, nullptr);
    gate->Start();
    ASSERT_EQ(gate->state, 2);
    ASSERT_FLOAT_EQ(gate->hp, 20.0f);
    const auto unit = [&](std::uint32_t slot, std::uint8_t kind, std::int32_t link) -> CArmy& {
        CArmy& army = battle->GetArmy(slot);
        army.SetKey(CUnitKey::Make(5, kind));
        army.SetFlags(1);
        army.SetLinkedGimmickId(link);
        return army;
    };
    const CArmy& ally = unit(20, CUnitKey::kAllyMonster, 73);
    const CArmy& family = unit(21, CUnitKey::kFamilyMember, 73);
    const CArmy& enemy = unit(22, CUnitKey::kEnemyMonster, 73);
    const CArmy& elsewhere = unit(23, CUnitKey::kAllyMonster, 74);
    const auto felled = [](const CArmy& army) { return (army.GetFlags() & (1ull << 3)) != 0; };

    SGimmickAttack blow{};
    blow.direction = Vector4{1.0f, 0.0f, 0.0f, 0.0f};
    blow.team = 536;
    blow.player = -1;
    blow.power = 12.5f;
    ASSERT_TRUE(QueueLinkedGimmickHit(73, blow));
    ASSERT_TRUE(QueueLinkedGimmickHit(75, blow)) << "an id no gimmick has";
    EXPECT_FALSE(QueueLinkedGimmickHit(-1, blow));
    EXPECT_EQ(DeliverLinkedGimmickHits(), 1u);
    EXPECT_EQ(GetQueuedLinkedGimmickHits(), 0u);
    EXPECT_FLOAT_EQ(gate->hp, 8.0f) << "the power as whole damage";
    gate->Update(kGateUpdateStep);
    EXPECT_EQ(gate->state, 2) << "8 left: it stands";
    EXPECT_TRUE(ai->m_pathHelper.IsFineBlocked(42, 40));

    // While it stands a unit the AI leads comes onto cell (43, 39) anyway, as units fighting
    // on the ground under a gate's end do: that cell never counts as crossed once it broke.
    CArmy& fighter = unit(25, CUnitKey::kEnemyMonster, -1);
    fighter.SetPosition(Vector4{11500.0f, 0.0f, 9900.0f, 1.0f});
    FinishStageGimmickLogs();
    fighter.SetPosition(Vector4{10900.0f, 0.0f, 9900.0f, 1.0f});
    FinishStageGimmickLogs();
    fighter.SetPosition(Vector4{11500.0f, 0.0f, 9900.0f, 1.0f});

    ASSERT_TRUE(QueueLinkedGimmickHit(73, blow));
    EXPECT_EQ(DeliverLinkedGimmickHits(), 1u);
    EXPECT_FLOAT_EQ(gate->hp, 0.0f);
    EXPECT_FALSE(felled(ally)) << "the break comes with the next update";
    // A unit the AI leads stands where the gate will free a cell (x 10625, z 10125), another
    // stands at the gate's middle, on none of its cells.
    CArmy& walker = unit(24, CUnitKey::kEnemyMonster, -1);
    walker.SetPosition(Vector4{10500.0f, 0.0f, 10300.0f, 1.0f});
    // The manager's step wears it down while the AI worker would be moving the units: the
    // bound units, the cells and the break itself wait for the step's end.
    gimmicks.Update(kGateUpdateStep);
    EXPECT_EQ(gate->state, 2) << "broken at the step's end, not beside the AI worker";
    EXPECT_FALSE(felled(ally));
    EXPECT_TRUE(ai->m_pathHelper.IsFineBlocked(42, 40));
    FinishStageGimmickLogs();
    EXPECT_EQ(gate->state, 6);
    EXPECT_TRUE(felled(ally));
    EXPECT_TRUE(felled(family));
    EXPECT_FALSE(felled(enemy)) << "only family and allied units fall with it";
    EXPECT_FALSE(felled(elsewhere));
    const std::uint32_t xs[] = {42, 43, 37, 36}, zs[] = {40, 39, 38};
    for (std::uint32_t x : xs)
        for (std::uint32_t z : zs) EXPECT_FALSE(ai->m_pathHelper.IsFineBlocked(x, z)) << x << "," << z;
    // The freed cells watched: nobody on them yet, then the AI's unit steps onto one.
    EXPECT_EQ(gate->crossingLogged, 0);
    gimmicks.Update(kGateUpdateStep);
    FinishStageGimmickLogs();
    EXPECT_EQ(gate->crossingLogged, 0) << "the gate's middle is none of its cells";
    fighter.SetPosition(Vector4{10900.0f, 0.0f, 9900.0f, 1.0f});
    gimmicks.Update(kGateUpdateStep);
    FinishStageGimmickLogs();
    EXPECT_EQ(gate->crossingLogged, 0) << "cell (43, 39) had units on it while the gate stood";
    walker.SetPosition(Vector4{10700.0f, 0.0f, 10200.0f, 1.0f});
    gimmicks.Update(kGateUpdateStep);
    FinishStageGimmickLogs();
    EXPECT_EQ(gate->crossingLogged, 1) << "the unit crossed cell (42, 40)";
    EXPECT_EQ(gate->stepsWatched, 3u);

    // Broken, it takes no more; the queue holds a step's 64 blows and drops the rest.
    gate->hp = 5.0f;
    ASSERT_TRUE(QueueLinkedGimmickHit(73, blow));
    (void)DeliverLinkedGimmickHits();
    EXPECT_FLOAT_EQ(gate->hp, 5.0f);
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(QueueLinkedGimmickHit(73, blow));
    EXPECT_FALSE(QueueLinkedGimmickHit(73, blow));
    CGimmickManager::Destroy();
    EXPECT_EQ(DeliverLinkedGimmickHits(), 0u) << "no manager: the blows are dropped";
    EXPECT_EQ(GetQueuedLinkedGimmickHits(), 0u);
}

// A bound unit felled before the break (its removal still to come) is not felled again by
// it nor counted among the units that fell with it: only the living ones are.
TEST(GimmickBreakGate, TheBreakFellsOnlyTheBoundUnitsStillStanding) {
    SBreakGateRig rig(0);
    const std::unique_ptr<CBattle>& battle = rig.battle;
    CGimmickAllBreakGate* gate = rig.gate;
    ASSERT_NE(gate, nullptr);
    gate->Start();
    const auto bound = [&](std::uint32_t slot, std::uint64_t flags) -> CArmy& {
        CArmy& army = battle->GetArmy(slot);
        army.SetKey(CUnitKey::Make(5, CUnitKey::kFamilyMember));
        army.SetFlags(flags);
        army.SetLinkedGimmickId(73);
        return army;
    };
    (void)bound(20, 1);
    const CArmy& fallen = bound(21, 1 | 1ull << 3);
    ASSERT_TRUE(fallen.IsActive());
    ASSERT_FALSE(fallen.IsAlive());
    EXPECT_EQ(gate->ReleaseBroken(false), 1u);
    EXPECT_FALSE(battle->GetArmy(20).IsAlive());
}

namespace {

TEST(GimmickDamageGate, TheLookFollowsTheDurabilityAndTheGateBreaksBelowOne) {
    SGate<CGimmickShoushaGate> g(19, 6);
    EXPECT_EQ(g.gate.state, 0) << "damage-level gates start open";
    EXPECT_EQ(g.gate.level, 0);
    EXPECT_NE(g.fixture.objects[1].flags & SStageObject::kHidden, 0u);
    ASSERT_TRUE(g.gate.RequestState(3)) << "close";
    g.Run(1.6f);
    ASSERT_EQ(g.gate.state, 2);
    g.gate.maxHp = 20.0f;
    g.gate.hp = 15.0f;
    g.gate.Update(kGateUpdateStep);
    EXPECT_EQ(g.gate.level, 1) << "the first damage";
    EXPECT_EQ(g.fixture.objects[0].flags & SStageObject::kHidden, SStageObject::kHidden);
    EXPECT_EQ(g.fixture.objects[1].flags & SStageObject::kHidden, 0u);
    g.gate.hp = 9.0f;
    g.gate.Update(kGateUpdateStep);
    EXPECT_EQ(g.gate.level, 2) << "below half";
    std::uint8_t record[16] = {};
    g.gate.hp = 0.5f;
    g.gate.Update(kGateUpdateStep);
    EXPECT_EQ(g.gate.state, 4) << "broken below 1";
    EXPECT_TRUE(g.gate.IsInState(2) && g.gate.IsInState(5));
    ASSERT_TRUE(g.gate.SaveState(record));
    EXPECT_EQ(ReadGimmickWord(record, 0), 4u);
    EXPECT_FLOAT_EQ(ReadGimmickFloat(record, 2), 0.0f);
    // Request 0: whole at once, closed.
    ASSERT_TRUE(g.gate.RequestState(0));
    EXPECT_EQ(g.gate.state, 2);
    EXPECT_EQ(g.gate.level, 0);
    EXPECT_FLOAT_EQ(g.gate.hp, 20.0f);
}

TEST(GimmickDamageGate, MovesTakeTheirTimeAndOnlyClosingKeepsTheClosedPosesCollision) {
    SGate<CGimmickCatapultGate> g(20, 6);
    // The damage-level family runs the same timed move as the gates.
    ASSERT_TRUE(g.gate.RequestState(3)) << "close";
    g.ExpectClosingBlocksUntilShut();
    ASSERT_TRUE(g.gate.RequestState(4)) << "open";
    g.gate.Update(kGateUpdateStep);
    EXPECT_FALSE(g.fixture.Blocks(0) || g.fixture.Blocks(1)) << "the collision goes at the first opening step";
    g.ExpectOpeningEndsInItsTime();
}

TEST(GimmickDamageGate, PiecesBreakOffByLevelAndTheRequestTableHolds) {
    SGate<CGimmickCatapultGate> g(20, 6);
    EXPECT_EQ(g.gate.state, 0);
    ASSERT_TRUE(g.gate.RequestState(3));
    g.Run(1.6f);
    ASSERT_EQ(g.gate.state, 2);
    g.gate.ShowDamageLevel(1, true);
    EXPECT_NE(g.fixture.objects[2].flags & SStageObject::kHidden, 0u) << "piece A gone at level 1";
    EXPECT_EQ(g.fixture.objects[3].flags & SStageObject::kHidden, 0u);
    g.gate.ShowDamageLevel(2, true);
    EXPECT_NE(g.fixture.objects[3].flags & SStageObject::kHidden, 0u) << "piece B gone at level 2";
    EXPECT_EQ(g.fixture.objects[4].flags & SStageObject::kHidden, 0u) << "piece C shown";
    ASSERT_TRUE(g.gate.RequestState(5)) << "a breaking request";
    EXPECT_EQ(g.gate.state, 4);
    EXPECT_NE(g.fixture.objects[0].flags & SStageObject::kHidden, 0u);
    EXPECT_TRUE(g.gate.CanBeAttacked(0, 0, 5));
    ASSERT_TRUE(g.gate.RequestState(6));
    EXPECT_FALSE(g.gate.CanBeAttacked(0, 0, 5));
    EXPECT_FALSE(g.gate.RequestState(7));
}

} // namespace

namespace {

// Through the manager: the gates made by their registered creators answer the id table
// and the lookup table's held angle, and only a held gate turns.
TEST(GimmickGateLookup, TheLookupTablesHeldAngleTurnsOnlyAHeldGate) {
    ClearGimmickCreators();
    RegisterGateAndDeviceGimmicks();
    ASSERT_TRUE(CGimmickManager::Create());
    CGimmickManager& gimmicks = *CGimmickManager::Instance();
    ASSERT_TRUE(gimmicks.Initialize());
    SGimmickGroupFixture fixture(2);
    CGimmickBasic* g = gimmicks.AddGimmick(0, 7, 3, &fixture.group);
    ASSERT_NE(g, nullptr);
    gimmicks.StartAll();
    EXPECT_TRUE(gimmicks.IsInStateById(7, 0)) << "started closed";
    EXPECT_TRUE(SetLookupGateAngle(3, kGimmickHalfPi));
    EXPECT_NEAR(TurnOf(fixture.objects[0].rotation), 0.0f, 1e-5f) << "a closed gate is not held";
    EXPECT_FALSE(SetLookupGateAngle(4, 0.0f)) << "no entry";
    ASSERT_TRUE(gimmicks.RequestStateById(7, 4));
    EXPECT_TRUE(SetLookupGateAngle(3, kGimmickHalfPi));
    EXPECT_NEAR(TurnOf(fixture.objects[0].rotation), kGimmickHalfPi, 1e-4f);
    CGimmickManager::Destroy();
    ClearGimmickCreators();
}

} // namespace
