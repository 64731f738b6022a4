#include "game/ui/FreeWin.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/DrawHelpers.h"
#include "source/system/Settings.h"
#include "tests/game/ui/PrimFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool Shown(const CPrim& p) { return (p.Flags() & kPrimHiddenBit) == 0; }

TEST(DrawHelpers, ScrollArrowsShowWhereRowsAreOutOfView) {
    struct Case {
        std::int32_t top, visible, count;
        bool up, down;
    } cases[] = {
        {0, 5, 5, false, false}, // everything visible
        {0, 5, 9, false, true},  // at the top
        {4, 5, 9, true, false},  // at the bottom
        {2, 5, 9, true, true},
    };
    const float upPos[2] = {100, 50}, downPos[2] = {100, 500};
    for (const Case& c : cases) {
        CPrimSprt up, down;
        SetupScrollArrows(up, down, upPos, downPos, 15, c.top, c.visible, c.count);
        EXPECT_EQ(Shown(up), c.up) << c.top << " " << c.count;
        EXPECT_EQ(Shown(down), c.down) << c.top << " " << c.count;
        if (c.down) {
            EXPECT_NEAR(down.rect[1], 500 + 9 * std::sin(0.25f * 3.14159265f), 1e-3);
        }
    }
}

TEST(DrawHelpers, LoadingIconAnimatesAndTheFigureJumps) {
    CPrimSprt sprites[2];
    const float pos[2] = {1724, 944};
    float height = 5.0f, velocity = 0.0f;
    // Frame 57 of 90 is where the figure is about to jump: on the base, velocity 8.
    SetupLoadingIcon(sprites, 0, pos, 57.0f / 60.0f, 1.0f / 60.0f, &height, &velocity);
    EXPECT_EQ(height, 0.0f);
    EXPECT_EQ(velocity, 8.0f);
    const SpriteDef& base = GetCommonSpriteDef(77 + 10); // trunc(57 / 90 x 16)
    EXPECT_FLOAT_EQ(sprites[0].rect[2] - sprites[0].rect[0], base.w);
    EXPECT_FLOAT_EQ(sprites[1].rect[0], 1700);
    EXPECT_FLOAT_EQ(sprites[1].rect[1], 900);
    // Past the window (frame 62 of 90) a step rises by the velocity.
    SetupLoadingIcon(sprites, 0, pos, 62.0f / 60.0f, 1.0f / 60.0f, &height, &velocity);
    EXPECT_FLOAT_EQ(height, 8.0f);
    EXPECT_FLOAT_EQ(sprites[1].rect[1], 892);
}

class FreeWinTest : public PrimFixture {
protected:
    void SetUp() override {
        PrimFixture::SetUp();
        SetTextLanguage(kLanguageEnglish);
        CTextDrawer::Create();
    }
    void TearDown() override {
        CTextDrawer::Destroy();
        PrimFixture::TearDown();
    }
};

TEST_F(FreeWinTest, MeasuresAndLaysTheMessageOut) {
    float pos[2], size[2];
    // "AB" at 36: (24 + 22) x 36 / 32 wide, one line.
    const float width = 46.0f * 36.0f / 32.0f;
    CFreeWin::MeasurePanel("AB", false, pos, size);
    EXPECT_FLOAT_EQ(size[0], width + 144 + 120);
    EXPECT_FLOAT_EQ(size[1], 36 + 120);
    EXPECT_FLOAT_EQ(pos[0], (1920 - size[0]) / 2);
    CFreeWin::MeasurePanel("AB", true, pos, size);
    EXPECT_FLOAT_EQ(size[0], 864);
    EXPECT_FLOAT_EQ(size[1], 36 + 120 + 132);

    static CFreeWin panel;
    panel.Reset();
    panel.SetFrameRect(pos[0], pos[1], size[0], size[1]);
    panel.SetMessage("AB", true);
    ASSERT_EQ(panel.GetMessageGlyphCount(), 2u);
    EXPECT_FLOAT_EQ(panel.MessageGlyphs()[0].rect[0], pos[0] + (size[0] - width) / 2);
    EXPECT_FLOAT_EQ(panel.MessageGlyphs()[0].rect[1], pos[1] + 60);
    EXPECT_TRUE(panel.IsQuestion());

    // Closed it queues nothing; open: the transforms, the frame block and the message.
    panel.Draw();
    EXPECT_EQ(list->Count(), 0u);
    panel.Open(true);
    panel.Draw();
    EXPECT_EQ(list->Count(), 4u);
    list->ResetQueue();
    panel.Reset();
}

} // namespace

#include "tests/source/system/PadFixture.h"

namespace {

class FreeWinChoiceTest : public PadManagerTest {};

TEST_F(FreeWinChoiceTest, TheKeyboardMovesTheCursorAndAnswers) {
    static CFreeWin panel;
    panel.Reset();
    panel.SetChoiceTexts(false); // the cursor starts on the second answer
    panel.Open(false);
    plat::InputKeyEvent(28, true); // Return (decide) while the panel still opens: not read
    Step();
    panel.Update();
    EXPECT_EQ(panel.GetAnswer(), 0);
    plat::InputKeyEvent(28, false);
    for (std::uint32_t i = 0; i < CFreeWin::kAnimationSteps; ++i) panel.Update();
    ASSERT_EQ(panel.GetState(), CFreeWin::kOpen);
    plat::InputKeyEvent(28, true);
    Step();
    panel.Update();
    EXPECT_EQ(panel.GetAnswer(), 3) << "decide on the second answer";

    panel.Open(true);
    panel.SetChoiceTexts(true);
    plat::InputKeyEvent(28, false);
    plat::InputKeyEvent(14, true); // Backspace (cancel)
    Step();
    panel.Update();
    EXPECT_EQ(panel.GetAnswer(), 4);
    EXPECT_EQ(panel.GetCursor(), -1);
    plat::InputKeyEvent(14, false);
    Step();
    panel.Reset();
}

} // namespace
