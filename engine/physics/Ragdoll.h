#pragma once
// A ragdoll: one dynamic body per part, each bound to a bone of a pose and joined to the
// nearest part above it (the root part to a static anchor of its own). It turns poses
// into bodies and bodies back into poses, and answers mass-weighted queries.
#include <cstdint>

#include "engine/math/MathTypes.h"
#include "engine/physics/PhysFamily.h"
#include "engine/physics/PhysGraphTypes.h"

namespace fzgl {

class CPhysEntity;
class CPhysJointConstraint;
class CPhysScene;
class CPose;
class IMemoryAllocator;

inline constexpr uint32_t kRagdollShapeBox = 0;
inline constexpr uint32_t kRagdollShapeSphere = 1;
inline constexpr uint32_t kRagdollShapeAxis = 2;  // capsule along Y: radius size.x / 2, core length size.y

inline constexpr uint32_t kRagdollJointHinge = 0;
inline constexpr uint32_t kRagdollJointUniversal = 1;
inline constexpr uint32_t kRagdollJointBall = 2;
inline constexpr uint32_t kRagdollJointFree = 3;
inline constexpr uint32_t kRagdollJointNone = 4;
inline constexpr uint32_t kRagdollNoPart = 0xFFFFFFFFu;

// The caller's description of one part.
struct alignas(16) S_PHYS_RAGDOLL_PART {
    uint32_t shapeKind;
    float size[3];
    Vector4 offset;  // body centre from the bone, bone space (scaled by the bone's scale)
    Quaternion rotation;  // body relative to the bone
    float mass;
    float friction;
    float restitution;
    Vector4 inertia;  // principal moments
    uint32_t userTag;
    uint32_t jointKind;
    Quaternion jointFrame;  // relative to the bone
    // Hinge: lower, upper, friction, linear erp, limit erp, two stored values.
    // Universal: angle 1 lower, upper, angle 2 lower, upper, friction, linear erp, limit
    // erp, two stored values. Ball: swing +z, -z, -y, +y, twist minima (5), maxima (5).
    float jointValue[14];
    uint8_t twistTable;
    float swingFriction;
    float twistFriction;
    float linearErp;
    float swingErp;
    float twistErp;
    float stored[2];
};

class CPhysRagdoll final : public IPhysFamily {
public:
    // An empty ragdoll from the allocator; null when it refuses.
    static CPhysRagdoll* Create(IMemoryAllocator* allocator);
    void DestroyFamily() override;

    // Parts, bodies, anchor and joints in the owning scene; placement maps pose space to
    // scene space. Refuses (false, nothing left) a bone past the pose, two parts on one
    // bone, an unknown shape kind, or any allocation or creation the scene refuses. The
    // caller's record 0 is rewritten to a free joint with an identity frame.
    bool Build(int32_t partCount, const uint32_t* bones, const CPose* pose, S_PHYS_RAGDOLL_PART* parts,
               const Matrix44& placement);
    void Teardown();

    void SetPose(const CPose* pose, const Matrix44& placement);
    void GetPose(const Matrix44& placement, CPose* out);
    // Placement maps scene space to pose space here.
    void GetPoseFromParents(const Matrix44& placement, CPose* out, bool copyUnbodiedBones);
    // The velocity that takes each body from pose 0 to pose 1 in dt (nothing for dt <= 0).
    void SetVelocitiesFromPoses(const CPose* pose0, const CPose* pose1, const Matrix44& placement0,
                                const Matrix44& placement1, float dt);
    void SetVelocitiesFromPoseRows(const CPose* pose0, const CPose* pose1, const Matrix44& placement0,
                                   const Matrix44& placement1, float dt);
    // Per-part velocities in pose space; either array null sets every velocity to zero.
    void SetPoseAndVelocities(const Matrix44& placement, const CPose* pose, const Vector4* linear,
                              const Vector4* angular);
    // Bones without a part take the reference pose's local transform.
    void CopyUnbodiedBones(CPose* pose);
    bool TestFlag() const { return false; }

