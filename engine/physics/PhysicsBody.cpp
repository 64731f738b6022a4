/*
 * Builds bodies, places them together with their shapes, and answers queries about contacts,
 * joints and inertia. A body without motion state keeps its world pose in m_localPosition and
 * m_localRotation. With motion state the world pose is that of the centre-of-mass frame, and the
 * same two members hold the shape's fixed offset in it, which SyncShapeFromMotion applies to place
 * the shape. The public pose setters end in WakeAfterChange, so sleeping groups react to the move.
 * JoinComposite and LeaveComposite swap a body's own frame and mass for those of a composite and
 * back.
 */
#include "engine/physics/PhysicsBody.h"

#include <cmath>
#include <new>

#include "engine/core/Resource.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/VectorOperators.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsScene.h"

namespace fzgl {

namespace {

// Equals the inverse only for a unit quaternion, which the callers here rely on.
Quaternion BodyConjugate(const Quaternion& q) { return Quaternion{-q.x, -q.y, -q.z, q.w}; }

Vector4 BodyRotate(const Quaternion& q, const Vector4& v) {
    Vector4 out;
    QuaternionRotateVector(&out, &q, &v);
    return out;
}

Quaternion BodyMultiply(const Quaternion& a, const Quaternion& b) {
    Quaternion out;
    QuaternionMultiply(&out, &a, &b);
    return out;
}

Vector4 BodyReciprocals(const Vector4& v) { return Vector4{1.0f / v.x, 1.0f / v.y, 1.0f / v.z, 1.0f}; }

// Shape words are read by the world's threads; owners write them under its lock.
struct BodyShapeLock {
    explicit BodyShapeLock(CCollisionShape* s) : shape(s) { shape->LockWords(); }
    ~BodyShapeLock() { shape->UnlockWords(); }
    CCollisionShape* shape;
};

}  // namespace

void SetShapeListenerBit(CCollisionShape* shape, uint32_t n) {
    BodyShapeLock lock(shape);
    // Only n from 0 to 15 fits the 16-bit mask: n = 3 stores 8, while 16 would be cut to 0.
    shape->m_listenerMask = uint16_t(1u << n);
}

// --- CPhysObject ---

void CPhysObject::SetPosition(const Vector4& position) {
    if (m_shape) m_shape->SetCentre(position);
}

void CPhysObject::SetRotation(const Quaternion& rotation) {
    const Vector4 centre = m_shape ? m_shape->GetCentre() : Vector4{};
    // The qualified call bypasses virtual dispatch, so an override of SetPose is not entered from
    // here.
    CPhysObject::SetPose(centre, rotation);
}

void CPhysObject::SetPose(const Vector4& position, const Quaternion& rotation) {
    if (m_shape) {
        m_shape->SetCentre(position);
        m_shape->SetOrientation(rotation);
    }
    m_inverseRotation = BodyConjugate(rotation);
}

CPhysObject::~CPhysObject() {
    // Drops the reference taken in AttachShape. It runs after ~CPhysEntity, so the shape is still
    // held while its owner pointer is being cleared.
    if (m_shape) ReleaseRefLocked(m_shape);
    m_shape = nullptr;
}

// --- CPhysEntity ---

CPhysEntity::CPhysEntity(CPhysScene* scene, const S_PHYS_ENTITY_DESC& desc, S_PHYS_MOTION* motionStorage)
    : CPhysObject(0), m_scene(scene) {
    m_kind = desc.kind;
    m_friction = desc.friction;
    m_restitution = desc.restitution;
    m_linearVelocity = desc.linearVelocity;
    m_angularVelocity = desc.angularVelocity;
    // Without motion state the description's pose is not used here: the local pose stays zero and
    // identity until a setter runs.
    if (m_kind != kPhysBodyDynamic || motionStorage == nullptr) return;

    S_PHYS_MOTION& m = *new (motionStorage) S_PHYS_MOTION{};
    m_motion = &m;
    // With localFrame the mass centre and principal axes are relative to the body origin,
    // otherwise they are world values. Position (10,0,0), no rotation and a local centre (0,1,0)
    // give a world centre of (10,1,0).
    if (desc.localFrame) {
        m.m_rotation = BodyMultiply(desc.rotation, desc.principalRotation);
        m.m_centreOfMass = desc.position + BodyRotate(desc.rotation, desc.centreOfMass);
    } else {
        m.m_rotation = desc.principalRotation;
        m.m_centreOfMass = desc.centreOfMass;
    }
    m.m_centreOfMass.w = 1.0f;
    m.m_inverseRotation = BodyConjugate(m.m_rotation);
    m.m_mass = desc.mass;
    m.m_inertia = WithW(desc.inertia, 1.0f);
    RefreshInverseInertia();
    // Negative means unset: the getters then return the process-wide default.
    m.m_maxAngularSpeed = m.m_angularDamping = m.m_sleepEnergy = -1.0f;
    m.m_wakeThreshold = -1.0f;
    m.m_reservedLimit = -1.0f;
    m.m_impactThreshold = -1.0f;
    m.m_activeIndex = -1;
    // The body origin as seen from the centre-of-mass frame, so the centre and inverse rotation
    // must be final by now. Origin (10,0,0) and centre (10,1,0) without rotation give (0,-1,0).
    m_localPosition = WithW(BodyRotate(m.m_inverseRotation, desc.position - m.m_centreOfMass), 0.0f);
    m_localRotation = BodyMultiply(m.m_inverseRotation, desc.rotation);
    m.m_kineticEnergy = 0.0f;
    ComputeKineticEnergy(m_linearVelocity, m_angularVelocity);
}

CPhysEntity::~CPhysEntity() {
    m_id = ~0u;
    // The shape may outlive the body in its other holders' hands.
    if (m_shape != nullptr) {
        BodyShapeLock lock(m_shape);
        // Another body may have attached the same shape since and become its owner; that link must
        // survive.
        if (m_shape->m_physicsOwner == this) m_shape->m_physicsOwner = nullptr;
    }
}

// With motion state this is the inverse of the centre-of-mass frame's rotation. The base member
// holds the inverse for the shape's orientation, which differs whenever m_localRotation is not
// identity.
const Quaternion* CPhysEntity::GetInverseRotation() const {
    return m_motion ? &m_motion->m_inverseRotation : &m_inverseRotation;
}

void CPhysEntity::SetPosition(const Vector4& position) {
    if (m_motion == nullptr) {
        m_localPosition = position;
        if (m_shape) m_shape->SetCentre(position);
    } else {
        // Here position means the centre of mass, as in GetPosition, not the shape's centre.
        SetCentreOfMassPosition(position);
    }
    WakeAfterChange();
}

void CPhysEntity::SetRotation(const Quaternion& rotation) {
    if (m_motion == nullptr) {
        m_localRotation = rotation;
        CPhysObject::SetPose(m_localPosition, rotation);
    } else {
        // The centre of mass stays put, so a shape with an offset swings around it when synced.
        m_motion->m_rotation = rotation;
        m_motion->m_inverseRotation = BodyConjugate(rotation);
        SyncShapeFromMotion();
    }
    WakeAfterChange();
}

void CPhysEntity::SetPose(const Vector4& position, const Quaternion& rotation) {
    if (m_motion == nullptr) {
        m_localPosition = position;
        m_localRotation = rotation;
        CPhysObject::SetPose(position, rotation);
    } else {
        SetMotionPose(position, rotation, true);
    }
    WakeAfterChange();
}

// shape must not be null, since it is locked here. The body takes its own reference and becomes
// the shape's single recorded owner, replacing an earlier one.
void CPhysEntity::AttachShape(CCollisionShape* shape) {
    m_shape = shape;
    AddRefLocked(shape);
    BodyShapeLock lock(shape);
    shape->m_physicsOwner = this;
}

void CPhysEntity::SyncShapeFromMotion() {
    if (m_motion == nullptr) return;
    const Vector4 centre = WithW(m_motion->m_centreOfMass + BodyRotate(m_motion->m_rotation, m_localPosition), 1.0f);
    Quaternion rotation = BodyMultiply(m_motion->m_rotation, m_localRotation);
    // Rounding leaves the product slightly off unit length, and SetPose takes the conjugate as the
    // inverse.
    QuaternionNormalize(&rotation, &rotation);
    CPhysObject::SetPose(centre, rotation);
}

// Writes only the shape and the stored inverse, which the caller must supply to match rotation.
// Motion state and local pose stay as they are, and no group is woken.
void CPhysEntity::SetShapePose(const Vector4& position, const Quaternion& rotation, const Quaternion& inverseRotation) {
    if (m_shape) {
        m_shape->SetCentre(position);
        m_shape->SetOrientation(rotation);
    }
    m_inverseRotation = inverseRotation;
}

void CPhysEntity::SetShapeSize(const Vector4& size) {
    if (m_shape) m_shape->SetSize(WithW(size, 0.0f));
}

uint32_t CPhysEntity::GetContactPointCount(const CPhysEntity* other) const {
    CPhysContactGraph* graph = GetContactGraph();
    const S_PHYS_GRAPH_EDGE* edge = graph ? graph->FindContactEdge(this, other) : nullptr;
    return edge ? edge->constraintCount : 0;
}

// The edge points at its first constraint, and its others are expected in the list cells right
// behind it. out needs room for GetContactPointCount entries.
uint32_t CPhysEntity::GetContactPoints(const CPhysEntity* other, Vector4* out) const {
    CPhysContactGraph* graph = GetContactGraph();
    const S_PHYS_GRAPH_EDGE* edge = graph ? graph->FindContactEdge(this, other) : nullptr;
    if (edge == nullptr || edge->constraint == nullptr) return 0;
    PhysCell* cell = edge->constraint->m_listNode;
    uint32_t n = 0;
    for (; n < edge->constraintCount && cell != nullptr; ++n, cell = cell->next) {
        const auto* c = static_cast<const CPhysConstraint*>(cell->payload);
        // If the other body is A, this one is B, so the anchor on this body's side is B's.
        out[n] = WithW(c->m_bodyA == other ? c->m_localAnchorB : c->m_localAnchorA, 0.0f);
    }
    return n;
}

void CPhysEntity::SetCategoryBit(uint32_t n) { SetCategoryBits(uint64_t(1) << n); }
void CPhysEntity::SetCategoryBits(uint64_t value) {
    BodyShapeLock lock(m_shape);
    m_shape->m_categoryBits = value;
}
void CPhysEntity::AddIgnoreBit(uint32_t n) {
    BodyShapeLock lock(m_shape);
    m_shape->m_ignoreBits |= uint64_t(1) << n;
}
void CPhysEntity::SetIgnoreBits(uint64_t value) {
    BodyShapeLock lock(m_shape);
    m_shape->m_ignoreBits = value;
}
uint64_t CPhysEntity::GetCategoryBits() const { return m_shape->m_categoryBits; }
uint64_t CPhysEntity::GetIgnoreBits() const { return m_shape->m_ignoreBits; }
int32_t CPhysEntity::GetCategoryIndex() const {
    const uint64_t bits = m_shape->m_categoryBits;
    // The lowest set bit wins: 12 (binary 1100) gives 2. Zero is caught first because the builtin
    // is undefined for it.
    return bits == 0 ? -1 : __builtin_ctzll(bits);
}

const Vector4& CPhysEntity::GetPosition() const { return m_motion ? m_motion->m_centreOfMass : m_localPosition; }
const Quaternion& CPhysEntity::GetRotation() const { return m_motion ? m_motion->m_rotation : m_localRotation; }

float CPhysEntity::GetMaxAngularSpeed() const {
    if (!m_motion) return 0.0f;
    // An explicit 0 counts as set here; only a negative value selects the default.
    return m_motion->m_maxAngularSpeed < 0.0f ? g_defaultMaxAngularSpeed : m_motion->m_maxAngularSpeed;
}
float CPhysEntity::GetAngularDamping() const {
    if (!m_motion) return 0.0f;
    return m_motion->m_angularDamping < 0.0f ? g_defaultAngularDamping : m_motion->m_angularDamping;
}
float CPhysEntity::GetSleepEnergy() const {
    if (!m_motion) return 0.0f;
    return m_motion->m_sleepEnergy < 0.0f ? g_defaultSleepEnergy : m_motion->m_sleepEnergy;
}
float CPhysEntity::GetWakeThreshold(const S_PHYS_MOTION* motion) {
    // Unlike the limits above, 0 also falls back to the default.
    return motion->m_wakeThreshold > 0.0f ? motion->m_wakeThreshold : g_defaultWakeThreshold;
}

Vector4 CPhysEntity::GetShapeCentre() const { return m_shape->GetCentre(); }
Vector4 CPhysEntity::GetShapeHalfExtents() const {
    Vector4 out{};
    m_shape->GetHalfExtents(&out);
    return out;
}

Matrix44 CPhysEntity::GetWorldInertia() const {
    Matrix44 out;
    if (m_motion == nullptr || m_kinematic) {
        // An immovable body gets a huge value in all sixteen entries, the last row and column
        // included, instead of a real tensor.
        for (auto& row : out.m)
            for (float& v : row) v = 1e20f;
        return out;
    }
    // Rows of the rotation matrix are the images of the axes: R = transpose of that.
    Matrix44 rows;
    Matrix44FromQuaternion(&rows, &m_motion->m_rotation);
    const float d[3] = {m_motion->m_inertia.x, m_motion->m_inertia.y, m_motion->m_inertia.z};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[r][c] = 0.0f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            float s = 0.0f;
            // Computes R x diag(d) x transpose(R), with R[r][k] read as rows.m[k][r]. Moments
            // (1,2,3) turned 90 degrees about z give a diagonal of (2,1,3), because the body's x
            // axis now lies along world y.
            for (int k = 0; k < 3; ++k) s += rows.m[k][r] * d[k] * rows.m[k][c];
            out.m[r][c] = s;
        }
    out.m[3][3] = 1.0f;
    return out;
}

