/*
 * Sizes, places and fills a small choice window from a table indexed by its kind. Setup picks the
 * entries first, since their count gives the height and the height gives the top edge, and only
 * then fills the list. Each list item carries its entry index as its value, which GetItemText
 * later uses to find the text in the same table.
 */
#include "game/ui/window/ShopOperateWnd.h"

#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/ui/query/ProgressQueries.h"
#include "game/ui/query/ShopServices.h"

namespace {

struct ShopOperateKind {
    float width, latinWidth, asianWidth; // 0: the width for every script
    std::int32_t texts[4];               // -1: no text
    std::uint8_t entries;                // bit i: entry i is added
};

// Kinds 0..13: width, texts of entries 0..3, entries.
constexpr ShopOperateKind kShopOperateKinds[CUIShopOperateWnd::kKinds] = {
    {192, 0, 0, {-1, -1, -1, -1}, 0x3},         {224, 0, 0, {3773, 4079, -1, -1}, 0x3},
    {0, 352, 224, {4080, 4081, -1, -1}, 0x3},    {288, 0, 0, {3852, 3851, -1, -1}, 0x3},
    {352, 0, 0, {4005, 4004, -1, -1}, 0x3},      {448, 0, 0, {3768, 3767, 3728, -1}, 0x7},
    {352, 0, 0, {4024, 4025, 4112, 4023}, 0xF}, {0, 352, 256, {3886, 3885, 3884, -1}, 0x7},
    {384, 0, 0, {-1, -1, -1, -1}, 0x1},          {256, 0, 0, {-1, 4018, -1, -1}, 0x2},
    {488, 0, 0, {3793, 3794, -1, -1}, 0x2},      {318, 0, 0, {3869, -1, -1, -1}, 0x1},
    {318, 0, 0, {3737, 3738, 3739, 3740}, 0xF}, {416, 0, 0, {3999, -1, -1, -1}, 0x1},
};

} // namespace

void CUIShopOperateWnd::Setup(std::int32_t shopKind, float anchorX, float anchorY) {
    kind = shopKind;
    if (state == kNotSetUp) Initialize();
    const bool known = shopKind >= 0 && shopKind < kKinds;
    // An unknown kind gets a blank record: 192 wide, no entries, and so only the 32 of border in
    // height.
    const ShopOperateKind k = known ? kShopOperateKinds[shopKind] : ShopOperateKind{192, 0, 0, {-1, -1, -1, -1}, 0};
    std::uint8_t entries = k.entries;
    // Entry 0 of kind 10 and entry 1 of kind 8 are missing from the table's masks and are added
    // only when their condition holds.
    if (shopKind == 10 && IsChurchOptionOpen()) entries |= 0x1;
    if (shopKind == 8 && FindAvailableStoryQuestId() < 500) entries |= 0x2;
    std::uint32_t rows = 0;
    for (std::uint32_t i = 0; i < 4; ++i) rows += (entries >> i) & 1u;
    // Kinds 8 and 10 size by their fixed rows, whatever their entries.
    if (shopKind == 8) rows = 2;
    const bool latin = IsLatinScriptLanguage();
    const std::uint32_t language = GetLoadTextLanguage();
    if (k.width != 0.0f) {
        width = k.width;
    } else if (shopKind == 7 && (language == 4 || language == 6)) {
        width = 304.0f;
    } else {
        width = latin ? k.latinWidth : k.asianWidth;
    }
    // Three rows give 32 + 3 x 48 = 176.
    height = 2.0f * 16.0f + static_cast<float>(rows) * 48.0f;
    position[0] = anchorX;
    // Taking the height off last keeps the bottom edge in place, so extra rows grow the window
    // upward.
    position[1] = (latin && shopKind != 0 && shopKind != 8 ? anchorY + 128.0f : anchorY + 132.0f) - height;
    ApplyPosition();
    ApplySize();
    // Setup can run again on the same window, and without this the old entries would stay in the
    // list.
    list.ClearItems();
    for (std::int32_t i = 0; i < 4; ++i) {
        if ((entries >> i) & 1u) list.AddValueItem(i);
    }
    list.Update();
}

const char* CUIShopOperateWnd::GetItemText(const MenuValueRecord* record) {
    // Both indices are checked before the table is read, and an entry with text -1 answers an
    // empty string.
    if (record == nullptr || kind < 0 || kind >= kKinds || record->value < 0 || record->value > 3) return "";
    const std::int32_t row = kShopOperateKinds[kind].texts[record->value];
    const char* text = row >= 0 ? GameTextSet().GetGameText(static_cast<std::uint32_t>(row)) : nullptr;
    return text != nullptr ? text : "";
}
