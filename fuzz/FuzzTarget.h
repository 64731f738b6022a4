#pragma once
// Contract between a fuzz target and its drivers. A target defines both functions:
// LLVMFuzzerTestOneInput runs one input; OvtFuzzSeeds adds well-formed inputs built
// with the fixture builders of tools/, which the drivers start from.
#include <cstddef>
#include <cstdint>
#include <vector>

using OvtFuzzInput = std::vector<std::uint8_t>;
using OvtFuzzSeedList = std::vector<OvtFuzzInput>;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
void OvtFuzzSeeds(OvtFuzzSeedList& seeds);
