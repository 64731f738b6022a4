/*
 * Keeps the program's deferred renderer in one atomic pointer and passes outside calls on to it.
 * Creation publishes the instance, initialises it and installs the display-mode hooks; destruction
 * withdraws the pointer before the object is freed. Between the two, an entry loads the pointer
 * into a local, tests that local and calls through it. The frame source is kept beside the
 * pointer, so it can be set before a renderer exists and is handed to the next one made. A few
 * entries do more than forward: they check ranges, write a pass shader's fields or fill a caller's
 * table.
 */
#include "game/render/DeferredRendererEntries.h"

#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "engine/shader/MaterialLightingAccessories.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderConstantSet.h"
#include "game/battle/BattleEnv.h"
#include "game/render/ClusteredShadingMgr.h"
#include "game/render/RainShader.h"
#include "source/system/DeviceSetupDisplay.h"
#include "source/system/SystemHeap.h"

#include <atomic>
#include <new>

namespace {

// Written only by the creation and the destruction, on the drawing side.
std::atomic<CClusteredShadingMgr*> g_renderer{nullptr};
// The frame source survives a rebuild of the renderer on a display-mode change.
std::atomic<const CRenderManager*> g_frameSource{nullptr};

// The acquire pairs with the release store in CreateDeferredRenderer, so a thread that sees the
// pointer also sees the constructed object. The pointer carries no reference: a caller must be
// done with it before DestroyDeferredRenderer runs.
CClusteredShadingMgr* Renderer() { return g_renderer.load(std::memory_order_acquire); }

// Without a battle environment the stage counts as -1, which matches neither number, so the
// full-size form is chosen.
bool IsReducedStage() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const std::int32_t stage = env != nullptr ? env->GetStageId() : -1;
    return stage == 51 || stage == 52;
}

// The object was built by placement new in a system-heap block, so it needs the explicit
// destructor call and SystemHeapFree; a plain delete would go to the wrong heap. Terminate runs
// first, while the object is still its full derived type.
void FreeRenderer(CClusteredShadingMgr* renderer) {
    renderer->Terminate();
    renderer->~CClusteredShadingMgr();
    SystemHeapFree(renderer);
}

// The pops of the five colour slots with the depth copy.
constexpr std::uint32_t kGBufferPopFlags = 0x1Fu | (1u << 30);

} // namespace

// The old renderer goes first, so two sets of screen-sized surfaces do not exist at once. If the
// heap has no room, the program is left without a renderer and the entries fall back to their
// empty answers.
void CreateDeferredRenderer(bool reduced) {
    DestroyDeferredRenderer();
    void* block = SystemHeapAllocAligned(16, sizeof(CClusteredShadingMgr));
    if (block == nullptr) return;
    auto* renderer = new (block) CClusteredShadingMgr;
    renderer->SetFrameSource(g_frameSource.load(std::memory_order_acquire));
    // Published before InitializeRenderer, so code reached during initialisation already finds the
    // instance through Renderer(). The frame source is set before this line, so nobody can see the
    // renderer without it.
    g_renderer.store(renderer, std::memory_order_release);
    renderer->InitializeRenderer(reduced || IsReducedStage());
    // Installed last, so a display-mode change cannot call the release and recreate pair through
    // these hooks before the first initialisation has finished.
    SetDeferredRendererDisplayHooks(&ReleaseDeferredRendererTargets, &RecreateDeferredRenderer);
}

fzgl::CDX11Texture* GetDeferredGBufferTexture(std::uint32_t i) {
    const CClusteredShadingMgr* renderer = Renderer();
    return renderer != nullptr ? renderer->GetGBufferSurface(i) : nullptr;
}

// The exchange takes the pointer out in one step: later entries see null, and a second call
// returns at once. The hooks are removed before the memory goes, and the figures are logged before
// Terminate drops what they may describe.
void DestroyDeferredRenderer() {
    CClusteredShadingMgr* renderer = g_renderer.exchange(nullptr, std::memory_order_acq_rel);
    if (renderer == nullptr) return;
    SetDeferredRendererDisplayHooks(nullptr, nullptr);
    renderer->LogFigures();
    FreeRenderer(renderer);
}

