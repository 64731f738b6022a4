// The drawing helpers over the generated game text: positions, clamps, hidden parts
// and colours of the number displays, indicators and shared panels.
#include "game/data/GameTextSet.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UiArithmetic.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/InfoPanels.h"
#include "game/ui/window/NumberDisplays.h"
#include "source/system/Settings.h"
#include "tests/game/ui/PrimFixture.h"
#include "tests/game/ui/GeneratedTextFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace drawhelperstest {

TextureHandle FakeFont() { return reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)); }

bool Shown(const CPrim& p) { return !p.IsHidden(); }

// Pass the full length of the array: the count then also catches sprites left visible by an
// earlier, longer text.
std::uint32_t CountShown(const CPrimSprt* sprites, std::uint32_t n) {
    std::uint32_t shown = 0;
    for (std::uint32_t i = 0; i < n; ++i) shown += Shown(sprites[i]) ? 1 : 0;
    return shown;
}

// The digit strip's cell d: its left texel.
float DigitCellU(std::int32_t d) {
    // The cells lie 36 texels apart, and dividing by the sheet's width gives the u that a sprite
    // stores. Digits take cells 0 to 9; cell 12 is the percent sign.
    const SpriteDef& strip = GetCommonSpriteDef(72);
    return (strip.x + 36.0f * static_cast<float>(d)) / strip.sheetWidth;
}

class DrawHelpersTest : public PrimFixture {
protected:
    void SetUp() override {
        PrimFixture::SetUp();
        const SGeneratedTextOnce& text = GeneratedTextOnce();
        ASSERT_TRUE(text.written) << text.sink.Error();
        // The open archive is closed before its content is replaced by the generated text, and the
        // language is loaded after it is opened again.
        CloseDataArchive();
        WriteArchive(text.sink.Archive());
        ASSERT_TRUE(OpenDataArchive());
        UseLanguage(kLanguageEnglish);
    }
    void TearDown() override {
        CTextDrawer::Destroy();
        GameTextSet().Unload();
        // The pulse is a global setting that the row frame test switches off, so it is put back
        // for whichever test runs next.
        SetRowHighlightPulse(true);
        PrimFixture::TearDown();
    }
};

// Cursors step round their count; an empty list's count leaves the value alone.
TEST(WrapTest, ForwardAndBackRoundTheCount) {
    // Columns are value, step, count and the two results. From 5 by 3 in 6, forward is 8 - 6 = 2
    // and back is 5 - 3 = 2. A value of -1 is accepted too: one back gives -2, which wraps to 2 in
    // 4.
    struct Case {
        std::int32_t a, d, m, forward, back;
    } cases[] = {
        {0, 1, 12, 1, 11}, {11, 1, 12, 0, 10}, {5, 3, 6, 2, 2}, {-1, 1, 4, 0, 2}, {3, 1, 0, 3, 3}, {3, 1, -2, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " by " << c.d << " in " << c.m);
        EXPECT_EQ(Ui::WrapForward(c.a, c.d, c.m), c.forward);
        EXPECT_EQ(Ui::WrapBack(c.a, c.d, c.m), c.back);
    }
}

TEST_F(DrawHelpersTest, AmountBoxesClampAndEndTheirNumberAtTheUnit) {
    // Gold is held between 0 and six digits, medals to three: -5 shows a single digit, 1000000
    // shows six and 5000 shows three.
    struct Case {
        bool gold;
        std::int32_t amount;
        std::uint32_t digits;
    } cases[] = {
        {true, -5, 1}, {true, 123, 3}, {true, 1000000, 6}, {false, 5000, 3}, {false, 7, 1},
    };
    const float pos[2] = {100, 200};
    for (const Case& c : cases) {
        static SAmountBox box;
        // The box is static and keeps its sprites between cases, so it is reset before each one.
        box = SAmountBox{};
        if (c.gold) SetupGoldBox(box, pos, c.amount);
        else SetupMedalBox(box, pos, c.amount);
        EXPECT_EQ(CountShown(box.amount, 21), c.digits) << c.amount;
        // Digits fill the array from the left, so the last one shown has index digits - 1.
        const CPrimSprt& last = box.amount[c.digits - 1];
        // The number is right-aligned against the unit at 100 + 268 = 368. The extra 0.01 allows
        // for float rounding, and the lower bound shows that the last digit really reaches up to
        // the unit.
        EXPECT_LE(last.rect[2], 368.01f) << c.amount;
        EXPECT_GT(last.rect[2], 348.0f) << c.amount;
        EXPECT_FLOAT_EQ(last.rect[1], 228.0f);
        // The unit: one glyph from x + 268, its bottom on the number's.
        EXPECT_TRUE(Shown(box.unit[0]));
        EXPECT_FLOAT_EQ(box.unit[0].rect[0], 368.0f);
        EXPECT_FLOAT_EQ(box.unit[0].rect[1], 236.0f);
        EXPECT_FALSE(Shown(box.unit[1]));
        EXPECT_FLOAT_EQ(box.bar.rect[1], 216.0f);
        EXPECT_FLOAT_EQ(box.bar.rect[2], 452.0f);
        EXPECT_FLOAT_EQ(box.icon.rect[0], 108.0f);
    }
}

