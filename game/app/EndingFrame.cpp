/*
 * Plays the ending movie, hands the next scenario to the play log and, when automatic saving is
 * on, waits for that save before ending. OnBegin puts the frame in kStarting, and Update moves it
 * through kSaving to kDone, at most one state per call. m_saving carries the choice made in
 * kStarting over to kSaving, which without a save only changes the fade. The step in kDone sets
 * the end state that IsFinished tests.
 */
#include "game/app/EndingFrame.h"

#include "game/app/movie/MovieCallers.h"
#include "game/app/movie/MoviePaths.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"
#include "game/main/Main.h"
#include "game/main/SaveDataJob.h"
#include "game/main/SaveRequest.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/flow/BattleEndCtrl.h"
#include "game/ui/flow/LoadingDisplay.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/ScreenFade.h"
#include "source/system/LogFile.h"

void CEndingFrame::OnBegin() {
    ResetFreeWindows(false, true);
    CUILoadingDisp::Create();
    // Black from the first step: channel A clear, channel B held at full.
    if (CScreenFade* fade = GetScreenFade()) {
        fade->StartFade(CScreenFade::kFadeIn, 0.0f, CScreenFade::kBlackPreset);
        fade->StartSubFade(CScreenFade::kFadeOut, 0.0f, CScreenFade::kBlackPreset);
    }
    m_saving = false;
    m_next = -1;
    m_state = kStarting;
}

void CEndingFrame::OnEnd() {
    CUILoadingDisp::Destroy();
    m_state = kIdle;
}

void CEndingFrame::Update() {
    switch (m_state) {
    case kStarting: {
        if (!MovieFileExists(kEndingMovie))
            LogPrintf(GetLog(), "Ending : movie %u is missing; the ending goes on without it\n", kEndingMovie);
        m_skipped = PlayCreditsMovie();
        LogPrintf(GetLog(), "Ending : the ending movie %s; clear trophy requested\n",
                  m_skipped ? "was skipped" : "ended");
        m_next = GetNextStoryScenario();
        if (IsAutoSaveOn()) {
            if (CUILoadingDisp* display = CUILoadingDisp::Get()) display->Show(1, false, false);
            CSaveDataManager* saves = CSaveDataManager::GetInstance();
            // Set ahead of the save calls so that the saved data can name the scenario to go on
            // from; a -1 becomes 0xFFFFFFFF, still in the range that means none.
            if (CGameSaveData* data = saves->GetCurrent()) data->currentScenario = static_cast<std::uint32_t>(m_next);
            saves->SaveExtraSlot();
            CSaveRequest::Instance()->Start();
            m_saving = true;
        }
        // Even without a save the story goes on from the next scenario.
        if (CUIPlayLog* log = CUIPlayLog::Get()) log->nextBattleId = m_next;
        m_state = kSaving;
        break;
    }
    case kSaving:
        if (m_saving) {
            // While the request is still polling, the state stays kSaving and the next step comes
            // back here. A failed save is only logged, and the ending goes on.
            if (CSaveRequest::Instance()->Poll()) break;
            HideLoadingDisplayNow();
            if (CSaveRequest::Instance()->GetResult() != CSaveRequest::kSucceeded)
                LogPrintf(GetLog(), "Ending : the automatic save failed (result %d)\n",
                          static_cast<int>(CSaveRequest::Instance()->GetResult()));
        }
        if (CScreenFade* fade = GetScreenFade()) {
            // The reverse of OnBegin: channel A takes over the black and channel B is cleared,
            // both with zero duration, so the screen stays black.
            fade->StartFade(CScreenFade::kFadeOut, 0.0f, CScreenFade::kBlackPreset);
            fade->StartSubFade(CScreenFade::kFadeIn, 0.0f, CScreenFade::kBlackPreset);
        }
        m_state = kDone;
        break;
    case kDone:
        // An end state already set, such as the kQuit that CheckEnd stores, is kept.
        if (GetEndState() == kRunning) SetEndState(kFinished);
        break;
    default: break;
    }
}

void CEndingFrame::Draw() {
    if (CPrimDrawList* list = CPrimDrawList::Get()) {
        list->DrawLayer(0);
        list->DrawLayer(1);
        list->DrawLayer(CPrimDrawList::kNoLayer);
    }
}

std::int32_t RunEndingFrame() {
    CEndingFrame* frame = new CEndingFrame;
    if (!frame) return -1;
    const std::int32_t state = CMain::Instance()->RunFrame(frame);
    delete frame;
    return state;
}
