/*
 * Runs the settings hub, a list whose rows each open one of six member menus. Setup prepares the
 * menus once and has them notify the hub; OnDecideRow hands the input focus to the chosen one and
 * remembers it in openMenu. OnSubMenuClosed takes the focus back once that menu has asked to
 * close. The hub's cursor is kept in the play log between visits.
 */
#include "game/ui/settings/BtlConfigMenu.h"

#include "game/data/GameTextSet.h"
#include "game/ui/UIPlayLog.h"

namespace {

constexpr std::uint32_t kHubPlayLog = 2;
// Indexed by item number, in the same order as the cases in MenuOf; a change to one needs the same
// change in the other.
constexpr std::uint32_t kHubLabels[CMenuBtlConfig::kItems] = {3048, 2967, 3054, 3266, 3267, 3269};
constexpr std::uint32_t kHubTitle = 3043;

CMenuBtlConfig* HubOf(void* context) { return static_cast<CMenuBtlConfig*>(context); }

} // namespace

CMenuBtlConfig::CMenuBtlConfig() : CMenuWindow(32, 11) {}

CSettingsMenu* CMenuBtlConfig::MenuOf(std::int32_t item) {
    switch (item) {
    case 0: return &systemMenu;
    case 1: return &cameraMenu;
    case 2: return &soundMenu;
    case 3: return &graphicMenu;
    case 4: return &keyMenu;
    case 5: return &mouseMenu;
    default: return nullptr;
    }
}

void CMenuBtlConfig::Setup() {
    CMenuWindow::Setup();
    list.frameX = 120.0f;
    list.frameY = 72.0f;
    list.frameWidth = 448.0f;
    // One 48-unit line per item plus 64 more: six items give a height of 352 and, below, a
    // rectangle from 136 to 424.
    list.frameHeight = 48.0f * kItems + 64.0f;
    list.rectLeft = 128;
    list.rectTop = 136;
    list.rectRight = 560;
    list.rectBottom = 136 + 48 * kItems;
    list.layoutPending = true;
    SetLinePitch(48.0f);
    SetDecideCallback(this, [](void* c, std::int32_t item) { HubOf(c)->OnDecideRow(item); });
    for (std::int32_t item = 0; item < kItems; ++item) {
        CSettingsMenu* menu = MenuOf(item);
        if (menu->state != CPartWindow::kNotSetUp) continue;
        menu->Setup();
        // Set up and closed: a later set-up of the hub leaves it (and its values) alone.
        menu->state = CPartWindow::kClosed;
        menu->SetNotify(this, [](void* c) { HubOf(c)->OnSubMenuClosed(); });
    }
}

// Marking the menus as not set up makes the next Setup prepare them again; without it, Setup would
// skip menus that have been cleared.
void CMenuBtlConfig::Clear() {
    CMenuWindow::Clear();
    for (std::int32_t item = 0; item < kItems; ++item) {
        CSettingsMenu* menu = MenuOf(item);
        menu->Clear();
        menu->state = CPartWindow::kNotSetUp;
    }
    openMenu = nullptr;
}

void CMenuBtlConfig::BuildItems() {
    for (std::int32_t item = 0; item < kItems; ++item) list.AddValueItem(item);
}

void CMenuBtlConfig::BindLines() {
    const CUIPlayLog* log = CUIPlayLog::Get();
    // A negative saved cursor selects nothing, so the list keeps its own starting row.
    if (log != nullptr && log->menuCursor[kHubPlayLog] >= 0) list.SelectValue(log->menuCursor[kHubPlayLog]);
}

void CMenuBtlConfig::UpdateMain() {
    CMenuWindow::UpdateMain();
    CUIPlayLog* log = CUIPlayLog::Get();
    // An empty list has no row worth remembering, so the saved cursor is left as it was.
    if (log != nullptr && list.count > 0) log->menuCursor[kHubPlayLog] = GetCursorValue();
}

const char* CMenuBtlConfig::GetTitleText() { return SettingsLabelText(kHubTitle); }

const char* CMenuBtlConfig::GetItemText(const MenuValueRecord* record) {
    return record != nullptr && record->value >= 0 && record->value < kItems ? SettingsLabelText(kHubLabels[record->value])
                                                                              : "";
}

const char* CMenuBtlConfig::GetHelpText(const MenuValueRecord* record) {
    if (record == nullptr || record->value < 0 || record->value >= kItems) return "";
    const char* text = GameTextSet().GetGameTextColumn2(kHubLabels[record->value]);
    return text != nullptr ? text : "";
}

bool CMenuBtlConfig::IsItemSelectable(const MenuValueRecord* record) {
    (void)record;
    return true;
}

void CMenuBtlConfig::OnDecideRow(std::int32_t item) {
    CSettingsMenu* menu = MenuOf(item);
    if (menu == nullptr) return;
    openMenu = menu;
    // A request left from an earlier visit would make OnSubMenuClosed close the menu at its first
    // notification.
    menu->ClearCloseRequest();
    // Taken before the menu opens, so the snapshot holds the values from before this visit's
    // changes.
    if (menu == &graphicMenu) graphicMenu.TakeSnapshot();
    if (menu == &keyMenu || menu == &mouseMenu) {
        CBindingConfigMenu* binding = static_cast<CBindingConfigMenu*>(menu);
        // The two-argument Open below does not reset the capture or copy the live map as the
        // binding menu's own Open() does, so both are done here first.
        binding->ResetCapture();
        binding->CopyLiveMap();
    }
    menu->SetInputFocus(true);
    menu->Open(true, false);
    if (HasInputFocus()) SetInputFocus(false);
}

void CMenuBtlConfig::OnSubMenuClosed() {
    // A notification alone does not close the menu; it must also have requested the close. With no
    // open menu there is nothing to do.
    if (openMenu == nullptr || !openMenu->IsCloseRequested()) return;
    if (openMenu == &keyMenu || openMenu == &mouseMenu) {
        CBindingConfigMenu* binding = static_cast<CBindingConfigMenu*>(openMenu);
        if (binding->captureState == CBindingConfigMenu::kWaiting) {
            // Cancel while waiting for an input stored the map; the capture goes on.
            binding->ClearCloseRequest();
            binding->inputDone = false;
            return;
        }
        // The yes/no window has its own focus and open state, so it is dismissed before the menu
        // that holds it.
        binding->CloseQuestion();
    }
    CSettingsMenu* menu = openMenu;
    menu->SetInputFocus(false);
    menu->Open(false, true);
    menu->ClearCloseRequest();
    // Forgotten before the hub regains the focus; a further notification then stops at the null
    // test above.
    openMenu = nullptr;
    SetInputFocus(true);
}
