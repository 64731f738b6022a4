#pragma once
// Scenes of boxes, spheres and capsules run through the whole contact path: the
// world's update and pair processing, the pair update with its narrow-phase jobs, and
// one island holding every awake dynamic body, solved and integrated.
#include <cmath>
#include <memory>

#include "engine/math/MathQuaternion.h"
#include "engine/physics/SolverIsland.h"
#include "tests/engine/physics/PhysicsSceneTestSupport.h"

namespace physicstest {

// The game's settings: centimetres, slop 10, contact tolerance 0.5, error reduction 1.
inline void ApplyGameSettings(CPhysScene* scene) {
    scene->SetUnitScale(100.0f);
    scene->SetGravityScale(-980.0f);
    scene->m_penetrationSlop = 10.0f;
    scene->m_contactTolerance = 0.5f;
    scene->m_contactToleranceSq = 0.25f;
    scene->m_errorReduction = 1.0f;
}

class SolverSceneTest : public SceneTest {
protected:
    void TearDown() override {
        island.reset();
        SceneTest::TearDown();
    }
    CPhysEntity* AddShapeBody(CCollisionShape* shape, int32_t kind, const Vector4& at, float mass,
                              const Quaternion& rotation = Quaternion{0, 0, 0, 1}) {
        if (shape == nullptr) return nullptr;
        S_PHYS_ENTITY_DESC desc = SceneBodyDesc(shape, kind, at.x);
        desc.position = Vector4{at.x, at.y, at.z, 1};
        desc.rotation = rotation;
        desc.mass = mass;
        CPhysEntity* body = scene->AddEntity(desc, 1);
        ReleaseRefLocked(shape);
        return body;
    }
    CPhysEntity* AddBox(int32_t kind, const Vector4& at, float hx, float hy, float hz, float mass = 1.0f) {
        CPhysEntity* body = AddShapeBody(CCollisionShape::CreateBox(context, AxisBox(at.x, at.y, at.z, hx, hy, hz)),
                                         kind, at, mass);
        if (body != nullptr && body->GetMotion() != nullptr) {
            // A solid box's principal inertia.
            const float m = mass / 3.0f;
            body->GetMotion()->m_inertia =
                Vector4{m * (hy * hy + hz * hz), m * (hx * hx + hz * hz), m * (hx * hx + hy * hy), 1.0f};
            body->RefreshInverseInertia();
        }
        return body;
    }
    CPhysEntity* AddBall(int32_t kind, const Vector4& at, float radius) {
        S_SPHERE s{};
        s.centre = Vector4{at.x, at.y, at.z, 0};
        s.radius = radius;
        return AddShapeBody(CCollisionShape::CreateSphere(context, s), kind, at, 1.0f);
    }
    // A capsule (its axis the body's up) laid along x, then turned by angle about y.
    CPhysEntity* AddRod(int32_t kind, const Vector4& at, float angle, float halfLength, float radius) {
        S_CAPSULE c{};
        c.centre = Vector4{at.x, at.y, at.z, 0};
        c.axis = Vector4{0, 1, 0, 0};
        c.halfLength = halfLength;
        c.radius = radius;
        const float h = std::sqrt(0.5f);
        const Quaternion lay{0, 0, h, h};
        const Quaternion turn{0, std::sin(angle * 0.5f), 0, std::cos(angle * 0.5f)};
        Quaternion q;
        QuaternionMultiply(&q, &turn, &lay);
        return AddShapeBody(CCollisionShape::CreateCapsule(context, c), kind, at, 1.0f, q);
    }
    // The collision world's frame, then the step's pair update.
    void UpdatePairs() {
        world->Update(false, false, false, true, nullptr);
        world->ProcessPairs();
        scene->GetContactGraph()->UpdatePairs();
    }
    // Every dynamic node and every link with constraints in one island.
    bool SolveOnce() {
        CPhysContactGraph* graph = scene->GetContactGraph();
        island = std::make_unique<CPhysIsland>(graph, &sceneHeap);
        CPhysRefList& nodes = graph->GetNodeList();
        for (PhysCell* c = nodes.First(); c != nodes.End(); c = c->next) {
            auto* node = static_cast<S_PHYS_GRAPH_NODE*>(c->payload);
            if (node->dynamic && !island->m_nodes.PushBack(node)) return false;
        }
        CPhysRefList& edges = graph->GetEdgeList();
        for (PhysCell* c = edges.First(); c != edges.End(); c = c->next) {
            auto* edge = static_cast<S_PHYS_GRAPH_EDGE*>(c->payload);
            if (edge->constraintCount > 0 && !island->m_links.PushBack(edge)) return false;
        }
        if (!BuildIslandEntries(island.get(), scene)) return false;
        return SolveIsland(island.get(), scene, false);
    }
    bool Step() {
        UpdatePairs();
        return SolveOnce();
    }
    uint32_t ContactsBetween(const CPhysEntity* a, const CPhysEntity* b) { return a->GetContactPointCount(b); }
    float Height(const CPhysEntity* body) { return body->GetMotion()->m_centreOfMass.y; }

    std::unique_ptr<CPhysIsland> island;
};

}  // namespace physicstest
