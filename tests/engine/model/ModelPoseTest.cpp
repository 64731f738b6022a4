// Posing model objects: the hierarchy against an oracle that walks parents, external
// parents and the attach joint, scale palettes and scaled joints, the three palette
// builders (dual quaternions skin points as the matrices do), the blending palette,
// lookups, bone operations and motions.
#include "engine/math/Math.h"
#include "engine/model/ExpressiveModelObject.h"
#include "engine/model/ModelObject.h"
#include "tests/engine/model/ModelRig.h"
#include "tools/datagen/CharacterModel.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using fzgl::CModelObject;

// Returns by value what the math library writes through a pointer, so it can seed vectors and sit
// inside initialisers.
Matrix44 Identity() {
    Matrix44 m;
    Matrix44Identity(&m);
    return m;
}

// Matrices here act on row vectors: the offset sits in row 3, and a product reads from left to
// right, local first and then parent.
Matrix44 Translation(float x, float y, float z) {
    Matrix44 m = Identity();
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

// The rows are the turned axes: a positive angle takes x towards y, so a quarter turn gives row 0
// as (0, 1, 0). The offset goes in unrotated.
Matrix44 RotationZ(float angle, float x = 0, float y = 0, float z = 0) {
    const float c = std::cos(angle), s = std::sin(angle);
    return Matrix44{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
}

// A tolerance of 0 asks for equal elements; the failure message names the row and column.
void ExpectMatrixNear(const Matrix44& a, const Matrix44& b, float tolerance) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << "," << c;
    }
}

// An object posed on its own matrices and pose buffer.
struct PosedObject {
    // The resources go in first because the count that sizes both buffers is asked of the object
    // afterwards. The object and the joint pose then hold raw pointers into the vectors, so
    // resizing either vector later needs the pointer set again. Construction ends with the bind
    // pose written out as local matrices; no hierarchy has run yet.
    explicit PosedObject(fzgl::CModelData* data) {
        object.SetResources(data, nullptr, nullptr, nullptr);
        const std::uint32_t count = object.PosedCount();
        matrices.assign(count, Identity());
        pose.resize(count);
        object.jointMatrices = matrices.data();
        fzgl::CJointPose::Attach(&jointPose, &object, pose.data());
        object.ApplyDefaultMotion(&jointPose);
        object.ApplySkeleton(&jointPose);
    }
    // Gives back the references taken by SetResources. The tests therefore keep a PosedObject in
    // an inner block that closes before they release their own reference to the model.
    ~PosedObject() { object.ReleaseResources(); }

    CModelObject object;
    // Holds local matrices until CalcHierarchy overwrites them in place with the chained ones. A
    // test that needs the locals afterwards has to copy them first.
    std::vector<Matrix44> matrices;
    std::vector<fzgl::S_JOINT_TRANSFORM> pose;
    // Points at the object and at the pose buffer above, so a PosedObject must not be copied: the
    // copy would still write into the source's buffers.
    fzgl::CJointPose jointPose;
};

class ModelPose : public ModelRig {
protected:
    // The caller owns one reference to the returned model and drops it at the end of its test.
    fzgl::CModelData* LoadCharacter() { return Load(datagen::CharacterModel()); }
};

// The expected matrix of a joint is its local times its parent's local, and so on up to the root
// matrix. It is worked out for each joint from scratch, so an error in the order in which
// CalcHierarchy visits joints cannot hide in it.
TEST_F(ModelPose, HierarchyMatchesAWalkUpTheParents) {
    fzgl::CModelData* data = LoadCharacter();
    ASSERT_NE(data, nullptr);
    fzgl::CMotionData2* walk = LoadMotion(datagen::CharacterWalkCycle());
    ASSERT_NE(walk, nullptr);
    {
        PosedObject posed(data);
        posed.object.ApplyMotion(&posed.jointPose, walk, 0.4f);
        posed.object.ApplySkeleton(&posed.jointPose);
        // Copied before CalcHierarchy, which replaces the locals in the same storage.
        const std::vector<Matrix44> locals = posed.matrices;
        const Matrix44 root = RotationZ(0.3f, 5, 6, 7);
        posed.object.CalcHierarchy(&root);
        for (std::uint32_t j = 0; j < datagen::kCharacterJointCount; ++j) {
            Matrix44 oracle = locals[j];
            // A negative parent ends the walk; the root matrix is multiplied in once, after the
            // topmost joint.
            for (std::int32_t p = datagen::CharacterParent(j); p >= 0; p = datagen::CharacterParent(p)) {
                // The output is also the left operand, so this relies on the product reading its
                // inputs before it overwrites them.
                Matrix44Product(&oracle, &oracle, &locals[p]);
            }
            Matrix44Product(&oracle, &oracle, &root);
            SCOPED_TRACE(j);
            ExpectMatrixNear(posed.matrices[j], oracle, 1e-3f);
        }
        // The explicit root matrix wins over the operation's.
        const Matrix44 own = Translation(0, 100, 0);
        posed.object.m_rootMatrix = &own;
        posed.object.ResetToBindPose();
        posed.object.CalcHierarchy(&root);
        // 100 from the object's own root matrix plus 95, the bind height of joint 2. With the
        // argument instead, the height would be turned by 0.3 and raised by 6, far from 195.
        EXPECT_FLOAT_EQ(posed.matrices[2].m[3][1], 195.0f);
    }
    fzgl::ReleaseRefLocked(walk);
    fzgl::ReleaseRefLocked(data);
}

