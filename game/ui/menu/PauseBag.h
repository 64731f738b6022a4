#pragma once
// The bag as the pause screen opens it in the camp and towns: the list of pockets with
// the over-limit warning, over the bag's pockets. Deciding a bag pocket hands the pad
// to it until its cancel; the pockets that have no view of their own yet close again
// at once.
#include "game/ui/menu/BagMenu.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuPauseBag : public CMenuWindow {
public:
    static constexpr std::uint32_t kTitleRow = 2988;
    // The pocket names that have rows in the game text table, in pocket order (0: no
    // row yet, an empty label).
    static constexpr std::uint32_t kPocketNameRows[6] = {2863, 2974, 0, 0, 0, 0};

    CMenuPauseBag() : CMenuWindow(32, 11) {}
    void Setup() override;
    void UpdateInput() override;
    void UpdateMain() override;
    void DrawMain() override;
    void BuildItems() override;
    const char* GetTitleText() override;
    const char* GetItemText(const MenuValueRecord* record) override;
    std::int32_t GetItemColor(const MenuValueRecord* record) override;

    static bool IsBagPocket(std::int32_t pocket) {
        return pocket == CMenuBagTop::kMaterials || pocket == CMenuBagTop::kEquipment || pocket == CMenuBagTop::kImportant;
    }

    CMenuBagTop top;
};
