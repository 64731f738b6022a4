// The simple, interpolating, crowd and full motion modules: where a motion is set,
// what they record, their root and bone operations.
#include "engine/math/MathVector.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/model/MotionModuleInter.h"
#include "tests/game/action/MotionModuleFixture.h"

#include <cmath>

namespace {

using namespace motiontest;

// A looping frame ends up in [0, L): 130 loses 58.999285 twice, and -5 gains it once to give
// 53.999285. A one-shot is cut only at the top, so 70 becomes L while -5 is stored as it is. A
// null motion has no length to wrap by.
TEST_F(MotionModuleTest, SetMotionWrapsALoopIntoTheLengthAndStopsAOneShotAtItsEnd) {
    const fzgl::CMotionData2* const missing = nullptr;
    struct Case {
        const char* name;
        bool walk;
        float frame;
        bool loop;
        float stored;
    } const cases[] = {
        {"130 loops twice", true, 130.0f, true, 130.0f - 2.0f * kWalkLength}, // 12.001427
        {"70 stops at L", true, 70.0f, false, kWalkLength},
        {"-5 without loop stays", true, -5.0f, false, -5.0f},
        {"-5 with loop wraps into [0, L)", true, -5.0f, true, kWalkLength - 5.0f},
        {"a loop of no length keeps the frame", false, 130.0f, true, 130.0f},
    };
    for (const Case& c : cases) {
        CVeskModuleMotionSimple simple;
        simple.SetMotion(c.walk ? Walk() : &missing, c.frame, c.loop);
        EXPECT_NEAR(simple.GetFrame(false), c.stored, 1e-4f) << c.name;
        EXPECT_GE(simple.GetFrame(false), c.loop && c.walk ? 0.0f : -5.0f) << c.name;
    }
    CVeskModuleMotionSimple simple;
    simple.SetMotion(Walk(), 130.0f, true);
    EXPECT_NEAR(simple.GetFrame(false), 12.001427f, 1e-4f);

    // A motion of no frames measures 0 - 1.000715: it has no length, so a one-shot
    // stops at 0 rather than before its start.
    fzgl::CMotionData2* const still = MakeMotion(&m_heap, 0);
    ASSERT_NE(still, nullptr);
    const MotionHolder stillHolder = &still;
    simple.SetMotion(stillHolder, 3.0f, false);
    EXPECT_EQ(simple.GetFrame(false), 0.0f);
    EXPECT_EQ(simple.GetEndFrame(), 0.0f);
    simple.SetMotion(stillHolder, 3.0f, true);
    EXPECT_EQ(simple.GetFrame(false), 3.0f);
    still->Destroy();
}

// Three holders count as unusable: a null one, one that points to a null motion, and one whose
// motion has a reference count of 0. For each, the module records neither main nor sub pose, and a
// step of 100 does not reach an end.
TEST_F(MotionModuleTest, AnUnusableHolderRecordsNothingAndHasNoLength) {
    fzgl::CMotionData2* const released = MakeMotion(&m_heap, 30);
    const fzgl::CMotionData2* const empty = nullptr;
    released->m_refCount = 0; // a motion whose last user let it go
    for (MotionHolder holder : {MotionHolder{nullptr}, MotionHolder{&empty}, MotionHolder{&released}}) {
        CVeskModuleMotionSimple simple;
        simple.SetMotion(holder, 3.0f, false);
        simple.SetSubMotion(holder, 0.5f);
        simple.RecordPose(&m_log, 0);
        simple.RecordSubMotion(&m_log, 0);
        EXPECT_EQ(simple.GetEndFrame(), 0.0f);
        EXPECT_FALSE(simple.HasReachedEnd(100.0f));
    }
    EXPECT_TRUE(m_log.ops.empty());
    released->m_refCount = 1;
    released->Destroy();

    // The same calls with usable holders do record, in call order. The frame is passed on as
    // seconds, so 30 becomes about 0.5.
    CVeskModuleMotionSimple simple;
    simple.SetMotion(Walk(), 30.0f, false);
    simple.SetSubMotion(Short(), 0.5f);
    simple.RecordPose(&m_log, 2);
    simple.RecordSubMotion(&m_log, 3);
    ASSERT_EQ(m_log.ops.size(), 2u);
    EXPECT_EQ(m_log.ops[0].kind, 'M');
    EXPECT_EQ(m_log.ops[0].layer, 2u);
    EXPECT_EQ(m_log.ops[0].holder, Walk());
    EXPECT_FLOAT_EQ(m_log.ops[0].seconds, 30.0f * 0.016666668f);
    EXPECT_EQ(m_log.ops[1].holder, Short());
    EXPECT_EQ(m_log.ops[1].seconds, 0.0f); // a new sub-motion starts at frame 0
}

// Reset clears the flags for each kind tested but fills the root rotation entry only up to kind
// 23; 23 and 24 lie on either side of that limit. The entry points at the module's own rotation
// value, so later changes to the value show through it.
TEST_F(MotionModuleTest, ResetArmsTheRootRotationOnlyForUnits) {
    for (const std::int32_t kind : {0, 23, 24, 40}) {
        CVeskModuleStatusBase status;
        status.SetIdentity(nullptr, kind, 1, 0);
        CVeskModuleMotionSimple simple;
        simple.m_status = &status;
        simple.m_flags = 0x7F;
        simple.Reset();
        EXPECT_EQ(simple.m_flags, 0u);
        if (kind <= 23) {
            EXPECT_EQ(simple.m_rootRotationEntry.jointId, 2u) << kind;
            EXPECT_EQ(simple.m_rootRotationEntry.kind, 9u) << kind;
            EXPECT_EQ(simple.m_rootRotationEntry.value, &simple.m_rootRotationValue) << kind;
        } else {
            EXPECT_EQ(simple.m_rootRotationEntry.jointId, 0u) << kind;
            EXPECT_EQ(simple.m_rootRotationEntry.kind, 0u) << kind;
            EXPECT_EQ(simple.m_rootRotationEntry.value, nullptr) << kind;
        }
        simple.Term();
        EXPECT_EQ(simple.m_status, nullptr);
        EXPECT_EQ(simple.GetMotion(), nullptr);
        EXPECT_EQ(simple.GetFrame(false), -1.0f);
    }
}

// Bit 0 zeroes x and z of the mask and keeps y, while bit 5 zeroes all three. With both set bit 0
// decides, so y stays 1. With neither, no entry is written and the translation does not count as
// suppressed.
TEST_F(MotionModuleTest, TheRootMaskFollowsTheFlags) {
    struct Case {
        std::uint32_t flags;
        bool entry;
        Vector4 mask;
    } const cases[] = {
        {0, false, {1, 1, 1, 1}},
        {1u << 0, true, {0, 1, 0, 1}},
        {1u << 5, true, {0, 0, 0, 1}},
        {(1u << 0) | (1u << 5), true, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        CVeskModuleMotionSimple simple;
        simple.m_flags = c.flags;
        CVeskBoneOperationRing ring;
        simple.AddBoneOperations(&ring);
        ASSERT_EQ(ring.write, c.entry ? 1u : 0u) << c.flags;
        EXPECT_EQ(IsRootTranslationSuppressed(&simple), c.entry) << c.flags;
        if (!c.entry) continue;
        EXPECT_EQ(ring.entries[0].jointId, 1u);
        EXPECT_EQ(ring.entries[0].kind, 3u);
        EXPECT_TRUE(Vector4Equal(&ring.values[0], &c.mask)) << c.flags;
    }
}

// Index 199 is the last slot. The first pending entry fills it and moves write to 200, so the
// second finds no room and is dropped. Both pending slots are cleared all the same, so the dropped
// entry does not come back at the next flush.
TEST_F(MotionModuleTest, AFullRingDropsEntriesButStillClearsThePendingOnes) {
    const Vector4 a = {1, 2, 3, 4}, b = {5, 6, 7, 8};
    CVeskModuleMotionSimple simple;
    simple.m_pending[0] = {&a, 2, 7};
    // Slots 1 and 2 stay empty, so the flush has to pass over gaps to reach and clear this one.
    simple.m_pending[3] = {&b, 5, 9};
    m_ring.write = m_ring.read = 199;
    simple.FlushBoneOperations(&m_ring);
    EXPECT_EQ(m_ring.write, 200u);
    EXPECT_EQ(m_ring.entries[199].jointId, 7u);
    EXPECT_TRUE(Vector4Equal(m_ring.entries[199].value, &a));
    EXPECT_EQ(simple.m_pending[0].value, nullptr);
    EXPECT_EQ(simple.m_pending[3].value, nullptr);

    // At 200 nothing is added or recorded.
    simple.m_flags = 1u << 0;
    RecordMotionBoneOperations(&simple, &m_log, &m_ring);
    EXPECT_TRUE(m_log.ops.empty());
    EXPECT_EQ(m_ring.write, 200u);
}

// Each call adds the module's entries to the ring and records one list, made of a pointer into the
// ring and a count. The recorded list is not a copy, so its entries must stay untouched until they
// have been used.
TEST_F(MotionModuleTest, BoneOperationsGoToTheWorkersAsOneListPerModel) {
    CVeskModuleMotionSimple simple;
    simple.m_flags = 1u << 5;
    RecordMotionBoneOperations(&simple, &m_log, &m_ring);
    ASSERT_EQ(m_log.ops.size(), 1u);
    EXPECT_EQ(m_log.ops[0].kind, 'B');
    EXPECT_EQ(m_log.ops[0].list, &m_ring.entries[0]);
    EXPECT_EQ(m_log.ops[0].count, 1u);
    // An odd write index is rounded up: the next model's list starts at entry 2.
    EXPECT_EQ(m_ring.read, 2u);
    RecordMotionBoneOperations(&simple, &m_log, &m_ring);
    ASSERT_EQ(m_log.ops.size(), 2u);
    EXPECT_EQ(m_log.ops[1].list, &m_ring.entries[2]);
    // A model without entries records no list.
    CVeskModuleMotionSimple quiet;
    RecordMotionBoneOperations(&quiet, &m_log, &m_ring);
    EXPECT_EQ(m_log.ops.size(), 2u);
}

// Captures the position a module hands on. The start value of -1 lets a test see that nothing was
// handed on.
class PlacedPosition : public CVeskModulePositionBase {
public:
    void SetMotionPosition(const Vector4& position) override { motionPosition = position; }
    Vector4 motionPosition = {-1, -1, -1, -1};
};

// The stored height is held between 0 and 30000, so -50 becomes 0 and 40000 becomes 30000. Bit 2
// does not change what is stored, only what is handed on.
TEST_F(MotionModuleTest, ApplyToPositionKeepsTheHeightWithinTheStage) {
    struct Case {
        float baseY;
        std::uint32_t flags;
        float stored;
    } const cases[] = {{-50.0f, 0, 0.0f}, {40000.0f, 0, 30000.0f}, {120.0f, 1u << 0, 120.0f},
                       {-50.0f, 1u << 2, 0.0f}, {40000.0f, 1u << 2, 30000.0f}};
    for (const Case& c : cases) {
        CVeskModuleMotionSimple simple;
        simple.SetMotion(Walk(), 10.0f, false);
        simple.m_flags = c.flags;
        PlacedPosition position;
        position.m_position = Vector4{100.0f, c.baseY, 200.0f, 1.0f};
        simple.ApplyToPosition(&position);
        EXPECT_EQ(position.m_position.x, 100.0f) << c.baseY << " " << c.flags;
        EXPECT_EQ(position.m_position.y, c.stored) << c.baseY << " " << c.flags;
        EXPECT_EQ(position.m_position.w, 1.0f);
        // The root position handed on keeps the height unclamped; keeping the position
        // hands on the base position the module has just stored.
        const float handedOn = (c.flags & (1u << 2)) != 0 ? c.stored : c.baseY;
        // With a base height of -50 and bit 2 clear, 0 is stored but -50 is handed on; with bit 2
        // set, both are 0.
        EXPECT_EQ(position.motionPosition.y, handedOn) << c.baseY << " " << c.flags;
    }
}

// The turn is recognised from bits in the nodes, and both nodes matter: 18 acts when the second
// node is null but not when that node carries 19, whereas 19 in both acts. Where no turn applies,
// the value is overwritten with zeros, which the starting 9s make visible.
TEST_F(MotionModuleTest, TheTurnRootRotationActsOnlyOnQuarterAndHalfTurns) {
    // Builds a zeroed node with one bit set, counted from the low bit of byte 0: 17 sets byte 2 to
    // 2. Here 0 means no bit at all.
    const auto nodeWith = [](std::uint32_t bit) {
        std::vector<std::uint8_t> node(64, 0);
        if (bit != 0) node[bit / 8] = static_cast<std::uint8_t>(1u << (bit % 8));
        return node;
    };
    struct Case {
        std::uint32_t first, second;
        bool turns;
    } const cases[] = {{17, 18, true}, {18, 19, false}, {18, 0, true}, {19, 19, true}, {0, 0, false}};
    for (const Case& c : cases) {
        CVeskModuleStatusBase status;
        status.SetIdentity(nullptr, 3, 1, 0);
        StandingModel model;
        CVeskModulePositionBase position;
        position.m_rotation = Vector4{0.0f, 1.5707964f, 0.0f, 0.0f};
        CVeskModuleMotionSimple simple;
        simple.m_rootRotationValue = Vector4{9, 9, 9, 9};
        const std::vector<std::uint8_t> n = nodeWith(c.first), g = nodeWith(c.second);
        UpdateTurnRootRotation(&simple, n.data(), &status, &model, &position, c.second != 0 ? g.data() : nullptr,
                               nullptr);
        const Vector4 v = simple.m_rootRotationValue;
        if (c.turns) {
            // A quarter turn about y between the root's facing and the actor's.
            EXPECT_NEAR(v.w, 0.70710677f, 1e-5f) << c.first << " " << c.second;
            // A quaternion holds half the angle: for a yaw of 1.5707964, the sine and cosine of
            // 0.7853982 are both 0.70710677. The sign of y is left open, so the direction of the
            // turn is not tested.
            EXPECT_NEAR(std::fabs(v.y), 0.70710677f, 1e-5f) << c.first << " " << c.second;
        } else {
            EXPECT_TRUE(v.x == 0 && v.y == 0 && v.z == 0 && v.w == 0) << c.first << " " << c.second;
        }
    }
}

// The interpolation frame is clamped to [0, L] and not wrapped: -3 gives 0 and 80 gives 58.999285.
// A null motion has no length, so 12.5 falls to 0, whereas a looping SetMotion would keep its
// frame. The weight is stored unchanged in each case.
TEST_F(MotionModuleTest, TheInterpolationFrameStaysWithinItsMotion) {
    const fzgl::CMotionData2* const missing = nullptr;
    struct Case {
        MotionHolder holder;
        float frame;
        float stored;
    } const cases[] = {{Walk(), -3.0f, 0.0f}, {Walk(), 80.0f, kWalkLength}, {Walk(), 12.5f, 12.5f},
                       {&missing, 12.5f, 0.0f}};
    for (const Case& c : cases) {
        CVeskModuleMotionSimpleInter inter;
        inter.SetInterpolation(c.holder, c.frame, 0.25f);
        EXPECT_FLOAT_EQ(inter.GetInterpolationFrame(), c.stored) << c.frame;
        EXPECT_EQ(inter.GetInterpolationWeight(), 0.25f);
    }
}

// While an interpolation is set, RecordPose makes three records in a fixed order: the module's own
// motion, a list with the root rotation, then the blend. The end is not reported during that time,
// even for a step far beyond the motion's length.
TEST_F(MotionModuleTest, AnInterpolationBlendsTowardsItsMotionUntilAMotionIsSet) {
    CVeskModuleMotionSimpleInter inter;
    inter.SetMotion(Walk(), 6.0f, false);
    inter.SetInterpolation(Short(), 3.0f, 0.75f);
    EXPECT_TRUE(inter.IsInterpolating());
    EXPECT_FALSE(inter.HasReachedEnd(1000.0f));
    inter.RecordPose(&m_log, 1);
    ASSERT_EQ(m_log.ops.size(), 3u);
    EXPECT_EQ(m_log.ops[0].kind, 'M');
    EXPECT_EQ(m_log.ops[0].holder, Walk());
    EXPECT_EQ(m_log.ops[1].kind, 'B');
    // The list is the module's own entry and not one in a ring, so the module must stay alive
    // until the list has been used.
    EXPECT_EQ(m_log.ops[1].list, &inter.m_rootRotationEntry);
    EXPECT_EQ(m_log.ops[1].count, 1u);
    EXPECT_EQ(m_log.ops[2].kind, 'O');
    EXPECT_EQ(m_log.ops[2].holder, Short());
    EXPECT_EQ(m_log.ops[2].weight, 0.75f);
    EXPECT_FLOAT_EQ(m_log.ops[2].seconds, 3.0f * 0.016666668f);
    // The root takes the motion's value, every other joint blends.
    EXPECT_EQ(m_log.ops[2].modes[0], 3u);
    EXPECT_EQ(m_log.ops[2].modes[1], 2u);
    EXPECT_EQ(m_log.ops[2].modes[127], 3u);

    // Setting a motion ends the interpolation, so SetInterpolation has to come after SetMotion, as
    // it does above.
    inter.SetMotion(Walk(), 0.0f, false);
    EXPECT_FALSE(inter.IsInterpolating());
    EXPECT_EQ(inter.GetInterpolationWeight(), 0.0f);
}

// The main frame loops as in the simple module, 70 giving 11.000715, but the sub pose is recorded
// at 0 seconds. The weight picks the operation: 0 gives a plain apply, for which the log writes a
// weight of 0, and 0.5 gives a blend.
TEST_F(MotionModuleTest, ACrowdMotionSamplesItsSubPoseAtItsFirstFrame) {
    CVeskModuleMotionMobInstance mob;
    mob.SetMotion(Walk(), 70.0f, true);
    EXPECT_NEAR(mob.GetFrame(false), 70.0f - kWalkLength, 1e-4f);
    for (const float weight : {0.0f, 0.5f}) {
        m_log.ops.clear();
        mob.SetSubMotion(Short(), weight);
        EXPECT_EQ(mob.GetSubMotion(), nullptr); // the crowd module does not answer it
        mob.RecordSubMotion(&m_log, 0);
        ASSERT_EQ(m_log.ops.size(), 1u);
        EXPECT_EQ(m_log.ops[0].kind, weight > 0.0f ? 'L' : 'M');
        EXPECT_EQ(m_log.ops[0].seconds, 0.0f);
        EXPECT_EQ(m_log.ops[0].weight, weight);
    }
    // Without keep position the crowd never moves its actor.
    PlacedPosition position;
    position.m_position = Vector4{1.0f, -20.0f, 3.0f, 1.0f};
    mob.ApplyToPosition(&position);
    EXPECT_EQ(position.m_position.y, -20.0f);
    EXPECT_EQ(position.motionPosition.x, -1.0f);
    mob.SetKeepPosition(true);
    mob.ApplyToPosition(&position);
    EXPECT_EQ(position.m_position.y, 0.0f);
}

// The node's 45 wins over each end the caller passes. Without a node, the caller's 20 is used, 80
// is cut to the motion's length, and -1 gives the full length.
TEST_F(MotionModuleTest, PlayMotionEndsAtTheNodeLengthOrTheCallersEndWithinTheMotion) {
    std::vector<std::uint8_t> node(64, 0);
    node[16] = 45;
    struct Case {
        float end;
        float withoutNode;
    } const cases[] = {{-1.0f, kWalkLength}, {20.0f, 20.0f}, {80.0f, kWalkLength}};
    for (const Case& c : cases) {
        CVeskModuleMotion motion;
        motion.PlayMotion(Walk(), nullptr, 5.0f, c.end, true);
        EXPECT_FLOAT_EQ(motion.GetEndFrame(), c.withoutNode) << c.end;
        EXPECT_EQ(motion.GetStartFrame(), 5.0f);
        EXPECT_EQ(motion.GetFrame(false), 5.0f);
        motion.PlayMotion(Walk(), node.data(), 5.0f, c.end, true);
        EXPECT_EQ(motion.GetEndFrame(), 45.0f) << c.end;
    }
}

// From frame 18 with an end of 20, a step of 1 gives 19 and a step of 2 lands exactly on 20, which
// counts as reached. HasReachedEnd only looks ahead, so the following Advance still starts from
// 18.
TEST_F(MotionModuleTest, CrossingTheEndStopsThereAndAdvancesNothingElse) {
    CVeskModuleMotion motion;
    motion.PlayMotion(Walk(), nullptr, 18.0f, 20.0f, false);
    motion.SetSubMotion(Short(), 1.0f);
    EXPECT_FALSE(motion.HasReachedEnd(1.0f));
    EXPECT_TRUE(motion.HasReachedEnd(2.0f));
    EXPECT_FALSE(motion.Advance(1.0f));
    EXPECT_EQ(motion.GetSubMotionFrame(), 1.0f);
    // 19 plus 1.5 would be 20.5, so the frame is set to 20. The sub-motion stays at 1 because its
    // step is skipped in the call that meets the end.
    EXPECT_TRUE(motion.Advance(1.5f));
    EXPECT_EQ(motion.GetFrame(false), 20.0f);
    EXPECT_EQ(motion.GetSubMotionFrame(), 1.0f);
}

// The sub-motion does not wrap as soon as it passes its length of 9.999285. From 9, a step of 3
// would give 12, so it rests on the length; the next step gives 12.999285, which wraps to 3.
// Wrapping at once would put 2.000715 in fourth place. The main motion only gets to 18, so Advance
// returns false throughout.
TEST_F(MotionModuleTest, TheSubMotionLoopsRestingOneStepOnItsEnd) {
    CVeskModuleMotion motion;
    motion.PlayMotion(Walk(), nullptr, 0.0f, -1.0f, false);
    motion.SetSubMotion(Short(), 1.0f);
    const float expected[] = {3.0f, 6.0f, 9.0f, kShortLength, 3.0f, 6.0f};
    for (const float frame : expected) {
        EXPECT_FALSE(motion.Advance(3.0f));
        EXPECT_FLOAT_EQ(motion.GetSubMotionFrame(), frame);
    }
}

} // namespace
