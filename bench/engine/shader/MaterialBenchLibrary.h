#pragma once
// The standard material as the shader benchmarks draw it: one technique with its light
// limits and fog, skinning, colour sources and one texture stage, every global taking
// part, one pass of the engine's embedded programs, and the given accessory records.
// Empty in a build without the programs.
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/StandardMaterialPrograms.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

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
    for (std::uint32_t stage : {0u, 1u}) {
        const fzgl::S_EMBEDDED_FILE* f =
            fzgl::FindStandardMaterialProgram(stage ? "StandardMaterial.ps.cso" : "StandardMaterial.vs.cso");
        if (!f) return {};
        lib.programs[stage] = {fixtures::Bytes(f->bytes, f->bytes + f->size)};
    }
    lib.samplerTables = {{}};
    fixtures::ShaderPass pass;
    pass.programs = {0, 0, -1, -1, -1, -1};
    lib.passes = {pass};
    lib.accessories = accessories;
    return fixtures::WriteShaderLibrary(lib);
}

} // namespace benchshader
