#pragma once
// What one member could put into one equipment slot: the fitting stored pieces of the
// equipment bag that no other member wears (for the costume slot, the owned costumes),
// beside the board comparing the cursor piece with what the member has now. Deciding
// equips the piece into the save and keeps the list open; Y flips name and sort-number
// order. Equipping never moves a piece: the record names its bag index, so a piece one
// member wears is only left out of the others' lists.
#include "game/ui/item/ItemRef.h"
#include "game/ui/plate/EquipBoards.h"
#include "game/ui/plate/ItemPlates.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuEquipChange : public CMenuWindow {
public:
    static constexpr std::uint32_t kCapacity = 999;
    static constexpr std::uint32_t kLines = 9;
    static constexpr std::int32_t kVisibleRows = 8;
    static constexpr std::int32_t kCostumeSlot = 6;
    static constexpr std::uint32_t kSortButton = 0x100000;
    enum SortMode : std::int32_t { kByName = 0, kBySortNumber = 1 };

    CMenuEquipChange();

    void Setup() override;
    void UpdateMain() override;
    void DrawMain() override;
    void OnOpen() override;
    void BuildItems() override;
    void BindLines() override;
    bool IsItemSelectable(const MenuValueRecord* record) override;

    void Set(std::int32_t member, std::int32_t equipSlot, const ItemRef* equipped);
    // Equips the cursor item into the slot; false (nothing changed) when the save or
    // the equipment rules refuse it.
    bool ApplySelection();
    void ToggleSort();
    // The worn mark of a row: this member wears it (or costume 26/27 through 30/31).
    static bool IsWornByMember(void* context, const void* data, bool enabled);
    // The owner's blinking arrows beside the weapon preview.
    void DrawScrollArrows();
    // The cursor item's reference; {0, -1} without one.
    ItemRef GetCursorRef() const;

    float position[2] = {296.0f, 148.0f};
    CPrimStretch9 frame;
    CUIEquipParamInfoBoard board;
    bool boardShown = false;
    CPrimStretch3 nameBar;
    CPrimSprt nameGlyphs[10];
    CPrimSprt levelGlyphs[72];
    std::int32_t characterIndex = -1;
    std::int32_t familyId = -1;
    std::int32_t slot = -1;
    ItemRef equippedRef = {kItemRefNone, -1};
    CWeaponEquipPlate plates[kLines];
    std::int32_t mode = -1;
    std::int32_t requestedMode = 0;
    CPrimSprt sortCaptionGlyphs[72];
    CPrimSprt sortHintGlyphs[72];
    std::int32_t sortMode = kBySortNumber;
    CPrimQuad upArrow;
    CPrimQuad downArrow;
    std::uint32_t blinkTimer = 0;

private:
    void ShowBoard(const ItemRef& piece);
    void BuildCostumeItems();
    void BuildStoredItems();
    void SelectRef(const ItemRef& ref);
};
