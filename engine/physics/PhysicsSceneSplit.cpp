/*
 * Cuts a capsule body in two with a plane and puts two shorter capsules in its place. The geometry
 * and the contact graph are checked first, then the rigid joints are sorted by side with their
 * anchors in world space. The two pieces are built and given the source's motion before the source
 * is removed, so every refusal leaves the source in the scene. Last, the noted joints are made
 * again on the new pieces.
 */
#include <cmath>

#include "engine/math/MathQuaternion.h"
#include "engine/math/VectorOperators.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"

namespace fzgl {

namespace {

constexpr float kSplitParallel = 0.0011920929f;
constexpr int32_t kSplitMaxJoints = 64;

// The anchor is kept in world space because the source body, whose local frame the joint used, is
// gone by the time the joint is made again.
struct SplitJoint {
    CPhysEntity* other;
    Vector4 anchor;
};

Vector4 SplitRotate(const Quaternion& q, const Vector4& v) {
    Vector4 out;
    QuaternionRotateVector(&out, &q, &v);
    return out;
}

}  // namespace

// The piece on the side the normal points to goes to positive, the other to negative; either
// pointer may be null. False means no split took place.
bool CPhysScene::SplitCapsuleEntity(CPhysEntity* body, const Vector4& point, const Vector4& normal,
                                    CPhysEntity** negative, CPhysEntity** positive) {
    if (body == nullptr || body->m_kind != 0 || body->m_kinematic || body->GetShape() == nullptr ||
        body->GetMotion() == nullptr)
        return false;
    const CCollisionShape* shape = body->GetShape();
    if (shape->GetKind() != SHAPE_CAPSULE) return false;
    const S_PHYS_GRAPH_NODE* node = body->m_graphNode;
    // Only contacts and rigid joints may touch the body. With 5 edges, 2 of them rigid and 3
    // contacts, 5 - 2 equals 3 and the cut goes on; one other joint among them breaks the
    // equality.
    if (node != nullptr && node->edgeCount - node->rigidEdgeCount != node->contactEdgeCount) return false;
    const S_SHAPE_CAPSULE& capsule = shape->GetRecord<S_SHAPE_CAPSULE>();
    const float h = capsule.halfLength, r = capsule.radius;
    if (h < r) return false;
    const Vector4 c = shape->GetCentre();
    const Quaternion rotation = *shape->GetOrientation();
    const Vector4 a = SplitRotate(rotation, Vector4{0, 1, 0, 0});
    const float na = Dot3V(normal, a);
    // A plane along the axis cuts nowhere in particular.
    if (std::fabs(na) < kSplitParallel) return false;
    // Signed distance along the axis from the centre to the plane. With c at the origin, a and
    // normal both (0,1,0) and point (0,2,0), t is 2.
    const float t = Dot3V(normal, point - c) / na;
    // The range keeps each piece's half length at r/2 or more. For h = 3 and r = 1, t may run from
    // -2 to 2, and t = 2 gives halves of 0.5 and 2.5.
    if (!std::isfinite(t) || t < -(h - r) || t > h - r) return false;

    // The rigid joints go to the piece on their anchor's side.
    SplitJoint sides[2][kSplitMaxJoints];
    int32_t counts[2] = {0, 0};
    const S_PHYS_GRAPH_EDGE* edge = node != nullptr ? node->firstEdge : nullptr;
    for (int32_t i = 0; node != nullptr && i < node->edgeCount && edge != nullptr; ++i, edge = edge->NextAround(node)) {
        if (edge->kind != kPhysEdgeRigid || edge->constraint == nullptr) continue;
        const CPhysConstraint* joint = edge->constraint;
        const bool isA = joint->m_bodyA == body;
        const Vector4 local = isA ? joint->m_localAnchorA : joint->m_localAnchorB;
        const Vector4 anchor = WithW(body->GetPosition() + SplitRotate(body->GetRotation(), local), 1.0f);
        // An anchor exactly on the plane counts as the negative side.
        const int side = Dot3V(anchor - point, normal) > 0.0f ? 1 : 0;
        if (counts[side] == kSplitMaxJoints) return false;
        sides[side][counts[side]++] = SplitJoint{isA ? joint->m_bodyB : joint->m_bodyA, anchor};
    }

    // Pieces' masses by the capsule body's own formula add up to the source's mass.
    const float mass = body->GetMotion()->m_mass;
    // The divisor does not contain t, so the density is the same wherever the cut falls. With r =
    // 1, h = 3 and a mass of 32 it is 32 / 10.667, about 3.
    const float density = mass / (r * r * (2.0f * h + 2.0f * r + 8.0f * r / 3.0f));
    // Along a from the cut: the upper part lies on the normal's side when n . a > 0.
    const float upperHalf = (h - t) * 0.5f, lowerHalf = (h + t) * 0.5f;
    // For h = 3 and t = 1 the upper piece spans 1 to 3, so its half is 1 and its centre lies at 2;
    // the lower spans -3 to 1, with half 2 and centre -1.
    const Vector4 upperCentre = WithW(c + a * ((t + h) * 0.5f), 1.0f);
    const Vector4 lowerCentre = WithW(c + a * ((t - h) * 0.5f), 1.0f);
    const bool upperPositive = na > 0.0f;
    const float halves[2] = {upperPositive ? lowerHalf : upperHalf, upperPositive ? upperHalf : lowerHalf};
    const Vector4 centres[2] = {upperPositive ? lowerCentre : upperCentre, upperPositive ? upperCentre : lowerCentre};
    const Vector4 w = body->m_angularVelocity;
    const Vector4 v = body->m_linearVelocity;
    const Vector4 sourceCentre = body->GetPosition();
    CPhysEntity* pieces[2] = {nullptr, nullptr};
    for (int side = 1; side >= 0; --side) {
        pieces[side] = AddCapsuleEntity(halves[side], r, density, body->m_friction, body->m_restitution, centres[side],
                                        rotation);
        if (pieces[side] == nullptr) {
            // Nothing half done: the source stays as it was.
            if (side == 0) RemoveEntity(nullptr, pieces[1]);
            return false;
        }
        // The velocity the source had at the piece's centre, v + w x offset, so the pieces start
        // out moving as the one body did.
        pieces[side]->SetLinearVelocityQuiet(WithW(v + Cross3V(w, pieces[side]->GetPosition() - sourceCentre), 0.0f));
        pieces[side]->m_angularVelocity = w;
        // m_angularVelocity was written directly, so the momentum has to be brought up to date by
        // hand.
        pieces[side]->UpdateAngularMomentum();
    }
    RemoveEntity(nullptr, body);
    for (int side = 1; side >= 0; --side)
        for (int32_t i = 0; i < counts[side]; ++i) {
            // The piece becomes bodyA whichever end the source held, and both frames are the
            // identity.
            S_PHYS_JOINT_DESC desc{};
            desc.bodyA = pieces[side];
            desc.bodyB = sides[side][i].other;
            desc.anchor = sides[side][i].anchor;
            desc.frameA = desc.frameB = Quaternion{0, 0, 0, 1};
            AddRigidJointAndDissolve(desc);
        }
    if (negative != nullptr) *negative = pieces[0];
    if (positive != nullptr) *positive = pieces[1];
    return true;
}

}  // namespace fzgl