// False covers two cases the caller cannot tell apart: there is no renderer, or its own
// CreateResources failed.
bool CreateDeferredRendererResources() {
    CClusteredShadingMgr* renderer = Renderer();
    return renderer != nullptr && renderer->CreateResources();
}

void ReleaseDeferredRendererResources() {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->ReleaseResources();
}

// Views 0 and 1 are accepted; a higher number is ignored without a report.
void ApplyDeferredRendererView(std::uint32_t view) {
    if (CClusteredShadingMgr* renderer = Renderer(); renderer != nullptr && view < 2) renderer->ApplyView(view);
}

void ReleaseDeferredRendererViewBindings() {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->ReleaseViewBindings();
}

void RebuildDeferredRendererBuffers() {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->RebuildBuffers();
}

void ReleaseDeferredRendererBuffers() {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->ReleaseBuffers();
}

// The object stays published after Terminate, unlike in DestroyDeferredRenderer, because
// RecreateDeferredRenderer has to find the same instance and initialise it again.
void ReleaseDeferredRendererTargets() {
    CClusteredShadingMgr* renderer = Renderer();
    if (renderer == nullptr) return;
    renderer->ReleaseBuffers();
    renderer->Terminate();
}

void RecreateDeferredRenderer() {
    CClusteredShadingMgr* renderer = Renderer();
    if (renderer == nullptr) return;
    // Rebuilt in place, so every screen-sized surface follows the new size; the reduced
    // form is dropped.
    renderer->InitializeRenderer(false);
    (void)renderer->CreateResources();
    // The views are applied last because CDeferredRenderingBase::ApplyView hands the surfaces and
    // pattern textures to the pass shaders as they are at that moment; applied earlier, it would
    // pass on nulls. The result of CreateResources is dropped on purpose of order: a missing
    // pattern file does not stop the buffers and views from being rebuilt.
    renderer->RebuildBuffers();
    renderer->ApplyView(0);
    renderer->ApplyView(1);
}

CClusteredShadingMgr* GetDeferredRenderer() { return Renderer(); }

// Stored globally first, then given to a live renderer. With none alive the value waits for
// CreateDeferredRenderer to pick it up; null is accepted and takes the source away from both.
void SetDeferredRendererFrameSource(const CRenderManager* manager) {
    g_frameSource.store(manager, std::memory_order_release);
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->SetFrameSource(manager);
}

const CRenderManager* GetDeferredRendererFrameSource() { return g_frameSource.load(std::memory_order_acquire); }

// True means the targets were pushed and EndGBuffer has to follow; after false, EndGBuffer must be
// left out.
bool BeginGBuffer(std::uint32_t view) {
    CClusteredShadingMgr* renderer = Renderer();
    return renderer != nullptr && renderer->BeginGBuffer(view);
}

// Pops without knowing whether BeginGBuffer pushed, so an unmatched call would take another pass's
// targets off the stack. The flags are 0x1F, bits 0 to 4 for the five colour slots, plus bit 30
// for the depth copy.
void EndGBuffer() {
    if (Renderer() == nullptr) return;
    if (fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance())
        device->PopRenderTargets(kGBufferPopFlags);
}

// The renderer's passes in a view's order, each the renderer's own call; with no
// renderer (a start-up that made none, or after its teardown) every entry does nothing.
void PrepareDecals(std::uint32_t view) {
    // The list has to be built before the assignment, which sorts that same view's decals into
    // clusters.
    if (CClusteredShadingMgr* renderer = Renderer()) {
        renderer->BuildDecalList(view);
        renderer->AssignDecalsToClusters(view);
    }
}
void RenderDeferredDecals(std::uint32_t view) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->RenderDeferredDecals(view);
}
void PrepareLightLists(std::uint32_t view) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->PrepareLightLists(view);
}

void RenderLighting(std::uint32_t view) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->RenderLighting(view);
}

