// The two-candidate panels: the sheet loaded once and released safely, and both
// layouts at their rows and sides.
#include "game/main/DataArchive.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/menu/CandidatePanels.h"
#include "game/ui/text/CommonSheet.h"
#include "source/system/Settings.h"
#include "tests/game/ui/PrimFixture.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/MenuSheetWriter.h"

#include <gtest/gtest.h>

namespace {

// Generates the menu sheets into an archive of its own, so that the panels load real sprite
// definitions and the tests can take label sizes from them.
class CandidatePanelsTest : public PrimFixture {
protected:
    void SetUp() override {
        PrimFixture::SetUp();
        datagen::EntrySink sink;
        ASSERT_TRUE(datagen::WriteMenuSheets(OVT_DATAGEN_SOURCES, sink)) << sink.Error();
        // The archive is closed before its contents are replaced and opened again afterwards, so
        // that later loads read the sheets just written.
        CloseDataArchive();
        WriteArchive(sink.Archive());
        ASSERT_TRUE(OpenDataArchive());
    }
    void TearDown() override {
        // The sheet is released and flushed while the base fixture is still up.
        ReleaseCandidateSheet();
        Flush();
        PrimFixture::TearDown();
    }
};

TEST_F(CandidatePanelsTest, TheSheetLoadsOnceAndAReleaseWithoutItDoesNothing) {
    ReleaseCandidateSheet();
    EXPECT_EQ(DiarySheet, nullptr);
    LoadCandidateSheet();
    TextureList* first = DiarySheet;
    ASSERT_NE(first, nullptr);
    LoadCandidateSheet();
    EXPECT_EQ(DiarySheet, first) << "the first texture stays";
    ReleaseCandidateSheet();
    EXPECT_EQ(DiarySheet, nullptr);
    ReleaseCandidateSheet();
    EXPECT_EQ(DiarySheet, nullptr);
}

TEST_F(CandidatePanelsTest, ThePanelsSitOnTheirRowsAndTheCaptionOnItsSide) {
    LoadCandidateSheet();
    static SCandidatePanel panel;
    DrawCandidatePanel(panel, 1, false, false);
    // Row 1: y = 216 + 272.
    EXPECT_FLOAT_EQ(panel.background.rect[0], 148.0f);
    EXPECT_FLOAT_EQ(panel.background.rect[1], 488.0f);
    EXPECT_FLOAT_EQ(panel.background.rect[2], 892.0f);
    EXPECT_FLOAT_EQ(panel.background.rect[3], 744.0f);
    EXPECT_TRUE(panel.highlight.IsHidden());
    // Row 1 takes the sprite two after the base and row 0 the base itself, a step of two for each
    // candidate.
    const SpriteDef& labelA = GetDiarySprite(kCandidateLabelSprites + 2);
    EXPECT_FLOAT_EQ(panel.labelA.rect[0], 368.0f);
    EXPECT_FLOAT_EQ(panel.labelA.rect[1], 528.0f);
    EXPECT_FLOAT_EQ(panel.labelA.rect[2], 368.0f + labelA.w) << "the second candidate's label";
    EXPECT_FLOAT_EQ(panel.labelB.rect[0], 188.0f);
    EXPECT_FLOAT_EQ(panel.labelB.rect[1], 448.0f);

    DrawCandidatePanel(panel, 0, true, true);
    EXPECT_FALSE(panel.highlight.IsHidden());
    // The highlight reaches beyond its panel: 32 to the left of 148 and 36 above row 0's top at
    // 216.
    EXPECT_FLOAT_EQ(panel.highlight.rect[0], 116.0f);
    EXPECT_FLOAT_EQ(panel.highlight.rect[1], 180.0f);
    EXPECT_FLOAT_EQ(panel.highlight.rect[2], 912.0f);
    EXPECT_FLOAT_EQ(panel.highlight.rect[3], 492.0f);
    EXPECT_EQ((panel.highlight.Flags() >> 16) & 0xFu, 1u) << "blend mode 1";
    EXPECT_FLOAT_EQ(panel.labelA.rect[2] - panel.labelA.rect[0], GetDiarySprite(kCandidateLabelSprites).w);

    // Latin script: 616 wide, the centre moved out by a third of 100.
    static SCandidateCaption caption;
    DrawCandidateCaption(caption, "12", true, true);
    // The bar is centred on c + 272, and 308 is half of its 616. In Korean it is 516 wide, half of
    // which is 258, and on the other side it starts at 376 + 272 - 258 = 390 with no shift by a
    // third.
    const float c = 1000.0f + 100.0f / 3.0f;
    EXPECT_NEAR(caption.bar.rect[0], c + 272.0f - 308.0f, 1e-3);
    EXPECT_NEAR(caption.bar.rect[2] - caption.bar.rect[0], 616.0f, 1e-3);
    EXPECT_FLOAT_EQ(caption.bar.rect[1], 688.0f);
    SetTextLanguage(kLanguageKorean);
    DrawCandidateCaption(caption, "12", false, false);
    EXPECT_NEAR(caption.bar.rect[0], 376.0f + 272.0f - 258.0f, 1e-3);
    EXPECT_NEAR(caption.bar.rect[2] - caption.bar.rect[0], 516.0f, 1e-3);
    // The language is a global setting, so it is put back for the tests that follow.
    SetTextLanguage(kLanguageEnglish);
}

} // namespace
