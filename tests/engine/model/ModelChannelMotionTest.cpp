// The model worker's track, two-motion, rotation-vector and joint-override codes: each
// run on a channel's worker gives the very joint bytes of the operation called directly,
// and the operations themselves against values worked out by hand.
#include "engine/math/Math.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/ModelObjectChannel.h"
#include "engine/model/TrackResource.h"
#include "tests/engine/model/ModelRig.h"
#include "tools/datagen/CharacterModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using fzgl::CJointPose;
using fzgl::CModelObject;

constexpr std::uint32_t kJoints = datagen::kCharacterJointCount;

// A second motion for the character: every third joint turns about a slanted axis
// and grows, joints the walk cycle never reaches among them.
fixtures::G2aMotion TurnAndGrow() {
    fixtures::G2aMotion m;
    m.frameRate = 30.0f;
    m.frameCount = 20;
    for (std::uint16_t id = 0; id < kJoints; id = static_cast<std::uint16_t>(id + 3)) {
        const float a = 0.05f * static_cast<float>(id + 1);
        fixtures::G2aTrack rotation{0, {0}, {fixtures::G2aHermite({a, 0.5f, -a}, {-a, 0.25f, a}, {0, 0, 0}, {0, 0, 0})}};
        fixtures::G2aTrack scale{2, {0}, {fixtures::G2aConstant({1.0f + a, 1.0f, 1.0f - a * 0.5f})}};
        m.joints.push_back({id, {rotation, scale}});
    }
    return m;
}

template <class T> void Put(std::uint8_t* at, T value) { std::memcpy(at, &value, sizeof value); }
void PutPointer(std::uint8_t* at, const void* p) { Put<std::uint64_t>(at, reinterpret_cast<std::uintptr_t>(p)); }

// One command: its codes and the operand bytes written after the head.
struct SCommand {
    std::vector<std::uint8_t> codes;
    std::function<void(std::uint8_t*)> operands;
};

class ModelChannelCodes : public ModelRig {
protected:
    void SetUp() override {
        ModelRig::SetUp();
        data_ = Load(datagen::CharacterModel());
        walk_ = LoadMotion(datagen::CharacterWalkCycle());
        turn_ = LoadMotion(TurnAndGrow());
        ASSERT_TRUE(data_ && walk_ && turn_);
        fzgl::CMotionData2* tracksA[2] = {turn_, walk_};
        fzgl::CMotionData2* tracksB[1] = {turn_};
        resourceA_ = fzgl::CTrackResource::Create(tracksA, 2, &heap_);
        resourceB_ = fzgl::CTrackResource::Create(tracksB, 1, &heap_);
        ASSERT_TRUE(resourceA_ && resourceB_);
        fzgl::ModelChannelConfig config;
        config.stackSize = 0x10000;
        channel_ = fzgl::CModelObjectChannel::Create(fzgl::ModelCommandBudget::ForModels(4), nullptr, config, nullptr);
        ASSERT_NE(channel_, nullptr);
        for (std::uint32_t i = 0; i < kJoints; ++i) {
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    start_[i].m[r][c] = (r == c ? 1.0f : 0.0f) + 0.03125f * static_cast<float>((i * 7 + r * 3 + c) % 9);
            start_[i].m[0][3] = start_[i].m[1][3] = start_[i].m[2][3] = 0.0f;
            start_[i].m[3][3] = 1.0f;
            selectors_[i] = static_cast<std::uint8_t>(i % 5); // 0-4: untouched, A, B, both, untouched
        }
    }
    void TearDown() override {
        if (channel_) channel_->Destroy();
        if (resourceA_) fzgl::ReleaseRefLocked(resourceA_);
        if (resourceB_) fzgl::ReleaseRefLocked(resourceB_);
        for (fzgl::CResource* r : {static_cast<fzgl::CResource*>(turn_), static_cast<fzgl::CResource*>(walk_),
                                   static_cast<fzgl::CResource*>(data_)})
            if (r) fzgl::ReleaseRefLocked(r);
        ModelRig::TearDown();
    }

