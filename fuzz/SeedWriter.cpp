// In libFuzzer builds: `fuzz_x -write_seeds=DIR` is not a libFuzzer flag, so seeds are
// written by a constructor that runs before libFuzzer parses its arguments when the
// environment names a folder. Usage (see README): OVT_WRITE_SEEDS=dir ./fuzz_x -runs=0
#include "fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct SeedWriter {
    SeedWriter() {
        const char* dir = std::getenv("OVT_WRITE_SEEDS");
        if (!dir) return;
        OvtFuzzSeedList seeds;
        OvtFuzzSeeds(seeds);
        for (std::size_t i = 0; i < seeds.size(); ++i) {
            const std::string path = std::string(dir) + "/seed" + std::to_string(i);
            if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
                if (!seeds[i].empty()) std::fwrite(seeds[i].data(), 1, seeds[i].size(), f);
                std::fclose(f);
            }
        }
    }
};

SeedWriter g_writer;

} // namespace
