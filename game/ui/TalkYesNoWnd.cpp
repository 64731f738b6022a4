#include "game/ui/TalkYesNoWnd.h"

#include "game/ui/prim/PrimDrawList.h"
#include "source/system/PadManager.h"

void CUITalkYesNoWnd::Init(void* owner, Decision decision) {
    Teardown();
    m_owner = owner;
    m_decision = decision;
}

void CUITalkYesNoWnd::Teardown() {
    m_owner = nullptr;
    m_decision = nullptr;
    m_registered = m_shown = m_focus = m_noSelected = false;
}

void CUITalkYesNoWnd::Open(bool show) {
    m_registered = true;
    m_shown = show;
    m_noSelected = false;
}

void CUITalkYesNoWnd::Close() {
    m_registered = m_shown = m_focus = false;
}

void CUITalkYesNoWnd::Tick(std::uint32_t pressed, std::uint32_t decideMask, std::uint32_t cancelMask) {
    if (!m_registered || !m_focus) return;
    if (pressed & kButtonLeft) m_noSelected = false;
    if (pressed & kButtonRight) m_noSelected = true;
    bool yes = false;
    if (pressed & decideMask) yes = !m_noSelected;
    else if (!(pressed & cancelMask)) return;
    // The callback may close this window; nothing of it is read afterwards.
    if (m_decision) m_decision(m_owner, yes);
}

void CUITalkYesNoWnd::Draw() {
    if (!m_registered || !m_shown) return;
    // The frame and the two buttons.
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->AddPlaceholder(3, CPrimDrawList::kNoLayer);
}
