#pragma once
// The alchemist's accessory list in its four modes: what the learned recipes make, the
// stored copies of one accessory, the stored accessories that have a twin, and the twins
// of one stored piece. Beside it stands the accessory under the cursor; Back swaps that
// for the full item detail. Browsing writes nothing but the accessory's seen mark, and
// the cursor and order are remembered per mode for as long as the menu lives.
#include "game/ui/item/ItemRef.h"
#include "game/ui/menu/ItemDetail.h"
#include "game/ui/plate/AlchemyPlates.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

// What the information column shows for the accessory under the cursor.
struct SAlchemyProductInfo {
    char name[288];
    char bonus[64];     // empty: no bonus line
    std::int32_t held;  // the resolved accessory's holding
    bool shown;         // false without an item under the cursor
};

class CMenuAlchemistProduct : public CMenuWindow {
public:
    static constexpr std::uint32_t kCapacity = 999;
    static constexpr std::uint32_t kLines = 11;
    static constexpr std::uint32_t kModes = 4;
    enum Mode : std::uint32_t { kMakeable = 0, kCopiesOfAccessory = 1, kWithTwins = 2, kTwinsOfPiece = 3 };
    enum SortKind : std::uint32_t { kByName = 0, kBySortNumber = 1 };
    enum DetailView : std::int32_t { kNoView = -1, kListView = 0, kDetailView = 1 };
    static constexpr std::uint32_t kBackButton = 0x1;
    static constexpr std::uint32_t kUpButton = 0x10;
    static constexpr std::uint32_t kDownButton = 0x40;
    static constexpr std::uint32_t kSortButton = 0x100000;
    static constexpr std::int32_t kCanMakeColour = 14;
    static constexpr std::int32_t kCannotMakeColour = 24;

    CMenuAlchemistProduct();

    void Setup() override;
    void Clear() override;
    void UpdateMain() override;
    void DrawMain() override;
    void OnOpen() override;
    void BuildItems() override;
    void BindLines() override;
    const char* GetItemText(const MenuValueRecord* record) override;
    std::int32_t GetItemColor(const MenuValueRecord* record) override;

    // Lays the window out for the mode; modes 0 and 2 are set this way with the filter
    // reset by the owner.
    void SetMode(std::uint32_t mode);
    // Modes 1 and 3: null is no filter; another accessory than the last forgets that
    // mode's cursor and order.
    void SetModeAndFilter(std::uint32_t mode, const ItemRef* filter);
    void ResetCursors();
    // False with {0, -1} when the list is empty.
    bool GetCursorRef(ItemRef* out) const;
    // The decided item while it carries its decided flag; false with {0, -1} otherwise.
    bool GetDecidedRef(ItemRef* out) const;
    // Whether a learned recipe of the accessory can be made with the gold and holdings
    // of the current game data.
    static bool CanMakeAccessoryNow(std::int32_t accessoryId);
    // The information column's contents for a reference (a stored piece through what
    // it resolves to).
    static void LayoutInfo(SAlchemyProductInfo* out, const ItemRef* ref);

    std::uint32_t mode = kMakeable;
    ItemRef filter = {kItemRefNone, -1};
    std::uint32_t rememberedCursor[kModes] = {0, 0, 0, 0};
    std::uint32_t sortKind[kModes] = {kBySortNumber, kBySortNumber, kBySortNumber, kBySortNumber};
    std::int32_t detailState = kNoView;
    std::uint32_t detailRequest = kListView;
    SItemDetailRecord detail;
    std::uint32_t animationCounter = 0;
    float windowPos[2] = {604.0f, 212.0f};
    SAlchemyProductInfo info = {};
    char itemText[288] = {};
    CAlchemistAccessoryPlate accessoryPlates[kLines];
    CAlchemistAccessoryEquipPlate equipPlates[kLines];

private:
    void InstallSort();
};
