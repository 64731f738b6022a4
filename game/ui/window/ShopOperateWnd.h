#pragma once
// The counters' small choice window: an operation window whose kind fixes its width,
// its rows, its entries and their texts. The chosen entry's index, or -1 for cancel,
// is its result.
#include "game/ui/UIPrimitives.h"

#include <cstdint>

class CUIShopOperateWnd : public CUIOperateWnd {
public:
    static constexpr std::int32_t kKinds = 14;

    using CUIOperateWnd::Setup;
    // Lays the window out for the kind with its bottom edge fixed from the anchor, and
    // adds the kind's entries; a kind outside the table adds none.
    void Setup(std::int32_t kind, float anchorX, float anchorY);
    const char* GetItemText(const MenuValueRecord* record) override;

    std::int32_t kind = -1;
};
