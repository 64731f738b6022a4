#include "game/battle/BattlePhysics.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/core/SafeMemoryAllocator.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/ik/Pose.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Ragdoll.h"
#include "game/battle/BattlePhysicsTrial.h"
#include "source/system/EngineLock.h"
#include "source/system/LogFile.h"

namespace {

constexpr uint64_t kBattlePhysicsBlockBytes = 0x100000;
constexpr uint64_t kBattlePhysicsHeapOffset = 112;
constexpr uint64_t kBattlePhysicsHeapBytes = 0xFFF90;
constexpr uint64_t kBattleWorldObjects = 1024;
constexpr uint32_t kBattleDynamicBodies = 80;
constexpr uint32_t kBattleStaticBodies = 220;
constexpr uint32_t kBattleJoints = 1;

struct BattlePhysics {
    fzgl::CCollisionWorld* world = nullptr;
    fzgl::CDX11CriticalSection* lock = nullptr;
    void* block = nullptr;
    fzgl::CExclusiveSafeMemoryAllocator* heap = nullptr;
    alignas(fzgl::CExclusiveSafeMemoryAllocator) unsigned char heapStorage[sizeof(fzgl::CExclusiveSafeMemoryAllocator)];
    fzgl::CPhysScene* scene = nullptr;
};
BattlePhysics g_battlePhysics;

// Start-up proof that the scene can hold a ragdoll: a one-part ragdoll on a two-bone
// pose is built, posed, read back and taken down again; the game itself keeps none.
void ShowBattleRagdoll(fzgl::CPhysScene& scene, fzgl::IMemoryAllocator* heap) {
    fzgl::CPose* pose = fzgl::CPose::Create(2, heap);
    fzgl::CPose* back = pose != nullptr ? fzgl::CPose::Create(2, heap) : nullptr;
    fzgl::CPhysRagdoll* ragdoll = back != nullptr ? fzgl::CreateRagdoll(&scene) : nullptr;
    bool built = false;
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
            error = std::fabs(back->GetWorldTransform(1)->position.y - pose->GetWorldTransform(1)->position.y);
        }
        fzgl::DestroyRagdoll(ragdoll);
    }
    if (back != nullptr) fzgl::ReleaseRefLocked(back);
    if (pose != nullptr) fzgl::ReleaseRefLocked(pose);
    LogPrintf(GetLog(), "Physics Ragdoll : %s, pose round trip off by %.3f\n", built ? "built" : "not built",
              static_cast<double>(error));
}

}  // namespace

bool CreateBattlePhysics() {
    BattlePhysics& p = g_battlePhysics;
    if (p.scene != nullptr) return true;
    fzgl::CCollisionContext* context = fzgl::CCollisionContext::Get();
    if (context != nullptr) p.world = context->CreateWorld(kBattleWorldObjects);
    p.block = p.world != nullptr ? std::aligned_alloc(16, kBattlePhysicsBlockBytes) : nullptr;
    if (p.block != nullptr) {
        p.lock = CreateEngineLock();
        p.heap = new (p.heapStorage) fzgl::CExclusiveSafeMemoryAllocator(p.lock);
        p.heap->Initialize(static_cast<unsigned char*>(p.block) + kBattlePhysicsHeapOffset, kBattlePhysicsHeapBytes, 4, 4,
                           16);
        const fzgl::S_PHYS_THREAD_DESC threads{0, -2, 1};
        p.scene = fzgl::CPhysScene::Create(p.heap, p.heap, p.heap, p.world, kBattleDynamicBodies, kBattleStaticBodies,
                                           kBattleJoints, &threads);
    }
    if (p.scene == nullptr) {
        LogPrintf(GetLog(), "Physics Scene Failed\n");
        DestroyBattlePhysics();
        return false;
    }
    fzgl::CPhysScene& scene = *p.scene;
    scene.Reset();
    scene.m_iterationCount = 10;
    scene.m_substepCount = 1;
    scene.SetUnitScale(100.0f);
    scene.SetGravityScale(-980.0f);
    scene.m_penetrationSlop = 10.0f;
    scene.m_contactTolerance = 0.5f;
    scene.m_contactToleranceSq = 0.25f;
    scene.m_errorReduction = 1.0f;
    LogPrintf(GetLog(), "Physics Scene : %u dynamic, %u static, %u joint, %llu pool bytes\n", kBattleDynamicBodies,
              kBattleStaticBodies, kBattleJoints, static_cast<unsigned long long>(scene.m_poolBlockSize));
    ShowBattleRagdoll(scene, p.heap);
    RunBattlePhysicsTrial();
    return true;
}

void DestroyBattlePhysics() {
    BattlePhysics& p = g_battlePhysics;
    if (p.scene != nullptr) fzgl::ReleaseRefLocked(p.scene);
    p.scene = nullptr;
    if (p.heap != nullptr) {
        p.heap->Terminate();
        p.heap->~CExclusiveSafeMemoryAllocator();
        p.heap = nullptr;
    }
    std::free(p.block);
    p.block = nullptr;
    if (p.lock != nullptr) ReleaseEngineLock(p.lock);
    if (p.world != nullptr) fzgl::ReleaseRefLocked(p.world);
    p.world = nullptr;
}

fzgl::CPhysScene* GetBattlePhysicsScene() { return g_battlePhysics.scene; }
fzgl::CCollisionWorld* GetBattlePhysicsWorld() { return g_battlePhysics.world; }

void StepBattlePhysics(float seconds, bool force) {
    BattlePhysics& p = g_battlePhysics;
    if (p.scene == nullptr) return;
    p.world->Update(false, false, false, true, nullptr);
    p.world->ProcessPairs();
    if (!force && p.scene->GetRegisteredCount() == 0) return;
    p.scene->m_timeStep = seconds;
    (void)p.scene->Step();
}
