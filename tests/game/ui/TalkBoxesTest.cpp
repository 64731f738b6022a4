// The message panel's speaker and conversation boxes: their timelines as the frame step
// and the pad drive them, what keeps them open, how a repeated speaker replaces the text
// and where the portraits and the name plate sit.
#include "game/battle/BattleEnv.h"
#include "game/data/TalkFixData.h"
#include "source/system/Settings.h"
#include "tests/game/ui/QueryFixture.h"
#include "game/ui/hud/BattleMessagePanel.h"
#include "game/ui/hud/TalkBoxes.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/ArchiveFixture.h"
#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "tests/game/ui/GeneratedTextFixture.h"
#include "tests/game/ui/TalkLineFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TalkTick Tick(std::uint32_t pressed = 0) { return TalkTick{1.0f / 60.0f, 1, pressed, 0}; }

// Updates until the box leaves `state` (at most `limit`); answers the updates taken.
template <class Box, class Step>
std::uint32_t Frames(const Box& box, std::uint32_t state, std::uint32_t limit, Step step) {
    std::uint32_t n = 0;
    while (box.state == state && n < limit) {
        step();
        ++n;
    }
    return n;
}

TEST(SpeakerBoxTest, ItsDisplayTimeCountsAtMostSeventyFiveCharactersAndStaysWithinSixtyToSixHundred) {
    const std::string a75(75, 'a'), a200(200, 'a');
    std::string accented;
    for (int i = 0; i < 40; ++i) accented += "\xC3\xA9";
    struct Case {
        std::int32_t ms;
        const char* text;
        std::uint32_t frames;
    } cases[] = {
        {100, "abc", 60},            // 18 + 20 lifted to the floor
        {100, a75.c_str(), 470},     // 75 x 100 ms = 450 frames + 20
        {100, a200.c_str(), 470},    // counted as 75
        {200, a75.c_str(), 600},     // 900 + 20 held to the ceiling
        {100, accented.c_str(), 260}, // 40 characters in 80 bytes
        {0, a75.c_str(), 60},
        {100, nullptr, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(SpeakerDisplayFrames(c.ms, c.text), c.frames);
    }
}

TEST(SpeakerBoxTest, TheBoxOpensInTwentyOneFramesStaysItsDisplayTimeAndClosesInTwentyTwo) {
    CSpeakerBox box;
    box.Show(5, "", false, false, 0, false);
    EXPECT_EQ(box.state, 1u);
    EXPECT_EQ(box.displayTime, 60u);
    EXPECT_EQ(box.closeTime, 40u);
    EXPECT_EQ(Frames(box, 1, 100, [&] { box.Update(Tick(), false); }), 21u);
    EXPECT_FALSE(box.IsDone(false));
    const std::uint32_t shown = Frames(box, 2, 1000, [&] { box.Update(Tick(), false); });
    EXPECT_GE(shown, 60u);
    EXPECT_LE(shown, 62u);
    EXPECT_TRUE(box.IsDone(false)) << "closing counts as done";
    EXPECT_EQ(Frames(box, 3, 100, [&] { box.Update(Tick(), false); }), 22u);
    EXPECT_EQ(box.state, 0u);
}

TEST(SpeakerBoxTest, APlayingVoiceOrTheKeepOpenFlagHoldsTheBoxAndTheSameSpeakerReplacesTheText) {
    CSpeakerBox box;
    box.Show(5, "", false, false, 0, false);
    for (int i = 0; i < 21 + 300; ++i) box.Update(Tick(), true);
    EXPECT_EQ(box.state, 2u) << "a voice still speaks";
    EXPECT_FALSE(box.IsDone(true));
    EXPECT_TRUE(box.IsDone(false)) << "the display time has passed";

    box.Show(5, "", false, true, 0, false);
    EXPECT_EQ(box.state, 2u) << "the same speaker: no new opening";
    EXPECT_EQ(box.timer, 0u);
    for (int i = 0; i < 300; ++i) box.Update(Tick(), false);
    EXPECT_EQ(box.state, 2u) << "kept open";

    box.Show(6, "", false, false, 0, false);
    EXPECT_EQ(box.state, 1u) << "another speaker opens the box again";
}

// Over the system heap: the draw list and the tables live there.
class SpeakerBoxDrawTest : public ArchiveFixture {};

TEST_F(SpeakerBoxDrawTest, TheBoxSlidesInFadesOutAndDrawsItsTextOnlyWhileShown) {
    CPrimDrawList* list = CPrimDrawList::Create();
    ASSERT_NE(list, nullptr);
    CSpeakerBox box;
    box.Show(5, "", false, false, 0, false);
    struct Case {
        std::uint32_t state, timer;
        float boxX, alpha;
        std::uint32_t entries; // the frame; the shown box adds its text's clip, glyphs, clip end
    } cases[] = {
        {1, 0, 16.0f, 0.0f, 1},    {1, 5, 62.666f, 85.0f, 1}, {1, 15, 168.0f, 255.0f, 1},
        {1, 20, 158.0f, 255.0f, 1}, {2, 30, 156.0f, 255.0f, 3}, {3, 11, 156.0f, 127.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        list->ResetQueue();
        box.state = c.state;
        box.timer = c.timer;
        box.Draw();
        EXPECT_EQ(list->Count(), c.entries);
        EXPECT_NEAR(box.frame.frame.box.rect[0], c.boxX, 0.01f);
        EXPECT_NEAR(box.frame.frame.box.color.a, c.alpha, 1.0f);
    }
    CPrimDrawList::Destroy();
}

TEST_F(SpeakerBoxDrawTest, TheHeadlineSlidesAcrossShortOfTheMiniMapAndTheNoticeBoxTakesTheFrontLayerUnlessAScriptDraws) {
    CPrimDrawList* list = CPrimDrawList::Create();
    ASSERT_NE(list, nullptr);
    SetFrameStep(1);
    static CBattleMessagePanel panel;
    panel.Init();
    panel.ShowHeadline("The gate falls");
    struct Case {
        std::uint32_t state, timer;
        float stripX;
    } cases[] = {{1, 0, -1920.0f}, {1, 4, -960.0f}, {2, 100, 0.0f}, {3, 2, 960.0f}};
    for (const Case& c : cases) {
        panel.headlineState = c.state;
        panel.headlineTimer = c.timer;
        list->ResetQueue();
        panel.Draw();
        EXPECT_FLOAT_EQ(panel.headlinePrims.strip.rect[0], c.stripX) << c.state << " " << c.timer;
        EXPECT_EQ(list->Count(), 1u);
    }
    // At rest the strip runs from the screen's left edge to 24 short of the mini-map at the
    // top right, whose two sizes both reach from y 76 below the strip (the generated field's
    // map: 240 x 180 small, 480 x 360 large, 72 from the right edge); with no map drawn it
    // crosses the whole screen.
    struct MapCase {
        float mapLeft, stripRight;
    } maps[] = {{1608.0f, 1584.0f}, {1368.0f, 1344.0f}, {CBattleMessagePanel::kScreenRight, 1920.0f}};
    panel.headlineState = 2;
    for (const MapCase& m : maps) {
        panel.mapLeft = m.mapLeft;
        panel.Draw();
        const float* rect = panel.headlinePrims.strip.rect;
        EXPECT_FLOAT_EQ(rect[0], 0.0f) << m.mapLeft;
        EXPECT_FLOAT_EQ(rect[2], m.stripRight) << m.mapLeft;
        EXPECT_FLOAT_EQ(rect[1], 120.0f) << m.mapLeft;
        EXPECT_GT(rect[3], 76.0f) << "level with the map, so it must end before it";
    }
    panel.headlineState = 0;
    panel.ShowTextId(300, true);
    panel.Update();
    list->ResetQueue();
    panel.Draw();
    // The frame, then the typed line's clip and clip end, all in front.
    ASSERT_GE(list->Count(), 3u);
    EXPECT_EQ(list->Entries()[0].first, static_cast<const void*>(&panel.noticePrims));
    for (std::uint32_t i = 0; i < list->Count(); ++i) EXPECT_EQ(list->Entries()[i].layer, 1u) << "the front flag";
    EXPECT_FLOAT_EQ(panel.noticePrims.frame.rect[1], 732.0f);
    CBattleEnv env;
    env.SetFlags(1ull << 20);
    CBattleEnv::SetInstance(&env);
    list->ResetQueue();
    panel.Draw();
    EXPECT_EQ(list->Count(), 0u) << "a script's own 2D hides the notice box";
    CBattleEnv::SetInstance(nullptr);
    CPrimDrawList::Destroy();
}

TEST(ConversationBoxTest, TheTalkingSideIsLargeItsNamePlateBesideItAndAnAdvanceClosesTheBox) {
    CConversationBox box;
    box.Show(3, 4, 1, "", false, false, 0);
    EXPECT_EQ(box.lastSpeaker, 4);
    const float w = box.size[0];
    EXPECT_FLOAT_EQ(box.pos[0], (1920.0f - w) / 2.0f);
    EXPECT_FLOAT_EQ(box.pos[1], 844.0f);
    // Right side talking: 288 at (width - 77, -124); the listener 240 at (-188, -76).
    EXPECT_FLOAT_EQ(box.portraitRects[1][0], box.pos[0] + w - 77.0f);
    EXPECT_FLOAT_EQ(box.portraitRects[1][1], 844.0f - 124.0f);
    EXPECT_FLOAT_EQ(box.portraitRects[1][2] - box.portraitRects[1][0], 288.0f);
    EXPECT_FLOAT_EQ(box.portraitRects[0][0], box.pos[0] - 188.0f);
    EXPECT_FLOAT_EQ(box.portraitRects[0][2] - box.portraitRects[0][0], 240.0f);

    EXPECT_EQ(Frames(box, 1, 10, [&] { box.Update(Tick(), false); }), 2u);
    for (int i = 0; i < 200; ++i) box.Update(Tick(), false);
    EXPECT_EQ(box.state, 2u) << "a complete page waits for the player";
    EXPECT_GT(box.blink, 0.0f) << "the waiting mark blinks";
    box.Update(Tick(CTalkTextBox::kAdvanceMask & 0x400000u), true);
    EXPECT_TRUE(box.textBox.advanced);
    EXPECT_EQ(box.state, 2u) << "the voice still speaks";
    EXPECT_EQ(box.blink, 0.0f);
    box.Update(Tick(), false);
    EXPECT_EQ(box.state, 3u);
    EXPECT_EQ(Frames(box, 3, 10, [&] { box.Update(Tick(), false); }), 2u);

    box.Show(3, 4, 0, "", true, false, 0);
    for (int i = 0; i < 10; ++i) box.Update(Tick(0x400000u), false);
    EXPECT_EQ(box.state, 2u) << "kept open";
    EXPECT_TRUE(box.IsDone()) << "yet done for the paragraph waiting on it";
}

// The plate's caps are cut from common sprite 56 of the 1024 x 1024 first texture: a
// plate without its sheet size would take them in whole sheets.
TEST_F(SpeakerBoxDrawTest, TheNamePlateCarriesItsSheetSizeAndCaps) {
    CPrimDrawList* list = CPrimDrawList::Create();
    ASSERT_NE(list, nullptr);
    CConversationBox box;
    box.Show(3, 4, 0, "", false, false, 0);
    box.state = 2;
    box.Draw();
    const CPrimStretch3& plate = box.frame.plate;
    EXPECT_FLOAT_EQ(plate.sheetWidth, 1024.0f);
    EXPECT_FLOAT_EQ(plate.sheetHeight, 1024.0f);
    EXPECT_FLOAT_EQ(plate.capA, 64.0f);
    EXPECT_FLOAT_EQ(plate.middle, 4.0f);
    EXPECT_FLOAT_EQ(plate.capB, 4.0f);
    EXPECT_EQ(plate.horizontal, 1u);
    EXPECT_FLOAT_EQ(plate.rect[2] - plate.rect[0], 312.0f);
    CPrimDrawList::Destroy();
}

TEST(BattleMessagePanelTest, ASpeakerReleasesTheHiddenSignAndItsCompletePageTheHeldOne) {
    SetFrameStep(1);
    CBattleMessagePanel panel;
    panel.ShowSign(11, true);
    panel.ShowSpeaker(5, "", false, false, 0);
    EXPECT_EQ(panel.signHidden, 0);
    EXPECT_EQ(panel.signHeld, 1);
    for (int i = 0; i < 23; ++i) panel.Step(Tick());
    EXPECT_EQ(panel.signHeld, 0) << "the page is complete";
    EXPECT_TRUE(panel.IsResultSignShown());
    panel.Reset();
    EXPECT_EQ(panel.speaker.state, 0u);
    EXPECT_TRUE(panel.IsSpeakerDone());
    EXPECT_TRUE(panel.IsConversationDone());
}

// A talk line by its kind: the conversation takes the side of the record's speaker and
// is kept open when a person (0..99) talks next; the speaker box only for the same one.
TEST_F(SpeakerBoxDrawTest, ATalkLineGoesToTheBoxItsFlagNamesWithItsSpeakersAndKeepOpenRule) {
    SetTextLanguage(kLanguageEnglish);
    InstallSecondSpeakerTalkLine();
    static CBattleMessagePanel panel;
    panel.Init();
    panel.ShowTalk(0, 7, true, 536);
    EXPECT_EQ(panel.conversation.state, 1u);
    EXPECT_EQ(panel.conversation.side, 1u) << "the second speaker talks";
    EXPECT_EQ(panel.conversation.lastSpeaker, 5);
    EXPECT_EQ(panel.conversation.keepOpen, 0);
    struct Case {
        std::int32_t next;
        std::uint8_t kept;
    } cases[] = {{12, 1}, {0, 1}, {99, 1}, {100, 0}, {-1, 0}, {-2, 0}};
    for (const Case& c : cases) {
        panel.ShowTalk(0, 7, true, c.next);
        EXPECT_EQ(panel.conversation.keepOpen, c.kept) << "next speaker " << c.next;
    }
    panel.ShowTalk(0, 7, false, 3);
    EXPECT_EQ(panel.speaker.lastSpeaker, 5);
    EXPECT_EQ(panel.speaker.keepOpen, 0) << "the unit is not the speaker";
    panel.ShowTalk(0, 7, false, 5);
    EXPECT_EQ(panel.speaker.keepOpen, 1);
    panel.Reset();
    panel.ShowTalk(0, 8, false, 5);
    panel.ShowTalk(4, 7, false, 5);
    EXPECT_EQ(panel.speaker.state, 0u) << "no such line, no such kind";
    CAllTalkFixDataManager::Destroy();
}

// The notice box types its game-text line out over the updates it shows, centred on
// the box, and draws none of it while opening.
class NoticeTypingTest : public GeneratedTextDrawerFixture {};

TEST_F(NoticeTypingTest, TheLineRevealsOverTheShownFramesCentredOnTheBox) {
    constexpr std::uint32_t kRow = 2905;
    const char* text = GameTextSet().GetGameText(kRow);
    ASSERT_TRUE(text && std::strlen(text) > 4) << "a generated row";
    SetFrameStep(1);
    static CBattleMessagePanel panel;
    panel.Init();
    panel.ShowTextId(static_cast<std::int32_t>(kRow), false);
    const std::uint32_t glyphs = panel.noticeText.glyphCount[0];
    ASSERT_GT(glyphs, 4u);
    EXPECT_EQ(panel.noticeText.revealedCount, 0u);
    // Centred: the first glyph sits as far inside the box's left edge as the last one
    // ends inside its right edge (within a glyph's advance).
    const float left = panel.noticeText.glyphs[0][0].rect[0] - 608.0f;
    const float right = 608.0f + 704.0f - panel.noticeText.glyphs[0][glyphs - 1].rect[2];
    EXPECT_GT(left, 0.0f);
    EXPECT_NEAR(left, right, 32.0f);
    EXPECT_NEAR(panel.noticeText.glyphs[0][0].rect[1], 732.0f + 18.0f, 0.01f);
    std::uint32_t firstPartial = 0;
    for (std::uint32_t frame = 1; frame < 90 && panel.noticeText.revealedCount < glyphs; ++frame) {
        panel.Step(Tick());
        const std::uint32_t n = panel.noticeText.revealedCount;
        if (n > 0 && n < glyphs && firstPartial == 0) firstPartial = frame;
    }
    EXPECT_GT(firstPartial, 0u) << "typed, not shown whole";
    EXPECT_EQ(panel.noticeText.revealedCount, glyphs) << "the whole line within its 90 frames";
    EXPECT_EQ(panel.noticeState, 2u);
}

} // namespace
