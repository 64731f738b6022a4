#include "game/ui/TalkWindow.h"
#include "game/ui/TextDrawer.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Without the parameter block the pace is the defaults: 15 frames of delay (250 ms),
// 0.8 characters a frame, a line scroll over 8 frames.
constexpr std::uint32_t kCancel = 0x200000, kDecide = 0x400000;

TalkTick Frames(float frames, std::uint32_t pressed = 0) {
    return {frames / 60.0f, static_cast<std::uint32_t>(frames), pressed, kCancel};
}

// The window's standard body; wrap is the line width in pixels.
void SetStandardBody(CTalkTextBox& box, const char* text, bool keepPrevious, float wrap) {
    const float pos[2] = {384, 844}, size[2] = {1152, 192}, glyph[2] = {32, 32}, margin[2] = {80, 40};
    TalkTextParams p{};
    p.text = text;
    p.blipKind = -1;
    p.lineGap = 8;
    p.wrapWidth = wrap;
    p.maxLines = 3;
    p.keepPrevious = keepPrevious;
    p.inputEnabled = 1;
    p.speakerUnit = CTalkTextBox::kNoUnit;
    p.talkMotion = -1;
    box.SetText(pos, size, glyph, margin, p);
}

class TalkBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetTextLanguage(kLanguageEnglish);
        CTextDrawer::Create();
        box = std::make_unique<CTalkTextBox>();
    }
    void TearDown() override {
        box.reset();
        CTextDrawer::Destroy();
    }
    void Set(const char* text, bool keepPrevious = false, float wrap = 992.0f) {
        SetStandardBody(*box, text, keepPrevious, wrap);
    }
    float Top(std::uint32_t page, std::uint32_t i) const { return box->glyphs[page][i].rect[1]; }
    void RunUntilDone() {
        for (int i = 0; i < 400 && !box->pageDone; ++i) box->Step(Frames(1));
        ASSERT_TRUE(box->pageDone);
    }

    std::unique_ptr<CTalkTextBox> box;
};

TEST_F(TalkBoxTest, TypingStopsAtSpacesAndWaitsAfterLineEnds) {
    Set("ABC DEF");
    ASSERT_EQ(box->glyphCount[0], 7u);
    // Ten frames would reach 8 characters; the space stops it (A, B, C and the space).
    box->Step(Frames(10));
    EXPECT_EQ(box->revealedCount, 4u);
    box->Step(Frames(10));
    EXPECT_EQ(box->revealedCount, 7u);

    // A width of four glyphs breaks "ABCDE FG" after the first word.
    Set("ABCD EFG", false, 100.0f);
    ASSERT_GT(box->lineCount[0], 1u);
    std::uint32_t lineEnd = 0;
    while (lineEnd + 1 < box->glyphCount[0] && Top(0, lineEnd + 1) < Top(0, lineEnd) + 1) ++lineEnd;
    box->Step(Frames(30));
    EXPECT_EQ(box->revealedCount, lineEnd + 1);
    // The update after a line end types nothing, the next one goes on.
    box->Step(Frames(30));
    EXPECT_EQ(box->revealedCount, lineEnd + 1);
    box->Step(Frames(1.25f));
    EXPECT_EQ(box->revealedCount, lineEnd + 2);

    // Speed scales the typing time.
    Set("ABCDEFGH");
    box->speedScale = 2.0f;
    box->Step(Frames(2.5f));
    EXPECT_EQ(box->revealedCount, 4u);
}

TEST_F(TalkBoxTest, CancelSkipsTypingDecideDoesNotAndAFinishedPageAdvances) {
    struct Case {
        std::uint32_t pressed;
        bool skipsTyping, advances;
    } cases[] = {
        {kDecide, false, true}, {kCancel, true, true}, {0x40, true, true}, {0x8, false, false},
        {0x40000, false, true}, {0x10, false, true},   {0x80, false, true},
    };
    for (const Case& c : cases) {
        Set("ABCDEFGHIJ");
        box->Step(Frames(2)); // one glyph
        ASSERT_EQ(box->revealedCount, 1u);
        box->Step(Frames(0, c.pressed));
        EXPECT_EQ(box->revealedCount, c.skipsTyping ? 10u : 1u) << std::hex << c.pressed;
        EXPECT_FALSE(box->advanced);
        RunUntilDone();
        box->Step(Frames(1, c.pressed));
        EXPECT_EQ(box->advanced != 0, c.advances) << std::hex << c.pressed;
    }
    // A disabled box reads nothing.
    Set("ABCDEFGHIJ");
    box->Step(Frames(2));
    box->inputEnabled = 0;
    box->Step(Frames(0, kCancel));
    EXPECT_EQ(box->revealedCount, 1u);
}

