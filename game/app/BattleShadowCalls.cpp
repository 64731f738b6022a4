#include "game/app/BattleShadowCalls.h"
#include "game/app/BattleActorDraw.h"

#include "engine/environment/GrassShader.h"
#include "engine/shader/ShadowMapShader.h"
#include "game/render/ClusteredShadingMgr.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/ReflectiveShadowMapRenderer.h"
#include "game/render/RenderManager.h"
#include "game/render/SceneRenderSystems.h"
#include "game/render/LightPropagationVolumeSystem.h"
#include "game/stage/StageEnvSystem.h"
#include "source/system/LogFile.h"

namespace {

// The renderer builds every pass shader row of this kind as a grass shader.
constexpr std::int32_t kGrassShaderKind = 13;

// The reflective shadow maps are drawn only while the deferred renderer drives its
// propagation volume; their three programs are the renderer's pass shaders 74-76, the
// stage's grass in them pass shader 77, and the maps are made on the drawing side by the
// first frame that draws them.
bool RenderReflectiveShadowMapsOf(CRenderManager& manager, std::uint32_t view) {
    CReflectiveShadowMapRenderer* maps = CReflectiveShadowMapRenderer::Get();
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    if (maps == nullptr || renderer == nullptr || !IsPropagationVolumeEnabled()) return false;
    if (maps->GetDepthMap() == nullptr && !maps->Initialize(manager)) return false;
    for (std::uint32_t m = 0; m < CReflectiveShadowMapRenderer::kMaps; ++m)
        maps->SetShader(static_cast<fzgl::CShadowMapShader*>(
                            renderer->GetPassShader(CDeferredRenderingBase::kReflectiveShadowMapPass + m)),
                        m);
    const bool grassKind =
        CDeferredRenderingBase::PassShaderRow(CDeferredRenderingBase::kGrassReflectiveShadowMapPass).kind == kGrassShaderKind;
    maps->SetGrassShader(grassKind ? static_cast<fzgl::CGrassShader*>(GetGrassReflectiveShadowMapShader()) : nullptr);
    return maps->Render(manager, view);
}

} // namespace

void RunBattleShadowCall(CRenderManager* manager, EBattleCall call, const SBattleCallArgs& args) {
    switch (call) {
    case EBattleCall::kBuildRenderSystems:
        if (CShadowRenderSystem* shadows = CShadowRenderSystem::Create()) shadows->Init();
        if (CReflectiveShadowMapRenderer* maps = CReflectiveShadowMapRenderer::Create()) (void)maps->Setup();
        break;
    case EBattleCall::kDestroyRenderSystems:
        if (CShadowRenderSystem* shadows = CShadowRenderSystem::Get()) {
            if (manager != nullptr) shadows->WaitPending(*manager);
            shadows->LogFigures();
            shadows->End(manager);
            CShadowRenderSystem::Destroy();
        }
        if (CReflectiveShadowMapRenderer* maps = CReflectiveShadowMapRenderer::Get()) {
            maps->Terminate(manager);
            maps->LogFigures();
            CReflectiveShadowMapRenderer::Destroy();
        }
        if (const CClusteredShadingMgr* renderer = GetDeferredRenderer())
            LogPrintf(GetLog(),
                      "Deferred Renderer : %llu point-light volumes drawn, %llu shadow slots asked, %llu volumes "
                      "lit through their light's shadow cube, %llu cubes drawn for listed lights\n",
                      static_cast<unsigned long long>(renderer->GetLightVolumesDrawn()),
                      static_cast<unsigned long long>(renderer->GetPointShadowRequests()),
                      static_cast<unsigned long long>(renderer->GetCubeShadowedVolumes()),
                      static_cast<unsigned long long>(renderer->GetListedCubesDrawn()));
        if (const CClusteredShadingMgr* renderer = GetDeferredRenderer(); renderer != nullptr && renderer->GetVolumeSystem())
            LogPrintf(GetLog(), "Light Propagation Volumes : %llu frames cleared, injected and propagated\n",
                      static_cast<unsigned long long>(renderer->GetVolumeSystem()->FramesRun()));
        break;
    case EBattleCall::kShadowDeferredViewSetup:
        (void)CBattleActorDraw::NameBodyShaders(args.view);
        if (CShadowRenderSystem* shadows = CShadowRenderSystem::Get(); shadows != nullptr && manager != nullptr)
            (void)shadows->PrepareView(*manager, GetStageEnvLightManager(), args.view);
        // Only while a deferred renderer exists (its propagation switch is the drawing
        // side's to read: the maps are culled either way and drawn only with it on).
        if (CReflectiveShadowMapRenderer* maps = CReflectiveShadowMapRenderer::Get();
            maps != nullptr && manager != nullptr && GetDeferredRenderer() != nullptr)
            (void)maps->PrepareView(*manager, GetStageEnvLightManager(), args.view);
        break;
    case EBattleCall::kShadowDeferredViewRecords:
        if (CShadowRenderSystem* shadows = CShadowRenderSystem::Get(); shadows != nullptr && manager != nullptr)
        {
            if (shadows->BuildCascadeLists(*manager, args.view)) (void)shadows->CommitCascadeLists(*manager, args.view);
            if (shadows->BuildPointLists(*manager, args.view)) (void)shadows->CommitPointLists(*manager, args.view);
        }
        if (CReflectiveShadowMapRenderer* maps = CReflectiveShadowMapRenderer::Get(); maps != nullptr && manager != nullptr)
            if (maps->BuildLists(*manager, args.view)) (void)maps->CommitLists(*manager, args.view);
        break;
    // Draw side: the view's sun cascades from the draw buffer's lists. The point lights'
    // cubes are drawn by the deferred renderer: just before each light volume, or all
    // before the shading of listed lights.
    case EBattleCall::kShadowPass:
        if (CShadowRenderSystem* shadows = CShadowRenderSystem::Get(); shadows != nullptr && manager != nullptr)
            (void)shadows->RenderShadowPass(*manager, args.view, 0, 0, CShadowRenderSystem::CurrentShadowSetting());
        break;
    case EBattleCall::kShadowRefreshFirst:
        if (manager != nullptr) (void)RenderReflectiveShadowMapsOf(*manager, args.view);
        break;
    default:
        break;
    }
}
