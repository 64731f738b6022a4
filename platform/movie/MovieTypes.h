#pragma once
// What the movie graph and its renderers exchange: result codes in the 32-bit form
// the game's callers test, media types and samples, and the renderer base with its
// three overridable operations.
#include <cstdint>

namespace plat {

using MovieResult = std::int32_t;

constexpr MovieResult kMovieOk = 0;
constexpr MovieResult kMovieFalse = 1;
// A change of run state still under way.
constexpr MovieResult kMovieStateChanging = 0x00040237;
// Some streams of the file found no renderer; the rest play.
constexpr MovieResult kMoviePartialRender = 0x00040242;
constexpr MovieResult kMovieUnexpected = static_cast<MovieResult>(0x8000FFFFu);
constexpr MovieResult kMovieNotImplemented = static_cast<MovieResult>(0x80004001u);
constexpr MovieResult kMovieNullPointer = static_cast<MovieResult>(0x80004003u);
constexpr MovieResult kMovieAbort = static_cast<MovieResult>(0x80004004u);
constexpr MovieResult kMovieFail = static_cast<MovieResult>(0x80004005u);
constexpr MovieResult kMovieOutOfMemory = static_cast<MovieResult>(0x8007000Eu);
constexpr MovieResult kMovieInvalidArgument = static_cast<MovieResult>(0x80070057u);
constexpr MovieResult kMovieFileNotFound = static_cast<MovieResult>(0x80070002u);
// The file is not a movie the demuxer knows.
constexpr MovieResult kMovieUnknownFormat = static_cast<MovieResult>(0x80040241u);
constexpr MovieResult kMovieNoSuchPin = static_cast<MovieResult>(0x80040216u);
// No renderer accepted any stream of the file.
constexpr MovieResult kMovieCannotRender = static_cast<MovieResult>(0x80040218u);

inline bool MovieSucceeded(MovieResult r) { return r >= 0; }

// Graph events (code, two parameters).
constexpr std::int32_t kMovieEventComplete = 1;

enum class MovieMajorType : std::uint32_t { None = 0, Video = 1, Audio = 2 };
enum class MovieSubtype : std::uint32_t { None = 0, Rgb24 = 1, Rgb32 = 2, Yuv420 = 3, Pcm = 4 };
enum class MovieFormatType : std::uint32_t { None = 0, VideoInfo = 1, WaveFormat = 2 };

// A video format in the bitmap convention: positive height means rows bottom first.
struct MovieVideoInfo {
    std::int32_t width;
    std::int32_t height;
    std::uint16_t bitsPerPixel;
    std::int64_t frameDuration; // 100 ns units
};

struct MovieMediaType {
    MovieMajorType major;
    MovieSubtype subtype;
    MovieFormatType formatType;
    MovieVideoInfo video;
};

struct MovieSample {
    const std::uint8_t* data;
    std::int64_t length;    // bytes of data
    std::int64_t startTime; // 100 ns units from the movie start
};

// The renderer base: the graph asks CheckMediaType of each type it can deliver,
// fixes the accepted one with SetMediaType and hands every frame to DoRenderSample on
// its decode thread.
class MovieVideoRendererBase {
public:
    virtual ~MovieVideoRendererBase() = default;
    virtual MovieResult CheckMediaType(const MovieMediaType* type) = 0;
    virtual MovieResult SetMediaType(const MovieMediaType* type) = 0;
    virtual MovieResult DoRenderSample(const MovieSample* sample) = 0;
};

// Bytes of one bottom-up 24-bit row: three per pixel, rounded up to whole words.
inline std::int64_t MovieRgb24Pitch(std::int64_t width) { return (width * 3 + 3) & ~std::int64_t{3}; }

} // namespace plat