TEST_F(TalkBoxTest, EmptyAndInstantPages) {
    // Empty: done at once, input from the second update only.
    Set("");
    box->Step(Frames(1, kDecide));
    EXPECT_TRUE(box->pageDone);
    EXPECT_FALSE(box->advanced);
    box->Step(Frames(1, kDecide));
    EXPECT_TRUE(box->advanced);

    // Instant: the pending skip is taken on the second update.
    Set("ABCDEFGHIJ");
    box->advancePending = 1;
    box->Step(Frames(2));
    EXPECT_EQ(box->revealedCount, 1u);
    box->Step(Frames(0));
    EXPECT_EQ(box->revealedCount, 10u);
    EXPECT_FALSE(box->advancePending);
}

TEST_F(TalkBoxTest, AContinuedPageScrollsThePreviousTextOut) {
    // A full three-line page: the box scrolls one line at once, then one at each line
    // end of the new text, three in all; the new text ends where it was laid out.
    Set("AAAA BBBB CCCC", false, 150.0f);
    ASSERT_EQ(box->lineCount[0], 3u);
    RunUntilDone();
    const float oldTop = Top(0, 0);
    Set("DDDD EEEE", true, 150.0f);
    ASSERT_EQ(box->glyphCount[1], 14u);
    ASSERT_EQ(box->lineCount[0], 2u);
    const float laidOut = box->basePos[0][0][1] - 3 * 40.0f;
    EXPECT_FLOAT_EQ(Top(0, 0), laidOut + 120.0f);
    EXPECT_FLOAT_EQ(box->scrollTimer[0], 8.0f);
    EXPECT_EQ(box->linesToScroll[0], 2);
    // While the first line scrolls nothing types.
    box->Step(Frames(4));
    EXPECT_EQ(box->revealedCount, 0u);
    EXPECT_FLOAT_EQ(Top(1, 0), oldTop - 20.0f);
    RunUntilDone();
    for (int i = 0; i < 100; ++i) box->Step(Frames(1));
    EXPECT_FLOAT_EQ(Top(1, 0), oldTop - 120.0f);
    EXPECT_FLOAT_EQ(Top(0, 0), laidOut);
    EXPECT_EQ(box->linesToScroll[0], 0);

    // After a one-line page the new text types on the second line; one line scrolls.
    Set("AAAA", false, 150.0f);
    RunUntilDone();
    const float firstLine = Top(0, 0);
    Set("BBBB", true, 150.0f);
    EXPECT_EQ(box->visibleLineLimit, 1);
    EXPECT_EQ(box->scrollTimer[0], 0.0f);
    box->Step(Frames(2));
    ASSERT_GE(box->revealedCount, 1u);
    EXPECT_FLOAT_EQ(Top(0, 0), firstLine + 40.0f);
    RunUntilDone();
    for (int i = 0; i < 100; ++i) box->Step(Frames(1));
    EXPECT_FLOAT_EQ(Top(0, 0), firstLine);
    EXPECT_FLOAT_EQ(Top(1, 0), firstLine - 40.0f);
}

