/*
 * Steps a selection through a row of tabs and counts down a highlight per tab. Add only appends,
 * so Clear has to run before a new set is filled in.
 */
#include "game/ui/menu/GoodsListTabs.h"

void CShopTabBar::Clear() {
    count = 0;
    selected = 0;
    for (std::uint32_t i = 0; i < kMaxTabs; ++i) {
        kinds[i] = kNoKind;
        values[i] = kNoKind;
        highlight[i] = 0;
    }
}

bool CShopTabBar::Add(std::int32_t kind, std::int32_t value) {
    if (count >= kMaxTabs) return false;
    kinds[count] = kind;
    values[count] = value;
    highlight[count] = 0;
    ++count;
    return true;
}

bool CShopTabBar::Update(std::uint32_t pressed, std::uint32_t repeating, std::uint32_t step) {
    // The countdown runs before the input, so a tab lit by this call keeps its full 10. With a
    // step of 3 it then reads 7, 4, 1 and 0.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int32_t left = highlight[i] - static_cast<std::int32_t>(step);
        highlight[i] = left > 0 ? left : 0;
    }
    if (count == 0) return false;
    const std::uint32_t before = selected;
    if ((pressed & kNextButton) != 0)
        selected = selected + 1 < count ? selected + 1 : 0;
    else if ((repeating & kNextButton) != 0 && selected + 1 < count)
        ++selected;
    else if ((pressed & kPreviousButton) != 0)
        selected = selected > 0 ? selected - 1 : count - 1;
    else if ((repeating & kPreviousButton) != 0 && selected > 0)
        --selected;
    // With a single tab a fresh press wraps onto itself and counts as no change.
    if (selected == before) return false;
    highlight[before] = kHighlightFrames;
    highlight[selected] = kHighlightFrames;
    return true;
}
