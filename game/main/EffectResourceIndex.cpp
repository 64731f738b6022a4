/*
 * Converts between category-and-number pairs and flat indices through one ascending table of
 * category bases.
 */
#include "game/main/EffectResourceIndex.h"

namespace {

constexpr std::int32_t kCategoryBase[6] = {0, 780, 1660, 1940, 2420, 2610};

} // namespace

std::uint32_t ToEffectResourceIndex(std::uint32_t category, std::uint32_t number) {
    if (category > 5) return kEffectResourceNone;
    // Category 5 with number 250 gives 2610 + 250 = 2860, one past the last index, so none.
    const std::uint64_t index = static_cast<std::uint64_t>(kCategoryBase[category]) + number;
    return index < kEffectResourceCount ? static_cast<std::uint32_t>(index) : kEffectResourceNone;
}

std::uint32_t EffectResourceCategory(std::uint32_t index) {
    if (index >= kEffectResourceCount) return kEffectResourceNone;
    std::uint32_t category = 0;
    for (std::uint32_t c = 1; c < 6; ++c) {
        // Bases ascend, so the last match wins: 1700 gives category 2.
        if (static_cast<std::uint32_t>(kCategoryBase[c]) <= index) category = c;
    }
    return category;
}
