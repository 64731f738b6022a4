#pragma once
// The pause screen's system menu: skills (through the character choice), the accepted
// quests, the manual and the settings hub. It owns its sub-menus for its whole life and
// opens one at a time over itself; the skill entry is refused while a battle runs, and
// the quest entry is listed only once the quest counter is open (game flag 5).
#include "game/ui/menu/ManualMenu.h"
#include "game/ui/menu/QuestList.h"
#include "game/ui/menu/SkillCharaSelect.h"
#include "game/ui/settings/BtlConfigMenu.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CTalkWindow;

class CMenuConfigMain : public CMenuWindow {
public:
    enum Item : std::int32_t { kSkills = 0, kQuests = 1, kManual = 2, kSettings = 3, kItems = 4 };
    static constexpr std::uint32_t kQuestFlag = 5;
    static constexpr std::uint32_t kPlayLogField = 1;

    CMenuConfigMain() : CMenuWindow(32, 11) {}

    void Setup() override;
    void Clear() override;
    void UpdateMain() override;
    void BuildItems() override;
    void BindLines() override;
    const char* GetTitleText() override;
    const char* GetItemText(const MenuValueRecord* record) override;
    std::int32_t GetItemColor(const MenuValueRecord* record) override;
    const char* GetHelpText(const MenuValueRecord* record) override;
    bool IsItemSelectable(const MenuValueRecord* record) override;

    void OnDecideRow(std::int32_t item);
    void OnSubMenuClosed();
    // The sub-menu an item opens; null past the four.
    CMenuWindow* MenuOf(std::int32_t item);

    // The camp and battle scene type 0 (a battle environment without combat).
    static bool IsNonCombatScene();
    static bool IsQuestEntryShown();

    // In their build order: the settings go first at teardown, the character choice last.
    CMenuSkillCharaSelect charaSelect;
    CMenuShopQuestAccept questList;
    CMenuManualMain manual;
    CMenuBtlConfig settingsHub;
    CMenuWindow* openMenu = nullptr;
    // The camp screen's message window, where the character choice asks its question.
    CTalkWindow* messageWindow = nullptr;
};
