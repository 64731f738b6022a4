#pragma once
// The run log of a default-data test, written into a temporary file: its text so far.
#include <cstdio>
#include <string>

inline std::string ReadCapturedLog(std::FILE* log) {
    std::fflush(log);
    std::rewind(log);
    std::string text;
    char chunk[512];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, log)) text.append(chunk, n);
    return text;
}
