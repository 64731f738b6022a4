/*
 * Owns the action system, its resource loader, the resource managers and the texture info as
 * separate heap singletons, and drives their lifecycle and the frame. The init, clear, reset and
 * phase functions use the system directly, so CreateActionSystem must have succeeded before them.
 * Within a frame the model work runs in two passes: pass 0 is split over the motion and model
 * phases, pass 1 lies wholly in the post-collision phase. The alternate update mode chooses
 * between the group calls and the calls for all actors.
 */
#include "game/action/core/ActionSystem.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/MotionNodeReaders.h"
#include "game/action/core/ActorNotifications.h"
#include "game/action/core/ActorSpawning.h"
#include "game/action/model/ResourceManagerSet.h"
#include "game/main/Main.h"
#include "source/system/SystemHeap.h"

#include <new>

namespace {

// Applies to everything NewOnSystemHeap makes, so a type that needs stricter alignment than 16
// cannot be created through it.
constexpr std::uint32_t kActionHeapAlignment = 16;
constexpr std::uint32_t kModelWorkers = CVeskModelSystem::kWorkers;
constexpr std::uint32_t kModelChannelModels = CVeskModelSystem::kChannelModels;

// Plain pointers without synchronisation: creating or destroying must not overlap with another
// thread that reads them through the getters.
CVeskActionSystem* g_actionSystem = nullptr;
CVeskResourceLoader* g_resourceLoader = nullptr;
CVeskResourceManagerSet* g_resourceSet = nullptr;
CVeskModelTextureRscInfoMgr* g_modelTextureRscInfo = nullptr;

// A failed allocation skips the constructor and yields null, so the global stays null and a later
// create call tries again.
template <class T>
T* NewOnSystemHeap() {
    void* block = SystemHeap::Alloc(kActionHeapAlignment, sizeof(T), true);
    return block != nullptr ? new (block) T : nullptr;
}

// Takes the pointer by reference to clear the caller's global, which makes a second delete
// harmless. The global is cleared last: while the destructor runs, the getters still return the
// object.
template <class T>
void DeleteOnSystemHeap(T*& object) {
    if (object == nullptr) return;
    object->~T();
    SystemHeap::Free(object, true);
    object = nullptr;
}

} // namespace

CVeskActionSystem::CVeskActionSystem()
    : m_modelCache("CVeskModelResourceCache"), m_smallModelCache("CVeskModelResourceCache(small)") {}

// Members are destroyed in reverse order of declaration, so the actor manager, declared first,
// goes last, after the pairs, models and damage lists.
CVeskActionSystem::~CVeskActionSystem() = default;

CVeskActionSystem* GetActionSystem() { return g_actionSystem; }
// The result points into the system object and dies with it, so it must not be kept past
// DestroyActionSystem.
CVeskScriptRequestList* GetActionScriptRequests() { return g_actionSystem != nullptr ? &g_actionSystem->m_scriptRequests : nullptr; }
CVeskFbIkSolver* GetFbIkSolver() { return g_actionSystem != nullptr ? &g_actionSystem->m_fbIkSolver : nullptr; }
CVeskResourceLoader* GetActionResourceLoader() { return g_resourceLoader; }
CVeskFamilyModelRscMgr* GetFamilyModelResources() {
    return g_resourceSet != nullptr ? &g_resourceSet->GetFamilyModels() : nullptr;
}
CVeskResourceManagerSet* GetResourceManagerSet() { return g_resourceSet; }
CVeskModelTextureRscInfoMgr* GetModelTextureRscInfo() { return g_modelTextureRscInfo; }

// A second create keeps the existing object: replacing it would lose it and its memory.
void CreateFamilyModelResources() {
    if (g_resourceSet == nullptr) g_resourceSet = NewOnSystemHeap<CVeskResourceManagerSet>();
}

void CreateModelTextureRscInfo() {
    if (g_modelTextureRscInfo == nullptr) g_modelTextureRscInfo = NewOnSystemHeap<CVeskModelTextureRscInfoMgr>();
    // Runs on each call, also when the object already existed.
    if (g_modelTextureRscInfo != nullptr) g_modelTextureRscInfo->Setup();
}

void DestroyModelTextureRscInfo() { DeleteOnSystemHeap(g_modelTextureRscInfo); }
bool HasFamilyModelResources() { return g_resourceSet != nullptr; }
void DestroyFamilyModelResources() {
    // The loader gives back what it holds while the managers still exist.
    if (g_resourceLoader != nullptr) g_resourceLoader->GetLoader().Term();
    // The loader object itself stays allocated; DestroyActionSystem is what deletes it.
    DeleteOnSystemHeap(g_resourceSet);
}

