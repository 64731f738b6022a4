#pragma once
// Before an alchemy: item A (what is made or improved) heads the window with its
// bonuses, and the rows below offer each bonus of item B to hand on, plus a last row
// that hands on nothing. The owner reads the chosen bonus and the slot it came from.
#include "game/data/BagItem.h"
#include "game/ui/menu/AlchemyDraw.h"
#include "game/ui/plate/AlchemyPlates.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

// One of item A's three rows as the window shows it.
struct SBonusRowText {
    char name[96];
    char value[32];
    std::int32_t colour;
};

class CMenuRecipeBefore : public CMenuWindow {
public:
    static constexpr std::uint32_t kCapacity = 4;
    static constexpr std::uint32_t kLines = 5;
    static constexpr std::uint32_t kRowBonuses = 4;

    CMenuRecipeBefore();

    void Setup() override;
    void DrawMain() override;
    void OnOpen() override;
    void BuildItems() override;
    void BindLines() override;

    // Each pointer copies its item in; null empties it.
    void SetItems(const CBagItem* itemA, const CBagItem* itemB);
    // The bonus of the row under the cursor and its slot of item B (-1 for a row that
    // hands on nothing); an empty bonus and -1 without a cursor row.
    void GetSelectedBonus(CBagBonusSlot* bonus, std::int32_t* slotIndex) const;
    // Item A's row i (0..2) as drawn.
    void LayoutItemARow(SBonusRowText* out, std::uint32_t i) const;

    CBagItem itemA = CBagItem::Empty();
    CBagItem itemB = CBagItem::Empty();
    CBagBonusSlot rowBonuses[kRowBonuses] = {};
    std::int32_t result = -1;
    float windowPos[2] = {608.0f, 170.0f};
    char title[64] = {};
    SBonusRowText itemARows[CBagItem::kSlots] = {};
    CAlchemistSelectMaterialPlate plates[kLines];
    struct Prims {
        CPrimStretch9 frame;
        SAlchemyTitleBox title;
        CPrimSprt emblem;
        CPrimSprt picture;
        SAlchemyCaption captions[2];
        CPrimStretch3 separator;
        CPrimSprt rowNames[CBagItem::kSlots][135];
        CPrimSprt rowValues[CBagItem::kSlots][72];
    } prims;
};
