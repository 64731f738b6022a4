// The IK over the generated character: its pose read from the model object's joint
// buffer, the game's 18-link table for humanoids of this skeleton (joint 2 the hips,
// legs 3/5/7 and 4/6/8, spine 10 and 12, head 13, arms 14/16/18/20 and 15/17/19/21),
// and the solved pose written back into the buffer the model draws from.
#include "engine/math/MathQuaternion.h"
#include "engine/model/ModelObject.h"
#include "engine/model/PoseTransfer.h"
#include "engine/model/ik/FbIkDynamicLinkTree.h"
#include "engine/model/ik/FbIkModule.h"
#include "engine/model/ik/FootIk.h"
#include "engine/model/ik/Pose.h"
#include "tests/engine/model/ModelRig.h"
#include "tests/engine/model/ik/IkSkeleton.h"
#include "tools/datagen/CharacterModel.h"

#include <cmath>
#include <vector>

namespace {

using namespace fzgl;

// The order carries meaning: CharacterAxisVector takes code % 3 as the component and code < 3 as
// the positive sign.
enum CharacterAxis : int { kAxisPX, kAxisPY, kAxisPZ, kAxisNX, kAxisNY, kAxisNZ };
// Compared for exact equality in BuildTree, so only this very value asks for a measured length;
// any other number, negative or not, is used as written.
constexpr float kRowDistance = -1000.0f; // the length is the distance to the length joint
constexpr int kRowRoot = -1, kRowHinge = 0, kRowBall = 1;

// One link of the table. BuildTree turns it into a mass entry and, except for the first row, a
// joint description.
struct CharacterLinkRow {
    std::int32_t joint;
    // Read only when length is kRowDistance.
    std::int32_t lengthJoint;
    float length;
    // Extents across the link along its frame's second and third axes; they affect only the
    // inertia.
    float widthA, widthB;
    // The two axes must be perpendicular, or CharacterLinkFrame would not build a rotation.
    int first, third; // the link frame's first and third rows
    float mass;
    int type;
    float limits[4]; // multiples of pi; a hinge uses the first two
    // Also multiples of pi, and used only by ball joints.
    float lower, upper;
};

// A row's position is its link index, which the targets rely on: rows 9 and 10 are joints 7 and 8,
// the ankles. Row 0 is the root, which gets no joint description, so its type and limits are not
// read. Reordering rows means changing the link indices in the tests.
constexpr CharacterLinkRow kCharacterLinks[18] = {
    {2, 2, 20, 19, 30, kAxisNY, kAxisPX, 18.7f, kRowRoot, {}, 0, 0},
    {3, 5, kRowDistance, 13, 13, kAxisNY, kAxisPX, 11.1f, kRowBall, {0.25f, 0.25f, 0.5f, 0.5f}, -0.25f, 0.25f},
    {4, 6, kRowDistance, 13, 13, kAxisNY, kAxisPX, 11.1f, kRowBall, {0.25f, 0.25f, 0.5f, 0.5f}, -0.25f, 0.25f},
    {10, 12, kRowDistance, 19, 30, kAxisPY, kAxisPX, 4, kRowBall, {0.15f, 0.15f, 0.2f, 0.2f}, -0.25f, 0.25f},
    {12, 12, -1, 19, 30, kAxisPY, kAxisPX, 4, kRowBall, {0.15f, 0.15f, 0.2f, 0.2f}, -0.25f, 0.25f},
    {5, 7, kRowDistance, 11, 11, kAxisNY, kAxisPX, 5.1f, kRowHinge, {0.05f, 0.9f}, 0, 0},
    {6, 8, kRowDistance, 11, 11, kAxisNY, kAxisPX, 5.1f, kRowHinge, {0.05f, 0.9f}, 0, 0},
    {14, 16, kRowDistance, 10, 15, kAxisPX, kAxisPZ, 11.1f, kRowBall, {0.1f, 0.1f, 0.1f, 0.1f}, -0.1f, 0.1f},
    {15, 17, kRowDistance, 10, 15, kAxisNX, kAxisPZ, 11.1f, kRowBall, {0.1f, 0.1f, 0.1f, 0.1f}, -0.1f, 0.1f},
    {7, 7, 25, 6, 10, kAxisPZ, kAxisPX, 1, kRowBall, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {8, 8, 25, 6, 10, kAxisPZ, kAxisPX, 1, kRowBall, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {13, 13, 30, 18, 12, kAxisPZ, kAxisPX, 3.9f, kRowBall, {0.25f, 0.25f, 0.25f, 0.25f}, -0.25f, 0.25f},
    {16, 18, kRowDistance, 8, 8, kAxisPX, kAxisPY, 2.7f, kRowBall, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {17, 19, kRowDistance, 8, 8, kAxisNX, kAxisPY, 2.7f, kRowBall, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {18, 16, kRowDistance, 8, 8, kAxisPX, kAxisPY, 1.6f, kRowHinge, {0.05f, 0.9f}, 0, 0},
    {19, 17, kRowDistance, 8, 8, kAxisNX, kAxisPY, 1.6f, kRowHinge, {0.05f, 0.9f}, 0, 0},
    {20, 20, 11, 8, 5, kAxisPX, kAxisPY, 0.5f, kRowBall, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
    {21, 21, 11, 8, 5, kAxisNX, kAxisPY, 0.5f, kRowBall, {0.5f, 0.5f, 0.5f, 0.5f}, -0.5f, 0.5f},
};
constexpr std::int32_t kCharacterLinkCount = 18;
constexpr float kCharacterPi = 3.14159265f;

// For example kAxisNY is 4: 4 % 3 picks y and 4 is not below 3, giving (0, -1, 0).
Vector4 CharacterAxisVector(int code) {
    Vector4 v{0, 0, 0, 0};
    float* c[3] = {&v.x, &v.y, &v.z};
    *c[code % 3] = code < 3 ? 1.0f : -1.0f;
    return v;
}

// Rows: the first axis, the third cross the first, the third axis.
Quaternion CharacterLinkFrame(const CharacterLinkRow& row) {
    const Vector4 a = CharacterAxisVector(row.first), c = CharacterAxisVector(row.third);
    // This order of the cross product keeps the frame right-handed. First axis -y with third axis
    // +x gives a second axis of -z, and -y cross -z is +x again.
    const Vector4 b{c.y * a.z - c.z * a.y, c.z * a.x - c.x * a.z, c.x * a.y - c.y * a.x, 0};
    const Matrix44 m{{{a.x, a.y, a.z, 0}, {b.x, b.y, b.z, 0}, {c.x, c.y, c.z, 0}, {0, 0, 0, 1}}};
    Quaternion q;
    QuaternionFromMatrix(&q, &m);
    return q;
}

// Fixture that loads the generated character, poses it with the default motion and reads that pose
// into pose_. Tests solve on pose_, then write it back through joints_ to compare with the model's
// own matrices.
class CharacterIk : public ModelRig {
protected:
    void SetUp() override {
        ModelRig::SetUp();
        // Set before any tree is created, and cleared in TearDown only after the tree has been
        // released.
        FbIkSetWorkAllocator(&heap_);
        data_ = Load(datagen::CharacterModel());
        ASSERT_NE(data_, nullptr);
        object_.SetResources(data_, nullptr, nullptr, nullptr);
        // PosedCount is asked after SetResources has given the object its model. Both vectors hand
        // out raw pointers just below, so they must not be resized afterwards.
        buffer_.resize(object_.PosedCount());
        matrices_.resize(object_.PosedCount());
        object_.jointMatrices = matrices_.data();
        CJointPose::Attach(&joints_, &object_, buffer_.data());
        // Has to come before ReadPoseFromModel, which takes the pose from these joints.
        object_.ApplyDefaultMotion(&joints_);
        pose_ = CPose::Create(datagen::kCharacterJointCount, &heap_);
        ASSERT_NE(pose_, nullptr);
        arenaBytes_.resize(4096);
        // Scratch memory for the read; the arena itself ends with SetUp.
        LinearArena arena{arenaBytes_.data(), 0, arenaBytes_.size()};
        Vector4 offset;
        ASSERT_TRUE(ReadPoseFromModel(&joints_, &arena, true, &offset, pose_));
    }
    void TearDown() override {
        // A fatal failure in SetUp still leads here, with the later members null, and the foot
        // test builds no tree, hence the checks. The tree goes before the pose it was built over,
        // and the model data goes after the object that uses it.
        if (tree_ != nullptr) ReleaseRefLocked(tree_);
        if (pose_ != nullptr) ReleaseRefLocked(pose_);
        object_.ReleaseResources();
        if (data_ != nullptr) ReleaseRefLocked(data_);
        FbIkSetWorkAllocator(nullptr);
        ModelRig::TearDown();
    }

    // Returns a copy of the position, so a value taken before a solve can be compared with one
    // taken after it.
    Vector4 WorldOf(std::uint32_t joint) { return pose_->GetWorldTransform(joint)->position; }

    // The links as the game registers them over pose A.
    void BuildTree() {
        std::int32_t bones[kCharacterLinkCount];
        // One fewer than the links because the root has no joint: link i uses entry i - 1. Zeroing
        // matters, since limits 5 to 8 are not written below.
        FbIkJointDesc descs[kCharacterLinkCount - 1] = {};
        for (std::int32_t i = 0; i < kCharacterLinkCount; ++i) {
            const CharacterLinkRow& row = kCharacterLinks[i];
            bones[i] = row.joint;
            const Vector4 at = WorldOf(static_cast<std::uint32_t>(row.joint));
            float length = row.length;
            if (length == kRowDistance) {
                const Vector4 to = WorldOf(static_cast<std::uint32_t>(row.lengthJoint));
                length = std::sqrt((to.x - at.x) * (to.x - at.x) + (to.y - at.y) * (to.y - at.y) +
                                   (to.z - at.z) * (to.z - at.z));
            }
            const float a = row.widthA, b = row.widthB, m = row.mass;
            // The link is treated as a solid box with its centre half its length along the frame's
            // x axis. Link 9, with length 25, widths 6 and 10 and mass 1, has its centre at 12.5
            // and moments 136 / 12, 725 / 12 and 661 / 12.
            masses_[i] = FbIkLinkMass{static_cast<std::uint32_t>(i), m, Vector4{length / 2, 0, 0, 0},
                                      Vector4{m * (a * a + b * b) / 12, m * (length * length + b * b) / 12,
                                              m * (length * length + a * a) / 12, 0}};
            if (i == 0) continue;
            FbIkJointDesc& d = descs[i - 1];
            d.type = row.type == kRowHinge ? kFbIkHingeJoint : kFbIkBallJoint;
            FbIkJointDescription& j = d.description;
            j.linkIndex = i;
            j.anchor = Vector4{at.x, at.y, at.z, 0};
            Quaternion frame = CharacterLinkFrame(row);
            const Quaternion world = pose_->GetWorldTransform(static_cast<std::uint32_t>(row.joint))->rotation;
            // Combines the table's frame, given in the bone's axes, with the bone's current world
            // rotation. Parent and child then share one frame, so the two sides coincide in the
            // pose the tree is built over.
            QuaternionMultiply(&frame, &world, &frame);
            j.parentFrame = j.childFrame = frame;
            j.dofWeight = 1.0f;
            j.framesInModelSpace = 1;
            // A hinge row lists two limits and the others are zero. Its 0.05 and 0.9 become about
            // 0.157 and 2.827 radians.
            for (int k = 0; k < 4; ++k) j.limits[k] = row.limits[k] * kCharacterPi;
            // The extra pair goes to slots 4 and 9, not to neighbouring ones; hinges leave both at
            // zero.
            if (row.type == kRowBall) {
                j.limits[4] = row.lower * kCharacterPi;
                j.limits[9] = row.upper * kCharacterPi;
            }
        }
        FbIkBuildParams params{};
        params.maxLinearSpeed = -1.0f;
        params.maxAngularSpeed = -1.0f;
        params.rootDofWeight = 1.0f;
        params.rootTranslationWeights[0] = params.rootTranslationWeights[1] = params.rootTranslationWeights[2] = 0.0001f;
        params.restSpringGain = 0.5f;
        params.rootAnchor = Vector4{0, 0, 0, 0};
        // The root's frame travels in the parameters because descs has no entry for it. Unlike the
        // joint frames, it is not combined with the bone's world rotation.
        params.rootChildFrame = CharacterLinkFrame(kCharacterLinks[0]);
        tree_ = CFbIkDynamicLinkTree::Create(&heap_);
        ASSERT_NE(tree_, nullptr);
        ASSERT_TRUE(tree_->Build(pose_, bones, kCharacterLinkCount, params, descs, masses_));
    }

    CModelData* data_ = nullptr;
    CModelObject object_;
    // Storage behind joints_.
    std::vector<S_JOINT_TRANSFORM> buffer_;
    // Storage behind object_.jointMatrices, filled by CalcHierarchy.
    std::vector<Matrix44> matrices_;
    CJointPose joints_;
    std::vector<std::uint8_t> arenaBytes_;
    CPose* pose_ = nullptr;
    CFbIkDynamicLinkTree* tree_ = nullptr;
    // Filled by BuildTree and, unlike its local bones and descs, still alive while the tree is
    // solved.
    FbIkLinkMass masses_[kCharacterLinkCount];
};

TEST_F(CharacterIk, CentreOfMassTargetMovesTheBodyWhileTheFeetStay) {
    BuildTree();
    // A failed ASSERT inside BuildTree returns only from that helper, so the test has to stop
    // itself before using tree_.
    if (HasFatalFailure()) return;
    tree_->ResetJointsFromOwnPose();
    Vector4 start;
    float total;
    tree_->GetCenterOfMass(&start, &total);
    // The table's masses add up to 96.8, which shows that every link was counted.
    EXPECT_NEAR(total, 18.7f + 2 * 11.1f + 2 * 4 + 2 * 5.1f + 2 * 11.1f + 2 * 1 + 3.9f + 2 * 2.7f + 2 * 1.6f + 2 * 0.5f,
                1e-3f);
    // The game's dynamic rows: the centre in the ground plane, and no spin. A step
    // closes gain x error, so a gain of 1 lands in one step and 2 or more swings.
    FbIkDynamicTarget dynamic[2] = {};
    dynamic[0].kind = kFbIkDynamicComPosition;
    // Bits 0 and 2 select x and z, so the 0 given for y in the value is not a height to reach.
    dynamic[0].axisMask = 5;
    dynamic[0].value = Vector4{start.x + 4.0f, 0, start.z - 3.0f, 0};
    dynamic[0].weight = 2.0f;
    dynamic[0].gain = 1.0f;
    // The value stays zero from the initialiser, which is what asks for no spin.
    dynamic[1].kind = kFbIkDynamicAngularMomentum;
    dynamic[1].axisMask = 7;
    dynamic[1].weight = 0.25f;
    dynamic[1].gain = 1.0f;
    // The ankles (links 9 and 10) held where they are.
    FbIkTarget feet[2] = {};
    for (int f = 0; f < 2; ++f) {
        feet[f].localRotation = Quaternion{0, 0, 0, 1};
        feet[f].linkIndex = 9 + f;
        // Taken before the first solve, so the checks after the loop measure drift from the
        // starting pose.
        feet[f].value = WorldOf(f == 0 ? 7u : 8u);
        feet[f].value.w = 1.0f;
        feet[f].frame.axisMask = 7;
        feet[f].kind = kFbIkTargetPosition;
        feet[f].weight = 1.0f;
        feet[f].gain = 1.0f;
    }
    for (int frame = 0; frame < 60; ++frame) {
        tree_->SolveAsync(feet, 2, dynamic, 2);
        // The solve runs asynchronously; waiting here keeps one step from overlapping the next and
        // lets the pose be read after the loop.
        tree_->WaitSolver();
    }
    Vector4 end;
    tree_->GetCenterOfMass(&end, &total);
    EXPECT_NEAR(end.x, start.x + 4.0f, 0.5f);
    EXPECT_NEAR(end.z, start.z - 3.0f, 0.5f);
    for (int f = 0; f < 2; ++f) {
        const Vector4 ankle = WorldOf(f == 0 ? 7u : 8u);
        EXPECT_NEAR(ankle.x, feet[f].value.x, 0.5f) << f;
        EXPECT_NEAR(ankle.y, feet[f].value.y, 0.5f) << f;
        EXPECT_NEAR(ankle.z, feet[f].value.z, 0.5f) << f;
    }

    // Written back, the model's own hierarchy puts the hips where the solve left them.
    const Vector4 hips = WorldOf(2);
    ASSERT_TRUE(WritePoseToModel(pose_, &joints_));
    // The order matters: the pose is written to the joint buffer, the object takes it from there,
    // and CalcHierarchy then computes matrices_. An identity root keeps the result in the pose's
    // own space, so positions compare directly.
    object_.ApplySkeleton(&joints_);
    const Matrix44 identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    object_.CalcHierarchy(&identity);
    EXPECT_NEAR(matrices_[2].m[3][0], hips.x, 1e-3f);
    EXPECT_NEAR(matrices_[2].m[3][1], hips.y, 1e-3f);
    EXPECT_NEAR(matrices_[2].m[3][2], hips.z, 1e-3f);
    // Without this, a solve that left the body centred could still pass the three comparisons
    // above.
    EXPECT_GT(std::fabs(hips.x), 1.0f);
}

struct CharacterSlope {
    float base;
    float rise; // per unit forward
};

// Ground callback for the foot solver, with the slope passed as its context. The probe's length
// limit is ignored, and a probe with no vertical part reports no hit.
bool CharacterSlopeQuery(void* context, const Vector4& start, const Vector4& direction, float, float* distance,
                         Vector4* point, Vector4* normal) {
    const CharacterSlope& g = *static_cast<const CharacterSlope*>(context);
    // The plane y = base + rise z along a vertical probe.
    if (direction.y == 0.0f) return false;
    // The hit keeps the start's x and z, which is right only for a vertical probe. With base 10
    // and rise 0.2, a probe at z 12 meets the ground at 12.4.
    const float groundY = g.base + g.rise * start.z;
    *distance = (start.y - groundY) / -direction.y;
    *point = Vector4{start.x, groundY, start.z, 0};
    // The plane's normal is (0, 1, -rise) scaled to unit length; for a rise of 0.2 that is about
    // (0, 0.981, -0.196).
    const float len = std::sqrt(1.0f + g.rise * g.rise);
    *normal = Vector4{0, 1.0f / len, -g.rise / len, 0};
    return true;
}

TEST_F(CharacterIk, FootPlacementKeepsTheToesOnASlope) {
    // The character's bones are unrotated, y up, facing +z, as the hand-built one's.
    FbIkFootIkDesc desc;
    // Joint indices down each leg, ending at the toe joints 23 and 24 that are checked below.
    const std::int32_t legs[2][4] = {{3, 5, 7, 23}, {4, 6, 8, 24}};
    iktest::MakeLegsDesc(&desc, legs);
    FbIkFootIk foot;
    FootIkInit(&foot);
    ASSERT_TRUE(FootIkSetup(&foot, pose_, desc));
    CharacterSlope slope{10.0f, 0.2f};
    // The root (joint 0) stands at the reference point.
    const FbIkFootIkSettings settings{0,    1,    0.0f, 1.0f, 0.8f,  13.0f, 26.0f, 1.0f,
                                      1.0f, 1.0f, 1.0f, &CharacterSlopeQuery, 1e20f, &slope};
    const Matrix44 placement{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    float o0 = 0, o1 = 0;
    FootIkSolve(&foot, placement, settings, &o0, &o1, pose_);
    // Halfway between the toe's hit (z 12: 12.4) and the ankle's (z 0: 10).
    EXPECT_NEAR(o0, 11.2f, 1e-3f);
    // Both feet get the same offset because the slope varies with z only, not from left to right.
    EXPECT_NEAR(o1, 11.2f, 1e-3f);
    for (std::uint32_t toe : {23u, 24u}) {
        const Vector4 p = WorldOf(toe);
        // The expected height uses the toe's z after the solve, since bending the leg or turning
        // the foot can move it along the slope.
        EXPECT_NEAR(p.y, slope.base + slope.rise * p.z, 0.05f) << toe;
    }

    // The model drawn from the written buffer has its toes on the slope too.
    ASSERT_TRUE(WritePoseToModel(pose_, &joints_));
    object_.ApplySkeleton(&joints_);
    const Matrix44 identity = placement;
    object_.CalcHierarchy(&identity);
    for (std::uint32_t toe : {23u, 24u}) {
        // Reads the matrices computed by the model's hierarchy instead of the pose, so an error in
        // writing the pose back would show here.
        const Matrix44& m = matrices_[toe];
        EXPECT_NEAR(m.m[3][1], slope.base + slope.rise * m.m[3][2], 0.05f) << toe;
    }
}

} // namespace
