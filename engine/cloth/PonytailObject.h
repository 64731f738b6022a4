#pragma once
// Hair chains: a ponytail, braid or ribbon hanging from one bone as n rigid segments of
// elliptical cross-section. Angular springs pull each segment towards its rest bend,
// gravity, the root's motion and gusty wind push the ends, a tridiagonal solve holds
// every length, the body's shapes push the chain out, and each segment's matrix becomes
// the draw matrix of its bone. The free end may be pinned to a second bone.
#include "engine/cloth/ClothBaseObject.h"
#include "engine/cloth/ClothRootMotion.h"

#include <cstdint>

namespace fzgl {

struct S_CLOTH_COLLISION_SHAPE;
struct S_CLOTH_CONTACT;
struct S_CLOTH_TRIDIAGONAL_ROW;
struct S_MODEL_JOINT;

// One entry of a chain's joint list: the bone, its rest length and cross-section.
struct S_PONYTAIL_JOINT_PARAM {
    std::uint32_t bone;
    std::uint8_t unused4[12];
    float restLength;
    float semiAxisA;
    float semiAxisB;
    float extra;
};
static_assert(sizeof(S_PONYTAIL_JOINT_PARAM) == 32);

// One record of the model data's hair-chain table (its references resolved).
struct S_PONYTAIL_PARAM {
    std::uint32_t rootBone;
    std::int32_t tipBone; // -1: a free end
    std::uint32_t jointCount;
    std::uint32_t collisionGroupCount;
    float gravityScale;
    float drag;
    float rootSphereRadius;
    float twistStiffness;
    float swingStiffnessY;
    float swingStiffnessZ;
    float stretchLimit;
    float friction;
    float stepRate;
    std::uint8_t stepMultiplier;
    std::uint8_t keepRestBend;
    std::uint8_t unused54;
    std::uint8_t rootSphereMask; // +Y, -Y, -Z, +Z of the first segment
    float settleTime;
    float settleStep;
    float turbulence;
    float turbulenceScale;
    std::uint8_t unused72[8];
    const S_PONYTAIL_JOINT_PARAM* joints;
    const std::int32_t* collisionGroups;
};
static_assert(sizeof(S_PONYTAIL_PARAM) == 96 && __builtin_offsetof(S_PONYTAIL_PARAM, stepMultiplier) == 52 &&
              __builtin_offsetof(S_PONYTAIL_PARAM, settleTime) == 56 &&
              __builtin_offsetof(S_PONYTAIL_PARAM, joints) == 80);

// A segment in the root bone's space: rows 0-2 its axes (X from start to end), row 3
// its start. Row 3 of the inverse parks the predicted end during the collision pass.
struct alignas(16) S_PONYTAIL_JOINT {
    Matrix44 matrix;
    Matrix44 inverse;
    Vector4 velocity; // of the end point
    float restLength;
    float semiAxisA; // along Z
    float semiAxisB; // along Y
    float currentLength;
    float stiffness[4]; // twist, Y, Z, 1
    float damping[4];
    float dampingRate[3];
    float twistDrag;
    float twistRate;
    float invMass;
    float invInertia;
    std::uint32_t bone;
};
static_assert(sizeof(S_PONYTAIL_JOINT) == 224);

struct alignas(16) S_PONYTAIL_SPHERE {
    Vector4 centre;
    std::uint32_t segment; // always 0
    float stiffness;
    float damping;
    float radius;
};
static_assert(sizeof(S_PONYTAIL_SPHERE) == 32);

struct alignas(16) S_PONYTAIL_FORCE {
    Vector4 force;
    float twist;
    float unused[3];
};
static_assert(sizeof(S_PONYTAIL_FORCE) == 32);

// The record's bind transform of a bone through draw group g's bone map, or null when
// the bone is not mapped there.
const S_MODEL_JOINT* ChainBindTransform(const CModelData& model, std::uint32_t drawGroup, std::uint32_t bone);
Matrix44 ChainBindMatrix(const S_MODEL_JOINT& joint);

// Rest pose from the skeleton (both chain kinds share the pose, cross-section and mass).
void InitPonytailJoints(S_PONYTAIL_JOINT* joints, const S_PONYTAIL_PARAM& param, const CModelData& model,
                        float dragScale, std::uint32_t drawGroup);

// Whether a record is safe to build and step on this model: at least one segment (two
// for the Verlet kind), every segment bone and the tip bone mapped in draw group 0,
// finite positive rates and limits, a settle that ends, collision groups in the table.
bool ValidatePonytailParam(const S_PONYTAIL_PARAM& param, const CModelData& model, bool verlet = false);

// One sub-step's mechanics.
void AddPonytailExternalForces(std::uint32_t n, S_PONYTAIL_FORCE* forces, const S_CLOTH_ROOT_MOTION& motion,
                               const S_PONYTAIL_JOINT* segments, float drag, float turbulence, float turbulenceScale,
                               const Matrix44& rootMatrix, float time);
void AddRootSphereForces(S_PONYTAIL_FORCE* forces, std::uint32_t sphereCount, const S_PONYTAIL_SPHERE* spheres,
                         const S_PONYTAIL_JOINT* segments);
float ComputeJointSpringTorque(const S_PONYTAIL_JOINT& segment, Vector4* torque, const Matrix44& deviation,
                               const Vector4& relativeVelocity, float relativeTwist, float h);
void AddJointSpringForces(std::uint32_t n, S_PONYTAIL_FORCE* forces, const S_PONYTAIL_JOINT* segments, float h,
                          const Matrix44& restInverse0, const Matrix44* restBends);
void AddTipSpringForces(std::uint32_t n, S_PONYTAIL_FORCE* forces, const S_PONYTAIL_JOINT* segments, float h,
                        const Matrix44& tipTarget);
void IntegratePonytailVelocities(std::uint32_t n, const S_PONYTAIL_FORCE* forces, S_PONYTAIL_JOINT* segments, float h,
                                 bool pinned);
void SolvePonytailLengths(std::uint32_t n, S_PONYTAIL_JOINT* segments, float h, S_CLOTH_TRIDIAGONAL_ROW* rows,
                          bool pinned, Vector4* directions);
void ProjectPonytailVelocities(std::uint32_t n, S_PONYTAIL_JOINT* segments, S_CLOTH_TRIDIAGONAL_ROW* rows, bool pinned);
void RecoverPonytailStretch(std::uint32_t n, S_PONYTAIL_JOINT* segments, float h, const Vector4& end);
void MovePonytailJoint(S_PONYTAIL_JOINT* segment, Vector4* point, float h, float limit);
void AimPonytailJoint(S_PONYTAIL_JOINT* segment, const Vector4& target);
void AimPonytailJointWithVelocity(S_PONYTAIL_JOINT* segment, const Vector4& target, float t);
void OrthonormalisePonytailJoints(std::uint32_t n, S_PONYTAIL_JOINT* segments);
// The segment's end point: start + current length along its axis.
Vector4 PonytailJointEnd(const S_PONYTAIL_JOINT& segment);

// The collision pass: the swept test of a sub-step and the restart's push-out.
void CollidePonytail(std::uint32_t n, S_PONYTAIL_JOINT* segments, std::uint32_t shapeCount, S_CLOTH_CONTACT* contacts,
                     S_CLOTH_COLLISION_SHAPE* shapes, float h, float friction, Vector4* end, bool pinned);
void PushPonytailOutOfShapes(std::uint32_t n, S_PONYTAIL_JOINT* segments, std::uint32_t shapeCount,
                             S_CLOTH_COLLISION_SHAPE* shapes, bool pinned);

// The tip bone's world matrix from a snapshot (false when the snapshot does not map it).
bool ChainSnapshotBone(const S_CLOTH_FRAME_SNAPSHOT& snapshot, std::uint32_t bone, Matrix44* out);
// Writes matrix x root into the draw matrix of `bone`: through the snapshot's own bone
// map, or into the model object's posed joints. Base-model bones (bit 31) are skipped.
void WriteChainJoint(const S_CLOTH_FRAME_SNAPSHOT* snapshot, CModelObject* modelObject, std::uint32_t bone,
                     const Matrix44& matrix, const Matrix44& root);

class CPonytailObject final : public CClothBaseObject {
public:
    static constexpr std::uint32_t kMaxSettleSteps = 600;
    static constexpr std::uint32_t kMaxSubsteps = 256;
    static constexpr std::uint32_t kMaxJoints = 256;