// Joint 1 of the prop hangs from joint 0, while joints 0 and 2 start segments and take their
// parent from another object. The cases change where those two roots attach, and joint 1 has to
// follow joint 0 in each.
TEST_F(ModelPose, SegmentRootsFollowTheExternalStateOrTheAttachJoint) {
    fzgl::CModelData* body = LoadCharacter();
    // A prop of two segments: joint 0 under the character's joint index 5, joint 2
    // under the character's joint id 7 (a negative parent field is an id).
    fixtures::G1mModel prop = fixtures::G1mSampleModel();
    prop.skeletons[0].flags = 2;
    prop.skeletons[0].segments = {1, 0};
    prop.skeletons[0].joints[0].parent = 5;
    prop.skeletons[0].joints[2].parent = static_cast<std::int32_t>(0x80000007u);
    fzgl::CModelData* data = Load(prop);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(data, nullptr);
    {
        PosedObject character(body);
        const Matrix44 root = RotationZ(0.5f, 1, 2, 3);
        // The character's hierarchy has to be complete before the weapon's, since the weapon's
        // roots are multiplied by the character's finished matrices.
        character.object.CalcHierarchy(&root);
        PosedObject weapon(data);
        weapon.object.external = &character.object;
        const std::vector<Matrix44> locals = weapon.matrices;
        // An attach joint of -1 leaves the parent fields in force, so the two roots differ. An id
        // the character has, 13, replaces both parents with that joint. An id it lacks, 999, sends
        // both to the character's fallback matrix, not to the weapon's own.
        const struct {
            const char* name;
            std::int32_t attach;
            const Matrix44* first;
            const Matrix44* second;
        } cases[] = {
            {"own parent fields", -1, &character.matrices[5], &character.matrices[7]},
            {"attach joint 13", 13, &character.matrices[13], &character.matrices[13]},
            {"attach joint beyond the id map", 999, &character.object.fallback, &character.object.fallback},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The previous case left chained matrices here, so the locals are put back before the
            // next run. The object's pointer is set again in case the assignment moved the
            // storage.
            weapon.matrices = locals;
            weapon.object.jointMatrices = weapon.matrices.data();
            weapon.object.m_attachJoint = c.attach;
            weapon.object.CalcHierarchy(&root); // unused with an external state
            Matrix44 expect0, expect1, expect2;
            Matrix44Product(&expect0, &locals[0], c.first);
            Matrix44Product(&expect1, &locals[1], &expect0);
            Matrix44Product(&expect2, &locals[2], c.second);
            ExpectMatrixNear(weapon.matrices[0], expect0, 1e-4f);
            ExpectMatrixNear(weapon.matrices[1], expect1, 1e-4f);
            ExpectMatrixNear(weapon.matrices[2], expect2, 1e-4f);
        }
        // Attach-point matrices chain bind poses into the external skeleton.
        Matrix44 attach;
        weapon.object.GetAttachPointMatrix(2, &attach);
        // The prop's joint 2 lies 2 up in its bind pose, and the character's joint 7 at 95 - 5 -
        // 42 - 43 = 5, giving 7. The attach joint is still 999 from the last case and has no say
        // here; nor does the root matrix that the character was posed with.
        EXPECT_FLOAT_EQ(attach.m[3][1], 2.0f + 95.0f - 5.0f - 42.0f - 43.0f);
        // With the high bit set, the id names a joint of the external skeleton directly, so
        // nothing of the prop is added: the character's bind chain alone gives 150.
        weapon.object.GetAttachPointMatrix(0x80000000u | 13, &attach);
        EXPECT_FLOAT_EQ(attach.m[3][1], 95.0f + 8 + 10 + 10 + 12 + 15);
        weapon.object.GetAttachPointMatrix(3, &attach); // absent id
        ExpectMatrixNear(attach, Identity(), 0.0f);
    }
    fzgl::ReleaseRefLocked(data);
    fzgl::ReleaseRefLocked(body);
}

