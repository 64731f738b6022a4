#include "game/app/EndingFrame.h"

#include "game/app/movie/MovieCallers.h"
#include "game/main/Main.h"
#include "game/ui/prim/ScreenFade.h"
#include "source/system/LogFile.h"

void CEndingFrame::OnBegin() {
    ResetFreeWindows(false, true);
    // The screen starts black and stays so under the movie's own fades.
    if (CScreenFade* fade = GetScreenFade()) fade->StartFadeFrames(1, 0.0f, CScreenFade::kBlackPreset);
    m_state = kStarting;
}

void CEndingFrame::OnEnd() { m_state = kIdle; }

void CEndingFrame::Update() {
    switch (m_state) {
    case kStarting:
        m_skipped = PlayCreditsMovie();
        LogPrintf(GetLog(), "Ending : the ending movie %s; clear trophy requested\n",
                  m_skipped ? "was skipped" : "played");
        m_state = kSaving;
        break;
    case kSaving:
        // Without a save job saving is disabled: nothing to wait for.
        if (CScreenFade* fade = GetScreenFade()) fade->StartFadeFrames(1, 0.0f, CScreenFade::kBlackPreset);
        m_state = kDone;
        break;
    case kDone:
        if (GetEndState() == kRunning) SetEndState(kFinished);
        break;
    default: break;
    }
}

std::int32_t RunEndingFrame() {
    CEndingFrame* frame = new CEndingFrame;
    if (!frame) return -1;
    const std::int32_t state = CMain::Instance()->RunFrame(frame);
    delete frame;
    return state;
}
