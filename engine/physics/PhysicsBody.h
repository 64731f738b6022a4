#pragma once
// A rigid body: one collision shape and, for a dynamic body, its motion state kept in
// the centre-of-mass frame (the principal axes). The shape sits at the body origin,
// which a dynamic body derives from the centre of mass through a fixed offset.
#include <cstdint>

#include "engine/math/MathTypes.h"
#include "engine/physics/PhysGraphTypes.h"

namespace fzgl {

class CCollisionShape;
class CPhysScene;
class CPhysContactGraph;

struct alignas(16) S_PHYS_MOTION {
    Vector4 m_centreOfMass;
    Quaternion m_rotation;
    Quaternion m_inverseRotation;
    Vector4 m_linearImpulse;
    Vector4 m_angularImpulse;
    Vector4 m_angularMomentum;
    uint8_t m_accumulatorFlag;
    uint8_t m_reservedBytes[4];
    int32_t m_activeIndex;
    Vector4 m_bodyPosition;
    Quaternion m_bodyRotation;
    Quaternion m_inverseBodyRotation;
    float m_kineticEnergy;
    float m_previousKineticEnergy;
    uint8_t m_lowEnergySteps;
    uint8_t m_risingEnergySteps;
    Vector4 m_inertia;
    Vector4 m_inverseInertia;
    float m_mass;
    Vector4 m_ownInertia;
    float m_ownMass;
    float m_maxAngularSpeed;
    float m_angularDamping;
    float m_sleepEnergy;
    uint64_t m_reservedWords[2];
    float m_wakeThreshold;
    float m_reservedLimit;
    // Kept for the solver half: impact tracking, damping, velocity deltas and the
    // velocities saved around a solve.
    uint8_t m_impactTracking;
    float m_impact;
    float m_impactThreshold;
    float m_linearDampingCoefficient;
    float m_angularDampingCoefficient;
    Vector4 m_deltaLinearVelocity;
    Vector4 m_deltaAngularVelocity;
    Vector4 m_savedLinearVelocity;
    Vector4 m_savedAngularVelocity;
    // The position pass's result; the velocity pass writes the delta pair above.
    Vector4 m_positionDeltaLinear;
    Vector4 m_positionDeltaAngular;
    // Speed damping: above its threshold speed each term takes c x excess^2 (quadratic)
    // or c x excess (linear) off the speed; a coefficient of 0 or less is off.
    float m_dampQuadratic;
    float m_dampQuadraticSpeed;
    float m_dampLinear;
    float m_dampLinearSpeed;
};

struct alignas(16) S_PHYS_ENTITY_DESC {
    Vector4 position;
    Quaternion rotation;
    Vector4 centreOfMass;
    Quaternion principalRotation;
    Vector4 linearVelocity;
    Vector4 angularVelocity;
    Vector4 inertia;
    float mass;
    float friction;
    float restitution;
    int32_t kind;  // 0 dynamic, else static (2: static, no joints)
    CCollisionShape* shape;
    uint8_t localFrame;
};

inline constexpr int32_t kPhysBodyDynamic = 0;
inline constexpr int32_t kPhysBodyStaticNoJoints = 2;
inline constexpr uint16_t kPhysLevelUnset = 0x7FFF;

// Places a shape.
class CPhysObject {
public:
    explicit CPhysObject(uint32_t userValue) : m_userValue(userValue) {}
    virtual const Quaternion* GetInverseRotation() const { return &m_inverseRotation; }
    virtual void SetPosition(const Vector4& position);
    virtual void SetRotation(const Quaternion& rotation);
    virtual void SetPose(const Vector4& position, const Quaternion& rotation);
    virtual ~CPhysObject();

    CCollisionShape* GetShape() const { return m_shape; }

    Quaternion m_inverseRotation{0, 0, 0, 1};
    CCollisionShape* m_shape = nullptr;
    uint32_t m_userValue;
};

class CPhysEntity : public CPhysObject {
public:
    // The scene allocated the dynamic form (with room for the motion state right
    // behind) for a dynamic description, the static form otherwise.
    CPhysEntity(CPhysScene* scene, const S_PHYS_ENTITY_DESC& desc, S_PHYS_MOTION* motionStorage);
    ~CPhysEntity() override;

