/*
 * Drives one screen: its registered windows, its two message panels, the shared system windows and
 * the fade. PreUpdate advances the system windows and panels, offers input to one receiver, then
 * steps the fade, the frame's own Update and the windows; Draw2D queues the same parts for
 * drawing. ShowQuestion and CloseMessage act on the current panel, and UpdatePanels finishes a
 * delayed opening on a later step. CheckEnd lets a quit override the frame's own ending.
 */
#include "game/app/Frame.h"

#include "game/main/Main.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/UIWindow.h"
#include "source/system/SystemHeap.h"

namespace {

constexpr float kScreenWidth = 1920.0f;
constexpr float kScreenHeight = 1080.0f;

bool FadeHasTimeLeft() {
    const CScreenFade* fade = GetScreenFade();
    return fade && fade->GetRemainingA() > 0.0f;
}

bool IsAnswer(std::uint32_t choice) {
    return choice == CFreeWin::kFirstTaken || choice == CFreeWin::kSecondTaken || choice == CFreeWin::kCancelled;
}

// The window base reaches the running screen's slots and focus through these.
const UIWindowFrameOps kFrameWindowOps = {
    [](CFrame* frame, CUIWindow* window) { return frame->AddWindow(window); },
    [](CFrame* frame, CUIWindow* window) { frame->RemoveWindow(window); },
    [](const CFrame* frame, const CUIWindow* window) { return frame->HasWindow(window); },
    [](const CFrame* frame) { return frame->GetFocusWindow(); },
    [](CFrame* frame, CUIWindow* window) { frame->SetFocusWindow(window); },
    [](const CFrame* frame) { return frame->IsMessageOpen(); },
};

} // namespace

CFrame::CFrame() { SetUIWindowFrameOps(&kFrameWindowOps); }

// Being noexcept, a null from the heap reaches the caller of new as a null frame, without running
// the constructor.
void* CFrame::operator new(std::size_t size) noexcept { return SystemHeapAllocAligned(16, size); }
void CFrame::operator delete(void* block) noexcept { SystemHeapFree(block); }

bool CFrame::StepsInline(bool) { return true; }

void CFrame::SetFlags(std::uint32_t mask, bool on) {
    if (on) m_flags.fetch_or(mask);
    else m_flags.fetch_and(~mask);
}

bool CFrame::HasFlags(std::uint32_t mask, bool any) const {
    const std::uint32_t set = m_flags.load() & mask;
    // With flags 1 and mask 3, the any test answers true and the full test false; with mask 0 it
    // is the other way round.
    return any ? set != 0 : set == mask;
}

bool TestCurrentFrameFlags(std::uint32_t mask, bool any) {
    const CFrame* frame = CMain::Instance()->GetCurrentFrame();
    return frame && frame->HasFlags(mask, any);
}

void CFrame::Begin() {
    m_endState.store(kRunning);
    m_focus = nullptr;
    OnBegin();
}

void CFrame::End() {
    OnEnd();
    m_frameCounter.store(0);
}

void CFrame::PreUpdate() {
    CFreeWin& system0 = SystemFreeWin(0);
    CFreeWin& system1 = SystemFreeWin(1);
    // System window 1 comes before 0, and both before the panels: while one is not closed, those
    // after it are not updated.
    system1.Update();
    if (system1.GetState() == CFreeWin::kClosed) {
        system0.Update();
        if (system0.GetState() == CFreeWin::kClosed) {
            m_panels[0].Update();
            m_panels[1].Update();
        }
    }

    // Read after the updates above, so a window that closed in this step no longer blocks input.
    // Only the current panel counts; the other may still be closing.
    const bool panelsClosed = system0.GetState() == CFreeWin::kClosed && system1.GetState() == CFreeWin::kClosed &&
                              CurrentPanel().GetState() == CFreeWin::kClosed;
    if (!FadeHasTimeLeft() && panelsClosed) {
        if (m_focus) {
            // When the focus window is busy or skipped, the input is dropped for this step; the
            // frame does not get it instead.
            if (!m_focus->IsBusy() && !m_focus->IsFrameSkip()) m_focus->UpdateInput();
        } else {
            UpdateInput();
        }
    }

    if (CScreenFade* fade = GetScreenFade()) fade->Update();
    UpdatePanels();

    Update();
    for (CUIWindow* window : m_windows) {
        // The slots are kept without gaps, so the first null ends the list.
        if (!window) break;
        if (!window->IsFrameSkip()) window->Update();
    }
}

