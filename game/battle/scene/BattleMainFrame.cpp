// The battle frame's post-update and draw by state, and its answers to the frame loop
// about threaded stepping and the render buffers.
#include "game/battle/scene/BattleMain.h"

#include "game/battle/scene/BattleMainParts.h"
#include "game/battle/scene/BattleMainSystems.h"
#include "game/ui/hud/Battle2D.h"
#include "game/render/RenderManager.h"
#include "game/ui/prim/PrimDrawList.h"

using namespace battle_main;

// The UI draw list's layers 0 and 1, then what was queued without a layer; the pause
// draws the unlayered entries first.
void CBattleMain::LoadingDraw() {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list == nullptr) return;
    const bool pause = GetState() == kPause;
    if (pause) list->DrawLayer(CPrimDrawList::kNoLayer);
    list->DrawLayer(0);
    list->DrawLayer(1);
    if (!pause) list->DrawLayer(CPrimDrawList::kNoLayer);
}

void CBattleMain::PostUpdate() {
    switch (GetState()) {
    case kPrepare:
    case kOpening:
        if (m_preBattleEvent != 0) RecordFrame(true);
        else QueueFrame2D();
        break;
    case kIntro:
        RecordFrame(false);
        break;
    case kBattle:
    case kEnd:
        RecordFrame(false);
        if ((m_sequenceFlags & 0x10000u) != 0) DrawDimOverlay();
        break;
    case kPause:
        DrawDimOverlay();
        if (m_cameraPause != 0) DrawPauseSprite();
        // Over the dimmed still, under the frame's 2D layer queued after it.
        if (IsNoticeShown()) DrawNotice();
        QueueFrame2D();
        break;
    case kEventMovie:
        if (m_movieStepping != 0) {
            RecordFrame(false);
        } else {
            if (IsSceneHudOpen()) CBattle2D::DrawScreen();
            QueueFrame2D();
        }
        break;
    case kRetry:
        break;
    default:
        QueueFrame2D();
        break;
    }
}

void CBattleMain::Draw() {
    switch (GetState()) {
    case kPrepare:
    case kOpening:
        if (m_preBattleEvent != 0) DrawViews(true);
        break;
    case kIntro:
    case kBattle:
    case kEnd:
        DrawViews(false);
        // A scene without combat (the camp) runs the showcase's draw as the pause does:
        // there its stage is set up and the counters' pieces and wearers are drawn.
        if (GetState() == kBattle && !IsCombat()) Call(EBattleCall::kExhibitionView, 1);
        break;
    case kPause:
        LoadingDraw();
        Call(EBattleCall::kExhibitionView, 1);
        break;
    case kEventMovie:
        if (m_movieStepping != 0) DrawViews(false);
        else DrawUiLayers();
        break;
    case kRetry:
        break;
    default:
        LoadingDraw();
        break;
    }
}

bool CBattleMain::IsThreadedStepDone() {
    CBattleLockScope lock(m_battleLock);
    return m_stepThreadDone.load() != 0;
}

void CBattleMain::OnStepThreadExit() {
    if (GetFrameEndState() == kRunning) return;
    CBattleLockScope lock(m_battleLock);
    m_stepThreadDone.store(1);
}

bool CBattleMain::DrawsWhileThreaded() { return m_renderManager != nullptr && m_renderManager->BeginDrawFrame(); }

bool CBattleMain::DrawsInline() { return m_renderManager != nullptr && m_renderManager->BeginInlineDrawFrame(); }

void CBattleMain::OfferNewestStep() {
    if (m_renderManager != nullptr) m_renderManager->OfferNewestFrame();
}

bool CBattleMain::HoldsUndrawnStep() const { return m_renderManager != nullptr && m_renderManager->HoldsUndrawnFrame(); }

void CBattleMain::OnAfterDraw() {
    if (m_renderManager != nullptr) m_renderManager->EndDrawFrame();
}

void CBattleMain::OnFrameEnd(bool drawn) { Call(EBattleCall::kFrameEndHooks, drawn ? 1 : 0); }

void CBattleMain::OnEnterInline() {
    Call(EBattleCall::kWaitEffectJobs);
    // The pause draws no views: it shows the scene as the threaded draw left it, which
    // only lasts until the first inline frame clears the main target.
    if (GetRequestedState() == kPause) CapturePauseStill();
}

void CBattleMain::OnEnterThreaded() {
    if (m_renderManager != nullptr) m_renderManager->ResyncDrawIndex();
}

bool CBattleMain::PresentsWorkTexture() { return false; }
