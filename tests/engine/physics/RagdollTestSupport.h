#pragma once
// A four-bone chain up the Y axis (the last bone without a part) and three part records
// for it: a box root, a capsule on a hinge, a sphere on a ball joint.
#include <cmath>

#include "engine/math/MathMatrix.h"
#include "engine/model/ik/Pose.h"
#include "engine/physics/Ragdoll.h"
#include "tests/engine/physics/JointIslandSupport.h"

namespace physicstest {

inline Transform RagdollBone(float x, float y, float z, const Quaternion& q) {
    return Transform{Vector4{x, y, z, 1}, q, Vector4{1, 1, 1, 0}};
}

// Bone 0 at (0, 1, 0); bones 1, 2 and 3 at 0.5, 0.5 and 0.2 above their parents.
inline CPose* MakeChainPose(IMemoryAllocator* heap) {
    CPose* pose = CPose::Create(4, heap);
    if (pose == nullptr) return nullptr;
    const Quaternion id{0, 0, 0, 1};
    const float up[4] = {1.0f, 0.5f, 0.5f, 0.2f};
    for (uint32_t j = 0; j < 4; ++j) {
        pose->SetParent(j, int32_t(j) - 1);
        pose->SetLocalTransform(j, RagdollBone(0, up[j], 0, id));
    }
    return pose;
}

inline void MakeChainParts(S_PHYS_RAGDOLL_PART parts[3]) {
    for (int i = 0; i < 3; ++i) {
        parts[i] = S_PHYS_RAGDOLL_PART{};
        parts[i].rotation = parts[i].jointFrame = Quaternion{0, 0, 0, 1};
        parts[i].mass = 1.0f;
        parts[i].friction = 0.5f;
        parts[i].inertia = Vector4{0.05f, 0.05f, 0.05f, 0};
        parts[i].linearErp = parts[i].swingErp = parts[i].twistErp = -1.0f;
    }
    parts[0].shapeKind = kRagdollShapeBox;
    parts[0].size[0] = parts[0].size[1] = parts[0].size[2] = 0.3f;
    parts[0].offset = Vector4{0, 0.1f, 0, 0};
    parts[0].mass = 2.0f;
    parts[0].jointKind = kRagdollJointBall;  // rewritten to a free joint
    parts[1].shapeKind = kRagdollShapeAxis;
    parts[1].size[0] = 0.1f;
    parts[1].size[1] = 0.4f;
    parts[1].offset = Vector4{0, 0.25f, 0, 0};
    parts[1].jointKind = kRagdollJointHinge;
    const float hinge[5] = {-1.0f, 1.0f, 0.5f, -1.0f, -1.0f};
    for (int k = 0; k < 5; ++k) parts[1].jointValue[k] = hinge[k];
    parts[2].shapeKind = kRagdollShapeSphere;
    parts[2].size[0] = 0.1f;
    parts[2].offset = Vector4{0, 0.1f, 0, 0};
    parts[2].jointKind = kRagdollJointBall;
    for (int k = 0; k < 4; ++k) parts[2].jointValue[k] = 1.0f;
    for (int k = 0; k < 5; ++k) {
        parts[2].jointValue[4 + k] = -0.5f;
        parts[2].jointValue[9 + k] = 0.5f;
    }
}

// A quarter turn about Y, then moved by (5, 0, 2).
inline Matrix44 ChainPlacement() {
    const Quaternion q{0, std::sin(0.7853982f), 0, std::cos(0.7853982f)};
    const Vector4 t{5, 0, 2, 1};
    Matrix44 m;
    Matrix44FromQuaternionTranslation(&m, &q, &t);
    return m;
}

}  // namespace physicstest
