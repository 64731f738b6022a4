#pragma once
// The only way outside the renderer to reach the deferred renderer: each function reads the
// program-wide renderer pointer once and does nothing without a renderer (false or null for
// the ones that answer; `IsPropagationVolumeEnabled` answers true), otherwise it calls one
// operation of the instance with its arguments unchanged. The battle, the diary screens,
// the showcase and the display-mode change call them from the drawing side of a frame;
// the three propagation-list functions from the battle's record step.
#include <cstdint>

class CClusteredShadingMgr;
class CRenderManager;
namespace screenspace {
struct SStagePermits;
}
namespace fzgl {
struct S_CAMERA;
class CDX11Texture;
class CPhysicallyBasedGrassShader;
class CShader;
} // namespace fzgl

// Lifecycle. Creating when one exists terminates and frees that one first; `reduced` (or
// the battle's stage 51 or 52) makes the smaller screen-space surfaces.
void CreateDeferredRenderer(bool reduced);
void DestroyDeferredRenderer();
// G-buffer texture i of the renderer, for the post effects to read; null without one.
fzgl::CDX11Texture* GetDeferredGBufferTexture(std::uint32_t i);
bool CreateDeferredRendererResources();
void ReleaseDeferredRendererResources();
void ApplyDeferredRendererView(std::uint32_t view);
void ReleaseDeferredRendererViewBindings();
void RebuildDeferredRendererBuffers();
void ReleaseDeferredRendererBuffers();
// The display-mode change: the buffers go and the renderer terminates once the device took
// the new size, and everything screen-sized is made again at it afterwards (not reduced).
void ReleaseDeferredRendererTargets();
void RecreateDeferredRenderer();

// The renderer itself, for the renderer's own tests and its figures; null without one.
CClusteredShadingMgr* GetDeferredRenderer();
// The camera the screen passes draw view `view` with (the draw buffer's, else the one the
// frame's owner gave the view); null without a renderer or a frame source.
const fzgl::S_CAMERA* GetDeferredScreenCamera(std::uint32_t view);
// The render manager whose draw buffer the passes read (the scene drawing installs its
// own and takes it away at its end; null: the per-frame values are left alone).
void SetDeferredRendererFrameSource(const CRenderManager* manager);
const CRenderManager* GetDeferredRendererFrameSource();

// Per-frame passes, in the order of a view's frame.
bool BeginGBuffer(std::uint32_t view);
void EndGBuffer();
void PrepareDecals(std::uint32_t view);
void RenderDeferredDecals(std::uint32_t view);
void PrepareLightLists(std::uint32_t view);
void RenderLighting(std::uint32_t view);
void AppendEffectLights(std::uint32_t view);
void AssignLightsToClusters(std::uint32_t view);
void RenderAmbientOcclusion(std::uint32_t view);
void ApplyAmbientOcclusion();
void RenderIndirectLighting(std::uint32_t view);
void HandDeferredShadingToScreenTargets(std::uint32_t view);
void RenderDeferredShading(std::uint32_t view);
void HandDeferredShadingToScreenTargetsEnd();
void RenderReflection(std::uint32_t view);
void MergeReflection(std::uint32_t view);
void BindLightLists(std::uint32_t view);
void RenderReflectiveShadowMaps(std::uint32_t view);
void UpdatePropagationVolume(std::uint32_t view);
void PreparePropagationView(std::uint32_t view);
void BuildPropagationLists(std::uint32_t view);
void CommitPropagationLists(std::uint32_t view);

// Stage parameters.
void ApplyDeferredTreeParameters(const void* source);
void SetRainParameters(const float scale[4], float speedX, float speedY);
void SetPropagationParameters(const std::uint32_t values[16]);
// The view record's three injection values (flux scale, then the two switches of the
// weighting and the occlusion), for the frame being drawn.
void SetPropagationInjection(const float values[3]);
// The view's screen-space tuning as the stage's record stores it (reflection, then
// occlusion: a 16-bit pair and six floats each), for the frame being drawn.
void SetScreenSpaceRecords(std::uint32_t view, const std::uint32_t reflection[7], const std::uint32_t occlusion[7]);
// The loaded stage's switches, before its views are applied; none clears them.
void SetDeferredRendererStage(const screenspace::SStagePermits& permits);
// Whether the stage's weather effect in the frame being drawn is the rain's: the stage
// installs its answer (null removes it); without one it never rains.
using StageWeatherEffect2Query = bool (*)();
void SetStageWeatherEffect2Query(StageWeatherEffect2Query query);
bool IsStageWeatherEffect2();

// Accessors; nothing returned carries a reference for the caller.
fzgl::CDX11Texture* GetGBufferSurface(std::uint32_t i);
fzgl::CDX11Texture* GetLightSurface(std::uint32_t i);
fzgl::CDX11Texture* GetDepthSurface();
// The screen-sized colour surface a pass copies the frame drawn so far into, to see
// through itself (the sea takes it and the depth surface as its two inputs).
fzgl::CDX11Texture* GetSceneCopySurface();
// The pass shader the G-buffer pass puts in the scene's shader slot (null without a
// renderer, for a slot it leaves alone or a row that did not build).
fzgl::CShader* GetGBufferWriter(std::uint32_t sceneSlot);
// Every scene slot's G-buffer writer into a list drawer's table of `count` entries (null
// where a slot has none); false without a renderer or without the body shader's writer
// (`requiredSlot`), when nothing could write the G-buffer.
bool FillGBufferWriters(fzgl::CShader** table, std::uint32_t count, std::uint32_t requiredSlot);
fzgl::CShader* GetGrassShader();
fzgl::CShader* GetGrassReflectiveShadowMapShader();
bool IsPropagationVolumeEnabled();

// Material accessors (the actor models). Entry `index` of the rim-lighting table with its
// weight held to 0.01 at least; entry 0 always ends as (0, 0, 0, 0.01).
void SetRimLightingEntry(std::uint32_t index, float r, float g, float b, float w);
// "fScarRate" and the two scar textures of a shader with "ScarBlend".
void ApplyScarBlend(fzgl::CShader* shader, float rate);
