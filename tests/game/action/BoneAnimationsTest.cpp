// The bone animations: timers, the blink and the blink after damage with their
// closures and eyelid operations, and the head trace's return.
#include "game/action/core/DataTmpl.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/model/BoneAnimations.h"
#include "game/action/model/MotionModule.h"
#include "game/action/model/BoneOperationRing.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/ModelResourceFixData.h"
#include "source/system/Random.h"
#include "tests/game/action/ActorFixture.h"
#include "tests/game/action/MotionModuleFixture.h"
#include "tools/fixtures/StoredRecords.h"

#include <cmath>
#include <memory>

namespace {

using motiontest::StandingModel;

class BoneAnimationsTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        GameParameterBlocks::Create();
        m_common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
        CAllBodyModelResourceData::Create();
        // Body 5: a left eyelid on joint 30 that shrinks along x by 1 and turns 90
        // degrees about x, a right one on joint 31; body 6 blinks with neither side.
        fixtures::Bytes all;
        for (std::int16_t id : {5, 6}) {
            CBodyModelResourceData body;
            body.Reset();
            body.id = id;
            body.eyelidJoint1 = 30;
            body.eyelidOffset1[0] = -100;
            body.eyelidRotation1[0] = 9000;
            body.eyelidVector1[1] = 50;
            body.eyelidJoint2 = 31;
            // Head joint 40; eye 0 on joint 41, pitch within +-10 degrees, yaw +-30.
            body.eyeTraceJoint0 = 40;
            body.eyeTraceJoint1 = 41;
            const std::int16_t limits[4] = {10, -10, 30, -30};
            for (std::uint32_t i = 0; i < 4; ++i) body.eyeTraceLimits1[i] = limits[i];
            body.eyeTraceJoint2 = -1;
            body.blinkBits = id == 6 ? 0x11 : 0x00;
            fixtures::Append(all, fixtures::WriteRecord(body));
        }
        ASSERT_TRUE(fixtures::ReadInto(*CAllBodyModelResourceData::GetInstance(), all));
    }
    void TearDown() override {
        CAllBodyModelResourceData::Destroy();
        GameParameterBlocks::Destroy();
        ActionSystemTest::TearDown();
    }
    std::int32_t* m_common = nullptr;
    CVeskBoneOperationRing m_ring;
    StandingModel m_model;
};

TEST_F(BoneAnimationsTest, OnlyAStartedAnimationAdvancesAndItsTimerWrapsToZero) {
    CVeskEyeTrace trace;
    trace.Advance(5.0f);
    EXPECT_EQ(trace.GetTime(), 0.0f); // idle
    trace.m_state = 4;
    trace.Advance(5.0f);
    EXPECT_EQ(trace.GetTime(), 0.0f);
    trace.Start(&m_model, 5);
    trace.m_time = 2159990.0f;
    trace.Advance(5.0f);
    EXPECT_EQ(trace.GetTime(), 2159995.0f);
    trace.Advance(5.0f); // would reach 2,160,000
    EXPECT_EQ(trace.GetTime(), 0.0f);
    // A fresh eyelid is open.
    EXPECT_EQ(CVeskBlinkAnime{}.GetClosure(), 0.0f);
    EXPECT_EQ(CVeskEyelidAnimeBase{}.GetClosure(), 0.0f);
}

TEST_F(BoneAnimationsTest, ABlinkStartsAtARandomTimeWithAnOpenIntervalOf130To220) {
    // A state whose next two draws are 37 of 180 and 2 of 10.
    std::uint32_t state = 0;
    for (; state < 2000000; ++state) {
        SetRandomState(state);
        if (RandomInt(180) == 37 && RandomInt(10) == 2) break;
    }
    ASSERT_LT(state, 2000000u);
    SetRandomState(state);
    CVeskBlinkAnime blink;
    blink.Start(&m_model, 5);
    EXPECT_EQ(blink.m_state, 0);
    EXPECT_EQ(blink.m_phase, CVeskBlinkAnime::kOpen);
    EXPECT_EQ(blink.GetTime(), 37.0f);
    EXPECT_EQ(blink.m_phaseLength, 150.0f);
}

TEST_F(BoneAnimationsTest, ABlinkClosesAndOpensOverEightFramesEach) {
    CVeskBlinkAnime blink;
    blink.Start(&m_model, 5);
    blink.m_time = 0.0f;
    blink.m_phaseLength = 10.0f;
    blink.Advance(10.0f); // the open interval ends
    EXPECT_EQ(blink.m_phase, CVeskBlinkAnime::kClosing);
    blink.Advance(4.0f);
    EXPECT_EQ(blink.GetClosure(), 0.5f);
    blink.Advance(4.0f);
    EXPECT_EQ(blink.m_phase, CVeskBlinkAnime::kOpening);
    blink.Advance(6.0f);
    EXPECT_EQ(blink.GetClosure(), 0.25f);
    blink.Advance(2.0f);
    EXPECT_EQ(blink.m_phase, CVeskBlinkAnime::kOpen);
    EXPECT_GE(blink.m_phaseLength, 130.0f);
    EXPECT_LE(blink.m_phaseLength, 220.0f);
    // Snapped shut in a closed-eyes node, it opens from the next advance on.
    blink.SnapClosed();
    EXPECT_EQ(blink.GetClosure(), 1.0f);
    blink.Advance(1.0f);
    EXPECT_EQ(blink.m_phase, CVeskBlinkAnime::kOpening);
}

