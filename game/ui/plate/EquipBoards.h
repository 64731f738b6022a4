#pragma once
// The boards beside shop and equipment lists: a framed panel with the thing's
// description, ruled bars, an optional note and a part of its own (the stat comparison
// of one character, or the thing's name); the framed model view of a purchase; and
// the purchase confirmation window that combines the model board, the goods board and
// the held-count panel. Boards are drawn every frame from their fields.
#include "game/ui/item/ItemRef.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/InfoPanels.h"
#include "game/ui/window/PartWindow.h"

#include <cstdint>

class CUIEquipInfoBoardBase {
public:
    CUIEquipInfoBoardBase();
    virtual ~CUIEquipInfoBoardBase() = default;
    virtual void SetupLayout() = 0;
    virtual void DrawContents() = 0;

    void SetItem(std::uint32_t family, const ItemRef* ref, bool note);
    void SetDefaultPosition(float* out);
    void Draw();

    CPrimStretch9 frame;
    CPrimStretch9 titleBox;
    CPrimStretch3 bars[3];
    CPrimSprt descriptionGlyphs[270];
    CPrimSprt noteGlyphs[72];
    ItemRef item = {0, -1};
    std::uint32_t familyId = 0xFFFFFFFFu;
    float position[2] = {0.0f, 0.0f};
    float heightOverride = 0.0f;
    float noteOffset[2] = {0.0f, 0.0f};
    bool showNote = false;
};

class CUIEquipParamInfoBoard : public CUIEquipInfoBoardBase {
public:
    void SetupLayout() override;
    void DrawContents() override;

    CPrimSprt labelGlyphs[72];
    CPrimSprt equippedMark;
    CPrimSprt arrow;
    CPrimSprt currentGlyphs[72];
    CPrimSprt newGlyphs[72];
    CPrimSprt messageGlyphs[72];
};

class CUIEquipGoodsInfoBoard : public CUIEquipInfoBoardBase {
public:
    void SetupLayout() override;
    void DrawContents() override;

    CPrimSprt nameGlyphs[49];
};

// A goods board as its owners lay it out: at the origin, no character, no height and
// no note offset of its own, then its layout (height 308, note at (408, 80)).
void ResetGoodsBoardLayout(CUIEquipGoodsInfoBoard& board);

class CUIConfirmBoardBase {
public:
    virtual ~CUIConfirmBoardBase() = default;
    virtual void SetupLayout() = 0;
    virtual void DrawContents() = 0;
    void Draw();

    float position[2] = {0.0f, 0.0f};
    float size[2] = {0.0f, 0.0f};
    CPrimStretch9 frame;
};

class CUIWeaponPriceConfirmBoard : public CUIConfirmBoardBase {
public:
    void SetupLayout() override;
    void DrawContents() override;
};

class CUIEquipPriceConfirmWnd : public CPartWindow {
public:
    void UpdateInput() override {}
    void Setup() override;
    void DrawMain() override;
    virtual void SetLayoutMode(std::uint32_t mode);
    void SetItem(const ItemRef* ref);

    CUIWeaponPriceConfirmBoard priceBoard;
    CUIEquipGoodsInfoBoard goodsBoard;
    float heldPanelPosition[2] = {0.0f, 0.0f};
    SHeldCountPanel heldPanel;
    std::int32_t heldCount = 0; // -1: the panel is not shown
    std::uint32_t layoutMode = 0xFFFFFFFFu;
};

// Draws the exhibition's rendered view (centre, half size, view index); the program
// installs it while its exhibition manager exists (null: the price board shows its frame).
using ExhibitionViewDrawer = void (*)(float x, float y, float halfWidth, float halfHeight, std::uint32_t view);
void SetExhibitionViewDrawer(ExhibitionViewDrawer drawer);
ExhibitionViewDrawer GetExhibitionViewDrawer();

// The stat a thing changes for a character: the current total and the total with the
// thing (first-slot weapon: attack, guard: defence, second-slot weapon: secondary
// attack), and the label text row of that stat; zeros and row 0 for anything else.
struct ThingStat {
    std::int32_t current, next;
    std::uint32_t labelRow;
};
ThingStat GetThingStat(std::int32_t familyId, const ItemRef* ref);
// Kind 3, or a stored piece whose base is an accessory.
bool IsAccessoryThing(const ItemRef* ref);