TEST_F(DrawHelpersTest, DigitSpritesKeepTheLowDigitsAndAlignInTheirSlots) {
    static CPrimSprt digits[10];
    const float pos[2] = {10, 20};
    // In order: glyph size, distance between slots, text colour, UI colour and whether the digits
    // are packed to the left.
    SDigitStyle style{{36, 40}, 30, 14, 4, false};
    // Nine digits, eight slots at most: the highest is left out.
    EXPECT_EQ(DrawDigitSprites(digits, 10, 123456789, pos, style), 8u);
    // 23456789 remains, so the first sprite takes the 2 and the eighth the 9.
    EXPECT_FLOAT_EQ(digits[0].uv[0], DigitCellU(2));
    EXPECT_FLOAT_EQ(digits[7].uv[0], DigitCellU(9));
    EXPECT_FLOAT_EQ(digits[0].rect[0], 10 + 2 * 30) << "right-aligned in ten slots";
    EXPECT_FALSE(Shown(digits[8]));
    EXPECT_TRUE(digits[0].color == GetTextColor(14));

    // Text colour 57 gives way to the UI colour, and UI colour 88 on top of that leaves plain
    // white. Two digits in five slots start three slots in, at 10 + 90, unless they are packed
    // left.
    struct Case {
        std::uint32_t text, ui;
        bool packLeft;
        float firstX;
        Rgba8 colour;
    } cases[] = {
        {57, 4, false, 10 + 3 * 30, GetUIColor(4)},
        {57, 88, true, 10, Rgba8{255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        style.textColour = c.text;
        style.uiColour = c.ui;
        style.packLeft = c.packLeft;
        EXPECT_EQ(DrawDigitSprites(digits, 5, 42, pos, style), 2u);
        EXPECT_FLOAT_EQ(digits[0].rect[0], c.firstX);
        EXPECT_FLOAT_EQ(digits[1].rect[0], c.firstX + 30);
        EXPECT_FLOAT_EQ(digits[0].uv[0], DigitCellU(4));
        EXPECT_TRUE(digits[1].color == c.colour);
        // The first call left eight sprites visible, so the unused slots must be hidden again and
        // not merely skipped.
        EXPECT_EQ(CountShown(digits, 5), 2u);
    }
    EXPECT_EQ(DrawDigitSprites(digits, 3, -12, pos, style), 1u) << "a negative value shows 0";
    EXPECT_FLOAT_EQ(digits[0].uv[0], DigitCellU(0));
}

TEST_F(DrawHelpersTest, CollectionRatePlacesItsDigitsFromTheRight) {
    static SCollectionRate rate;
    const float pos[2] = {0, 0};
    SetupCollectionRate(rate, pos, 2, 7, false);
    EXPECT_EQ(CountShown(rate.digits, 3), 1u);
    // The units stand at 60, the tens at 40 and the hundreds at 20. The array starts with the
    // highest digit shown, so for 7 entry 0 is the units digit, while for 100 it is the hundreds.
    EXPECT_FLOAT_EQ(rate.digits[0].rect[0], 60);
    EXPECT_FLOAT_EQ(rate.digits[0].rect[1], 114);
    EXPECT_FLOAT_EQ(rate.digits[0].uv[0], DigitCellU(7));
    EXPECT_TRUE(rate.digits[0].color == (Rgba8{255, 255, 255, 255}));
    EXPECT_FALSE(Shown(rate.glow));
    EXPECT_EQ(rate.icon.PixelShader(), 9u);
    EXPECT_FLOAT_EQ(rate.percent.rect[0], 84);
    EXPECT_FLOAT_EQ(rate.percent.uv[0], DigitCellU(12));

    SetupCollectionRate(rate, pos, 9, 250, true); // clamped to 100; category 9 takes 251's icon
    // An ASSERT, because the loop below reads all three digits.
    ASSERT_EQ(CountShown(rate.digits, 3), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(rate.digits[i].rect[0], 20.0f + 20.0f * i);
        EXPECT_TRUE(rate.digits[i].color == GetUIColor(4));
    }
    EXPECT_FLOAT_EQ(rate.digits[0].uv[0], DigitCellU(1));
    EXPECT_TRUE(Shown(rate.glow));
    EXPECT_EQ(rate.glow.BlendMode(), 1u);
    EXPECT_EQ(rate.icon.PixelShader(), 10u);
    const SpriteDef& icon = GetCommonSpriteDef(251);
    EXPECT_FLOAT_EQ(rate.icon.rect[2] - rate.icon.rect[0], icon.w);
}

// Turns ASCII digits into full-width ones, U+FF10 to U+FF19, three UTF-8 bytes each: '7' becomes
// EF BC 97. The input must hold digits only, as the last byte is computed from the distance to
// '0'.
std::string Wide(const char* digits) {
    std::string out;
    for (const char* d = digits; *d; ++d) {
        out += "\xEF\xBC";
        out += static_cast<char>(0x90 + (*d - '0'));
    }
    return out;
}

TEST_F(DrawHelpersTest, BonusValuesCarryTheirSignAndTenths) {
    // isAmount picks which of the two numbers is read. Percentages above 0 and below 100 carry a
    // plus, while 0 and those from 100 up have no sign; an amount of 0 does get one. Further
    // decimals are cut, 3.25 to 3.2. The lowest int has no positive counterpart in 32 bits, so its
    // digits need a wider or unsigned type.
    struct Case {
        std::int32_t amount;
        float percent;
        bool isAmount;
        std::string text;
    } cases[] = {
        {0, 100.0f, false, Wide("100") + "." + Wide("0") + "%"},
        {0, 12.5f, false, "+" + Wide("12") + "." + Wide("5") + "%"},
        {0, -3.25f, false, "-" + Wide("3") + "." + Wide("2") + "%"},
        {0, 0.0f, false, Wide("0") + "." + Wide("0") + "%"},
        {0, 250.0f, false, Wide("250") + "." + Wide("0") + "%"},
        {0, 0.0f, true, "+" + Wide("0")},
        {-7, 0.0f, true, "-" + Wide("7")},
        {-2147483647 - 1, 0.0f, true, "-" + Wide("2147483648")},
        {0, std::nanf(""), false, Wide("0") + "." + Wide("0") + "%"},
        {0, 1.0e30f, false, Wide("999999") + "." + Wide("0") + "%"},
    };
    for (const Case& c : cases) {
        // The longest case just fits: a sign, ten digits of three bytes and the terminator make
        // 32.
        char out[32];
        FormatBonusValue(out, c.amount, c.percent, c.isAmount);
        EXPECT_EQ(std::string(out), c.text) << c.percent << " " << c.amount;
    }
    // Korean lines keep plain digits.
    UseLanguage(kLanguageKorean);
    char out[32];
    FormatBonusValue(out, 0, 12.5f, false);
    // The sign, the point and the percent sign are rows of the loaded language, so they are read
    // after the switch to Korean.
    const std::string sign = GameTextSet().GetGameText(2872), point = GameTextSet().GetGameText(2898);
    EXPECT_EQ(std::string(out), sign + "12" + point + "5" + GameTextSet().GetGameText(2830));
}

TEST_F(DrawHelpersTest, BonusLinesDrawNameAndValueOrStayEmpty) {
    static SBonusLine line;
    const float pos[2] = {0, 0};
    // An id of -1 means no bonus: the two boxes stay and no glyph is drawn.
    SetupBonusLine(line, pos, -1, 0, 0.0f, true);
    EXPECT_TRUE(Shown(line.boxes[0]));
    EXPECT_TRUE(Shown(line.boxes[1]));
    EXPECT_FLOAT_EQ(line.boxes[1].rect[0], 424);
    EXPECT_FLOAT_EQ(line.boxes[1].rect[2], 634);
    EXPECT_EQ(CountShown(line.name, 135), 0u);
    EXPECT_EQ(CountShown(line.value, 72), 0u);

    SetupBonusLine(line, pos, 3, 15, 0.0f, true); // "+15": the sign and two digits
    ASSERT_EQ(CountShown(line.value, 72), 3u);
    // The count is asserted first because entry 2 is the last glyph, whose right edge must not
    // pass 561.
    EXPECT_LE(line.value[2].rect[2], 561.01f);
    EXPECT_FLOAT_EQ(line.value[0].rect[1], 14);
}

TEST_F(DrawHelpersTest, SliderTicksKnobAndEqualBounds) {
    static SSlider slider;
    const float pos[2] = {100, 300};
    // The width of 216 leaves 200 for the ticks, and 0 to 10 makes eleven of them, both ends
    // included.
    SetupSlider(slider, pos, 216, 0, 10, 4, false); // spacing trunc(200 / 10) = 20
    EXPECT_EQ(CountShown(slider.ticks, SSlider::kTicks), 11u);
    // The fourth tick lies at 100 + 3 x 20 = 160, and its top is 28 above the given position.
    EXPECT_FLOAT_EQ(slider.ticks[3].rect[0], 160);
    EXPECT_FLOAT_EQ(slider.ticks[3].rect[1], 272);
    // Tick 4 stands for the current value and alone gets the outline and the other colour; its
    // neighbour shows the difference.
    EXPECT_EQ(slider.ticks[4].OutlineMode(), 2u);
    EXPECT_TRUE(slider.ticks[4].color == GetTextColor(21));
    EXPECT_EQ(slider.ticks[3].OutlineMode(), 0u);
    // The knob starts 8 left of the first tick and moves with the value: 92 + 4 x 20 = 172.
    EXPECT_FLOAT_EQ(slider.knob.rect[0], 100 - 8 + 80);
    EXPECT_FLOAT_EQ(slider.knob.rect[1], 288);
    const SpriteDef& row = GetCommonSpriteDef(143);
    // The sprite row is cut into eleven equal cells, one for each tick.
    EXPECT_FLOAT_EQ(slider.ticks[3].uv[0], (row.x + row.w / 11.0f * 3) / row.sheetWidth);

    SetupSlider(slider, pos, 216, 0, 20, 0, true);
    EXPECT_EQ(CountShown(slider.ticks, SSlider::kTicks), 11u) << "at most 11 ticks";
    const SpriteDef& knob = GetCommonSpriteDef(39);
    EXPECT_FLOAT_EQ(slider.knob.rect[2] - slider.knob.rect[0], knob.w);

    // Equal bounds make a range of 0, which must not be divided by. One tick remains, and the knob
    // rests at its start, 100 - 8.
    SetupSlider(slider, pos, 216, 5, 5, 5, false);
    EXPECT_EQ(CountShown(slider.ticks, SSlider::kTicks), 1u);
    EXPECT_FLOAT_EQ(slider.knob.rect[0], 92);
}

TEST_F(DrawHelpersTest, RowFramesPulseTheCursorAndIgnoreOtherStyles) {
    static SRowFrames frames;
    frames = SRowFrames{};
    const float pos[2] = {50, 60}, size[2] = {400, 48};
    // The flags are taken first, so a style that is not drawn can be shown to change nothing,
    // rather than to hide the parts.
    const std::uint32_t before[3] = {frames.frame.Flags(), frames.highlight.Flags(), frames.mark.Flags()};
    SetupRowFrames(frames, 2, pos, size, true, true, 15, false);
    EXPECT_EQ(frames.frame.Flags(), before[0]);
    EXPECT_EQ(frames.highlight.Flags(), before[1]);
    EXPECT_EQ(frames.mark.Flags(), before[2]);

    // With the pulse off the highlight holds a steady 128. An inactive row dims its frame and mark
    // to 96 and drops the highlight. Without the cursor neither frame nor highlight is shown.
    // Alphas of hidden parts are not compared, so their 0 is a filler.
    struct Case {
        bool cursor, marked, inactive, pulse;
        std::int32_t timer;
        bool frameShown, highlightShown;
        std::uint8_t frameAlpha, highlightAlpha;
    } cases[] = {
        {true, false, false, true, 15, true, true, 255, 63},  // q 15: 0.495 x 128
        {true, false, false, true, 45, true, true, 255, 63},  // folded: 60 - 45
        {true, false, false, true, 0, true, true, 255, 0},
        {true, false, false, false, 15, true, true, 255, 128},
        {true, true, true, true, 15, true, false, 96, 0},
        {false, true, false, true, 15, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SetRowHighlightPulse(c.pulse);
        // The same frames serve all cases in turn, so a part shown by one case must be hidden by
        // the next that lacks it.
        SetupRowFrames(frames, 0, pos, size, c.cursor, c.marked, c.timer, c.inactive);
        EXPECT_EQ(Shown(frames.frame), c.frameShown) << c.timer;
        EXPECT_EQ(Shown(frames.highlight), c.highlightShown) << c.timer;
        if (c.frameShown) {
            EXPECT_EQ(frames.frame.color.a, c.frameAlpha);
        }
        if (c.highlightShown) {
            EXPECT_EQ(frames.highlight.color.a, c.highlightAlpha) << c.timer;
            EXPECT_EQ(frames.highlight.BlendMode(), 1u);
            // The highlight spans the full row, 50 + 400; the mark sits 8 in from the left.
            EXPECT_FLOAT_EQ(frames.highlight.rect[2], 450);
        }
        EXPECT_EQ(Shown(frames.mark), c.marked);
        if (c.marked) {
            EXPECT_FLOAT_EQ(frames.mark.rect[0], 58);
            EXPECT_EQ(frames.mark.color.a, c.inactive ? 96 : 255);
        }
    }
}

TEST_F(DrawHelpersTest, BadgeGlowIconRowAndStoneIcons) {
    static CPrimSprt badge[2];
    const float pos[2] = {10, 10};
    SetupNewBadge(badge, pos, 75); // 75 mod 60 = 15: 0.495 x 255
    EXPECT_TRUE(Shown(badge[0]) && Shown(badge[1]));
    EXPECT_EQ(badge[1].BlendMode(), 1u);
    // 0.495 x 255 is 126.2, cut to 126. The second sprite is the pulsing one and has its own blend
    // mode; the first is drawn normally.
    EXPECT_EQ(badge[1].color.a, 126);
    EXPECT_EQ(badge[0].BlendMode(), 0u);

    static CPrimSprt icons[kIconRowIcons];
    // Of three icons, entry 1 is the current one: 40 wide instead of 32 and in its own colour.
    // Entries 0 and 2 are 64 apart, two steps of 32.
    SetupIconRow(icons, pos, 1, 3);
    EXPECT_EQ(CountShown(icons, kIconRowIcons), 3u);
    EXPECT_FLOAT_EQ(icons[0].rect[0], 30);
    EXPECT_FLOAT_EQ(icons[0].rect[2] - icons[0].rect[0], 32);
    EXPECT_TRUE(icons[0].color == GetUIColor(55));
    EXPECT_FLOAT_EQ(icons[1].rect[2] - icons[1].rect[0], 40);
    EXPECT_TRUE(icons[1].color == GetUIColor(54));
    EXPECT_FLOAT_EQ(icons[2].rect[0], 94);

    // Pairs of stone kind and sheet entry. 4 and 9 share the entry of 0, while 10 and -1 fall
    // outside and get entry 33. Comparing addresses demands the sheet's own entry, not an equal
    // copy.
    const std::int32_t expected[][2] = {{0, 36}, {1, 34}, {2, 35}, {3, 37}, {4, 36}, {9, 36}, {10, 33}, {-1, 33}};
    for (const auto& e : expected) EXPECT_EQ(&GetRecoverStoneIconDef(e[0]), &GetCommonSpriteDef(e[1])) << e[0];
}

TEST_F(DrawHelpersTest, FadedBarFadesItsEndsAndHidesWhenEmpty) {
    static CPrimStretch25 box;
    const float pos[2] = {0, 0}, empty[2] = {0, 56}, size[2] = {400, 56};
    // A width of 0 hides the bar even though fades were asked for. The next call uses the same box
    // and must show it again.
    SetFadedBar(box, pos, empty, 144, 6, 1.0f, 24, 24);
    EXPECT_FALSE(Shown(box));
    SetFadedBar(box, pos, size, 144, 6, 1.0f, 0, 0);
    ASSERT_TRUE(Shown(box));
    for (const auto& corner : box.cornerAlpha) {
        for (std::uint8_t a : corner) EXPECT_EQ(a, 255);
    }
    const NineSliceStyle& style = GetNineSliceStyle(6);
    // Each fade is 40 longer than the style's end piece, so it has to reach into the middle of the
    // bar.
    SetFadedBar(box, pos, size, 144, 6, 1.0f, style.left + 40, style.right + 40);
    EXPECT_GT(box.columns[1], 0.0f) << "the fade takes middle columns";
    // The five columns add up to the style's own width. If the two fade columns need more than the
    // centre offers, the middle is widened to leave 1 for the column between them.
    EXPECT_FLOAT_EQ(box.columns[0] + box.columns[1] + box.columns[2] + box.columns[3] + box.columns[4],
                    style.left + std::max(style.center, box.columns[1] + box.columns[3] + 1) + style.right);
    // Cells are numbered row by row, five to a row, so 10 to 14 are the middle row from left to
    // right.
    EXPECT_EQ(box.cornerAlpha[10][0], 0) << "transparent at the very left";
    EXPECT_EQ(box.cornerAlpha[14][3], 0) << "and at the very right";
    EXPECT_EQ(box.cornerAlpha[12][0], 255);
    // Neighbouring cells share an edge, and unequal alphas there would show as a seam in the fade.
    EXPECT_EQ(box.cornerAlpha[10][1], box.cornerAlpha[11][0]);
    EXPECT_FLOAT_EQ(box.rect[2], 400);
}

TEST_F(DrawHelpersTest, LoadingBarMasksTheFillAndAnimates) {
    static SLoadingBar bar;
    const float pos[2] = {100, 800};
    // The arguments after the position are the progress and the time in seconds; 45 / 60 is frame
    // 45 of a sweep of 60.
    SetupLoadingBar(bar, pos, 0.5f, 45.0f / 60.0f, 1.0f);
    EXPECT_FLOAT_EQ(bar.frame.rect[2], 988);
    EXPECT_FLOAT_EQ(bar.frame.rect[3], 920);
    EXPECT_FLOAT_EQ(bar.fill.rect[0], 206);
    // The fill keeps its full width of 746 whatever the progress; the masks decide how much of it
    // is seen.
    EXPECT_FLOAT_EQ(bar.fill.rect[2], 952);
    EXPECT_EQ(bar.masks[0].BlendMode(), 11u);
    EXPECT_FLOAT_EQ(bar.masks[0].corners[2], 210); // x - 1810 + 1920
    // The second mask starts where the filled part ends: half of 746 is 373, counted from the
    // fill's left edge at 206.
    EXPECT_FLOAT_EQ(bar.masks[1].corners[0], 100 + 106 + 373);
    EXPECT_FLOAT_EQ(bar.masks[1].corners[1], 842);
    // Frame 45 of the sweep: three quarters across, halfway faded.
    EXPECT_TRUE(Shown(bar.light));
    // Three quarters of 1920 is 1440. Half of 255 is 127.5, cut to 127.
    EXPECT_FLOAT_EQ(bar.light.rect[0], 100 + 1440);
    EXPECT_EQ(bar.light.color.a, 127);
    const SpriteDef& picture = GetCommonSpriteDef(132 + 6); // trunc(45 / 7.5)
    EXPECT_FLOAT_EQ(bar.animation.rect[2] - bar.animation.rect[0], picture.w);
    EXPECT_FLOAT_EQ(bar.animation.rect[0], 126);
    // A full second is frame 60, which wraps to frame 0.
    SetupLoadingBar(bar, pos, 0.5f, 1.0f, 1.0f);
    EXPECT_FALSE(Shown(bar.light)) << "the first frame of a sweep";
    SetupLoadingBar(bar, pos, std::nanf(""), std::nanf(""), 1.0f); // taken as 0
    // Progress 0 puts the mask on the fill's left edge, so nothing of the fill is seen.
    EXPECT_FLOAT_EQ(bar.masks[1].corners[0], 206);
    EXPECT_FALSE(Shown(bar.light));
}

TEST_F(DrawHelpersTest, CountPanelArrowsFollowTheEditedDigit) {
    static SCountPanel panel;
    const float pos[2] = {0, 0};
    // The edit index is held to the two digits: 5 acts as 1, the tens, and -2 as 0, the units. The
    // tens lie 20 left of the units in English, 156 against 136, and 32 in Traditional Chinese,
    // 140 against 108.
    struct Case {
        std::uint32_t language;
        std::int32_t edit;
        float arrowX;
    } cases[] = {
        {kLanguageEnglish, 0, 156}, {kLanguageEnglish, 5, 136}, {kLanguageKorean, 1, 136},
        {kLanguageTraditionalChinese, 1, 108}, {kLanguageTraditionalChinese, -2, 140},
    };
    for (const Case& c : cases) {
        // The language comes first because the setup places the arrows by it.
        UseLanguage(c.language);
        SetupCountPanel(panel, pos, 123, 2000000, c.edit, 0);
        EXPECT_FLOAT_EQ(panel.arrows[0].rect[0], c.arrowX) << c.language << " " << c.edit;
        EXPECT_FLOAT_EQ(panel.arrows[0].rect[1], 68);
        EXPECT_FLOAT_EQ(panel.arrows[1].rect[1], 128);
        // The quantity of 123 is cut to 99 and the total of 2000000 to 999999.
        EXPECT_EQ(CountShown(panel.quantity, 6), 2u) << "99: two digits";
        EXPECT_EQ(CountShown(panel.total, 21), 6u) << "999999";
    }
    UseLanguage(kLanguageEnglish);
    // A quantity of 3 is drawn as 03, so both digits exist for the arrows to point at.
    SetupCountPanel(panel, pos, 3, 0, 0, 0);
    EXPECT_EQ(CountShown(panel.quantity, 6), 2u) << "zero-padded";
    EXPECT_LE(panel.quantity[1].rect[2], 185.01f);
}

TEST_F(DrawHelpersTest, TitlesFractionsAndHeldCounts) {
    static STitleBar title;
    const float pos[2] = {100, 100};
    SetupTitleBar(title, pos, 312, "Items");
    ASSERT_EQ(CountShown(title.glyphs, STitleBar::kGlyphs), 5u);
    const float glyph[2] = {32, 32};
    float extent[2];
    // Measured with the glyph size the title uses, so the expected start follows the font's own
    // widths: the centre is 100 + 156 = 256, less half the text.
    CTextDrawer::Get()->Measure("Items", glyph, 0, extent, 1920);
    EXPECT_FLOAT_EQ(title.glyphs[0].rect[0], 256 - extent[0] / 2) << "centred on x + 156";
    EXPECT_FLOAT_EQ(title.glyphs[0].rect[1], 112);

    static SFractionGlyphs fraction;
    // The last flag turns on the highlight for a first number above the second: 5 of 3 takes
    // colour 20, while 2 of 3 below keeps 14.
    const SFractionStyle style{{20, 32}, 1, false, true};
    DrawFraction(fraction, pos, 5, 3, style);
    EXPECT_TRUE(fraction.a[0].color == GetTextColor(20)) << "above b, highlighted";
    EXPECT_TRUE(fraction.b[0].color == GetTextColor(14));
    EXPECT_TRUE(Shown(fraction.separator));
    EXPECT_GT(fraction.separator.rect[0], fraction.a[0].rect[0]);
    EXPECT_GT(fraction.b[0].rect[0], fraction.separator.rect[0]);
    // Here the position is the right end rather than the left. The reading order stays the same:
    // first number, separator, second number.
    DrawFractionRightToLeft(fraction, pos, 2, 3, style);
    EXPECT_TRUE(fraction.a[0].color == GetTextColor(14));
    EXPECT_LT(fraction.a[0].rect[0], fraction.separator.rect[0]);
    EXPECT_LT(fraction.separator.rect[0], fraction.b[0].rect[0]);
    EXPECT_LE(fraction.b[0].rect[2], 100.01f);

    static SHeldCountPanel held;
    SetupHeldCountPanel(held, pos, 12); // "12x"
    EXPECT_EQ(CountShown(held.count, 13), 3u);
    // The extent still holds the title's width, so it is measured anew before it is used.
    CTextDrawer::Get()->Measure("12x", glyph, 0, extent, 1920);
    EXPECT_FLOAT_EQ(held.count[0].rect[0], 468 - extent[0]) << "ends at x + 368";
    EXPECT_EQ(CountShown(held.label, 27), 4u); // "Held"
    // The label starts at a fixed x, 100 + 68, while the count is aligned by its right end and
    // grows to the left.
    EXPECT_FLOAT_EQ(held.label[0].rect[0], 168);
}

} // namespace drawhelperstest
