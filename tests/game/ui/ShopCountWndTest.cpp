/*
 * Drives the shop's count window with simulated pad input and checks the quantity, the selected
 * digit, the sounds and the answer it gives. Press hands the buttons to pad 1, steps the pad
 * manager and lets the window read them; sounds come back through an observer into a list, and a
 * decide or cancel through the notify callback. SetParams starts each case with its price, limits
 * and first quantity. The last test needs no pad and checks the total price alone.
 */
#include "game/sound/SoundPlay.h"
#include "game/ui/window/ShopCountWnd.h"
#include "tests/source/system/PadFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Kept outside the fixture because the observer lambda captures nothing and so cannot reach a
// member. SetUp empties it for each test.
std::vector<std::uint32_t> g_countSounds;

class ShopCountWndTest : public PadManagerTest {
protected:
    void SetUp() override {
        PadManagerTest::SetUp();
        Plug(1);
        g_countSounds.clear();
        SetFixedSoundObserver([](std::uint32_t id) { g_countSounds.push_back(id); });
        window.Setup();
        window.SetInputFocus(true);
        window.SetNotify(this, [](void* c) { ++static_cast<ShopCountWndTest*>(c)->notified; });
    }
    // The observer goes first, so the closing step records nothing. The pad is then stepped with
    // no buttons, so that none stays held.
    void TearDown() override {
        SetFixedSoundObserver(nullptr);
        plat::InputPadChanged(1, Pad());
        Step();
        PadManagerTest::TearDown();
    }
    // One update with the pad's buttons as given (held from the last update or fresh).
    void Press(std::uint16_t buttons) {
        // The order matters: the window reads what the step made of the new pad state. Repeating
        // the same buttons makes a hold, so a fresh press needs a Release before it.
        plat::InputPadChanged(1, Pad(buttons));
        Step();
        window.UpdateInput();
    }
    void Release() { Press(0); }

    CUIShopCountWnd window;
    int notified = 0;
};

TEST_F(ShopCountWndTest, TheDigitEditsOfTheShopCount) {
    struct Case {
        const char* name;
        std::int32_t min, max, initial, digit;
        std::uint16_t button;
        int holdUpdates; // 1: a fresh press
        std::int32_t quantity, digitAfter;
    };
    // A fresh press wraps while a hold stops at the limit: down from 1 gives 9, but held from 5 it
    // ends at 1. The limits apply after the wrap, so up from 9 gives 0 and is then raised to the
    // minimum 1.
    const Case cases[] = {
        {"down on a ones digit of 1 gives 9", 1, 20, 1, 0, plat::kPadDown, 1, 9, 0},
        {"holding down from 5 stops at the minimum", 1, 20, 5, 0, plat::kPadDown, 80, 1, 0},
        {"up from 9 wraps to 0, held to the minimum", 1, 20, 9, 0, plat::kPadUp, 1, 1, 0},
        {"up on the tens from 15 is 25, held to 20", 0, 20, 15, 1, plat::kPadUp, 1, 20, 1},
        {"down on the tens wraps to the top tens", 0, 99, 5, 1, plat::kPadDown, 1, 95, 1},
        {"holding up on the tens stops at the top tens", 0, 45, 5, 1, plat::kPadUp, 80, 45, 1},
        {"the ones wrap within 0..max when max is below 10", 0, 6, 6, 0, plat::kPadUp, 1, 0, 0},
        {"left on the tens gives the maximum", 3, 20, 5, 1, plat::kPadLeft, 1, 20, 1},
        {"right on the ones gives the minimum", 3, 20, 15, 0, plat::kPadRight, 1, 3, 0},
        {"right on the tens selects the ones", 0, 99, 15, 1, plat::kPadRight, 1, 15, 0},
        {"left on the ones selects the tens", 0, 99, 15, 0, plat::kPadLeft, 1, 15, 1},
    };
    for (const Case& c : cases) {
        window.SetParams(10, c.min, c.max, c.initial);
        window.digit = c.digit;
        g_countSounds.clear();
        for (int i = 0; i < c.holdUpdates; ++i) Press(c.button);
        EXPECT_EQ(window.quantity, c.quantity) << c.name;
        EXPECT_EQ(window.digit, c.digitAfter) << c.name;
        // A sound is due exactly when the quantity or the digit moved. Every row above moves one
        // of them, so each expects at least one sound, and only id 0.
        const bool changed = c.quantity != c.initial || c.digitAfter != c.digit;
        EXPECT_EQ(!g_countSounds.empty(), changed) << c.name;
        for (std::uint32_t id : g_countSounds) EXPECT_EQ(id, 0u) << c.name;
        // Without this the next row's first press could count as a continued hold.
        Release();
        EXPECT_EQ(notified, 0) << "edits notify nobody: " << c.name;
    }
}

