/*
 * Builds the starting state of a hanging chain from a model's bind pose and supplies two frame
 * helpers for such chains. Both initialisers walk from root to tip, placing each segment by
 * multiplying its bone's bind matrix onto the previous segment's finished matrix, and take its
 * inverse mass from an elliptical cross-section. Since a segment reads its predecessor, the walk
 * must run in ascending order. The helpers express the chain's tip in another bone's space and
 * turn a frame toward a target.
 */
#include "engine/cloth/ClothChainSteps.h"
#include "engine/cloth/ClothMath.h"
#include "engine/cloth/PonytailObject.h"
#include "engine/cloth/VerletPonytailObject.h"
#include "engine/math/MathAffineInverse.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/ModelRecords.h"

#include <cmath>

namespace fzgl {

namespace {

constexpr float kChainPi = 3.1415927f;

struct SChainSection {
    float minA, minB;
};

// Semi-axes below half their mean (at least 0.5) are raised to it, so a thin entry
// never gives an infinite inverse mass.
SChainSection ChainMinimums(const S_PONYTAIL_PARAM& param) {
    // Divides by jointCount, so callers must rule out zero first. Semi-axes of 0.2, 4 and 4.8 have
    // mean 3, so the floor is 1.5 and the first is raised to it; a mean of 0.6 counts as 1 and
    // gives 0.5.
    const std::uint32_t n = param.jointCount;
    float sumA = 0.0f, sumB = 0.0f;
    for (std::uint32_t i = 0; i < n; ++i) {
        sumA += param.joints[i].semiAxisA;
        sumB += param.joints[i].semiAxisB;
    }
    const float meanA = sumA / static_cast<float>(n), meanB = sumB / static_cast<float>(n);
    return {0.5f * std::fmax(1.0f, meanA), 0.5f * std::fmax(1.0f, meanB)};
}

// The local matrix goes on the left, its parent on the right. A bone the draw group lacks counts
// as identity, which places the segment exactly on its parent and leaves the chain unbroken.
Matrix44 SegmentRestMatrix(const CModelData& model, std::uint32_t drawGroup, std::uint32_t bone,
                           const Matrix44* parent) {
    const S_MODEL_JOINT* joint = ChainBindTransform(model, drawGroup, bone);
    Matrix44 m = joint != nullptr ? ChainBindMatrix(*joint) : ClothIdentity();
    if (parent != nullptr) m = ClothProduct(m, *parent);
    return m;
}

} // namespace

// Returns a pointer into the model's own joint array, or null when the group, skeleton, joint
// array or bone id is not there. The slot is checked at both ends before it serves as an index.
const S_MODEL_JOINT* ChainBindTransform(const CModelData& model, std::uint32_t drawGroup, std::uint32_t bone) {
    if (drawGroup >= model.m_groupCount[0]) return nullptr;
    const S_MODEL_MESH_GROUP* group = model.Group(0, drawGroup);
    if (group == nullptr || group->skeleton == nullptr || group->joints == nullptr) return nullptr;
    const std::int32_t slot = group->skeleton->JointOfId(bone);
    if (slot < 0 || slot >= group->skeleton->jointCount) return nullptr;
    return &group->joints[slot];
}

Matrix44 ChainBindMatrix(const S_MODEL_JOINT& joint) {
    const Vector4 s{joint.scale[0], joint.scale[1], joint.scale[2], 1.0f};
    const Quaternion q{joint.rotation[0], joint.rotation[1], joint.rotation[2], joint.rotation[3]};
    const Vector4 t{joint.translation[0], joint.translation[1], joint.translation[2], 1.0f};
    Matrix44 m;
    Matrix44FromScaleRotationTranslation(&m, &s, &q, &t);
    return m;
}

// joints needs room for jointCount entries. A pass reads segment i - 1 and segment 0's stiffness,
// so the assignments depend on their order.
void InitPonytailJoints(S_PONYTAIL_JOINT* joints, const S_PONYTAIL_PARAM& param, const CModelData& model,
                        float dragScale, std::uint32_t drawGroup) {
    const std::uint32_t n = param.jointCount;
    if (n == 0) return;
    const SChainSection minimum = ChainMinimums(param);
    for (std::uint32_t i = 0; i < n; ++i) {
        S_PONYTAIL_JOINT& J = joints[i];
        const S_PONYTAIL_JOINT_PARAM& entry = param.joints[i];
        J.bone = entry.bone;
        J.matrix = SegmentRestMatrix(model, drawGroup, entry.bone, i > 0 ? &joints[i - 1].matrix : nullptr);
        Matrix44InverseOrthonormal(&J.inverse, &J.matrix);
        J.velocity = Vector4{0, 0, 0, 0};
        J.restLength = entry.restLength;
        J.semiAxisA = entry.semiAxisA < minimum.minA ? minimum.minA : entry.semiAxisA;
        J.semiAxisB = entry.semiAxisB < minimum.minB ? minimum.minB : entry.semiAxisB;
        J.currentLength = J.restLength;
        const float a = J.semiAxisA, b = J.semiAxisB;
        // Mass and polar inertia of an ellipse per unit length at density 1, stored inverted. For
        // a = b = 1 they are pi and pi / 2, giving 0.318 and 0.637.
        J.invMass = 1.0f / (kChainPi * a * b);
        J.invInertia = 4.0f / ((a * a + b * b) * kChainPi * a * b);
        float m, I;
        if (i == 0) {
            m = 1.0f / J.invMass;
            I = 1.0f / J.invInertia;
        } else {
            // A joint between two segments uses the harmonic mean of their values: masses 1 and 3
            // give 2 / (1 + 1/3) = 1.5, nearer the lighter one.
            m = 2.0f / (J.invMass + joints[i - 1].invMass);
            I = 2.0f / (J.invInertia + joints[i - 1].invInertia);
        }
        J.stiffness[0] = 98.0f * I * param.twistStiffness;
        J.stiffness[1] = 98.0f * m * param.swingStiffnessY;
        J.stiffness[2] = 98.0f * m * param.swingStiffnessZ;
        J.stiffness[3] = 1.0f;
        // Critical for segment 0's springs, whatever the segment's own.
        const float* s = joints[0].stiffness;
        // Critical damping is 2 * sqrt(m * k): m = 2 and k = 8 give 8. For i = 0, s points at the
        // stiffness written just above.
        J.damping[0] = std::sqrt(4.0f * I * s[0]);
        J.damping[1] = std::sqrt(4.0f * m * s[1]);
        J.damping[2] = std::sqrt(4.0f * m * s[2]);
        J.damping[3] = 1.0f;
        float r[3] = {J.invInertia * J.damping[0], J.invMass * J.damping[1], J.invMass * J.damping[2]};
        if (i > 0) {
            const S_PONYTAIL_JOINT& P = joints[i - 1];
            const float p[3] = {P.invInertia * P.damping[0], P.invMass * P.damping[1], P.invMass * P.damping[2]};
            for (int k = 0; k < 3; ++k) r[k] = std::fmax(r[k], p[k]);
        }
        // Twice the faster of the damping rates of the two segments that meet here.
        for (int k = 0; k < 3; ++k) J.dampingRate[k] = 2.0f * r[k];
        // The sum of squares cancels against the one in invInertia, leaving 4 * dragScale / (pi *
        // a * b), so thinner segments get more.
        J.twistDrag = (a * a + b * b) * dragScale * J.invInertia;
    }
}

// Same walk and minimum sizes as InitPonytailJoints, without springs or damping. The local bind
// matrix is kept beside the chained one.
void InitVerletPonytailJoints(S_VERLET_PONYTAIL_NODE* nodes, const S_PONYTAIL_PARAM& param, const CModelData& model,
                              float /*ignored*/, std::uint32_t drawGroup) {
    const std::uint32_t n = param.jointCount;
    if (n == 0) return;
    const SChainSection minimum = ChainMinimums(param);
    for (std::uint32_t i = 0; i < n; ++i) {
        S_VERLET_PONYTAIL_NODE& N = nodes[i];
        const S_PONYTAIL_JOINT_PARAM& entry = param.joints[i];
        N.bone = entry.bone;
        const S_MODEL_JOINT* joint = ChainBindTransform(model, drawGroup, entry.bone);
        N.localBind = joint != nullptr ? ChainBindMatrix(*joint) : ClothIdentity();
        N.matrix = i > 0 ? ClothProduct(N.localBind, nodes[i - 1].matrix) : N.localBind;
        Matrix44InverseOrthonormal(&N.inverse, &N.matrix);
        N.restLength = entry.restLength;
        N.semiAxisA = entry.semiAxisA < minimum.minA ? minimum.minA : entry.semiAxisA;
        N.semiAxisB = entry.semiAxisB < minimum.minB ? minimum.minB : entry.semiAxisB;
        N.currentLength = N.restLength;
        N.invMass = 1.0f / (kChainPi * N.semiAxisA * N.semiAxisB);
    }
}

Matrix44 ClothChainTipOffset(CModelObject* modelObject, std::uint32_t rootBone, std::uint32_t tipBone,
                             const Matrix44& last, float lastRestLength) {
    Matrix44 offset = last;
    if (tipBone != rootBone && modelObject != nullptr) {
        // Multiplying by A takes last out of rootBone's space, and the inverse of B brings it into
        // tipBone's.
        Matrix44 A, B, Binv;
        modelObject->GetAttachPointMatrix(rootBone, &A);
        modelObject->GetAttachPointMatrix(tipBone, &B);
        MatrixInverse4x4(&Binv, &B);
        offset = ClothProduct(ClothProduct(last, A), Binv);
    }
    // A segment extends along its x axis: origin (10, 0, 0), axis (1, 0, 0) and length 5 put the
    // tip at (15, 0, 0).
    ClothSetRow(&offset, 3, ClothAdd(ClothRow(offset, 3), ClothScale(ClothRow(offset, 0), lastRestLength)));
    return offset;
}

// Carries y and z along with the rotation that takes the old x axis to the new one, leaving the
// origin in place. Returns the distance, at least 1e-6 so the division stays finite: an offset of
// (3, 0, 4) returns 5 and sets x to (0.6, 0, 0.8).
float AimClothChainFrame(Matrix44* frame, const Vector4& target) {
    const Vector4 d = ClothSub(target, ClothRow(*frame, 3));
    float l = std::sqrt(ClothLengthSq3(d));
    if (l < 1e-6f) l = 1e-6f;
    Vector4 x = ClothScale(d, 1.0f / l);
    x.w = 0.0f;
    const Vector4 oldX = ClothRow(*frame, 0), oldY = ClothRow(*frame, 1), oldZ = ClothRow(*frame, 2);
    Quaternion q;
    QuaternionFromTwoVectors(&q, &oldX, &x);
    Vector4 y, z;
    QuaternionRotateVector(&y, &q, &oldY);
    QuaternionRotateVector(&z, &q, &oldZ);
    y.w = z.w = 0.0f;
    ClothSetRow(frame, 0, x);
    ClothSetRow(frame, 1, y);
    ClothSetRow(frame, 2, z);
    frame->m[3][3] = 1.0f;
    return l;
}

} // namespace fzgl
