#pragma once
// The recipes of one accessory, learned or not, in recipe order; only a learned one can
// be decided. Deciding a locked row sounds the refusal and keeps the menu open without
// telling its owner. The cursor is kept while the accessory stays the same.
#include "game/ui/item/ItemRef.h"
#include "game/ui/menu/AlchemyDraw.h"
#include "game/ui/plate/AlchemyPlates.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuAlchemistRecipe : public CMenuWindow {
public:
    static constexpr std::uint32_t kCapacity = 999;
    static constexpr std::uint32_t kLines = 4;
    static constexpr std::int32_t kVisibleRows = 3;
    static constexpr std::int32_t kRecipeIds = 200;

    CMenuAlchemistRecipe();

    void Setup() override;
    void UpdateMain() override;
    void DrawMain() override;
    void OnOpen() override;
    void BuildItems() override;
    void BindLines() override;
    void OnDecide() override;

    // Null changes nothing; another accessory than the last starts at the top.
    void SetFilter(const ItemRef* filter);
    // The decided recipe while its item carries the decided flag, else -1.
    std::int32_t GetDecidedRecipe() const;

    ItemRef filter = {kItemRefNone, -1};
    std::uint32_t rememberedCursor = 0;
    float windowPos[2] = {370.0f, 112.0f};
    char title[64] = {};
    CAlchemistRecipePlate plates[kLines];
    CPrimStretch9 frame;
    SAlchemyTitleBox titleBox;
    CPrimSprt emblem;
    CPrimSprt picture;
};
