/*
 * Turns movie numbers and scene indexes into file paths under the quality folder picked by the
 * resolution setting, and tests whether a movie's file can be opened. The builders write into the
 * caller's buffer and return false for a number out of range, a null buffer or a path that does
 * not fit, so the buffer is to be used only after true.
 */
#include "game/app/movie/MoviePaths.h"

#include "source/system/Settings.h"

#include <cstdio>

namespace {

// snprintf returns the length the whole text needs, without the ending null: a result equal to the
// capacity already means a cut path, and a negative one an error.
bool MoviePathFits(int written, std::size_t capacity) { return written >= 0 && static_cast<std::size_t>(written) < capacity; }

} // namespace

const char* GetMovieQualityFolder() { return GetResolutionIndex() >= 4 ? "High" : "Low"; }

bool BuildMoviePath(std::uint32_t number, char* out, std::size_t capacity) {
    if (number > 139 || !out) return false;
    if (number >= 70) number -= 70;
    char name[8] = "";
    if (number <= 52) std::snprintf(name, sizeof name, "m%03u", static_cast<unsigned>(number));
    const char* folder = GetMovieQualityFolder();
    const char* suffix = "";
    // With language 4 at a high resolution, 72 becomes 2 and gives "./mdat/High/m002_KOR.dat".
    if (number == 2) {
        const std::uint32_t language = GetTextLanguage();
        suffix = language == 4 ? "_KOR" : language == 6 ? "_TWN" : "_WEST";
    }
    return MoviePathFits(std::snprintf(out, capacity, "%s/mdat/%s/%s%s.dat", ".", folder, name, suffix), capacity);
}

bool BuildSceneMoviePath(std::uint32_t index, char* out, std::size_t capacity) {
    static const char* const kSceneMovies[23] = {"m00d", "m01d", "m02d_a", "m03d_a", "m04d", "m05d", "m06d", "m07d",
                                                 "m08d", "m09d", "m10d", "m11d",   "m12d",   "m13d", "m14d", "m15d",
                                                 "m16d", "m17d", "m18d", "m19d",   "m03d_b", "m02d_b", "m07d_b"};
    if (index >= 23 || !out) return false;
    return MoviePathFits(
        std::snprintf(out, capacity, "%s/mdat/%s/%s.dat", ".", GetMovieQualityFolder(), kSceneMovies[index]), capacity);
}

bool MovieFileExists(std::uint32_t number) {
    char path[260];
    if (!BuildMoviePath(number, path, sizeof path)) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

