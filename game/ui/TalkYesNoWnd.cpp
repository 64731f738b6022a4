#include "game/ui/TalkYesNoWnd.h"

#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/PadManager.h"

void CUITalkYesNoWnd::Setup() {
    CUIOperateWnd::Setup();
    silentDecide = true;
    position[0] = 1140.0f;
    position[1] = IsLatinScriptLanguage() ? 756.0f : 760.0f;
    ApplyPosition();
    list.ClearItems();
    list.AddValueItem(0);
    list.AddValueItem(1);
    list.Update();
    noIsDecide = false;
}

const char* CUITalkYesNoWnd::GetItemText(const MenuValueRecord* record) {
    if (record == nullptr || (record->value != 0 && record->value != 1)) return "";
    const char* text = GameTextSet().GetGameText(record->value == 0 ? 2800 : 2801);
    return text != nullptr ? text : "";
}

void CUITalkYesNoWnd::OnOpen() { PlaySystemSE8(); }

void CUITalkYesNoWnd::OnDecide() {
    CUIOperateWnd::OnDecide();
    if (!resultReady) return;
    if (result != 0 && !noIsDecide) {
        PlayCursorSE();
    } else {
        PlayDecideSE();
    }
}

void CUITalkYesNoWnd::Init(void* owner, Decision decision) {
    Teardown();
    m_owner = owner;
    m_decision = decision;
}

void CUITalkYesNoWnd::InitAnswer(void* owner, Answer answer) {
    Teardown();
    m_owner = owner;
    m_answer = answer;
}

void CUITalkYesNoWnd::Teardown() {
    m_owner = nullptr;
    m_decision = nullptr;
    m_answer = nullptr;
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
    std::int32_t value = -1;
    if (pressed & decideMask) value = m_noSelected ? 1 : 0;
    else if (!(pressed & cancelMask)) return;
    // The callback may close this window; nothing of it is read afterwards.
    if (m_answer) m_answer(m_owner, value);
    else if (m_decision) m_decision(m_owner, value == 0);
}

void CUITalkYesNoWnd::Draw() {
    if (!m_registered) {
        CUIOperateWnd::Draw();
        return;
    }
    if (!m_shown) return;
    // The frame and the two buttons.
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->AddPlaceholder(3, CPrimDrawList::kNoLayer);
}
