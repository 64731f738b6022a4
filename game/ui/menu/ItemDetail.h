#pragma once
// The two large panels that describe one piece of goods: the equipment detail view
// (weapon, guard, accessory, or a stored piece) and the material detail view (an item
// of the item bag). A view is a record its screen holds; everything it shows is laid
// out afresh from the record and the current game data every frame, so a view has no
// state of its own to go stale.
#include "game/ui/item/ItemRef.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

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
    bool tenths; // the value carries a tenths digit (its right edge lies further right)
};

// A price as the views draw it: the number right-aligned at the position in colour
// 21, the currency word after it.
struct SDetailPriceGlyphs {
    CPrimSprt number[7];
    CPrimSprt unit[4];
};

// Every primitive of the equipment view, queued as one draw-list entry.
struct SItemDetailPrims {
    static constexpr std::uint32_t kLabelBars = 5, kFaces = 16, kLabelGlyphs = 135, kValueGlyphs = 24;
    CPrimStretch9 frame;
    CPrimStretch9 iconBox;
    CPrimStretch9 titleBar;
    CPrimStretch9 textBox;
    CPrimStretch3 labelBars[kLabelBars];
    CPrimStretch3 blockBars[2]; // under the statistics and the bonus-slot headings
    CPrimSprt icon;
    CPrimSprt name[64];
    CPrimSprt priceLabels[2][36]; // rows 2992 and 2991
    SDetailPriceGlyphs prices[2];
    CPrimSprt priceNotes[2][36]; // not sold, cannot be sold
    CPrimSprt description[270];
    CPrimSprt headings[2][36];
    CPrimSprt statLabels[3][kLabelGlyphs];
    CPrimSprt statValues[3][kValueGlyphs];
    CPrimSprt slotLabels[3][kLabelGlyphs];
    CPrimSprt slotValues[3][kValueGlyphs];
    CPrimSprt faces[kFaces];
};

// One frame's contents of the equipment detail view.
class CUIItemDetailPanel {
public:
    static constexpr std::uint32_t kLines = 3;
    void Layout(const struct SItemDetailRecord& record);
    // Lays the record out and queues the view at the record's position; a weapon's
    // model follows while the exhibition shows one.
    void Draw(const struct SItemDetailRecord& record);

    char name[128];
    char buyPrice[32];  // empty: not sold (row 2881 shown)
    char salePrice[32]; // empty: cannot be sold (row 3701 shown)
    std::int32_t buyValue;  // 0: not sold
    std::int32_t saleValue; // 0: cannot be sold
    const char* description;
    SDetailLine stats[kLines];
    SDetailLine slots[kLines];
    bool slotBlock;
    bool weaponModel; // a weapon, also a stored one: its model is the picture
    // The party in order, then the rest of the roster; only characters with a face.
    std::int32_t faceIds[SItemDetailPrims::kFaces];
    bool faceCanEquip[SItemDetailPrims::kFaces];
    std::uint32_t faceCount;
    SItemDetailPrims prims;
};

struct SItemDetailRecord {
    float pos[2] = {0.0f, 0.0f};
    ItemRef ref = {0, -1};
    CUIItemDetailPanel panel;

    void SetItem(const ItemRef* item) { ref = item != nullptr ? *item : ItemRef{0, -1}; }
};

// One frame's contents of the material detail view.
struct SMaterialDetailPrims {
    static constexpr std::uint32_t kLabelBars = 5, kSources = 5;
    CPrimStretch9 frame;
    CPrimStretch9 iconBox;
    CPrimStretch9 titleBar;
    CPrimStretch9 textBox;
    CPrimStretch3 labelBars[kLabelBars];
    CPrimSprt icon;
    CPrimSprt name[64];
    SDetailPriceGlyphs price;
    CPrimSprt rank[8];
    CPrimSprt labels[3][36]; // rows 2993, 2991 and 2989
    CPrimSprt description[270];
    CPrimSprt sources[kSources];
    CPrimSprt moreSources[36];
};

class CUIMaterialDetailPanel {
public:
    static constexpr std::uint32_t kSources = 5;
    void Layout(const struct SMaterialDetailRecord& record);
    // Lays the record out and queues the view at the record's position.
    void Draw(const struct SMaterialDetailRecord& record);

    char name[128];
    char price[32];
    std::int32_t priceValue;
    const char* description;
    std::int32_t rankRow; // -1 no mark
    std::int32_t sourceMonsters[kSources];
    std::uint32_t sourceCount;
    bool moreSources; // five or more: row 2812
    SMaterialDetailPrims prims;
};

struct SMaterialDetailRecord {
    float pos[2] = {0.0f, 0.0f};
    std::int32_t itemId = -1;
    CUIMaterialDetailPanel panel;
};
