#pragma once
// A fresh scratch folder for a benchmark's files under $TMPDIR (default /tmp).
// Benchmarks have no way to go on without their files, so a failure ends the run.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace benchside {

inline std::string MakeScratchFolder(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        std::perror("benchmark scratch folder");
        std::exit(1);
    }
    return name.data();
}

inline void RemoveScratchFolder(const std::string& root) {
    if (!root.empty()) std::system(("rm -rf '" + root + "'").c_str());
}

} // namespace benchside
