// The shared UI texture handles: the file each reads by text language, which of them
// the screens ask whether they are loaded, and how a handle reads its file once however
// often it is loaded, stays empty for a file that cannot be read and is empty again
// after its release.
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "game/main/DataArchive.h"
#include "game/ui/PictureLibrary.h"
#include "game/ui/menu/CommendationSheet.h"
#include "game/ui/prim/SharedTextureSlot.h"
#include "game/ui/window/SkillEditWnd.h"
#include "source/system/Settings.h"
#include "tests/game/ui/PrimFixture.h"
#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/MenuSheetWriter.h"
#include "tools/fixtures/LinkDataWriter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// Pins the file choice row by row. The skill sheet has a file for each Latin-script language, 5612
// to 5616, while Korean (4) and Traditional Chinese (6) share 5611. The commendation sheet has
// just two answers in these rows: 5655 for languages 0 and 5, 5654 for 4 and 6. The last two rows,
// handles 0 and 24, expect file 0, the answer for a handle without a file.
TEST(SharedUiHandleTest, EachHandleReadsItsFileInTheTextLanguage) {
    // Languages: 0 English, 1 French, 2 German, 3 Italian, 4 Korean, 5 Spanish, 6 Traditional Chinese.
    struct Case {
        std::uint32_t handle, language, file;
    } cases[] = {
        {kHandleSkillSheet, 0, 5612},    {kHandleSkillSheet, 1, 5613},    {kHandleSkillSheet, 2, 5614},
        {kHandleSkillSheet, 3, 5615},    {kHandleSkillSheet, 4, 5611},    {kHandleSkillSheet, 5, 5616},
        {kHandleSkillSheet, 6, 5611},    {kHandleCommendationSheet, 0, 5655}, {kHandleCommendationSheet, 5, 5655},
        {kHandleCommendationSheet, 4, 5654}, {kHandleCommendationSheet, 6, 5654}, {kHandleAccessoryPictures, 6, 5651},
        {kHandleHudGaugeSheet, 1, 5632}, {kHandleHudSheet, 6, 5644},      {kHandleMenuPartsSheet, 2, 5599},
        {kHandleLetterSheet, 3, 5607},   {kHandleStatusIconSheet, 4, 184}, {kHandleFamilyIconSheet, 0, 5646},
        {kHandlePortraitSheet, 5, 5647}, {kHandleDiarySheet, 2, 179},     {kHandleSmallPictures, 1, 5653},
        {kHandleCommendationIconSheet, 0, 5648}, {kHandleMonsterIconSheet, 0, 5649}, {kHandleAllyIconSheet, 3, 5650},
        {kHandleGuardPictures, 4, 5652}, {kHandleResultSheet, 6, 5676},   {kHandleStaffRollSheet, 1, 5594},
        {kHandleTheaterSheet, 2, 7007},  {kHandleTitleSheet, 5, 161},     {kHandleSignSheet, 1, 5664},
        {kHandleWorldMapSheet, 4, 5621}, {kHandleWorldMapBannerSheet, 6, 5630},
        {0, 0, 0},                       {24, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "handle " << c.handle << " language " << c.language);
        EXPECT_EQ(SharedUiHandleFileId(c.handle, c.language), c.file);
    }
}

TEST(SharedUiHandleTest, ThirteenHandlesHaveAnIsLoadedTest) {
    const std::vector<std::uint32_t> marked = {2, 3, 4, 5, 6, 7, 8, 12, 13, 16, 19, 22, 23};
    std::vector<std::uint32_t> found;
    // The loop starts at 0 and ends one past the handle count, so a yes for a number outside the
    // range would add an entry and fail the comparison. It collects in rising order, which is why
    // the expected list must stay sorted.
    for (std::uint32_t h = 0; h <= kSharedUiHandleCount + 1; ++h)
        if (SharedUiHandleHasLoadedTest(h)) found.push_back(h);
    EXPECT_EQ(found, marked);
}

// The sheets loaded through the global functions outlive a test object, so this fixture has to
// empty them between tests.
class SharedTextureSlotTest : public PrimFixture {
protected:
    // Runs even when a fatal assertion ended the test early, so a test may leave its sheets
    // loaded. Releasing a sheet that is not loaded does nothing, so all four can be released
    // whatever the test did. The language goes back to English because the setting is global too.
    void TearDown() override {
        ReleaseSkillSheet();
        ReleaseAccessoryPictureSheet();
        ReleaseGuardPictureSheet();
        ReleaseSmallPictureSheet();
        Flush();
        SetTextLanguage(kLanguageEnglish);
        PrimFixture::TearDown();
    }
    // An archive of small sheets: file id and texture count, told apart by the count.
    void OpenSheets(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> files) {
        // The archive is closed before it is written anew and then opened again, so later loads
        // find just these files. The assertion at the end leaves this helper alone, not the test,
        // so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        fixtures::LinkDataWriter w;
        for (const auto& [id, textures] : files) w.SetRaw(id, SmallSheet(textures));
        CloseDataArchive();
        WriteArchive(w);
        ASSERT_TRUE(OpenDataArchive());
    }
    // A texture file of `textures` 8 x 8 textures.
    static std::vector<std::uint8_t> SmallSheet(std::uint32_t textures) {
        // At most 7 textures, the size of the pixel array below. Each gets 8 * 8 * 4 = 256 bytes,
        // four to a pixel.
        datagen::SheetLayout layout;
        for (std::uint32_t t = 0; t < textures; ++t) layout.width[t] = layout.height[t] = 8;
        std::vector<std::uint8_t> pixels[7];
        for (std::uint32_t t = 0; t < textures; ++t) pixels[t].assign(8 * 8 * 4, 0xFF);
        return datagen::SheetFileOf(layout, pixels, false);
    }
};

