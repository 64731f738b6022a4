#pragma once
// A movie's music cues from the movie table: started, re-levelled and stopped as the
// movie clock passes their times, its voice track started once, and, at the end, the
// music set as it would be after the whole movie (also for movies an event skip
// passes over).
#include <cstdint>

struct CMovieFixData;

// While set, the end of every movie stops the music.
void SetStopMusicAfterMovie(bool on);
bool GetStopMusicAfterMovie();

class MovieSoundCues {
public:
    static constexpr std::uint32_t kMaxCues = 16;

    void Build(std::uint32_t movie);
    // The movie clock in sixtieths; the voice track starts once while the stream plays.
    void Update(std::uint32_t clock, bool streamPlaying);
    void Finish();

    std::uint32_t CueCount() const { return m_count; }

private:
    const CMovieFixData* m_cues[kMaxCues] = {};
    bool m_fired[kMaxCues] = {};
    std::uint32_t m_count = 0;
    std::uint32_t m_startMusic = 0xFFFFFFFFu;
    bool m_keepMusic = false;
    std::uint32_t m_movie = 0;
    bool m_voiceStarted = false;
};

// The movie to play for movie n under the protagonist chosen in the current game:
// the other protagonist's movie of n's table row, when there is one.
std::uint32_t SelectProtagonistMovie(std::uint32_t movie);
// Bit n of the play record's movie-seen set (n < 70), with a game slot active.
void MarkMovieSeen(std::uint32_t movie);
bool IsMovieSeen(std::uint32_t movie);
