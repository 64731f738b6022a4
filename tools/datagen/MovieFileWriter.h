#pragma once
// The movie files beside the archive: a short opening movie in both quality folders
// ("mdat/Low/m001.dat", "mdat/High/m001.dat").
#include <string>

namespace datagen {

// Writes the files under outFolder (which must exist); false with the reason.
bool WriteMovieFiles(const std::string& outFolder, std::string& error);

} // namespace datagen