TEST_F(TalkBoxTest, ASkipDuringAScrollStepWaitsForAnUpdateWithoutOne) {
    Set("AAAA BBBB CCCC", false, 150.0f);
    RunUntilDone();
    Set("DDDD EEEE", true, 150.0f);
    const float laidOut = box->basePos[0][0][1] - 120.0f;
    // The second line scroll starts at the new text's first line end.
    for (int i = 0; i < 100 && !(box->scrollTimer[0] > 0.0f && box->revealedCount >= 1); ++i) box->Step(Frames(1));
    ASSERT_GE(box->revealedCount, 1u);
    ASSERT_FLOAT_EQ(box->scrollTimer[0], 8.0f);
    const std::uint32_t shown = box->revealedCount;
    box->Step(Frames(1, kCancel));
    EXPECT_TRUE(box->advancePending);
    EXPECT_EQ(box->revealedCount, shown);
    box->Step(Frames(7)); // this step ends the line scroll; the skip still waits
    EXPECT_TRUE(box->advancePending);
    box->Step(Frames(1));
    EXPECT_FALSE(box->advancePending);
    EXPECT_EQ(box->revealedCount, box->glyphCount[0]);
    EXPECT_EQ(box->linesToScroll[0], 0);
    EXPECT_FLOAT_EQ(Top(0, 0), laidOut);
}

class FakeSpeakers final : public ITalkSpeakers {
public:
    bool IsNonCombatScene() const override { return nonCombat; }
    bool GetSpeakerUnit(std::int32_t id, std::uint32_t* unit) const override {
        *unit = static_cast<std::uint32_t>(id) + 100;
        return true;
    }
    bool GetTalkActor(std::uint32_t, std::int32_t* actor) const override {
        *actor = 3;
        return true;
    }
    void SetActorActionOption(std::int32_t actor, std::int32_t option) override {
        EXPECT_EQ(actor, 3);
        sent.push_back(option);
    }
    bool nonCombat = true;
    std::vector<std::int32_t> sent;
};

TEST_F(TalkBoxTest, TheSpeakersMouthMovesWhileTypingAnd45FramesMore) {
    FakeSpeakers speakers;
    SetTalkSpeakers(&speakers);
    CTalkWindow window;
    window.ShowMessage(7, "ABCD", 1, 1, 0, 0xFFFFFFFFu, 6, 1, 1.0f, 0, 31.0f, 0, 0);
    EXPECT_EQ(window.textBox.speakerUnit, 107u);
    EXPECT_EQ(window.textBox.talkMotion, 6);
    EXPECT_EQ(window.textBox.blipKind, 1); // no actor table: a person's blip is 1
    for (int i = 0; i < 3; ++i) window.Step(Frames(1)); // opening
    speakers.sent.clear();
    int doneAt = -1;
    for (int i = 0; i < 80; ++i) {
        window.Step(Frames(1));
        if (doneAt < 0 && window.textBox.pageDone) doneAt = i;
    }
    ASSERT_GE(doneAt, 0);
    ASSERT_EQ(speakers.sent.size(), 80u);
    for (int i = 0; i < 80; ++i) {
        EXPECT_EQ(speakers.sent[i], i < doneAt + 45 ? 7 : 6) << i;
    }
    // Closing stops the motion.
    window.Close();
    EXPECT_EQ(speakers.sent.back(), -1);

    // A combat scene sends nothing.
    speakers.nonCombat = false;
    speakers.sent.clear();
    window.Reset();
    window.ShowMessage(7, "ABCD", 1, 1, 0, 0xFFFFFFFFu, 6, 1, 1.0f, 0, 31.0f, 0, 0);
    for (int i = 0; i < 20; ++i) window.Step(Frames(1));
    EXPECT_EQ(window.textBox.talkMotion, -1);
    EXPECT_TRUE(speakers.sent.empty());
    SetTalkSpeakers(nullptr);
}

