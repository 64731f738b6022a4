#pragma once
// The two large panels that describe one piece of goods: the equipment detail view
// (weapon, guard, accessory, or a stored piece) and the material detail view (an item
// of the item bag). A view is a record its screen holds; everything it shows is laid
// out afresh from the record and the current game data every frame, so a view has no
// state of its own to go stale.
#include "game/ui/item/ItemRef.h"

#include <cstdint>

// The scripts the value formats differ by.
enum class DetailScript : std::uint8_t { kLatin, kOther, kKorean };
DetailScript CurrentDetailScript();

// Value formats of the statistics and bonus-slot blocks; each answers the bytes
// written, 0 when the value shows nothing. Bonus values carry the sign row.
std::uint32_t FormatDetailWhole(char* out, std::uint32_t size, std::int32_t value);
// statsBlock: values below 2 and 100 show nothing there; the slot block hides only 100.
std::uint32_t FormatDetailBonusWhole(char* out, std::uint32_t size, std::int32_t value, bool statsBlock,
                                     DetailScript script);
// Tenths: the stored value is ten times the shown one.
std::uint32_t FormatDetailTenths(char* out, std::uint32_t size, std::int32_t tenths, DetailScript script);
// Whole parts above 99 show nothing.
std::uint32_t FormatDetailBonusTenths(char* out, std::uint32_t size, std::int32_t tenths, DetailScript script);

struct SDetailLine {
    char label[96];
    char value[48];
};

// One frame's contents of the equipment detail view.
class CUIItemDetailPanel {
public:
    static constexpr std::uint32_t kLines = 3;
    void Layout(const struct SItemDetailRecord& record);

    char name[128];
    char buyPrice[32];  // empty: not sold (row 2881 shown)
    char salePrice[32]; // empty: cannot be sold (row 3701 shown)
    SDetailLine stats[kLines];
    SDetailLine slots[kLines];
    bool slotBlock;
};

struct SItemDetailRecord {
    float pos[2] = {0.0f, 0.0f};
    ItemRef ref = {0, -1};
    CUIItemDetailPanel panel;

    void SetItem(const ItemRef* item) { ref = item != nullptr ? *item : ItemRef{0, -1}; }
};

// One frame's contents of the material detail view.
class CUIMaterialDetailPanel {
public:
    static constexpr std::uint32_t kSources = 5;
    void Layout(const struct SMaterialDetailRecord& record);

    char name[128];
    char price[32];
    std::int32_t rankRow; // -1 no mark
    std::int32_t sourceMonsters[kSources];
    std::uint32_t sourceCount;
    bool moreSources; // five or more: row 2812
};

struct SMaterialDetailRecord {
    float pos[2] = {0.0f, 0.0f};
    std::int32_t itemId = -1;
    CUIMaterialDetailPanel panel;
};
