#pragma once
// Constraints between two bodies: the contact constraint and the six joint kinds. The
// scene's pools hold them; the rows the solver asks of them are added with the solver.
#include <cstdint>

#include "engine/math/MathTypes.h"
#include "engine/physics/PhysGraphTypes.h"

namespace fzgl {

class CPhysEntity;
class CPhysLcp;
struct S_JOINT_FRAMES;

inline constexpr uint32_t kPhysFreeJoint = 0;
inline constexpr uint32_t kPhysRigidJoint = 1;
inline constexpr uint32_t kPhysFixedJoint = 2;
inline constexpr uint32_t kPhysHingeJoint = 3;
inline constexpr uint32_t kPhysUniversalJoint = 4;
inline constexpr uint32_t kPhysBallJoint = 5;
inline constexpr uint32_t kPhysContact = 6;

// Common head of every joint description.
struct alignas(16) S_PHYS_JOINT_DESC {
    CPhysEntity* bodyA;
    CPhysEntity* bodyB;
    uint8_t breakable;
    Vector4 anchor;  // world space
    Quaternion frameA;
    Quaternion frameB;
};

struct alignas(16) S_PHYS_BALL_JOINT_DESC {
    S_PHYS_JOINT_DESC head;
    float swingNegZ, swingPosY;
    float twistMin[5], twistMax[5];
    uint8_t twistTable;
    float swingPosZ, swingNegY;
    float linearErp, swingErp, twistErp;
    float stored[2];
};

struct alignas(16) S_PHYS_BALL_JOINT_SHORT_DESC {
    S_PHYS_JOINT_DESC head;
    float swingZ, swingY;
    float twistMin[5], twistMax[5];
    uint8_t twistTable;
};

struct alignas(16) S_PHYS_HINGE_JOINT_DESC {
    S_PHYS_JOINT_DESC head;
    float lower, upper, linearErp, limitErp;
    float stored[2];
};

struct alignas(16) S_PHYS_HINGE_JOINT_SHORT_DESC {
    S_PHYS_JOINT_DESC head;
    float lower, upper;
};

struct alignas(16) S_PHYS_UNIVERSAL_JOINT_DESC {
    S_PHYS_JOINT_DESC head;
    float angle1Lower, angle1Upper, angle2Lower, angle2Upper, linearErp, limitErp;
    float stored[2];
};

struct alignas(16) S_PHYS_FIXED_JOINT_DESC {
    S_PHYS_JOINT_DESC head;
    float stored[2];
};

// One contact point as the contact code hands it over.
struct alignas(16) S_PHYS_CONTACT_DESC {
    Vector4 pointA;
    Vector4 pointB;
    Vector4 normal;
    uint64_t featureKey1;
    uint64_t featureKey2;
};

class CPhysConstraint {
public:
    CPhysConstraint(uint32_t kind, CPhysEntity* bodyA, CPhysEntity* bodyB);
    virtual ~CPhysConstraint() = default;
    // The solver's write of what it last applied through the constraint.
    virtual void StoreAppliedForce(const float* force, const float* torque);
    virtual bool IsJoint() const = 0;
    // Keeps the impulses of the constraint's `count` rows as the next build's warm
    // start; the entries past the count become 0.
    virtual void SetImpulses(const float* impulses, int32_t count);
    // Writes the rows at the solver's row base and answers how many.
    virtual int32_t BuildRows(CPhysLcp* solver);

    uint32_t GetKind() const { return m_kind; }

    alignas(16) Vector4 m_localAnchorA{};
    Vector4 m_localAnchorB{};
    uint32_t m_kind;
    float m_storedImpulse[6] = {};
    CPhysEntity* m_bodyA;
    CPhysEntity* m_bodyB;
    S_PHYS_GRAPH_EDGE* m_graphLink = nullptr;
    int32_t m_bodyIndexA = -1;
    int32_t m_bodyIndexB = -1;
    PhysCell* m_listNode = nullptr;
    uint8_t m_breakable = 0;
    float m_appliedForce[3] = {};
    float m_appliedTorque[3] = {};
    float m_forceLimit = 1e20f;
    float m_torqueLimit = 1e20f;
};

class CPhysJointConstraint : public CPhysConstraint {
public:
    CPhysJointConstraint(uint32_t kind, const S_PHYS_JOINT_DESC& head);
    bool IsJoint() const override { return true; }
    // Over either limit while breakable.
    bool IsOverLimit() const;
    void GetAppliedMagnitudes(float* force, float* torque) const;

