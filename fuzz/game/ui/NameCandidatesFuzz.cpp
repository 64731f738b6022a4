// The Chinese name candidates (file 6998) over arbitrary bytes: a table is taken whole,
// 34 groups each within its cap, every code a Big5 code, or left empty.
#include "fuzz/FuzzTarget.h"

#include "game/ui/flow/NameCandidates.h"

#include <cstdlib>

namespace {
std::uint16_t g_fuzzCandidateCodes[kChineseCandidateCapacity];
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    NameCandidateTable table;
    const std::uint32_t n = size > 0xFFFFFFu ? 0xFFFFFFu : static_cast<std::uint32_t>(size);
    if (!ParseNameCandidates(data, n, g_fuzzCandidateCodes, kChineseCandidateCapacity, &table)) {
        if (table.codeCount != 0 || table.groupCount != 0 || table.codes != nullptr) std::abort();
        return 0;
    }
    if (table.groupCount != kChineseCandidateGroups || table.codeCount > kChineseCandidateCapacity) std::abort();
    std::uint32_t total = 0;
    for (std::uint32_t g = 0; g < table.groupCount; ++g) {
        if (table.sizes[g] > kChineseGroupCaps[g]) std::abort();
        total += table.sizes[g];
    }
    if (total != table.codeCount || table.Offset(static_cast<std::int32_t>(table.groupCount)) != total) std::abort();
    for (std::uint32_t i = 0; i < total; ++i)
        if (!IsBig5Code(table.codes[i])) std::abort();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    // One candidate a group, and the table with only the first vowel's three.
    for (std::uint32_t each : {1u, 0u}) {
        std::vector<std::uint8_t> file{34, 0};
        for (std::uint32_t g = 0; g < 34; ++g) {
            const std::uint32_t count = each != 0 ? 1 : (g == 21 ? 3 : 0);
            file.push_back(static_cast<std::uint8_t>(count));
            file.push_back(0);
        }
        const std::uint32_t codes = each != 0 ? 34 : 3;
        for (std::uint32_t i = 0; i < codes; ++i) {
            file.push_back(static_cast<std::uint8_t>(0x40 + i));
            file.push_back(0xA4);
        }
        seeds.push_back(file);
    }
}
