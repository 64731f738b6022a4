/*
 * Runs two checks on the shared battle scene and writes one log line for each. The ragdoll goes
 * first and is taken down again before the first box is added, so the two checks never share the
 * scene. Then a floor and a stack of boxes are added, stepped in a fixed loop and counted as awake
 * or asleep. The scene is borrowed from the battle's physics, so the sleep setting is put back and
 * the scene reset at the end. Without a scene nothing runs and nothing is logged.
 */
#include "game/battle/BattlePhysicsTrial.h"

#include <cmath>

#include "engine/math/MathMatrix.h"
#include "engine/model/ik/Pose.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Ragdoll.h"
#include "game/battle/BattlePhysics.h"
#include "source/system/LogFile.h"

namespace {

constexpr float kTrialHalf = 25.0f;  // centimetres
constexpr int kTrialBoxes = 3;
constexpr int kTrialSteps = 240;

// Builds a box centred on the y axis from its half extents and enters it with mass 1. A null
// result means no context, no shape or a refused body, and the caller then skips the stepping.
fzgl::CPhysEntity* TrialBox(fzgl::CPhysScene& scene, int32_t kind, float y, float hx, float hy, float hz) {
    fzgl::CCollisionContext* context = fzgl::CCollisionContext::Get();
    if (context == nullptr) return nullptr;
    fzgl::S_SHAPE_BOX box{};
    box.centre = Vector4{0, y, 0, 0};
    box.axis[0] = Vector4{1, 0, 0, 0};
    box.axis[1] = Vector4{0, 1, 0, 0};
    box.axis[2] = Vector4{0, 0, 1, 0};
    box.halfExtents = Vector4{hx, hy, hz, 0};
    fzgl::CCollisionShape* shape = fzgl::CCollisionShape::CreateBox(context, box);
    if (shape == nullptr) return nullptr;
    fzgl::S_PHYS_ENTITY_DESC desc{};
    desc.position = Vector4{0, y, 0, 1};
    desc.rotation = Quaternion{0, 0, 0, 1};
    desc.centreOfMass = Vector4{0, 0, 0, 1};
    desc.principalRotation = Quaternion{0, 0, 0, 1};
    const float m = 1.0f / 3.0f;
    // Solid box inertia from half extents is m/3 times the sum of the other two squares. For a 25
    // cm cube that is (625 + 625) / 3, about 416.7 on each axis.
    desc.inertia = Vector4{m * (hy * hy + hz * hz), m * (hx * hx + hz * hz), m * (hx * hx + hy * hy), 1.0f};
    desc.mass = 1.0f;
    desc.friction = 0.5f;
    desc.kind = kind;
    desc.shape = shape;
    desc.localFrame = 1;
    fzgl::CPhysEntity* body = scene.AddEntity(desc, 1);
    // The reference from CreateBox is given back here whether or not the body was made, so neither
    // path keeps it.
    fzgl::ReleaseRefLocked(shape);
    return body;
}

// Proof that the scene can hold a ragdoll: a one-part ragdoll on a two-bone pose is
// built, posed, read back and taken down again; the game itself keeps none.
void ShowBattleRagdoll(fzgl::CPhysScene& scene, fzgl::IMemoryAllocator* heap) {
    fzgl::CPose* pose = fzgl::CPose::Create(2, heap);
    fzgl::CPose* back = pose != nullptr ? fzgl::CPose::Create(2, heap) : nullptr;
    // Each object is made only if the one before it was, so a ragdoll here implies that both poses
    // exist.
    fzgl::CPhysRagdoll* ragdoll = back != nullptr ? fzgl::CreateRagdoll(&scene) : nullptr;
    bool built = false;
    // Stays at -1 when nothing was built, so the log tells that apart from a perfect 0.000.
    float error = -1.0f;
    if (ragdoll != nullptr) {
        for (uint32_t j = 0; j < 2; ++j) {
            pose->SetParent(j, int32_t(j) - 1);
            pose->SetLocalTransform(j, Transform{Vector4{0, 50.0f, 0, 1}, Quaternion{0, 0, 0, 1}, Vector4{1, 1, 1, 0}});
        }
        fzgl::S_PHYS_RAGDOLL_PART part{};
        part.shapeKind = fzgl::kRagdollShapeAxis;
        part.size[0] = 20.0f;
        part.size[1] = 40.0f;
        part.offset = Vector4{0, 25.0f, 0, 0};
        part.rotation = part.jointFrame = Quaternion{0, 0, 0, 1};
        part.mass = 1.0f;
        part.inertia = Vector4{1, 1, 1, 0};
        const uint32_t bone = 0;
        Matrix44 placement;
        Matrix44Identity(&placement);
        built = ragdoll->Build(1, &bone, pose, &part, placement);
        if (built) {
            ragdoll->SetPose(pose, placement);
            ragdoll->GetPose(placement, back);
            // The part drives bone 0, but the comparison is made on its child, bone 1.
            error = std::fabs(back->GetWorldTransform(1)->position.y - pose->GetWorldTransform(1)->position.y);
        }
        // The ragdoll was built from the pose, so it goes before the poses are released.
        fzgl::DestroyRagdoll(ragdoll);
    }
    if (back != nullptr) fzgl::ReleaseRefLocked(back);
    if (pose != nullptr) fzgl::ReleaseRefLocked(pose);
    LogPrintf(GetLog(), "Physics Ragdoll : %s, pose round trip off by %.3f\n", built ? "built" : "not built",
              static_cast<double>(error));
}

// Nothing else owns the world while the trial runs: it updates it before each step.
void TrialStep(fzgl::CPhysScene& scene) {
    fzgl::CCollisionWorld* world = GetBattlePhysicsWorld();
    if (world != nullptr) {
        // The pairs have to be current before the scene steps.
        world->Update(false, false, false, true, nullptr);
        world->ProcessPairs();
    }
    // At 1/60 second, the 240 steps cover four seconds.
    scene.m_timeStep = 1.0f / 60.0f;
    (void)scene.Step();
}

}  // namespace

