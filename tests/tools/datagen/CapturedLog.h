#pragma once
// The run log of a default-data test, written into a temporary file: its text so far.
#include <cstdio>
#include <string>
#include <vector>

inline std::string ReadCapturedLog(std::FILE* log) {
    std::fflush(log);
    std::rewind(log);
    std::string text;
    char chunk[512];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, log)) text.append(chunk, n);
    return text;
}

// Each step's first line found after the one before it in a run's log; the first not
// found, or "".
inline std::string FirstStepMissing(const std::string& log, const std::vector<std::string>& steps) {
    std::size_t at = 0;
    for (const std::string& step : steps) {
        const std::size_t found = log.find(step, at);
        if (found == std::string::npos) return step;
        at = found + 1;
    }
    return "";
}
