#pragma once
// The settings hub: the list of the six settings menus. It owns one of each for its
// whole life, opens the chosen one over itself and takes the focus back when that one
// closes. Setting the hub up sets up every menu that was cleared, so their values are
// read once per set-up; the graphics snapshot and the binding menus' working copies
// are taken afresh at each opening.
#include "game/ui/settings/CameraConfigMenu.h"
#include "game/ui/settings/GraphicConfigMenu.h"
#include "game/ui/settings/KeyConfigMenu.h"
#include "game/ui/settings/MouseConfigMenu.h"
#include "game/ui/settings/SoundConfigMenu.h"
#include "game/ui/settings/SystemConfigMenu.h"
#include "game/ui/window/MenuWindow.h"

class CMenuBtlConfig : public CMenuWindow {
public:
    static constexpr std::int32_t kItems = 6;

    CMenuBtlConfig();

    void Setup() override;
    void Clear() override;
    void UpdateMain() override;
    void BuildItems() override;
    void BindLines() override;
    const char* GetTitleText() override;
    const char* GetItemText(const MenuValueRecord* record) override;
    const char* GetHelpText(const MenuValueRecord* record) override;
    bool IsItemSelectable(const MenuValueRecord* record) override;

    void OnDecideRow(std::int32_t item);
    void OnSubMenuClosed();
    // The settings menu of an item, null past the six.
    CSettingsMenu* MenuOf(std::int32_t item);

    CMenuSystemConfig systemMenu;
    CMenuCameraConfig cameraMenu;
    CMenuSoundConfig soundMenu;
    CMenuGraphicConfig graphicMenu;
    CMenuKeyConfig keyMenu;
    CMenuMouseConfig mouseMenu;
    CSettingsMenu* openMenu = nullptr;
};
