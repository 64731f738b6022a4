/*
 * Checks the scroll arrows, prompt cursor and loading icon by reading back the sprites they set
 * up, and the CFreeWin message panel by driving it one update at a time. The panel is measured,
 * laid out, opened, updated and drawn, and what it draws is read from the draw list. Key events
 * reach it through the pad fixture: an event is fed, Step passes it on, and the panel's next
 * Update reads it. The panels are function-local statics that outlive their test, so the tests
 * reset them before use and again at the end.
 */
#include "game/ui/FreeWin.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/DrawHelpers.h"
#include "source/system/Settings.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"
#include "tests/game/ui/PrimFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Visibility is read from the flag bit, as an arrow that is not needed is still a sprite with its
// hidden bit set.
bool Shown(const CPrim& p) { return (p.Flags() & kPrimHiddenBit) == 0; }

// The up arrow shows when top is above 0, the down arrow when top + visible is less than count.
// With 2, 5 and 9, two rows lie above and 2 + 5 = 7 leaves two below, so both show.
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
            // The arrow bobs by up to 9 units. The time argument 15 gives a quarter of pi here, so
            // it sits about 6.36 below its base of 500.
            EXPECT_NEAR(down.rect[1], 500 + 9 * std::sin(0.25f * 3.14159265f), 1e-3);
        }
    }
}

// The prompt cursor restarts wherever a language's texts and lists put it; the fights share
// the game's sequence, so the cursor's pauses must not step it.
TEST(DrawHelpers, ThePromptCursorsPausesLeaveTheSharedRandomSequenceAlone) {
    // The cursor keeps state between calls, so it is reset before the test and again after it.
    ResetPromptCursor();
    SetRandomState(12345);
    const float at[3][2] = {{100, 50}, {100, 94}, {300, 94}};
    CPrimSprt sprite;
    // The position differs from the one before on each frame, which makes the cursor restart over
    // and over.
    for (std::uint32_t frame = 0; frame < 30; ++frame) SetupPromptCursor(sprite, at[frame % 3]);
    EXPECT_EQ(GetRandomState(), 12345u);
    ResetPromptCursor();
}

TEST(DrawHelpers, LoadingIconAnimatesAndTheFigureJumps) {
    CPrimSprt sprites[2];
    const float pos[2] = {1724, 944};
    // The height starts off the base on purpose, so that the reset to 0 can be seen. Height and
    // velocity belong to the caller and carry the jump from one call to the next.
    float height = 5.0f, velocity = 0.0f;
    // Frame 57 of 90 is where the figure is about to jump: on the base, velocity 8.
    SetupLoadingIcon(sprites, 0, pos, 57.0f / 60.0f, 1.0f / 60.0f, &height, &velocity);
    EXPECT_EQ(height, 0.0f);
    EXPECT_EQ(velocity, 8.0f);
    // 57 / 90 x 16 is 10.13, cut to 10, so the base sprite is number 87.
    const SpriteDef& base = GetCommonSpriteDef(77 + 10); // trunc(57 / 90 x 16)
    EXPECT_FLOAT_EQ(sprites[0].rect[2] - sprites[0].rect[0], base.w);
    // The figure's corner lies 24 left of and 44 above the given point: 1724 - 24 = 1700 and 944 -
    // 44 = 900.
    EXPECT_FLOAT_EQ(sprites[1].rect[0], 1700);
    EXPECT_FLOAT_EQ(sprites[1].rect[1], 900);
    // Past the window (frame 62 of 90) a step rises by the velocity.
    SetupLoadingIcon(sprites, 0, pos, 62.0f / 60.0f, 1.0f / 60.0f, &height, &velocity);
    // One frame at velocity 8 lifts the figure from 0 to 8. Screen y grows downwards, so its top
    // goes from 900 to 892.
    EXPECT_FLOAT_EQ(height, 8.0f);
    EXPECT_FLOAT_EQ(sprites[1].rect[1], 892);
}