TEST_F(TalkBoxTest, TheWindowOpensShowsContinuesAndCloses) {
    CTalkWindow window;
    window.ShowMessage(-1, "ABCDEFGH", 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 1.0f, 0, 31.0f, 0, 0);
    EXPECT_EQ(window.state, CTalkWindow::kOpening);
    EXPECT_EQ(window.textBox.blipKind, -1); // narration is silent
    EXPECT_FLOAT_EQ(window.textBox.startDelay, 15.0f);
    window.Step(Frames(1));
    window.Step(Frames(1));
    EXPECT_EQ(window.state, CTalkWindow::kOpening);
    window.Step(Frames(1));
    EXPECT_EQ(window.state, CTalkWindow::kShown);
    // The delay holds the typing for 15 frames.
    for (int i = 0; i < 14; ++i) window.Step(Frames(1));
    EXPECT_EQ(window.textBox.revealedCount, 0u);
    for (int i = 0; i < 3; ++i) window.Step(Frames(1));
    EXPECT_GE(window.textBox.revealedCount, 1u);

    // A continued page types without delay and keeps the first page.
    window.ShowMessage(-1, "IJ", 1, 0, 0, 2, 0xFFFFFFFFu, 0, 1.0f, 0, 31.0f, 0, 0);
    EXPECT_EQ(window.state, CTalkWindow::kShown);
    EXPECT_EQ(window.textBox.startDelay, 0.0f);
    EXPECT_EQ(window.textBox.blipKind, 2);
    EXPECT_EQ(window.textBox.glyphCount[1], 8u);

    // Shown for two frames, a closed window goes idle at the next update.
    window.Step(Frames(1));
    window.Step(Frames(1));
    window.Close();
    EXPECT_EQ(window.state, CTalkWindow::kClosing);
    EXPECT_EQ(window.textBox.glyphCount[0], 0u);
    window.Step(Frames(1));
    EXPECT_EQ(window.state, CTalkWindow::kIdle);
    window.Close(); // an idle window stays idle
    EXPECT_EQ(window.state, CTalkWindow::kIdle);
}

// A scripted player presses once the window says its page has typed out. With the decide
// held down on every update, the update that writes the line is the first that takes the
// press (the ones before it, while the page types, do nothing); the line comes once a page,
// however long the page stands, and again for the next message.
TEST_F(TalkBoxTest, TheWindowSaysWhenItsPageHasTypedOutAndTakesTheDecideFromThen) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    AttachLogStream(log);
    const auto typedOut = [&] {
        std::fflush(log);
        std::rewind(log);
        std::string text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, log)) text += buffer;
        const std::string line = "Talk Window : page typed out (8 glyphs)\n";
        int count = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
        return count;
    };
    CTalkWindow window;
    window.ShowMessage(-1, "ABCDEFGH", 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 1.0f, 0, 31.0f, 0, 0);
    int updates = 0;
    for (; updates < 400 && typedOut() == 0; ++updates) {
        EXPECT_EQ(window.textBox.advanced, 0) << "a press taken at update " << updates << " before the line";
        window.Step(Frames(1, kDecide));
    }
    ASSERT_EQ(typedOut(), 1);
    EXPECT_EQ(window.textBox.advanced, 1) << "the update that wrote the line did not take the press";
    // Opening (3 updates), the delay (15) and eight glyphs at 0.8 a frame (10).
    EXPECT_GE(updates, 28);
    for (int i = 0; i < 60; ++i) window.Step(Frames(1));
    EXPECT_EQ(typedOut(), 1);

    window.ShowMessage(-1, "HGFEDCBA", 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 1.0f, 0, 31.0f, 0, 0);
    for (int i = 0; i < 60; ++i) window.Step(Frames(1));
    EXPECT_EQ(typedOut(), 2);
    ResetLogFileForNewRun();
    std::fclose(log);
}

TEST_F(TalkBoxTest, TheNamePlateFitsTheNameAndThePromptBobs) {
    auto frame = std::make_unique<CTalkBoxFrame>();
    const float pos[2] = {384, 844}, size[2] = {1152, 192};
    struct Case {
        const char* name;
        float middle;
    } cases[] = {
        {"AB", 46.0f},                               // (24 + 22) at size 32
        {"", 4.0f},                                  // never narrower than 4
        {"ABABABABABABABABABABABABABABAB", 320.0f},  // a long Latin name is shrunk
    };
    for (const Case& c : cases) {
        frame->SetStandard(pos, size, c.name, 0, false);
        EXPECT_FLOAT_EQ(frame->plate[1].corners[2] - frame->plate[1].corners[0], c.middle) << c.name;
        EXPECT_FLOAT_EQ(frame->plate[2].corners[0], 384 + 88 + c.middle);
        EXPECT_FALSE(frame->plate[0].IsHidden());
        EXPECT_TRUE(frame->prompt.IsHidden());
    }
    EXPECT_EQ(frame->plate[2].colors[1].a, 0); // the right cap fades out
    frame->SetStandard(pos, size, nullptr, 0, true);
    EXPECT_TRUE(frame->plate[1].IsHidden());
    EXPECT_FALSE(frame->prompt.IsHidden());
    EXPECT_FLOAT_EQ(frame->prompt.rect[0], 384 + (1152 - 64) / 2.0f);
    EXPECT_FLOAT_EQ(frame->prompt.rect[1], 844 + 192 - 20);
    frame->SetPlain(pos, size, 45 + 15, true); // a third of the 45-frame period
    EXPECT_NEAR(frame->prompt.rect[1], 844 + 192 - 20 + 9 * std::sin(3.14159265f / 3), 0.01);
}

} // namespace