void RunBattlePhysicsTrial() {
    fzgl::CPhysScene* scene = GetBattlePhysicsScene();
    if (scene == nullptr) return;
    ShowBattleRagdoll(*scene, scene->GetPhysicsAllocator());
    // The floor's centre lies 25 below zero, so its top face is at y = 0. The boxes follow at 25,
    // 75 and 125 and start face to face, with no drop.
    bool made = TrialBox(*scene, 1, -kTrialHalf, 500.0f, kTrialHalf, 500.0f) != nullptr;
    for (int i = 0; i < kTrialBoxes && made; ++i)
        made = TrialBox(*scene, 0, kTrialHalf + 2.0f * kTrialHalf * float(i), kTrialHalf, kTrialHalf, kTrialHalf) !=
               nullptr;
    const uint8_t sleeping = scene->m_sleepEnabled;
    scene->SetSleepingEnabled(1);
    for (int i = 0; i < kTrialSteps && made; ++i) TrialStep(*scene);
    uint32_t awake = 0, asleep = 0;
    fzgl::CPhysRefList& bodies = scene->GetEntityList();
    for (fzgl::PhysCell* c = bodies.First(); c != bodies.End(); c = c->next) {
        const auto* body = static_cast<const fzgl::CPhysEntity*>(c->payload);
        // Leaves the floor out of both counts.
        if (!body->IsDynamic()) continue;
        if (body->IsSleeping()) {
            ++asleep;
        } else {
            ++awake;
        }
    }
    LogPrintf(GetLog(), "Physics Step : %s, %d steps, %u awake, %u asleep, list order %s\n",
              made ? "stack of 3 boxes" : "no bodies", made ? kTrialSteps : 0, awake, asleep,
              scene->GetContactGraph()->CheckListOrder() ? "kept" : "broken");
    // Battles start from an empty scene with the settings they had.
    scene->SetSleepingEnabled(sleeping);
    scene->Reset();
}
