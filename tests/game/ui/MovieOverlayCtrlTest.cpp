/*
 * Checks two picture overlays that follow a movie's clock: a staff roll placed by the second and a
 * logo chosen by the frame. The first two tests exercise placement and colour arithmetic alone,
 * with no archive or device. The others write and open an archive, then call Load, SetTime and
 * Draw in that order, because Draw queues nothing for pictures that were not loaded. Results are
 * read from the controllers and from the shared draw list, whose count adds up over draws until
 * ResetQueue. The text language selects the logo file, so it is set before Load.
 */
#include "game/ui/OPLogoCtrl.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/MovieSprite.h"
#include "game/ui/StaffrollCtrl.h"

#include "source/system/Settings.h"
#include "tests/engine/graphics/NullGfxDevice.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/MoviePictureWriter.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <gtest/gtest.h>

namespace {

// Place depends on its arguments alone. Slides last six seconds from 500, with a one-second fade
// at each end: 517.9 leaves 0.1 x 255 = 25.5, truncated to 25. At 540 the scroll offset is 20 x
// 165.4 = 3308, which puts cell 21 at -2228, wholly above the screen, so cell 22 is the one sprite
// left. The Latin cells are the others plus 21: 18 becomes 39, 0 becomes 21 and 16 becomes 37.
TEST(StaffrollPlacement, SlidesScrollingAndClosingPagesFollowTheMovieSecond) {
    struct Case {
        float t;
        bool latin;
        std::uint32_t count;
        std::int32_t cell; // of the first sprite placed
        float x, y;
        std::uint8_t alpha;
    } cases[] = {
        {499.9f, true, 0, 0, 0, 0, 0},
        {500.5f, true, 1, 39, 576, 436, 127}, // fading in
        {503.0f, true, 1, 39, 576, 436, 255},
        {505.5f, true, 1, 39, 576, 436, 127}, // fading out
        {506.5f, true, 1, 40, 576, 436, 127},
        {517.9f, true, 1, 41, 576, 436, 25},
        {519.0f, true, 0, 0, 0, 0, 0},
        {520.0f, true, 1, 21, 128, 1080, 255},       // the first page enters from the bottom
        {535.0f, true, 2, 21, 128, 1080 - 2481, 255}, // two pages: offset 15 x 165.4
        {540.0f, true, 1, 22, 128, 2048 + 1080 - 3308, 255},
        {720.0f, true, 1, 37, 320, 1080, 255},
        {739.0f, true, 1, 38, 320, 2048 + 1080 - 17 * 193.64706f, 255}, // held since 737
        {741.5f, true, 1, 38, 320, 2048 + 1080 - 17 * 193.64706f, 127},
        {742.0f, true, 0, 0, 0, 0, 0},
        {503.0f, false, 1, 18, 576, 436, 255},
        {520.0f, false, 1, 0, 128, 1080, 255},
        {720.0f, false, 1, 16, 320, 1080, 255},
    };
    for (const Case& c : cases) {
        CMovieSprite placed[CUIStaffrollCtrl::kMaxPlaced];
        const std::uint32_t n = CUIStaffrollCtrl::Place(c.t, c.latin, placed);
        ASSERT_EQ(n, c.count) << c.t;
        // With nothing placed, the first sprite was never filled in, so its fields say nothing.
        if (n == 0) continue;
        EXPECT_EQ(placed[0].Cell(), c.cell) << c.t;
        EXPECT_FLOAT_EQ(placed[0].X(), c.x) << c.t;
        // The position is a speed multiplied by seconds in floating point, hence the tolerance.
        EXPECT_NEAR(placed[0].Y(), c.y, 0.05f) << c.t;
        EXPECT_EQ(placed[0].Alpha(), c.alpha) << c.t;
    }
    CMovieSprite two[CUIStaffrollCtrl::kMaxPlaced];
    ASSERT_EQ(CUIStaffrollCtrl::Place(535.0f, true, two), 2u);
    EXPECT_EQ(two[1].Cell(), 22);
    // The second page sits one page height, 2048, below the first: -1401 + 2048 = 647, still on
    // the 1080-line screen.
    EXPECT_NEAR(two[1].Y(), 2048 + 1080 - 2481, 0.05f);
}

TEST(PrimSprt, FullScreenColoursPassTheGammaCurve) {
    CMovieSprite s;
    s.SetupFullScreen(0xFF8000, 128, true);
    EXPECT_EQ(s.W(), 1920.0f);
    EXPECT_EQ(s.H(), 1080.0f);
    // (128 / 255)^2.2 x 255 = 55.98, truncated to 55; 255 and 0 stay.
    EXPECT_EQ(s.Rgb(), 0xFF3700u);
    EXPECT_EQ(CMovieSprite::GammaByte(1), 0);
    EXPECT_EQ(CMovieSprite::GammaByte(64), 12);  // 0.25098^2.2 x 255 = 12.18
    // Alpha stays as passed and skips the curve, which would have turned 128 into 55.
    EXPECT_EQ(s.Alpha(), 128);
    EXPECT_TRUE(s.IsHidden());
}

class OverlayCtrlTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        CPrimDrawList::Create();
        device.Start();
    }
    // The controllers are singletons, so they are destroyed here even when a test stops at a
    // failed assertion. The language is a global setting and would carry over into the next test
    // if it were not put back.
    void TearDown() override {
        CUIOPLogoCtrl::Destroy();
        CUIStaffrollCtrl::Destroy();
        CPrimDrawList::Destroy();
        SetTextLanguage(kLanguageEnglish);
        device.Stop();
        ArchiveFixture::TearDown();
    }
    // One texture file per picture; the empty item holds nothing, the foreign item two
    // bytes that are no texture file.
    static fixtures::Bytes Pictures(std::uint32_t count, std::uint32_t emptyItem, std::uint32_t foreignItem) {
        fixtures::G1tFile picture;
        picture.textures = {fixtures::G1tPlainTexture(0, 2, 2, 1)};
        const fixtures::Bytes texture = fixtures::WriteG1t(picture);
        fixtures::PackedContainerWriter w(0);
        for (std::uint32_t i = 0; i < count; ++i)
            w.Add(i == emptyItem ? fixtures::Bytes{} : i == foreignItem ? fixtures::Bytes{1, 2} : texture);
        return w.Build();
    }
    NullGfxDevice device;
};