    const Quaternion* GetInverseRotation() const override;
    void SetPosition(const Vector4& position) override;
    void SetRotation(const Quaternion& rotation) override;
    void SetPose(const Vector4& position, const Quaternion& rotation) override;

    void AttachShape(CCollisionShape* shape);
    void SyncShapeFromMotion();
    void SetShapePose(const Vector4& position, const Quaternion& rotation, const Quaternion& inverseRotation);
    void SetShapeSize(const Vector4& size);

    // Contact points of this body's side against another body: 0 without a contact edge.
    uint32_t GetContactPoints(const CPhysEntity* other, Vector4* out) const;
    uint32_t GetContactPointCount(const CPhysEntity* other) const;

    void SetCategoryBit(uint32_t n);
    void SetCategoryBits(uint64_t value);
    void AddIgnoreBit(uint32_t n);
    void SetIgnoreBits(uint64_t value);
    uint64_t GetCategoryBits() const;
    uint64_t GetIgnoreBits() const;
    int32_t GetCategoryIndex() const;

    bool IsDynamic() const { return m_kind == kPhysBodyDynamic; }
    // Static, or moved by the game only.
    bool IsImmovable() const { return m_kind != kPhysBodyDynamic || m_kinematic != 0; }
    // Static and refusing joints: no joint may be made to it and its contacts make no rows.
    bool IsStaticWithoutJoints() const { return m_kind == kPhysBodyStaticNoJoints; }
    // The stack level of this step and of the step that last set the load capacities.
    uint16_t GetStackLevel() const { return m_stackLevel; }
    uint16_t GetPreviousStackLevel() const { return m_previousStackLevel; }
    uint16_t SavePreviousStackLevel() { return m_previousStackLevel = m_stackLevel; }
    void SetLoadCapacity(float capacity) { m_loadCapacity = capacity; }
    void SetLoad(float load) { m_load = load; }
    const Vector4& GetPosition() const;
    const Quaternion& GetRotation() const;
    S_PHYS_MOTION* GetMotion() const { return m_motion; }
    const Quaternion* GetMotionRotation() const { return m_motion ? &m_motion->m_rotation : nullptr; }
    const Quaternion* GetMotionInverseRotation() const { return m_motion ? &m_motion->m_inverseRotation : nullptr; }
    const Vector4& GetAngularVelocity() const { return m_angularVelocity; }
    int32_t GetActiveIndex() const { return m_motion ? m_motion->m_activeIndex : -2; }
    float GetMaxAngularSpeed() const;
    float GetAngularDamping() const;
    float GetSleepEnergy() const;
    static float GetWakeThreshold(const S_PHYS_MOTION* motion);
    Vector4 GetShapeCentre() const;
    Vector4 GetShapeHalfExtents() const;
    Matrix44 GetWorldInertia() const;
    bool IsRegistered() const { return m_graphNode != nullptr; }
    int32_t GetJointCount() const;
    bool HasRigidJoints() const;
    bool HasOtherJoints() const;
    bool IsSleeping() const;
    float GetTimeStep() const;
    float GetUnitScale() const;
    CPhysContactGraph* GetContactGraph() const;
    CPhysScene* GetScene() const { return m_scene; }

    // Pushing and velocities (static and kinematic bodies ignore the pushes).
    void AddForce(const Vector4& force);
    void AddTorque(const Vector4& torque);
    void AddForceAtPoint(const Vector4& force, const Vector4& point);
    void AddImpulse(const Vector4& impulse);
    void AddImpulseAtPoint(const Vector4& impulse, const Vector4& point);
    void SetLinearVelocity(const Vector4& v);
    void SetLinearVelocityQuiet(const Vector4& v) { m_linearVelocity = v; }
    void SetAngularVelocity(const Vector4& w);
    void AddAngularVelocity(const Vector4& dw);
    void ClearAccumulators();

