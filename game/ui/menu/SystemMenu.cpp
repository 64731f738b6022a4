/*
 * Runs a list of up to four rows, each opening a sub-menu held as a member, and passes the input
 * focus down on a decision and back on closing. Setup prepares the list, the help box and the
 * sub-menus and gives each a callback; a decided row goes to OnDecideRow, which records the
 * sub-menu in openMenu, and its notification comes back through OnSubMenuClosed. Rows carry item
 * values rather than positions, so texts, colours and the remembered cursor still match when the
 * quest row is absent. messageWindow has to be assigned before Setup, which copies it to the
 * character choice.
 */
#include "game/ui/menu/SystemMenu.h"

#include "game/battle/BattleEnv.h"
#include "game/data/GameTextSet.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/query/ProgressQueries.h"
#include "game/ui/window/SkillEditWnd.h"

namespace {

// Indexed by item value; the same row number gives the label and, from its column 2, the help
// text.
constexpr std::uint32_t kSystemLabels[CMenuConfigMain::kItems] = {2951, 2969, 2994, 3043};
constexpr std::uint32_t kSystemTitle = 2998;
constexpr std::uint32_t kSkillChoicePrompt = 2957;
constexpr std::int32_t kLearnableColour = 40;
constexpr std::int32_t kPlainColour = 14;

CMenuConfigMain* SystemOf(void* context) { return static_cast<CMenuConfigMain*>(context); }

// Guards the index into kSystemLabels: for a null record or a value outside 0 to 3 the callers
// answer with an empty text.
bool IsSystemItem(const MenuValueRecord* record) {
    return record != nullptr && record->value >= 0 && record->value < CMenuConfigMain::kItems;
}

} // namespace

// Without a battle environment the answer is false, so the skill row is refused then as well.
bool CMenuConfigMain::IsNonCombatScene() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && !env->IsCombatScene();
}

bool CMenuConfigMain::IsQuestEntryShown() { return (GetFeatureBits() >> kQuestFlag & 1u) != 0; }

CMenuWindow* CMenuConfigMain::MenuOf(std::int32_t item) {
    switch (item) {
    case kSkills: return &charaSelect;
    case kQuests: return &questList;
    case kManual: return &manual;
    case kSettings: return &settingsHub;
    default: return nullptr;
    }
}

void CMenuConfigMain::Setup() {
    CMenuWindow::Setup();
    // Frame and row area grow together: four rows give a height of 48 x 4 + 64 = 256 and both end
    // at y = 328, three rows give 208 and both end at 280.
    const std::int32_t rows = IsQuestEntryShown() ? 4 : 3;
    list.frameX = 120.0f;
    list.frameY = 72.0f;
    list.frameWidth = 448.0f;
    list.frameHeight = 48.0f * static_cast<float>(rows) + 64.0f;
    list.rectLeft = 128;
    list.rectTop = 136;
    list.rectRight = 560;
    list.rectBottom = 136 + 48 * rows;
    list.layoutPending = true;
    SetLinePitch(48.0f);
    // The help of the cursor row in a box of three lines under the list (from its corner).
    const float helpOffset[2] = {0.0f, list.frameHeight + 16.0f}, helpSize[2] = {448.0f, 176.0f};
    helpBoard.SetRect(helpOffset, helpSize, 0.0f, 3);
    SetDecideCallback(this, [](void* c, std::int32_t item) { SystemOf(c)->OnDecideRow(item); });
    openMenu = nullptr;
    for (std::int32_t item = 0; item < kItems; ++item) {
        CMenuWindow* menu = MenuOf(item);
        // A sub-menu that is already set up is passed over and keeps its state; Clear puts it back
        // to kNotSetUp so that the next Setup prepares it again.
        if (menu == nullptr || menu->state != CPartWindow::kNotSetUp) continue;
        menu->Setup();
        if (menu == &questList) questList.SetMode(CMenuShopQuestAccept::kAccepted, false);
        if (menu == &charaSelect) {
            charaSelect.SetMode(CMenuSkillCharaSelect::kModeSkills);
            charaSelect.messageWindow = messageWindow;
        }
        menu->state = CPartWindow::kClosed;
    }
    // A separate pass, so that the menus skipped above get the callback too.
    for (std::int32_t item = 0; item < kItems; ++item)
        if (CMenuWindow* menu = MenuOf(item)) menu->SetNotify(this, [](void* c) { SystemOf(c)->OnSubMenuClosed(); });
}

