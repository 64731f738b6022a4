// Bodies pushed apart by their weights and the rules that change them, and bodies
// against surfaces: stepped over when low, handed on otherwise.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/CollisionModules.h"
#include "game/action/actions/PositionModules.h"
#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/BodyContacts.h"
#include "game/action/core/StateBits.h"
#include "tests/game/battle/BattleCollisionScope.h"
#include "tests/game/battle/BattleWorldFixture.h"

#include <gtest/gtest.h>

namespace {

class BodyContactsTest : public BattleWorldTest {
protected:
    void SetUp() override {
        BattleWorldTest::SetUp();
        // Push base 100, step tolerance 30, step heights 40 and 20.
        SetCommonWords({{108, 100}, {14, 30}, {16, 40}, {17, 20}});
        m_a = PlaceUnit(1, 1, 0);
        m_b = PlaceUnit(2, 2, 0);
        // A scene without combat set-up starts with action-state bit 1 set; these
        // cases start from a plain battle.
        SetActionStateFlags(0);
    }
    static const CVeskModuleCollisionPBPrim::SContactRecord& RecordOf(CVeskDataBase* actor) {
        return static_cast<CVeskModuleCollisionPBPrim*>(actor->GetCollisionModule())->GetContactRecord();
    }
    Vector4 PushOf(CVeskDataBase* actor) { return RecordOf(actor).push; }
    // A 100 x 30 x 100 box about (0, y, 0) in the battle collision world.
    static std::uint32_t RegisterSurface(float y) {
        fzgl::S_ORIENTED_BOX box{};
        box.axis[0] = {1.0f, 0.0f, 0.0f, 0.0f};
        box.axis[1] = {0.0f, 1.0f, 0.0f, 0.0f};
        box.axis[2] = {0.0f, 0.0f, 1.0f, 0.0f};
        box.centre = {0.0f, y, 0.0f, 1.0f};
        box.halfExtents = {50.0f, 15.0f, 50.0f, 0.0f};
        return RegisterOrientedBox(box, 0, kBattleCollisionOnly);
    }
    // The push-back keeps horizontal sums only, and clears them with each frame's
    // UpdateActive.
    static void ClearContacts(CVeskDataBase* actor) { actor->GetCollisionModule()->UpdateActive(); }
    void SetActionStateFlags(std::uint32_t flags) {
        ClearNextStateFlags(0xFFFFFFFFu);
        SetNextStateFlags(flags);
        SwapTimeState();
    }
    CVeskDataBase* m_a = nullptr;
    CVeskDataBase* m_b = nullptr;
    const Vector4 m_contact = {10.0f, 4.0f, -2.0f, 1.0f};
};

TEST_F(BodyContactsTest, EqualWeightsMoveBothByHalfInOppositeDirections) {
    PushBodiesApart(1, 2, 0, 0, m_contact);
    EXPECT_EQ(PushOf(m_a).x, 5.0f);
    EXPECT_EQ(PushOf(m_a).y, 0.0f);
    EXPECT_EQ(PushOf(m_b).x, -5.0f);
    EXPECT_EQ(PushOf(m_b).z, 1.0f);
    EXPECT_EQ(RecordOf(m_a).pushCount, 1u);
    // The same actor twice: nothing.
    ClearContacts(m_a);
    PushBodiesApart(1, 1, 0, 0, m_contact);
    EXPECT_EQ(PushOf(m_a).x, 0.0f);
}

TEST_F(BodyContactsTest, ADifferenceOfBaseOrMoreLeavesTheHeavierWhereItIs) {
    const struct {
        float wA, wB, shareA, shareB;
    } kCases[] = {{150.0f, 50.0f, 0.0f, -1.0f}, {0.0f, 300.0f, 1.0f, 0.0f}, {75.0f, 25.0f, 0.25f, -0.75f}};
    for (const auto& c : kCases) {
        ClearContacts(m_a);
        ClearContacts(m_b);
        m_a->GetCollisionModule()->SetContactOwner(static_cast<std::int32_t>(c.wA));
        m_b->GetCollisionModule()->SetContactOwner(static_cast<std::int32_t>(c.wB));
        PushBodiesApart(1, 2, 0, 0, {4.0f, 0.0f, 0.0f, 1.0f});
        EXPECT_EQ(PushOf(m_a).x, 4.0f * c.shareA) << c.wA << " " << c.wB;
        EXPECT_EQ(PushOf(m_b).x, 4.0f * c.shareB) << c.wA << " " << c.wB;
    }
    // A base of 0 from the table leaves only the order of the weights.
    EXPECT_EQ(ContactShareOfB(2.0f, 1.0f, 0.0f), 1.0f);
    EXPECT_EQ(ContactShareOfB(1.0f, 2.0f, 0.0f), 0.0f);
    EXPECT_EQ(ContactShareOfB(1.0f, 1.0f, 0.0f), 0.5f);
}

TEST_F(BodyContactsTest, APlayerPushingAFriendStaysUnlessActionStateBit1Reverses) {
    m_a->GetStatusModule()->SetState(actorstate::kPlayerControlled);
    PushBodiesApart(1, 2, 0, 0, m_contact);
    EXPECT_EQ(PushOf(m_a).x, 0.0f);
    EXPECT_EQ(PushOf(m_b).x, -10.0f);
    EXPECT_NE(m_b->GetCollisionModule()->m_flags & (1u << 6), 0u);
    // Against an enemy the player's weight stays its own.
    m_battle->GetArmy(2).SetSide(1);
    ClearContacts(m_a);
    ClearContacts(m_b);
    PushBodiesApart(1, 2, 0, 0, m_contact);
    EXPECT_EQ(PushOf(m_a).x, 5.0f);
    m_battle->GetArmy(2).SetSide(0);
    SetActionStateFlags(actionflags::kFlatScenario);
    ClearContacts(m_a);
    ClearContacts(m_b);
    PushBodiesApart(1, 2, 0, 0, m_contact);
    EXPECT_EQ(PushOf(m_a).x, 10.0f);
    EXPECT_EQ(PushOf(m_b).x, 0.0f);
    SetActionStateFlags(0);
}

TEST_F(BodyContactsTest, SplitAndPullHandTheirVectorsOn) {
    SplitPushEvenly(1, 2, m_contact);
    EXPECT_EQ(RecordOf(m_a).actorPush.x, 5.0f);
    EXPECT_EQ(RecordOf(m_b).actorPush.x, -5.0f);
    CVeskModulePositionBase* place = m_a->GetPositionModule();
    place->m_position = {1.0f, 2.0f, 3.0f, 1.0f};
    place->m_referencePoint = {4.0f, 2.0f, 1.0f, 1.0f};
    PullTowardReference(1, 7);
    // Without a stage every part is a plain wall: the pull is a stage push.
    EXPECT_EQ(RecordOf(m_a).stagePushCount, 1u);
    EXPECT_EQ(RecordOf(m_a).stagePush.x, 3.0f);
    EXPECT_EQ(RecordOf(m_a).stagePush.z, -2.0f);
}

TEST_F(BodyContactsTest, ALowSurfaceIsSteppedOverAndAHighOneHandedOn) {
    BattleCollisionScope collision;
    ASSERT_TRUE(collision.IsReady());
    const std::uint32_t low = RegisterSurface(10.0f);  // top at 25
    const std::uint32_t high = RegisterSurface(40.0f); // top at 55
    UpdateBattleCollisionWorld();
    m_a->GetPositionModule()->SetGroundHeight(0.0f);
    ResolveBodyAgainstSurface(1, 4, low, 0, m_contact);
    EXPECT_EQ(RecordOf(m_a).stagePushCount, 0u);
    // Above the tolerance: the probe finds nothing in the way and the contact goes on.
    ResolveBodyAgainstSurface(1, 4, high, 0, m_contact);
    EXPECT_EQ(RecordOf(m_a).stagePushCount, 1u);
    EXPECT_EQ(RecordOf(m_a).stagePush.x, 10.0f);
    // A surface of the actor's own ground kind is left alone.
    ClearContacts(m_a);
    dynamic_cast<CVeskFuncPositionHeight*>(m_a->GetPositionModule())->m_groundMaterialId = 4;
    ResolveBodyAgainstSurface(1, 4, high, 0, m_contact);
    EXPECT_EQ(RecordOf(m_a).stagePushCount, 0u);
}

TEST(BodyContactSlopes, GentleMeansTiltedUnderFortyDegrees) {
    EXPECT_FALSE(IsGentleSlope({0.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(IsGentleSlope({0.5f, 0.8660254f, 0.0f, 0.0f}));   // 30 degrees
    EXPECT_FALSE(IsGentleSlope({0.7071068f, 0.7071068f, 0.0f, 0.0f})); // 45 degrees
    EXPECT_FALSE(IsGentleSlope({0.0f, 0.0f, 0.0f, 1.0f}));
}

} // namespace

namespace {

TEST_F(BodyContactsTest, TheWorldsContactReportReachesTheHandlerOfItsGroups) {
    BattleCollisionScope collision;
    ASSERT_TRUE(collision.IsReady());
    const auto wall = static_cast<std::int32_t>(RegisterSurface(40.0f)); // top at 55
    UpdateBattleCollisionWorld();
    m_a->GetPositionModule()->SetGroundHeight(0.0f);
    // Each row: {tag, object, group} of both sides; what reaches actors 1 and 2.
    const struct {
        const char* name;
        std::int32_t values[6];
        float pushA, pushB, stagePushA;
    } kCases[] = {
        {"two bodies", {1, 10, 0, 2, 11, 0}, 5.0f, -5.0f, 0.0f},
        {"a body against a stage part", {1, 10, 0, 4, wall, 3}, 0.0f, 0.0f, 10.0f},
        {"the stage part first", {4, wall, 4, 1, 10, 0}, 0.0f, 0.0f, 10.0f},
        {"a body and a tag that is no actor", {1, 10, 0, 400, 11, 0}, 0.0f, 0.0f, 0.0f},
        {"an attack body against a body", {1, 10, 13, 2, 11, 0}, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : kCases) {
        ClearContacts(m_a);
        ClearContacts(m_b);
        ReportCollisionContact(c.values, &m_contact);
        EXPECT_EQ(PushOf(m_a).x, c.pushA) << c.name;
        EXPECT_EQ(PushOf(m_b).x, c.pushB) << c.name;
        EXPECT_EQ(RecordOf(m_a).stagePush.x, c.stagePushA) << c.name;
    }
    // The frame's post-collision phase adds no pushes of its own: the report is their
    // one source.
    ClearContacts(m_a);
    ClearContacts(m_b);
    m_a->GetPositionModule()->Warp({1000.0f, 0.0f, 1000.0f, 1.0f});
    m_b->GetPositionModule()->Warp({1100.0f, 0.0f, 1000.0f, 1.0f});
    m_a->GetCollisionModule()->m_groupMask = 8;
    m_b->GetCollisionModule()->m_groupMask = 8;
    RunActionPostCollisionPhase();
    EXPECT_EQ(RecordOf(m_a).pushCount, 0u);
    EXPECT_EQ(RecordOf(m_b).pushCount, 0u);
}

} // namespace
