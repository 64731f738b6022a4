#pragma once
// Runs one program of the tool chain with an argument list (never through a shell, so
// no file name is read as a command) and collects what it printed.
#include <string>
#include <vector>

namespace shadertool {

struct ProcessResult {
    bool started = false;
    int exitCode = -1;
    std::string output;  // standard output and standard error, interleaved
};

ProcessResult RunProgram(const std::vector<std::string>& argv);

}  // namespace shadertool
