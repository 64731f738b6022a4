// The shared UI resources: the common sheet's start-up and shutdown behind their
// marker, the three monster icon sheets' lookups, and the capture picture's texture
// coordinates.
#include "game/main/DataArchive.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"
#include "tests/game/ui/PrimFixture.h"
#include "tools/datagen/FlatCanvas.h"
#include "tools/datagen/UiShaderWriter.h"
#include "tools/fixtures/LinkDataWriter.h"

#include <gtest/gtest.h>

namespace {

class CommonUIResourcesTest : public PrimFixture {
protected:
    void SetUp() override {
        PrimFixture::SetUp();
        // A small stand-in sheet of language 0: the recording device takes no upload of
        // 4 MB or more.
        datagen::FlatCanvas canvas(64, 64);
        fixtures::LinkDataWriter w;
        w.SetRaw(datagen::kUiShaderFileId, datagen::UiShaderFile());
        w.SetRaw(kCommonSheetFileId, datagen::FlatTextureFile(canvas));
        CloseDataArchive();
        WriteArchive(w);
        ASSERT_TRUE(OpenDataArchive());
    }
    void TearDown() override {
        TermCommonUIResources();
        ReleaseTexture(&CommonSheet);
        Flush();
        PrimFixture::TearDown();
    }
};

TEST_F(CommonUIResourcesTest, TheSheetLivesFromInitToTermAndTermWithoutInitLeavesItBe) {
    TermCommonUIResources();
    EXPECT_EQ(CommonSheet, nullptr) << "nothing to end";
    InitCommonUIResources();
    TextureList* sheet = CommonSheet;
    ASSERT_NE(sheet, nullptr);
    InitCommonUIResources();
    EXPECT_EQ(CommonSheet, sheet) << "a second init loads nothing";
    TermCommonUIResources();
    EXPECT_EQ(CommonSheet, nullptr);

    // A sheet loaded by other means, no marker: the term keeps it.
    CommonSheet = LoadTextureById(kCommonSheetFileId);
    ASSERT_NE(CommonSheet, nullptr);
    TermCommonUIResources();
    EXPECT_NE(CommonSheet, nullptr);
    // An init over it only marks; the term then releases it.
    sheet = CommonSheet;
    InitCommonUIResources();
    EXPECT_EQ(CommonSheet, sheet);
    TermCommonUIResources();
    EXPECT_EQ(CommonSheet, nullptr);
}

// Without a monster table every id is its own base id.
TEST(MonsterIconSheetTest, EachSheetAnswersByBaseIdWithinItsTableAndSheet) {
    const SpriteDef* a = GetMonsterIconSpriteA(111, 2);
    ASSERT_NE(a, nullptr) << "the tier 2 table has 143 entries";
    EXPECT_EQ(a->cell, 139);
    EXPECT_EQ(GetMonsterIconSpriteA(111, 0), nullptr) << "the tier 0 table has 111";
    EXPECT_EQ(GetMonsterIconSpriteA(10, 0), nullptr) << "an entry of -1";
    EXPECT_EQ(GetMonsterIconSpriteA(0, 3), nullptr);
    EXPECT_EQ(GetMonsterIconSpriteA(0, -1), nullptr);
    EXPECT_EQ(GetMonsterIconSpriteA(-1, 0), nullptr);
    ASSERT_NE(GetMonsterIconSpriteA(0, 0), nullptr);
    EXPECT_EQ(GetMonsterIconSpriteA(0, 0)->cell, 0);

    ASSERT_NE(GetMonsterIconSpriteB(112), nullptr);
    EXPECT_EQ(GetMonsterIconSpriteB(112)->cell, 69);
    EXPECT_EQ(GetMonsterIconSpriteB(10), nullptr) << "base 10 has no icon";
    EXPECT_EQ(GetMonsterIconSpriteB(113), nullptr) << "past the 113 entries";

    ASSERT_NE(GetMonsterIconSpriteC(11), nullptr);
    EXPECT_EQ(GetMonsterIconSpriteC(11)->cell, 10);
    EXPECT_EQ(GetMonsterIconSpriteC(10), nullptr);
    EXPECT_EQ(GetMonsterIconSpriteC(113), nullptr);
    EXPECT_EQ(GetMonsterIconSpriteC(-1), nullptr);
}

TEST(CapturePictureTest, PicturesUpTo1024HighHold1280By720AndTallerOnes1920By1080) {
    struct Case {
        std::uint32_t w, h;
        float u, v;
    } cases[] = {{2048, 1024, 1280.0f / 2048, 720.0f / 1024}, {2048, 1025, 1920.0f / 2048, 1080.0f / 1025},
                 {1280, 720, 1.0f, 1.0f},                     {2048, 2048, 1920.0f / 2048, 1080.0f / 2048},
                 {0, 720, 1.0f, 1.0f},                        {1280, 0, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        float uv[4] = {9, 9, 9, 9};
        CapturePictureTexCoords(c.w, c.h, uv);
        EXPECT_FLOAT_EQ(uv[0], 0.0f);
        EXPECT_FLOAT_EQ(uv[1], 0.0f);
        EXPECT_FLOAT_EQ(uv[2], c.u) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(uv[3], c.v) << c.w << " x " << c.h;
    }
}

} // namespace
