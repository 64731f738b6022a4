#pragma once
// The alchemy screens' rows (accessories marking new and worn ones, a panel per recipe
// with its two materials, success rate and cost, an accessory's bonus slots) and the
// small animation state the alchemy shop steps while it works.
#include "game/data/BagItem.h"
#include "game/ui/plate/ItemPlates.h"
#include "game/ui/window/InfoPanels.h"

#include <cstdint>

// The value text of a bonus slot in tenths: whole types the sign and the whole number,
// the others the number, the decimal mark, the tenth and the per-cent sign (the sign
// only below 100); wide writes full-width digits.
void FormatBonusSlotValue(char* out, std::uint32_t size, const CBagBonusSlot& b, bool wide);

class CAlchemistAccessoryPlate : public CWeaponPlateBase {
public:
    void BindData(const void* data, bool enabled) override;
    void Layout() override;
    void Init(const ItemPlateParams& params);

    CPrimSprt newBadge[2]; // the badge and its glow
    bool isNew = false;
};

class CAlchemistAccessoryEquipPlate : public CWeaponPlateBase {
public:
    void BindData(const void*, bool) override {}
    void Layout() override;

    CPrimSprt equippedMark;
};

// The panel of a recipe, queued whole.
struct RecipePanelPrims {
    CPrimStretch9 panel;
    CPrimStretch3 knownBar;
    CPrimSprt headings[4][72];
    CPrimStretch9 materialBoxes[2];
    CPrimSprt materialNameGlyphs[2][49];
    CPrimSprt requiredGlyphs[2][27];
    CPrimSprt heldGlyphs[2][36];
    CPrimSprt rateGlyphs[3];
    CPrimSprt percentGlyph;
    CPrimSprt costGlyphs[21];
    CPrimSprt costUnit;
    CPrimSprt slotIcon;
};

class CAlchemistRecipePlate : public CWeaponPlateBase {
public:
    void BindData(const void*, bool) override {}
    void Layout() override;

    RecipePanelPrims recipePanel;
    CPrimStretch9 cursorFrame;
};

class CAlchemistSelectMaterialPlate : public CWeaponPlateBase {
public:
    CAlchemistSelectMaterialPlate();
    void BindData(const void*, bool) override {}
    void Layout() override;
    void Init(const ItemPlateParams& params, const CBagItem& item);

    CPrimStretch9 cursorFrame;
    CBagItem bagItem;
    SBonusLine bonusRows[4];
};

class CAlchemistAccessoryBonusPlate : public CWeaponPlateBase {
public:
    CAlchemistAccessoryBonusPlate();
    void BindData(const void*, bool) override {}
    void Layout() override;
    void Init(const ItemPlateParams& params, const CBagItem& item, const CBagBonusSlot& extra);

    CPrimStretch9 cursorFrame;
    CBagItem bagItem;
    CBagBonusSlot extraBonus;
    SBonusLine bonusRows[4];
};

// The alchemy shop's animation values: an idle cycle, a shake, a squash-and-stretch
// pulse and a colour cycle, each over its period; the owner draws its pieces with them.
struct AlchemyShopAnimation {
    struct PartA {
        float offset[2], scale[2], angle;
    };
    struct PartB {
        float offset[2], scale[2], unused;
    };

    AlchemyShopAnimation();
    void Reset();
    // Starts a mode at a random phase of its cycle (the random source's next value).
    void SetMode(std::int32_t next);
    // One step by the program's frame delta time.
    void Step();
    // One step of d seconds.
    void Step(float d);

    CPrimQuad quadA, quadB;
    CPrimSprt sprites[4];
    std::uint32_t channels[4] = {0, 0, 0, 0};
    std::uint32_t spareWords[2] = {0, 0};
    float phase = 0.0f;
    PartA partA = {};
    PartB partB = {};
    std::int32_t mode = -1;
};
