// The record step that fills the render manager's write buffer after a step, and the
// 3D draw of the buffer the render manager hands the main thread.
#include "game/battle/scene/BattleMain.h"

#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/ActionSystem.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/BattleMainParts.h"
#include "game/battle/scene/BattleMainSystems.h"
#include "game/render/PostEffectManager.h"
#include "game/render/RenderManager.h"
#include "game/stage/StageSystem.h"
#include "game/ui/hud/Battle2D.h"
#include "game/render/ViewManager.h"
#include "game/ui/prim/PrimDrawList.h"

using namespace battle_main;

namespace {

constexpr std::uint64_t kRecordSorterStopMask = 0x0018017800D80000ull;
constexpr std::uint32_t kSceneDimmedBit = 0x10000u;

void ViewCall(EBattleCall call, std::uint32_t view, std::int32_t number = 0) {
    SBattleCallArgs args;
    args.view = view;
    args.number = number;
    RunBattleCall(call, args);
}

bool ViewEnabled(std::uint32_t view) {
    const CViewManager* views = CViewManager::Get();
    return views != nullptr ? views->IsViewEnabled(view) : view == 0;
}

bool IsExhibitionView(std::uint32_t view) { return view == 1 && Ask(EBattleQuery::kExhibitionTwoViews); }

// Battle flag 30 leaves the mid-frame post effects out of the battle's draw.
constexpr std::uint32_t kNoMidFramePostEffectsFlag = 30;

bool MidFramePostEffects() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env == nullptr || !env->IsBattleFlagSet(kNoMidFramePostEffectsFlag);
}

// One view's passes in their order; the reduced form leaves out the actors, the
// scene director's overlay and the HUD's 3D part.
void DrawViewPasses(std::uint32_t view, bool movie, bool reduced, bool shadowRefresh) {
    fzgl::CDX11CriticalSection* stageLock = GetBattleStageLock();
    CPostEffectManager* pfx = GetPostEffectManager();
    // Everything of the view from here to its luminance pass lands in the scene colour
    // target the final package reads.
    if (pfx != nullptr) (void)pfx->BeginView(view);
    {
        CBattleLockScope lock(stageLock);
        ViewCall(EBattleCall::kShadowPass, view);
    }
    if (!movie && shadowRefresh) ViewCall(EBattleCall::kShadowRefreshFirst, view);
    ViewCall(EBattleCall::kStageOpaquePrePass, view);
    if (!movie) {
        if (shadowRefresh) ViewCall(EBattleCall::kShadowRefreshSecond, view);
        // The stage's hooks, then what the program still draws at this point itself.
        DrawStageOpaque(view);
        ViewCall(EBattleCall::kStageOpaque, view);
    }
    SBattleCallArgs viewArgs;
    viewArgs.view = view;
    if (AskBattleQuery(EBattleQuery::kGBufferBegins, viewArgs)) {
        if (!movie) {
            CBattleLockScope lock(stageLock);
            ViewCall(EBattleCall::kStageGBuffer, view);
        }
        if (!reduced) ViewCall(EBattleCall::kActorGBuffer, view);
        if (!movie) ViewCall(EBattleCall::kStageGBufferLate, view);
        ViewCall(EBattleCall::kGBufferEnd, view);
    }
    if (!movie) {
        ViewCall(EBattleCall::kLightingMovieSkipped, view, 0);
        ViewCall(EBattleCall::kLightingMovieSkipped, view, 1);
    }
    for (std::int32_t i = 0; i < 6; ++i) ViewCall(EBattleCall::kLighting, view, i);
    if (!movie) ViewCall(EBattleCall::kLightingMovieSkipped, view, 2);
    if (movie) ViewCall(EBattleCall::kMovieLayer, view);
    for (std::int32_t i = 0; i < 7; ++i) ViewCall(EBattleCall::kComposition, view, i);
    if (!movie) {
        for (std::int32_t i = 0; i < 6; ++i) {
            // The mid-frame package (the light shafts) reads the lit scene with the sky
            // and the water the first translucent passes laid over it.
            if (i == 2 && pfx != nullptr && MidFramePostEffects()) (void)pfx->RunPackage(1, view);
            // The last but one translucent pass touches the stage's per-view data.
            CBattleLockScope lock(i == 4 ? stageLock : nullptr);
            ViewCall(EBattleCall::kTranslucent, view, i);
        }
    }
    if (!reduced) {
        ViewCall(EBattleCall::kActorLatePasses, view, 0);
        ViewCall(EBattleCall::kActorLatePasses, view, 1);
    }
    ViewCall(EBattleCall::kEffectPass, view);
    // The final package into the frame, its luminance read back for the next frame.
    if (pfx != nullptr) pfx->EndView(view);
    if (!reduced) ViewCall(EBattleCall::kDirectorOverlay, view);
    if (AskBattleQuery(EBattleQuery::kOverlayPushed, viewArgs)) {
        if (!reduced) ViewCall(EBattleCall::kActorOverlay, view);
        ViewCall(EBattleCall::kEffectOverlay, view);
        if (!reduced && IsSceneHudOpen()) CBattle2D::DrawWorldLayer(view);
        ViewCall(EBattleCall::kOverlayPop, view);
    }
}

} // namespace

void CBattleMain::RecordLightsAndShadows() {
    if (AnyFlag(kEventMovieFlag)) return;
    CBattleLockScope lock(m_stageLock);
    for (std::uint32_t view = 0; view < CViewManager::kViews; ++view) {
        if (!ViewEnabled(view) || IsExhibitionView(view)) continue;
        ViewCall(EBattleCall::kStagePreRecord, view);
    }
}

