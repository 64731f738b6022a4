/*
 * Blends two poses joint by joint in local space, and applies rotation offsets in world space.
 * Blending reads both inputs through their lazily updated local transforms and leaves the output's
 * world side stale, to be rebuilt on demand. The offsets go the other way: world transforms are
 * staged on the stack, edited and loaded back, which leaves the local sides below the root stale.
 */
#include "engine/model/ik/PoseOps.h"

#include <cmath>

#include "engine/math/MathQuaternion.h"
#include "engine/model/ik/Pose.h"
#include "engine/model/ik/RotationHelpers.h"

namespace fzgl {

namespace {

// Both a and b need at least as many joints as out, since the loop runs over out's count. A
// rootJoint that matches no joint, such as -1, leaves every position as in a.
void BlendPosesCommon(CPose* a, CPose* b, float t, int32_t rootJoint, CPose* out, bool arc, bool flipRoot) {
    const uint32_t n = out->GetJointCount();
    for (uint32_t j = 0; j < n; ++j) {
        const Transform ta = *a->GetLocalTransform(j);
        const Transform tb = *b->GetLocalTransform(j);
        Transform r = ta;
        Quaternion q;
        if (arc && int32_t(j) == rootJoint) {
            // Negating b keeps its rotation but sends the interpolation round the other arc,
            // because QuaternionSlerpArc does not choose a sign itself.
            const Quaternion qb = flipRoot ? Quaternion{-tb.rotation.x, -tb.rotation.y, -tb.rotation.z, -tb.rotation.w}
                                           : tb.rotation;
            QuaternionSlerpArc(&ta.rotation, &qb, t, &q);
        } else {
            QuaternionSlerp(&q, &ta.rotation, &tb.rotation, t);
        }
        SetRotationNormalized(&r, &q);
        if (int32_t(j) == rootJoint) {
            r.position = Vector4{(1.0f - t) * ta.position.x + t * tb.position.x,
                                 (1.0f - t) * ta.position.y + t * tb.position.y,
                                 (1.0f - t) * ta.position.z + t * tb.position.z, 0.0f};
        }
        // No descendant marking is needed, as the loop writes every joint and so marks each world
        // transform stale.
        out->SetLocalTransformOnly(j, r);
    }
    for (uint32_t j = 0; j < n; ++j) out->SetParent(j, a->GetParent(j));
}

}  // namespace

void BlendPoses(CPose* a, CPose* b, float t, CPose* out) { BlendPosesLocal(a, b, t, 1, out); }

void BlendPosesLocal(CPose* a, CPose* b, float t, int32_t rootJoint, CPose* out) {
    BlendPosesCommon(a, b, t, rootJoint, out, false, false);
}

void BlendPosesLocalArc(CPose* a, CPose* b, float t, int32_t rootJoint, CPose* out, bool flipRoot) {
    BlendPosesCommon(a, b, t, rootJoint, out, true, flipRoot);
}

bool ApplyWorldRotationOffsets(CPose* pose, const int32_t* offsetJoints, const Quaternion* offsets, int32_t offsetCount) {
    const uint32_t n = pose->GetJointCount();
    if (n > kPoseOpsMaxJoints) return false;
    Transform scratch[kPoseOpsMaxJoints];
    for (uint32_t j = 0; j < n; ++j) scratch[j] = *pose->GetWorldTransform(j);
    for (int32_t i = 0; i < offsetCount; ++i) {
        const int32_t j = offsetJoints[i];
        if (j < 0 || uint32_t(j) >= n) continue;
        Quaternion r;
        // A joint listed twice accumulates its offsets in list order. Other joints, children
        // included, keep their staged world transforms instead of following the turned joint.
        QuaternionMultiply(&r, &scratch[j].rotation, &offsets[i]);
        SetRotationNormalized(&scratch[j], &r);
    }
    pose->LoadTransforms(scratch, nullptr, true);
    return true;
}

}  // namespace fzgl
