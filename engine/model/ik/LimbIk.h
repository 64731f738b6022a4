#pragma once
// Limb chains: per-leg records set up from a description and the pose, and the chain
// solver the foot placement uses (an aim step, the analytic two-bone solution for three
// joints, coordinate descent otherwise, blending with the animation, forward kinematics).
#include <cstdint>

#include "engine/math/MathTypes.h"

namespace fzgl {

class CPose;

struct FbIkLimbDesc {
    Vector4 forwardAxis;  // in the ankle bone's frame; all near zero: none
    Vector4 lateralAxis;
    Vector4 referenceUp;
    Vector4 pole;  // normal of the knee's bending plane, in the knee bone's frame
    float kneeMinimum;
    float kneeMaximum;
    uint8_t hasKneeLimits;
    int32_t bones[4];  // hip, knee, ankle, toe
};

struct FbIkChainJoint {
    int32_t bone;
    float weight;
    float minimumAngle;
    float maximumAngle;
    uint8_t hasLimits;
    uint8_t flipAxis;
    alignas(16) Vector4 hingeAxis;
    Vector4 referenceDirection;
    Vector4 nextOffset;
};

struct FbIkLimb {
    Vector4 forwardAxis;
    Vector4 lateralAxis;
    Vector4 referenceUp;
    Transform solved[3];
    Vector4 ankleTarget;
    Vector4 pole;
    float weight;
    int32_t descentIterations;
    float descentTolerance;
    FbIkChainJoint chain[3];
    int32_t bones[4];
};

struct FbIkChainParams {
    Vector4 target;
    Vector4 pole;
    float weight;  // 0 keeps the animation, 1 the solution
    int32_t descentIterations;
    float descentTolerance;
};

// Chains longer than this need the caller's output array.
constexpr int32_t kFbIkChainMaxJoints = 64;

// False (nothing set up) for a bone outside the pose.
bool LimbIkSetup(FbIkLimb* leg, CPose* pose, const FbIkLimbDesc& desc);
void BuildChainFrames(CPose* pose, const Vector4& worldPole, FbIkChainJoint* records, int32_t count);
void ComputeChainJointFrame(FbIkChainJoint* record, CPose* pose, const Vector4& pole, bool isFirst, int32_t bone,
                            int32_t parent, int32_t next);
// False, with the pose unchanged, when the foot's forward axis lines up with its lateral one.
bool SolveLeg(FbIkLimb* leg, const Vector4& toeTarget, const Vector4& groundNormal, float weight, CPose* pose);
// False for fewer than two joints, or more than kFbIkChainMaxJoints without an output array.
bool SolveChain(const FbIkChainParams& params, FbIkChainJoint* records, int32_t count, CPose* pose, Transform* out);
void AimChain(const FbIkChainParams& params, const FbIkChainJoint* records, int32_t count, Transform* t);
void SolveTwoBone(const FbIkChainParams& params, const FbIkChainJoint* records, Transform* t);
void SolveChainCcd(const FbIkChainParams& params, const FbIkChainJoint* records, int32_t count,
                   const Quaternion& parentRotation, Transform* t);
bool HingeStep(const FbIkChainJoint& record, const Vector4& from, const Vector4& to, const Vector4& next,
               const Quaternion& parentRotation, const Quaternion& jointRotation, bool isFirst, Quaternion* out);

// A range with low > high runs across +-pi. Outside: the nearer end (a tie takes high), true.
bool ClampAngleToRange(float* angle, float low, float high);
float WrapAngle(float angle);
// The rotation about axis taking c to d as seen in the plane of a and b; false when either
// is too short in the plane or they point the same or opposite ways.
bool PlanarRotation(const Vector4& a, const Vector4& b, const Vector4& axis, const Vector4& c, const Vector4& d,
                    Quaternion* out);
// x = x / y on (real, imaginary) pairs; not-a-number parts for a zero or invalid divisor.
void ComplexDivide(float* x, const float* y);

}  // namespace fzgl
