/*
 * Builds two-body constraints from their descriptions and answers the object sizes and row counts
 * that storage and solver need. A joint constructor turns the world anchor and frames into each
 * body's own frame, then the concrete class copies its limits. The applied force stored later
 * feeds the break test, and the stored impulses feed the next warm start. Contacts also keep a
 * count on both bodies while they exist.
 */
#include "engine/physics/PhysConstraint.h"

#include <algorithm>
#include <cmath>

#include "engine/math/MathQuaternion.h"
#include "engine/physics/SolverIsland.h"
#include "engine/physics/PhysicsBody.h"

namespace fzgl {

namespace {

// A negative value asks for the default 0.8, while 0 counts as a real setting: -1 gives 0.8, 0
// stays 0.
float ConstraintErp(float value) { return value < 0.0f ? 0.8f : value; }

// Equals the inverse only for a unit quaternion, so body rotations must be normalized.
Quaternion ConstraintConjugate(const Quaternion& q) { return Quaternion{-q.x, -q.y, -q.z, q.w}; }

float ConstraintLength3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

CPhysConstraint::CPhysConstraint(uint32_t kind, CPhysEntity* bodyA, CPhysEntity* bodyB)
    : m_kind(kind), m_bodyA(bodyA), m_bodyB(bodyB) {}

void CPhysConstraint::StoreAppliedForce(const float* force, const float* torque) {
    std::copy(force, force + 3, m_appliedForce);
    std::copy(torque, torque + 3, m_appliedTorque);
}

// Reads only count floats; with count 3, slots 3 to 5 become 0, so no old impulse reaches the next
// warm start.
void CPhysConstraint::SetImpulses(const float* impulses, int32_t count) {
    for (int32_t i = 0; i < 6; ++i) m_storedImpulse[i] = i < count ? impulses[i] : 0.0f;
}

// A kind without an override, such as the rigid joint, adds no rows to the solve.
int32_t CPhysConstraint::BuildRows(CPhysLcp*) { return 0; }

// Both bodies must exist and already stand in the pose the joint is meant for, since it is read
// here. An unrotated body at (2, 0, 0) and an anchor at (3, 0, 0) give the local anchor (1, 0, 0).
CPhysJointConstraint::CPhysJointConstraint(uint32_t kind, const S_PHYS_JOINT_DESC& head)
    : CPhysConstraint(kind, head.bodyA, head.bodyB) {
    m_breakable = head.breakable;
    // Each body keeps the anchor and the joint frame in its own frame.
    const Vector4 posA = m_bodyA->GetPosition(), posB = m_bodyB->GetPosition();
    const Quaternion invA = ConstraintConjugate(m_bodyA->GetRotation());
    const Quaternion invB = ConstraintConjugate(m_bodyB->GetRotation());
    Vector4 d{head.anchor.x - posA.x, head.anchor.y - posA.y, head.anchor.z - posA.z, 0.0f};
    QuaternionRotateVector(&m_localAnchorA, &invA, &d);
    d = Vector4{head.anchor.x - posB.x, head.anchor.y - posB.y, head.anchor.z - posB.z, 0.0f};
    QuaternionRotateVector(&m_localAnchorB, &invB, &d);
    m_localAnchorA.w = m_localAnchorB.w = 0.0f;
    QuaternionMultiply(&m_frameA, &invA, &head.frameA);
    QuaternionMultiply(&m_frameB, &invB, &head.frameB);
}

// Either length alone is enough, and a value equal to its limit still holds. A force of (3, 4, 0)
// has length 5 and exceeds a limit of 4.9.
bool CPhysJointConstraint::IsOverLimit() const {
    if (!m_breakable) return false;
    return ConstraintLength3(m_appliedForce) > m_forceLimit || ConstraintLength3(m_appliedTorque) > m_torqueLimit;
}

void CPhysJointConstraint::GetAppliedMagnitudes(float* force, float* torque) const {
    *force = ConstraintLength3(m_appliedForce);
    *torque = ConstraintLength3(m_appliedTorque);
}

CPhysFixedJoint::CPhysFixedJoint(const S_PHYS_FIXED_JOINT_DESC& desc) : CPhysJointConstraint(kPhysFixedJoint, desc.head) {
    m_stored[0] = m_stored[2] = desc.stored[0];
    m_stored[1] = m_stored[3] = desc.stored[1];
}

CPhysFixedJoint::CPhysFixedJoint(const S_PHYS_JOINT_DESC& desc) : CPhysJointConstraint(kPhysFixedJoint, desc) {
    m_stored[0] = m_stored[2] = 20000.0f;
    m_stored[1] = m_stored[3] = 4000.0f;
}

CPhysHingeJoint::CPhysHingeJoint(const S_PHYS_HINGE_JOINT_DESC& desc)
    : CPhysActuatorJoint(kPhysHingeJoint, desc.head), m_lowerLimit(desc.lower), m_upperLimit(desc.upper),
      m_linearErp(ConstraintErp(desc.linearErp)), m_limitErp(ConstraintErp(desc.limitErp)) {
    m_stored[0] = desc.stored[0];
    m_stored[1] = desc.stored[1];
}

CPhysHingeJoint::CPhysHingeJoint(const S_PHYS_HINGE_JOINT_SHORT_DESC& desc)
    : CPhysActuatorJoint(kPhysHingeJoint, desc.head), m_lowerLimit(desc.lower), m_upperLimit(desc.upper),
      m_linearErp(0.8f), m_limitErp(0.8f) {}

CPhysUniversalJoint::CPhysUniversalJoint(const S_PHYS_UNIVERSAL_JOINT_DESC& desc)
    : CPhysActuatorJoint(kPhysUniversalJoint, desc.head), m_angle1Limit{desc.angle1Lower, desc.angle1Upper},
      m_angle2Limit{desc.angle2Lower, desc.angle2Upper}, m_linearErp(ConstraintErp(desc.linearErp)),
      m_limitErp(ConstraintErp(desc.limitErp)) {
    m_stored[0] = desc.stored[0];
    m_stored[1] = desc.stored[1];
}

// The swing limits go into the member's order +z, -z, -y, +y, which differs from the field order
// of the description.
CPhysBallJoint::CPhysBallJoint(const S_PHYS_BALL_JOINT_DESC& desc)
    : CPhysActuatorJoint(kPhysBallJoint, desc.head), m_swingLimit{desc.swingPosZ, desc.swingNegZ, desc.swingNegY, desc.swingPosY},
      m_linearErp(ConstraintErp(desc.linearErp)), m_swingErp(ConstraintErp(desc.swingErp)),
      m_twistErp(ConstraintErp(desc.twistErp)), m_twistTableEnabled(desc.twistTable) {
    // Without a table only entry 0 is copied and entries 1 to 4 stay 0, so readers must check
    // m_twistTableEnabled first.
    const int n = desc.twistTable ? 5 : 1;
    std::copy(desc.twistMin, desc.twistMin + n, m_twistMin);
    std::copy(desc.twistMax, desc.twistMax + n, m_twistMax);
    m_stored[0] = desc.stored[0];
    m_stored[1] = desc.stored[1];
}

// One limit serves both directions of an axis: swingZ 0.5 and swingY 0.3 give {0.5, 0.5, 0.3,
// 0.3}.
CPhysBallJoint::CPhysBallJoint(const S_PHYS_BALL_JOINT_SHORT_DESC& desc)
    : CPhysActuatorJoint(kPhysBallJoint, desc.head), m_swingLimit{desc.swingZ, desc.swingZ, desc.swingY, desc.swingY},
      m_linearErp(0.8f), m_swingErp(0.8f), m_twistErp(0.8f), m_twistTableEnabled(desc.twistTable) {
    const int n = desc.twistTable ? 5 : 1;
    std::copy(desc.twistMin, desc.twistMin + n, m_twistMin);
    std::copy(desc.twistMax, desc.twistMax + n, m_twistMax);
}

CPhysContactConstraint::CPhysContactConstraint(CPhysEntity* bodyA, CPhysEntity* bodyB, const S_PHYS_CONTACT_DESC& desc)
    : CPhysConstraint(kPhysContact, bodyA, bodyB), m_featureKey1(desc.featureKey1), m_featureKey2(desc.featureKey2) {
    m_localAnchorA = desc.pointA;
    m_localAnchorB = desc.pointB;
    // Makes the stored normal point from B's point towards A's, whichever way it was handed over.
    // With A at (0, 1, 0), B at the origin and normal (0, -1, 0), along is -1 and the normal
    // becomes (0, 1, 0).
    const float along = desc.normal.x * (desc.pointA.x - desc.pointB.x) + desc.normal.y * (desc.pointA.y - desc.pointB.y) +
                        desc.normal.z * (desc.pointA.z - desc.pointB.z);
    m_normal = along > 0.0f ? desc.normal : Vector4{-desc.normal.x, -desc.normal.y, -desc.normal.z, -desc.normal.w};
    ++bodyA->m_contactCount;
    ++bodyB->m_contactCount;
}

// Takes back the constructor's two increments, so both bodies must outlive the contact.
CPhysContactConstraint::~CPhysContactConstraint() {
    --m_bodyA->m_contactCount;
    --m_bodyB->m_contactCount;
}

uint64_t GetPhysObjectSize(EPhysObject kind) {
    switch (kind) {
    case EPhysObject::Contact: return sizeof(CPhysContactConstraint);
    case EPhysObject::FreeJoint: return sizeof(CPhysFreeJoint);
    case EPhysObject::RigidJoint: return sizeof(CPhysRigidJoint);
    case EPhysObject::FixedJoint: return sizeof(CPhysFixedJoint);
    case EPhysObject::HingeJoint: return sizeof(CPhysHingeJoint);
    case EPhysObject::UniversalJoint: return sizeof(CPhysUniversalJoint);
    case EPhysObject::BallJoint: return sizeof(CPhysBallJoint);
    case EPhysObject::GraphEdge: return sizeof(S_PHYS_GRAPH_EDGE);
    case EPhysObject::GraphNode: return sizeof(S_PHYS_GRAPH_NODE);
    case EPhysObject::Island: return sizeof(CPhysIsland);
    }
    return 0;
}

// One slot of this size fits whichever joint kind is listed; a new kind must join this list too,
// or its objects could be larger than the slot.
uint64_t GetLargestJointSize() {
    uint64_t largest = 0;
    for (EPhysObject k : {EPhysObject::FreeJoint, EPhysObject::RigidJoint, EPhysObject::FixedJoint,
                          EPhysObject::HingeJoint, EPhysObject::UniversalJoint, EPhysObject::BallJoint})
        largest = std::max(largest, GetPhysObjectSize(k));
    return largest;
}

// Contacts carry 3 rows and solved joints 6, the length of m_storedImpulse. Rigid joints (1) and
// other joints (7) fall to the default of 0.
uint32_t GetPhysRowsPerConstraint(int32_t kind) {
    switch (kind) {
    case 0: case 2: case 3: case 4: case 5: return 6;
    case 6: return 3;
    default: return 0;
    }
}

}  // namespace fzgl
