#pragma once
// The movie files beside the archive: short opening movies in both quality folders
// ("mdat/Low/m001.dat", "mdat/High/m001.dat", and the second opening movie of the
// Latin-script languages, "m002_WEST.dat") and the ending movie the staff roll plays
// over ("m042.dat").
#include <string>

namespace datagen {

// Writes the files under outFolder (which must exist); false with the reason.
bool WriteMovieFiles(const std::string& outFolder, std::string& error);

} // namespace datagen