    // Writes the commands into the write half and lets the worker run them.
    void RunOnTheWorker(const std::vector<SCommand>& commands, Matrix44* joints) {
        fzgl::ModelCommandHalf* half = channel_->WriteHalf();
        for (const SCommand& command : commands) {
            std::uint8_t* head = half->buffer + half->used.load();
            std::uint32_t bytes = fzgl::kModelCommandHeadBytes;
            for (std::uint8_t code : command.codes) bytes += fzgl::ModelOperandBytes(code);
            std::memset(head, 0, bytes);
            PutPointer(head, data_);
            PutPointer(head + 16, joints);
            for (std::size_t c = 0; c < command.codes.size(); ++c) head[fzgl::kModelCommandCodeOffset + c] = command.codes[c];
            if (command.operands) command.operands(head + fzgl::kModelCommandHeadBytes);
            half->used.fetch_add(bytes);
            half->count.fetch_add(1);
        }
        channel_->SwapAndSignal();
        channel_->SwapAndSignal(); // waits for the worker's half
    }

    fzgl::CModelData* data_ = nullptr;
    fzgl::CMotionData2* walk_ = nullptr;
    fzgl::CMotionData2* turn_ = nullptr;
    fzgl::CTrackResource* resourceA_ = nullptr;
    fzgl::CTrackResource* resourceB_ = nullptr;
    fzgl::CModelObjectChannel* channel_ = nullptr;
    Matrix44 start_[kJoints];
    std::uint8_t selectors_[kJoints];
};