void CMenuConfigMain::Clear() {
    // The manual is cleared too: the menu lives in the pause screen's buffer, so its
    // set-up could not outlive this one, and its page read and picture must end here.
    for (CMenuWindow* menu : {static_cast<CMenuWindow*>(&settingsHub), static_cast<CMenuWindow*>(&questList),
                              static_cast<CMenuWindow*>(&charaSelect), static_cast<CMenuWindow*>(&manual)}) {
        menu->Clear();
        menu->state = CPartWindow::kNotSetUp;
    }
    openMenu = nullptr;
    CMenuWindow::Clear();
}

void CMenuConfigMain::BuildItems() {
    list.AddValueItem(kSkills);
    // With this row left out, the second row holds value 2 (kManual), not 1.
    if (IsQuestEntryShown()) list.AddValueItem(kQuests);
    list.AddValueItem(kManual);
    list.AddValueItem(kSettings);
}

void CMenuConfigMain::BindLines() {
    const CUIPlayLog* log = CUIPlayLog::Get();
    // A negative entry means no remembered row and leaves the cursor where it is.
    if (log != nullptr && log->menuCursor[kPlayLogField] >= 0) list.SelectValue(log->menuCursor[kPlayLogField]);
}

void CMenuConfigMain::UpdateMain() {
    CMenuWindow::UpdateMain();
    CUIPlayLog* log = CUIPlayLog::Get();
    if (log != nullptr && list.count > 0) log->menuCursor[kPlayLogField] = GetCursorValue();
}

const char* CMenuConfigMain::GetTitleText() { return GetGameText(kSystemTitle); }

const char* CMenuConfigMain::GetItemText(const MenuValueRecord* record) {
    return IsSystemItem(record) ? GetGameText(kSystemLabels[record->value]) : "";
}

std::int32_t CMenuConfigMain::GetItemColor(const MenuValueRecord* record) {
    // The party is asked only when the row can be entered, so a refused row is not highlighted.
    if (record != nullptr && record->value == kSkills && IsNonCombatScene() && AnyPartyMemberCanLearnSkill())
        return kLearnableColour;
    return kPlainColour;
}

const char* CMenuConfigMain::GetHelpText(const MenuValueRecord* record) {
    return IsSystemItem(record) ? GameTextSet().GetGameTextColumn2(kSystemLabels[record->value]) : "";
}

bool CMenuConfigMain::IsItemSelectable(const MenuValueRecord* record) {
    return record == nullptr || record->value != kSkills || IsNonCombatScene();
}

void CMenuConfigMain::OnDecideRow(std::int32_t item) {
    CMenuWindow* menu = MenuOf(item);
    if (menu == nullptr) return;
    openMenu = menu;
    // OnSubMenuClosed reads a set inputDone as the sign that the player has left, so one kept from
    // the last visit would close the menu at its first notification.
    menu->inputDone = false;
    if (item == kSkills) {
        if (messageWindow != nullptr) {
            messageWindow->ShowMessage(-1, GetGameText(kSkillChoicePrompt), 1, 1, 0, 0, 0, 0, 1.0f, 0, 31.0f, 0, 0);
        }
    }
    menu->Open(true, false);
    // The character choice takes the focus itself once its prompt is typed out; without
    // a message window there is no prompt to wait for.
    if (item != kSkills || messageWindow == nullptr) menu->SetInputFocus(true);
    if (HasInputFocus()) SetInputFocus(false);
    PlayDecideSE();
}

void CMenuConfigMain::OnSubMenuClosed() {
    // A notification from a menu whose input is not finished is ignored.
    if (openMenu == nullptr || !openMenu->inputDone) return;
    if (openMenu == &charaSelect && messageWindow != nullptr) {
        messageWindow->textBox.Clear();
        if (messageWindow->state != CTalkWindow::kClosing && messageWindow->state != CTalkWindow::kIdle)
            messageWindow->Close();
    }
    CMenuWindow* menu = openMenu;
    menu->SetInputFocus(false);
    menu->Open(false, true);
    // Cleared so that a later notification from the closed menu finds nothing to do.
    openMenu = nullptr;
    SetInputFocus(true);
}
