#include "tools/datagen/MovieFileWriter.h"

#include "tools/fixtures/MovieWriter.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

namespace datagen {

namespace {

bool MovieWriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

bool MovieMakeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

} // namespace

bool WriteMovieFiles(const std::string& outFolder, std::string& error) {
    // One second with sound; the picture steps through greys so a player shows motion.
    fixtures::MoviePlan plan;
    plan.width = 64;
    plan.height = 36;
    plan.frames = 30;
    plan.framesPerSecond = 30;
    plan.topLuma = {235, 200, 160, 120, 80};
    plan.bottomLuma = {16, 60, 100, 140, 180};
    std::vector<std::uint8_t> bytes;
    if (!fixtures::WriteMovie(plan, &bytes, &error)) return false;
    const std::string mdat = outFolder + "/mdat";
    if (!MovieMakeFolder(mdat)) {
        error = "cannot make " + mdat;
        return false;
    }
    for (const char* quality : {"Low", "High"}) {
        const std::string folder = mdat + "/" + quality;
        // The opening's two movies (the second in its file for the Latin-script languages)
        // and the ending's, which the staff roll plays over.
        if (!MovieMakeFolder(folder) || !MovieWriteWhole(folder + "/m001.dat", bytes) ||
            !MovieWriteWhole(folder + "/m002_WEST.dat", bytes) || !MovieWriteWhole(folder + "/m042.dat", bytes)) {
            error = "cannot write the movie into " + folder;
            return false;
        }
    }
    return true;
}

} // namespace datagen