TEST_F(BoneAnimationsTest, AClosedEyelidAddsScaleRotationAndTranslationPerSide) {
    CVeskBlinkAnime blink;
    blink.Start(&m_model, 5);
    blink.SnapClosed();
    blink.Apply(&m_ring);
    ASSERT_EQ(m_ring.write, 6u); // both sides, three entries each
    EXPECT_EQ(m_ring.entries[0].jointId, 30u);
    EXPECT_EQ(m_ring.entries[0].kind, 5u);
    // A scale change of exactly -1 would flatten the lid: it becomes -1.001.
    EXPECT_FLOAT_EQ(m_ring.values[0].x, -1.001f);
    EXPECT_EQ(m_ring.values[0].y, 0.0f);
    EXPECT_EQ(m_ring.values[0].w, 1.0f);
    EXPECT_EQ(m_ring.entries[1].kind, 9u);
    EXPECT_NEAR(m_ring.values[1].w, 0.70710677f, 1e-6f); // a quarter turn about x
    EXPECT_NEAR(std::fabs(m_ring.values[1].x), 0.70710677f, 1e-6f);
    EXPECT_EQ(m_ring.entries[2].kind, 2u);
    EXPECT_FLOAT_EQ(m_ring.values[2].y, 0.5f);
    EXPECT_EQ(m_ring.entries[3].jointId, 31u);

    // An open eye adds nothing; a body whose blink flags turn both sides off neither.
    CVeskBoneOperationRing open, none;
    CVeskBlinkAnime opened;
    opened.Start(&m_model, 5);
    opened.Apply(&open);
    EXPECT_EQ(open.write, 0u);
    CVeskBlinkAnime disabled;
    disabled.Start(&m_model, 6);
    disabled.SnapClosed();
    disabled.Apply(&none);
    EXPECT_EQ(none.write, 0u);
}

TEST_F(BoneAnimationsTest, ADamageBlinkStaysShutThenOpensLinearlyThenRests) {
    m_common[202] = 10;
    m_common[203] = 20;
    CVeskBlinkDamageAnime blink;
    blink.Start(&m_model, 6);
    EXPECT_TRUE(blink.IsIdle());
    EXPECT_EQ(blink.GetClosure(), 0.0f);
    blink.Trigger();
    std::vector<float> closures;
    for (int i = 0; i < 32; ++i) {
        closures.push_back(blink.GetClosure());
        blink.Advance(1.0f);
    }
    for (int i = 0; i < 10; ++i) EXPECT_EQ(closures[i], 1.0f) << i;
    for (int i = 10; i < 30; ++i) EXPECT_FLOAT_EQ(closures[i], 1.0f - static_cast<float>(i - 10) / 20.0f) << i;
    EXPECT_EQ(closures[30], 0.0f);
    EXPECT_TRUE(blink.IsIdle());
    // The damage blink ignores the body's blink flags: both lids shut.
    blink.Trigger();
    blink.Apply(&m_ring);
    EXPECT_EQ(m_ring.write, 6u);
}

TEST_F(BoneAnimationsTest, AnOpeningOfNoFramesIsOpenAtOnce) {
    m_common[202] = 3;
    m_common[203] = 0;
    CVeskBlinkDamageAnime blink;
    blink.Start(&m_model, 5);
    blink.Trigger();
    for (int i = 0; i < 3; ++i) blink.Advance(1.0f);
    EXPECT_EQ(blink.m_phase, CVeskBlinkDamageAnime::kOpening);
    EXPECT_EQ(blink.GetClosure(), 0.0f);
    EXPECT_FALSE(std::isnan(blink.GetClosure()));
}

TEST_F(BoneAnimationsTest, TheHeadTraceReturnsAtTheRateItsSpeedKindChooses) {
    m_common[199] = 50;  // 5 degrees an application
    m_common[200] = 100; // 10 degrees
    const float degree = 0.017453292f;
    for (const std::int32_t kind : {3, 1}) {
        CVeskBoneDirTrace trace;
        trace.Start(&m_model, 5);
        trace.Apply(&m_ring); // at rest: nothing
        EXPECT_EQ(m_ring.write, 0u);
        trace.SetTarget(12, kind);
        trace.m_yaw = 0.5f;
        trace.Apply(&m_ring); // no target: the trace returns
        EXPECT_EQ(trace.m_mode, tracemode::kReturning);
        EXPECT_NEAR(trace.m_yaw, 0.5f - (kind == 3 ? 10.0f : 5.0f) * degree, 1e-6f) << kind;
        ASSERT_EQ(m_ring.write, 1u);
        EXPECT_EQ(m_ring.entries[0].jointId, 12u);
        EXPECT_EQ(m_ring.entries[0].kind, 9u);
        EXPECT_NEAR(m_ring.values[0].w, std::cos(trace.m_yaw / 2.0f), 1e-6f);
        // Back at exactly 0 it rests.
        for (int i = 0; i < 10; ++i) trace.Apply(&m_ring);
        EXPECT_EQ(trace.m_yaw, 0.0f);
        EXPECT_EQ(trace.m_mode, tracemode::kRest);
        m_ring.Clear();
    }
}

} // namespace

