// The full-body hit reaction over the generated character (25 joints, laid out as the
// kind-2 tables expect): the solver's link trees and their one owner, the impulses each
// kind starts, the function object passing the motion through until a hit moves the
// body, and the legs fitted to a slope.
#include "engine/core/Resource.h"
#include "engine/math/MathQuaternion.h"
#include "engine/model/ModelObject.h"
#include "engine/model/PoseTransfer.h"
#include "engine/model/ik/FbIkDynamicLinkTree.h"
#include "engine/model/ik/Pose.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionSystem.h"
#include "game/data/GameParameterBlocks.h"
#include "game/action/model/FbIkSolver.h"
#include "game/action/model/FbIkTables.h"
#include "game/action/model/FuncModelObjects.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelModuleCommon.h"
#include "source/system/SystemHeap.h"
#include "tests/game/action/WalkerModelRig.h"
#include "tools/datagen/CharacterModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Every pose, joint buffer and scratch buffer below is sized by this count, and it is also passed
// to both `Init` calls, so a joint index of 25 or more lies outside them all.
constexpr std::uint32_t kBody = datagen::kCharacterJointCount;

// The character's bind pose as the IK reads it.
fzgl::CPose* MakeCharacterPose(fzgl::IMemoryAllocator* allocator) {
    // The new pose comes back with a reference that the caller must release. A failed creation is
    // passed on as null.
    fzgl::CPose* pose = fzgl::CPose::Create(kBody, allocator);
    if (pose == nullptr) return nullptr;
    for (std::uint32_t j = 0; j < kBody; ++j) {
        const auto t = datagen::CharacterBindTranslation(j);
        pose->SetParent(j, datagen::CharacterParent(j));
        // Rotations are identity and scales one, so a joint's world position is simply the sum of
        // the translations up its parent chain. The expected heights and lengths in the tests rest
        // on that.
        pose->SetLocalTransform(j, Transform{Vector4{t[0], t[1], t[2], 0}, Quaternion{0, 0, 0, 1}, Vector4{1, 1, 1, 1}});
    }
    return pose;
}

// The w of both points is ignored, so positions with w of 0 and of 1 can be compared.
float Distance(const Vector4& a, const Vector4& b) {
    const Vector4 d{a.x - b.x, a.y - b.y, a.z - b.z, 0};
    return Vector3Length(&d);
}

// An action system whose FBIK solver has its arenas, beside the character's model.
class FbIkRig : public WalkerModelRig {
protected:
    // 64 MiB, a multiple of the 64-byte alignment asked of `std::aligned_alloc`, which wants its
    // size to be such a multiple.
    static constexpr std::size_t kHeapBytes = 64 << 20;
    void SetUp() override {
        WalkerModelRig::SetUp();
        // A fatal assertion in the base `SetUp` returns only from that function, so it has to be
        // checked here before going on with a half-built rig.
        if (HasFatalFailure()) return;
        heapMemory_ = std::aligned_alloc(64, kHeapBytes);
        // The heap is ready before the action system is created and before the solver is
        // initialised; `TearDown` undoes these in the opposite order.
        ASSERT_TRUE(SystemHeap::Instance().Initialize(heapMemory_, kHeapBytes));
        CreateActionSystem();
        ASSERT_NE(GetFbIkSolver(), nullptr);
        Solver().Initialize();
        ASSERT_TRUE(Solver().IsInitialized());
        character_ = LoadModel(fixtures::WriteG1m(datagen::CharacterModel()));
        ASSERT_NE(character_, nullptr);
    }
    // GoogleTest also runs this after a `SetUp` that failed fatally, hence the null checks on the
    // action system and the character. The poses go first because they were created from the
    // solver's pose allocator, which must still be there when they are released. The heap's memory
    // is freed only once the heap has been reset.
    void TearDown() override {
        for (fzgl::CPose* pose : poses_) fzgl::ReleaseRefLocked(pose);
        if (GetActionSystem() != nullptr) {
            Solver().Reset();
            DestroyActionSystem();
        }
        SystemHeap::Reset();
        std::free(heapMemory_);
        if (character_ != nullptr) fzgl::ReleaseRefLocked(character_);
        WalkerModelRig::TearDown();
    }
    CVeskFbIkSolver& Solver() { return *GetFbIkSolver(); }
    // Creates a new pose on each call. The fixture keeps the reference and releases it in
    // `TearDown`, so a test must not release the pose itself.
    fzgl::CPose* Pose() {
        poses_.push_back(MakeCharacterPose(Solver().GetPoseAllocator()));
        return poses_.back();
    }