void CBattleMain::RecordFrame(bool reduced) {
    const bool full = !reduced;
    const bool movie = AnyFlag(kEventMovieFlag);
    Call(EBattleCall::kEffectRecordBegin);
    if (full) {
        TraceBattleStep(EBattleStep::kResetActionRenderSlot);
        if (GetActionSystem() != nullptr && IsCombatSceneSystems()) ResetActionRenderSlot();
        if (!AnyFlag(kRecordSorterStopMask)) {
            TraceBattleStep(EBattleStep::kSorterWait);
            WaitSorter();
        }
    }
    for (std::uint32_t view = 0; view < CViewManager::kViews; ++view) {
        if (!ViewEnabled(view)) continue;
        const bool ex = IsExhibitionView(view);
        ViewCall(EBattleCall::kStageViewBegin, view);
        ViewCall(EBattleCall::kDirectorViewRecord, view);
        if (!movie && !ex) {
            CBattleLockScope lock(m_stageLock);
            ViewCall(EBattleCall::kShadowDeferredViewSetup, view);
            ViewCall(EBattleCall::kStageViewRecords, view);
        }
        if (full) ViewCall(EBattleCall::kActorViewRecord, view);
        ViewCall(EBattleCall::kEffectViewRecord, view);
        if (full) {
            ViewCall(EBattleCall::kDirectorLateRecord, view);
            if (IsSceneHudOpen()) CBattle2D::DrawWorld(view);
        }
        if (!movie && !ex) {
            CBattleLockScope lock(m_stageLock);
            ViewCall(EBattleCall::kShadowDeferredViewRecords, view);
        }
    }
    if (full) Call(EBattleCall::kEffectRecordEnd);
    // A held 2D layer (a pause being taken, the end's darkened still) leaves the HUD out
    // with the frame's windows.
    if (m_hold2D == 0) {
        if (IsSceneHudOpen()) CBattle2D::DrawScreen();
        QueueFrame2D();
    }
    SRenderFrameData* frame = m_renderManager != nullptr ? m_renderManager->GetWriteFrame() : nullptr;
    const CViewManager* views = CViewManager::Get();
    for (std::uint32_t view = 0; view < CViewManager::kViews; ++view) {
        if (!ViewEnabled(view)) continue;
        if (views != nullptr && views->IsSelectiveMode() && !views->GetViewUpdate(view)) continue;
        const bool ex = IsExhibitionView(view);
        if (full) ViewCall(EBattleCall::kActorShadowRecord, view);
        if (!movie && !ex) ViewCall(EBattleCall::kStageViewLateRecords, view);
        if (frame != nullptr) frame->viewEnabled[view] = 1;
        if (frame != nullptr && views != nullptr) {
            fzgl::S_VIEWPORT viewport{};
            views->GetView(view)->GetViewportRecord(&viewport);
            m_renderManager->SetFrameViewport(view, viewport);
        }
    }
    // The draw reads what it needs of this step from the buffer, never the live fields
    // the next step is already writing.
    if (frame != nullptr) {
        frame->battleFlags = Flags();
        frame->hold2D = m_hold2D;
        frame->shadowRefreshes = m_shadowRefreshes;
        frame->dimCounter = m_dimCounter;
        frame->endSequenceFlags = m_sequenceFlags;
    }
    m_hold2D = 0;
    // The buffer carries this step's 2D; the live queue is the next step's.
    if (CPrimDrawList* list = CPrimDrawList::Get(); list != nullptr && frame != nullptr && GetDrawListSnapshots() != nullptr)
        list->Snapshot();
    if (m_renderManager != nullptr) {
        CommitSceneFrameSnapshot(*m_renderManager);
        m_renderManager->EndUpdateFrame();
    }
    if (full) {
        TraceBattleStep(EBattleStep::kActionBackground);
        if (IsCombatSceneSystems()) UpdateActionBackground();
    }
}

void CBattleMain::DrawUiLayers() {
    if (IsSceneHudOpen()) CBattle2D::DrawScreenLayer();
    Call(EBattleCall::kUiRenderState);
}

void CBattleMain::DrawViews(bool reduced) {
    const SRenderFrameData* frame = m_renderManager != nullptr ? m_renderManager->GetDrawFrame() : nullptr;
    if (CPostEffectManager* pfx = GetPostEffectManager()) pfx->Pfx().SetFrameSource(m_renderManager);
    bool drew = false;
    if (frame != nullptr && ((frame->endSequenceFlags & kSceneDimmedBit) == 0 || frame->dimCounter > 0)) {
        const bool movie = (frame->battleFlags & kEventMovieFlag) != 0;
        // A draw that takes a later buffer than the refresh step's (the steps between went
        // undrawn) refreshes in its place, so the maps and the light volume never stand still.
        const bool shadowRefresh =
            frame->shadowRefreshes != m_drawnShadowRefreshes.exchange(frame->shadowRefreshes, std::memory_order_relaxed);
        Call(EBattleCall::kStepModelReleases);
        for (std::uint32_t view = 0; view < SRenderFrameData::kViews; ++view) {
            if (frame->viewEnabled[view] == 0) continue;
            if (IsExhibitionView(view)) ViewCall(EBattleCall::kExhibitionView, view);
            else DrawViewPasses(view, movie, reduced, shadowRefresh);
        }
        drew = true;
    }
    DrawUiLayers();
    if (!drew) return;
    for (std::uint32_t view = 0; view < SRenderFrameData::kViews; ++view) {
        if (frame->viewEnabled[view] != 0) ViewCall(EBattleCall::kScreenEffects, view);
    }
}