// Each scale acts on the joint's own axes and on the offsets of its direct children, and is not
// handed further down the chain.
TEST_F(ModelPose, ScalePaletteScalesChildPositionsThenEachJointsAxes) {
    fzgl::CModelData* data = Load(fixtures::G1mSampleModel());
    ASSERT_NE(data, nullptr);
    {
        PosedObject posed(data);
        const Vector4 palette[3] = {{2, 3, 4, 1}, {1, 0.5f, 1, 1}, {1, 1, 1, 1}};
        posed.object.CalcHierarchyScaled(nullptr, palette);
        // Joint 1 sits 1 up from joint 0 (scaled by joint 0's y 3); joint 2 sits 2 up
        // from joint 1 (scaled by joint 1's y 0.5).
        EXPECT_FLOAT_EQ(posed.matrices[1].m[3][1], 3.0f);
        // 3 + 2 * 0.5 = 4. If joint 0's y scale of 3 were inherited as well, the second step would
        // be 3 and the result 6.
        EXPECT_FLOAT_EQ(posed.matrices[2].m[3][1], 4.0f);
        EXPECT_FLOAT_EQ(posed.matrices[0].m[0][0], 2.0f);
        EXPECT_FLOAT_EQ(posed.matrices[0].m[2][2], 4.0f);
        // Joint 1's own 0.5, not 3 * 0.5 = 1.5: the axes do not accumulate the parent's scale.
        EXPECT_FLOAT_EQ(posed.matrices[1].m[1][1], 0.5f);
    }
    fzgl::ReleaseRefLocked(data);
}

TEST_F(ModelPose, JointScalesRideInTheFourthColumn) {
    // Root scale 2, child scale 3: w 2 on the root, 6 on the child; applied: 2 and 6.
    fzgl::S_MODEL_JOINT joints[2] = {};
    // Zero initialisation leaves joint 0's parent field at 0 too. With a null parent matrix its
    // scale still has to be its own 2, not a product with itself.
    joints[1].parent = 0;
    Matrix44 m[2] = {Identity(), Identity()};
    for (int r = 0; r < 3; ++r) m[0].m[r][r] = 2.0f, m[1].m[r][r] = 3.0f;
    m[1].m[3][1] = 1.0f;
    // Takes the length out of each axis and puts the accumulated scale in that row's w. The child
    // has 3 * 2 = 6 in w while its axes return to length 1, so rotations can be chained without
    // the scale skewing them.
    fzgl::SeparateJointScales(m, 2, joints, nullptr);
    for (int r = 0; r < 3; ++r) {
        EXPECT_FLOAT_EQ(m[0].m[r][3], 2.0f);
        EXPECT_FLOAT_EQ(m[1].m[r][3], 6.0f);
        EXPECT_FLOAT_EQ(m[1].m[r][r], 1.0f);
    }
    Matrix44 child;
    fzgl::ComposeScaledJoint(&child, &m[0], &m[1]);
    EXPECT_FLOAT_EQ(child.m[3][1], 2.0f); // the parent's scale reaches the position
    // Still 6, not 2 * 6 = 12: the child's w already contains the parent's scale and must not be
    // multiplied by it again.
    EXPECT_FLOAT_EQ(child.m[1][3], 6.0f);
    // The closing step: each axis is multiplied by its w, 1 * 6 = 6 on the child, and w goes back
    // to 0 so that the matrix is an ordinary one again.
    fzgl::ApplyJointScales(m, 2);
    EXPECT_FLOAT_EQ(m[0].m[1][1], 2.0f);
    EXPECT_FLOAT_EQ(m[1].m[2][2], 6.0f);
    EXPECT_EQ(m[1].m[2][3], 0.0f);
    // A parent matrix scales joint 0; a zero axis stays with w 0.
    Matrix44 n[1] = {Identity()};
    // An axis of length 0 has no direction to normalise, so a plain division by its length would
    // give NaN; the expected w of 0 covers that case.
    n[0].m[2][2] = 0.0f;
    Matrix44 parent = Identity();
    parent.m[0][0] = 5.0f;
    fzgl::SeparateJointScales(n, 1, joints, &parent);
    EXPECT_FLOAT_EQ(n[0].m[0][3], 5.0f);
    EXPECT_EQ(n[0].m[2][3], 0.0f);
}

// A parent stretched along x and a child turned by 45 degrees is the simplest pose where plain
// multiplication shears. The child's rows become (2c, s) and (-2s, c), whose dot product is -3cs =
// -1.5. With scaled joints the axes stay perpendicular, and the child's own x axis takes the
// length 2.
TEST_F(ModelPose, ScaledJointsKeepChildAxesUnsheared) {
    fzgl::CModelData* data = Load(fixtures::G1mSampleModel());
    ASSERT_NE(data, nullptr);
    {
        PosedObject posed(data);
        for (std::uint8_t scaled : {0, 1}) {
            // The matrices are written again for each setting because CalcHierarchy replaces them.
            posed.matrices[0] = Identity();
            posed.matrices[0].m[0][0] = 2.0f; // stretched along x
            posed.matrices[1] = RotationZ(0.7853982f, 0, 1, 0);
            posed.matrices[2] = Translation(0, 2, 0);
            posed.object.m_scaledJoints = scaled;
            posed.object.CalcHierarchy(nullptr);
            const Vector4& x = posed.matrices[1].Row(0);
            const Vector4& y = posed.matrices[1].Row(1);
            const float dot = x.x * y.x + x.y * y.y + x.z * y.z;
            if (scaled) {
                EXPECT_NEAR(dot, 0.0f, 1e-5f);
                EXPECT_NEAR(std::sqrt(x.x * x.x + x.y * x.y), 2.0f, 1e-5f);
            } else {
                EXPECT_GT(std::fabs(dot), 0.5f);
            }
        }
    }
    fzgl::ReleaseRefLocked(data);
}