int32_t CPhysEntity::GetJointCount() const {
    return m_graphNode ? m_graphNode->edgeCount - m_graphNode->contactEdgeCount : 0;
}
bool CPhysEntity::HasRigidJoints() const { return m_graphNode && m_graphNode->rigidEdgeCount > 0; }
bool CPhysEntity::HasOtherJoints() const {
    // Rigid joints are counted among the non-contact edges: 7 edges with 4 contacts and 1 rigid
    // give 3 joints, 2 of them other.
    return m_graphNode &&
           m_graphNode->edgeCount - m_graphNode->contactEdgeCount - m_graphNode->rigidEdgeCount > 0;
}
bool CPhysEntity::IsSleeping() const { return m_graphNode && m_graphNode->frozen; }
float CPhysEntity::GetTimeStep() const { return m_scene->m_timeStep; }
float CPhysEntity::GetUnitScale() const { return m_scene->m_unitScale; }
CPhysContactGraph* CPhysEntity::GetContactGraph() const { return m_scene ? m_scene->GetContactGraph() : nullptr; }

// A sleeping body wakes its own group. An immovable body outside any group wakes the sleeping
// neighbours it may have disturbed. An awake movable body needs nothing, and neither does an
// unregistered one.
void CPhysEntity::WakeAfterChange() {
    if (m_graphNode == nullptr) return;
    if (m_graphNode->sleepingGroup != nullptr) {
        GetContactGraph()->WakeSleepingGroup(m_graphNode->sleepingGroup);
    } else if (IsImmovable()) {
        WakeTouchingGroups();
    }
}

