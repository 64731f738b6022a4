/*
 * Holds the per-body side of the simulation: collecting forces and impulses, advancing the pose,
 * damping, and tracking energy. Motion is kept about the centre of mass in the motion record,
 * while the body and shape pose is derived from it through the local position and rotation.
 * Angular velocity and angular momentum are stored separately, so code that changes the velocity,
 * rotation or inertia has to rebuild the momentum. Many calls return early for a body without a
 * motion record.
 */
#include <cmath>

#include "engine/math/MathQuaternion.h"
#include "engine/math/VectorOperators.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"

namespace fzgl {

float g_defaultMaxAngularSpeed = 25.132742f;
float g_defaultAngularDamping = 0.99f;
float g_minAngularSpeed = 0.031415928f;
float g_defaultSleepEnergy = 0.005f;
float g_defaultWakeThreshold = 0.0011920929f;
// A value of zero or below turns the linear speed limit off in DampAndClamp.
float g_maxLinearSpeed = -1.0f;

namespace {

float DynLength3Sq(const Vector4& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
float DynLength4Sq(const Vector4& v) { return v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w; }

// Adds x, y and z but keeps the w of a, so an accumulator's w is not disturbed by the w of a force
// or impulse.
Vector4 DynAdd3(const Vector4& a, const Vector4& b) { return Vector4{a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }

}  // namespace

void CPhysEntity::AddForce(const Vector4& force) {
    if (IsImmovable()) return;
    // A force counts for one scene step: 10 units over a step of 0.02 adds an impulse of 0.2.
    m_motion->m_linearImpulse = DynAdd3(m_motion->m_linearImpulse, force * m_scene->m_timeStep);
    WakeAfterChange();
}

void CPhysEntity::AddTorque(const Vector4& torque) {
    if (IsImmovable()) return;
    m_motion->m_angularMomentum = DynAdd3(m_motion->m_angularMomentum, torque * m_scene->m_timeStep);
    WakeAfterChange();
}

void CPhysEntity::AddForceAtPoint(const Vector4& force, const Vector4& point) {
    if (IsImmovable()) return;
    const Vector4 j = force * m_scene->m_timeStep;
    m_motion->m_linearImpulse = DynAdd3(m_motion->m_linearImpulse, j);
    m_motion->m_angularMomentum =
        DynAdd3(m_motion->m_angularMomentum, Cross3V(point - m_motion->m_centreOfMass, j));
    WakeAfterChange();
}

void CPhysEntity::AddImpulse(const Vector4& impulse) {
    if (IsImmovable()) return;
    m_motion->m_linearImpulse = DynAdd3(m_motion->m_linearImpulse, impulse);
    // The test uses the accumulated total, not this impulse alone, so several small pushes can
    // cross the threshold together. An active index of -1 means the body has no slot yet and
    // nobody is claiming one.
    if (std::sqrt(DynLength3Sq(m_motion->m_linearImpulse)) > GetWakeThreshold(m_motion) &&
        m_motion->m_activeIndex == -1)
        m_scene->MarkActive(this);
    WakeAfterChange();
}

void CPhysEntity::AddImpulseAtPoint(const Vector4& impulse, const Vector4& point) {
    if (IsImmovable()) return;
    m_motion->m_angularImpulse =
        DynAdd3(m_motion->m_angularImpulse, Cross3V(point - m_motion->m_centreOfMass, impulse));
    m_motion->m_linearImpulse = DynAdd3(m_motion->m_linearImpulse, impulse);
    if (std::sqrt(DynLength3Sq(m_motion->m_linearImpulse)) > GetWakeThreshold(m_motion) &&
        m_motion->m_activeIndex == -1)
        m_scene->MarkActive(this);
    WakeAfterChange();
}

void CPhysEntity::SetLinearVelocity(const Vector4& v) {
    m_linearVelocity = v;
    WakeAfterChange();
}

void CPhysEntity::SetAngularVelocity(const Vector4& w) {
    m_angularVelocity = w;
    // Momentum follows from the angular velocity, so it is rebuilt whenever the velocity is set
    // directly.
    UpdateAngularMomentum();
    WakeAfterChange();
}

void CPhysEntity::AddAngularVelocity(const Vector4& dw) {
    m_angularVelocity = m_angularVelocity + dw;
    UpdateAngularMomentum();
    WakeAfterChange();
}

void CPhysEntity::ClearAccumulators() {
    if (IsImmovable()) return;
    m_motion->m_linearImpulse.x = m_motion->m_linearImpulse.y = m_motion->m_linearImpulse.z = 0.0f;
    m_motion->m_angularImpulse.x = m_motion->m_angularImpulse.y = m_motion->m_angularImpulse.z = 0.0f;
    // The w components of both accumulators are left as they are.
    m_motion->m_accumulatorFlag = 0;
}

void CPhysEntity::Integrate(float dt) {
    if (m_motion == nullptr) return;
    S_PHYS_MOTION& m = *m_motion;
    const Vector4& v = m_linearVelocity;
    const Vector4& w = m_angularVelocity;
    const Vector4 c{m.m_centreOfMass.x + v.x * dt, m.m_centreOfMass.y + v.y * dt, m.m_centreOfMass.z + v.z * dt, 1.0f};
    // h is half the angle turned in this step, as a quaternion needs: a speed of 2 over 0.5
    // seconds turns 1 radian, so h is 0.5.
    const float h = std::sqrt(DynLength3Sq(w)) * dt * 0.5f;
    // Near zero sin(h) / h would divide by zero for a body at rest, so the start of its series, 1
    // - h * h / 6, takes over.
    const float s = h > 0.0011920929f ? std::sin(h) / h : 1.0f - h * h * 0.16666667f;
    const float k = dt * 0.5f * s;
    const Quaternion dq{w.x * k, w.y * k, w.z * k, std::cos(h)};
    Quaternion q;
    // The step's turn is the left operand because w is in world axes.
    QuaternionMultiply(&q, &dq, &m.m_rotation);
    // Renormalising stops rounding errors from building up over many steps, and the conjugate
    // stored below is the inverse only for a unit quaternion.
    const float inv = 1.0f / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    q = Quaternion{q.x * inv, q.y * inv, q.z * inv, q.w * inv};
    m.m_centreOfMass = c;
    m.m_rotation = q;
    m.m_inverseRotation = Quaternion{-q.x, -q.y, -q.z, q.w};
}

void CPhysEntity::DampAndClamp() {
    if (m_motion == nullptr) return;
    const float max = GetMaxAngularSpeed();
    Vector4& w = m_angularVelocity;
    const float w2 = DynLength4Sq(w);
    // Rotation slower than the minimum is cut to zero, since damping by a factor alone would only
    // approach it.
    if (w2 >= g_minAngularSpeed * g_minAngularSpeed) {
        // Clamping comes before damping: with a maximum of 25 and damping of 0.99, a speed of 100
        // ends at 24.75.
        if (w2 > max * max) w = w * (max / std::sqrt(w2));
        w = w * GetAngularDamping();
    } else {
        w = Vector4{};
    }
    UpdateAngularMomentum();
    Vector4& v = m_linearVelocity;
    const float v2 = DynLength4Sq(v);
    if (g_maxLinearSpeed > 0.0f && v2 > g_maxLinearSpeed * g_maxLinearSpeed) v = v * (g_maxLinearSpeed / std::sqrt(v2));
    // Energy is measured last so that it reflects the damped and clamped velocities.
    UpdateEnergy();
}

void CPhysEntity::ComputeKineticEnergy(const Vector4& linearVelocity, const Vector4& angularVelocity) {
    if (m_motion == nullptr) return;
    S_PHYS_MOTION& m = *m_motion;
    Vector4 omega;
    // The inertia holds three principal moments, so the angular velocity must be turned into the
    // body's frame before it is multiplied by them.
    QuaternionRotateVector(&omega, &m.m_inverseRotation, &angularVelocity);
    const float e = 0.5f * m.m_mass * DynLength3Sq(linearVelocity) +
                    0.5f * (m.m_inertia.x * omega.x * omega.x + m.m_inertia.y * omega.y * omega.y +
                            m.m_inertia.z * omega.z * omega.z);
    // Each call shifts the last energy into the previous one. A second call with unchanged
    // velocities makes the two equal, which resets the rising count in UpdateEnergy.
    m.m_previousKineticEnergy = m.m_kineticEnergy;
    m.m_kineticEnergy = e;
}

void CPhysEntity::UpdateEnergy() {
    if (m_motion == nullptr) return;
    ComputeKineticEnergy(m_linearVelocity, m_angularVelocity);
    S_PHYS_MOTION& m = *m_motion;
    const float e = GetSleepEnergy();
    // The limit scales with mass, so heavy and light bodies settle at the same speed: a mass of 10
    // and a sleep energy of 0.005 give a limit of 0.05. Both step counters stop at 6.
    if (m.m_kineticEnergy >= m.m_mass * e) {
        m.m_lowEnergySteps = 0;
    } else if (m.m_lowEnergySteps < 6) {
        ++m.m_lowEnergySteps;
    }
    if (m.m_kineticEnergy > m.m_previousKineticEnergy) {
        if (m.m_risingEnergySteps < 6) ++m.m_risingEnergySteps;
    } else {
        m.m_risingEnergySteps = 0;
    }
}

void CPhysEntity::DeriveBodyPose() {
    if (m_motion == nullptr) return;
    S_PHYS_MOTION& m = *m_motion;
    Vector4 offset;
    QuaternionRotateVector(&offset, &m.m_rotation, &m_localPosition);
    // The motion record tracks the centre of mass, so the body's position is that centre plus the
    // local offset turned into world space.
    m.m_bodyPosition = Vector4{m.m_centreOfMass.x + offset.x, m.m_centreOfMass.y + offset.y,
                               m.m_centreOfMass.z + offset.z, 0.0f};
    QuaternionMultiply(&m.m_bodyRotation, &m.m_rotation, &m_localRotation);
    QuaternionNormalize(&m.m_bodyRotation, &m.m_bodyRotation);
    const Quaternion& r = m.m_bodyRotation;
    m.m_inverseBodyRotation = Quaternion{-r.x, -r.y, -r.z, r.w};
}

void CPhysEntity::UpdateAngularMomentum() {
    if (m_motion == nullptr) return;
    const Matrix44 inertia = GetWorldInertia();
    const Vector4& w = m_angularVelocity;
    Vector4& l = m_motion->m_angularMomentum;
    l.x = inertia.m[0][0] * w.x + inertia.m[0][1] * w.y + inertia.m[0][2] * w.z;
    l.y = inertia.m[1][0] * w.x + inertia.m[1][1] * w.y + inertia.m[1][2] * w.z;
    l.z = inertia.m[2][0] * w.x + inertia.m[2][1] * w.y + inertia.m[2][2] * w.z;
    l.w = 0.0f;
}

void CPhysEntity::CopyMotion(const CPhysEntity* from, CPhysEntity* to) {
    if (to->m_motion == nullptr) return;
    S_PHYS_MOTION& m = *to->m_motion;
    m.m_centreOfMass = WithW(from->GetPosition(), 1.0f);
    m.m_rotation = from->GetRotation();
    m.m_inverseRotation = Quaternion{-m.m_rotation.x, -m.m_rotation.y, -m.m_rotation.z, m.m_rotation.w};
    to->m_angularVelocity = from->m_angularVelocity;
    to->UpdateAngularMomentum();
    to->m_linearVelocity = from->m_linearVelocity;
    // Energy needs the inverse rotation and both velocities, so it follows them.
    to->UpdateEnergy();
    to->DeriveBodyPose();
}

void CPhysEntity::SetCentreOfMassPosition(const Vector4& position) {
    if (m_motion == nullptr) return;
    m_motion->m_centreOfMass = WithW(position, 1.0f);
    Vector4 offset;
    QuaternionRotateVector(&offset, &m_motion->m_rotation, &m_localPosition);
    // Moves the shape with the centre but leaves its orientation alone.
    if (m_shape) m_shape->SetCentre(WithW(DynAdd3(m_motion->m_centreOfMass, offset), 1.0f));
}

void CPhysEntity::SetMotionPose(const Vector4& position, const Quaternion& rotation, bool sync) {
    if (m_motion == nullptr) return;
    m_motion->m_centreOfMass = WithW(position, 1.0f);
    m_motion->m_rotation = rotation;
    m_motion->m_inverseRotation = Quaternion{-rotation.x, -rotation.y, -rotation.z, rotation.w};
    // Without sync the shape stays where it was until something else moves it.
    if (sync) SyncShapeFromMotion();
}

void CPhysEntity::RefreshInverseInertia() {
    if (m_motion == nullptr) return;
    const Vector4& i = m_motion->m_inertia;
    m_motion->m_inverseInertia = Vector4{1.0f / i.x, 1.0f / i.y, 1.0f / i.z, 1.0f};
}

void CPhysEntity::SetKinematic(uint8_t on) {
    on = on ? 1 : 0;
    if (m_motion == nullptr || m_kinematic == on) return;
    // Refused while the graph node has edges other than contacts: 3 edges of which 2 are contacts
    // leave the body unchanged.
    if (m_graphNode != nullptr && m_graphNode->edgeCount != m_graphNode->contactEdgeCount) return;
    m_kinematic = on;
    if (m_graphNode != nullptr) m_graphNode->dynamic = on ? 0 : 1;
    m_scene->m_topologyChanged = 1;
    if (m_shape != nullptr) {
        m_shape->LockWords();
        if (on) {
            // Turning kinematic on adds bit 2 to the mask and keeps the rest, while turning it off
            // leaves just that bit. AddEntity sets the mask the same way for non-dynamic and
            // dynamic bodies.
            m_shape->m_listenerMask |= 2;
            m_linearVelocity = Vector4{};
            m_angularVelocity = Vector4{};
        } else {
            m_shape->m_listenerMask = 2;
        }
        m_shape->UnlockWords();
    } else if (on) {
        m_linearVelocity = Vector4{};
        m_angularVelocity = Vector4{};
    }
    // While kinematic the world inertia is not the body's own, so the stored momentum is
    // rebuilt from w with the body's own inertia when it moves by itself again.
    if (!on) UpdateAngularMomentum();
    m_scene->m_clustersDirty = 1;
}

void CPhysEntity::SetClusterAnchored(uint8_t value) {
    // Storing the value already held does not raise the topology flag, and a flag already raised
    // stays up.
    if (m_scene->m_topologyChanged || m_clusterAnchored != value) m_scene->m_topologyChanged = 1;
    m_clusterAnchored = value;
}

}  // namespace fzgl
