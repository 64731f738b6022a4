#pragma once
// The pause screen's equipment screen: the character menu's member list, then for the
// chosen member the equipment view and, for a slot chosen there, the change list, one
// at a time. Back on a piece hides the sub-menu and shows its detail panel (a weapon's
// model in it, following the change list's hidden cursor after 30 steps of rest).
// A changed weapon is put into the showcase member only once its model has loaded,
// with the change list's input held meanwhile, and the old model is let go 30 steps
// later; a changed costume is carried over to the member's unit in the scene.
#include "game/ui/item/ItemRef.h"
#include "game/ui/menu/CharaMenuBase.h"
#include "game/ui/menu/EquipChangeMenu.h"
#include "game/ui/menu/EquipViewMenu.h"
#include "game/ui/menu/ItemDetail.h"

#include <cstdint>

class CMenuCharaEquip : public CMenuCharaBase {
public:
    enum SubMode : std::int32_t { kSubNone = -1, kSubView = 0, kSubChange = 1 };
    static constexpr std::uint32_t kBackButton = 0x1u;
    static constexpr std::uint32_t kDownButton = 0x40u;
    static constexpr std::uint32_t kUpButton = 0x10u;
    // Steps of rest before a weapon is shown, and before an old weapon model is let go.
    static constexpr std::uint32_t kHandOverSteps = 30;

    CMenuCharaEquip();

    void Setup() override;
    void Clear() override;
    void UpdateMain() override;
    void DrawMain() override;
    void OnOpen() override;
    void BuildItems() override { defaultValue = -1; }
    void BindLines() override {}
    const char* GetTitleText() override;
    const char* GetItemText(const MenuValueRecord* record) override;
    void OpenSelectedMember() override;
    void OnMemberSwitched(std::int32_t index) override;
    bool IsMemberViewActive() const override { return mode == kModeMember && subMode == kSubView; }
    bool ApplyRequestedMode() override;

    // True when the requested sub-menu was put up.
    bool ApplySubMode();
    static void OnViewDecide(void* context);
    static void OnChangeDecide(void* context);
    // The showcase follows the piece under the change list's hidden cursor.
    void UpdateWeaponPreview(const ItemRef& base);

    std::int32_t chosenSlot = -1;
    ItemRef chosenRef = {kItemRefNone, -1};
    CMenuWindow* subMenu = nullptr;
    CMenuEquipView view;
    CMenuEquipChange change;
    std::int32_t subMode = kSubNone;
    std::int32_t requestedSubMode = kSubNone;
    std::int32_t lastSeenId = -1;
    SItemDetailRecord preview;
    std::uint8_t previewOn = 0;
    std::uint8_t applyPending = 0;
    std::uint8_t reloadPending = 0;
    std::uint32_t delayTimer = 0;
    std::int32_t previousWeaponId = -1;

private:
    void StepWeaponHandOver();
    void StepCostumeHandOver();
    // Back on a piece, the preview's own input and the hidden change list under it.
    void StepPreview();
    bool MemberViewReady() const;
};