void CPhysEntity::WakeTouchingGroups() {
    S_PHYS_GRAPH_NODE* node = m_graphNode;
    if (node == nullptr) return;
    CPhysContactGraph* graph = GetContactGraph();
    const int32_t count = node->edgeCount;
    S_PHYS_GRAPH_EDGE* edge = node->firstEdge;
    for (int32_t i = 0; i < count && edge != nullptr; ++i) {
        // Fetched before the wake, so the walk does not depend on this edge's links afterwards.
        S_PHYS_GRAPH_EDGE* next = edge->NextAround(node);
        if (edge->disabled) {
            S_PHYS_SLEEPING_GROUP* group = edge->Other(node)->sleepingGroup;
            if (group != nullptr) graph->WakeSleepingGroup(group);
        }
        edge = next;
    }
}

// Makes the motion state describe the composite and the local pose the shape's place within it, so
// SyncShapeFromMotion works unchanged. The body's own values are saved first. Joining again
// without LeaveComposite would overwrite them with the composite's.
void CPhysEntity::JoinComposite(float mass, const Vector4& centre, const Quaternion& rotation, const Vector4& moments,
                                const Vector4& linearVelocity, const Vector4& angularMomentum,
                                const Vector4& linearImpulse, const Vector4& angularImpulse) {
    if (m_motion == nullptr || m_shape == nullptr) return;
    S_PHYS_MOTION& m = *m_motion;
    m_ownLocalPosition = m_localPosition;
    m_ownLocalRotation = m_localRotation;
    m_ownInverseLocalRotation = BodyConjugate(m_localRotation);
    m.m_ownMass = m.m_mass;
    m.m_ownInertia = m.m_inertia;
    const Quaternion inverse = BodyConjugate(rotation);
    const Vector4 s = m_shape->GetCentre();
    // Taken from where the shape is now, so joining does not move it: a composite centre at
    // (5,0,0) without rotation and a shape at (7,0,0) give (2,0,0).
    m_localPosition = WithW(BodyRotate(inverse, s - centre), 0.0f);
    m_localRotation = BodyMultiply(inverse, *m_shape->GetOrientation());
    m.m_inertia = WithW(moments, 1.0f);
    m.m_inverseInertia = BodyReciprocals(moments);
    m.m_mass = mass;
    m.m_centreOfMass = WithW(centre, 1.0f);
    m.m_rotation = rotation;
    m.m_inverseRotation = inverse;
    m.m_angularMomentum = WithW(angularMomentum, 0.0f);
    m.m_linearImpulse = WithW(linearImpulse, 0.0f);
    m.m_angularImpulse = WithW(angularImpulse, 0.0f);
    m_poseDirty = 1;
    m_linearVelocity = linearVelocity;
}