    Quaternion m_frameA{0, 0, 0, 1};
    Quaternion m_frameB{0, 0, 0, 1};
    float m_frictionScale = 1.0f;  // on every friction torque of the rows
};

// A joint whose rotational rows can be driven at a target relative angular velocity
// (radians per second about the rows' axes) with at most m_driveMaxTorque.
class CPhysActuatorJoint : public CPhysJointConstraint {
public:
    using CPhysJointConstraint::CPhysJointConstraint;
    float m_driveVelocity[3] = {};
    float m_driveVelocityPad = 0.0f;
    float m_driveMaxTorque = 0.0f;
    uint8_t m_driveEnabled = 0;
};

class CPhysFreeJoint final : public CPhysActuatorJoint {
public:
    explicit CPhysFreeJoint(const S_PHYS_JOINT_DESC& desc) : CPhysActuatorJoint(kPhysFreeJoint, desc) {}
    int32_t BuildRows(CPhysLcp* solver) override;
    float m_linearDriveVelocity[3] = {};  // along frame A's axes
    float m_linearDrivePad = 0.0f;
    float m_linearDriveLimit = 0.0f;
};

class CPhysRigidJoint final : public CPhysJointConstraint {
public:
    explicit CPhysRigidJoint(const S_PHYS_JOINT_DESC& desc) : CPhysJointConstraint(kPhysRigidJoint, desc) {}
};

class CPhysFixedJoint final : public CPhysJointConstraint {
public:
    explicit CPhysFixedJoint(const S_PHYS_FIXED_JOINT_DESC& desc);
    explicit CPhysFixedJoint(const S_PHYS_JOINT_DESC& desc);
    int32_t BuildRows(CPhysLcp* solver) override;
    float m_breakImpulse = 1e20f;
    float m_breakAngularImpulse = 1e20f;
    float m_stored[4] = {};
};

class CPhysHingeJoint final : public CPhysActuatorJoint {
public:
    explicit CPhysHingeJoint(const S_PHYS_HINGE_JOINT_DESC& desc);
    explicit CPhysHingeJoint(const S_PHYS_HINGE_JOINT_SHORT_DESC& desc);
    int32_t BuildRows(CPhysLcp* solver) override;
    float m_lowerLimit, m_upperLimit, m_linearErp, m_limitErp;
    float m_friction = 0.0f;
    float m_stored[2] = {};
    uint8_t m_limitActive = 0;
};

class CPhysUniversalJoint final : public CPhysActuatorJoint {
public:
    explicit CPhysUniversalJoint(const S_PHYS_UNIVERSAL_JOINT_DESC& desc);
    int32_t BuildRows(CPhysLcp* solver) override;
    float m_angle1Limit[2], m_angle2Limit[2], m_linearErp, m_limitErp;
    float m_friction = 0.0f;
    float m_stored[2] = {};
    uint8_t m_limitActive[2] = {};  // rows 3 and 5
};

class CPhysBallJoint final : public CPhysActuatorJoint {
public:
    explicit CPhysBallJoint(const S_PHYS_BALL_JOINT_DESC& desc);
    explicit CPhysBallJoint(const S_PHYS_BALL_JOINT_SHORT_DESC& desc);
    int32_t BuildRows(CPhysLcp* solver) override;
    // The world swing axis (turning B back into the cone) and twist axis, and the amounts
    // by which swing and twist lie outside their limits (0 inside).
    void SwingTwist(const S_JOINT_FRAMES& frames, Vector4* swingAxis, Vector4* twistAxis, float* swingErr,
                    float* twistErr) const;
    float m_swingFriction = 0.0f;
    float m_twistFriction = 0.0f;
    float m_swingLimit[4];  // +z, -z, -y, +y
    float m_twistMin[5] = {}, m_twistMax[5] = {};
    float m_linearErp, m_swingErp, m_twistErp;
    float m_stored[2] = {};
    uint8_t m_swingLimitActive = 0;
    uint8_t m_twistLimitActive = 0;
    uint8_t m_twistTableEnabled;
};

class CPhysContactConstraint final : public CPhysConstraint {
public:
    CPhysContactConstraint(CPhysEntity* bodyA, CPhysEntity* bodyB, const S_PHYS_CONTACT_DESC& desc);
    ~CPhysContactConstraint() override;
    bool IsJoint() const override { return false; }
    void SetImpulses(const float* impulses, int32_t count) override;
    int32_t BuildRows(CPhysLcp* solver) override;

    Vector4 m_normal{};
    Vector4 m_tangent1{};
    Vector4 m_tangent2{};
    Vector4 m_offsetA{};
    Vector4 m_offsetB{};
    float m_separation = 0.0f;
    float m_normalVelocity = 0.0f;
    uint8_t m_frameCacheable = 0;
    uint8_t m_frameValid = 0;
    uint8_t m_isTouched = 1;
    uint8_t m_isValid = 1;
    uint64_t m_featureKey1;
    uint64_t m_featureKey2;
};

// Storage sizes the scene's pools are cut for.
enum class EPhysObject { Contact, FreeJoint, RigidJoint, FixedJoint, HingeJoint, UniversalJoint, BallJoint, GraphEdge, GraphNode, Island };
uint64_t GetPhysObjectSize(EPhysObject kind);
uint64_t GetLargestJointSize();
// Solver rows an edge of this kind carries per constraint.
uint32_t GetPhysRowsPerConstraint(int32_t kind);

}  // namespace fzgl
