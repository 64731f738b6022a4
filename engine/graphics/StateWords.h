#pragma once
// The packed state words of the recording side turned into device state descriptions:
// the keys of the replay's state caches and the arguments of the device's state
// factories read the same way through these.
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace fzgl {

struct S_BLEND_WORDS {
    std::uint32_t writeMasks;            // 4 bits per target
    std::uint32_t blend;                 // bit i enable of target i, target 0 factors, bit 30 per-target, 31 coverage
    const std::uint32_t* perTarget;      // seven words for targets 1-7 (read when bit 30 is set)
};
struct S_RASTERIZER_WORDS {
    std::uint32_t word;
    float slopeScaledBias;
};
struct S_DEPTH_STENCIL_WORDS {
    std::uint32_t depth;
    std::uint16_t front;
    std::uint16_t back;
};
struct S_SAMPLER_WORDS {
    std::uint16_t address;
    std::uint16_t filter;
    float lodBias;
};

// The filter value of (magnification, minification, mip filter, comparison) and the
// level-of-detail limit: 0 when the mip filter is none, else the largest float.
std::uint32_t SelectSamplerFilter(std::uint32_t magnification, std::uint32_t minification, std::uint32_t mip,
                                  float* maxLod, bool comparison);

plat::GpuBlendDesc BlendDescFromWords(const S_BLEND_WORDS& words);
plat::GpuRasterizerDesc RasterizerDescFromWords(const S_RASTERIZER_WORDS& words);
plat::GpuDepthStencilDesc DepthStencilDescFromWords(const S_DEPTH_STENCIL_WORDS& words);
plat::GpuSamplerDesc SamplerDescFromWords(const S_SAMPLER_WORDS& words);

// The sampler words packed in a 64-bit sampler word (address, filter, bias bits).
S_SAMPLER_WORDS SamplerWordsFromPacked(std::uint64_t samplerWord);

} // namespace fzgl