void CPhysEntity::LeaveComposite() {
    if (m_motion == nullptr || m_shape == nullptr) return;
    S_PHYS_MOTION& m = *m_motion;
    // The composite's centre, kept before it is overwritten; the shift to the body's own centre is
    // measured from it.
    const Vector4 c0 = m.m_centreOfMass;
    const Vector4 s = m_shape->GetCentre();
    const Quaternion r = *m_shape->GetOrientation();
    m_localRotation = m_ownLocalRotation;
    m_localPosition = m_ownLocalPosition;
    // The shape's orientation is the motion rotation times the local one, so multiplying by the
    // local inverse recovers the motion rotation. The centre below is solved from the shape's
    // place in the same way, and the shape itself stays where it is.
    m.m_rotation = BodyMultiply(r, m_ownInverseLocalRotation);
    m.m_inverseRotation = BodyConjugate(m.m_rotation);
    const Vector4 c1 = WithW(s - BodyRotate(m.m_rotation, m_ownLocalPosition), 1.0f);
    m.m_centreOfMass = c1;
    m.m_inertia = m.m_ownInertia;
    m.m_inverseInertia = BodyReciprocals(m.m_ownInertia);
    m.m_mass = m.m_ownMass;
    UpdateAngularMomentum();
    const Vector4 d = WithW(c1 - c0, 0.0f);
    m.m_angularImpulse = m.m_angularImpulse + WithW(Cross3V(d, m.m_linearImpulse), 0.0f);
    // The velocity of a rigid body's point at offset d gains w x d: spin (0,0,1) and d = (2,0,0)
    // add (0,2,0).
    m_linearVelocity = m_linearVelocity + WithW(Cross3V(m_angularVelocity, d), 0.0f);
    m_poseDirty = 0;
}

}  // namespace fzgl