// Adds the text drawer, which the panel's messages need, on top of the primitive fixture. It is
// created last and destroyed first.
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
    // The text is 51.75 wide, so the panel is 315.75 wide and starts at x 802.125 on the 1920 wide
    // screen.
    EXPECT_FLOAT_EQ(size[0], width + 144 + 120);
    EXPECT_FLOAT_EQ(size[1], 36 + 120);
    EXPECT_FLOAT_EQ(pos[0], (1920 - size[0]) / 2);
    CFreeWin::MeasurePanel("AB", true, pos, size);
    // With choices the panel is 864 wide instead of 315.75 and gains 132 in height, giving 288.
    EXPECT_FLOAT_EQ(size[0], 864);
    EXPECT_FLOAT_EQ(size[1], 36 + 120 + 132);

    static CFreeWin panel;
    panel.Reset();
    panel.SetLayout(pos, size);
    panel.SetMessage("AB", true);
    panel.SetChoices(true, true, true, true, true);
    ASSERT_EQ(panel.GetMessageGlyphCount(), 2u);
    // pos and size now hold the second measurement, the one with choices. The message is centred
    // in it: (864 - 51.75) / 2 puts the first glyph 406.125 from the left edge.
    EXPECT_FLOAT_EQ(panel.MessageGlyphs()[0].rect[0], pos[0] + (size[0] - width) / 2);
    EXPECT_FLOAT_EQ(panel.MessageGlyphs()[0].rect[1], pos[1] + 60);
    EXPECT_EQ(panel.GetChoice(), CFreeWin::kChoosing);

    // Closed it queues nothing; open: the transforms, the frame block and the message.
    panel.Draw();
    EXPECT_EQ(list->Count(), 0u);
    panel.Open(true);
    panel.Draw();
    EXPECT_EQ(list->Count(), 4u);
    // The queue holds pointers to primitives, so it is emptied before the panel that queued them
    // is reset.
    list->ResetQueue();
    panel.Reset();
}

// The enter transform is the first entry the panel queues.
TEST_F(FreeWinTest, OpeningGrowsAndFadesInClosingFadesOutWithinEightFrames) {
    SetFrameStep(1);
    static CFreeWin panel;
    panel.Reset();
    // Opening runs over 12 frames, so frame 6 is p 0.5, with alpha about 0.293 and scale about
    // 0.859. The closing fade runs over 8 frames and leaves the scale at 1. Frame 9 is still in
    // the closing state with alpha held at 0, because closing lasts ten frames.
    struct Case {
        bool closing;
        std::int32_t frames;
        float alpha, scale;
    } cases[] = {
        {false, 0, 0.0f, 0.8f},
        {false, 6, 1.0f - 0.70710678f, 1.0f - 0.2f * 0.70710678f}, // p 0.5: e = cos(pi / 4)
        {true, 4, 0.70710678f, 1.0f},                              // p 0.5: e = 1 - cos(pi / 4)
        {true, 8, 0.0f, 1.0f},
        {true, 9, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // The immediate close lets Open begin afresh after the last case. A closing case then
        // opens at once and starts an animated close, so its frames are counted from the start of
        // closing.
        panel.Close(true);
        panel.Open(c.closing);
        if (c.closing) panel.Close(false);
        for (std::int32_t i = 0; i < c.frames; ++i) panel.Update();
        ASSERT_EQ(panel.GetState(), c.closing ? CFreeWin::kClosing : CFreeWin::kOpening) << c.frames;
        list->ResetQueue();
        panel.Draw();
        ASSERT_GE(list->Count(), 1u);
        // The cast holds only because the enter transform is queued first. Another primitive at
        // the front would be read as the wrong type.
        const auto* enter = reinterpret_cast<const CPrimVSTrans2D*>(list->Entries()[0].first);
        EXPECT_EQ(enter->enabled, 1u);
        EXPECT_NEAR(enter->alpha, c.alpha, 1e-5) << c.closing << " " << c.frames;
        EXPECT_NEAR(enter->scale, c.scale, 1e-5) << c.closing << " " << c.frames;
    }
    list->ResetQueue();
    panel.Reset();
}

} // namespace

#include "tests/source/system/PadFixture.h"

namespace {

// Built on the pad fixture instead of the drawing one, so these tests update the panel but do not
// draw it.
class FreeWinChoiceTest : public PadManagerTest {};

void UpdateTimes(CFreeWin& panel, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) panel.Update();
}

TEST_F(FreeWinChoiceTest, TheKeyboardAnswersOnlyOnceShown) {
    static CFreeWin panel;
    panel.Reset();
    panel.SetChoices(false, true, true, true, true); // the cursor starts on the second answer
    EXPECT_EQ(panel.GetCursor(), 1);
    panel.Open(false);
    // One update short of open, so that the next one both finishes the opening and finds the key
    // down.
    UpdateTimes(panel, CFreeWin::kOpenFrames - 1);
    EXPECT_EQ(panel.GetState(), CFreeWin::kOpening);
    plat::InputKeyEvent(28, true); // Return (decide) in the update that finishes opening: not read
    Step();
    panel.Update();
    ASSERT_EQ(panel.GetState(), CFreeWin::kOpen);
    EXPECT_EQ(panel.GetChoice(), CFreeWin::kChoosing);
    // The key is let go and pressed again, so that the decide comes as a new press while the panel
    // is open.
    plat::InputKeyEvent(28, false);
    Step();
    panel.Update();
    plat::InputKeyEvent(28, true);
    Step();
    panel.Update();
    EXPECT_EQ(panel.GetChoice(), CFreeWin::kSecondTaken) << "decide on the second answer";
    // Released before leaving, so that the key is not still held when another test begins.
    plat::InputKeyEvent(28, false);
    Step();
    panel.Reset();
}

