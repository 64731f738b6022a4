// Runs a fuzz target without libFuzzer: every seed, every truncation of every seed,
// then a bounded, deterministic run of byte mutations. Used by ctest so that the
// targets are exercised by every test build, sanitizers included.
#include "fuzz/FuzzTarget.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::uint64_t g_state = 0x9E3779B97F4A7C15ull;

std::uint64_t Next() {
    g_state ^= g_state << 13;
    g_state ^= g_state >> 7;
    g_state ^= g_state << 17;
    return g_state;
}

void Run(const OvtFuzzInput& input) {
    // Copy into an exactly sized heap block so that ASan sees any overread.
    std::uint8_t* copy = static_cast<std::uint8_t*>(std::malloc(input.size() ? input.size() : 1));
    if (!input.empty()) std::memcpy(copy, input.data(), input.size());
    LLVMFuzzerTestOneInput(copy, input.size());
    std::free(copy);
}

void Mutate(OvtFuzzInput& bytes) {
    const int edits = 1 + static_cast<int>(Next() % 8);
    for (int i = 0; i < edits; ++i) {
        const std::uint64_t kind = Next() % 6;
        if (bytes.empty() || kind == 0) {
            bytes.insert(bytes.begin() + (bytes.empty() ? 0 : Next() % (bytes.size() + 1)),
                         static_cast<std::uint8_t>(Next()));
            continue;
        }
        const std::size_t at = Next() % bytes.size();
        switch (kind) {
        case 1: bytes[at] = static_cast<std::uint8_t>(Next()); break;
        case 2: bytes[at] ^= static_cast<std::uint8_t>(1u << (Next() % 8)); break;
        case 3: bytes.resize(at); break;
        case 4: {
            static const std::uint8_t kInteresting[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
            const std::size_t n = std::min<std::size_t>(4, bytes.size() - at);
            const std::uint8_t v = kInteresting[Next() % 5];
            for (std::size_t k = 0; k < n; ++k) bytes[at + k] = v;
            break;
        }
        default: bytes.erase(bytes.begin() + at); break;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    long iterations = 1000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--iterations") == 0) iterations = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--seed") == 0) g_state = std::strtoull(argv[i + 1], nullptr, 0) | 1u;
    }
    OvtFuzzSeedList seeds;
    OvtFuzzSeeds(seeds);
    seeds.push_back({});
    for (const OvtFuzzInput& seed : seeds) {
        Run(seed);
        // Every prefix of a small seed, and a spread of prefixes of a large one.
        const std::size_t step = seed.size() > 512 ? seed.size() / 256 : 1;
        for (std::size_t n = 0; n < seed.size(); n += step) Run(OvtFuzzInput(seed.begin(), seed.begin() + n));
    }
    for (long i = 0; i < iterations; ++i) {
        OvtFuzzInput bytes = seeds[Next() % seeds.size()];
        Mutate(bytes);
        Run(bytes);
    }
    std::printf("%zu seeds, %ld mutations: no fault\n", seeds.size(), iterations);
    return 0;
}