// Skins a point by one 48-byte dual-quaternion entry, or by a 96-byte scaled one.
Vector4 SkinByDualQuaternion(const float* entry, const Vector4& p, bool scaled) {
    Vector4 point = p;
    const float* q = entry;
    // The rotation takes floats 0 to 3 and the dual part floats 4 to 7.
    const float* d = entry + 4;
    // The scale and shear part S is applied before the rotation, since a unit dual quaternion can
    // carry a rotation and a translation but no stretch. Each group of four floats yields one
    // coordinate, its last float being an offset. An entry is 24 floats long, of which the first
    // 20 are read here.
    if (scaled) {
        const float* s = entry + 8; // three columns of S
        point = Vector4{s[0] * p.x + s[1] * p.y + s[2] * p.z + s[3], s[4] * p.x + s[5] * p.y + s[6] * p.z + s[7],
                        s[8] * p.x + s[9] * p.y + s[10] * p.z + s[11], 1};
    }
    const Quaternion rotation{q[0], q[1], q[2], q[3]};
    Vector4 out;
    QuaternionRotateVector(&out, &rotation, &point);
    // translation = 2 d conj(q)
    const Quaternion dual{d[0], d[1], d[2], d[3]}, conj{-q[0], -q[1], -q[2], q[3]};
    // The conjugate stands in for the inverse, which holds only for a unit rotation. With the
    // identity rotation and d = (0, 0, 2.5, 0), the translation is (0, 0, 5).
    Quaternion t;
    QuaternionMultiply(&t, &dual, &conj);
    return Vector4{out.x + 2 * t.x, out.y + 2 * t.y, out.z + 2 * t.z, 1};
}

// The matrix palette serves as the reference, and the other forms must move the same points to the
// same places. Comparing skinned points rather than raw floats also accepts q and -q, which are
// the same rotation.
TEST_F(ModelPose, PalettesOfEveryModeSkinPointsAlike) {
    fzgl::CModelData* data = LoadCharacter();
    fzgl::CMotionData2* walk = LoadMotion(datagen::CharacterWalkCycle());
    ASSERT_NE(data, nullptr);
    ASSERT_NE(walk, nullptr);
    {
        PosedObject posed(data);
        posed.object.ApplyMotion(&posed.jointPose, walk, 0.7f);
        posed.object.ApplySkeleton(&posed.jointPose);
        const Matrix44 root = RotationZ(0.2f, 0, 0, 50);
        posed.object.CalcHierarchy(&root);
        const std::uint32_t total = data->Group(0, 0)->paletteTotal;
        ASSERT_EQ(total, datagen::kCharacterJointCount - 2 + 3) << "the body's joints from 2 and the head's three";
        const Vector4 points[] = {{0, 100, 0, 1}, {20, 150, 5, 1}, {-5, 10, 12, 1}};
        // The four extra floats are a guard: they hold -7, and a builder that writes past the
        // total changes the first of them.
        std::vector<float> matrices(total * 12 + 4, -7.0f), duals(total * 12 + 4, -7.0f);
        posed.object.CalcDrawMatrixPalette(matrices.data(), 0, fzgl::kPaletteMatrices);
        posed.object.CalcDrawMatrixPalette(duals.data(), 0, fzgl::kPaletteDualQuaternions);
        EXPECT_EQ(matrices[total * 12], -7.0f);
        EXPECT_EQ(duals[total * 12], -7.0f);
        for (std::uint32_t e = 0; e < total; ++e) {
            const float* k = &matrices[e * 12];
            for (const Vector4& p : points) {
                // An entry is the top of the transposed matrix: four floats for each output
                // coordinate, with the translation at offsets 3, 7 and 11.
                const Vector4 byMatrix{k[0] * p.x + k[1] * p.y + k[2] * p.z + k[3],
                                       k[4] * p.x + k[5] * p.y + k[6] * p.z + k[7],
                                       k[8] * p.x + k[9] * p.y + k[10] * p.z + k[11], 1};
                const Vector4 byDual = SkinByDualQuaternion(&duals[e * 12], p, false);
                EXPECT_NEAR(byDual.x, byMatrix.x, 2e-2f) << e;
                EXPECT_NEAR(byDual.y, byMatrix.y, 2e-2f) << e;
                EXPECT_NEAR(byDual.z, byMatrix.z, 2e-2f) << e;
            }
        }
        // Entry 0 of the body palette is hips (joint 2) times its inverse bind matrix.
        Matrix44 expect;
        Matrix44Product(&expect, &data->m_matrices[2], &posed.matrices[2]);
        EXPECT_NEAR(matrices[3], expect.m[3][0], 1e-3f);
        EXPECT_NEAR(matrices[7], expect.m[3][1], 1e-3f);

        // With scaled joints, the 96-byte entries skin as the matrices of scaled joints do.
        for (auto& m : posed.matrices) {
            // Stretches the x axis of each joint and leaves its position alone. Such a joint is no
            // longer a rotation and a translation, so it needs the larger entries.
            for (int c = 0; c < 3; ++c) m.m[0][c] *= 1.5f;
        }
        std::vector<float> scaled(total * 24 + 4, -7.0f);
        // Built again because the joints have changed; the entries from above belong to the
        // unstretched pose.
        posed.object.CalcDrawMatrixPalette(matrices.data(), 0, fzgl::kPaletteMatrices);
        posed.object.CalcDrawMatrixPalette(scaled.data(), 1, fzgl::kPaletteDualQuaternions);
        EXPECT_EQ(scaled[total * 24], -7.0f);
        for (std::uint32_t e = 0; e < total; ++e) {
            const float* k = &matrices[e * 12];
            for (const Vector4& p : points) {
                const Vector4 byDual = SkinByDualQuaternion(&scaled[e * 24], p, true);
                EXPECT_NEAR(byDual.x, k[0] * p.x + k[1] * p.y + k[2] * p.z + k[3], 2e-2f) << e;
                EXPECT_NEAR(byDual.y, k[4] * p.x + k[5] * p.y + k[6] * p.z + k[7], 2e-2f) << e;
            }
        }
    }
    fzgl::ReleaseRefLocked(walk);
    fzgl::ReleaseRefLocked(data);
}

