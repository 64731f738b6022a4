/*
 * Drives the music and voice that go with a movie and keeps the record of which movies were seen.
 * Build collects the movie's table rows and notes the music playing at that moment, Update fires
 * the rows as the clock passes them, and Finish works out the music to leave behind. Build has to
 * come first, before any cue changes the music, since Finish may go back to what it noted. Finish
 * reads the rows and not what has fired, so it gives the same music after a skip.
 */
#include "game/app/movie/MovieSoundCues.h"

#include "game/data/GameOptions.h"
#include "game/data/GameSaveData.h"
#include "game/data/MusicFixData.h"
#include "game/data/PlayRecord.h"
#include "game/data/SaveDataManager.h"
#include "sound/MusicRequests.h"

#include <atomic>

namespace {

std::atomic<bool> g_stopMusicAfterMovie{false};
// Applied to every cue's volume when it is requested: 80 percent becomes 0.8 * 0.4975 = 0.398.
constexpr float kMovieMusicScale = 0.4975f;
constexpr std::uint32_t kMovieCount = 70;

bool MovieGameSlotActive() {
    const CSaveDataManager* saves = CSaveDataManager::GetInstance();
    // The cast turns a negative slot number into a huge one, so one comparison rejects both ends.
    return saves && static_cast<std::uint32_t>(saves->GetCurrentSlot()) < CSaveDataManager::kSlots;
}

std::uint32_t MovieFadeMs(std::int16_t fadeFrames) {
    // Frames are sixtieths of a second: 30 give 500 ms. Zero and negative counts mean no fade.
    return fadeFrames > 0 ? static_cast<std::uint32_t>(fadeFrames) * 1000u / 60u : 0u;
}

} // namespace

void SetStopMusicAfterMovie(bool on) { g_stopMusicAfterMovie.store(on); }
bool GetStopMusicAfterMovie() { return g_stopMusicAfterMovie.load(); }

void MovieSoundCues::Build(std::uint32_t movie) {
    m_startMusic = GetCurrentBGMId();
    m_count = 0;
    m_movie = movie;
    m_voiceStarted = false;
    // For these two movies Finish leaves music and voice alone, unless the stop flag is set.
    m_keepMusic = movie == 26 || movie == 48;
    const CAllMovieFixData* table = CAllMovieFixData::GetInstance();
    if (!table) return;
    // Rows past the sixteenth match are ignored. Table order is kept, and both Update and Finish
    // depend on it.
    for (std::int32_t i = 0; i < table->GetCount() && m_count < kMaxCues; ++i) {
        const CMovieFixData* row = table->GetByIndex(i);
        if (!row) continue;
        if (static_cast<std::uint32_t>(row->movie) == movie ||
            (row->variantMovie >= 0 && static_cast<std::uint32_t>(row->variantMovie) == movie)) {
            m_fired[m_count] = false;
            m_cues[m_count++] = row;
        }
    }
}

void MovieSoundCues::Update(std::uint32_t clock, bool streamPlaying) {
    for (std::uint32_t i = 0; i < m_count; ++i) {
        const CMovieFixData& cue = *m_cues[i];
        // Negative times never fire.
        const auto time = static_cast<float>(cue.cueTime);
        // A cue fires when the clock reaches its time, so time 0 fires on the first update. After
        // a jump in the clock all overdue cues fire in one call, in table order.
        if (m_fired[i] || time < 0.0f || time > static_cast<float>(clock)) continue;
        const float volume = static_cast<float>(cue.volumePercent) / 100.0f * kMovieMusicScale;
        switch (cue.cueKind) {
        case 0: RequestBGM(static_cast<std::uint32_t>(cue.musicId), volume); break;
        case 1: SetBGMVolume(volume, MovieFadeMs(cue.fadeFrames)); break;
        case 2: StopBGM(MovieFadeMs(cue.fadeFrames)); break;
        default: break;
        }
        // End kinds 3 to 5 are marked as well, though they do nothing here; they count only in
        // Finish.
        m_fired[i] = true;
    }
    // The voice waits for the stream so that it does not start ahead of the picture.
    if (m_voiceStarted || !streamPlaying) return;
    m_voiceStarted = true;
    const CGameSaveData* game = GetCurrentGameData();
    const std::int32_t voiceSet = game ? game->options.GetFlagOption(CGameOptions::kVoiceSetByte) : 0;
    // Movie 12 asks for 112 with voice set 1 and for 182 with any other value or without a game.
    // Movies 0 to 2 request nothing, yet still count as started.
    if (m_movie >= 3) RequestSecondStream((voiceSet == 1 ? 100u : 170u) + m_movie, 0.892f);
}

