#include "game/app/BattleShadowCalls.h"

#include "game/render/RenderManager.h"
#include "game/render/SceneRenderSystems.h"
#include "game/stage/StageEnvSystem.h"

void RunBattleShadowCall(CRenderManager* manager, EBattleCall call, const SBattleCallArgs& args) {
    switch (call) {
    case EBattleCall::kBuildRenderSystems:
        if (CShadowRenderSystem* shadows = CShadowRenderSystem::Create()) shadows->Init();
        break;
    case EBattleCall::kDestroyRenderSystems:
        if (CShadowRenderSystem* shadows = CShadowRenderSystem::Get()) {
            if (manager != nullptr) shadows->WaitPending(*manager);
            shadows->LogFigures();
            shadows->End(manager);
            CShadowRenderSystem::Destroy();
        }
        break;
    case EBattleCall::kShadowDeferredViewSetup:
        if (CShadowRenderSystem* shadows = CShadowRenderSystem::Get(); shadows != nullptr && manager != nullptr)
            (void)shadows->PrepareView(*manager, GetStageEnvLightManager(), args.view);
        break;
    case EBattleCall::kShadowDeferredViewRecords:
        if (CShadowRenderSystem* shadows = CShadowRenderSystem::Get(); shadows != nullptr && manager != nullptr)
        {
            if (shadows->BuildCascadeLists(*manager, args.view)) (void)shadows->CommitCascadeLists(*manager, args.view);
            if (shadows->BuildPointLists(*manager, args.view)) (void)shadows->CommitPointLists(*manager, args.view);
        }
        break;
    // Draw side: the view's sun cascades, then the cubes of the lights the draw buffer
    // shadows, from its lists.
    case EBattleCall::kShadowPass:
        if (CShadowRenderSystem* shadows = CShadowRenderSystem::Get(); shadows != nullptr && manager != nullptr) {
            const std::uint32_t setting = CShadowRenderSystem::CurrentShadowSetting();
            (void)shadows->RenderShadowPass(*manager, args.view, 0, 0, setting);
            for (std::uint32_t k = 0; k < manager->GetShadowValue() && k < CShadowRenderSystem::kPointLights; ++k)
                (void)shadows->RenderShadowPass(*manager, args.view, 1, k, setting);
        }
        break;
    default:
        break;
    }
}
