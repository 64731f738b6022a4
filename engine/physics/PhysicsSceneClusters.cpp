/*
 * Makes each rigid cluster of bodies behave as one body by giving its members identical motion
 * data. For a free cluster, the members' own mass, inertia, momentum and impulses are merged into
 * a composite that is written to every member; later impulses are summed across them, and the
 * first member's motion is finally copied to the rest. Anchored clusters form no composite: their
 * members go back to their own values and their impulses are cleared. The cluster list and the
 * first node of each cluster tie these passes together, so composites must be rebuilt when
 * membership changes.
 */
#include "engine/math/MathMatrix.h"
#include "engine/math/VectorOperators.h"
#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysBodyMath.h"
#include "engine/physics/PhysClusterWalk.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"

namespace fzgl {

namespace {

constexpr float kCompositeTolerance = 0.0011920929f;
constexpr int32_t kCompositeSweeps = 3;

Vector4 ClusterTimes3(const Matrix44& m, const Vector4& v) {
    return Vector4{m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z,
                   m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
                   m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z, 0.0f};
}

}  // namespace

// Every member needs a motion, and the total mass must be above zero because it is divided by.
// Members still in a composite leave it first, otherwise the sums would count composite values
// once per member instead of each body's own.
void CPhysScene::ComputeCompositeMotion(CPhysEntity* const* members, uint32_t count) {
    if (count == 0) return;
    for (uint32_t i = 0; i < count; ++i)
        if (members[i]->m_poseDirty) members[i]->LeaveComposite();
    float mass = 0.0f;
    Vector4 weighted{};
    for (uint32_t i = 0; i < count; ++i) {
        const S_PHYS_MOTION& m = *members[i]->GetMotion();
        mass += m.m_mass;
        weighted = weighted + m.m_centreOfMass * m.m_mass;
    }
    // Mass-weighted mean: masses 1 at x = 0 and 3 at x = 4 give 12 / 4 = 3.
    const Vector4 centre{weighted.x / mass, weighted.y / mass, weighted.z / mass, 1.0f};
    Matrix44 inertia{};
    Vector4 momentum{}, angular{}, impulse{}, angularImpulse{};
    for (uint32_t i = 0; i < count; ++i) {
        const CPhysEntity* body = members[i];
        const S_PHYS_MOTION& m = *body->GetMotion();
        const Vector4 d = WithW(m.m_centreOfMass - centre, 0.0f);
        const Matrix44 own = body->GetWorldInertia();
        const float dd = Dot3V(d, d);
        const float dv[3] = {d.x, d.y, d.z};
        // Parallel axis theorem, moving each tensor to the common centre: mass 2 at d = (3, 0, 0)
        // has dd = 9, so xx gains 2 * (9 - 9) = 0 while yy and zz gain 18.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                inertia.m[r][c] += own.m[r][c] + m.m_mass * ((r == c ? dd : 0.0f) - dv[r] * dv[c]);
        const Vector4 p = WithW(body->m_linearVelocity * m.m_mass, 0.0f);
        momentum = momentum + p;
        // Orbital part about the common centre plus the body's own spin; the impulses below are
        // shifted the same way.
        angular = angular + Cross3V(d, p) + WithW(m.m_angularMomentum, 0.0f);
        impulse = impulse + WithW(m.m_linearImpulse, 0.0f);
        angularImpulse = angularImpulse + Cross3V(d, m.m_linearImpulse) + WithW(m.m_angularImpulse, 0.0f);
    }
    inertia.m[3][3] = 1.0f;
    Matrix44 inverse{};
    Matrix44Inverse3x3(&inverse, &inertia);
    const Vector4 omega = ClusterTimes3(inverse, angular);
    Quaternion rotation;
    Vector4 moments;
    PhysDiagonalizeInertia(&rotation, &moments, inertia, kCompositeSweeps, kCompositeTolerance);
    PhysConditionInertia(&moments, mass);
    // The conditioned tensor in world axes; the composite keeps the angular velocity.
    Matrix44 axes;
    Matrix44FromQuaternion(&axes, &rotation);
    Matrix44 conditioned{};
    const float k[3] = {moments.x, moments.y, moments.z};
    // The rows of axes are the principal directions, so this sums k[j] times the outer product of
    // row j with itself.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 3; ++j) conditioned.m[r][c] += axes.m[j][r] * k[j] * axes.m[j][c];
    // With inertia 2 and momentum 6 the spin is 3; if conditioning raises the inertia to 4, the
    // momentum must become 12 to keep it.
    const Vector4 newAngular = ClusterTimes3(conditioned, omega);
    const float invMass = 1.0f / mass;
    const Vector4 velocity{momentum.x * invMass, momentum.y * invMass, momentum.z * invMass, momentum.w * invMass};
    for (uint32_t i = 0; i < count; ++i)
        members[i]->JoinComposite(mass, centre, rotation, moments, velocity, newAngular, impulse, angularImpulse);
}

void CPhysScene::RestoreMembers(CPhysEntity* const* members, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        if (members[i]->m_poseDirty) members[i]->LeaveComposite();
}

void CPhysScene::UpdateRigidClusterBodies() {
    CPhysArray<CPhysEntity*> members(m_physicsAllocator);
    for (auto* e = m_rigidClusterRangeArray.First(); e != m_rigidClusterRangeArray.End(); e = e->next) {
        const S_PHYS_RIGID_CLUSTER& cluster = e->payload;
        if (cluster.inactive || cluster.firstNodeCell == nullptr) continue;
        members.Resize(0);
        bool complete = true;
        S_PHYS_GRAPH_NODE* first = static_cast<S_PHYS_GRAPH_NODE*>(cluster.firstNodeCell->payload);
        ForEachClusterMember(cluster, [&](S_PHYS_GRAPH_NODE* node) {
            // The push stands on the left so that it still runs after a failure, and one failure
            // keeps the result false.
            complete = members.PushBack(node->body) && complete;
            node->clusterRepresentative = first;
            node->body->SetClusterAnchored(cluster.anchored);
            node->body->m_clusterMember = 1;
        });
        // The loop marked the first node like the others; undoing that afterwards leaves it as the
        // one the rest point to.
        first->clusterRepresentative = nullptr;
        first->body->m_clusterMember = 0;
        // A composite of only some members would move the rest wrongly: they keep
        // their own values until memory allows.
        if (!cluster.anchored && complete) {
            ComputeCompositeMotion(members.Data(), uint32_t(members.Count()));
        } else {
            RestoreMembers(members.Data(), uint32_t(members.Count()));
        }
    }
}

// Not repeatable: impulses 1, 2 and 3 become 6 on each member, and a second call would make them
// 18. Angular impulses are added without a lever-arm term, which holds only when they share one
// reference point.
void CPhysScene::ShareRigidClusterForces() {
    for (auto* e = m_rigidClusterRangeArray.First(); e != m_rigidClusterRangeArray.End(); e = e->next) {
        const S_PHYS_RIGID_CLUSTER& cluster = e->payload;
        if (!cluster.anchored) {
            Vector4 linear{}, angular{};
            ForEachClusterMember(cluster, [&](S_PHYS_GRAPH_NODE* node) {
                if (S_PHYS_MOTION* m = node->body->GetMotion()) {
                    linear = linear + m->m_linearImpulse;
                    angular = angular + m->m_angularImpulse;
                }
            });
            ForEachClusterMember(cluster, [&](S_PHYS_GRAPH_NODE* node) {
                if (S_PHYS_MOTION* m = node->body->GetMotion()) {
                    m->m_linearImpulse = linear;
                    m->m_angularImpulse = angular;
                }
            });
        } else {
            ForEachClusterMember(cluster, [&](S_PHYS_GRAPH_NODE* node) {
                CPhysEntity* body = node->body;
                S_PHYS_MOTION* m = body->GetMotion();
                // Skips just this member, whose accumulators stay as they are.
                if (m == nullptr || body->m_kind != 0 || body->m_kinematic != 0) return;
                m->m_linearImpulse = Vector4{};
                m->m_angularImpulse = Vector4{};
                m->m_accumulatorFlag = 0;
            });
        }
    }
}

namespace {

// A negative islandIndex means no island filter. Only the first node's frozen flag and island are
// tested, and they decide for the whole cluster.
void ClusterCopyMotion(const S_PHYS_RIGID_CLUSTER& cluster, int32_t islandIndex) {
    if (cluster.anchored || cluster.firstNodeCell == nullptr) return;
    const auto* first = static_cast<const S_PHYS_GRAPH_NODE*>(cluster.firstNodeCell->payload);
    if (first->frozen || (islandIndex >= 0 && first->islandIndex != islandIndex)) return;
    ForEachClusterMember(cluster, [&](S_PHYS_GRAPH_NODE* node) {
        if (node == first) return;
        CPhysEntity::CopyMotion(first->body, node->body);
        node->body->SyncShapeFromMotion();
    });
}

}  // namespace

void CPhysScene::ApplyRigidClusterMotion() {
    for (auto* e = m_rigidClusterRangeArray.First(); e != m_rigidClusterRangeArray.End(); e = e->next)
        ClusterCopyMotion(e->payload, -1);
}

// A negative index becomes INT32_MAX, because passing -1 through would select clusters of every
// island.
void CPhysScene::ApplyRigidClusterMotionOfIsland(int32_t islandIndex) {
    for (auto* e = m_rigidClusterRangeArray.First(); e != m_rigidClusterRangeArray.End(); e = e->next)
        ClusterCopyMotion(e->payload, islandIndex < 0 ? INT32_MAX : islandIndex);
}

}  // namespace fzgl
