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
            shadows->End();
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
            (void)shadows->BuildCascadeLists(*manager, args.view);
            (void)shadows->BuildPointLists(*manager, args.view);
        }
        break;
    default:
        break;
    }
}
