#pragma once
// Steers a built ragdoll towards an animated target pose while it stays simulated: per
// part a commanded angular velocity relative to its parent part (current velocity, plus
// part of the gap to the target's own velocity, plus a drift correction towards the
// previous target), handed to the joints' motors or set on the bodies directly.
#include <cstdint>

#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"

namespace fzgl {

class CPhysRagdoll;
class CPose;
class IMemoryAllocator;

struct alignas(16) S_RAGDOLL_DRIVER_PART {
    Quaternion targetRelativeRotation;  // bone relative to the parent part's bone, last target
    Vector4 targetRelativeAngularVelocity;
    Vector4 commandRelativeAngularVelocity;  // pose space
    Vector4 commandAngularVelocity;          // pose space
    Vector4 commandLinearVelocity;           // part centre, pose space
};
static_assert(sizeof(S_RAGDOLL_DRIVER_PART) == 80);

inline constexpr int32_t kRagdollDriveMotors = 0;
inline constexpr int32_t kRagdollDriveVelocities = 1;

class CPhysRagdollDriver final : public CResource {
public:
    // One reference, or null when the allocator refuses.
    static CPhysRagdollDriver* Create(IMemoryAllocator* allocator);
    void Destroy() override;

    // Binds the ragdoll and takes the pose as the starting target. False when part 0 is
    // not the root above every other part, or the per-part block cannot be had; the
    // block is (re)allocated when asked, when there is none or the part count changed.
    bool Initialize(CPhysRagdoll* ragdoll, const Matrix44& placement, const CPose* target, bool allocate);
    // Mode 0 drives the joints' motors, any other sets the body velocities. Outputs the
    // commanded motion's momenta in scene space; zeros (and nothing done) without a good
    // Initialize for this ragdoll.
    void Drive(CPhysRagdoll* ragdoll, const Matrix44& placement, const CPose* target, int32_t mode,
               Vector4* linearMomentum, Vector4* angularMomentum);

    const S_RAGDOLL_DRIVER_PART& GetPart(int32_t i) const { return m_parts[i]; }

    IMemoryAllocator* m_allocator;
    CPhysRagdoll* m_ragdoll = nullptr;
    Quaternion m_inversePlacementRotation{0, 0, 0, 1};
    Quaternion m_placementRotation{0, 0, 0, 1};
    Matrix44 m_inversePlacement{};
    Matrix44 m_placement{};
    S_RAGDOLL_DRIVER_PART* m_parts = nullptr;
    int32_t m_partCount = 0;
    uint8_t m_ready = 0;
    Quaternion m_rootTargetRotation{0, 0, 0, 1};
    Vector4 m_rootTargetCentre{};
    Vector4 m_rootTargetAngularVelocity{};
    Vector4 m_rootTargetLinearVelocity{};
    Vector4 m_rootBoneCommand{};
    float m_inverseStep = 60.0f;
    float m_driftGain = 0.05f;
    float m_velocityGain = 0.4472136f;
    float m_maxDriftLinearSpeed = 1000.0f;
    float m_maxDriftAngularSpeed = 31.415928f;

private:
    explicit CPhysRagdollDriver(IMemoryAllocator* allocator) : m_allocator(allocator) {}
    ~CPhysRagdollDriver() override;
    void SetPlacement(const Matrix44& placement);
    // Every part above part 0 walks up to it; part 0 has no part above it.
    static bool IsRootedAtPartZero(const CPhysRagdoll* ragdoll);
};

}  // namespace fzgl
