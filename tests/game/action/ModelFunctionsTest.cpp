// The modifying template's frame on the model workers: the motion's result saved into
// the pose buffer, the function step changing the buffer after the pose pass, and the
// hierarchy list loading it back, against the same operations called directly.
#include "game/action/model/ModelModifyTmpl.h"
#include "tests/game/action/WalkerModelRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_functionCalls;

class WalkingMotion final : public CVeskModuleMotionBase {
public:
    void RecordPose(IMocOpRecorder* recorder, std::uint32_t layer) override {
        recorder->RecordApplyMotion(layer, holder, seconds);
    }
    MotionHolder holder = nullptr;
    float seconds = 0.0f;
};

// A common model over a model object of its own; the test gives it its model.
class OwnObjectModel : public CVeskModuleModelCommon {
public:
    ~OwnObjectModel() override { object.ReleaseResources(); }
    void Use(fzgl::CModelData* data) {
        object.Setup(data);
        m_modelData = data;
        m_modelFlags |= kFlagObjectsExist;
    }
    CVeskMainModelObject* GetMainModelObject() const override { return const_cast<CVeskMainModelObject*>(&object); }
    CVeskMainModelObject object;
};

// The limb IK slot moves one joint of the pose it is handed.
constexpr std::uint32_t kMovedJoint = 12;
constexpr float kMove = 5.0f;
class MovingIk final : public CVeskFuncModelIkBase {
public:
    void Apply(fzgl::LinearArena*, fzgl::CJointPose* record, const Matrix44&, bool, bool, bool, bool) override {
        g_functionCalls.push_back("ik");
        record->joints[kMovedJoint].translation.x += kMove;
    }
};

using MovingModel =
    CVeskModuleModelModifyTmpl<OwnObjectModel, CVeskFuncModelRtRigBase, CVeskFuncModelFbIkBase, MovingIk,
                               CVeskFuncModelAdjustBase>;

void DirectMovedWalk(fzgl::CModelData* model, const fzgl::CMotionData2* walk, float seconds, const Matrix44& world,
                     Matrix44* joints, bool move) {
    fzgl::CModelObject twin;
    twin.modelData = model;
    twin.m_scaledJoints = 1;
    twin.jointMatrices = joints;
    std::vector<fzgl::S_JOINT_TRANSFORM> pose(fixtures::kWalkerJoints);
    fzgl::CJointPose working;
    fzgl::CJointPose::Attach(&working, &twin, pose.data());
    twin.ApplyDefaultMotion(&working);
    twin.ApplyMotion(&working, walk, seconds);
    if (move) pose[kMovedJoint].translation.x += kMove;
    twin.ApplySkeleton(&working);
    twin.CalcHierarchy(&world);
    twin.modelData = nullptr;
}

using ModelFunctionsThreaded = WalkerModelRig;

TEST_F(ModelFunctionsThreaded, TheFunctionStepChangesThePoseBetweenThePoseAndHierarchyPasses) {
    fzgl::CMotionData2* walk = motion_;
    CVeskModelSystem system;
    system.Initialize();
    ASSERT_TRUE(system.CreateChannels(2, 60));
    MovingModel moving;
    moving.Use(model_);
    OwnObjectModel plain;
    plain.Use(model_);
    WalkingMotion motions[2];
    moving.m_motion = &motions[0];
    plain.m_motion = &motions[1];
    for (std::uint32_t frame = 0; frame < 2; ++frame) {
        g_functionCalls.clear();
        // Different times: each model poses on its own.
        motions[0].holder = motions[1].holder = &walk;
        motions[0].seconds = 0.1f + 0.3f * frame;
        motions[1].seconds = 0.2f + 0.3f * frame;
        moving.SetWorldMatrix({5, 0, 0, 1}, {0, 0.3f, 0, 0});
        plain.SetWorldMatrix({-5, 0, 0, 1}, {0, 0, 0, 0});
        system.BeginFrame();
        system.RegisterModelModule(&moving);
        system.RegisterModelModule(&plain);
        system.DispatchModelObjects(0);
        system.FinishPoses(0);
        system.RunFunctionsPre(0);
        EXPECT_EQ(g_functionCalls, std::vector<std::string>{"ik"});
        system.DispatchHierarchy(0);
        system.RunFunctionsPost(0);
        system.CaptureHairSimulations(0);
        ASSERT_NE(moving.GetPoseBuffer(), nullptr);
        Matrix44 expected[fixtures::kWalkerJoints];
        DirectMovedWalk(model_, walk, motions[0].seconds, moving.GetWorldMatrix(), expected, true);
        EXPECT_EQ(std::memcmp(moving.object.jointMatrices, expected, sizeof(expected)), 0) << "frame " << frame;
        DirectMovedWalk(model_, walk, motions[1].seconds, plain.GetWorldMatrix(), expected, false);
        EXPECT_EQ(std::memcmp(plain.object.jointMatrices, expected, sizeof(expected)), 0) << "frame " << frame;
    }
    system.DestroyChannels();
}

