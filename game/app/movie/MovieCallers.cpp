/*
 * Plays the credits and event movies through PlayMovie. An event movie runs at once unless back
 * reading is active or the scene is busy. It then waits in one shared queue until PlayAll empties
 * it.
 */
#include "game/app/movie/MovieCallers.h"

#include "game/app/movie/FullScreenMovie.h"
#include "game/app/movie/MovieSoundCues.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/Main.h"
#include "game/main/TrophyManager.h"

namespace {
constexpr std::uint32_t kCreditsMovie = 42;
constexpr std::uint32_t kClearTrophyChecker = 0;
} // namespace

bool PlayCreditsMovie() {
    // Read before playing: the movie marks itself seen.
    const bool seen = IsMovieSeen(kCreditsMovie);
    // On a first viewing seen is false, so the start button only pauses; later it also brings up
    // the skip question.
    const bool skipped = PlayMovie(kCreditsMovie, seen, true, true);
    CTrophyManager::RequestUnlock(kClearTrophyChecker);
    CTrophyManager::Flush();
    return skipped;
}

bool PlayEventMovie(std::uint32_t movie) { return PlayMovie(movie, true, true, true); }

void ApplyEventMovieAftermath(std::uint32_t movie) {
    MovieSoundCues cues;
    cues.Build(movie);
    cues.Finish();
}

void PassOverEventMovie(std::uint32_t movie) {
    ApplyEventMovieAftermath(movie);
    if (movie < 70) MarkMovieSeen(movie);
}

// False can also mean that the movie was queued, so it does not prove that it has played.
bool RunEventMovieCommand(std::uint32_t movie, bool sceneBusy) {
    if (CBackReadScheduler::IsActive() || sceneBusy) {
        GetSceneMovieRequests().Push({movie, true, true, true});
        return false;
    }
    return PlayEventMovie(movie);
}

CMovieRequestQueue& GetSceneMovieRequests() {
    static CMovieRequestQueue queue;
    return queue;
}

bool CMovieRequestQueue::Push(const SMovieRequest& request) {
    if (m_count >= kCapacity) return false;
    m_requests[m_count++] = request;
    return true;
}

void CMovieRequestQueue::PlayAll() {
    const std::uint32_t count = m_count;
    // Cleared before playing, so requests left over when the quit flag ends the loop are dropped.
    m_count = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (CMain::Instance()->GetQuitFlag()) break;
        const SMovieRequest& r = m_requests[i];
        if (r.movie >= 70) continue;
        PlayMovie(r.movie, r.skippable, r.captions, r.confirmSkip);
    }
}