// Each code with its operand on the worker, beside the operation it calls on an object
// and a pose of its own; pose codes run between a reset (25 or 30) and the write of the
// joints (11 or 12). The direct run without the code must differ, so each code is seen
// to do its work.
TEST_F(ModelChannelCodes, EachCodeOnTheWorkerMatchesTheOperationCalledDirectly) {
    const float half = 0.35f, late = 0.4f, weight = 0.375f;
    const Vector4 values[3] = {{0.5f, -0.25f, 2.0f, 0.0f}, {1.5f, 0.75f, 1.25f, 0.0f}, {0.0f, 0.3826834f, 0.0f, 0.9238795f}};
    const fzgl::S_BONE_OPERATION overrides[9] = {{2, 1, &values[0]}, {3, 2, &values[0]}, {4, 3, &values[1]},
                                                 {5, 4, &values[1]}, {6, 5, &values[0]}, {7, 6, &values[1]},
                                                 {8, 7, &values[2]}, {9, 8, &values[2]}, {10, 9, &values[2]}};
    struct SCase {
        std::uint8_t code;
        SCommand command;
        // The same work called directly; `with` false leaves the code's own call out.
        std::function<void(CModelObject&, CJointPose&, bool with)> direct;
    };
    const std::vector<SCase> cases = {
        {1,
         {{1},
          [&](std::uint8_t* o) {
              PutPointer(o, resourceA_), PutPointer(o + 8, resourceB_), PutPointer(o + 16, selectors_);
              Put(o + 24, half), Put(o + 28, late), Put(o + 32, weight);
              Put<std::uint16_t>(o + 36, 1), Put<std::uint16_t>(o + 38, 0);
          }},
         [&](CModelObject& m, CJointPose&, bool with) {
             if (with) m.BlendTracksSelected(resourceA_, 1, resourceB_, 0, selectors_, half, late, weight);
         }},
        {2,
         {{2},
          [&](std::uint8_t* o) {
              PutPointer(o, resourceA_), PutPointer(o + 8, resourceB_), Put(o + 16, half), Put(o + 20, late);
              Put(o + 24, weight), Put<std::uint16_t>(o + 28, 1), Put<std::uint16_t>(o + 30, 0);
          }},
         [&](CModelObject& m, CJointPose&, bool with) {
             if (with) m.BlendTracks(resourceA_, 1, resourceB_, 0, half, late, weight);
         }},
        {3,
         {{3},
          [&](std::uint8_t* o) {
              PutPointer(o, walk_), PutPointer(o + 8, turn_), Put(o + 16, half), Put(o + 20, late), Put(o + 24, weight);
          }},
         [&](CModelObject& m, CJointPose&, bool with) {
             if (with) m.BlendMotions(walk_, turn_, half, late, weight);
         }},
        {4,
         {{4}, [&](std::uint8_t* o) { PutPointer(o, resourceA_), Put(o + 8, 9.0f), Put<std::uint16_t>(o + 12, 1); }},
         [&](CModelObject& m, CJointPose&, bool with) {
             if (with) m.SampleTrack(1, resourceA_, 9.0f);
         }},
        {16,
         {{16}, [&](std::uint8_t* o) { Put<std::uint32_t>(o, 9), PutPointer(o + 8, overrides); }},
         [&](CModelObject& m, CJointPose&, bool with) {
             if (with) m.ApplyJointOverrides(9, overrides);
         }},
        {19,
         {{25, 19, 11},
          [&](std::uint8_t* o) {
              PutPointer(o, resourceA_), PutPointer(o + 8, selectors_), Put(o + 16, half), Put(o + 20, weight);
              Put<std::uint16_t>(o + 24, 0);
          }},
         [&](CModelObject& m, CJointPose& p, bool with) {
             m.ApplyDefaultMotion(&p);
             if (with) p.BlendTrackSelected(0, selectors_, resourceA_, half, weight);
             m.ApplySkeleton(&p);
         }},
        {20,
         {{25, 20, 11},
          [&](std::uint8_t* o) {
              PutPointer(o, resourceA_), Put(o + 8, half), Put(o + 12, weight), Put<std::uint16_t>(o + 16, 1);
          }},
         [&](CModelObject& m, CJointPose& p, bool with) {
             m.ApplyDefaultMotion(&p);
             if (with) p.BlendTrack(1, resourceA_, half, weight);
             m.ApplySkeleton(&p);
         }},
        {23,
         {{25, 23, 11}, [&](std::uint8_t* o) { PutPointer(o, resourceB_), Put(o + 8, late), Put<std::uint16_t>(o + 12, 0); }},
         [&](CModelObject& m, CJointPose& p, bool with) {
             m.ApplyDefaultMotion(&p);
             if (with) p.SampleTrack(0, resourceB_, late);
             m.ApplySkeleton(&p);
         }},
        {28,
         {{30, 28, 12}, [&](std::uint8_t* o) { PutPointer(o, turn_), Put(o + 8, late), Put(o + 12, weight); }},
         [&](CModelObject& m, CJointPose& p, bool with) {
             p.ResetToBindPoseRotationVector();
             if (with) p.BlendMotionRotationVector(turn_, late, weight);
             m.SetJointsFromRotationVectorPose(&p);
         }},
        {29,
         {{30, 29, 12}, [&](std::uint8_t* o) { PutPointer(o, walk_), Put(o + 8, half); }},
         [&](CModelObject& m, CJointPose& p, bool with) {
             p.ResetToBindPoseRotationVector();
             if (with) p.SampleMotionRotationVector(walk_, half);
             m.SetJointsFromRotationVectorPose(&p);
         }},
        // 30 then 12 against the quaternion reset written by 11: the same joints, so
        // the vector form round-trips; the exact bytes are the direct calls'.
        {12, {{30, 12}, nullptr}, [&](CModelObject& m, CJointPose& p, bool with) {
             if (with) {
                 p.ResetToBindPoseRotationVector();
                 m.SetJointsFromRotationVectorPose(&p);
             }
         }},
    };
    std::vector<fzgl::S_JOINT_TRANSFORM> pose(kJoints);
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int{c.code});
        Matrix44 viaWorker[kJoints], direct[kJoints], without[kJoints];
        std::memcpy(viaWorker, start_, sizeof start_);
        RunOnTheWorker({c.command}, viaWorker);
        for (bool with : {true, false}) {
            Matrix44* joints = with ? direct : without;
            std::memcpy(joints, start_, sizeof start_);
            CModelObject object;
            object.modelData = data_;
            object.jointMatrices = joints;
            CJointPose p;
            CJointPose::Attach(&p, &object, pose.data());
            c.direct(object, p, with);
            object.modelData = nullptr;
        }
        EXPECT_EQ(std::memcmp(viaWorker, direct, sizeof direct), 0);
        EXPECT_NE(std::memcmp(direct, without, sizeof direct), 0) << "the code changed nothing";
        for (std::uint32_t i = 0; i < kJoints; ++i)
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k) ASSERT_TRUE(std::isfinite(viaWorker[i].m[r][k])) << i;
    }
    EXPECT_EQ(channel_->ExecutedCommands(), cases.size());
}

