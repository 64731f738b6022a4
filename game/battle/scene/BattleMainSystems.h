#pragma once
// The battle-time systems the battle frame owns (BattleMainSystems.cpp): what state 0
// makes of each system in its turn, what the load jobs load into them, and the parts
// of them the step, the AI worker and the record step reach. Private to the frame.
#include "game/battle/scene/BattleMainParts.h"

#include <atomic>
#include <cstdint>

class CArmyUnitSorter;
class CRenderManager;

namespace battle_main {

// The AI worker's runs since state 0 (counted on the worker, read by the teardown).
extern std::atomic<std::uint32_t> g_aiWorkerRuns;

void CreateSceneSystem(EBattleSystem system);
void DestroySceneSystem(EBattleSystem system);
// The render systems' light manager, made and released with them.
void BuildSceneLights();
void DestroySceneLights();
void UpdateSceneLights();
// Load job A's body, and load job B's steps that load into these systems (on "BackRead").
void RunLoadJobA();
void RunLoadJobBStep(std::uint32_t step);
// The actors draw through the frame's render manager once the frame has taken it.
void BindSceneRenderManager(CRenderManager* manager);
// The views and the scene's lights into the manager's write buffer (the battle commit).
void CommitSceneFrameSnapshot(CRenderManager& manager);
void ReleaseSceneModelWork();
// The models, motions and node sets of every unit type standing on the field.
void RequestSceneUnitResources();
// The HUD's services and panels over the loaded battle, once per scene (state 6), and
// its step.
void OpenSceneHud();
void StepSceneHud();
bool IsSceneHudOpen();
// Whether state 0 made the systems of a combat scene.
bool IsCombatSceneSystems();
// The battle's combat in figures: the hits, the actors the sorter handed out, each
// player's defeats and hit points.
void LogSceneCombat();
// The step thread's actors read the AI armies from a copy while the AI worker runs.
void FreezeSceneAiArmies();
void ThawSceneAiArmies();
void ApplySorterResults();
void KickSorter();
void WaitSorter();
CArmyUnitSorter* GetSceneSorter();
// The retry's part of these systems: the broad phase rebuilt and the battle restarted.
void ResetSceneForRetry();

} // namespace battle_main
