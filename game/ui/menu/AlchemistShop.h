#pragma once
// The camp's alchemist: accessories made from recipes, two accessories of one kind
// fused into one (a bonus handed from the second to the first), and four explanations.
// The first visit teaches recipe 9 and hands over its materials; until the story opens
// the counter the alchemist only says one line. A making or fusing runs a timed
// sequence over the cauldron with its sounds, jingle and result card; one the save
// refuses plays nothing, counts nothing and leaves the save as it was.
#include "game/data/BagItem.h"
#include "game/ui/PictureLibrary.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/menu/AlchemyFusionPanel.h"
#include "game/ui/menu/AlchemyPanels.h"
#include "game/ui/menu/AlchemyProductMenu.h"
#include "game/ui/menu/AlchemyRecipeMenu.h"
#include "game/ui/menu/BonusDiscardMenu.h"
#include "game/ui/menu/BonusInheritMenu.h"
#include "game/ui/menu/ShopModuleBase.h"
#include "game/ui/plate/MakingEffect.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/window/ShopOperateWnd.h"

#include <cstdint>

class CPartWindow;

// The cauldron is stage gimmick 0; the camp installs the stage's calls (none: nothing
// is asked and its motion counts as done).
struct AlchemistCauldronOps {
    void (*setMotionState)(std::int32_t gimmick, std::int32_t state, std::int32_t flag);
    bool (*isMotionDone)(std::int32_t gimmick);
    void (*requestEffect)(std::int32_t gimmick, std::int32_t request);
    void (*stopEffects)(std::int32_t gimmick);
};
void SetAlchemistCauldronOps(const AlchemistCauldronOps* ops);

class CUIShopModuleAlchemist : public CUIShopModuleBase {
public:
    static constexpr std::uint32_t kOpenFlag = 3;
    static constexpr std::uint32_t kIntroductionBit = 16;
    static constexpr std::int32_t kFirstRecipe = 9;
    static constexpr std::int32_t kFusionFee = 500;
    static constexpr std::int32_t kNobody = 100;
    static constexpr std::uint32_t kNoMusic = 0xFFFFFFFFu;
    static constexpr std::uint32_t kAlchemyCounter = 6;
    static constexpr std::uint32_t kCounterCap = 9999;
    static constexpr std::int32_t kKeeperEntry = 8;
    static constexpr float kCardRestHeight = 314.0f;

    void Init(CUICampShop* shop);
    void Term();
    void Step() override;
    void OnEnterState() override;
    void ShowStateMessage() override;
    void Draw(std::int32_t argument) override;
    void OnYesNoDecided(bool yes) override;

    // A window's report: the operate windows' result, the menus' decided item (acted on
    // only while the menu's decision stands).
    void OnWindowNotify(const CPartWindow* window);

    // The decisions by state, as the windows report them; tests and the notify share
    // them. A null or negative reference counts as cancelled.
    void DecideTopMenu(std::int32_t result);
    void DecideProduct(const ItemRef* decided);
    void DecideRecipe(std::int32_t recipe);
    void DecideInheritance(bool decided, const CBagBonusSlot& bonus, std::int32_t slot);
    void DecideDiscard(bool decided, std::int32_t row);
    void DecideTopic(std::int32_t result);

    // The text of game text row `row` as the current state shows it, its values filled
    // in; `composed` tells whether the grammar tags were expanded here.
    void ComposeRow(std::uint32_t row, char* out, std::uint32_t size, bool* composed) const;

    // The result card's top edge for the sequence clock (seconds); `current` is kept
    // before the card starts to move.
    static float CardHeight(float clock, float current);
    // One frame of the result banner at the frame step.
    void AnimateResultBanner(std::uint32_t step);

    // The six windows and the panels.
    CUIShopOperateWnd topMenu;
    CMenuAlchemistProduct productMenu;
    CMenuAlchemistRecipe recipeMenu;
    CMenuRecipeBefore inheritMenu;
    CMenuMaterialDelete discardMenu;
    CAlchemyRecipeInfoPanel infoPanel;
    CAlchemyRecipeDetailPanel detailPanel;
    CAlchemyResultPanel resultPanel;
    CAlchemyFusionPanel fusionPanel;
    CMakingEffect makingEffect;
    // Left and right ingredient, result card, result banner.
    CPrimSprt sprites[4];
    // The accessory and item pictures the panels, menus and sequences show.
    CGoodsPictureHold pictures;

    ItemRef selectionA = {kItemRefNone, -1};
    ItemRef selectionB = {kItemRefNone, -1};
    std::int32_t equippingCharacter = kNobody;
    std::int32_t recipeId = -1;
    CBagItem targetItem = CBagItem::Empty();
    CBagItem previewItem = CBagItem::Empty();
    CBagItem leftIngredient = CBagItem::Empty();
    CBagItem rightIngredient = CBagItem::Empty();
    ItemRef resultRef = {kItemRefNone, -1};
    std::int32_t targetSlot = -1;
    std::int32_t sourceSlot = -1;
    CBagBonusSlot discardedBonus = {0, 0xFF, 0};
    std::uint32_t rememberedMusic = kNoMusic;
    CUIShopOperateWnd topicsMenu;

    float sequenceClock = 0.0f;
    float cardHeight = kCardRestHeight;
    std::uint32_t bannerFrames = 0;
    std::uint32_t bannerOpacity = 0;
    float bannerScale = 0.0f;
    float bannerRise = 0.0f;
    std::uint8_t madeHasBonus = 0;
    // Whether the operation of the running sequence was refused (nothing plays).
    std::uint8_t refused = 0;
    // The speaker of this counter (-1: nobody).
    std::int32_t speaker = -1;
    // Whether the menu reporting now was decided (else cancelled).
    std::uint8_t menuDecided = 0;

private:
    // The list menu whose report the current state waits for; null in other states.
    const CMenuWindow* ReportingMenu() const;
    void ShowLine(std::int32_t s);
    void OpenWindow(CPartWindow* window, bool focus);
    void CloseWindow(CPartWindow* window);
    void GiveFirstMaterial(std::uint32_t index);
    void PrepareMakingConfirmation();
    void PlanFusion();
    void FillResultPanel(std::int32_t lastRowSlot, const CBagBonusSlot* lastRow);
    void Make();
    void Fuse();
    void Refuse(const char* what);
    void StartSequence();
    void StepSequence(std::uint32_t t, std::uint32_t s);
    void StartJingle();
    void StepJingle(std::uint32_t t);
    void StepResult();
    void FollowCursor();
    void DrawFlight();
    void DrawResult();
};

// The fusion sequence's left icon at the clock (seconds), and its opacity 0..1; false
// while nothing is drawn (the first second).
bool AlchemyFlightPoint(float clock, bool left, float point[2], float* opacity);
