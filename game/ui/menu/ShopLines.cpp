/*
 * Fills a counter's text row by one of two routes chosen by language: the formatter with the
 * caller's arguments, or a copy of the row whose tags the text drawer expands in place from the
 * values.
 */
#include "game/ui/menu/ShopLines.h"

#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"

#include <cstring>

namespace {
constexpr std::uint32_t kGoodsSlot = 1, kPriceSlot = 2, kCountSlot = 3, kTotalSlot = 4, kCharacterSlot = 5;
constexpr std::uint32_t kNameWords = 4;
// A family's name, not a personal one.
constexpr std::int32_t kFamilyNameSource = 0;
} // namespace

void FormatShopLine(char* out, std::uint32_t size, const char* row, const ShopLineValues& values,
                    std::initializer_list<FormatArg> formatArgs) {
    if (out == nullptr || size == 0) return;
    if (row == nullptr) row = "";
    if (!IsLatinScriptLanguage()) {
        FormatGameText(out, size, row, formatArgs);
        return;
    }
    const std::size_t n = std::strlen(row);
    // Leaves room for the terminator: a row of 10 bytes with size 8 keeps 7.
    const std::size_t kept = n < size - 1 ? n : size - 1;
    std::memcpy(out, row, kept);
    out[kept] = '\0';
    CTextDrawer* drawer = CTextDrawer::Get();
    // Without a drawer the caller still gets the terminated row, its tags unexpanded.
    if (drawer == nullptr) return;
    TagParams params;
    params.Clear();
    SetTagParamItem(params, &values.goods, kGoodsSlot);
    params.counts[kPriceSlot] = values.price;
    params.counts[kCountSlot] = values.count;
    params.counts[kTotalSlot] = values.total;
    params.ids[kNameWords][kCharacterSlot] = static_cast<std::int16_t>(values.family);
    params.nameSources[kCharacterSlot] = kFamilyNameSource;
    // Every pass works on out itself, so size bounds the expanded text too; params must be filled
    // before the first.
    drawer->StripTags(out, size, &params);
    drawer->ResetTagState();
    drawer->CollectTagParams(out, size);
    drawer->ExpandTags(out, size, &params);
}
