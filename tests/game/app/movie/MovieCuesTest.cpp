/*
 * Checks the sound requests that a movie's table rows lead to, the swap to a protagonist's own
 * movie and the marking of movies as seen. Tests put rows into the shared movie table through
 * Rows, and this has to happen before Build or SelectProtagonistMovie looks them up. Sound is
 * checked as text: requests are recorded, and a test compares that log or clears it between steps.
 * A game slot exists only after StartGame, and two tests first try the case without one.
 */
#include "game/app/movie/MovieSoundCues.h"
#include "game/data/GameSaveData.h"
#include "game/data/MusicFixData.h"
#include "game/data/PlayRecord.h"
#include "game/data/SaveDataManager.h"
#include "sound/MusicRequests.h"
#include "tests/game/app/movie/MovieFixture.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

namespace {

// A variant of -1 names no other movie. Fades count sixtieths of a second: 30 is recorded as 500
// and 6 as 100.
struct MovieRow {
    std::int32_t time;
    std::int16_t movie, variant, music, fade;
    std::int8_t kind;
    std::uint8_t volume;
};

class MovieCuesTest : public MovieFixture {
protected:
    void SetUp() override {
        MovieFixture::SetUp();
        CAllMovieFixData::Create();
        ResetMusicRequests();
        SetStopMusicAfterMovie(false);
    }
    void TearDown() override {
        CAllMovieFixData::Destroy();
        // Only tests that called StartGame have a save manager to destroy. The current game is
        // then cleared, so that the next test starts without one.
        if (CSaveDataManager::GetInstance()) CSaveDataManager::Destroy();
        SetCurrentGameData(nullptr);
        SetStopMusicAfterMovie(false);
        ResetMusicRequests();
        MovieFixture::TearDown();
    }
    // Each row's place in the list is written between movie and variant, a number MovieRow does
    // not hold. A failed ASSERT here leaves only this helper, and the test itself runs on.
    void Rows(std::initializer_list<MovieRow> rows) {
        fixtures::ByteWriter w;
        std::int16_t order = 0;
        for (const MovieRow& r : rows)
            w.I32(r.time).I16(r.movie).I16(order++).I16(r.variant).I16(r.music).I16(r.fade).I8(r.kind).U8(r.volume);
        ASSERT_TRUE(fixtures::ReadInto(*CAllMovieFixData::GetInstance(), w.Take()));
    }
    CGameSaveData* StartGame(bool secondProtagonist) {
        CSaveDataManager::Create();
        CSaveDataManager* saves = CSaveDataManager::GetInstance();
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_NE(saves, nullptr);
        saves->LoadSlot(0, false);
        CGameSaveData* game = GetCurrentGameData();
        EXPECT_NE(game, nullptr);
        if (game) game->protagonistChoice = secondProtagonist ? 1 : 0;
        return game;
    }
};

TEST_F(MovieCuesTest, CuesFireAsTheClockPassesThem) {
    Rows({{0, 10, -1, 0, 30, 2, 0},
          {60, 10, -1, 12, 0, 0, 100},
          {-1, 10, -1, 13, 0, 0, 100},
          {90, 10, -1, 0, 6, 1, 50},
          {0, 11, -1, 14, 0, 0, 100}});
    MovieSoundCues cues;
    cues.Build(10);
    EXPECT_EQ(cues.CueCount(), 4u);
    cues.Update(0, false);
    EXPECT_EQ(RecordedMusicRequests(), "StopBGM 500\n");
    // The voice track waits for a call with true, while the music cue at 60 is still one step
    // away.
    cues.Update(59, true);
    // The voice track of movie 10 with the first voice set: 170 + 10.
    EXPECT_EQ(RecordedMusicRequests(), "StopBGM 500\nRequestSecondStream 180 0.8920\n");
    ResetMusicRequests();
    // The jump from 59 to 90 passes two cues, fired in time order; 50 % then halves 0.4975 to
    // 0.2488.
    cues.Update(90, true);
    EXPECT_EQ(RecordedMusicRequests(), "RequestBGM 12 0.4975\nSetBGMVolume 0.2488 100\n");
    ResetMusicRequests();
    cues.Update(5000, true);
    EXPECT_EQ(RecordedMusicRequests(), "") << "each cue once; negative times never";
}

TEST_F(MovieCuesTest, NoVoiceTrackBeforeMovieThree) {
    MovieSoundCues cues;
    cues.Build(2);
    cues.Update(10, true);
    EXPECT_EQ(RecordedMusicRequests(), "");
}

TEST_F(MovieCuesTest, TheEndLeavesTheMusicAsAfterTheWholeMovie) {
    Rows({{0, 20, -1, 12, 0, 0, 80},  {100, 20, -1, 0, 0, 4, 0}, // keeps music 12 at 80 %
          {0, 21, -1, 12, 0, 0, 80},                               // no end kind: none
          {0, 22, -1, 12, 0, 0, 80},  {50, 22, -1, 0, 0, 5, 0},   // back to what played before
          {0, 26, -1, 12, 0, 0, 80},  {0, 26, -1, 0, 0, 4, 0}});
    struct Case {
        std::uint32_t movie;
        bool stopAfter;
        const char* expected;
    };
    // At 80 % the music is requested at 0.4975 x 0.8 = 0.3980. Movie 26 has its end row at time 0
    // instead of 100 and expects no request at all. With stopAfter set, movie 20 ends like 21, its
    // end row ignored.
    const Case cases[] = {
        {20, false, "StopBGM 0\nStopSecondStream\nRequestBGM 12 0.3980\n"},
        {21, false, "StopSecondStream\nStopBGM 500\n"},
        {22, false, "StopSecondStream\nRequestBGM 7 0.3980\n"}, // 7 still plays: not stopped first
        {26, false, ""},
        {20, true, "StopSecondStream\nStopBGM 500\n"},
    };
    for (const Case& c : cases) {
        ResetMusicRequests();
        RequestBGM(7, 1.0f); // playing when the movie starts
        SetStopMusicAfterMovie(c.stopAfter);
        MovieSoundCues cues;
        cues.Build(c.movie);
        const std::string before = RecordedMusicRequests();
        // Update is never called, so the result comes from the built rows alone.
        cues.Finish();
        EXPECT_EQ(RecordedMusicRequests().substr(before.size()), c.expected) << c.movie;
    }
}

TEST_F(MovieCuesTest, TheChosenProtagonistPicksTheMovie) {
    // The row 20 with variant 21 works both ways: asking for 21 as the first protagonist gives 20.
    Rows({{0, 20, 21, 0, 0, 0, 0}, {0, 30, -1, 0, 0, 0, 0}, {0, 75, 40, 0, 0, 0, 0}});
    EXPECT_EQ(SelectProtagonistMovie(20), 20u) << "no game slot";
    StartGame(true);
    struct Case {
        bool second;
        std::uint32_t asked, played;
    };
    const Case cases[] = {
        {true, 20, 21},  {false, 20, 20}, {false, 21, 20}, {true, 21, 21},
        {true, 30, 30},  // no variant: the movie itself, never "-1"
        {false, 40, 40}, // the row's first number is no movie: kept
        {true, 90, 90},  // above 69: never changed
    };
    for (const Case& c : cases) {
        GetCurrentGameData()->protagonistChoice = c.second ? 1 : 0;
        EXPECT_EQ(SelectProtagonistMovie(c.asked), c.played) << c.second << " " << c.asked;
    }
}

TEST_F(MovieCuesTest, SeenMoviesAreMarkedInThePlayRecord) {
    MarkMovieSeen(42); // no game: nothing to mark
    CGameSaveData* game = StartGame(false);
    ASSERT_NE(game, nullptr);
    MarkMovieSeen(42);
    MarkMovieSeen(3);
    MarkMovieSeen(70);
    EXPECT_EQ(game->playRecord.flagWords[0], 1u << 3);
    // Movie 42 is bit 42 - 32 = 10 of the second word; 70 leaves no mark.
    EXPECT_EQ(game->playRecord.flagWords[1], 1u << 10);
    EXPECT_EQ(game->playRecord.flagWords[2], 0u);
    EXPECT_TRUE(IsMovieSeen(42));
    EXPECT_FALSE(IsMovieSeen(41));
}

} // namespace