TEST_F(ModelFunctionsThreaded, WithoutRoomForThePoseBufferTheFrameHasNoFunctionStep) {
    // The frame arena holds the joint matrices and palettes but not the pose buffer.
    CVeskModelSystem system;
    system.Initialize();
    MovingModel moving;
    moving.Use(model_);
    CRenderFrameBuffer frame;
    const std::size_t arrays = std::size_t{moving.object.PosedCount()} * sizeof(Matrix44) +
                               moving.object.PaletteBytes(moving.object.m_scaledJoints, moving.object.m_paletteMode);
    std::vector<std::uint8_t> memory(arrays + 64);
    frame.Attach(memory.data(), memory.size());
    g_functionCalls.clear();
    moving.PrepareFrame(&frame);
    ASSERT_FALSE(moving.IsFrameSkipped());
    EXPECT_EQ(moving.GetPoseBuffer(), nullptr);
    moving.RunFunctionsPre(&frame);
    EXPECT_TRUE(g_functionCalls.empty());
}

TEST(ChestSprings, ALagBeyondTheLimitIsPulledInBeforeTheSpringStep) {
    // A joint 3 behind its target with a lag limit of 2 lands 2 behind, then moves by the
    // damped velocity: v = (0, (0 + 1) k, 25 x 2 x k) x d with k = d = 0.5.
    Vector4 p{0, 0, 0, 1}, v{0, 0, 0, 0};
    CVeskFuncModelAdjustBouncingBreasts::StepJoint(&p, &v, Vector4{0, 0, 3, 1}, 0.5f, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(v.y, 0.25f);
    EXPECT_FLOAT_EQ(v.z, 12.5f);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 0.25f);
    EXPECT_FLOAT_EQ(p.z, 13.5f);
    // Within the limit nothing is pulled: only the spring moves it.
    Vector4 q{0, 0, 0, 1}, w{0, 0, 0, 0};
    CVeskFuncModelAdjustBouncingBreasts::StepJoint(&q, &w, Vector4{1, 0, 0, 1}, 0.5f, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(q.x, 6.25f);
}

TEST(ChestSprings, NoStatusNoRowAndTheGripNeverActs) {
    CVeskFuncModelAdjustBouncingBreasts chest;
    chest.Init(nullptr);
    EXPECT_EQ(chest.EnabledRow(), nullptr);
    chest.Apply(nullptr, 0);
    CVeskFuncModelGrip grip;
    grip.Init(nullptr);
    EXPECT_FALSE(grip.Apply(nullptr, 0));
}

TEST_F(ModelFunctionsThreaded, ModelStateBitFiveSkipsTheLimbIk) {
    MovingModel moving;
    moving.Use(model_);
    CVeskModelSystem system;
    system.Initialize();
    ASSERT_TRUE(system.CreateChannels(1, 60));
    WalkingMotion motion;
    fzgl::CMotionData2* walk = motion_;
    motion.holder = &walk;
    moving.m_motion = &motion;
    for (const bool skip : {false, true}) {
        g_functionCalls.clear();
        moving.SetFlagBit(5, skip);
        system.BeginFrame();
        system.RegisterModelModule(&moving);
        system.DispatchModelObjects(0);
        system.FinishPoses(0);
        system.RunFunctionsPre(0);
        EXPECT_EQ(g_functionCalls.empty(), skip);
        system.DispatchHierarchy(0);
        system.CaptureHairSimulations(0);
    }
    system.DestroyChannels();
}

} // namespace