void MovieSoundCues::Finish() {
    std::uint32_t after = m_startMusic;
    float volume = 1.0f;
    std::int32_t endKind = -1;
    // Walks the rows as if the movie had run to its end: the last timed start or stop decides the
    // music, the last timed start or level change its volume. Rows with negative times are left
    // out, except for the end kinds, whose time is not looked at.
    for (std::uint32_t i = 0; i < m_count; ++i) {
        const CMovieFixData& cue = *m_cues[i];
        const bool timed = cue.cueTime >= 0;
        switch (cue.cueKind) {
        case 0:
            if (timed) {
                after = static_cast<std::uint32_t>(cue.musicId);
                volume = static_cast<float>(cue.volumePercent) / 100.0f;
            }
            break;
        case 1:
            if (timed) volume = static_cast<float>(cue.volumePercent) / 100.0f;
            break;
        case 2:
            if (timed) after = kNoMusic;
            break;
        case 3:
        case 4:
        case 5: endKind = cue.cueKind; break;
        default: break;
        }
    }
    // Kind 5 returns to the music from before the movie, kind 4 keeps what the cues led to, and
    // kind 3 or no end row leaves none. The volume stays that of the last cue, even for kind 5.
    if (endKind == 5) after = m_startMusic;
    else if (endKind != 4) after = kNoMusic;
    if (!GetStopMusicAfterMovie()) {
        if (m_keepMusic) return;
        if (after < 240) {
            // Music that already has the wanted number is not stopped first; the request below
            // then only has to bring its volume.
            if (GetCurrentBGMId() != after) StopBGM(0);
            StopSecondStream();
            RequestBGM(after, volume * kMovieMusicScale);
            return;
        }
    }
    // Reached with the stop flag set or with no music to go on with: the music fades out over half
    // a second.
    StopSecondStream();
    StopBGM(500);
}

std::uint32_t SelectProtagonistMovie(std::uint32_t movie) {
    if (movie >= kMovieCount || !MovieGameSlotActive()) return movie;
    const CAllMovieFixData* table = CAllMovieFixData::GetInstance();
    const CGameSaveData* game = GetCurrentGameData();
    if (!table || !game) return movie;
    const bool second = game->protagonistChoice != 0;
    // The first row that names the movie in either column decides. With a row of 10 and 11, the
    // second protagonist asking for 10 gets 11 and the first asking for 11 gets 10; the other two
    // requests come back unchanged.
    for (std::int32_t i = 0; i < table->GetCount(); ++i) {
        const CMovieFixData* row = table->GetByIndex(i);
        if (!row) continue;
        if (row->movie >= 0 && static_cast<std::uint32_t>(row->movie) == movie) {
            if (second && row->variantMovie >= 0 && static_cast<std::uint32_t>(row->variantMovie) < kMovieCount)
                return static_cast<std::uint32_t>(row->variantMovie);
            return movie;
        }
        if (row->variantMovie >= 0 && static_cast<std::uint32_t>(row->variantMovie) == movie) {
            // The row's first number is taken only when it names a movie.
            if (!second && row->movie >= 0 && static_cast<std::uint32_t>(row->movie) < kMovieCount)
                return static_cast<std::uint32_t>(row->movie);
            return movie;
        }
    }
    return movie;
}

void MarkMovieSeen(std::uint32_t movie) {
    CPlayRecord* record = GetPlayRecordBlock();
    if (movie >= kMovieCount || !record || !MovieGameSlotActive()) return;
    record->SetMovieSeen(movie, true);
}

// Unlike marking, reading needs no active game slot; a missing record or a number from 70 up
// counts as not seen.
bool IsMovieSeen(std::uint32_t movie) {
    const CPlayRecord* record = GetPlayRecordBlock();
    return movie < kMovieCount && record && record->IsMovieSeen(movie);
}