void CFrame::UpdatePanels() {
    CFreeWin& panel = CurrentPanel();
    // A question waiting for its panel opens on the first step that finds the panel closed; until
    // then the panel's answers are not looked at.
    if (m_pendingOpen) {
        if (panel.GetState() == CFreeWin::kClosed) {
            m_pendingOpen = 0;
            panel.Open(false);
        }
    } else if (panel.GetState() == CFreeWin::kOpen) {
        // An acknowledged message closes with the decide sound; an answer played its own.
        if (panel.GetAck() == CFreeWin::kAcknowledged) {
            PlayDecideSE();
            panel.Close(false);
        } else if (IsAnswer(panel.GetChoice())) {
            panel.Close(false);
        }
    }
    for (std::uint32_t i = 0; i < 2; ++i) {
        CFreeWin& system = SystemFreeWin(i);
        if (system.GetAck() == CFreeWin::kAcknowledged) {
            PlayDecideSE();
            system.Close(false);
            // This loop does not test for kOpen, so a kept acknowledgement would sound and close
            // again on the next step.
            system.ClearAck();
        }
    }
}

bool CFrame::CheckEnd() {
    if (!CMain::Instance()->GetQuitFlag()) return IsFinished();
    // Music, sound effects and voice stop here once sound exists.
    m_endState.store(kQuit);
    return true;
}

void CFrame::Draw2D() {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list) list->SetDefaultLayer(0);
    for (CUIWindow* window : m_windows) {
        if (!window) break;
        if (!window->IsFrameSkip()) window->Draw();
    }
    if (CScreenFade* fade = GetScreenFade()) fade->QueueDraw();
    m_panels[0].Draw();
    m_panels[1].Draw();
    SystemFreeWin(0).Draw();
    SystemFreeWin(1).Draw();
    if (list) list->ClearDefaultLayer();
}

std::uint32_t CFrame::AddWindow(CUIWindow* window) {
    for (std::uint32_t i = 0; i < kWindowSlots; ++i) {
        // A full list answers kWindowSlots, which is no valid index. Duplicates are not checked: a
        // window added twice takes two slots, and RemoveWindow frees one per call.
        if (!m_windows[i]) {
            m_windows[i] = window;
            return i;
        }
    }
    return kWindowSlots;
}

void CFrame::RemoveWindow(CUIWindow* window) {
    for (std::uint32_t i = 0; i < kWindowSlots; ++i) {
        if (m_windows[i] != window) continue;
        // Closes the gap, since other loops stop at the first null: removing B from A, B, C leaves
        // A, C, null.
        for (std::uint32_t j = i; j + 1 < kWindowSlots; ++j) m_windows[j] = m_windows[j + 1];
        m_windows[kWindowSlots - 1] = nullptr;
        return;
    }
}

bool CFrame::HasWindow(const CUIWindow* window) const {
    for (const CUIWindow* registered : m_windows) {
        if (registered && registered == window) return true;
    }
    return false;
}

bool CFrame::IsBusy() const {
    for (CUIWindow* window : m_windows) {
        if (!window) break;
        if (window->IsBusy()) return true;
    }
    return CurrentPanel().IsAnimating() || FadeHasTimeLeft();
}

void CFrame::ResetFreeWindows(bool alsoSystem, bool startFade) {
    if (alsoSystem) SystemFreeWin(0).Reset();
    CurrentPanel().Reset();
    if (startFade) {
        if (CScreenFade* fade = GetScreenFade()) fade->StartFadeFrames(alsoSystem ? 1 : 0, 0.0f, CScreenFade::kBlackPreset);
    }
}

void CFrame::ShowQuestion(const char* text, std::int32_t argument, bool openAtOnce, const PanelPosition* position) {
    // The two panels take turns, so the last question's panel can finish closing while the other
    // opens.
    m_currentPanel = (m_currentPanel + 1) % 2;
    CFreeWin& panel = CurrentPanel();
    const CFreeWin::State state = panel.GetState();
    // A panel still closing waits for its close too: opening it now would cut the
    // animation short, and leaving it closed would lose the question.
    const bool wasClosed = state == CFreeWin::kClosed;
    if (!wasClosed) {
        panel.Close(false);
        // UpdatePanels opens it later and always passes false, so openAtOnce has no effect on a
        // question that had to wait.
        m_pendingOpen = 1;
    }

    float pos[2], size[2];
    CFreeWin::MeasurePanel(text, true, pos, size);
    if (position) {
        // A coordinate at or past the screen's size keeps the measured one: x 1920 is ignored, y
        // 200 is used.
        if (position->x < kScreenWidth) pos[0] = position->x;
        if (position->y < kScreenHeight) pos[1] = position->y;
    }
    panel.SetLayout(pos, size);
    panel.SetMessage(text, true);
    panel.SetChoices(true, true, true, true, true);
    panel.SetQuestion(argument);

    if (wasClosed) panel.Open(openAtOnce);
}

void CFrame::CloseMessage(bool atOnce) {
    CFreeWin& panel = CurrentPanel();
    // A panel already closing is not asked again, unless it must close at once.
    if (atOnce) panel.Close(true);
    else if (panel.GetState() != CFreeWin::kClosing) panel.Close(false);
}