// Checks the size that PaletteBytes reports against what the builder writes, for each mixture of
// mode, scaling and history. A caller that allocates by PaletteBytes depends on the two agreeing.
TEST_F(ModelPose, PaletteBuildersFollowThePaletteBasesAndStayInsideTheTotal) {
    fixtures::G1mModel sample = fixtures::G1mSampleModel();
    sample.hair->objects.push_back(sample.hair->objects[0]);
    sample.geometry[0].groups[0].meshesA[1].kind = 3; // passed over from "2400" on
    fzgl::CModelData* data = Load(sample);
    ASSERT_NE(data, nullptr);
    {
        PosedObject posed(data);
        // Joints 0, 1 and 2 stand at heights 0, 10 and 20, so the y of an entry tells which joint
        // it was built from.
        for (std::uint32_t j = 0; j < 3; ++j) posed.matrices[j] = Translation(0, 10.0f * j, 0);
        ASSERT_EQ(data->Group(0, 0)->paletteTotal, 3u);
        const struct {
            const char* name;
            // History doubles the entries from 3 to 6, but the two modes read it differently:
            // matrices need the value 2 and ignore 1, while dual quaternions already double at 1.
            std::uint8_t mode, scaled, history;
            std::uint32_t entryFloats, written;
        } cases[] = {
            {"matrices", 0, 0, 0, 12, 3},
            {"matrices with history 2", 0, 0, 2, 12, 6},
            {"matrices ignore history 1", 0, 0, 1, 12, 3},
            {"dual quaternions", 1, 0, 0, 12, 3},
            {"dual quaternions with history", 1, 0, 1, 12, 6},
            {"scaled dual quaternions", 1, 1, 0, 24, 3},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            posed.object.m_paletteHistory = c.history;
            // Four bytes a float: 4 * 12 * 3 = 144 for plain matrices, and 288 both with history
            // and with the scaled entries.
            EXPECT_EQ(posed.object.PaletteBytes(c.scaled, c.mode), 4ull * c.entryFloats * c.written);
            // One spare entry behind the expected ones holds the guard value.
            std::vector<float> buffer(c.entryFloats * (c.written + 1), -7.0f);
            posed.object.CalcDrawMatrixPalette(buffer.data(), c.scaled, c.mode);
            EXPECT_EQ(buffer[c.entryFloats * c.written], -7.0f);
            if (c.mode == 0) {
                // Palette 0 (m0, 1 -> 0) and (m1, 0 -> 1), then palette 1's (2, 2 -> 2):
                // equal joints copy the joint matrix, matrix 2 (y -2) unused.
                const std::uint32_t third = c.written == 6 ? 4 : 2;
                // With history each palette is followed by as many reserved slots as it has
                // entries. Palette 0 takes slots 0 and 1 and reserves 2 and 3, so palette 1 starts
                // at slot 4; without history it starts at 2.
                EXPECT_FLOAT_EQ(buffer[3 + 4], 0.0f);                  // joint 0 y, bind y 0
                EXPECT_FLOAT_EQ(buffer[12 + 7], 10.0f - 1.0f);         // joint 1 y, bind y -1
                EXPECT_FLOAT_EQ(buffer[third * 12 + 7], 20.0f);        // joint 2 y unchanged
                if (c.written == 6) {
                    EXPECT_EQ(buffer[2 * 12], -7.0f); // skipped history slots
                }
            }
        }
    }
    fzgl::ReleaseRefLocked(data);
}