// A repeated call keeps the existing objects and only installs the readers and the pattern holder
// again.
void CreateActionSystem() {
    if (g_actionSystem == nullptr) g_actionSystem = NewOnSystemHeap<CVeskActionSystem>();
    // The assist and the effect modules read the running nodes while the system lives.
    if (g_actionSystem != nullptr) InstallMotionNodeReaders();
    // Its coordinator holds the pattern a stage without one binds to the characters.
    if (g_actionSystem != nullptr) SetActionPatternHolder(&g_actionSystem->m_drawCoordinator);
    // Does not depend on the system: the loader is created even when the system's allocation
    // failed.
    if (g_resourceLoader == nullptr) g_resourceLoader = NewOnSystemHeap<CVeskResourceLoader>();
}

// The resources come last, after the services are set up. ResetActionSystem takes these steps back
// in the opposite order, so a service added here belongs at the mirrored place there.
void InitActionSystem() {
    BeginStageTimeState();
    CVeskActionSystem& system = *g_actionSystem;
    system.m_actors.SetupPools();
    system.m_modelSystem.Initialize();
    system.m_drawCoordinator.LoadShaders();
    system.m_drawCoordinator.CreateSharedResources();
    system.m_drawCoordinator.CreateParameterBlock();
    system.m_pairs.SetupPool();
    system.m_fbIkSolver.Initialize();
    system.m_damage.Init();
    if (g_modelTextureRscInfo != nullptr) g_modelTextureRscInfo->SceneSetup();
    InitializeActionResources();
}

void PrepareActionModelWork() {
    (void)g_actionSystem->m_modelSystem.CreateChannels(kModelWorkers, kModelChannelModels);
    g_actionSystem->m_drawCoordinator.InitDrawLists();
}

// Mirrors PrepareActionModelWork: the draw lists end before the channels that were created ahead
// of them.
void ReleaseActionModelWork() {
    g_actionSystem->m_drawCoordinator.TermDrawLists();
    g_actionSystem->m_modelSystem.DestroyChannels();
}

// Pairs are released while their actors still exist. Removals already queued are carried out
// before the general deletion, and both request queues are emptied last, so a request made during
// the deletion is dropped too.
void ClearAllActors() {
    CVeskActionSystem& system = *g_actionSystem;
    system.m_pairs.ReleaseAllPairs();
    system.m_actors.FlushRemovals();
    system.m_actors.DeleteAllActors();
    system.m_actors.ClearRequests();
    system.m_pairs.ClearRequests();
}

// Empties the services but frees neither the system nor the loader, so InitActionSystem can follow
// without another create.
void ResetActionSystem() {
    CVeskActionSystem& system = *g_actionSystem;
    TerminateActionResources();
    if (g_resourceLoader != nullptr) g_resourceLoader->Reset();
    if (g_resourceSet != nullptr) g_resourceSet->GetFamilyModels().Reset();
    system.m_damageObjects.Reset();
    system.m_damage.Reset();
    system.m_fbIkSolver.Reset();
    system.m_pairs.Reset();
    system.m_drawCoordinator.Reset();
    system.m_modelSystem.Reset();
    system.m_actors.Reset();
    system.m_commandState.Reset();
    system.m_scriptRequests.Clear();
    ClearActorNotifications();
    ResetTimeState();
}

void DestroyActionSystem() {
    RemoveMotionNodeReaders();
    // The holder points at the coordinator inside the system, so it is withdrawn before that
    // memory is freed.
    SetActionPatternHolder(nullptr);
    if (g_resourceLoader != nullptr) {
        g_resourceLoader->DestroyMembers();
        DeleteOnSystemHeap(g_resourceLoader);
    }
    DeleteOnSystemHeap(g_actionSystem);
}

void InitializeActionResources() {
    if (g_resourceSet == nullptr) return;
    // Copies state bits 0 to 2 to the same places: with bits 0 and 2 set and bit 1 clear, flags is
    // 5. The budget choice and the loader get the same value.
    const std::uint32_t flags =
        (TestStateFlags(1u << 0) ? 1u : 0u) | (TestStateFlags(1u << 1) ? 2u : 0u) | (TestStateFlags(1u << 2) ? 4u : 0u);
    // Starts from the set's present budget, which ChooseActionResourceBudget may then adjust.
    ActionResourceBudget budget = g_resourceSet->GetBudget();
    ChooseActionResourceBudget(flags, &budget);
    g_resourceSet->Initialize(budget);
    // Follows the managers' set-up because the loader is handed the set to work over.
    if (g_resourceLoader != nullptr) g_resourceLoader->GetLoader().Init(flags, g_resourceSet);
}

void TerminateActionResources() {
    if (g_resourceLoader != nullptr) g_resourceLoader->GetLoader().Term();
    if (g_resourceSet != nullptr) g_resourceSet->Terminate();
}

