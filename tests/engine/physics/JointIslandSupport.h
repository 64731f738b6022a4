/*
 * Gives joint tests a fixture that creates bodies, fills the common part of a joint description
 * and steps an island without calling the scene's own step. Each step makes a fresh solver, loads
 * it from the bodies and joints, and copies its results back into the bodies' motions. What
 * carries over between steps lives in those bodies and joints, so a test passes the same ones
 * repeatedly and then reads poses, velocities or the anchor gap.
 */
#pragma once
// One island of bodies and joints stepped by the LCP the way a scene step solves it:
// forces in, position pass, velocity pass, both results integrated.
#include <vector>

#include "engine/math/MathQuaternion.h"
#include "engine/physics/Solver.h"
#include "engine/physics/SolverIntegration.h"
#include "tests/engine/physics/PhysicsSceneTestSupport.h"

namespace physicstest {

class JointIslandTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene = MakeScene(256, 16, 256);
        ASSERT_NE(scene, nullptr);
    }
    // A unit-mass sphere of radius 0.1 with the given inertia diagonal.
    CPhysEntity* AddBody(int32_t kind, const Vector4& position, const Quaternion& rotation, float inertia = 0.02f) {
        S_SPHERE sphere{};
        sphere.radius = 0.1f;
        CCollisionShape* shape = CCollisionShape::CreateSphere(context, sphere);
        if (shape == nullptr) return nullptr;
        S_PHYS_ENTITY_DESC desc = SceneBodyDesc(shape, kind, 0.0f);
        desc.position = position;
        desc.rotation = rotation;
        desc.inertia = Vector4{inertia, inertia, inertia, 0};
        CPhysEntity* body = scene->AddEntity(desc, 0);
        // Drops the creation reference whether or not AddEntity succeeded, so the caller never has
        // a shape to release.
        ReleaseRefLocked(shape);
        if (body != nullptr && body->GetMotion() != nullptr) {
            body->GetMotion()->m_angularDamping = 1.0f;
            body->GetMotion()->m_maxAngularSpeed = 1000.0f;
        }
        return body;
    }
    static S_PHYS_JOINT_DESC Head(CPhysEntity* a, CPhysEntity* b, const Vector4& anchor) {
        S_PHYS_JOINT_DESC desc{};
        desc.bodyA = a;
        desc.bodyB = b;
        desc.anchor = anchor;
        desc.frameA = desc.frameB = Quaternion{0, 0, 0, 1};
        return desc;
    }
    // One step of dt over every body and joint given; the joints' body indices are
    // their bodies' places in `bodies`.
    bool StepIsland(const std::vector<CPhysEntity*>& bodies, const std::vector<CPhysConstraint*>& joints, float dt,
                    const Vector4& gravity, int32_t iterations = 10) {
        // Set before SetStepParameters is handed the scene; the value stays there after the call.
        scene->m_timeStep = dt;
        int32_t rows = 0;
        for (CPhysConstraint* j : joints) {
            for (size_t i = 0; i < bodies.size(); ++i) {
                // A joint whose body is missing from the list keeps its old index, so both of its
                // bodies must be passed in.
                if (bodies[i] == j->m_bodyA) j->m_bodyIndexA = int32_t(i);
                if (bodies[i] == j->m_bodyB) j->m_bodyIndexB = int32_t(i);
            }
            rows += CountConstraintRows(j->m_kind);
        }
        for (CPhysEntity* b : bodies) {
            IntegrateForces(b, dt, gravity);
            UpdateAngularVelocity(b);
        }
        CPhysLcp lcp(&sceneHeap);
        // By now the forces have already changed the bodies, so a false return leaves a half-done
        // step.
        if (!lcp.Setup(int32_t(bodies.size()), rows, int32_t(joints.size()))) return false;
        lcp.SetStepParameters(*scene);
        if (!lcp.LoadBodiesAndRows(bodies.data(), joints.data())) return false;
        lcp.RunPasses(joints.data(), iterations, true);
        for (size_t i = 0; i < bodies.size(); ++i) {
            S_PHYS_MOTION* m = bodies[i]->GetMotion();
            if (m == nullptr || !IsIntegratedBody(bodies[i])) continue;
            // Six floats per body, linear in 0 to 2 and angular in 3 to 5, under the same index
            // the joints were given.
            const float* v = lcp.VelocityDelta(int32_t(i));
            const float* p = lcp.PositionDelta(int32_t(i));
            m->m_deltaLinearVelocity = Vector4{v[0], v[1], v[2], 0};
            m->m_deltaAngularVelocity = Vector4{v[3], v[4], v[5], 0};
            m->m_positionDeltaLinear = Vector4{p[0], p[1], p[2], 0};
            m->m_positionDeltaAngular = Vector4{p[3], p[4], p[5], 0};
            IntegrateSplit(bodies[i], dt);
        }
        return true;
    }
};

// Quaternions take half the angle: a turn of 1.0 gives z = sin 0.5 = 0.479 and w = cos 0.5 =
// 0.878.
inline Quaternion AboutZ(float angle) { return Quaternion{0, 0, std::sin(angle / 2), std::cos(angle / 2)}; }
inline Quaternion AboutY(float angle) { return Quaternion{0, std::sin(angle / 2), 0, std::cos(angle / 2)}; }

// World anchor of a joint's side: body position plus its turned local anchor.
inline Vector4 JointWorldAnchor(const CPhysEntity* body, const Vector4& local) {
    Vector4 t;
    QuaternionRotateVector(&t, &body->GetRotation(), &local);
    const Vector4& p = body->GetPosition();
    return Vector4{p.x + t.x, p.y + t.y, p.z + t.z, 1};
}

// Zero while both sides name the same world point. If B alone shifts by (0.1, 0.15, -0.1) without
// turning, the gap is sqrt(0.0425) = 0.206.
inline float JointAnchorGap(const CPhysConstraint& j) {
    const Vector4 a = JointWorldAnchor(j.m_bodyA, j.m_localAnchorA);
    const Vector4 b = JointWorldAnchor(j.m_bodyB, j.m_localAnchorB);
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace physicstest
