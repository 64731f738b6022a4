#pragma once
// Generated movie files on disk for the graph's tests, and their drive paths.
#include "tools/fixtures/MovieWriter.h"
#include "tools/fixtures/ScratchFolder.h"

#include <cstdio>
#include <string>
#include <vector>

namespace movietest {

// Writes the bytes into a fresh scratch file; answers its drive path ("C:" + path).
inline std::u16string WriteScratchFile(const std::vector<std::uint8_t>& bytes, const char* name) {
    const std::string folder = fixtures::MakeScratchFolder("movie");
    const std::string path = folder + "/" + name;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::u16string drive = u"C:";
    for (char c : path) drive.push_back(static_cast<char16_t>(c));
    return drive;
}

inline std::u16string WriteMovieFile(const fixtures::MoviePlan& plan, const char* name = "m.dat") {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!fixtures::WriteMovie(plan, &bytes, &error)) return {};
    return WriteScratchFile(bytes, name);
}

} // namespace movietest
