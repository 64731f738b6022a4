#pragma once
// The shops' stat comparison for a weapon, guard or accessory under the cursor: a
// display-only window paging through the party and the reserve eight at a time, and a
// selectable list of the characters who may equip the thing beside its board, from
// which the shop picks who equips a bought piece.
#include "game/ui/item/ItemRef.h"
#include "game/ui/plate/CharaPlates.h"
#include "game/ui/plate/EquipBoards.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuShopEquipParam : public CMenuWindow {
public:
    CMenuShopEquipParam() : CMenuWindow(32, 11) {}
    void Setup() override;
    void OnOpen() override;
    void BuildItems() override { defaultValue = -1; }
    void BindLines() override;
    void DrawMain() override;

    // Another kind or id replaces the thing and refreshes the values; the same one
    // changes nothing.
    void SetItem(const ItemRef* ref);
    void NextPage();
    // Pages past the count are ignored.
    void SetPage(std::uint32_t p);

    CEquipParamPlate plates[8];
    CPrimSprt labelGlyphs[54];
    CPrimStretch9 pageBox;
    CPrimSprt hintGlyphs[72];
    CPrimSprt pageMarkers[36];
    float windowPosition[2] = {152.0f, 100.0f};
    float windowSize[2] = {0.0f, 0.0f};
    ItemRef item = {0, -1};
    std::uint32_t page = 0;
    std::uint32_t pageCount = 0;
    std::uint32_t partyMembers[4];
    std::uint32_t roster[100];

private:
    void CollectParty();
    void BindPage();
    void RefreshValues();
    void CountPages();
};

class CMenuShopEquipSelect : public CMenuWindow {
public:
    CMenuShopEquipSelect() : CMenuWindow(16, 9) {}
    void Setup() override;
    void UpdateMain() override;
    void DrawMain() override;
    void OnOpen() override;
    void BuildItems() override { defaultValue = -1; }
    void BindLines() override;

    // Takes effect at the next opening.
    void SetItem(const ItemRef* ref) { item = ref != nullptr ? *ref : ItemRef{0, -1}; }

    CPrimStretch9 frameBox;
    CEquipSelectPlate plates[9];
    CPrimSprt labelGlyphs[54];
    CUIEquipGoodsInfoBoard goodsBoard;
    float windowPosition[2] = {636.0f, 120.0f};
    ItemRef item = {0, -1};
    std::uint32_t candidates[100];

private:
    void CollectCandidates();
    void RebuildList();
    static void PlateValues(void* context, const void* data, std::int32_t* current, std::int32_t* next,
                            std::uint8_t* equipped, std::uint8_t* cannotEquip);
};

// The cursor item's value of a menu: -1 with no items, a cursor past the capacity or
// no record (where the menu's own cursor value answers its default).
std::int32_t GetMenuCursorValue(const CMenuWindow& menu);