TEST_F(SharedTextureSlotTest, ALoadFillsOnlyAnEmptySlot) {
    datagen::EntrySink sink;
    ASSERT_TRUE(datagen::WriteMenuSheets(OVT_DATAGEN_SOURCES, sink)) << sink.Error();
    CloseDataArchive();
    WriteArchive(sink.Archive());
    ASSERT_TRUE(OpenDataArchive());
    SetTextLanguage(kLanguageEnglish);
    SharedTextureSlot slot;
    // A failed load must leave the slot empty and usable: the same slot takes the menu parts sheet
    // a few lines down.
    EXPECT_FALSE(slot.Load(kHandleTheaterSheet)) << "no such texture in the archive";
    EXPECT_EQ(slot.Get(), nullptr);
    EXPECT_FALSE(slot.Load(0)) << "no such handle";
    ASSERT_TRUE(slot.Load(kHandleMenuPartsSheet));
    TextureList* first = slot.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(slot.IsLoaded());
    // Changing the language does not reload a filled slot. Load still answers true, but the
    // pointer stays the same until a Release.
    SetTextLanguage(kLanguageFrench);
    EXPECT_TRUE(slot.Load(kHandleMenuPartsSheet));
    EXPECT_EQ(slot.Get(), first) << "a loaded slot is never replaced";
    Flush();
    slot.Release();
    EXPECT_EQ(slot.Get(), nullptr);
    // A second Release finds the slot empty and must be harmless.
    slot.Release();
    Flush();
    ReleaseCommendationSheet(); // never loaded: nothing to drop
    EXPECT_EQ(GetCommendationSheet(), nullptr);
}

// The skill sheet follows the language through its own table: French reads 5613 and
// Spanish 5616 (not 5612 + 5), Korean 5611, which this archive lacks.
TEST_F(SharedTextureSlotTest, TheSkillSheetLoadsOnceReleasesOnceAndStaysEmptyWithoutItsFile) {
    // 5617 is a decoy: it is 5612 + 5, the file Spanish would get if the language number were
    // simply added. The texture count then tells them apart, 3 for the decoy and 2 for the right
    // file, 5616.
    ASSERT_NO_FATAL_FAILURE(OpenSheets({{5613, 1}, {5616, 2}, {5617, 3}}));

    SetTextLanguage(kLanguageFrench);
    TextureList* first = LoadSkillSheet();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_count, 1u);
    EXPECT_TRUE(IsSkillSheetLoaded());
    EXPECT_EQ(LoadSkillSheet(), first);
    EXPECT_EQ(first->m_refCount, 1u) << "the second load read nothing";
    // One release is enough after two loads, since the second load took no further reference.
    ReleaseSkillSheet();
    EXPECT_EQ(SkillSheet, nullptr);
    ReleaseSkillSheet();
    EXPECT_FALSE(IsSkillSheetLoaded());
    Flush();

    SetTextLanguage(kLanguageSpanish);
    ASSERT_NE(LoadSkillSheet(), nullptr);
    EXPECT_EQ(SkillSheet->m_count, 2u);
    ReleaseSkillSheet();
    Flush();

    SetTextLanguage(kLanguageKorean);
    // With 5611 absent the load answers null and the sheet does not count as loaded.
    EXPECT_EQ(LoadSkillSheet(), nullptr);
    EXPECT_FALSE(IsSkillSheetLoaded());
}

TEST_F(SharedTextureSlotTest, TheItemPicturesLoadTogether) {
    ASSERT_NO_FATAL_FAILURE(OpenSheets({{5651, 1}, {5652, 1}, {5653, 1}}));
    // One call fills all three sheets, from files 5651 to 5653. Nothing is released here; TearDown
    // does that.
    LoadItemPictureSheets();
    EXPECT_NE(GetAccessoryPictureSheet(), nullptr);
    EXPECT_NE(GetGuardPictureSheet(), nullptr);
    EXPECT_NE(GetSmallPictureSheet(), nullptr);
}

} // namespace