// Without a resource set there is nothing to wait for, so the answer is true. Otherwise each poll
// itself calls ResolveAllShaders.
bool IsActionResourceWorkDone() { return g_resourceSet == nullptr || g_resourceSet->ResolveAllShaders(); }

void BeginActionFrame() {
    CVeskActionSystem& system = *g_actionSystem;
    SwapTimeState();
    system.m_actors.FlushUnitActorList();
    system.m_modelSystem.BeginFrame();
    system.m_damage.Update();
    system.m_commandState.Update();
    system.m_pairs.BeginFrame();
    // Later phases ask for the mode again, so it must hold still for the whole frame; a change
    // midway would mix group calls with calls for all actors.
    if (IsAlternateUpdateMode()) {
        system.m_actors.UpdateActorsAlternate(system.m_pairs);
    } else {
        system.m_actors.UpdateActorsNormal(system.m_pairs);
    }
    // Crowd units that became active, or lost their actor, get one now.
    SpawnPendingMobActors();
}

void RunActionMotionPhase() {
    CVeskActionSystem& system = *g_actionSystem;
    const bool alternate = IsAlternateUpdateMode();
    system.m_actors.RunMotionPass(system.m_pairs, alternate);
    if (alternate) {
        system.m_actors.RegisterGroupModels();
    } else {
        system.m_actors.RegisterAllModels();
    }
    system.m_pairs.RunAfterMotion();
    // Pass 0 is dispatched only after the models are registered and the pairs have had their turn;
    // RunActionModelPhase opens with the matching FinishPoses(0).
    system.m_modelSystem.DispatchModelObjects(0);
}

void RunActionModelPhase() {
    CVeskActionSystem& system = *g_actionSystem;
    system.m_modelSystem.FinishPoses(0);
    // Transforms are updated between the finished poses and the hierarchy dispatch, which leaves
    // the pairs a point to act on them before the hierarchy is worked out.
    if (IsAlternateUpdateMode()) {
        system.m_actors.UpdateGroupModelTransforms();
    } else {
        system.m_actors.UpdateAllModelTransforms();
    }
    system.m_pairs.RunAfterModelTransform();
    system.m_modelSystem.RunFunctionsPre(0);
    system.m_modelSystem.DispatchHierarchy(0);
    system.m_modelSystem.RunFunctionsPost(0);
    system.m_modelSystem.CaptureHairSimulations(0);
    system.m_pairs.RunModelPhaseEnd();
}

void RunActionCollisionPhase() {
    CVeskActionSystem& system = *g_actionSystem;
    system.m_actors.RunPreCollisionPhase(system.m_pairs, IsAlternateUpdateMode());
}

// Damage is stepped before pass 1 begins. Unlike pass 0, this pass dispatches and finishes its
// poses in one go, with no actor or pair calls in between.
void RunActionPostCollisionPhase() {
    CVeskActionSystem& system = *g_actionSystem;
    system.m_actors.UpdatePostCollisionMultiMain();
    system.m_damageObjects.Step();
    system.m_damage.Step();
    system.m_modelSystem.DispatchModelObjects(1);
    system.m_modelSystem.FinishPoses(1);
    system.m_modelSystem.RunFunctionsPre(1);
    system.m_modelSystem.DispatchHierarchy(1);
    system.m_modelSystem.RunFunctionsPost(1);
    system.m_modelSystem.CaptureHairSimulations(1);
}

void EndActionFrame() {
    CVeskActionSystem& system = *g_actionSystem;
    const bool alternate = IsAlternateUpdateMode();
    if (alternate) {
        system.m_actors.UpdateGroupEffects();
    } else {
        system.m_actors.UpdateAllEffects();
    }
    system.m_pairs.RunEndFrame();
    // Splits the end of the frame: effects and pairs run before the time state is closed, the
    // actors' own end-of-frame calls after it.
    EndFrameTimeState();
    if (alternate) {
        system.m_actors.EndFrameGroups();
    } else {
        system.m_actors.EndFrameAll();
    }
    system.m_pairs.MarkAllFrameDone();
}

void RunAllActionPhases(void (*collisionWorldStep)()) {
    BeginActionFrame();
    RunActionMotionPhase();
    RunActionModelPhase();
    RunActionCollisionPhase();
    if (collisionWorldStep != nullptr) collisionWorldStep();
    RunActionPostCollisionPhase();
    EndActionFrame();
}

// Each pointer is tested on its own, so this may also run between scenes, when both are null.
void UpdateActionBackground() {
    if (g_actionSystem != nullptr) {
        g_actionSystem->m_modelSystem.UpdateReleaseKey();
    }
    if (g_resourceLoader != nullptr) {
        g_resourceLoader->Step();
        g_resourceLoader->KickBackgroundJob();
    }
}