TEST_F(FreeWinChoiceTest, CancelAnswersOnlyWhereAllowed) {
    static CFreeWin panel;
    for (const bool allowed : {false, true}) {
        panel.Reset();
        panel.SetChoices(true, allowed, true, true, false);
        // Opened at once, so the very next update already reads the keyboard.
        panel.Open(true);
        plat::InputKeyEvent(14, true); // Backspace (cancel)
        Step();
        panel.Update();
        EXPECT_EQ(panel.GetChoice(), allowed ? CFreeWin::kCancelled : CFreeWin::kChoosing) << allowed;
        // A cancel also takes the cursor off the answers, to -1. Where cancel is not allowed the
        // cursor stays on the first answer.
        EXPECT_EQ(panel.GetCursor(), allowed ? -1 : 0) << allowed;
        plat::InputKeyEvent(14, false);
        Step();
    }
    panel.Reset();
}

TEST_F(FreeWinChoiceTest, AnAcknowledgementWaitsForDecideOrCancel) {
    static CFreeWin panel;
    for (const std::uint32_t key : {28u, 14u}) {
        panel.Reset();
        panel.WaitAck(0);
        panel.Open(true);
        // An update with no key down must leave the panel waiting.
        panel.Update();
        EXPECT_EQ(panel.GetAck(), CFreeWin::kAckWaiting);
        plat::InputKeyEvent(key, true);
        Step();
        panel.Update();
        EXPECT_EQ(panel.GetAck(), CFreeWin::kAcknowledged) << key;
        plat::InputKeyEvent(key, false);
        Step();
        panel.ClearAck();
        EXPECT_EQ(panel.GetAck(), CFreeWin::kNoAck);
    }
    // A layout for the next message starts without the last one's answers.
    panel.SetAckState(CFreeWin::kAcknowledged);
    panel.SetChoiceState(CFreeWin::kFirstTaken);
    const float pos[2] = {0, 0}, size[2] = {100, 100};
    // Setting a layout clears both the acknowledgement and the choice, so a layout set after an
    // answer would lose it.
    panel.SetLayout(pos, size);
    EXPECT_EQ(panel.GetAck(), CFreeWin::kNoAck);
    EXPECT_EQ(panel.GetChoice(), CFreeWin::kNoChoice);
    panel.Reset();
}

} // namespace

namespace {

int g_closeCalls = 0;
// The context is the address of the counter, so the callback needs no knowledge of the panel.
void CountClose(void* context) { ++*static_cast<int*>(context); }

TEST(FreeWinStates, OpeningAndClosingTakeTwelveAndTenFrames) {
    SetFrameStep(1);
    static CFreeWin panel;
    panel.Reset();
    panel.SetCloseCallback(&g_closeCalls, CountClose);
    panel.Open(false);
    UpdateTimes(panel, CFreeWin::kOpenFrames - 1);
    EXPECT_EQ(panel.GetState(), CFreeWin::kOpening);
    panel.Update();
    EXPECT_EQ(panel.GetState(), CFreeWin::kOpen);
    // Open on a closed panel dropped the callback set before it.
    panel.Close(false);
    UpdateTimes(panel, CFreeWin::kCloseFrames);
    EXPECT_EQ(panel.GetState(), CFreeWin::kClosed);
    // A callback has to be set after Open. Here it was set before, so the full close ran without
    // calling it.
    EXPECT_EQ(g_closeCalls, 0);

    g_closeCalls = 0;
    panel.Open(true);
    panel.SetCloseCallback(&g_closeCalls, CountClose);
    panel.Open(false); // shown: nothing, the callback stays
    EXPECT_EQ(panel.GetState(), CFreeWin::kOpen);
    panel.Close(false);
    // One update short of closed: the callback waits for the update that reaches the closed state.
    UpdateTimes(panel, CFreeWin::kCloseFrames - 1);
    EXPECT_EQ(panel.GetState(), CFreeWin::kClosing);
    EXPECT_EQ(g_closeCalls, 0);
    const std::int32_t blink = panel.GetBlinkTimer();
    panel.Update();
    EXPECT_EQ(panel.GetState(), CFreeWin::kClosed);
    EXPECT_EQ(g_closeCalls, 1);
    EXPECT_EQ(panel.GetBlinkTimer(), blink) << "the closing update does not blink";
    panel.Update();
    // Further updates on a closed panel do not call back again.
    EXPECT_EQ(g_closeCalls, 1);

    // An immediate close never calls back.
    panel.Open(true);
    panel.SetCloseCallback(&g_closeCalls, CountClose);
    panel.Close(true);
    EXPECT_EQ(panel.GetState(), CFreeWin::kClosed);
    panel.Update();
    EXPECT_EQ(g_closeCalls, 1);
    panel.Close(false); // closed: nothing
    EXPECT_EQ(panel.GetState(), CFreeWin::kClosed);
    panel.Reset();
}

} // namespace
