#pragma once
// The callers of full-screen movies besides the opening: the credits, the event-script
// movie command and the queue of movies a battle asks for.
#include <cstdint>

// The ending movie with captions and the skip question; skippable only once it has
// been seen. Afterwards the clear trophy's checker runs at once. True when skipped.
bool PlayCreditsMovie();

// The event-script movie command: skippable, with captions and the skip question.
bool PlayEventMovie(std::uint32_t movie);
// A movie command that a skipped event passes over: the music ends up as it would
// after the movie, and the movie counts as seen.
void PassOverEventMovie(std::uint32_t movie);
// Only the music's part of that (the seen mark is the caller's).
void ApplyEventMovieAftermath(std::uint32_t movie);

struct SMovieRequest {
    std::uint32_t movie;
    bool skippable;
    bool captions;
    bool confirmSkip;
};

// The event-script movie command for movie 0..69: played at once unless archive reads
// run in the background or the scene is busy; then queued for the scene to play
// (dropped when the queue is full). True when it played and was skipped.
bool RunEventMovieCommand(std::uint32_t movie, bool sceneBusy);

// Movies queued for the next point where one may play, in order.
class CMovieRequestQueue {
public:
    static constexpr std::uint32_t kCapacity = 8;

    // False when the queue is full.
    bool Push(const SMovieRequest& request);
    // Plays every queued movie in order and empties the queue; numbers of 70 and
    // above are passed over. Stops at the quit flag.
    void PlayAll();
    std::uint32_t GetCount() const { return m_count; }
    void Clear() { m_count = 0; }

private:
    SMovieRequest m_requests[kCapacity] = {};
    std::uint32_t m_count = 0;
};

// The scene's queue: what event commands could not play at once, played by the scene
// flow once its battle frame has ended.
CMovieRequestQueue& GetSceneMovieRequests();
