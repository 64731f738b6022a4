// Poses read from and written to a model object's joint buffer, over the generated
// character (25 joints, joint 1 the motion root and joint 2 the hips under joint 0,
// every bind rotation the identity).
#include "engine/math/MathQuaternion.h"
#include "engine/model/ModelObject.h"
#include "engine/model/PoseTransfer.h"
#include "engine/model/ik/Pose.h"
#include "tests/engine/model/ModelRig.h"
#include "tools/datagen/CharacterModel.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using fzgl::CPose;
using fzgl::S_JOINT_TRANSFORM;

// An object of a model and its own joint buffer, filled with the bind records.
struct TransferBody {
    explicit TransferBody(fzgl::CModelData* data) {
        object.SetResources(data, nullptr, nullptr, nullptr);
        buffer.resize(object.PosedCount());
        fzgl::CJointPose::Attach(&joints, &object, buffer.data());
        object.ApplyDefaultMotion(&joints);
    }
    ~TransferBody() { object.ReleaseResources(); }

    fzgl::CModelObject object;
    std::vector<S_JOINT_TRANSFORM> buffer;
    fzgl::CJointPose joints;
};

struct TransferArena {
    explicit TransferArena(std::uint64_t capacity, std::uint64_t misalign = 0) : bytes(capacity + misalign + 16) {
        auto* aligned = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(bytes.data()) + 15) & ~15ull);
        arena = fzgl::LinearArena{aligned + misalign, 0, capacity};
    }
    std::vector<std::uint8_t> bytes;
    fzgl::LinearArena arena;
};

constexpr std::uint32_t kBody = datagen::kCharacterJointCount;
// 48 n for the transforms, 4 n rounded up to 16 for the parents.
constexpr std::uint64_t kBodyArenaBytes = 48 * kBody + ((4 * kBody + 15) & ~std::uint64_t{15});

void ExpectVectorEq(const Vector4& v, float x, float y, float z, float w) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

class PoseTransfer : public ModelRig {
protected:
    void SetUp() override {
        ModelRig::SetUp();
        data_ = Load(datagen::CharacterModel());
        ASSERT_NE(data_, nullptr);
    }
    void TearDown() override {
        for (CPose* pose : poses_) fzgl::ReleaseRefLocked(pose);
        fzgl::ReleaseRefLocked(data_);
        ModelRig::TearDown();
    }
    CPose* MakePose(std::uint32_t joints) {
        CPose* pose = CPose::Create(joints, &heap_);
        EXPECT_NE(pose, nullptr);
        poses_.push_back(pose);
        return pose;
    }

    fzgl::CModelData* data_ = nullptr;
    std::vector<CPose*> poses_;
};

TEST_F(PoseTransfer, ReadTakesLocalsParentsAndRootMotion) {
    TransferBody body(data_);
    body.buffer[1].translation = Vector4{3, 1, 4, 1};
    body.buffer[2].translation = Vector4{5, 0, 5, 1}; // a direct child of joint 0
    body.buffer[9].rotation = Quaternion{0, 0, 0, 2};
    CPose* pose = MakePose(kBody);
    TransferArena scratch(kBodyArenaBytes);
    Vector4 offset{9, 9, 9, 9};

    ASSERT_TRUE(fzgl::ReadPoseFromModel(&body.joints, &scratch.arena, true, &offset, pose));
    ExpectVectorEq(offset, 3, 0, 4, 0);
    ExpectVectorEq(pose->GetLocalTransform(1)->position, 0, 1, 0, 0);
    ExpectVectorEq(pose->GetLocalTransform(2)->position, 2, 0, 1, 0);
    // Joints under others keep their positions; the fourth scale word (the bind
    // record's parent in the buffer) reads as 1.
    ExpectVectorEq(pose->GetLocalTransform(5)->position, 0, -42, 0, 0);
    ExpectVectorEq(pose->GetLocalTransform(5)->scale, 1, 1, 1, 1);
    // The source's rotation is normalised in place.
    EXPECT_EQ(body.buffer[9].rotation.w, 1.0f);
    EXPECT_EQ(pose->GetLocalTransform(9)->rotation.w, 1.0f);
    for (std::uint32_t j = 0; j < kBody; ++j) {
        EXPECT_EQ(pose->GetParent(j), datagen::CharacterParent(j)) << j;
        EXPECT_TRUE(pose->IsWorldStale(j));
    }
    // The hips end where the buffer puts them once the offset is added back.
    EXPECT_FLOAT_EQ(pose->GetWorldTransform(2)->position.x + offset.x, 5.0f);
    EXPECT_EQ(scratch.arena.used, kBodyArenaBytes);

    // Without extraction the offset is zero and joint 1 keeps its place.
    scratch.arena.used = 0;
    ASSERT_TRUE(fzgl::ReadPoseFromModel(&body.joints, &scratch.arena, false, &offset, pose));
    ExpectVectorEq(offset, 0, 0, 0, 0);
    ExpectVectorEq(pose->GetLocalTransform(1)->position, 3, 1, 4, 0);
    ExpectVectorEq(pose->GetLocalTransform(2)->position, 5, 0, 5, 0);
}

