/*
 * Checks the title card from three sides: its layout as a pure function of time, the life of a
 * shown card, and the numbering of scenario name pictures. A card is shown only if the shared
 * scenario picture store holds something for it. Update then advances its timer, starts the sound
 * and the voice, and finally hides it, while Draw places the pictures for the current timer. The
 * store outlives a single test, so the fixture empties it before and after each one.
 */
#include "game/ui/PictureLibrary.h"
#include "game/ui/hud/TitleCard.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Gives a non-null handle that fills a picture slot without a real texture; it points at nothing
// and must not be dereferenced.
TextureHandle FakeTexture(std::uintptr_t n) { return reinterpret_cast<TextureHandle>(n); }

class TitleCardTest : public ::testing::Test {
protected:
    void SetUp() override { ClearScenarioPictures(); }
    void TearDown() override { ClearScenarioPictures(); }
    // Steps of one frame each; answers how many ran while the card showed.
    std::uint32_t RunUntilHidden(bool combat, std::uint32_t limit) {
        std::uint32_t n = 0;
        // The limit ends the loop if the card never hides; a result equal to the limit then shows
        // up as a wrong count.
        while (card.shown && n < limit) {
            card.Update(false, combat, 1.0f);
            ++n;
        }
        return n;
    }
    CTitleCard card;
};

// Phase 1 runs from 10 to 30 and widens the band from 200 to 1344, 57.2 a frame in whole frames:
// at 20.5 that is 200 + 10 x 57.2 = 772. Phase 2 takes 10 frames to narrow it to 1264 while the
// pictures fade in and drop by 20. Late in phase 3 everything fades together, half gone at 205 and
// fully at 220.
TEST(TitleCardLayout, BandAndPicturesFollowThePhases) {
    struct Case {
        float t;
        std::uint32_t phase;
        float band, alpha, bandAlpha, offset;
    } cases[] = {
        {0.0f, 0, 0.0f, 0.0f, 255.0f, 0.0f},     {9.9f, 0, 0.0f, 0.0f, 255.0f, 0.0f},
        {10.0f, 1, 200.0f, 0.0f, 255.0f, 0.0f},  {20.5f, 1, 772.0f, 0.0f, 255.0f, 0.0f}, // 10 whole frames of 20
        {30.0f, 2, 1344.0f, 0.0f, 255.0f, 20.0f}, {35.0f, 2, 1304.0f, 127.5f, 255.0f, 10.0f},
        {40.0f, 3, 1264.0f, 255.0f, 255.0f, 0.0f}, {189.0f, 3, 1264.0f, 255.0f, 255.0f, 0.0f},
        {205.0f, 3, 1264.0f, 127.5f, 127.5f, 0.0f}, {220.0f, 3, 1264.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const STitleCardLayout l = TitleCardLayout(c.t, false, 0.0f);
        EXPECT_EQ(l.phase, c.phase);
        EXPECT_FLOAT_EQ(l.bandWidth, c.band);
        EXPECT_FLOAT_EQ(l.alpha, c.alpha);
        EXPECT_FLOAT_EQ(l.bandAlpha, c.bandAlpha);
        EXPECT_FLOAT_EQ(l.offset, c.offset);
    }
    // The name band opens from 100 to W + 80 and settles at W, its picture not dropping.
    EXPECT_FLOAT_EQ(TitleCardLayout(10.0f, true, 500.0f).bandWidth, 100.0f);
    EXPECT_FLOAT_EQ(TitleCardLayout(30.0f, true, 500.0f).bandWidth, 580.0f);
    EXPECT_FLOAT_EQ(TitleCardLayout(35.0f, true, 500.0f).offset, 0.0f);
    EXPECT_FLOAT_EQ(TitleCardLayout(60.0f, true, 500.0f).bandWidth, 500.0f);
}

TEST_F(TitleCardTest, ACardNeedsATitleOrSubtitlePictureAndItsBandBoth) {
    // The store is still empty, so neither id finds a picture and the card stays hidden.
    EXPECT_FALSE(card.ShowTitleCard(3, 4));
    EXPECT_EQ(card.shown, 0);
    SetScenarioPicture(150 + 4, FakeTexture(0x10), 400, 60);
    // The range check matters because titles start at slot 50 and subtitles at 150: a title id of
    // 100 would land on the first subtitle.
    EXPECT_FALSE(card.ShowTitleCard(100, -1)) << "ids outside 0..99 are none";
    ASSERT_TRUE(card.ShowTitleCard(3, 4));
    // At 50 the opening is over and the fade has not begun, so the rectangle is at its resting
    // place.
    card.timer = 50.0f;
    card.Draw(false, true);
    EXPECT_TRUE(card.pictures.title.IsHidden());
    EXPECT_FALSE(card.pictures.subtitle.IsHidden());
    // The 400 by 60 picture is centred on (960, 458): 960 - 200 = 760 and 458 - 30 = 428.
    EXPECT_FLOAT_EQ(card.pictures.subtitle.rect[0], 760.0f);
    EXPECT_FLOAT_EQ(card.pictures.subtitle.rect[1], 428.0f);
    EXPECT_TRUE(card.pictures.band.IsHidden()) << "the band needs both pictures";
    EXPECT_EQ(card.phase, 3u);
}

TEST_F(TitleCardTest, ACardStartedUnderAnOpenBoxWaitsThenPlaysItsWholeTime) {
    SetScenarioPicture(50 + 1, FakeTexture(0x10), 600, 80);
    ASSERT_TRUE(card.ShowTitleCard(1, -1));
    // While the first argument is true the timer stands still and the sound is held back, so none
    // of these 40 steps counts.
    for (int i = 0; i < 40; ++i) card.Update(true, true, 1.0f);
    EXPECT_FLOAT_EQ(card.timer, 0.0f);
    EXPECT_EQ(card.startedSound, 0);
    // 250 frames to reach the end, and the step that finds it there hides the card.
    EXPECT_EQ(RunUntilHidden(true, 400), 251u);
    EXPECT_EQ(card.titleId, -1);
}

TEST_F(TitleCardTest, TheVoiceComesAt100FramesOnlyForAPictureCardInBattle) {
    SetScenarioPicture(50 + 1, FakeTexture(0x10), 600, 80);
    struct Case {
        bool combat, name;
        std::uint8_t voice;
    } cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
    for (const Case& c : cases) {
        if (c.name) card.ShowNameTitleCard();
        else ASSERT_TRUE(card.ShowTitleCard(1, -1));
        // These steps bring the timer to 100, but the voice waits for the next step, which finds
        // it there.
        for (int i = 0; i < 100; ++i) card.Update(false, c.combat, 1.0f);
        EXPECT_EQ(card.voiceDone, 0);
        card.Update(false, c.combat, 1.0f);
        EXPECT_EQ(card.voiceDone, c.voice);
        // The opening sound plays in every case, whether or not the voice follows.
        EXPECT_EQ(card.startedSound, 1);
        card.HideTitleCard(true);
    }
}

// Ids 13 and 36 are both moved up by 287, to 300 and 323, while 12 and 49 keep their own number.
// Ids outside 0..49 give -1.
TEST(ScenarioNamePicture, LocationPlatesSitPast300) {
    EXPECT_EQ(ScenarioNamePicture(12), 12);
    EXPECT_EQ(ScenarioNamePicture(13), 300);
    EXPECT_EQ(ScenarioNamePicture(36), 323);
    EXPECT_EQ(ScenarioNamePicture(49), 49);
    EXPECT_EQ(ScenarioNamePicture(50), -1);
    EXPECT_EQ(ScenarioNamePicture(-1), -1);
}

} // namespace
