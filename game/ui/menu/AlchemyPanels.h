#pragma once
// The alchemist's three information panels, plain members of its shop module: a
// recipe's summary beside the product list, the large card of a recipe, and the preview
// of what an alchemy will produce. Each holds what its module fills in and lays its
// texts out afresh at every Draw.
#include "game/data/BagItem.h"
#include "game/ui/menu/AlchemyDraw.h"

#include <cstdint>

// One ingredient row's texts.
struct SIngredientRowText {
    char name[128];
    char needed[48];
    char held[64];
};

// An ingredient row's glyphs: name, needed count, held count.
struct SIngredientRowPrims {
    CPrimSprt name[49];
    CPrimSprt needed[27];
    CPrimSprt held[36];
};

class CAlchemyRecipeInfoPanel {
public:
    // Null empties the product; the ingredients come from the recipe, their holdings
    // uncapped.
    void SetRecipe(const CBagItem* product, std::int32_t recipeId);
    void Draw();

    float pos[2] = {0.0f, 0.0f};
    CBagItem product = CBagItem::Empty();
    CBagItem ingredients[2] = {CBagItem::Empty(), CBagItem::Empty()};
    std::int32_t held[2] = {0, 0};
    // Laid out by Draw.
    char productName[128] = {};
    SIngredientRowText rows[2] = {};
    struct FramePart {
        CPrimStretch9 frame;
        CPrimStretch3 bars[2];
    } framePart;
    struct ContentsPart {
        CPrimSprt picture;
        CPrimSprt productName[72];
        SAlchemyCaption captions[3];
        SIngredientRowPrims rows[2];
    } contentsPart;
};

class CAlchemyRecipeDetailPanel {
public:
    void Reset();
    // Null empties; each needed count is that ingredient's count byte.
    void SetContents(std::uint32_t recipeId, const CBagItem* product, const CBagItem* ingredient1,
                     const CBagItem* ingredient2);
    // The product and ingredients built from the recipe record, the counts as given.
    void SetFromRecipe(std::uint32_t recipeId, std::uint32_t needed1, std::uint32_t needed2);
    void Draw();

    // The rate lines' numbers: 100 - R and min(R, 100), R = rate / 100 held to 0..100.
    static std::uint32_t FailurePercent(std::int32_t rate);
    static std::uint32_t SuccessPercent(std::int32_t rate);

    float pos[2] = {0.0f, 0.0f};
    std::uint32_t recipeId = 0xFFFFFFFFu;
    CBagItem product = CBagItem::Empty();
    CBagItem ingredients[2] = {CBagItem::Empty(), CBagItem::Empty()};
    std::uint32_t needed[2] = {0, 0};
    // Laid out by Draw.
    char productName[128] = {};
    SIngredientRowText rows[2] = {};
    char rateLines[2][48] = {};
    char feeLine[64] = {};
    struct FramePart {
        CPrimStretch9 frame;
        CPrimStretch9 rowBoxes[2];
        CPrimStretch3 bars[2];
    } framePart;
    struct ContentsPart {
        SAlchemyTitleBox title;
        CPrimSprt emblem;
        CPrimSprt picture;
        SAlchemyCaption captions[6];
        SIngredientRowPrims rows[2];
        CPrimSprt rates[2][8];
        CPrimSprt fee[24];
    } contentsPart;
};

class CAlchemyResultPanel {
public:
    static constexpr std::uint32_t kRows = 3;
    struct Bonus {
        std::uint32_t type;
        std::uint32_t value; // tenths
    };

    // Keeps the first min(count, 3) pairs; a null array keeps none.
    void SetResult(std::uint32_t accessoryId, std::uint32_t bonusCount, const Bonus* bonuses);
    void Draw();

    float pos[2] = {0.0f, 0.0f};
    std::uint32_t accessoryId = 0xFFFFFFFFu;
    std::uint32_t bonusCount = 0;
    Bonus bonuses[kRows] = {};
    // Laid out by Draw.
    char title[96] = {};
    char rowNames[kRows][96] = {};
    char rowValues[kRows][32] = {};
    char feeLine[64] = {};
    bool pictureShown = false; // an accessory the picture sheet has a cell for
    struct FramePart {
        CPrimStretch9 frame;
        CPrimStretch3 bars[2];
    } framePart;
    struct ContentsPart {
        SAlchemyTitleBox title;
        CPrimSprt emblem;
        CPrimSprt picture;
        SAlchemyCaption captions[2];
        CPrimSprt names[kRows][49];
        CPrimSprt values[kRows][24];
        CPrimSprt fee[24];
    } contentsPart;
};
