#pragma once
// When an accessory with three bonuses is to take a fourth: rows 0-2 are its bonuses,
// row 3 the new one, and the player decides which old bonus goes. The new bonus's row
// is refused, and the page buttons never move this four-row list.
#include "game/data/BagItem.h"
#include "game/ui/menu/AlchemyDraw.h"
#include "game/ui/plate/AlchemyPlates.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuMaterialDelete : public CMenuWindow {
public:
    static constexpr std::uint32_t kCapacity = 4;
    static constexpr std::uint32_t kLines = 5;
    static constexpr std::int32_t kNewBonusRow = 3;
    // The list's page-up and page-down buttons (left and right).
    static constexpr std::uint32_t kPageButtons = 0x80 | 0x20;

    CMenuMaterialDelete();

    void UpdateInput() override;
    void Setup() override;
    void DrawMain() override;
    void OnOpen() override;
    void BuildItems() override;
    void BindLines() override;

    // Copies both in; a null pointer leaves that one as it was.
    void SetData(const CBagItem* accessory, const CBagBonusSlot* newBonus);
    // The decided row (0..2) once the done flag is set, else -1.
    std::int32_t GetDiscardRow() const;

    CBagItem accessory = CBagItem::Empty();
    CBagBonusSlot newBonus = {0, 0xFF, 0};
    std::int32_t decidedRow = -1;
    bool done = false;
    float windowPos[2] = {608.0f, 170.0f};
    char title[64] = {};
    CAlchemistAccessoryBonusPlate plates[kLines];
    CPrimStretch9 frame;
    SAlchemyTitleBox titleBox;
    CPrimSprt emblem;
    CPrimSprt picture;
    SAlchemyCaption caption;
};