TEST_F(OverlayCtrlTest, TheLogoFollowsTheMovieFrameAndSkipsEmptyPictures) {
    fixtures::LinkDataWriter w;
    // The first file holds the 67 animation pictures and the second the 191 English logo pictures.
    w.SetRaw(6992, Pictures(67, 1, 999));
    w.SetRaw(6993, Pictures(191, 999, 66));
    WriteArchive(w);
    ASSERT_TRUE(OpenDataArchive());
    // The picture frame is movieFrames / 2. The animation index is that frame less 3542 and the
    // logo index is it less 3543: 7216 gives 3608, so 66 and 65. At 7218 the animation has run
    // past its last picture, 66, and at 7468 the logo has run past 190.
    struct Case {
        std::uint32_t movieFrames;
        std::int32_t animation, logo;
    } cases[] = {
        {7082, -1, -1}, // frame 3541
        {7084, 0, -1},
        {7086, -1, 0}, // animation picture 1 has no data
        {7216, 66, 65},
        {7218, -1, -1}, // logo picture 66 is no texture file
        {7466, -1, 190},
        {7468, -1, -1},
    };
    SetTextLanguage(kLanguageEnglish);
    CUIOPLogoCtrl* logo = CUIOPLogoCtrl::Create();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(CUIOPLogoCtrl::Create(), logo);
    // Load returns how many pictures are usable, so each file comes out one short of its item
    // count.
    EXPECT_EQ(logo->Load(), 66u + 190u);
    for (const Case& c : cases) {
        logo->SetTime(c.movieFrames);
        logo->Draw();
        EXPECT_EQ(logo->GetShownAnimation(), c.animation) << c.movieFrames;
        EXPECT_EQ(logo->GetShownLogo(), c.logo) << c.movieFrames;
    }
    // The queue was not reset between cases, so the draws add up: one each at 7084, 7086 and 7466,
    // and two at 7216.
    EXPECT_EQ(CPrimDrawList::Get()->GetQueued(CPrimDrawList::kNoLayer), 5u);
    // Both pictures of a frame are queued with their textures, the logo first; none
    // once unloaded.
    CPrimDrawList::Get()->ResetQueue();
    logo->SetTime(7216);
    logo->Draw();
    EXPECT_EQ(CPrimDrawList::Get()->GetQueued(CPrimDrawList::kNoLayer), 2u);
    EXPECT_NE(logo->GetLogoSprite().texture, nullptr);
    EXPECT_FLOAT_EQ(logo->GetLogoSprite().rect[0], 310.0f);
    // The size on screen is fixed by the controller; the texture behind it is only 2 x 2.
    EXPECT_FLOAT_EQ(logo->GetLogoSprite().rect[3], 602.0f + 256.0f);
    EXPECT_NE(logo->GetFullScreenSprite().texture, nullptr);
    EXPECT_FLOAT_EQ(logo->GetFullScreenSprite().rect[2], 2048.0f);
    // French has no logo file here; Korean has none at all.
    SetTextLanguage(kLanguageFrench);
    // Loading again must drop the English logos: 7086 showed logo 0 before and now shows none.
    logo->Load();
    logo->SetTime(7086);
    logo->Draw();
    EXPECT_EQ(logo->GetShownLogo(), -1);
    EXPECT_EQ(CUIOPLogoCtrl::LogoFileOf(kLanguageKorean), -1);
    EXPECT_EQ(CUIOPLogoCtrl::LogoFileOf(kLanguageSpanish), 6997);
    logo->Unload();
    // 7084 showed animation picture 0 while loaded, so -1 here comes from the unload and not from
    // the time.
    logo->SetTime(7084);
    logo->Draw();
    EXPECT_EQ(logo->GetShownAnimation(), -1);
    CPrimDrawList::Get()->ResetQueue();
    logo->Draw();
    EXPECT_EQ(CPrimDrawList::Get()->GetQueued(CPrimDrawList::kNoLayer), 0u);
}

