#pragma once
// The stage system lifecycle: the free functions through which a battle scene (and the
// camp) creates, loads, starts, steps, draws, stops, unloads and destroys the stage's
// singletons in one fixed order — the area data, the environment system, the common
// shader set, the stage manager, the resource manager, the object manager and the
// marker list. A singleton that does not exist (yet) skips its step. Creation, load,
// unload and destruction run on the scene's loading and teardown paths, never while
// the scene is stepped.
#include "engine/math/MathTypes.h"
#include "game/render/ScreenSpaceSettings.h"

#include <cstdint>

namespace fzgl {
class CGrassShader;
} // namespace fzgl

void CreateStageSystem();
void DestroyStageSystem();
// False at the first part that fails (a log line names it); what the earlier parts
// built stays until UnloadStage.
bool LoadStage(std::int32_t stageId);
void UnloadStage();
bool FinishStageObjectLoad();
bool StartStageGimmicks();
void RefreshStageTextureBindings();
// The loaded stage's three render switches of its area header (reflection permitted,
// ambient occlusion permitted, the propagation volume inhibited); no stage without one.
screenspace::SStagePermits GetStageRenderPermits();
void BeginStageView(std::uint32_t view);
void EndStageViews();
void DetachDynamicModelTexture();
void StartStagePlay();
void StopStagePlay();
void StartStage();
void StepStage(float dt);
void StepStageViews();
void DeliverStageObjectHits();
// What the gimmicks left of the step for the battle's units and the AI's grid (a broken
// gate's bound units and freed cells) and their log lines that read the units, done once
// the step owns them again.
void FinishStageGimmickLogs();
// The AI's grid is built afresh, all its cells open, once the battle's set-up has run,
// whose start-up paragraphs may already have closed a breakable gate: every gate still
// whole blocks its cells in the new grid again.
void MarkStandingGatesCells();
void UpdateStageObjectView(std::uint32_t view);
void UpdateStageTerrainView(std::uint32_t view);
void UpdateStageTerrainLightView(std::uint32_t view);
void WaitStageSkyIdle(std::uint32_t view);
void RegisterStageDisplayLists(std::uint32_t view);
void ApplyStageEnvView(std::uint32_t view);

// Draw hooks of a view. While the battle environment's flag bit 30 is set a view draws
// characters only: every hook but PrepareStageEnvView is skipped.
void PrepareStageEnvView(std::uint32_t view);
void DrawStageTerrainToWorkTarget(std::uint32_t view);
void DrawStageTerrain(std::uint32_t view);
void DrawStageTerrainShaderOnly(std::uint32_t view);
void DrawStageTerrainPlain(std::uint32_t view);
void DrawStageSkyBackground(std::uint32_t view);
void DrawStageSkyClouds(std::uint32_t view);
void DrawStageObjectsMain(std::uint32_t view);
void DrawStageObjectsWater(std::uint32_t view);
void DrawStageObjectsPrepass(std::uint32_t view, bool withCascade);
// The sea; `overShading`: over the deferred shaded frame, seeing through the water.
void DrawStageOcean(std::uint32_t view, bool overShading);
void DrawStageHeightFog(std::uint32_t view);
void DrawStageGrass(std::uint32_t view);
// The reflective shadow maps' hook for each map pass (`lightToClip` the pass's transform);
// the blade batches drawn.
std::uint32_t DrawStageGrassSecondPass(std::uint32_t view, fzgl::CGrassShader* shader, const Matrix44& lightToClip);
// The shadow render system's hook for each cascade pass; the blade batches drawn.
std::uint32_t DrawStageGrassThirdPass(std::uint32_t view, fzgl::CGrassShader* shader);
// The main view's opaque point: the environment, the terrain to its work target, the
// objects, the terrain, the sky and its clouds, in that order. While the ground draws
// deferred only the environment, the work target and the sky: the objects' pre-pass, the
// grass and the plain pass write the objects, the blades and the ground into the G-buffer
// (stencil 1), and the sea is drawn over the shaded frame.
void DrawStageOpaque(std::uint32_t view);
// True while the deferred renderer's G-buffer exists and the stage has the terrain's
// G-buffer writer (the plain pass's shader).
bool StageGroundDrawsDeferred();
// After the deferred shading of the view: the sea, forward, against the G-buffer pass's
// depth. Nothing unless the ground draws deferred.
void DrawStageOverShading(std::uint32_t view);

// The graphics options screen's environment without a stage.
void SetupStandaloneEnvironment();
void TeardownStandaloneEnvironment();
bool IsStandaloneEnvironmentSetUp();