#include "game/data/GameParameterBlocks.h"
#include "tests/game/main/ArchiveFixture.h"

namespace talkpace {

// Block 3 from the archive sets the pace: 500 ms of delay, 1.6 characters a frame and
// a line scroll of length 0, which puts every line in place at once.
class TalkPaceTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        const std::uint32_t words = GameParameterBlocks::GetBlockSize(3);
        ASSERT_GE(words, 15u);
        std::vector<std::uint8_t> block(words * 4, 0);
        const std::int32_t pace[3] = {500, 16, 0};
        for (int w = 0; w < 3; ++w) {
            for (int b = 0; b < 4; ++b) block[(12 + w) * 4 + b] = static_cast<std::uint8_t>(pace[w] >> (8 * b));
        }
        fixtures::LinkDataWriter archive;
        archive.SetRaw(GameParameterBlocks::GetBlockFileId(3), block);
        WriteArchive(archive);
        ASSERT_TRUE(OpenDataArchive());
        GameParameterBlocks::Create();
        SetTextLanguage(kLanguageEnglish);
        CTextDrawer::Create();
    }
    void TearDown() override {
        CTextDrawer::Destroy();
        GameParameterBlocks::Destroy();
        ArchiveFixture::TearDown();
    }
    static void Set(CTalkTextBox& box, const char* text, bool keepPrevious, float wrap = 150.0f) {
        SetStandardBody(box, text, keepPrevious, wrap);
    }
};

TEST_F(TalkPaceTest, TheParameterBlockSetsDelaySpeedAndAnInstantScroll) {
    const TalkTimings timings = ReadTalkTimings();
    EXPECT_EQ(timings.revealDelayMs, 500);
    EXPECT_EQ(timings.revealSpeed, 16);
    EXPECT_EQ(timings.scrollTenths, 0);

    CTalkWindow window;
    window.ShowMessage(-1, "ABCDEFGHIJ", 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 1.0f, 0, 31.0f, 0, 0);
    EXPECT_FLOAT_EQ(window.textBox.startDelay, 30.0f);

    auto box = std::make_unique<CTalkTextBox>();
    Set(*box, "ABCDEFGHIJ", false, 992.0f);
    box->Step(Frames(5));
    EXPECT_EQ(box->revealedCount, 8u) << "1.6 a frame";

    Set(*box, "AAAA BBBB CCCC", false);
    for (int i = 0; i < 400 && !box->pageDone; ++i) box->Step(Frames(1));
    const float oldTop = box->glyphs[0][0].rect[1];
    Set(*box, "DDDD EEEE", true);
    const float laidOut = box->basePos[0][0][1] - 3 * 40.0f;
    EXPECT_EQ(box->scrollTimer[0], 0.0f) << "no timer that would never run";
    // Typing starts at once: no line waits for a scroll.
    box->Step(Frames(1));
    EXPECT_GE(box->revealedCount, 1u);
    for (int i = 0; i < 100; ++i) box->Step(Frames(1));
    EXPECT_TRUE(box->pageDone);
    EXPECT_EQ(box->linesToScroll[0], 0);
    EXPECT_FLOAT_EQ(box->glyphs[0][0].rect[1], laidOut);
    EXPECT_FLOAT_EQ(box->glyphs[1][0].rect[1], oldTop - 120.0f);
}

} // namespace talkpace