TEST_F(ModelPose, ExternalPaletteReferencesAreCheckedWhereTheyAreUsed) {
    // Entry 0 names the external skeleton's joint 9 and matrix 9 of a three-joint
    // external model: both fall back (joint: the external state's fallback; matrix:
    // none, so the joint matrix alone). Entry 1 names the external joint 2 through
    // the external model's matrix 1.
    fixtures::G1mModel sample = fixtures::G1mSampleModel();
    sample.geometry[0].palettes[0] = {{0x80000009u, 0, 0x80000009u}, {0x80000001u, 0, 0x80000002u}};
    fzgl::CModelData* data = Load(sample);
    fzgl::CModelData* base = Load(fixtures::G1mSampleModel());
    ASSERT_NE(data, nullptr);
    ASSERT_NE(base, nullptr);
    {
        // Declared before the object that refers to it, so it is destroyed after it.
        PosedObject owner(base);
        owner.matrices[2] = Translation(0, 7, 0);
        owner.object.fallback = Translation(0, 0, 5);
        PosedObject posed(data);
        // Three entries, two from palette 0 and one from the next palette, with one guard float
        // behind them.
        std::vector<float> palette(3 * 12 + 1, -7.0f);
        posed.object.CalcDrawMatrixPalette(palette.data(), 0, 0); // no external state yet
        EXPECT_EQ(palette[11], 0.0f); // own fallback: the identity
        posed.object.external = &owner.object;
        posed.object.CalcDrawMatrixPalette(palette.data(), 0, 0);
        EXPECT_EQ(palette[11], 5.0f);           // z of the external fallback
        EXPECT_EQ(palette[12 + 7], 7.0f - 1.0f); // external matrix 1 (y -1) then joint 2
        EXPECT_EQ(palette[36], -7.0f);
    }
    fzgl::ReleaseRefLocked(base);
    fzgl::ReleaseRefLocked(data);
}

TEST_F(ModelPose, BlendingPaletteFadesBetweenNearAndFar) {
    // Full weight up to the near distance, none from the far one, linear between: at 3 with 2 and
    // 4, (4 - 3) / (4 - 2) = 0.5. Equal distances would divide by zero and are expected to act as
    // a step, with 3 itself still inside. With near beyond far, a distance below both gives 1.
    const struct {
        float nearDistance, farDistance, apart, expected;
    } cases[] = {{2, 4, 3, 0.5f}, {2, 4, 1, 1.0f}, {2, 4, 5, 0.0f}, {3, 3, 3, 1.0f}, {3, 3, 3.5f, 0.0f},
                 {4, 2, 1, 1.0f}};
    for (const auto& c : cases) {
        fixtures::G1mModel sample = fixtures::G1mSampleModel();
        // The distances are patched into the raw bytes before loading, the far one first at 32 and
        // the near one at 36.
        std::memcpy(sample.extra[0].data() + 32, &c.farDistance, 4);
        std::memcpy(sample.extra[0].data() + 36, &c.nearDistance, 4);
        fzgl::CModelData* data = Load(sample);
        ASSERT_NE(data, nullptr);
        {
            PosedObject posed(data);
            posed.matrices[2] = Identity();
            posed.matrices[1] = Translation(c.apart, 0, 0);
            // Starts at -1, outside the range of weights, so an entry that was never written
            // cannot pass for a weight of 0.
            Vector4 out[1] = {{-1, -1, -1, -1}};
            posed.object.CalcDrawBlendingPalette(out);
            EXPECT_FLOAT_EQ(out[0].x, c.expected) << c.nearDistance << " " << c.farDistance << " " << c.apart;
        }
        fzgl::ReleaseRefLocked(data);
    }
}

