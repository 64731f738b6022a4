#pragma once
// A hand-built humanoid of 20 pose joints (hips, spine, chest, head, two arms of
// clavicle, upper arm, forearm and hand, two legs of thigh, shin, foot, and two toes) in
// centimetres, y up, facing +z, every bone unrotated, and an 18-link tree over it: a free
// root, balls at spine, chest, head, shoulders and hips, universals at clavicles, wrists
// and ankles, hinges at elbows (about z) and knees (about x). The toes carry no link.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/model/ik/FbIkDynamicLinkTree.h"
#include "engine/model/ik/FootIk.h"
#include "engine/model/ik/Pose.h"

namespace iktest {

constexpr int32_t kSkeletonJoints = 20;
constexpr int32_t kSkeletonLinks = 18;
constexpr int32_t kSkeletonLeftHand = 7;
constexpr int32_t kSkeletonLeftFoot = 14;

struct SkeletonBone {
    int32_t parent;
    float x, y, z;
    uint32_t jointType;
};

inline constexpr SkeletonBone kSkeletonBones[kSkeletonJoints] = {
    {-1, 0, 100, 0, fzgl::kFbIkFreeJoint},         // 0 hips
    {0, 0, 12, 0, fzgl::kFbIkBallJoint},           // 1 spine
    {1, 0, 15, 0, fzgl::kFbIkBallJoint},           // 2 chest
    {2, 0, 20, 0, fzgl::kFbIkBallJoint},           // 3 head
    {2, 8, 12, 0, fzgl::kFbIkUniversalJoint},      // 4 left clavicle
    {4, 10, 0, 0, fzgl::kFbIkBallJoint},           // 5 left upper arm
    {5, 28, 0, 0, fzgl::kFbIkHingeJoint},          // 6 left forearm
    {6, 25, 0, 0, fzgl::kFbIkUniversalJoint},      // 7 left hand
    {2, -8, 12, 0, fzgl::kFbIkUniversalJoint},     // 8 right clavicle
    {8, -10, 0, 0, fzgl::kFbIkBallJoint},          // 9 right upper arm
    {9, -28, 0, 0, fzgl::kFbIkHingeJoint},         // 10 right forearm
    {10, -25, 0, 0, fzgl::kFbIkUniversalJoint},    // 11 right hand
    {0, 9, -5, 0, fzgl::kFbIkBallJoint},           // 12 left thigh
    {12, 0, -45, 0, fzgl::kFbIkHingeJoint},        // 13 left shin
    {13, 0, -42, 0, fzgl::kFbIkUniversalJoint},    // 14 left foot
    {0, -9, -5, 0, fzgl::kFbIkBallJoint},          // 15 right thigh
    {15, 0, -45, 0, fzgl::kFbIkHingeJoint},        // 16 right shin
    {16, 0, -42, 0, fzgl::kFbIkUniversalJoint},    // 17 right foot
    {14, 0, -8, 14, fzgl::kFbIkFreeJoint},         // 18 left toe (no link)
    {17, 0, -8, 14, fzgl::kFbIkFreeJoint},         // 19 right toe (no link)
};

inline fzgl::CPose* MakeSkeletonPose(fzgl::IMemoryAllocator* allocator) {
    fzgl::CPose* pose = fzgl::CPose::Create(kSkeletonJoints, allocator);
    if (pose == nullptr) return nullptr;
    for (int32_t j = 0; j < kSkeletonJoints; ++j) {
        const SkeletonBone& b = kSkeletonBones[j];
        pose->SetParent(uint32_t(j), b.parent);
        pose->SetLocalTransform(uint32_t(j), Transform{Vector4{b.x, b.y, b.z, 0}, Quaternion{0, 0, 0, 1},
                                                             Vector4{1, 1, 1, 1}});
    }
    return pose;
}

struct SkeletonTreeSetup {
    int32_t bones[kSkeletonLinks];
    fzgl::FbIkJointDesc descs[kSkeletonLinks - 1];
    fzgl::FbIkBuildParams params;
};

// Descriptors listed last link first, so each link has to find its own.
inline void MakeSkeletonTree(SkeletonTreeSetup* s) {
    std::memset(s, 0, sizeof(*s));
    const float kQuarter = 0.70710677f;
    for (int32_t i = 0; i < kSkeletonLinks; ++i) s->bones[i] = i;
    for (int32_t i = 1; i < kSkeletonLinks; ++i) {
        fzgl::FbIkJointDesc& d = s->descs[kSkeletonLinks - 1 - i];
        d.type = kSkeletonBones[i].jointType;
        fzgl::FbIkJointDescription& j = d.description;
        j.linkIndex = i;
        j.anchor = Vector4{0, 0, 0, 0};
        // Knees turn about x: the frame's z is the bone's x.
        const bool knee = i == 13 || i == 16;
        j.parentFrame = j.childFrame = knee ? Quaternion{0, kQuarter, 0, kQuarter} : Quaternion{0, 0, 0, 1};
        j.dofWeight = 1.0f;
        switch (d.type) {
            case fzgl::kFbIkHingeJoint:
                j.limits[0] = knee ? -0.1f : -2.4f;
                j.limits[1] = knee ? 2.4f : 0.1f;
                break;
            case fzgl::kFbIkUniversalJoint:
                for (int k = 0; k < 4; k += 2) {
                    j.limits[k] = -1.0f;
                    j.limits[k + 1] = 1.0f;
                }
                break;
            case fzgl::kFbIkBallJoint:
                for (int k = 0; k < 4; ++k) j.limits[k] = 1.4f;
                for (int k = 0; k < 5; ++k) {
                    j.limits[4 + k] = -0.8f;
                    j.limits[9 + k] = 0.8f;
                }
                break;
            default: break;
        }
    }
    s->params.maxLinearSpeed = -1.0f;
    s->params.maxAngularSpeed = -1.0f;
    s->params.rootDofWeight = 1.0f;
    s->params.rootTranslationWeights[0] = s->params.rootTranslationWeights[1] = s->params.rootTranslationWeights[2] =
        0.001f;
    s->params.restSpringGain = 0.5f;
    s->params.rootAnchor = Vector4{0, 0, 0, 0};
    s->params.rootChildFrame = Quaternion{0, 0, 0, 1};
}

// Per link: a mass from the bone's length, the centre halfway back to the parent joint,
// and the moments of a thin box along the bone.
inline void MakeSkeletonMasses(fzgl::FbIkLinkMass masses[kSkeletonLinks]) {
    for (int32_t i = 0; i < kSkeletonLinks; ++i) {
        const SkeletonBone& b = kSkeletonBones[i];
        const float length = i == 0 ? 10.0f : std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
        const float mass = 1.0f + length / 10.0f;
        masses[i].linkIndex = uint32_t(i);
        masses[i].mass = mass;
        masses[i].localCenterOfMass = i == 0 ? Vector4{0, 5, 0, 0} : Vector4{-0.5f * b.x, -0.5f * b.y, -0.5f * b.z, 0};
        const float side = 6.0f;
        masses[i].principalMoments =
            Vector4{mass * (2 * side * side) / 12, mass * (length * length + side * side) / 12,
                    mass * (length * length + side * side) / 12, 0};
    }
}

// Both legs as the game describes them (hip, knee, ankle, toe per leg), up y, forward z,
// for a skeleton whose bones are unrotated.
inline void MakeLegsDesc(fzgl::FbIkFootIkDesc* desc, const int32_t (&bones)[2][4]) {
    *desc = fzgl::FbIkFootIkDesc{};
    desc->up = Vector4{0, 1, 0, 0};
    desc->forward = Vector4{0, 0, 1, 0};
    for (int l = 0; l < 2; ++l) {
        fzgl::FbIkLimbDesc& d = desc->legs[l];
        d.forwardAxis = Vector4{0, 0, 1, 0};
        d.lateralAxis = Vector4{1, 0, 0, 0};
        d.referenceUp = Vector4{0, 1, 0, 0};
        d.pole = Vector4{-1, 0, 0, 0};
        d.kneeMinimum = -2.3561945f;
        d.kneeMaximum = -0.23561947f;
        d.hasKneeLimits = 1;
        for (int k = 0; k < 4; ++k) d.bones[k] = bones[l][k];
    }
}

inline void MakeSkeletonFeet(fzgl::FbIkFootIkDesc* desc) {
    const int32_t bones[2][4] = {{12, 13, 14, 18}, {15, 16, 17, 19}};
    MakeLegsDesc(desc, bones);
}

}  // namespace iktest