void AppendEffectLights(std::uint32_t view) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->AppendEffectLights(view);
}
void AssignLightsToClusters(std::uint32_t view) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->AssignLightsToClusters(view);
}
void RenderAmbientOcclusion(std::uint32_t view) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->RenderAmbientOcclusion(view);
}
void ApplyAmbientOcclusion() {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->ApplyAmbientOcclusion();
}
void RenderIndirectLighting(std::uint32_t view) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->RenderIndirectLighting(view);
}
void HandDeferredShadingToScreenTargets(std::uint32_t view) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->HandDeferredShadingToScreenTargets(view);
}
void RenderDeferredShading(std::uint32_t view) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->RenderDeferredShading(view);
}
void HandDeferredShadingToScreenTargetsEnd() {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->HandDeferredShadingToScreenTargetsEnd();
}
void RenderReflection(std::uint32_t view) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->RenderReflection(view);
}
void MergeReflection(std::uint32_t view) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->MergeReflection(view);
}
void BindLightLists(std::uint32_t view) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->BindLightLists(view);
}

void RenderReflectiveShadowMaps(std::uint32_t view) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->RenderReflectiveShadowMaps(view);
}

void UpdatePropagationVolume(std::uint32_t view) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->UpdatePropagationVolume(view);
}

// The reflective-shadow-map renderer's prepare, build and commit of a view's lists run
// beside the shadow render system's in the battle's shadow calls (game/app), which hold
// the render and light managers they need; these entries keep their place in the order.
void PreparePropagationView(std::uint32_t) {}
void BuildPropagationLists(std::uint32_t) {}
void CommitPropagationLists(std::uint32_t) {}

void ApplyDeferredTreeParameters(const void* source) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->ApplyTreeParameters(source);
}

// Writes straight into the rain shader's fields, so the values last until the next call, and a
// rain shader built anew needs them again. The cast relies on the kRainPass slot holding a
// CRainShader. The first three scale values are copied; scale[3] is not read.
void SetRainParameters(const float scale[4], float speedX, float speedY) {
    CClusteredShadingMgr* renderer = Renderer();
    if (renderer == nullptr || scale == nullptr) return;
    auto* rain = static_cast<CRainShader*>(renderer->GetPassShader(CDeferredRenderingBase::kRainPass));
    if (rain == nullptr) return;
    for (std::uint32_t i = 0; i < 3; ++i) rain->m_reflectionScale[i] = scale[i];
    rain->m_scrollSpeed[0] = speedX;
    rain->m_scrollSpeed[1] = speedY;
}

void SetPropagationParameters(const std::uint32_t values[16]) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->SetPropagationParameters(values);
}

void SetPropagationInjection(const float values[3]) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->SetPropagationInjection(values);
}

const fzgl::S_CAMERA* GetDeferredScreenCamera(std::uint32_t view) {
    const CClusteredShadingMgr* renderer = Renderer();
    return renderer != nullptr ? renderer->ScreenPassCamera(view) : nullptr;
}

// Both records are decoded here, so the renderer receives the decoded structures and not the raw
// words. Each array must hold seven readable words; without a renderer they are not touched.
void SetScreenSpaceRecords(std::uint32_t view, const std::uint32_t reflection[7], const std::uint32_t occlusion[7]) {
    if (CClusteredShadingMgr* renderer = Renderer())
        renderer->SetScreenSpaceRecords(view, screenspace::DecodeReflectionRecord(reflection),
                                        screenspace::DecodeOcclusionRecord(occlusion));
}

void SetDeferredRendererStage(const screenspace::SStagePermits& permits) {
    if (CClusteredShadingMgr* renderer = Renderer()) renderer->SetStagePermits(permits);
}

namespace {
// Installed by the stage's creation, read by the drawing thread.
std::atomic<StageWeatherEffect2Query> g_stageRaining{nullptr};
} // namespace

void SetStageWeatherEffect2Query(StageWeatherEffect2Query query) { g_stageRaining.store(query, std::memory_order_release); }

// The query is loaded once into a local, so the null test and the call use the same pointer even
// if the stage removes its query in between.
bool IsStageWeatherEffect2() {
    const StageWeatherEffect2Query query = g_stageRaining.load(std::memory_order_acquire);
    return query != nullptr && query();
}

fzgl::CDX11Texture* GetGBufferSurface(std::uint32_t i) {
    const CClusteredShadingMgr* renderer = Renderer();
    return renderer != nullptr ? renderer->GetGBufferSurface(i) : nullptr;
}

fzgl::CDX11Texture* GetLightSurface(std::uint32_t i) {
    const CClusteredShadingMgr* renderer = Renderer();
    return renderer != nullptr ? renderer->GetLightSurface(i) : nullptr;
}