TEST_F(ModelPose, LookupsBoneOperationsAndCombinations) {
    fzgl::CModelData* data = Load(fixtures::G1mSampleModel());
    ASSERT_NE(data, nullptr);
    {
        PosedObject posed(data);
        CModelObject& o = posed.object;
        posed.matrices[2] = Translation(1, 2, 3);
        Matrix44 out;
        // Returns the address of the object's own matrix as well as filling the copy, so the
        // pointer sees later changes and the copy does not.
        EXPECT_EQ(o.GetBoneMatrix(2, &out), &posed.matrices[2]);
        EXPECT_EQ(out.m[3][2], 3.0f);
        for (std::uint32_t id : {3u, 4u, 0x80000002u}) EXPECT_EQ(o.GetBoneMatrixPointer(id), &o.fallback) << id;
        o.GetBoneMatrixInverse(2, &out);
        EXPECT_EQ(out.m[3][0], -1.0f);
        const Matrix44 in = Translation(10, 0, 0);
        o.TransformByBone(2, &out, &in);
        EXPECT_EQ(out.m[3][0], 11.0f);

        const Vector4 v{2, 3, 4, 0};
        const Quaternion before = posed.pose[1].rotation;
        // Operations run in list order. On joint 1, kind 1 brings x to 2 and z to 4, then kind 3
        // multiplies by the same values: 2 * 2 = 4 and 4 * 4 = 16. Kind 5 adds to the scale, 1 + 3
        // = 4. The unmapped id 3 and the unknown kind 12 are passed over without ending the list.
        const fzgl::S_BONE_OPERATION ops[] = {{1, 1, &v}, {1, 3, &v}, {2, 5, &v}, {3, 1, &v}, {1, 12, &v}};
        o.ApplyBoneOperationList(&posed.jointPose, ops, 5);
        EXPECT_EQ(posed.pose[1].translation.x, 4.0f);
        EXPECT_EQ(posed.pose[1].translation.z, 16.0f);
        EXPECT_EQ(posed.pose[2].scale.y, 4.0f);
        EXPECT_EQ(posed.pose[1].rotation.w, before.w);
        EXPECT_EQ(posed.pose[0].translation.x, 0.0f); // id 3 maps to no joint

        const std::vector<Matrix44> saved = posed.matrices;
        std::vector<Matrix44> v3(3, Translation(0, 0, 5));
        // An operation number outside the known ones leaves the matrices as they were.
        o.CombineJointMatrices(5, v3.data());
        for (std::uint32_t j = 0; j < 3; ++j) ExpectMatrixNear(posed.matrices[j], saved[j], 0.0f);
        o.CombineJointMatrices(0, v3.data());
        EXPECT_EQ(posed.matrices[2].m[3][2], 8.0f);
        // Works on the result of the call before, element by element: z is 8 * 5 = 40 and x is 1 *
        // 0 = 0. A matrix product would have added the offsets and given 13.
        o.CombineJointMatrices(4, v3.data());
        EXPECT_EQ(posed.matrices[2].m[3][2], 40.0f);
        EXPECT_EQ(posed.matrices[2].m[3][0], 0.0f);
        // Replaces the joints outright: joint 1 ends as the given matrix, whatever the earlier
        // calls made of it.
        o.CombineJointMatrices(3, v3.data());
        ExpectMatrixNear(posed.matrices[1], v3[1], 0.0f);
    }
    fzgl::ReleaseRefLocked(data);
}

TEST_F(ModelPose, ResourcesAreCountedAndReleased) {
    fzgl::CModelData* data = Load(fixtures::G1mSampleModel());
    fzgl::CModelData* other = fzgl::CModelData::CreateEmpty(&heap_);
    fzgl::CModelData* expression = fzgl::CModelData::CreateEmpty(&heap_);
    ASSERT_NE(data, nullptr);
    {
        fzgl::CExpressiveModelObject object;
        object.SetResources(data, other, nullptr, nullptr, expression);
        // One reference belongs to the test and one to the object.
        EXPECT_EQ(data->m_refCount, 2u);
        EXPECT_EQ(expression->m_refCount, 2u);
        // Setting a resource the object already holds must leave its count at 2, while the one
        // replaced by null drops back to the test's own reference.
        object.SetResources(data, nullptr, nullptr, nullptr, expression); // the same again
        EXPECT_EQ(data->m_refCount, 2u);
        EXPECT_EQ(other->m_refCount, 1u);
        EXPECT_EQ(expression->m_refCount, 2u);
        object.ReleaseResources();
        EXPECT_EQ(object.m_expression, nullptr);
        EXPECT_EQ(object.modelData, nullptr);
        object.ReleaseResources(); // nothing left: only the base release runs
        EXPECT_EQ(expression->m_refCount, 1u);
    }
    fzgl::ReleaseRefLocked(expression);
    fzgl::ReleaseRefLocked(other);
    fzgl::ReleaseRefLocked(data);
}