namespace {

// The full motion module with its blink reachable, on a unit whose model stands at a
// chosen distance from view 0's camera.
class FaceMotion : public CVeskModuleMotion {
public:
    CVeskBlinkAnime& Blink() { return m_blink; }
};
class FaceModel : public StandingModel {
public:
    float GetViewDistance(std::uint32_t /*view*/) const override { return distance; }
    float distance = 100.0f;
};
using FaceUnit = CVeskDataTmpl<CVeskModuleActionBase, CVeskModuleCollisionBase, CVeskModuleInputBase, FaceModel,
                               FaceMotion, CVeskModulePositionBase, CVeskModuleEffectBase, CVeskModuleBehaviorBase,
                               CVeskModuleStatusUnitCommon>;

TEST_F(BoneAnimationsTest, AUnitBlinksOnlyNearTheCameraAndWhenItsNodeAllows) {
    struct Case {
        const char* name;
        std::int32_t kind;
        float distance;
        std::uint32_t flags;
        std::uint32_t entries;
    } const cases[] = {
        {"near", 0, 100.0f, 0, 6},
        {"at 2000", 0, 2000.0f, 0, 6},
        {"beyond 2000", 0, 2000.5f, 0, 0},
        {"no blinking", 0, 100.0f, 1u << 4, 0},
        {"root in place first", 0, 100.0f, 1u << 0, 7},
        {"not a unit: the root mask only", 30, 100.0f, 1u << 0, 1},
    };
    for (const Case& c : cases) {
        auto unit = std::make_unique<FaceUnit>();
        unit->Setup(c.kind, 3, 0, Vector4{0, 0, 0, 1}, Vector4{0, 0, 0, 0});
        auto& motion = static_cast<FaceMotion&>(*unit->GetMotionModule());
        static_cast<FaceModel&>(*unit->GetModelModule()).distance = c.distance;
        motion.Blink().Start(unit->GetModelModule(), 5);
        motion.Blink().SnapClosed();
        motion.m_flags = c.flags;
        CVeskBoneOperationRing ring;
        motion.AddBoneOperations(&ring);
        EXPECT_EQ(ring.write, c.entries) << c.name;
        if (c.entries == 7) {
            EXPECT_EQ(ring.entries[0].kind, 3u) << "the root mask comes first";
        }
    }
}

} // namespace

namespace {

// A battle whose one army's group leader targets the army in slot 7, far to the side.
class TargetWorld : public IActionWorld {
public:
    bool HasBattleEnv() const override { return true; }
    std::uint32_t GetArmySlotOfUnit(std::uint32_t /*actorIndex*/) const override { return 0; }
    std::uint32_t GetArmyIndexOfSlot(std::uint32_t /*armySlot*/) const override { return 0; }
    bool GetAlgArmy(std::uint32_t /*armyIndex*/, SAlgArmyView* view) const override {
        view->leaderTargetSlot = 7;
        return true;
    }
    bool GetArmyPosition(std::uint32_t armySlot, Vector4* position) const override {
        *position = Vector4{1000.0f, 0.0f, 10.0f, 1.0f};
        return armySlot == 7;
    }
};

TEST_F(BoneAnimationsTest, AnEyeFollowsTheTargetAtItsSpeedWithinItsYawLimits) {
    m_common[201] = 50; // 5 degrees an application
    TargetWorld world;
    SetActionWorld(&world);
    auto unit = std::make_unique<FaceUnit>();
    unit->Setup(0, 3, 0, Vector4{0, 0, 0, 1}, Vector4{0, 0, 0, 0});
    CVeskEyeTrace trace;
    trace.Start(unit->GetModelModule(), 5);
    const float degree = 0.017453292f;
    float before = 0.0f;
    for (int i = 0; i < 12; ++i) {
        CVeskBoneOperationRing ring;
        trace.Apply(&ring);
        ASSERT_EQ(ring.write, 1u) << i;
        EXPECT_EQ(ring.entries[0].jointId, 41u);
        EXPECT_EQ(trace.m_mode, tracemode::kTracking);
        EXPECT_LE(trace.m_yaw[0] - before, 5.0f * degree + 1e-6f) << i;
        EXPECT_LE(trace.m_yaw[0], 30.0f * degree + 1e-6f) << i;
        before = trace.m_yaw[0];
    }
    EXPECT_NEAR(trace.m_yaw[0], 30.0f * degree, 1e-5f); // the target lies near 89 degrees
    SetActionWorld(nullptr);
}

} // namespace
