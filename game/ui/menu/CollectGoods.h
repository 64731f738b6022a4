#pragma once
// The collection's goods lists: every weapon and guard (group 0, a tab bar filtering to
// all, weapons only or guards only), every accessory (group 1) or every listed item
// (group 2) the player has ever obtained, with the detail panel of the cursor entry,
// the completion rate of its kind, two list orders on the sort button and, for a
// weapon the cursor has rested on, its model in the showcase. Cancel leaves through
// the end of the model; the collection menu that opened the list takes control back.
#include "game/ui/item/ItemRef.h"
#include "game/ui/menu/CollectionShowcase.h"
#include "game/ui/menu/ItemDetail.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/CategoryTabBar.h"
#include "game/ui/window/InfoPanels.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuCollection;

class CMenuCollectGoods : public CMenuWindow {
public:
    static constexpr std::uint32_t kCapacity = 512;
    static constexpr std::uint32_t kLineObjects = 13;
    static constexpr std::int32_t kVisibleRows = 12;
    static constexpr std::uint32_t kNoSortMode = 0xFFFFFFFFu;
    static constexpr std::uint32_t kSortButton = 0x100000;
    enum Group : std::uint32_t { kArms = 0, kAccessories = 1, kItems = 2 };
    enum Filter : std::uint32_t { kAll = 0, kWeaponsOnly = 1, kGuardsOnly = 2 };

    CMenuCollectGoods() : CMenuWindow(kCapacity, kLineObjects) {}

    // Each group's two orders alternate; 0xFFFFFFFF for a mode outside the group.
    static std::uint32_t NextSortMode(std::uint32_t group, std::uint32_t mode);
    void ApplySortOrder();
    // The filter a tab value stands for (the all tab, the weapon kind 2, the guard kind
    // 3), or -1 for a value that names none.
    static std::int32_t FilterOfTabValue(std::int32_t value);
    // An item of the list is listed in the collection: a record of its own id 0..149
    // that belongs to the material bag.
    static bool IsListedItem(std::int32_t id);

    void Setup() override;
    void Clear() override;
    void UpdateMain() override;
    void DrawMain() override;
    void OnOpen() override;
    void BuildItems() override;
    void BindLines() override {}
    const char* GetItemText(const MenuValueRecord* record) override;

    CMenuCollection* parent = nullptr;
    SItemDetailRecord equipmentDetail;
    SMaterialDetailRecord itemDetail;
    float position[2] = {112.0f, 172.0f};
    CPrimStretch9 frame;
    std::uint32_t group = kArms;
    char nameBuffer[64] = {};
    CollectionShowcaseSteps showcase;
    ItemRef cursorRef = {kItemRefNone, -1};
    ItemRef shownRef = {kItemRefNone, -1};
    SPercentBox completion;
    std::uint32_t sortMode = kNoSortMode;
    CategoryTabBar tabs;
    std::uint32_t filter = kAll;

private:
    void AddArms(std::uint32_t forFilter);
    void BuildTabs();
    void FollowFilter();
    void ReadCursor();
    void RunShowcase();
};