// Joints 0 and 2 of the sample: rotation and translation tracks on id 0, a
// translation on id 2; a scale track nowhere.
fixtures::G2aMotion SampleMotion(bool mapped, std::uint16_t lastId) {
    fixtures::G2aMotion m;
    m.frameCount = 10;
    m.mapped = mapped;
    fixtures::G2aTrack rotation{0, {0}, {fixtures::G2aConstant({0, 0, 1.5707964f})}};
    fixtures::G2aTrack translation{1, {0}, {fixtures::G2aConstant({4, 5, 6})}};
    // Despite its name, lastId goes into the middle entry. The place matters: an id outside the
    // skeleton there shows whether the entry for id 2 behind it is still reached.
    m.joints = {{0, {rotation, translation}}, {lastId, {translation}}, {2, {translation}}};
    return m;
}

TEST_F(ModelPose, MotionsSetAndBlendTheReachedJoints) {
    fzgl::CModelData* data = Load(fixtures::G1mSampleModel());
    ASSERT_NE(data, nullptr);
    fzgl::CMotionData2* motion = LoadMotion(SampleMotion(false, 1));
    ASSERT_NE(motion, nullptr);
    {
        PosedObject posed(data);
        CModelObject& o = posed.object;
        // A scale that neither the bind pose nor the motion contains, so a joint that was not
        // written is easy to tell from one that was.
        for (auto& joint : posed.pose) joint.scale = Vector4{9, 9, 9, 2};
        o.ApplyMotion(&posed.jointPose, motion, 0.0f);
        // 0.7071 is the sine of half the quarter turn in the track.
        EXPECT_NEAR(posed.pose[0].rotation.z, 0.7071068f, 3e-5f); // the angle is stored in steps of 2^-15
        EXPECT_EQ(posed.pose[0].translation.y, 5.0f);
        EXPECT_EQ(posed.pose[0].scale.x, 1.0f); // no scale track: the bind scale

        // Blending at 0.3: translations move 30 %, the missing scale takes the bind value.
        for (auto& joint : posed.pose) joint = {{9, 9, 9, 2}, {0, 0, 0, 1}, {0, 0, 0, 1}};
        o.ApplyLinearInterpolateMotion(&posed.jointPose, motion, 0.0f, 0.3f);
        // 0 + 0.3 * 4 = 1.2.
        EXPECT_FLOAT_EQ(posed.pose[2].translation.x, 1.2f);
        EXPECT_EQ(posed.pose[2].translation.w, 1.0f);
        // The bind scale is taken whole; mixing it in at 0.3 would give 9 * 0.7 + 1 * 0.3 = 6.6.
        EXPECT_EQ(posed.pose[2].scale.x, 1.0f);
        EXPECT_EQ(posed.pose[2].rotation.w, 1.0f); // no rotation track on 2: bind rotation
        // Wide bounds between the start, 0, and the full turn, 0.7071: they show that a partial
        // turn happened without fixing the interpolation formula.
        EXPECT_GT(posed.pose[0].rotation.z, 0.1f);
        EXPECT_LT(posed.pose[0].rotation.z, 0.7f);

        // Mode table: 2 sets, 3 blends, 0 leaves alone.
        for (auto& joint : posed.pose) joint = {{9, 9, 9, 2}, {0, 0, 0, 1}, {0, 0, 0, 1}};
        const std::uint8_t modes[3] = {0, 2, 3};
        // The table is indexed by joint. Joint 0 has tracks in the motion but mode 0, so even its
        // marker scale of 9 survives. Joint 1 takes the sampled 4 in full despite the weight of
        // 0.5, and joint 2 goes half way, to 2.
        o.ApplyLinearInterpolateMotionOp(&posed.jointPose, modes, motion, 0.0f, 0.5f);
        EXPECT_EQ(posed.pose[0].translation.x, 0.0f);
        EXPECT_EQ(posed.pose[0].scale.x, 9.0f);
        EXPECT_EQ(posed.pose[1].translation.x, 4.0f);
        EXPECT_EQ(posed.pose[2].translation.x, 2.0f);

        // Writes to the joint matrices without passing through the pose.
        o.SampleMotion(motion, 0.0f);
        EXPECT_EQ(posed.matrices[2].m[3][2], 6.0f);
    }
    fzgl::ReleaseRefLocked(motion);
    // Without mapping the walk stops at the first id not below P (id 3 of 3), so id 2
    // after it is never reached; with mapping, absent ids are passed over.
    for (bool mapped : {false, true}) {
        fzgl::CMotionData2* stops = LoadMotion(SampleMotion(mapped, 3));
        ASSERT_NE(stops, nullptr);
        {
            PosedObject posed(data);
            posed.object.ApplyMotion(&posed.jointPose, stops, 0.0f);
            EXPECT_EQ(posed.pose[0].translation.x, 4.0f);
            // The constructor has already applied the bind pose, so an unreached joint 2 shows its
            // bind x of 0.
            EXPECT_EQ(posed.pose[2].translation.x, mapped ? 4.0f : 0.0f) << mapped;
        }
        fzgl::ReleaseRefLocked(stops);
    }
    fzgl::ReleaseRefLocked(data);
}

} // namespace
