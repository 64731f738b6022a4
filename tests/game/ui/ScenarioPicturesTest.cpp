// The scenario pictures: the size table and the sheet sizes it gives, the generated
// container read back through the loader, which slots a scenario's portraits fill, the
// title card over them, and the sign layout.
#include "game/battle/BattleEnv.h"
#include "game/data/BattleFixData.h"
#include "game/ui/hud/ScenarioPictures.h"
#include "game/ui/hud/SignSheet.h"
#include "game/ui/hud/TitleCard.h"
#include "game/main/DataArchive.h"
#include "tests/game/ui/PrimFixture.h"
#include "tests/game/ui/QueryFixture.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/MenuSheetWriter.h"
#include "tools/datagen/ScenarioPictureWriter.h"

#include <gtest/gtest.h>

namespace {

// The indices are the first and last of each size band, so a band edge moved by one shows up.
// Sheet sides start at 32 and double until the picture fits: 640 gives 1024, 96 gives 128, 432
// gives 512, while 64 is a power of two already and stays 64.
TEST(ScenarioPictureSizeTest, EachKindHasItsSizeAndTheSheetIsTheNextPowerOfTwoFromThirtyTwo) {
    struct Case {
        std::uint32_t index;
        std::uint16_t w, h, sheetW, sheetH;
    } cases[] = {
        {0, 640, 96, 1024, 128},    {49, 640, 96, 1024, 128},   {50, 1024, 96, 1024, 128},
        {149, 1024, 96, 1024, 128}, {150, 768, 64, 1024, 64},   {249, 768, 64, 1024, 64},
        {250, 768, 432, 1024, 512}, {299, 768, 432, 1024, 512}, {300, 480, 72, 512, 128},
        {329, 480, 72, 512, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        SpriteDef def{};
        SetNameTextureSprite(def, c.index);
        EXPECT_EQ(def.w, c.w);
        EXPECT_EQ(def.h, c.h);
        EXPECT_EQ(def.sheetWidth, c.sheetW);
        EXPECT_EQ(def.sheetHeight, c.sheetH);
    }
    // Index 330 is one past the last band. The sprite starts zeroed, so a width still 0 means the
    // call wrote no size for an index outside the table.
    SpriteDef untouched{};
    SetNameTextureSprite(untouched, 330);
    EXPECT_EQ(untouched.w, 0);
    EXPECT_EQ(ScenarioPictureSize(50, false).width, 896) << "the other script's titles are narrower";
}

class ScenarioPicturesTest : public PrimFixture {
protected:
    void SetUp() override {
        PrimFixture::SetUp();
        // Both writers fill one sink, so the archive holds the scenario pictures and the menu
        // sheets together. The open archive is closed before the new data is written and opened
        // again after, so the loader reads the generated container.
        datagen::EntrySink sink;
        ASSERT_TRUE(datagen::WriteScenarioPictures(sink)) << sink.Error();
        ASSERT_TRUE(datagen::WriteMenuSheets(OVT_DATAGEN_SOURCES, sink)) << sink.Error();
        CloseDataArchive();
        WriteArchive(sink.Archive());
        ASSERT_TRUE(OpenDataArchive());
        // Scenario 7 is the row the loading test asks for: title 1 and subtitle 2, which land in
        // slots 51 and 152.
        CBtlSnFixData row;
        row.Reset();
        row.id = 7;
        row.pictures[0] = 1;
        row.pictures[1] = 2;
        querytest::AddFixtureRecord<CAllBtlSnFixData>(row);
    }
    // Pictures go first and the base fixture last, as the base was set up first. A test may have
    // released the pictures itself, so the release here can run on slots that are empty already.
    void TearDown() override {
        ReleaseScenarioPortraits();
        Flush();
        CAllBtlSnFixData::Destroy();
        PrimFixture::TearDown();
    }
};

TEST_F(ScenarioPicturesTest, AScenarioLoadsItsOwnPicturesAndThoseItsParagraphsNameAndNothingElse) {
    // A title id fills slot 50 + id and a subtitle id slot 150 + id, so title 2 is slot 52 and
    // subtitle 0 is slot 150. The counts are passed beside the arrays and must match them.
    const std::int32_t titles[] = {2, 5, -1, 100};
    const std::int32_t subtitles[] = {0};
    LoadScenarioPortraits(7, titles, 4, subtitles, 1);
    struct Case {
        std::int32_t slot;
        bool loaded;
    } cases[] = {
        {51, true},   // the row's title 1
        {152, true},  // the row's subtitle 2
        {52, true},   // the paragraphs' title 2
        {55, false},  // title 5: its container item is empty
        {150, true},  // the paragraphs' subtitle 0
        {50, false},  // painted, never asked for
        {250, false}, // help pictures load with their notice
        {149, false}, // -1 and 100 name no picture
    };
    for (const Case& c : cases) EXPECT_EQ(GetScenarioPicture(c.slot) != nullptr, c.loaded) << c.slot;
    const SScenarioPicture* title = GetScenarioPicture(51);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->width, 1024);
    EXPECT_EQ(title->height, 96);
    EXPECT_EQ(title->sheetHeight, 128);
    for (std::uint32_t k = 0; k < kScenarioSheets; ++k) EXPECT_NE(GetScenarioSheet(k), nullptr) << k;

    // The card of the scenario shows both its pictures.
    CBattleEnv env;
    // The card takes no id: it finds its scenario through the current battle environment and reads
    // the title and subtitle from that scenario's row.
    S_BATTLE_SCENARIO_SETUP setup;
    setup.scenarioId = 7;
    setup.sceneType = 1;
    env.SetScenarioSetupUnchecked(setup);
    CBattleEnv::SetInstance(&env);
    CTitleCard card;
    EXPECT_TRUE(card.ShowScenarioTitleCard());
    EXPECT_EQ(card.titleId, 1);
    EXPECT_EQ(card.subtitleId, 2);
    // The timer is set by hand to a moment when both pictures show, instead of stepping the card
    // up to it.
    card.timer = 100.0f;
    card.Draw(false, true);
    EXPECT_FALSE(card.pictures.title.IsHidden());
    EXPECT_FALSE(card.pictures.subtitle.IsHidden());
    // The 1024-wide title is centred on x 960, so its left edge is 448. It fills 96 of the sheet's
    // 128 rows, so the bottom texture coordinate is 0.75.
    EXPECT_FLOAT_EQ(card.pictures.title.rect[0], 960.0f - 512.0f);
    EXPECT_FLOAT_EQ(card.pictures.title.uv[3], 96.0f / 128.0f) << "the picture's part of its texture";
    // The fixture adds no row 500, so there is no title to show and the call reports false.
    setup.scenarioId = 500;
    env.SetScenarioSetupUnchecked(setup);
    CTitleCard none;
    EXPECT_FALSE(none.ShowScenarioTitleCard());
    // The environment is a local of this test, so the global pointer must be cleared before it
    // goes out of scope. The checks since it was set are EXPECTs, which do not return early past
    // this line.
    CBattleEnv::SetInstance(nullptr);

    ReleaseScenarioPortraits();
    EXPECT_EQ(GetScenarioPicture(51), nullptr);
    EXPECT_EQ(GetScenarioSheet(0), nullptr);
}

TEST_F(ScenarioPicturesTest, AnArchiveWithoutTheContainerLeavesEverySlotEmpty) {
    CloseDataArchive();
    WriteArchive(fixtures::LinkDataWriter{});
    ASSERT_TRUE(OpenDataArchive());
    // 50, 150 and 250 are valid slots whose pictures are absent, while 400 and -1 lie outside the
    // table. Neither sort may count as loaded.
    const std::int32_t wanted[] = {50, 150, 250, 400, -1};
    EXPECT_EQ(LoadScenarioPictures(wanted, 5), 0u);
    for (std::int32_t slot : {50, 150, 250}) EXPECT_EQ(GetScenarioPicture(slot), nullptr);
}

// The left edge is 960 less half the sign's width: 448 means a sign 1024 wide, 576 one 768 wide
// and 320 one 1280 wide. Position is laid out even without a sheet, but the sprite stays hidden.
TEST(SignLayoutTest, SignsCentreAtTheMiddleAndTheShortLatinOnesSitHigher) {
    struct Case {
        std::uint32_t sign;
        float left, top;
    } cases[] = {{11, 960.0f - 640.0f, 788.0f}, {0, 448.0f, 711.0f}, {2, 448.0f, 731.0f},
                 {4, 576.0f, 747.0f},         {7, 448.0f, 788.0f}};
    for (const Case& c : cases) {
        CPrimSprt sprite;
        LayoutSign(sprite, c.sign);
        EXPECT_FLOAT_EQ(sprite.rect[0], c.left) << c.sign;
        EXPECT_FLOAT_EQ(sprite.rect[1], c.top) << c.sign;
        EXPECT_TRUE(sprite.IsHidden()) << "no sheet loaded";
    }
}

} // namespace
