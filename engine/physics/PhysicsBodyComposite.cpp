/*
 * Moves a body from its own motion frame into a composite's and back again. Joining saves the
 * body's own mass, inertia and local pose before overwriting them, and restates the shape's pose
 * relative to the composite centre. Leaving rebuilds the body's frame from those saved values and
 * from where the shape now stands. A second join with no leave between would therefore save the
 * composite's values over the body's own.
 */
#include "engine/math/MathQuaternion.h"
#include "engine/math/VectorOperators.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/PhysicsBody.h"

namespace fzgl {

namespace {

Quaternion CompositeConjugate(const Quaternion& q) { return Quaternion{-q.x, -q.y, -q.z, q.w}; }

Vector4 CompositeRotate(const Quaternion& q, const Vector4& v) {
    Vector4 out;
    QuaternionRotateVector(&out, &q, &v);
    return out;
}

Quaternion CompositeMultiply(const Quaternion& a, const Quaternion& b) {
    Quaternion out;
    QuaternionMultiply(&out, &a, &b);
    return out;
}

Vector4 CompositeReciprocals(const Vector4& v) { return Vector4{1.0f / v.x, 1.0f / v.y, 1.0f / v.z, 1.0f}; }

}  // namespace

void CPhysEntity::JoinComposite(float mass, const Vector4& centre, const Quaternion& rotation, const Vector4& moments,
                                const Vector4& linearVelocity, const Vector4& angularMomentum,
                                const Vector4& linearImpulse, const Vector4& angularImpulse) {
    if (m_motion == nullptr || m_shape == nullptr) return;
    S_PHYS_MOTION& m = *m_motion;
    m_ownLocalPosition = m_localPosition;
    m_ownLocalRotation = m_localRotation;
    m_ownInverseLocalRotation = CompositeConjugate(m_localRotation);
    m.m_ownMass = m.m_mass;
    m.m_ownInertia = m.m_inertia;
    const Quaternion inverse = CompositeConjugate(rotation);
    const Vector4 s = m_shape->GetCentre();
    // Subtracting the centre and turning by the inverse gives the shape's place in composite
    // space: with no rotation, a shape at x 5 and a centre at x 3 give x 2.
    m_localPosition = WithW(CompositeRotate(inverse, s - centre), 0.0f);
    m_localRotation = CompositeMultiply(inverse, *m_shape->GetOrientation());
    m.m_inertia = WithW(moments, 1.0f);
    m.m_inverseInertia = CompositeReciprocals(moments);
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
    const Vector4 c0 = m.m_centreOfMass;
    const Vector4 s = m_shape->GetCentre();
    const Quaternion r = *m_shape->GetOrientation();
    m_localRotation = m_ownLocalRotation;
    m_localPosition = m_ownLocalPosition;
    // The shape's rotation is motion rotation times local rotation, so multiplying by the saved
    // inverse on the right recovers the body's own motion rotation.
    m.m_rotation = CompositeMultiply(r, m_ownInverseLocalRotation);
    m.m_inverseRotation = CompositeConjugate(m.m_rotation);
    const Vector4 c1 = WithW(s - CompositeRotate(m.m_rotation, m_ownLocalPosition), 1.0f);
    m.m_centreOfMass = c1;
    m.m_inertia = m.m_ownInertia;
    m.m_inverseInertia = CompositeReciprocals(m.m_ownInertia);
    m.m_mass = m.m_ownMass;
    // Comes after the rotation and inertia are restored, because momentum depends on both.
    UpdateAngularMomentum();
    const Vector4 d = WithW(c1 - c0, 0.0f);
    m.m_angularImpulse = m.m_angularImpulse + WithW(Cross3V(d, m.m_linearImpulse), 0.0f);
    // The reference point shifts by d, and on a rotating body a point offset by d moves at v + w x
    // d.
    m_linearVelocity = m_linearVelocity + WithW(Cross3V(m_angularVelocity, d), 0.0f);
    m_poseDirty = 0;
}

}  // namespace fzgl