    // Queries.
    void GetCenterOfMass(Vector4* out) const;
    void GetPoseCenterOfMass(const CPose* pose, const Matrix44& placement, Vector4* out);
    void GetLinearMomentum(Vector4* out) const;
    void GetAngularMomentum(Vector4* out) const;
    void ComputeMomentumFromPoses(const CPose* pose0, const CPose* pose1, const Matrix44& placement0,
                                  const Matrix44& placement1, float dt, Vector4* outLinear, Vector4* outAngular);
    // Convex hull in the XZ plane of the contact points between the parts and `ground`,
    // written to `out` (which also collects them, at most maxCount).
    int32_t GetSupportPolygon(const CPhysEntity* ground, Vector4* out, int32_t maxCount) const;

    uint32_t GetParentPartIndex(int32_t part) const;
    bool ContainsBody(const CPhysEntity* body) const;
    int32_t GetPartCount() const { return m_partCount; }
    CPhysEntity* GetBody(int32_t part) const { return m_bodies[part]; }
    CPhysEntity* GetAnchor() const { return m_anchor; }
    CPhysJointConstraint* GetJoint(int32_t part) const { return m_joints[part]; }
    uint32_t GetBoneIndex(int32_t part) const { return m_boneOfPart[part]; }
    const Vector4* GetPartOffset(int32_t part) const { return &m_offsets[part]; }
    CPhysScene* GetScene() const { return m_scene; }
    // The part's weight: its mass when it is simulated, 1e20 when static or kinematic.
    static float PartMass(const CPhysEntity* body);

    IMemoryAllocator* m_allocator = nullptr;
    void* m_partBlock = nullptr;
    CPhysScene* m_scene = nullptr;
    PhysCell* m_sceneNode = nullptr;
    int32_t m_partCount = 0;
    uint32_t m_boneCount = 0;
    uint32_t* m_boneOfPart = nullptr;
    int32_t* m_partOfBone = nullptr;
    CPhysEntity* m_anchor = nullptr;
    CPhysEntity** m_bodies = nullptr;
    CPhysJointConstraint** m_joints = nullptr;
    Vector4* m_offsets = nullptr;
    CPose* m_reference = nullptr;
    CPose* m_workA = nullptr;
    CPose* m_workB = nullptr;

private:
    explicit CPhysRagdoll(IMemoryAllocator* allocator) : m_allocator(allocator) {}
    ~CPhysRagdoll();
    bool CreatePartBody(int32_t i, const S_PHYS_RAGDOLL_PART& part, const Matrix44& placement);
    bool CreateAnchor();
    bool CreateJoint(int32_t i, const S_PHYS_RAGDOLL_PART& part, const Matrix44& placement);
    // Nearest part above bone's parent; -1 at the root.
    int32_t FindParentPart(uint32_t bone) const;
    void WriteBoneTransform(CPose* out, uint32_t bone, const Transform& t);
    // Angular and linear velocity of part i between the two work poses.
    void PartVelocityBetween(int32_t i, const Quaternion& q0, const Quaternion& q1, const Matrix44& placement0,
                             const Matrix44& placement1, float rate, Vector4* angular, Vector4* linear);
};

// The scene's ragdoll: made from the scene's physics allocator and linked into its family
// list; null when either fails.
CPhysRagdoll* CreateRagdoll(CPhysScene* scene);
// Unlinks the ragdoll from its scene, tears it down and frees it.
void DestroyRagdoll(CPhysRagdoll* ragdoll);

// Helpers the ragdoll and its driver share.
// Axis and angle (in [0, pi] once the caller takes the short way) of a rotation.
void RagdollAxisAngle(const Quaternion& d, Vector4* axis, float* angle);
// The part's body centre for bone transform t, placed by the matrix (w 0).
Vector4 RagdollPartCentre(const Transform& t, const Vector4& offset, const Matrix44& placement);
Quaternion RagdollPlacementRotation(const Matrix44& placement);
// Reorders the points so the first n (the answer) are their convex hull in the XZ plane,
// from the first point of smallest x, turning from +Z towards +X.
int32_t RagdollHullXZ(Vector4* points, int32_t count);

}  // namespace fzgl
