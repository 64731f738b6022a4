#include "game/battle/BattlePhysicsTrial.h"

#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysicsScene.h"
#include "game/battle/BattlePhysics.h"
#include "source/system/LogFile.h"

namespace {

constexpr float kTrialHalf = 25.0f;  // centimetres
constexpr int kTrialBoxes = 3;
constexpr int kTrialSteps = 240;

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
    desc.inertia = Vector4{m * (hy * hy + hz * hz), m * (hx * hx + hz * hz), m * (hx * hx + hy * hy), 1.0f};
    desc.mass = 1.0f;
    desc.friction = 0.5f;
    desc.kind = kind;
    desc.shape = shape;
    desc.localFrame = 1;
    fzgl::CPhysEntity* body = scene.AddEntity(desc, 1);
    fzgl::ReleaseRefLocked(shape);
    return body;
}

}  // namespace

void RunBattlePhysicsTrial() {
    fzgl::CPhysScene* scene = GetBattlePhysicsScene();
    if (scene == nullptr) return;
    bool made = TrialBox(*scene, 1, -kTrialHalf, 500.0f, kTrialHalf, 500.0f) != nullptr;
    for (int i = 0; i < kTrialBoxes && made; ++i)
        made = TrialBox(*scene, 0, kTrialHalf + 2.0f * kTrialHalf * float(i), kTrialHalf, kTrialHalf, kTrialHalf) !=
               nullptr;
    const uint8_t sleeping = scene->m_sleepEnabled;
    scene->SetSleepingEnabled(1);
    for (int i = 0; i < kTrialSteps && made; ++i) StepBattlePhysics(1.0f / 60.0f, true);
    uint32_t awake = 0, asleep = 0;
    fzgl::CPhysRefList& bodies = scene->GetEntityList();
    for (fzgl::PhysCell* c = bodies.First(); c != bodies.End(); c = c->next) {
        const auto* body = static_cast<const fzgl::CPhysEntity*>(c->payload);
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