// The generated sheet: every cell is drawn at its screen size, whatever its texels.
TEST_F(OverlayCtrlTest, TheGeneratedStaffRollSheetDrawsEachCellAtItsSize) {
    datagen::EntrySink sink;
    ASSERT_TRUE(datagen::WriteMoviePictures(sink));
    WriteArchive(sink.Archive());
    ASSERT_TRUE(OpenDataArchive());
    CUIStaffrollCtrl* roll = CUIStaffrollCtrl::Create();
    ASSERT_TRUE(roll->Load());
    struct Case {
        std::uint32_t second;
        std::uint32_t placed;
        float w, h;
    } cases[] = {
        {503, 1, 768, 208},   // a slide
        {535, 2, 1664, 2048}, // two scrolling pages
        {730, 1, 1280, 2048}, // a closing page
        {800, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // SetTime takes movie frames, 60 to the second.
        roll->SetTime(c.second * 60);
        roll->Draw();
        ASSERT_EQ(roll->GetPlacedCount(), c.placed) << c.second;
        for (std::uint32_t i = 0; i < c.placed; ++i) {
            EXPECT_EQ(roll->GetPlaced(i).W(), c.w) << c.second;
            EXPECT_EQ(roll->GetPlaced(i).H(), c.h) << c.second;
        }
        // The loop above checks the computed placement; this one checks the sprites built from it
        // for drawing, which must be visible, textured and of the same size.
        for (std::uint32_t i = 0; i < c.placed; ++i) {
            const CPrimSprt& sprite = roll->GetSprite(i);
            EXPECT_FALSE(sprite.IsHidden()) << c.second;
            EXPECT_NE(sprite.texture, nullptr) << c.second;
            EXPECT_FLOAT_EQ(sprite.rect[2] - sprite.rect[0], c.w) << c.second;
            EXPECT_FLOAT_EQ(sprite.rect[3] - sprite.rect[1], c.h) << c.second;
        }
    }
    // The generated logo files load whole in every Latin-script language.
    SetTextLanguage(kLanguageItalian);
    CUIOPLogoCtrl* logo = CUIOPLogoCtrl::Create();
    // Nothing is skipped here, unlike the 66 + 190 of the archive with one empty and one foreign
    // item.
    EXPECT_EQ(logo->Load(), 67u + 191u);
}

TEST_F(OverlayCtrlTest, TheStaffRollDrawsOnlyWithItsSheet) {
    fixtures::LinkDataWriter w;
    // A single unrelated entry lets the archive open, so it is Load that fails for want of the
    // sheet.
    w.SetRaw(1, fixtures::Bytes{1});
    WriteArchive(w);
    ASSERT_TRUE(OpenDataArchive());
    CUIStaffrollCtrl* roll = CUIStaffrollCtrl::Create();
    ASSERT_NE(roll, nullptr);
    EXPECT_FALSE(roll->Load());
    // Second 503 shows a slide when the sheet is loaded, so an empty queue here is due to the
    // missing sheet. The time is still kept.
    roll->SetTime(503 * 60);
    EXPECT_FLOAT_EQ(roll->GetTime(), 503.0f);
    roll->Draw();
    EXPECT_EQ(CPrimDrawList::Get()->GetQueued(CPrimDrawList::kNoLayer), 0u);
}

} // namespace
