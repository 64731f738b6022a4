#pragma once
// The bag as the pause screen opens it in the camp and towns: the header with the
// medals held above the list of pockets with the over-limit warning, over the bag's
// pockets. Deciding a pocket hands the pad to it until its cancel; the letter pocket,
// which has no view of its own here yet, closes again at once.
#include "game/ui/menu/BagMenu.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuPauseBag : public CMenuWindow {
public:
    static constexpr std::uint32_t kTitleRow = 2988;
    // The pocket names in pocket order.
    static constexpr std::uint32_t kPocketNameRows[6] = {2995, 2961, 2963, 2962, 2999, 3834};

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
