#pragma once
// Instruction-set features of the processor, numbered as the callers' feature words
// number them.
#include <cstdint>

namespace plat {

enum class ProcessorFeature : std::uint32_t {
    kMmx = 3,
    kSse = 6,
    k3DNow = 7,
    kSse2 = 10,
    kSse3 = 13,
};

bool IsProcessorFeaturePresent(ProcessorFeature feature);

} // namespace plat