TEST_F(ShopCountWndTest, DecideAnswersTheQuantityAndCancelMinusOne) {
    // The fixture's pad setting makes B the decide button and A the cancel button.
    window.SetParams(250, 0, 99, 7);
    Press(plat::kPadB);
    EXPECT_EQ(window.result, 7);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(g_countSounds, std::vector<std::uint32_t>{1});
    Release();
    g_countSounds.clear();
    Press(plat::kPadA);
    // Cancel answers -1 because 0 is a valid quantity here.
    EXPECT_EQ(window.result, -1);
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(g_countSounds, std::vector<std::uint32_t>{4});
    Release();
    // Without the focus nothing is read.
    window.SetInputFocus(false);
    window.SetParams(250, 0, 99, 7);
    Press(plat::kPadB);
    // A 7 would mean the press was read; 0 also shows that the earlier -1 is gone.
    EXPECT_EQ(window.result, 0);
    // Limits outside 0..99 are clamped; a minimum above the maximum leaves the maximum.
    window.SetParams(1, -5, 300, 150);
    EXPECT_EQ(window.minQuantity, 0);
    EXPECT_EQ(window.maxQuantity, 99);
    EXPECT_EQ(window.quantity, 99);
    window.SetParams(1, 50, 20, 0);
    EXPECT_EQ(window.quantity, 20);
}

TEST_F(ShopCountWndTest, RandomPressesAndHoldsStayWithinTheLimits) {
    const std::uint16_t buttons[] = {0, plat::kPadUp, plat::kPadDown, plat::kPadLeft, plat::kPadRight};
    // The fixed seed makes every run press the same buttons, so a failure can be repeated from the
    // step and frame it prints.
    std::uint32_t seed = 12345;
    struct Limits {
        std::int32_t min, max;
    };
    for (const std::uint32_t step : {1u, 2u, 3u}) {
        SetFrameStep(step);
        // 5..5 and 0..0 leave no room to move, and 0..9 has no tens to select from.
        for (const Limits l : {Limits{0, 99}, Limits{1, 20}, Limits{5, 5}, Limits{0, 0}, Limits{12, 37}, Limits{0, 9}}) {
            window.SetParams(3, l.min, l.max, l.min);
            std::uint16_t held = 0;
            for (int f = 0; f < 600; ++f) {
                seed = seed * 1103515245u + 12345u;
                // The choices use the higher bits, since the low bits of such a generator repeat
                // after a few steps. One update in four picks anew, which gives holds of varied
                // length.
                if ((seed >> 16) % 4 == 0) held = buttons[(seed >> 20) % 5]; // else keep holding
                Press(held);
                ASSERT_GE(window.quantity, l.min) << step << " " << f;
                ASSERT_LE(window.quantity, l.max) << step << " " << f;
                ASSERT_TRUE(window.digit == 0 || window.digit == 1);
            }
            Release();
        }
    }
    // The frame step is global, so it is put back to 1.
    SetFrameStep(1);
    EXPECT_EQ(notified, 0);
}

} // namespace

namespace {

// 21,691,755 x 99 is 2,147,483,745, which is 98 above the 32-bit maximum, so the total stops at
// 2,147,483,647. A negative price is held at the lowest value in the same way.
TEST(ShopCountTotalTest, TheTotalIsFiguredIn64BitsAndHeldToThePanelsNumber) {
    struct Case {
        std::int32_t price, quantity, total;
    } const cases[] = {
        {250, 7, 1750},
        {21691754, 99, 2147483646},   // 99 x 21,691,754 just fits
        {21691755, 99, 2147483647},   // one more would wrap in 32 bits
        {2147483647, 99, 2147483647},
        {-2147483647 - 1, 99, -2147483647 - 1},
        {2147483647, 0, 0},
    };
    CUIShopCountWnd window;
    window.Reset();
    for (const Case& c : cases) {
        window.SetParams(c.price, 0, 99, c.quantity);
        EXPECT_EQ(window.TotalPrice(), c.total) << c.price << " x " << c.quantity;
    }
}

} // namespace
