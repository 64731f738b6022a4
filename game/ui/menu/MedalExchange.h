#pragma once
// The camp's medal exchange: medals buy the rewards of the medal change table (weapons,
// guards, items, recipes). The clerk talks the player through the visit; the goods list
// names the cursor's record, and a reward is paid for only once it has been given.
#include "game/ui/menu/ShopModuleBase.h"
#include "game/ui/window/InfoPanels.h"

#include <cstdint>

struct CMedalChangeFixData;
struct ItemRef;

// The medal counter shown beside the goods list.
struct CMedalCounterBox {
    float position[2] = {1456.0f, 32.0f};
    std::int32_t shown = 0;
    SAmountBox prims;
};

class CUIShopModuleMedal : public CUIShopModuleBase {
public:
    static constexpr std::uint32_t kIntroductionBit = 1u << 3;
    static constexpr std::uint32_t kCounterOpenFlag = 6;
    static constexpr std::int32_t kBrowseState = 11;

    void Step() override;
    void OnEnterState() override;
    void OnLeaveState() override;
    // The medal counter while the goods list is up.
    void DrawFront() override;
    // The bar, the medal icon and the count clamped to 0..999 with its unit.
    void DrawCounter();
    void ShowStateMessage() override;
    void OnMenuDecided(std::int32_t value) override;
    void OnMenuCancelled(std::int32_t value) override;
    void OnYesNoDecided(bool yes) override;
    void Init(CUICampShop* shop);

    CMedalCounterBox counter;
    std::int32_t sortOrder = -1;
    // The medal change record under the goods list's cursor (-1: none); without a goods
    // list it is set by hand.
    std::int32_t cursorEntry = -1;
    // The clerk, who speaks every line (-1: nobody).
    std::int32_t speaker = -1;

private:
    bool DecideAllowed() const;
    void ShowLine(std::uint32_t row, bool prompt, bool system);
    // The parameter pages, the sort order, the counter, the parameters following the
    // cursor and the exhibition's frame, after every state's own step.
    void StepEveryFrame();
    // The goods list with the model view on, off, or coming back after it.
    void StepBrowsing();
    void ShowGoodsList();
    void RestoreSort();
    void OpenParameters(bool open);
    void ClosePriceConfirm();
    // The showcase told to end once; the flag says it was told.
    void EndShowcase();
    bool answeredYes = false;
};

// The reference a reward is named and given by: the bag item's kind decides ({4, id}
// for an item), a recipe is {7, recipe id}; false for a reward that gives no valid item.
bool GetMedalRewardRef(const CMedalChangeFixData& entry, ItemRef* out);
// Whether the bags have room for one of the record's reward; a recipe always fits.
bool MedalRewardFits(std::int32_t entryId);
