// The operations a blending motion module records, run by the engine's pose operations
// directly, in the order recorded: what the model's joints end up with.
#include "engine/model/ModelObject.h"
#include "game/action/model/MotionModuleInter.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/ModelData.h"
#include "tools/fixtures/G1mWriter.h"
#include "tools/fixtures/NullGraphics.h"
#include "tests/game/action/MotionModuleFixture.h"

#include <memory>
#include <vector>

namespace {

// Runs each recorded operation at once on one posed object.
class DirectPoseRecorder : public IMocOpRecorder {
public:
    DirectPoseRecorder(fzgl::CModelObject* object, fzgl::CJointPose* pose) : m_object(object), m_pose(pose) {}
    void RecordApplyMotion(std::uint32_t, MotionHolder holder, float seconds) override {
        m_object->ApplyMotion(m_pose, *holder, seconds);
    }
    void RecordApplyLinearInterpolateMotionOp(std::uint32_t, const std::uint8_t* modes, MotionHolder holder,
                                              float seconds, float weight) override {
        m_object->ApplyLinearInterpolateMotionOp(m_pose, modes, *holder, seconds, weight);
    }
    void RecordApplyLinearInterpolateMotion(std::uint32_t, MotionHolder holder, float seconds, float weight) override {
        m_object->ApplyLinearInterpolateMotion(m_pose, *holder, seconds, weight);
    }
    void RecordApplyBoneOperationList(const fzgl::S_BONE_OPERATION* list, std::uint32_t count) override {
        m_object->ApplyBoneOperationList(m_pose, list, count);
    }

private:
    fzgl::CModelObject* m_object;
    fzgl::CJointPose* m_pose;
};

// Joints 1 and 2 of the sample skeleton standing at (x1, 0, 0) and (x2, 0, 0).
fixtures::G2aMotion Stance(float x1, float x2) {
    fixtures::G2aMotion m;
    m.frameCount = 30;
    fixtures::G2aTrack one{1, {0}, {fixtures::G2aConstant({x1, 0, 0})}};
    fixtures::G2aTrack two{1, {0}, {fixtures::G2aConstant({x2, 0, 0})}};
    m.joints = {{1, {one}}, {2, {two}}};
    return m;
}

// A device of its own for the test's model, made and dropped with the test so that no
// system outlives it, and a heap of its own that must be empty again at the end.
class MotionPose : public ::testing::Test {
protected:
    void SetUp() override {
        m_memory.resize(16u << 20);
        m_heap.Initialize(m_memory.data(), m_memory.size(), 4, 4, 20);
        m_device = std::make_unique<fixtures::NullGraphics>(16ull << 20);
    }
    void TearDown() override {
        m_device.reset();
        EXPECT_EQ(m_heap.CountUsedBlocks(), 0u);
    }
    fzgl::CModelData* Load(const fixtures::G1mModel& model) {
        const fixtures::Bytes bytes = fixtures::WriteG1m(model);
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        return fzgl::CModelData::CreateModelData(&stream, m_device->gfx, &m_heap, nullptr);
    }
    fzgl::CMotionData2* LoadMotion(const fixtures::G2aMotion& motion) {
        return motiontest::MakeMotionFrom(&m_heap, motion);
    }
    std::vector<std::uint8_t> m_memory;
    fzgl::CSafeMemoryAllocator m_heap;
    std::unique_ptr<fixtures::NullGraphics> m_device;
};

TEST_F(MotionPose, AnInterpolationHalfwaySetsTheRootAndBlendsTheOtherJoints) {
    fzgl::CModelData* data = Load(fixtures::G1mSampleModel());
    ASSERT_NE(data, nullptr);
    const fzgl::CMotionData2* from = LoadMotion(Stance(2.0f, 0.0f));
    const fzgl::CMotionData2* to = LoadMotion(Stance(4.0f, 10.0f));
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    {
        fzgl::CModelObject object;
        object.SetResources(data, nullptr, nullptr, nullptr);
        std::vector<Matrix44> matrices(object.PosedCount());
        std::vector<fzgl::S_JOINT_TRANSFORM> joints(object.PosedCount());
        object.jointMatrices = matrices.data();
        fzgl::CJointPose pose;
        fzgl::CJointPose::Attach(&pose, &object, joints.data());
        DirectPoseRecorder recorder(&object, &pose);

        CVeskModuleMotionInter motion;
        motion.PlayMotion(&from, nullptr, 0.0f, -1.0f, true);
        motion.StartInterpolatedMotion(&to, nullptr, 10.0f, 0.0f, 0.0f, -1.0f);
        for (int i = 0; i < 5; ++i) motion.Advance(1.0f);
        object.ApplyDefaultMotion(&pose);
        motion.RecordPose(&recorder, 0);
        // Index 1 (the root) takes the new motion's value; index 2 is halfway.
        EXPECT_EQ(joints[1].translation.x, 4.0f);
        EXPECT_FLOAT_EQ(joints[2].translation.x, 5.0f);

        // Once the interpolation is over the new motion alone poses the model.
        for (int i = 0; i < 5; ++i) motion.Advance(1.0f);
        object.ApplyDefaultMotion(&pose);
        motion.RecordPose(&recorder, 0);
        EXPECT_EQ(joints[1].translation.x, 4.0f);
        EXPECT_EQ(joints[2].translation.x, 10.0f);
        object.ReleaseResources();
    }
    fzgl::ReleaseRefLocked(const_cast<fzgl::CMotionData2*>(from));
    fzgl::ReleaseRefLocked(const_cast<fzgl::CMotionData2*>(to));
    fzgl::ReleaseRefLocked(data);
}

} // namespace
