#pragma once
// The quantity window of the shops: a two-digit count edited digit by digit between
// its limits, shown with the total price. Decide answers the quantity, cancel -1,
// each through the owner's notify callback.
#include "game/ui/window/InfoPanels.h"
#include "game/ui/window/PartWindow.h"

#include <cstdint>

class CUIShopCountWnd : public CPartWindow {
public:
    void UpdateInput() override;
    void Setup() override { Reset(); }
    void UpdateMain() override;
    void DrawMain() override;

    void Reset();
    void SetParams(std::int32_t unitPrice, std::int32_t minimum, std::int32_t maximum, std::int32_t initial);
    void ClampQuantity();
    void StepDigit(bool up);
    // unitPrice x quantity, held to what the panel's number can show.
    std::int32_t TotalPrice() const;

    SCountPanel panel;
    float position[2] = {0.0f, 0.0f};
    std::int32_t quantity = 0;
    std::int32_t minQuantity = 0;
    std::int32_t maxQuantity = 99;
    std::int32_t unitPrice = 0;
    std::int32_t digit = 0; // 0 the ones digit, 1 the tens
    std::int32_t result = 0; // 0 undecided, the quantity, or -1 after a cancel
    std::uint32_t frameCounter = 0;
};
