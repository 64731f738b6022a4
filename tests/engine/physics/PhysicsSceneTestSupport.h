/*
 * Builds valid body, joint and contact descriptions and manages the life of the scene that uses
 * them. SetUp makes the context and then the world; a test makes its scene with MakeScene and may
 * store it in the fixture's pointer. TearDown goes the other way and checks that the scene's heap
 * is empty, so a test that releases its scene early must clear that pointer.
 */
#pragma once
// A scene over its own world and heap, with helpers that add sphere bodies. Every
// scene starts its step thread, so every test of such a fixture is a threaded one.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsScene.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace physicstest {

// Gives a description that registration accepts, so a test can spoil a single field and know what
// caused a refusal. Kind 0 is dynamic, 1 static.
inline S_PHYS_ENTITY_DESC SceneBodyDesc(CCollisionShape* shape, int32_t kind, float x) {
    S_PHYS_ENTITY_DESC desc{};
    desc.position = Vector4{x, 0, 0, 1};
    desc.rotation = Quaternion{0, 0, 0, 1};
    desc.centreOfMass = Vector4{0, 0, 0, 1};
    desc.principalRotation = Quaternion{0, 0, 0, 1};
    desc.inertia = Vector4{1, 1, 1, 1};
    desc.mass = 1.0f;
    desc.friction = 0.5f;
    desc.restitution = 0.1f;
    desc.kind = kind;
    desc.shape = shape;
    desc.localFrame = 1;
    return desc;
}

// Every body's place and turn, in the scene's list order: runs compare these bit for bit.
inline std::vector<float> ScenePoses(CPhysScene* scene) {
    std::vector<float> out;
    CPhysRefList& bodies = scene->GetEntityList();
    for (PhysCell* c = bodies.First(); c != bodies.End(); c = c->next) {
        const auto* body = static_cast<const CPhysEntity*>(c->payload);
        const Vector4 p = body->GetShape()->GetCentre();
        const Quaternion q = *body->GetShape()->GetOrientation();
        // Seven floats per body: six bodies give 42.
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

class SceneTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        world = context->CreateWorld(1024);
        ASSERT_NE(world, nullptr);
    }
    void TearDown() override {
        // The scene goes before its world, because its destruction removes callbacks from that
        // world.
        if (scene != nullptr) ReleaseRefLocked(scene);
        scene = nullptr;
        ReleaseRefLocked(world);
        EXPECT_EQ(sceneHeap.CountUsedBlocks(), 0u);
        ContextTest::TearDown();
    }
    // Returns null when creation fails, and does not store the scene: the caller assigns it to the
    // fixture or releases it.
    CPhysScene* MakeScene(uint32_t d, uint32_t s, uint32_t j) {
        const S_PHYS_THREAD_DESC threads{0, -2, 1};
        return CPhysScene::Create(&sceneHeap, &sceneHeap, &sceneHeap, world, d, s, j, &threads);
    }
    // A unit sphere body; the helper drops the creation's shape reference.
    CPhysEntity* AddSphere(CPhysScene* into, int32_t kind, float x, uint8_t registerInWorld = 1) {
        S_SPHERE sphere{};
        sphere.radius = 1.0f;
        CCollisionShape* shape = CCollisionShape::CreateSphere(context, sphere);
        if (shape == nullptr) return nullptr;
        CPhysEntity* body = into->AddEntity(SceneBodyDesc(shape, kind, x), registerInWorld);
        // Runs whether or not the body was accepted, so a refused one leaves no shape behind.
        ReleaseRefLocked(shape);
        return body;
    }
    static S_PHYS_JOINT_DESC JointDesc(CPhysEntity* a, CPhysEntity* b) {
        S_PHYS_JOINT_DESC desc{};
        desc.bodyA = a;
        desc.bodyB = b;
        desc.anchor = Vector4{0, 0, 0, 1};
        desc.frameA = desc.frameB = Quaternion{0, 0, 0, 1};
        return desc;
    }
    static S_PHYS_CONTACT_DESC ContactDesc(float x) {
        S_PHYS_CONTACT_DESC desc{};
        desc.pointA = Vector4{x, 0, 0, 1};
        // B's point lies 0.1 below A's, against the upward normal.
        desc.pointB = Vector4{x, -0.1f, 0, 1};
        desc.normal = Vector4{0, 1, 0, 0};
        return desc;
    }

    RefusingAllocator sceneHeap{16u << 20};
    CCollisionWorld* world = nullptr;
    CPhysScene* scene = nullptr;
};

}  // namespace physicstest