// The operations by hand on the three-joint sample (joint 1 turned a quarter about z
// in its bind pose): A sets joint 0's rotation and every joint's translation to
// (4, 5, 6); B moves joint 1 to (8, 0, 0) only.
class ModelMotionBlends : public ModelRig {
protected:
    void SetUp() override {
        ModelRig::SetUp();
        fixtures::G1mModel model = fixtures::G1mSampleModel();
        model.skeletons[0].flags = 1; // joints carry scale
        model.skeletons[0].joints[1].rotation[2] = 0.70710678f;
        model.skeletons[0].joints[1].rotation[3] = 0.70710678f;
        data_ = Load(model);
        fixtures::G2aMotion a;
        a.frameCount = 10;
        fixtures::G2aTrack rotation{0, {0}, {fixtures::G2aConstant({0, 0, 1.5707964f})}};
        fixtures::G2aTrack translation{1, {0}, {fixtures::G2aConstant({4, 5, 6})}};
        a.joints = {{0, {rotation, translation}}, {1, {translation}}, {2, {translation}}};
        fixtures::G2aMotion b;
        b.frameCount = 10;
        // A rising track: x = 60 t over the 10 frames (1/6 s at 60 frames a second).
        b.joints = {{1, {fixtures::G2aTrack{1, {0}, {fixtures::G2aCubic{{{8, 0, 0}, {60, 0, 0}, {0, 0, 0}, {0, 0, 0}}}}}}}};
        a_ = LoadMotion(a);
        b_ = LoadMotion(b);
        ASSERT_TRUE(data_ && a_ && b_);
        fzgl::CMotionData2* tracks[2] = {a_, b_};
        tracks_ = fzgl::CTrackResource::Create(tracks, 2, &heap_);
        ASSERT_NE(tracks_, nullptr);
        object_.SetResources(data_, nullptr, nullptr, nullptr);
        object_.jointMatrices = joints_;
        CJointPose::Attach(&pose_, &object_, poseJoints_);
    }
    void TearDown() override {
        object_.ReleaseResources();
        for (fzgl::CResource* r : {static_cast<fzgl::CResource*>(tracks_), static_cast<fzgl::CResource*>(a_),
                                   static_cast<fzgl::CResource*>(b_), static_cast<fzgl::CResource*>(data_)})
            if (r) fzgl::ReleaseRefLocked(r);
        ModelRig::TearDown();
    }
    void ApplyDefault() { object_.ApplyDefaultMotion(&pose_); }
    void Mark() {
        for (Matrix44& m : joints_) m = Matrix44{{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {-1, -1, -1, 1}}};
    }

    fzgl::CModelData* data_ = nullptr;
    fzgl::CMotionData2* a_ = nullptr;
    fzgl::CMotionData2* b_ = nullptr;
    fzgl::CTrackResource* tracks_ = nullptr;
    CModelObject object_;
    Matrix44 joints_[3];
    fzgl::S_JOINT_TRANSFORM poseJoints_[3];
    CJointPose pose_;
};

