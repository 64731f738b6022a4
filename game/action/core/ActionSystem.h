#pragma once
// The action system: the one object of the actor layer for a scene that shows actors,
// with the services its actors share, its lifecycle and its per-frame phases.
//
// A map of the layer it heads: the actor manager (ActorManager.h: the pools sized from
// the compositions, generation-checked handles, creation and removal queues, the update
// groups run as jobs over the stepping thread and worker 0); the actor object
// `CVeskDataBase` (DataBase.h) and its compositions of modules (Compositions.h); the
// modules in actions/ (input, position, collision bodies and modules, behaviour) and
// model/ (motion, model); the motion-node controller every unit, clone and player acts
// through (actions/MotionNodeController.h); actor pairs (PairManager.h); the actors'
// resources (model/ResourceManagerSet.h), models on the model workers (model/MocOps.h,
// model/MainModelObject.h) and the full-body IK's memory (model/FbIkSolver.h); the draw
// side (ActorDrawCoordinator.h). What the actors need of the battle, stage, render side
// and effects they ask through interfaces a higher layer installs (ActionWorld.h,
// ActionStage.h, ActionRenderManager.h, ActionPresentation.h, ../effect/ActionEffects.h).
#include "game/action/core/ActionScriptRequests.h"
#include "game/action/core/ActionServices.h"
#include "game/action/core/ActorDrawCoordinator.h"
#include "game/action/core/ActorManager.h"
#include "game/action/input/PlayerCommandState.h"

class CVeskActionSystem {
public:
    CVeskActionSystem();
    ~CVeskActionSystem();
    CVeskActionSystem(const CVeskActionSystem&) = delete;
    CVeskActionSystem& operator=(const CVeskActionSystem&) = delete;

    CVeskActorManager m_actors;
    CVeskModelResourceCache m_modelCache;
    CVeskModelResourceCache m_smallModelCache;
    CVeskModelSystem m_modelSystem;
    CVeskActorDrawCoordinator m_drawCoordinator;
    CVeskPairManager m_pairs;
    CVeskFbIkSolver m_fbIkSolver;
    CVeskDamageCollisionList m_damageObjects;
    CVeskCollideDamageManager m_damage;
    // The player's command assist, one for both players.
    CVeskPlayerCommandState m_commandState;
    CVeskScriptRequestList m_scriptRequests;
};

CVeskActionSystem* GetActionSystem();
CVeskResourceLoader* GetActionResourceLoader();
CVeskFamilyModelRscMgr* GetFamilyModelResources();
CVeskModelTextureRscInfoMgr* GetModelTextureRscInfo();

// Start-up and shut-down of the managers that outlive every scene.
void CreateFamilyModelResources();
void CreateModelTextureRscInfo();
void DestroyModelTextureRscInfo();
bool HasFamilyModelResources();
void DestroyFamilyModelResources();

// The scene's lifecycle.
void CreateActionSystem();
void InitActionSystem();
void PrepareActionModelWork();
void ReleaseActionModelWork();
void ClearAllActors();
void ResetActionSystem();
void DestroyActionSystem();
bool IsActionResourceWorkDone();
// The scene of a render world of its own (a menu's preview): its set-up after the
// renderer's and its buffers, released before the reset. Kept as marks until the scene
// draws through them.
void InitActionSystemScene();
void AllocActionSystemSceneBuffers();
void FreeActionSystemSceneBuffers();
void TermActionSystemScene();
bool IsActionSystemSceneReady();
// The resource loader started on the unit resources requested so far.
void StartUnitResourceLoader();
// The scene's actor resources: every manager set up by the budget of the action state
// flags, and the staged loader started over them; the end releases everything.
void InitializeActionResources();
void TerminateActionResources();

// The frame's phases, in calling order.
void BeginActionFrame();
void RunActionMotionPhase();
void RunActionModelPhase();
void RunActionCollisionPhase();
void RunActionPostCollisionPhase();
void EndActionFrame();
// The six phases back to back.
// collisionWorldStep, when given, steps the collision world between the pre- and the
// post-collision phases: the contacts it reports are resolved in the same frame.
void RunAllActionPhases(void (*collisionWorldStep)() = nullptr);
// Hands the model system the frame the main object runs (null between frames).
void UpdateActionBackground();