    // Null for a record that fails validation or a block that cannot be had.
    static CPonytailObject* Create(CClothObjectSet* set, const S_PONYTAIL_PARAM* param, CModelData* modelData,
                                   CModelObject* modelObject, CModelData* baseModelData,
                                   std::uint32_t extraCollisionCapacity, bool doubleBuffered);
    void Destroy() override;
    void RefreshBoneMapMask() override;

    void Update(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    void StopMotion(const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    void Restart(const S_CLOTH_FRAME_SNAPSHOT* snapshot, std::uint8_t reset);
    void Simulate(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    void FollowTip(float t, const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    void CheckTipAcceleration(const Vector4& a);
    // The set's write-back after Update.
    void WriteJointsToModel(const S_CLOTH_FRAME_SNAPSHOT* snapshot) const;
    // One sub-step (stretch check, forces, integration, solves, collision, moves).
    void Substep(float h, Vector4* end, bool pinned, const Matrix44& tipTarget, const S_CLOTH_ROOT_MOTION& motion,
                 S_PONYTAIL_FORCE* forces, S_CLOTH_TRIDIAGONAL_ROW* rows, S_CLOTH_CONTACT* contacts,
                 S_CLOTH_COLLISION_SHAPE* shapes, std::uint32_t shapeCount);

    const S_PONYTAIL_PARAM& GetParam() const { return *m_param; }
    std::uint32_t GetJointCount() const { return m_param->jointCount; }
    S_PONYTAIL_JOINT* GetJoints() const { return m_joints; }
    const S_PONYTAIL_SPHERE* GetSpheres() const { return m_spheres; }
    std::uint32_t GetSphereCount() const { return m_sphereCount; }
    const Matrix44* GetRestBends() const { return m_restBends; }
    const Matrix44* GetTipOffset() const { return m_tipOffset; }
    bool HasTip() const { return m_param->tipBone != -1; }
    bool HasMovingTip() const { return HasTip() && static_cast<std::uint32_t>(m_param->tipBone) != m_rootBone; }
    float GetCarry() const { return m_carry; }
    float GetStepsPerSecond() const { return m_stepsPerSecond; }
    std::uint32_t GetSimulateCalls() const { return m_simulateCalls; }
    void SetSimulationMode(std::int32_t mode) { m_simulationMode = mode; }

    float m_stepsPerSecond = 0;
    float m_carry = 0;
    float m_settleTime = 0, m_settleStep = 0;
    float m_drag = 0;
    float m_friction = 0;
    std::uint32_t m_sphereCount = 0;
    const S_PONYTAIL_PARAM* m_param = nullptr;
    S_PONYTAIL_JOINT* m_joints = nullptr;
    S_PONYTAIL_SPHERE* m_spheres = nullptr;
    Matrix44* m_restBends = nullptr;
    Matrix44* m_tipOffset = nullptr;
    float m_stretchLimit = 0;
    Matrix44 m_restInverse0;
    float m_time = 0;
    float m_turbulence = 0, m_turbulenceScale = 0;
    std::uint32_t m_simulateCalls = 0; // counted for the settle tests

private:
    CPonytailObject(std::uint64_t blockSize, std::uint64_t headerSize, CClothObjectSet* set, CModelData* modelData,
                    CModelObject* modelObject, const S_PONYTAIL_PARAM* param, CModelData* baseModelData,
                    bool doubleBuffered);
    ~CPonytailObject() override = default;
    bool TipMatrix(const S_CLOTH_FRAME_SNAPSHOT* snapshot, Matrix44* out) const;
    Vector4 TipTarget(const S_CLOTH_FRAME_SNAPSHOT* snapshot) const;
    void RebuildFromSkeleton();
    bool m_settling = false;
    friend struct SClothKindMaker;
    bool m_reserved = false;
};

} // namespace fzgl
