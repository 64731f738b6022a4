/*
 * Lets the player edit a two-digit quantity and reports the outcome through a callback. While the
 * window has the focus, UpdateInput takes decide first, then cancel, then one pad direction, and
 * clamps the quantity after the edit. StepDigit may therefore leave a value outside the limits for
 * a moment. DrawMain hands the current quantity, digit and total to the panel and queues it.
 */
#include "game/ui/window/ShopCountWnd.h"

#include "game/sound/SoundPlay.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint32_t kPadUp = 0x10u, kPadRight = 0x20u, kPadDown = 0x40u, kPadLeft = 0x80u;

} // namespace

// Setup calls this, so SetParams must come after Initialize or its values are lost.
void CUIShopCountWnd::Reset() {
    position[0] = 0.0f;
    position[1] = 0.0f;
    quantity = 0;
    minQuantity = 0;
    maxQuantity = 99;
    unitPrice = 0;
    digit = 0;
    result = 0;
    frameCounter = 0;
}

void CUIShopCountWnd::SetParams(std::int32_t price, std::int32_t minimum, std::int32_t maximum, std::int32_t initial) {
    unitPrice = price;
    result = 0;
    digit = 0;
    minQuantity = std::clamp(minimum, 0, 99);
    maxQuantity = std::clamp(maximum, 0, 99);
    // Written with min and max because std::clamp is undefined when the lower limit exceeds the
    // upper one. Here the maximum wins in that case.
    quantity = std::min(std::max(initial, minQuantity), maxQuantity);
}

void CUIShopCountWnd::ClampQuantity() { quantity = std::min(std::max(quantity, minQuantity), maxQuantity); }

void CUIShopCountWnd::StepDigit(bool up) {
    const std::uint32_t button = up ? kPadUp : kPadDown;
    const bool fresh = IsPadPressed(button);
    const std::int32_t delta = up ? 1 : -1;
    if (digit == 0) {
        const std::int32_t tens = quantity / 10;
        std::int32_t ones = quantity % 10;
        // A fresh press down on 1 goes to 9 instead of 0; ClampQuantity then lowers it if the
        // maximum is smaller.
        if (!up && fresh && ones == 1 && quantity < 10) {
            quantity = 9 + 10 * tens;
            return;
        }
        if (fresh) {
            // The ones digit wraps within 0..min(max, 9).
            const std::int32_t n = std::min(maxQuantity, 9) % 10 + 1;
            // Adding n keeps the remainder from going negative. With a maximum of 5, n is 6, so
            // down from 0 gives 5 and up from 5 gives 0, with no carry into the tens.
            ones = ((ones + delta) % n + n) % n;
        } else {
            // A held button stops at the end of the range instead of wrapping.
            ones = std::clamp(ones + delta, 0, 9);
        }
        quantity = 10 * tens + ones;
    } else {
        const std::int32_t oldTens = quantity / 10;
        std::int32_t tens = oldTens;
        if (fresh) {
            const std::int32_t n = maxQuantity / 10 + 1;
            tens = ((tens + delta) % n + n) % n;
        } else {
            tens = std::clamp(tens + delta, 0, maxQuantity / 10);
        }
        // Swaps the tens and keeps the ones. With a maximum of 45, 39 becomes 49 here and 45 after
        // the clamp.
        quantity = quantity - 10 * oldTens + 10 * tens;
    }
}

void CUIShopCountWnd::UpdateInput() {
    if (!HasInputFocus()) return;
    if (IsDecideTriggered()) {
        // Stored before the callback runs, so the owner can read it there.
        result = quantity;
        PlayDecideSE();
        if (notifyCallback != nullptr) notifyCallback(notifyContext);
        return;
    }
    if (IsCancelTriggered()) {
        result = -1;
        PlayCursorSE();
        if (notifyCallback != nullptr) notifyCallback(notifyContext);
        return;
    }
    const std::int32_t oldQuantity = quantity;
    const std::int32_t oldDigit = digit;
    if (IsPadRepeated(kPadUp)) {
        StepDigit(true);
    } else if (IsPadRepeated(kPadDown)) {
        StepDigit(false);
    } else if (IsPadRepeated(kPadRight)) {
        if (digit == 1) {
            digit = 0;
        } else {
            // Right on the ones digit asks for the lowest quantity and left on the tens for the
            // highest; the clamp turns 0 and 99 into the real limits.
            quantity = 0;
        }
    } else if (IsPadRepeated(kPadLeft)) {
        if (digit == 0) {
            digit = 1;
        } else {
            quantity = 99;
        }
    }
    ClampQuantity();
    // Compared after the clamp, so an edit that is clamped straight back makes no sound.
    if (quantity != oldQuantity || digit != oldDigit) PlaySystemSE0();
}

std::int32_t CUIShopCountWnd::TotalPrice() const {
    // A large unit price times 99 would not fit the panel's number.
    const std::int64_t total = static_cast<std::int64_t>(unitPrice) * quantity;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(total, INT32_MIN, INT32_MAX));
}

void CUIShopCountWnd::UpdateMain() { frameCounter += GetFrameStep(); }

void CUIShopCountWnd::DrawMain() {
    if (state == kClosed || state == kNotSetUp) return;
    SetupCountPanel(panel, position, quantity, TotalPrice(), digit, frameCounter);
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(panel);
}