TEST_F(ModelMotionBlends, TwoSourcesBlendSelectAndHoldTheirTracks) {
    // Both motions at time 0, a quarter of B: joint 1 (4, 5, 6) -> (8, 0, 0) gives
    // (5, 3.75, 4.5); joint 0, which B does not reach, blends towards its bind (0, 0, 0).
    Mark();
    object_.BlendMotions(a_, b_, 0.0f, 0.0f, 0.25f);
    EXPECT_FLOAT_EQ(joints_[1].m[3][0], 5.0f);
    EXPECT_FLOAT_EQ(joints_[1].m[3][1], 3.75f);
    EXPECT_FLOAT_EQ(joints_[1].m[3][2], 4.5f);
    EXPECT_FLOAT_EQ(joints_[0].m[3][0], 3.0f);
    // Joint 1's bind rotation (a quarter about z) on both sides: kept through the blend.
    EXPECT_NEAR(joints_[1].m[0][1], 1.0f, 1e-6f);
    // Selectors 0, 2, 1: joint 0 stays, joint 1 from B, joint 2 from A; selector 2 on a
    // joint B does not reach leaves it.
    Mark();
    const std::uint8_t selectors[3] = {0, 2, 1};
    object_.BlendTracksSelected(tracks_, 0, tracks_, 1, selectors, 0.0f, 0.0f, 0.5f);
    EXPECT_EQ(joints_[0].m[3][0], -1.0f);
    EXPECT_EQ(joints_[0].m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(joints_[1].m[3][0], 8.0f);
    EXPECT_FLOAT_EQ(joints_[2].m[3][1], 5.0f);
    Mark();
    const std::uint8_t onlyB[3] = {2, 0, 2};
    object_.BlendTracksSelected(tracks_, 0, tracks_, 1, onlyB, 0.0f, 0.0f, 0.5f);
    EXPECT_EQ(joints_[0].m[3][0], -1.0f);
    EXPECT_EQ(joints_[2].m[3][0], -1.0f);
    // A track is held within its length (10 frames at 60 a second): late and early
    // times sample its ends, x = 8 + 60 t.
    for (const auto& [seconds, x] : {std::pair{10.0f, 68.0f}, {-3.0f, 8.0f}, {1.0f / 12.0f, 38.0f}}) {
        Mark();
        object_.SampleTrack(1, tracks_, seconds);
        EXPECT_NEAR(joints_[1].m[3][0], x, 2e-3f) << seconds;
        ApplyDefault();
        pose_.SampleTrack(1, tracks_, seconds);
        EXPECT_NEAR(poseJoints_[1].translation.x, x, 2e-3f) << seconds;
    }
    EXPECT_FLOAT_EQ(tracks_->Duration(1), 10.0f / 60.0f);
    // A track number beyond the table and a null resource change nothing.
    Mark();
    object_.SampleTrack(2, tracks_, 0.0f);
    object_.BlendTracks(nullptr, 0, tracks_, 7, 0.0f, 0.0f, 0.5f);
    EXPECT_EQ(joints_[1].m[3][0], -1.0f);
    // The pose forms: blending B's track at a half moves joint 1 half way from the bind
    // (0, 1, 0) and leaves joints B does not reach; selector 2 sets.
    ApplyDefault();
    pose_.BlendTrack(1, tracks_, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(poseJoints_[1].translation.x, 4.0f);
    EXPECT_FLOAT_EQ(poseJoints_[1].translation.y, 0.5f);
    EXPECT_FLOAT_EQ(poseJoints_[2].translation.y, 2.0f);
    ApplyDefault();
    const std::uint8_t set[3] = {2, 0, 2};
    pose_.BlendTrackSelected(0, set, tracks_, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(poseJoints_[0].translation.x, 4.0f);
    EXPECT_FLOAT_EQ(poseJoints_[1].translation.x, 0.0f);
    EXPECT_FLOAT_EQ(poseJoints_[2].translation.z, 6.0f);
}

TEST_F(ModelMotionBlends, RotationVectorPosesResetBlendAndBecomeJoints) {
    // Joint 1's bind quarter turn about z becomes (0, 0, pi/2); identity rotations 0.
    pose_.ResetToBindPoseRotationVector();
    EXPECT_NEAR(poseJoints_[1].rotation.z, 1.5707964f, 1e-6f);
    EXPECT_EQ(poseJoints_[1].rotation.w, 0.0f);
    EXPECT_EQ(poseJoints_[0].rotation.z, 0.0f);
    EXPECT_FLOAT_EQ(poseJoints_[2].translation.y, 2.0f);
    // A's joint 0 vector (0, 0, pi/2) blended a half from 0: (0, 0, pi/4), by the
    // vectors and not along the sphere; its joint 1 has no rotation track: the bind's.
    pose_.BlendMotionRotationVector(a_, 0.0f, 0.5f);
    EXPECT_NEAR(poseJoints_[0].rotation.z, 0.7853982f, 2e-5f);
    EXPECT_NEAR(poseJoints_[1].rotation.z, 1.5707964f, 1e-6f);
    EXPECT_FLOAT_EQ(poseJoints_[0].translation.x, 2.0f);
    object_.SetJointsFromRotationVectorPose(&pose_);
    // An eighth turn about z: x axis (cos, sin, 0).
    EXPECT_NEAR(joints_[0].m[0][0], 0.7071068f, 2e-5f);
    EXPECT_NEAR(joints_[0].m[0][1], 0.7071068f, 2e-5f);
    EXPECT_NEAR(joints_[1].m[0][1], 1.0f, 3e-5f); // the sine and cosine are polynomials
    EXPECT_FLOAT_EQ(joints_[0].m[3][0], 2.0f);
    pose_.SampleMotionRotationVector(a_, 0.0f);
    EXPECT_NEAR(poseJoints_[0].rotation.z, 1.5707964f, 2e-5f);
    EXPECT_NEAR(poseJoints_[1].rotation.z, 1.5707964f, 1e-6f);
    EXPECT_EQ(poseJoints_[2].translation.x, 4.0f);
}

// The override kinds on the matrices give what the same bone operations on the pose
// give once the pose becomes matrices; an id the map does not hold and kind 10 leave the
// joints.
TEST_F(ModelMotionBlends, JointOverridesOnTheMatricesMatchTheBoneOperationsOnThePose) {
    const Vector4 values[2] = {{0.5f, -1.5f, 2.0f, 0.0f}, {0.0f, 0.3826834f, 0.0f, 0.9238795f}};
    for (std::uint8_t kind = 1; kind <= 9; ++kind) {
        const fzgl::S_BONE_OPERATION op{1, kind, &values[kind >= 7 ? 1 : 0]};
        ApplyDefault();
        poseJoints_[1].scale = Vector4{1.5f, 0.5f, 2.0f, 0.0f};
        object_.ApplySkeleton(&pose_);
        object_.ApplyJointOverrides(1, &op);
        Matrix44 overridden = joints_[1];
        object_.ApplyBoneOperationList(&pose_, &op, 1);
        object_.ApplySkeleton(&pose_);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(overridden.m[r][c], joints_[1].m[r][c], 2e-6f) << int{kind} << " " << r << c;
    }
    Mark();
    const fzgl::S_BONE_OPERATION none[2] = {{3, 1, &values[0]}, {0, 10, &values[0]}};
    object_.ApplyJointOverrides(2, none);
    EXPECT_EQ(joints_[0].m[3][0], -1.0f);
    EXPECT_EQ(joints_[0].m[0][0], 2.0f);
}

} // namespace
