/*
 * Offers a two-row choice of the values 0 and 1, with its own texts, place and sounds on top of
 * the general operate window.
 */
#include "game/ui/TalkYesNoWnd.h"

#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/list/ListElement.h"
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
    // Cleared by Setup, so a caller that wants it sets it afterwards.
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
    // A nonzero result sounds like a cursor move unless noIsDecide asks for the decide sound.
    if (result != 0 && !noIsDecide) {
        PlayCursorSE();
    } else {
        PlayDecideSE();
    }
}

void CUITalkYesNoWnd::InitializeIn(CListElement (&elements)[kItems]) {
    // The pool is lent only for Initialize; putting the former one back keeps later lists off this
    // array.
    const SListElementSubPool lent = ExchangeListElementSubPool(SListElementSubPool{elements, kItems, 0, true});
    Initialize();
    (void)ExchangeListElementSubPool(lent);
}

void CUITalkYesNoWnd::Teardown() {
    m_owner = nullptr;
    m_decision = nullptr;
}
