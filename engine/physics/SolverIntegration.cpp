/*
 * Carries dynamic bodies through the parts of a sub-step that lie on either side of the solver.
 * Beforehand, IntegrateForces and UpdateAngularVelocity turn the accumulated impulses into
 * velocities and empty the accumulators. Afterwards, IntegrateSplit or IntegrateSinglePass reads
 * the solver's deltas from the motion record, moves the body and rebuilds its spin from angular
 * momentum. Bodies that fail IsIntegratedBody pass through untouched; excluded ones still take
 * forces but are not moved here.
 */
#include "engine/physics/SolverIntegration.h"

#include <algorithm>
#include <cmath>

#include "engine/math/MathMatrix.h"
#include "engine/physics/PhysicsBody.h"

namespace fzgl {

namespace {

constexpr float kIntegrationDampEpsilon = 1.1920929e-5f;

Vector4 IntegrationTimes3(const Matrix44& m, const Vector4& v, float w) {
    return Vector4{m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z,
                   m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
                   m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z, w};
}

Vector4 IntegrationAdd4(const Vector4& a, const Vector4& b) { return Vector4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

// Keeps a's w, so adding a delta leaves the fourth component of a velocity alone.
Vector4 IntegrationAdd3(const Vector4& a, const Vector4& b) { return Vector4{a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }

// The moved body's shape follows; limits, damping and rest bookkeeping first.
void IntegrationFinish(CPhysEntity* body) {
    body->DampAndClamp();
    body->DeriveBodyPose();
    body->SyncShapeFromMotion();
}

}  // namespace

bool IsIntegratedBody(const CPhysEntity* body) {
    return body->m_kind == kPhysBodyDynamic && body->m_kinematic == 0 && body->m_notSimulated == 0 &&
           body->GetMotion() != nullptr;
}

Matrix44 ComputeWorldInverseInertia(const CPhysEntity* body) {
    Matrix44 out;
    for (auto& row : out.m)
        for (float& v : row) v = 0.0f;
    const S_PHYS_MOTION* motion = body->GetMotion();
    if (motion == nullptr || body->m_kinematic != 0) return out;
    // Rows of this matrix are the images of the axes, as for the world inertia.
    Matrix44 rows;
    Matrix44FromQuaternion(&rows, &motion->m_rotation);
    const float d[3] = {motion->m_inverseInertia.x, motion->m_inverseInertia.y, motion->m_inverseInertia.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            float s = 0.0f;
            // Row k of the rotation is body axis k in the world, so this sums d[k] times the outer
            // product of that axis with itself. A quarter turn about z with d = (1, 2, 3) gives
            // diag(2, 1, 3); signs cancel because each axis enters twice.
            for (int k = 0; k < 3; ++k) s += rows.m[k][r] * d[k] * rows.m[k][c];
            out.m[r][c] = s;
        }
    return out;
}

void IntegrateForces(CPhysEntity* body, float dt, const Vector4& gravity) {
    if (!IsIntegratedBody(body)) return;
    S_PHYS_MOTION& m = *body->GetMotion();
    Vector4& v = body->m_linearVelocity;
    m.m_savedLinearVelocity = v;
    const Vector4& f = m.m_linearImpulse;
    const float invMass = 1.0f / m.m_mass;
    // The accumulator already holds an impulse, so it is divided by the mass but not multiplied by
    // dt; gravity is an acceleration and needs dt.
    v = Vector4{v.x + invMass * f.x + dt * gravity.x, v.y + invMass * f.y + dt * gravity.y,
                v.z + invMass * f.z + dt * gravity.z, v.w + invMass * f.w + dt * gravity.w};
    // A pushed body is not slowed: damping would fight the push.
    if (f.x == 0.0f && f.y == 0.0f && f.z == 0.0f && f.w == 0.0f) {
        const float s = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        float k = 1.0f;
        const float d1 = s - m.m_dampQuadraticSpeed;
        // The speed removed is the coefficient times the squared excess, capped at the excess. At
        // speed 10 with threshold 4 and coefficient 0.05 that is 0.05 x 36 = 1.8, so k becomes
        // 0.82. The linear term below measures its excess from the same undamped s.
        if (m.m_dampQuadratic > 0.0f && d1 > kIntegrationDampEpsilon)
            k -= std::min(d1 / s, m.m_dampQuadratic * d1 * d1 / s);
        const float d2 = s - m.m_dampLinearSpeed;
        if (m.m_dampLinear > 0.0f && d2 > kIntegrationDampEpsilon) k -= std::min(d2 / s, m.m_dampLinear * d2 / s);
        if (k != 1.0f) v = Vector4{v.x * k, v.y * k, v.z * k, v.w * k};
    }
    // f refers to this field, so it can be cleared only after the damping test has read it.
    m.m_linearImpulse = Vector4{};
    m.m_impact = 0.0f;
}

void UpdateAngularVelocity(CPhysEntity* body) {
    if (!IsIntegratedBody(body)) return;
    S_PHYS_MOTION& m = *body->GetMotion();
    m.m_savedAngularVelocity = body->m_angularVelocity;
    // Momentum is the lasting quantity and the velocity is derived from it, so a turning body with
    // uneven inertia changes its spin even when no torque arrives.
    m.m_angularMomentum = IntegrationAdd4(m.m_angularMomentum, m.m_angularImpulse);
    body->m_angularVelocity = IntegrationTimes3(ComputeWorldInverseInertia(body), m.m_angularMomentum, m.m_angularMomentum.w);
    m.m_angularImpulse = Vector4{};
}

void IntegrateSplit(CPhysEntity* body, float dt) {
    if (!IsIntegratedBody(body) || body->m_excluded != 0) return;
    S_PHYS_MOTION& m = *body->GetMotion();
    const Matrix44 inertia = body->GetWorldInertia();
    // Must be taken before Integrate turns the body: it pairs the old orientation's inertia with
    // the spin the velocity pass asks for.
    const Vector4 momentum =
        IntegrationTimes3(inertia, IntegrationAdd3(body->m_angularVelocity, m.m_deltaAngularVelocity), 0.0f);
    body->m_linearVelocity = IntegrationAdd3(body->m_linearVelocity, m.m_positionDeltaLinear);
    body->m_angularVelocity = IntegrationAdd3(body->m_angularVelocity, m.m_positionDeltaAngular);
    body->Integrate(dt);
    Vector4& v = body->m_linearVelocity;
    // Takes the position delta out again and puts the velocity delta in. From speed 1 with a
    // position delta of 0.5 and a velocity delta of 0.2, the body moves at 1.5 but ends at 1.2.
    v = Vector4{v.x + m.m_deltaLinearVelocity.x - m.m_positionDeltaLinear.x,
                v.y + m.m_deltaLinearVelocity.y - m.m_positionDeltaLinear.y,
                v.z + m.m_deltaLinearVelocity.z - m.m_positionDeltaLinear.z, v.w};
    body->m_angularVelocity = IntegrationTimes3(ComputeWorldInverseInertia(body), momentum, 0.0f);
    IntegrationFinish(body);
}

void IntegrateSinglePass(CPhysEntity* body, float dt) {
    if (!IsIntegratedBody(body) || body->m_excluded != 0) return;
    S_PHYS_MOTION& m = *body->GetMotion();
    body->m_linearVelocity = IntegrationAdd3(body->m_linearVelocity, m.m_positionDeltaLinear);
    body->m_angularVelocity = IntegrationAdd3(body->m_angularVelocity, m.m_positionDeltaAngular);
    // Unlike the split version, the momentum includes the position delta, which therefore stays in
    // the spin just as it stays in the linear velocity.
    const Vector4 momentum = IntegrationTimes3(body->GetWorldInertia(), body->m_angularVelocity, 0.0f);
    body->Integrate(dt);
    body->m_angularVelocity = IntegrationTimes3(ComputeWorldInverseInertia(body), momentum, 0.0f);
    IntegrationFinish(body);
}

}  // namespace fzgl