fzgl::CDX11Texture* GetDepthSurface() {
    const CClusteredShadingMgr* renderer = Renderer();
    return renderer != nullptr ? renderer->GetDepthSurface() : nullptr;
}

fzgl::CDX11Texture* GetSceneCopySurface() {
    const CClusteredShadingMgr* renderer = Renderer();
    return renderer != nullptr ? renderer->GetCopyTexture() : nullptr;
}

// The slot is checked here because SceneSlotRow answers an out-of-range slot with its last row
// instead of failing. Slot 2, for example, has row index 5 and yields pass shader 5, while slot
// 128 has index 78, the mark for a slot left alone, and yields null.
fzgl::CShader* GetGBufferWriter(std::uint32_t sceneSlot) {
    const CClusteredShadingMgr* renderer = Renderer();
    if (renderer == nullptr || sceneSlot >= CDeferredRenderingBase::kSceneSlots) return nullptr;
    const std::int32_t index = CDeferredRenderingBase::SceneSlotRow(sceneSlot).gbuffer;
    return index < CDeferredRenderingBase::kLeaveSlot ? renderer->GetPassShader(static_cast<std::uint32_t>(index)) : nullptr;
}

// All `count` entries are written even when the answer is false, so the table holds no stale
// pointers: without a renderer it is all null. A requiredSlot at or beyond `count` also gives
// false, before the table is read.
bool FillGBufferWriters(fzgl::CShader** table, std::uint32_t count, std::uint32_t requiredSlot) {
    for (std::uint32_t s = 0; s < count; ++s) table[s] = GetGBufferWriter(s);
    return requiredSlot < count && table[requiredSlot] != nullptr;
}

fzgl::CShader* GetGrassShader() {
    const CClusteredShadingMgr* renderer = Renderer();
    return renderer != nullptr ? renderer->GetPassShader(CDeferredRenderingBase::kGrassPass) : nullptr;
}

fzgl::CShader* GetGrassReflectiveShadowMapShader() {
    const CClusteredShadingMgr* renderer = Renderer();
    return renderer != nullptr ? renderer->GetPassShader(CDeferredRenderingBase::kGrassReflectiveShadowMapPass) : nullptr;
}

bool IsPropagationVolumeEnabled() {
    const CClusteredShadingMgr* renderer = Renderer();
    return renderer == nullptr || renderer->IsPropagationEnabled();
}

// The weight is raised to the floor before it is stored: 0.002 becomes 0.01, while 0.5 stays.
// Entry 0 is rewritten after the requested one, so a call with index 0 has its colour replaced at
// once. Nothing is written while the renderer holds no rim-lighting table.
void SetRimLightingEntry(std::uint32_t index, float r, float g, float b, float w) {
    const CClusteredShadingMgr* renderer = Renderer();
    fzgl::CIndexedRimLightingParameter* rim = renderer != nullptr ? renderer->GetRimLightingParameter() : nullptr;
    if (rim == nullptr) return;
    const float entry[4] = {r, g, b, w < 0.01f ? 0.01f : w};
    rim->SetRimColor(index, entry);
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.01f};
    rim->SetRimColor(0, none);
}

// A shader without the "ScarBlend" accessory is left untouched, so the call can be made for a
// model's shaders without sorting them first.
void ApplyScarBlend(fzgl::CShader* shader, float rate) {
    const CClusteredShadingMgr* renderer = Renderer();
    if (renderer == nullptr || shader == nullptr || shader->FindAccessory("ScarBlend") == nullptr) return;
    shader->SetConstantByName("fScarRate", fzgl::kShaderFloat, 1, &rate);
    const auto bind = [shader](std::uint32_t id, fzgl::CDX11TexContext* set) {
        fzgl::S_TEXTURE_BINDING* texture = set != nullptr ? set->Slot(0) : nullptr;
        shader->SetResource(id, texture, texture != nullptr ? set : nullptr);
    };
    // The numbers run crosswise: resource 134 takes scar texture 1 and resource 135 takes scar
    // texture 0. A set that is missing or has no first texture binds null for both texture and
    // owner, which clears what an earlier call left there.
    bind(134, renderer->GetScarTexture(1));
    bind(135, renderer->GetScarTexture(0));
}
