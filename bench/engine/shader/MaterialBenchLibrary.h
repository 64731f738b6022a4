#pragma once
// The standard material as the shader benchmarks draw it: one technique with its light
// limits and fog, skinning, colour sources and one texture stage, every global taking
// part, one pass of the engine's embedded programs, and the given accessory records.
// Empty in a build without the programs.
#include "bench/StandardMaterialBench.h"
#include "engine/shader/GlobalConstants.h"

#include <vector>

namespace benchshader {

inline fixtures::Bytes MaterialBenchLibrary(const std::vector<fixtures::ShaderAccessoryRecord>& accessories = {}) {
    fixtures::ShaderLibrary lib;
    std::array<std::uint32_t, 12> technique{};
    technique[1] = 2, technique[2] = 2, technique[3] = 1, technique[4] = 1, technique[6] = 1, technique[7] = 1;
    lib.techniques = {technique};
    lib.skinning = {{5, 0, 128, 0}};
    lib.colorSources = {{15, 0x3333}};
    lib.textureStages = {{1, 1, 0x10000, 0, 0, 0, 0, 0, 0, 0}};
    lib.globalMask = fzgl::kGlobalMaskBits;
    lib.accessories = accessories;
    return StandardMaterialLibrary(lib);
}

} // namespace benchshader