    void* heapMemory_ = nullptr;
    fzgl::CModelData* character_ = nullptr;
    std::vector<fzgl::CPose*> poses_;
};

TEST_F(FbIkRig, AKindTwoTreeIsBuiltFromItsTableOverTheCharacter) {
    fzgl::CPose* pose = Pose();
    FbIkLinkRecord record;
    Solver().RegisterLinkTree(&record, pose, 2);
    ASSERT_NE(record.linkTree, nullptr);
    EXPECT_EQ(record.linkTree->m_linkCount, 18);
    EXPECT_EQ(record.linkTree->GetLink(9)->m_bone, 7);
    EXPECT_EQ(Solver().GetRegisteredTrees(), 1u);
    ASSERT_NE(record.linkBlock, nullptr);
    // Link 1 runs from the hip (joint 3) to the knee (joint 5), 42 apart.
    EXPECT_FLOAT_EQ(record.linkBlock[1].mass, 11.1f);
    // The centre of mass sits halfway along the link: 42 / 2 = 21.
    EXPECT_FLOAT_EQ(record.linkBlock[1].localCenterOfMass.x, 21.0f);
    // Link 9 is a box of 25 x 6 x 10 weighing 1.
    EXPECT_NEAR(record.linkBlock[9].principalMoments.x, 136.0f / 12.0f, 1e-4f);
    // For a box of mass m each moment is m/12 times the sum of the squares of the two other sides:
    // x gets 6² + 10² = 136, y gets 25² + 10² = 725 and z gets 25² + 6² = 661.
    EXPECT_NEAR(record.linkBlock[9].principalMoments.y, 725.0f / 12.0f, 1e-4f);
    EXPECT_NEAR(record.linkBlock[9].principalMoments.z, 661.0f / 12.0f, 1e-4f);
    ASSERT_NE(record.constraintBlock, nullptr);
    ASSERT_NE(record.globalBlock, nullptr);
    // Unregistering clears the pointers in the record as well as lowering the solver's count, so
    // the record cannot lead to blocks it no longer holds.
    Solver().UnregisterLinkTree(&record);
    EXPECT_EQ(record.linkTree, nullptr);
    EXPECT_EQ(record.workBlock, nullptr);
    EXPECT_EQ(Solver().GetRegisteredTrees(), 0u);
}

TEST_F(FbIkRig, KindsWithoutTablesOrBeyondThePoseGetNoTree) {
    struct Case {
        std::int32_t kind;
        bool workBlock;
    };
    // Kind 22's tail reaches joint 32, past the character's 25 joints.
    for (const Case c : {Case{7, true}, Case{17, true}, Case{22, true}}) {
        FbIkLinkRecord record;
        Solver().RegisterLinkTree(&record, Pose(), c.kind);
        EXPECT_EQ(record.linkTree, nullptr) << c.kind;
        // The work block is given out even when no tree results, so a null `linkTree` does not
        // mean the record is empty. That is why the record is still unregistered below.
        EXPECT_EQ(record.workBlock != nullptr, c.workBlock) << c.kind;
        Solver().UnregisterLinkTree(&record);
    }
    EXPECT_EQ(Solver().GetRegisteredTrees(), 0u);
}