    // Integration, for dynamic bodies (the solver's per-body tail).
    void Integrate(float dt);
    void DampAndClamp();
    void UpdateEnergy();
    void DeriveBodyPose();
    void UpdateAngularMomentum();
    void ComputeKineticEnergy(const Vector4& linearVelocity, const Vector4& angularVelocity);
    static void CopyMotion(const CPhysEntity* from, CPhysEntity* to);
    void SetCentreOfMassPosition(const Vector4& position);
    void SetMotionPose(const Vector4& position, const Quaternion& rotation, bool sync);
    void RefreshInverseInertia();
    void SetKinematic(uint8_t on);
    void SetClusterAnchored(uint8_t value);
    // Membership of a rigid cluster's composite body, and back to the body's own
    // mass properties at its current place and motion.
    void JoinComposite(float mass, const Vector4& centre, const Quaternion& rotation, const Vector4& moments,
                       const Vector4& linearVelocity, const Vector4& angularMomentum, const Vector4& linearImpulse,
                       const Vector4& angularImpulse);
    void LeaveComposite();
    void SetActiveIndex(int32_t value) {
        if (m_motion) m_motion->m_activeIndex = value;
    }

    // Wakes what a pose or velocity change may set moving.
    void WakeAfterChange();
    void WakeTouchingGroups();

    Vector4 m_linearVelocity{};
    Vector4 m_angularVelocity{};
    Vector4 m_localPosition{};
    Quaternion m_localRotation{0, 0, 0, 1};
    Vector4 m_ownLocalPosition{};
    Quaternion m_ownLocalRotation{0, 0, 0, 1};
    Quaternion m_ownInverseLocalRotation{0, 0, 0, 1};
    float m_friction = 0.0f;
    float m_restitution = 0.0f;
    float m_size = 0.0f;
    int32_t m_kind = 0;
    uint32_t m_id = 0;
    uint32_t m_ragdollPartValue = 0;
    int32_t m_solverSlot = -1;
    uint16_t m_reservedWord = 0;
    uint16_t m_stackLevel = kPhysLevelUnset;
    uint16_t m_loadLevel = kPhysLevelUnset;
    uint16_t m_previousStackLevel = kPhysLevelUnset;
    S_PHYS_GRAPH_NODE* m_graphNode = nullptr;
    CPhysScene* m_scene;
    S_PHYS_MOTION* m_motion = nullptr;
    PhysCell* m_listNode = nullptr;
    void* m_ragdoll = nullptr;
    int32_t m_ragdollPartIndex = -1;
    uint8_t m_kinematic = 0;
    uint8_t m_poseDirty = 0;
    uint8_t m_clusterMember = 0;
    uint8_t m_clusterAnchored = 0;
    uint8_t m_contactFlag0 = 0;
    uint8_t m_contactFlag1 = 1;
    float m_loadCapacity = 1e20f;
    float m_load = 0.0f;
    uint8_t m_overloaded = 0;
    // Kept for the solver half.
    uint8_t m_notSimulated = 0;
    uint8_t m_excluded = 0;
    uint8_t m_woken = 0;
    uint32_t m_collisionMask = 0;  // self-collision bits within a joint group
    int32_t m_globalIndex = -1;
    uint32_t m_contactCount = 0;
};

// The dynamic form: the motion state lives inside the body's own block.
struct CPhysDynamicEntityBlock {
    alignas(16) unsigned char entity[sizeof(CPhysEntity)];
    S_PHYS_MOTION motion;
};

// Process-wide defaults of every body whose own limit is unset.
extern float g_defaultMaxAngularSpeed;
extern float g_defaultAngularDamping;
extern float g_minAngularSpeed;
extern float g_defaultSleepEnergy;
extern float g_defaultWakeThreshold;
extern float g_maxLinearSpeed;
inline float GetMinAngularSpeed() { return g_minAngularSpeed; }
inline float GetMaxLinearSpeed() { return g_maxLinearSpeed; }

// Makes 1 << n the shape's whole listener mask.
void SetShapeListenerBit(CCollisionShape* shape, uint32_t n);

}  // namespace fzgl
