#include "game/app/BattleDeferredCalls.h"

#include "game/battle/BattleEnv.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/SceneRenderSystems.h"
#include "game/stage/StageSystem.h"

namespace {

bool ReducedPasses() { return (GetBattleEnvFlags() & kDeferredReducedPassBit) != 0; }

// The six lighting steps of a view: decals (fill and assign for view 0, then drawn into
// the view's G-buffer), the light lists, the light volumes, the effect lights with the
// assignment, ambient occlusion with its composite, the indirect light.
void RunLightingStep(std::int32_t step, std::uint32_t view) {
    switch (step) {
    case 0:
        if (ReducedPasses()) break;
        PrepareDecals(0);
        RenderDeferredDecals(view);
        break;
    case 1: PrepareLightLists(view); break;
    case 2: RenderLighting(0); break;
    case 3:
        AppendEffectLights(0);
        AssignLightsToClusters(0);
        break;
    case 4:
        RenderAmbientOcclusion(0);
        ApplyAmbientOcclusion();
        break;
    case 5:
        if (!ReducedPasses()) RenderIndirectLighting(0);
        break;
    default: break;
    }
}

// The seven composition steps: the deferred shading between its two hand-overs to the
// screen target set, the screen target set's pass (its own slot), the reflection and its
// merge, and the light lists bound for the forward shaders.
void RunCompositionStep(std::int32_t step, std::uint32_t view) {
    switch (step) {
    case 0: HandDeferredShadingToScreenTargets(view); break;
    case 1: RenderDeferredShading(view); break;
    case 2: HandDeferredShadingToScreenTargetsEnd(); break;
    case 3: (void)GetScreenTargetSet().Filter(0, GetDeferredScreenCamera(0)); break;
    case 4: RenderReflection(view); break;
    case 5: MergeReflection(view); break;
    case 6: BindLightLists(view); break;
    default: break;
    }
}

} // namespace

void RunBattleDeferredCall(EBattleCall call, const SBattleCallArgs& args) {
    switch (call) {
    case EBattleCall::kShadowDeferredViewSetup:
        PreparePropagationView(args.view);
        BuildPropagationLists(args.view);
        break;
    case EBattleCall::kShadowDeferredViewRecords: CommitPropagationLists(args.view); break;
    // The view's stage objects handed over as its display slots of the frame.
    case EBattleCall::kStageViewLateRecords: RegisterStageDisplayLists(args.view); break;
    case EBattleCall::kShadowRefreshFirst:
        if (!ReducedPasses()) RenderReflectiveShadowMaps(args.view);
        break;
    case EBattleCall::kShadowRefreshSecond:
        // The volume propagates with the draw frame's values of the stage's set.
        PrepareStageEnvView(args.view);
        if (!ReducedPasses()) UpdatePropagationVolume(args.view);
        break;
    // The stage's G-buffer passes: the placed objects first, then (after the bodies) the
    // grass and the ground through their writers.
    case EBattleCall::kStageGBuffer: DrawStageObjectsPrepass(args.view, false); break;
    case EBattleCall::kStageGBufferLate:
        // A stage without the ground's writer drew its grass lit at the opaque point.
        if (StageGroundDrawsDeferred()) DrawStageGrass(args.view);
        DrawStageTerrainPlain(args.view);
        break;
    case EBattleCall::kGBufferEnd: EndGBuffer(); break;
    case EBattleCall::kLighting: RunLightingStep(args.number, args.view); break;
    case EBattleCall::kComposition: RunCompositionStep(args.number, args.view); break;
    // The sea is drawn over the shaded frame, before the translucent passes.
    case EBattleCall::kTranslucent:
        if (args.number == 0) DrawStageOverShading(args.view);
        break;
    default: break;
    }
}

bool AnswerBattleDeferredQuery(EBattleQuery query, const SBattleCallArgs& args, bool* answer) {
    if (query != EBattleQuery::kGBufferBegins) return false;
    *answer = BeginGBuffer(args.view);
    return true;
}