TEST(FbIkTables, LengthsOfMinusOneWithOneJointPutTheCentreHalfBack) {
    std::uint32_t n = 0;
    const FbIkLinkRow* rows = FbIkLinkTable(24, &n);
    ASSERT_EQ(n, 20u);
    // These rows name the same joint at both ends, so there is no distance between joints to take
    // as a length; the row's own -1 stands there instead, its sign pointing backwards.
    for (std::uint32_t link : {5u, 10u, 18u, 19u}) {
        EXPECT_EQ(rows[link].joint, rows[link].lengthJoint);
        EXPECT_FLOAT_EQ(rows[link].length, -1.0f);
    }
    std::uint32_t counts[4];
    const std::int32_t kinds[4] = {2, 4, 22, 24};
    // Only the row count written through the second argument matters here. Kind 2's 18 agrees with
    // the link count of the tree built in the first test.
    for (int k = 0; k < 4; ++k) (void)FbIkLinkTable(kinds[k], &counts[k]);
    EXPECT_EQ(counts[0], 18u);
    EXPECT_EQ(counts[1], 19u);
    EXPECT_EQ(counts[2], 25u);
    EXPECT_EQ(counts[3], 20u);
}

TEST(FbIkTables, ALinkFrameHasTheAxesOfItsCodesAsRows) {
    // (-y, +x): rows (0, -1, 0), (+x) x (-y) = (0, 0, -1), (1, 0, 0).
    const Quaternion q = CVeskFbIkSolver::LinkFrameFromAxisCodes(kAxisNY, kAxisPX);
    // The frame is compared as a matrix because q and -q are the same rotation. The middle row has
    // to be the third crossed with the first: the opposite order would give (0, 0, 1), a mirrored
    // frame that no quaternion can represent.
    Matrix44 m;
    Matrix44FromQuaternion(&m, &q);
    const float expected[3][3] = {{0, -1, 0}, {0, 0, -1}, {1, 0, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[r][c], expected[r][c], 1e-6f) << r << c;
}

// Only a finite, positive rate may be inverted. Zero would give an infinite step, infinity a step
// of 0 and a negative rate a step backwards. NaN needs care of its own, since a test such as `rate
// <= 0` is false for it.
TEST(FbIkImpulses, TheStepIsOneOverTheRefreshRateOrSixtyWithoutOne) {
    struct Case {
        float rate;
        float step;
    };
    for (const Case c : {Case{120.0f, 1.0f / 120.0f}, Case{0.0f, 1.0f / 60.0f}, Case{-5.0f, 1.0f / 60.0f},
                         Case{NAN, 1.0f / 60.0f}, Case{INFINITY, 1.0f / 60.0f}}) {
        // A new set for each case keeps a step from an earlier rate from passing for the result of
        // this one.
        FbIkImpulseSet set;
        set.InitTimes(c.rate);
        for (const STargetTransition& impulse : set.impulses) EXPECT_FLOAT_EQ(impulse.timeStep, c.step) << c.rate;
    }
}

// A character posed by the bind records, read and written by the function object as the
// template's pose record over a joint buffer of its own.
struct FbIkBody {
    // `heapMemory` has its own initialiser and is complete before this body runs, so the allocator
    // can be laid over it here. The solver refers to a struck body by the address of its
    // `fbIk.m_linkRecord`, so a body must stay where it is and not be copied or moved.
    explicit FbIkBody(fzgl::CModelData* data) : buffer(kBody), scratch(kBody * 52 + 64) {
        object.Setup(data);
        heap.Initialize(heapMemory.data(), heapMemory.size(), 4, 4, 16);
    }
    // `Term` has to cope with more than the plain case: one test has already called it by hand
    // when this runs, and the limb IK rig destroys a body whose `fbIk` was never initialised. It
    // comes before the model object it was set up with lets go of its resources.
    ~FbIkBody() {
        fbIk.Term();
        object.ReleaseResources();
    }
    void Init(std::int32_t kind) { fbIk.Init(&record, &object, nullptr, kind, kBody); }
    // One frame of the bind pose as the motion's result, solved; the output's world
    // position of joint j.
    Vector4 Frame(std::uint32_t j) {
        // The bind pose is written afresh each frame, so the last frame's solved result is never
        // the input of the next. Any displacement that lasts over frames comes from the state held
        // in `fbIk` and the solver.
        fzgl::CJointPose::Attach(&record, &object, buffer.data());
        object.ApplyDefaultMotion(&record);
        // The arena starts at offset 0 over the same bytes on each call, here and in `Output`, so
        // nothing placed in it may be relied on after the call.
        fzgl::LinearArena arena{scratch.data(), 0, scratch.size()};
        fbIk.Solve(&arena, &record, CVeskModuleModelCommon::kIdentityMatrix44, false);
        return Output(j);
    }
    Vector4 Output(std::uint32_t j) {
        fzgl::LinearArena arena{scratch.data(), 0, scratch.size()};
        // The temporary pose lives on the body's own heap rather than the solver's, so the output
        // can still be read after the solver has been reset.
        fzgl::CPose* pose = fzgl::CPose::Create(kBody, &heap);
        Vector4 offset;
        (void)fzgl::ReadPoseFromModel(&record, &arena, false, &offset, pose);
        // The position is copied out before the release, as the transform belongs to the pose.
        const Vector4 p = pose->GetWorldTransform(j)->position;
        fzgl::ReleaseRefLocked(pose);
        return p;
    }
    // The mask 2 is layer bit 1, the one that lets a hit through. `values` carries the event code
    // first and the unit second.
    void Hit(float code, float unit, const Vector4& direction) {
        const float values[2] = {code, unit};
        fbIk.SetTarget(2u, values, direction);
    }

    std::vector<std::uint8_t> heapMemory = std::vector<std::uint8_t>(1 << 20);
    fzgl::CMemoryAllocator heap;
    CVeskMainModelObject object;
    std::vector<fzgl::S_JOINT_TRANSFORM> buffer;
    std::vector<std::uint8_t> scratch;
    fzgl::CJointPose record;
    CVeskFuncModelFbIkCommon fbIk;
};

TEST_F(FbIkRig, AResetWithActorsStillHitTakesTheirTreesAndLeavesThemNothingToFree) {
    {
        // The inner scope makes the body's destructor run after the solver has been reset and
        // started again, and before the last count is checked.
        FbIkBody body(character_);
        body.Init(2);
        (void)body.Frame(13);
        body.Hit(1.0f, 5.0f, Vector4{0, 0, 1, 0});
        ASSERT_EQ(Solver().GetRegisteredTrees(), 1u);
        Solver().Reset();
        EXPECT_EQ(Solver().GetRegisteredTrees(), 0u);
        EXPECT_EQ(Solver().GetCurrentOwner(), nullptr);
        EXPECT_EQ(body.fbIk.GetLinkTree(), nullptr);
        Solver().Initialize();
        // The body's frame and release after the new start touch nothing of the old
        // arenas: the motion passes through untouched.
        EXPECT_NEAR(body.Frame(13).y, 150.0f, 1e-3f);
        // Starting the solver again does not sign the body up anew: it stays without its poses and
        // without a tree.
        EXPECT_EQ(body.fbIk.m_poseA, nullptr);
    }
    EXPECT_EQ(Solver().GetRegisteredTrees(), 0u);
}

TEST_F(FbIkRig, AHitMovesTheStruckBodyAndItReturnsToTheMotion) {
    FbIkBody body(character_);
    body.Init(2);
    ASSERT_NE(body.fbIk.GetLinkTree(), nullptr);
    // The mode and the tree are there straight after `Init`, before any hit.
    EXPECT_EQ(body.fbIk.GetMode(), 1);
    // Without a hit the motion passes through.
    const Vector4 rest = body.Frame(13);
    EXPECT_NEAR(rest.y, 150.0f, 1e-3f);
    // Code 1 is kind 2's code 13: the head is pushed from the front.
    body.Hit(1.0f, 5.0f, Vector4{0, 0, 1, 0});
    EXPECT_EQ(body.fbIk.m_impulses.eventCode, 13);
    EXPECT_EQ(body.fbIk.m_impulses.state, FbIkImpulseSet::kActive);
    EXPECT_EQ(Solver().GetCurrentOwner(), &body.fbIk.m_linkRecord);
    float moved = 0.0f;
    // The largest displacement over three frames is kept, so the test does not depend on the frame
    // in which the push peaks.
    for (int f = 0; f < 3; ++f) moved = std::fmax(moved, Distance(body.Frame(13), rest));
    EXPECT_GT(moved, 0.5f);
    // Out 0.025 s, back 0.2 s: some frames later the body holds the motion again.
    for (int f = 0; f < 30; ++f) (void)body.Frame(13);
    // Out and back take 0.225 s together, which is 13.5 steps of 1/60 s, so 30 frames leave ample
    // room at that rate.
    EXPECT_LT(Distance(body.Frame(13), rest), 0.5f);
    // Coming back to the motion does not end the reaction: the set is still active after 34
    // frames, and the state alone does not tell whether the body is displaced.
    EXPECT_EQ(body.fbIk.m_impulses.state, FbIkImpulseSet::kActive);
}

TEST_F(FbIkRig, TheActorHitFirstLosesTheSolverAndFadesForEightFrames) {
    FbIkBody first(character_), second(character_);
    first.Init(2);
    second.Init(2);
    ASSERT_NE(first.fbIk.GetLinkTree(), nullptr);
    ASSERT_NE(second.fbIk.GetLinkTree(), nullptr);
    first.Hit(1.0f, 5.0f, Vector4{0, 0, 1, 0});
    (void)first.Frame(13);
    // The solver has one owner at a time, and the latest hit takes it even while the first body's
    // reaction is running.
    second.Hit(1.0f, 6.0f, Vector4{1, 0, 0, 0});
    EXPECT_EQ(Solver().GetCurrentOwner(), &second.fbIk.m_linkRecord);
    (void)second.Frame(13);
    (void)first.Frame(13);
    EXPECT_EQ(first.fbIk.m_impulses.state, FbIkImpulseSet::kFading);
    // The frame above was the first of the fade and these seven complete the eight; the next one
    // goes idle.
    for (int f = 0; f < 7; ++f) {
        (void)first.Frame(13);
        EXPECT_EQ(first.fbIk.m_impulses.state, FbIkImpulseSet::kFading) << f;
    }
    (void)first.Frame(13);
    EXPECT_EQ(first.fbIk.m_impulses.state, FbIkImpulseSet::kIdle);
    EXPECT_EQ(second.fbIk.m_impulses.state, FbIkImpulseSet::kActive);
}

TEST_F(FbIkRig, HitsAreSwallowedBySkipHoldAndOverrideAndNeedLayerBitOne) {
    FbIkBody body(character_);
    body.Init(2);
    // The flag swallows one hit and is cleared by it, so the checks that follow are not affected
    // by it.
    body.fbIk.SetSkipNextEvent(true);
    body.Hit(1.0f, 5.0f, Vector4{0, 0, 1, 0});
    EXPECT_EQ(body.fbIk.m_impulses.state, FbIkImpulseSet::kIdle);
    EXPECT_EQ(body.fbIk.m_skipNextEvent, 0);
    // Only layer bit 1 lets a hit through.
    const float values[2] = {1.0f, 5.0f};
    // The mask 1 is layer bit 0. With the skip flag already used up, the layer alone keeps this
    // hit out.
    body.fbIk.SetTarget(1u, values, Vector4{0, 0, 1, 0});
    EXPECT_EQ(body.fbIk.m_impulses.state, FbIkImpulseSet::kIdle);
    body.fbIk.SetPoseOverride(true);
    body.Hit(1.0f, 5.0f, Vector4{0, 0, 1, 0});
    EXPECT_EQ(body.fbIk.m_impulses.state, FbIkImpulseSet::kIdle);
    body.fbIk.SetPoseOverride(false);
    // The hit swallowed under the override is dropped, not stored: it takes a new one after the
    // override ends to start the reaction.
    body.Hit(1.0f, 5.0f, Vector4{0, 0, 1, 0});
    EXPECT_EQ(body.fbIk.m_impulses.state, FbIkImpulseSet::kActive);
    // Hold also acts on a reaction already under way: it goes idle at once and gives up the
    // solver, without the eight-frame fade.
    body.fbIk.SetHold(true);
    EXPECT_EQ(body.fbIk.m_impulses.state, FbIkImpulseSet::kIdle);
    EXPECT_EQ(Solver().GetCurrentOwner(), nullptr);
    // Kind 24 never keeps the skip flag.
    FbIkBody other(character_);
    other.Init(24);
    other.fbIk.SetSkipNextEvent(true);
    EXPECT_EQ(other.fbIk.m_skipNextEvent, 0);
}

TEST_F(FbIkRig, PushesFromEventJointsOutsideThePoseOrStraightDownStartNothing) {
    struct Case {
        float code;
        Vector4 direction;
        bool pushed;
    };
    // Kind 2 pushes joint c: 100 is no joint of the character; a hit from straight above
    // has no horizontal direction.
    for (const Case c : {Case{13.0f, {0, 0, 1, 0}, true}, Case{100.0f, {0, 0, 1, 0}, false},
                         Case{13.0f, {0, -1, 0, 0}, false}}) {
        FbIkBody body(character_);
        body.Init(2);
        body.Hit(c.code, 5.0f, c.direction);
        // The set becomes active in all three cases, so its state does not show whether a push
        // began. Slot 1 does: its state is 0 only when the push was started.
        EXPECT_EQ(body.fbIk.m_impulses.state, FbIkImpulseSet::kActive);
        EXPECT_EQ(body.fbIk.m_impulses.impulses[1].state == 0u, c.pushed) << c.code;
        body.fbIk.Term();
    }
}

TEST_F(FbIkRig, KindTwentyFourPushesTheChestAndTurnsTheHeadTogether) {
    FbIkBody body(character_);
    body.Init(24);
    (void)body.Frame(9);
    body.Hit(9.0f, 5.0f, Vector4{0, 0, 1, 0});
    // Slot 1 holds the push and slot 0 the turn, and one hit starts both.
    const STargetTransition& push = body.fbIk.m_impulses.impulses[1];
    const STargetTransition& turn = body.fbIk.m_impulses.impulses[0];
    EXPECT_EQ(push.state, 0u);
    EXPECT_EQ(turn.state, 0u);
    // (0, -0.5, 1) normalised; joint 9 sits 8 above the hips at 95.
    EXPECT_NEAR(push.direction.y, -0.5f / std::sqrt(1.25f), 1e-6f);
    // The length of (0, -0.5, 1) is √1.25, about 1.118, so the direction comes to roughly (0,
    // -0.447, 0.894): the horizontal hit tilted downwards.
    EXPECT_NEAR(push.direction.z, 1.0f / std::sqrt(1.25f), 1e-6f);
    // 95 for the hips plus 8 for the joint gives 103.
    EXPECT_NEAR(push.origin.y, 103.0f, 1e-4f);
    EXPECT_FLOAT_EQ(turn.direction.x, 1.0f);
    // Pushed out for 0.12 s at 5000, turned for 0.008125 s at 16 pi.
    EXPECT_NEAR(push.stopTime, 0.12f, 1e-6f);
    // The deceleration is the one that brings the speed to zero just at the stop time: 5000 / 0.12
    // ≈ 41666.67. The tolerance is wider than elsewhere because neighbouring floats of this size
    // are already about 0.004 apart.
    EXPECT_NEAR(push.deceleration, 41666.668f, 0.05f);
    EXPECT_NEAR(turn.stopTime, 0.008125f, 1e-6f);
    EXPECT_FLOAT_EQ(turn.initialSpeed, 50.265484f);
}

// Ground rising 0.2 a unit along x: the feet, 10 either side of the middle, stand 2
// above and below it.
class SlopeStage final : public IActionStage {
public:
    // Both out parameters are optional and may be null. The height depends on x alone: 2 at x =
    // 10, -2 at x = -10.
    float GetGroundHeight(const Vector4& p, Vector4* normal, std::int32_t* kind) const override {
        if (normal != nullptr) *normal = Vector3NormalizeSafe(&kSlopeNormal);
        if (kind != nullptr) *kind = 0;
        return 0.2f * p.x;
    }
    // At right angles to the slope's direction (1, 0.2, 0), as -0.2 + 0.2 = 0. It is not of unit
    // length, so it is normalised when handed out.
    static constexpr Vector4 kSlopeNormal{-0.2f, 1.0f, 0.0f, 0.0f};
};

class LimbIkRig : public FbIkRig {
protected:
    void SetUp() override {
        FbIkRig::SetUp();
        if (HasFatalFailure()) return;
        SetActionStage(&stage_);
        GameParameterBlocks::Create();
        ASSERT_NE(GameParameterBlocks::GetInstance(), nullptr);
        // The body needs the loaded character, which exists only after the base `SetUp`; that is
        // why it is held by pointer rather than as a plain member.
        body_ = std::make_unique<FbIkBody>(character_);
        ik_.Init(0, kBody, &module_);
        ASSERT_NE(ik_.m_pose, nullptr);
    }
    // The IK and the body go before the parameter blocks, the solver and the character they were
    // set up with. The stage is a member of this fixture, so its global registration must be
    // withdrawn before the fixture is destroyed.
    void TearDown() override {
        ik_.Term();
        body_.reset();
        GameParameterBlocks::Destroy();
        SetActionStage(nullptr);
        FbIkRig::TearDown();
    }
    void SetTolerance(std::int32_t word) {
        // The word counts tenths of a unit: 100 is read back as 10.0. The write changes the shared
        // block, but the blocks are created and destroyed for each test, so it does not reach the
        // next one.
        const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2))[302] = word;
    }
    // One frame of the bind pose through the limb IK; true when the pose record changed.
    bool Frame(bool mode = false, bool rebuild = false) {
        fzgl::CJointPose::Attach(&body_->record, &body_->object, body_->buffer.data());
        body_->object.ApplyDefaultMotion(&body_->record);
        // The copy is taken after the motion and before the IK, so a difference can come only from
        // `Apply`. The comparison is by bytes, so even the smallest change to a joint counts.
        const std::vector<fzgl::S_JOINT_TRANSFORM> before = body_->buffer;
        fzgl::LinearArena arena{body_->scratch.data(), 0, body_->scratch.size()};
        ik_.Apply(&arena, &body_->record, CVeskModuleModelCommon::kIdentityMatrix44, mode, rebuild, false, false);
        return std::memcmp(before.data(), body_->buffer.data(), before.size() * sizeof(before[0])) != 0;
    }

    SlopeStage stage_;
    CVeskModuleModelCommon module_;
    CVeskFuncModelIk ik_;
    std::unique_ptr<FbIkBody> body_;
};

