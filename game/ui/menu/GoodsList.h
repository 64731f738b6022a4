#pragma once
// The camp shop's one goods list: weapons or guards for sale, the medal exchange's
// goods, stored equipment or items to sell. Tabs are built from what the fillers would
// list, the player toggles between the two orders of the mode's sort pair, and the
// cursor is remembered per mode across opens until a counter forgets it.
#include "game/ui/item/ItemRef.h"
#include "game/ui/plate/ItemPlates.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/CategoryTabBar.h"
#include "game/ui/window/InfoPanels.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

// The goods list's own primitives beside the list lines, queued as one entry.
struct SGoodsListPrims {
    CPrimStretch9 frame;
    CPrimStretch3 bars[3];
    CPrimSprt title[144];
    CPrimSprt bagCount[9];
    CPrimSprt sortHint[72];
    CPrimSprt priceHeading[72];
    CPrimSprt description[270];
    SHeldCountPanel held;
    CPrimStretch3 recipeBar;
    CPrimSprt recipeHeading[36];
    CPrimSprt recipeName[64];
    CPrimSprt recipeBonus[24];
};

class CMenuShopWeapon : public CMenuWindow {
public:
    static constexpr std::uint32_t kCapacity = 999;
    static constexpr std::uint32_t kRows = 11;
    static constexpr std::int32_t kVisibleRows = 10;
    enum Mode : std::int32_t { kNoMode = -1, kWeaponsForSale = 0, kGuardsForSale = 1, kExchange = 2, kEquipmentToSell = 3, kItemsToSell = 4 };
    // Goods kinds of the exchange and sell tabs; 1 is every kind.
    enum GoodsKind : std::uint32_t { kNoGoods = 0, kAllGoods = 1, kWeaponGoods = 2, kGuardGoods = 3, kAccessoryGoods = 4, kItemGoods = 5, kRecipeGoods = 6 };
    enum Order : std::int32_t { kByName = 0, kByPriceUp = 1, kByPriceDown = 2, kByMedalCost = 6, kByExchangeName = 7, kByTable = 8 };
    static constexpr std::uint32_t kSortButton = 0x100000;

    struct Position {
        std::int32_t mode = -1, tab = -1, cursor = -1, top = -1;
    };

    CMenuShopWeapon();

    void Setup() override;
    void UpdateMain() override;
    // Title and sort, bag fill, the other order's hint, held count, description or a
    // recipe's result, then the frame, tabs, lines and scroll arrows (GoodsListDraw.cpp).
    void DrawMain() override;
    // The model view's arrows to the goods above and below the selection.
    void DrawModelViewArrows();
    // The title: the tab's name and the order's.
    void ComposeTitle(char* out, std::uint32_t size) const;
    void OnOpen() override;
    void BuildItems() override;
    // The exchange binds the lines to the medal rows, every other mode to the shop rows.
    void BindLines() override;
    bool IsItemSelectable(const MenuValueRecord* record) override;

    // Tabs for the mode, filters forgotten, list rebuilt.
    void BuildMode(std::int32_t mode);
    void Rebuild();
    // False with {0, -1} when nothing is selected.
    bool GetSelectedRef(ItemRef* out) const;
    // The medal change record under the cursor in the exchange mode; -1 otherwise.
    std::int32_t SelectedExchangeId() const;
    // The other order of the pair; with apply it becomes the current one.
    std::int32_t ToggleSort(bool apply);
    void ApplySort();
    void ForgetPosition() { remembered = Position{}; }
    // How many items the mode's filler lists for a filter, adding none: the tabs are
    // built from it, and the goods shops ask it whether anything can be sold.
    static std::uint32_t CountGoods(std::int32_t mode, std::int32_t categoryFilter, std::uint32_t goodsFilter);
    // The order in force for the mode's tab and the sort index.
    std::int32_t OrderOf(std::int32_t index) const;
    // Tab kinds: none (the all tab and the single tabs), a weapon category, goods kinds.
    static constexpr std::uint32_t kCategoryTab = 0;
    static constexpr std::uint32_t kGoodsKindTab = 4;
    std::uint32_t SelectedTabKind() const;
    std::int32_t SelectedTabValue() const;

    CategoryTabBar tabs;
    std::int32_t heldCount = 0;
    float origin[2] = {604.0f, 200.0f};
    std::int32_t mode = kNoMode;
    std::int32_t categoryFilter = -1;
    std::int32_t guardFilter = -1;
    std::uint32_t goodsFilter = kNoGoods;
    std::int32_t sortIndex = -1;
    std::int32_t sortOrder = kByTable;
    Position remembered;
    std::uint8_t modelView = 0;
    SGoodsListPrims prims;
    CPrimQuad modelViewArrows[2];
    // The rows draw the goods: a shop row (price, new badge, wear mark) or a medal row
    // (cost, or the note that the good cannot be exchanged).
    CWeaponShopPlate shopPlates[kRows];
    CMedalShopPlate medalPlates[kRows];

private:
    void BuildTabs();
    void AddTab(std::uint32_t kind, std::int32_t value);
    // Takes the selected tab's filter; true when it changed.
    bool TakeFilter();
    std::uint32_t Fill(bool add);
};
