#pragma once
// A movie graph: one file source, its video connected to a renderer through a
// converter to bottom-up 24-bit rows, its sound to an audio sink, and a decode thread
// that hands each frame over when the graph's clock (the platform counter, or the
// frames' own count) reaches it. State changes, seeks and events never block the caller for long: a change of
// state is answered as still under way until the thread has taken it up.
#include "platform/movie/MovieAudioSink.h"
#include "platform/movie/MovieTypes.h"

#include <cstdint>

namespace plat {

enum class MovieRunState : std::uint32_t { Stopped = 0, Paused = 1, Running = 2 };

struct MovieGraphImpl;

class MovieGraph {
public:
    // Null when out of memory.
    static MovieGraph* Create();
    // Stops the decode thread, joins it and frees the graph; the renderer (not owned)
    // is not called again.
    ~MovieGraph();
    MovieGraph(const MovieGraph&) = delete;
    MovieGraph& operator=(const MovieGraph&) = delete;

    // The one video renderer, by name; kMovieUnexpected when one is already there.
    MovieResult AddRenderer(MovieVideoRendererBase* renderer, const char* name);
    // Opens the file as the graph's source: kMovieFileNotFound, kMovieUnknownFormat.
    MovieResult LoadFile(const char16_t* path);
    // The source's pins: a file of one stream has the single pin "Output".
    bool HasPin(const char* name) const;
    // Connects every stream the graph can render: kMoviePartialRender when some could
    // not be, kMovieCannotRender when none.
    MovieResult RenderFile();
    // Connects the named pin to what renders its kind of stream.
    MovieResult RenderPin(const char* name);
    // Connects the named pin straight to the renderer's input pin "In" (video only).
    MovieResult ConnectPin(const char* pin, const char* rendererPin);

    MovieResult Run();
    MovieResult Pause();
    MovieResult Stop();
    // The state; kMovieStateChanging (with the state asked for) while the decode
    // thread has not taken it up within timeoutMs.
    MovieResult GetState(std::uint32_t timeoutMs, MovieRunState* state);

    // Positions in 100 ns units from the start.
    MovieResult GetPosition(std::int64_t* position);
    MovieResult GetDuration(std::int64_t* duration);
    MovieResult SetPosition(std::int64_t position);

    // Takes the oldest event without waiting; kMovieAbort when there is none.
    MovieResult GetEvent(std::int32_t* code, std::intptr_t* param1, std::intptr_t* param2);

    // Sound attenuation in hundredths of a decibel (-10000 silence .. 0 full);
    // kMovieNotImplemented when no sound is connected.
    MovieResult SetVolume(std::int32_t level);
    MovieResult GetVolume(std::int32_t* level);
    MovieAudioSink& AudioSink();

    // Frames handed to the renderer and frames it refused, so far.
    std::uint64_t FramesRendered() const;
    std::uint64_t FramesRefused() const;
    // Frames handed over more than one frame's time after they were due.
    std::uint64_t FramesLate() const;
    // Frames passed over unshown: the clock was more than 8 sixtieths of a second past
    // them (every eighth of a run of such frames is still shown).
    std::uint64_t FramesDropped() const;
    // On by default; off, every frame is shown however late (a run that measures
    // decoding on a clock far ahead).
    void SetDropLatePictures(bool on);

    // A run counted by its frames: the graph's clock leaves the platform counter and
    // moves only by AdvanceFrameClock, so a movie plays its whole length in the same
    // number of frames however fast the frames go. Chosen before Run.
    void UseFrameClock(bool on);
    // Moves the frame clock on by `hundredNs`, then waits (for at most a few seconds
    // of a stuck decoder) until the decode thread has handed over all that is due by
    // then and waits for the clock again: each frame shows the same picture and the
    // end comes at the same frame, however long decoding takes.
    void AdvanceFrameClock(std::int64_t hundredNs);

private:
    MovieGraph() = default;
    MovieGraphImpl* m = nullptr;
};

} // namespace plat