TEST_F(LimbIkRig, OnASlopeTheLegsFitTheGroundWithinTheTolerance) {
    SetTolerance(100);  // 10 units
    EXPECT_FLOAT_EQ(CVeskFuncModelIk::Tolerance(), 10.0f);
    ASSERT_TRUE(Frame());
    // An accepted fit leaves no new setup pending for the next frame.
    EXPECT_EQ(ik_.m_rebuild, 0);
    EXPECT_GT(ik_.m_residual, 0.0f);
    EXPECT_LE(ik_.m_residual, 10.0f);
    // The uphill ankle (joint 7 at x = 10) is lifted above the downhill one (joint 8).
    EXPECT_GT(body_->Output(7).y, body_->Output(8).y + 1.0f);
}

TEST_F(LimbIkRig, AToleranceOfZeroRejectsEveryFrameWithAResidualAndSetsUpAgain) {
    SetTolerance(0);
    // A rejected frame leaves the joints byte for byte as the motion gave them and asks for a
    // rebuild. Each following frame therefore sets up once more, and the setup count keeps pace
    // with the frame number.
    for (std::uint32_t frame = 1; frame <= 3; ++frame) {
        EXPECT_FALSE(Frame()) << frame;
        EXPECT_EQ(ik_.m_rebuild, 1);
        EXPECT_EQ(ik_.m_setups, frame);
    }
}

TEST_F(LimbIkRig, ToggledModesSetUpAgainAndInvisibleModelsAreLeftAlone) {
    SetTolerance(100);
    ASSERT_TRUE(Frame(false));
    ASSERT_TRUE(Frame(false));
    // The second frame in the same mode reuses the setup of the first.
    EXPECT_EQ(ik_.m_setups, 1u);
    (void)Frame(true);
    EXPECT_EQ(ik_.m_setups, 2u);
    (void)Frame(true, true);
    // The mode is unchanged from the frame before, so this setup comes from the rebuild argument
    // alone.
    EXPECT_EQ(ik_.m_setups, 3u);
    module_.m_actorFlags = CVeskModuleModelCommon::kActorCulledBoth;
    // The mode changes back to false here, which would otherwise mean a fourth setup; a culled
    // model is left before that, with its pose untouched.
    EXPECT_FALSE(Frame(false));
    EXPECT_EQ(ik_.m_setups, 3u);
}

} // namespace