TEST_F(PoseTransfer, ReadRefusalsLeaveThePose) {
    TransferBody body(data_);
    body.buffer[3].translation = Vector4{7, 7, 7, 1};
    const struct {
        const char* name;
        std::uint32_t joints;
        std::uint64_t capacity;
        std::uint64_t misalign;
        bool read;
        bool parentsRead;
    } cases[] = {
        {"exact room", kBody, kBodyArenaBytes, 0, true, true},
        {"room only for the transforms", kBody, 48 * kBody, 0, true, false},
        {"one byte short of the transforms", kBody, 48 * kBody - 1, 0, false, false},
        {"misaligned base: the alignment is charged", kBody, kBodyArenaBytes, 4, true, false},
        {"misaligned base with room for it", kBody, kBodyArenaBytes + 12, 4, true, true},
        {"pose longer than the buffer", kBody + 1, 2 * kBodyArenaBytes, 0, false, false},
        {"pose shorter than the buffer", 4, kBodyArenaBytes, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPose* pose = MakePose(c.joints);
        const Transform sentinel{Vector4{1, 2, 3, 0}, Quaternion{0, 0, 0, 1}, Vector4{1, 1, 1, 1}};
        for (std::uint32_t j = 0; j < c.joints; ++j) pose->SetLocalTransform(j, sentinel);
        TransferArena scratch(c.capacity, c.misalign);
        Vector4 offset{9, 9, 9, 9};
        EXPECT_EQ(fzgl::ReadPoseFromModel(&body.joints, &scratch.arena, true, &offset, pose), c.read);
        ExpectVectorEq(offset, 0, 0, 0, 0); // joint 1 sits at the origin of the bind pose
        EXPECT_FLOAT_EQ(pose->GetLocalTransform(3)->position.x, c.read ? 7.0f : 1.0f);
        EXPECT_EQ(pose->GetParent(3), c.parentsRead ? 2 : -1);
    }
}

TEST_F(PoseTransfer, ParentsThatAreNoEarlierJointReadAsRoots) {
    // Two segments: joint 0 hangs under another skeleton's joint 5 and the second
    // segment's root (joint 2) names itself, which the file allows for segment roots.
    fixtures::G1mModel prop = fixtures::G1mSampleModel();
    prop.skeletons[0].flags = 2;
    prop.skeletons[0].segments = {1, 0};
    prop.skeletons[0].joints[0].parent = 5;
    prop.skeletons[0].joints[2].parent = 2;
    fzgl::CModelData* data = Load(prop);
    ASSERT_NE(data, nullptr);
    {
        TransferBody body(data);
        CPose* pose = MakePose(3);
        TransferArena scratch(256);
        Vector4 offset;
        ASSERT_TRUE(fzgl::ReadPoseFromModel(&body.joints, &scratch.arena, false, &offset, pose));
        EXPECT_EQ(pose->GetParent(0), -1);
        EXPECT_EQ(pose->GetParent(1), 0);
        EXPECT_EQ(pose->GetParent(2), -1);
        // The walks up the parents end: the joint's world placement is its own.
        EXPECT_FLOAT_EQ(pose->GetWorldTransform(2)->position.y, 2.0f);
        EXPECT_TRUE(pose->IsAncestor(0, 1));
        EXPECT_FALSE(pose->IsAncestor(1, 2));
    }
    fzgl::ReleaseRefLocked(data);
}

TEST_F(PoseTransfer, WritesLocalsAndRestoresTemporaryParents) {
    TransferBody body(data_);
    CPose* pose = MakePose(kBody);
    TransferArena scratch(2 * kBodyArenaBytes);
    Vector4 offset;
    ASSERT_TRUE(fzgl::ReadPoseFromModel(&body.joints, &scratch.arena, false, &offset, pose));
    const std::vector<S_JOINT_TRANSFORM> before = body.buffer;

    // A quarter turn of the left thigh about z: the knee's world placement changes,
    // its local one does not.
    Transform thigh = *pose->GetWorldTransform(3);
    thigh.rotation = Quaternion{0, 0, 0.70710677f, 0.70710677f};
    pose->SetWorldTransform(3, thigh);
    TransferBody target(data_);
    ASSERT_TRUE(fzgl::WritePoseToModel(pose, &target.joints));
    EXPECT_NEAR(target.buffer[3].rotation.z, 0.70710677f, 1e-6f);
    ExpectVectorEq(target.buffer[5].translation, 0, -42, 0, 0);
    // The fourth scale word stays what the buffer held (the bind record's parent).
    EXPECT_EQ(std::memcmp(&target.buffer[5].scale.w, &before[5].scale.w, 4), 0);

    // The knee written under the hips: the hips (0, 95, 0), the knee turned to
    // (10 + 42, 90, 0), so (52, -5, 0) relative to them; its parents are as before.
    ASSERT_TRUE(fzgl::WritePoseToModelReparented(pose, 5, 2, &target.joints));
    EXPECT_NEAR(target.buffer[5].translation.x, 52.0f, 1e-4f);
    EXPECT_NEAR(target.buffer[5].translation.y, -5.0f, 1e-4f);
    EXPECT_NEAR(target.buffer[3].rotation.z, 0.70710677f, 1e-6f);
    for (std::uint32_t j = 0; j < kBody; ++j) EXPECT_EQ(pose->GetParent(j), datagen::CharacterParent(j)) << j;
    EXPECT_NEAR(pose->GetWorldTransform(5)->position.x, 52.0f, 1e-4f);

    // A move that would make a cycle (the thigh under its own knee) is skipped; the
    // hips-on-root form changes nothing here, joint 2 is already under joint 0.
    const std::int32_t joints[2] = {3, 7};
    const std::int32_t parents[2] = {5, 2};
    ASSERT_TRUE(fzgl::WritePoseToModelReparentedMany(pose, joints, parents, 2, &target.joints));
    EXPECT_NEAR(target.buffer[3].rotation.z, 0.70710677f, 1e-6f);
    // The ankle turned with the knee to (52 + 43, 90, 0): (95, -5, 0) from the hips.
    EXPECT_NEAR(target.buffer[7].translation.x, 95.0f, 1e-4f);
    EXPECT_NEAR(target.buffer[7].translation.y, -5.0f, 1e-4f);
    ASSERT_TRUE(fzgl::WritePoseToModelHipsOnRoot(pose, &target.joints));
    for (std::uint32_t j = 0; j < kBody; ++j) EXPECT_EQ(pose->GetParent(j), datagen::CharacterParent(j)) << j;

    // A pose longer than the buffer writes nothing.
    CPose* longer = MakePose(kBody + 1);
    const std::vector<S_JOINT_TRANSFORM> kept = target.buffer;
    EXPECT_FALSE(fzgl::WritePoseToModel(longer, &target.joints));
    EXPECT_EQ(std::memcmp(kept.data(), target.buffer.data(), kept.size() * sizeof(S_JOINT_TRANSFORM)), 0);
}

TEST_F(PoseTransfer, ReparentedReadsAndRotationOffsetsOnACopy) {
    TransferBody body(data_);
    CPose* pose = MakePose(kBody);
    TransferArena scratch(4 * kBodyArenaBytes);
    Vector4 offset;
    // The hips under the motion root, which sits at (3, 0, 4): the hips keep their
    // world place, (0, 95, 0), so their local one is (-3, 95, -4).
    body.buffer[1].translation = Vector4{3, 0, 4, 1};
    EXPECT_EQ(fzgl::ReadPoseFromModelReparented(&body.joints, 2, 1, &scratch.arena, false, &offset, pose), 0);
    EXPECT_EQ(pose->GetParent(2), 1);
    ExpectVectorEq(pose->GetLocalTransform(2)->position, -3, 95, -4, 0);
    fzgl::ReadPoseFromModelHipsOnMove(&body.joints, &scratch.arena, false, &offset, pose);
    EXPECT_EQ(pose->GetParent(2), 1);
    // A refused move still reports the old parent.
    std::int32_t old[2] = {};
    const std::int32_t joints[2] = {2, 3};
    const std::int32_t parents[2] = {5, 9};
    fzgl::ReadPoseFromModelReparentedMany(&body.joints, joints, parents, old, 2, &scratch.arena, false, &offset, pose);
    EXPECT_EQ(old[0], 0);
    EXPECT_EQ(old[1], 2);
    EXPECT_EQ(pose->GetParent(2), 0);
    EXPECT_EQ(pose->GetParent(3), 9);

    // The left thigh turned a quarter about z in world space on a copy.
    scratch.arena.used = 0;
    ASSERT_TRUE(fzgl::ReadPoseFromModel(&body.joints, &scratch.arena, false, &offset, pose));
    const std::int32_t turned = 3;
    const Quaternion quarter{0, 0, 0.70710677f, 0.70710677f};
    TransferBody target(data_);
    ASSERT_TRUE(fzgl::WritePoseToModelWithRotationOffsets(pose, &heap_, nullptr, nullptr, 0, &turned, &quarter, 1,
                                                          &target.joints));
    EXPECT_NEAR(target.buffer[3].rotation.z, 0.70710677f, 1e-6f);
    EXPECT_EQ(pose->GetWorldTransform(3)->rotation.w, 1.0f);
    EXPECT_FALSE(fzgl::WritePoseToModelWithRotationOffsets(pose, nullptr, nullptr, nullptr, 0, &turned, &quarter, 1,
                                                           &target.joints));
}

TEST_F(PoseTransfer, SplineSamplesBetweenTheMiddleBuffers) {
    // Buffer k holds joint 5 at x = k^2,
    // joint 1 at (k, 2k, 0) and joint 2 at (k, 95, k), joint 3 turned by k / 4 about y.
    TransferBody b0(data_), b1(data_), b2(data_), b3(data_);
    TransferBody* bodies[4] = {&b0, &b1, &b2, &b3};
    for (int k = 0; k < 4; ++k) {
        const float f = static_cast<float>(k);
        bodies[k]->buffer[5].translation = Vector4{f * f, -42, 0, 1};
        bodies[k]->buffer[5].scale.y = 1.0f + f;
        bodies[k]->buffer[1].translation = Vector4{f, 2 * f, 0, 1};
        bodies[k]->buffer[2].translation = Vector4{f, 95, f, 1};
        bodies[k]->buffer[3].rotation = Quaternion{0, std::sin(f / 8), 0, std::cos(f / 8)};
    }
    const std::vector<S_JOINT_TRANSFORM> kept = b1.buffer;
    CPose* pose = MakePose(kBody);
    TransferArena scratch(kBodyArenaBytes);
    Vector4 offset;
    const struct {
        float t;
        float x5;     // weights (-1, 9, 9, -1) / 16 at t = 0.5 over 0, 1, 4, 9
        float angle3; // the turn of joint 3 about y
    } cases[] = {{0.0f, 1.0f, 0.25f}, {1.0f, 4.0f, 0.5f}, {0.5f, 2.25f, 0.375f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        scratch.arena.used = 0;
        ASSERT_TRUE(fzgl::ReadPoseFromModelSpline(&b0.joints, &b1.joints, &b2.joints, &b3.joints, c.t, &scratch.arena,
                                                  true, &offset, pose));
        EXPECT_NEAR(pose->GetLocalTransform(5)->position.x, c.x5, 1e-5f);
        EXPECT_NEAR(pose->GetLocalTransform(5)->scale.y, 2.0f + c.t, 1e-5f);
        EXPECT_EQ(pose->GetLocalTransform(5)->scale.w, 1.0f);
        // Coaxial keys evenly spaced: squad is the plain arc, sampled as a unit quaternion.
        EXPECT_NEAR(pose->GetLocalTransform(3)->rotation.y, std::sin(c.angle3 / 2), 1e-5f);
        EXPECT_NEAR(pose->GetLocalTransform(3)->rotation.w, std::cos(c.angle3 / 2), 1e-5f);
        // Root motion: joint 1's horizontal place; joints 1 and 2 keep only their height.
        EXPECT_NEAR(offset.x, 1.0f + c.t, 1e-5f);
        EXPECT_EQ(offset.y, 0.0f);
        ExpectVectorEq(pose->GetLocalTransform(2)->position, 0, 95, 0, 0);
        EXPECT_NEAR(pose->GetLocalTransform(1)->position.y, 2.0f + 2.0f * c.t, 1e-5f);
        EXPECT_EQ(pose->GetLocalTransform(1)->position.x, 0.0f);
    }
    EXPECT_EQ(std::memcmp(kept.data(), b1.buffer.data(), kept.size() * sizeof(S_JOINT_TRANSFORM)), 0);
    scratch.arena.used = 0;
    fzgl::ReadPoseFromModelSplineHipsOnMove(&b0.joints, &b1.joints, &b2.joints, &b3.joints, 0.5f, &scratch.arena,
                                            false, &offset, pose);
    EXPECT_EQ(pose->GetParent(2), 1);
    // Any buffer shorter than the pose refuses the read.
    CPose* longer = MakePose(kBody + 1);
    scratch.arena.used = 0;
    EXPECT_FALSE(fzgl::ReadPoseFromModelSpline(&b0.joints, &b1.joints, &b2.joints, &b3.joints, 0.5f, &scratch.arena,
                                               false, &offset, longer));
    EXPECT_EQ(scratch.arena.used, 0u);
}

} // namespace
