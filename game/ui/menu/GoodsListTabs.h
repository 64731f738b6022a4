#pragma once
// The tab bar above the camp's goods list: up to sixteen tabs, each a kind and a value,
// stepped with the shoulder buttons; a change lights the old and the new tab briefly.
#include <cstdint>

class CShopTabBar {
public:
    static constexpr std::uint32_t kMaxTabs = 16;
    static constexpr std::int32_t kAll = 0x7FFFFFFF;
    static constexpr std::int32_t kHighlightFrames = 10;
    enum Kind : std::int32_t { kNoKind = -1, kWeaponCategory = 0, kGuardTab = 1, kGoodsKind = 4 };
    static constexpr std::uint32_t kNextButton = 0x80000;
    static constexpr std::uint32_t kPreviousButton = 0x40000;

    void Clear();
    // False when the bar is full.
    bool Add(std::int32_t kind, std::int32_t value);
    // One frame of input: pressed and repeating game buttons of pad 0 and the frame
    // step. A fresh press wraps around the ends, a repeat stops at them. True when the
    // selected tab changed.
    bool Update(std::uint32_t pressed, std::uint32_t repeating, std::uint32_t step);
    std::int32_t SelectedKind() const { return selected < count ? kinds[selected] : kNoKind; }
    std::int32_t SelectedValue() const { return selected < count ? values[selected] : kNoKind; }

    std::uint32_t count = 0;
    std::int32_t kinds[kMaxTabs] = {};
    std::int32_t values[kMaxTabs] = {};
    std::int32_t highlight[kMaxTabs] = {};
    std::uint32_t selected = 0;
};
