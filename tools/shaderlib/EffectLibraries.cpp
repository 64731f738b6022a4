#include "tools/shaderlib/EffectLibraries.h"

#include "engine/effect/EffectShaderConstants.h"
#include "engine/effect/EffectShaderPrograms.h"

namespace shaderlib {

std::string EffectPassVertexProgram(std::uint32_t pass) {
    if (pass >= 58) return "EffectMesh.vs.hlsl";
    // Passes that sample neither texture read the view transform alone.
    const bool ports = fzgl::PassUsesDepthTexture(pass) || fzgl::PassUsesSceneTexture(pass);
    return ports ? "Effect.vs.hlsl" : "EffectPlain.vs.hlsl";
}

std::string EffectPassPixelProgram(std::uint32_t pass) {
    if (pass >= 58) return "EffectMesh.ps.hlsl";
    if (pass >= 46) return "EffectLit.ps.hlsl";
    if (pass >= 29) return "EffectDistort.ps.hlsl";
    if (pass >= 17) return "EffectSoft.ps.hlsl";
    if (pass >= 9) return "EffectGrey.ps.hlsl";
    // Passes 6 and 8 lift the texture towards white; the others multiply.
    return (pass == 6 || pass == 8) ? "EffectLift.ps.hlsl" : "EffectPlain.ps.hlsl";
}

namespace {

// The textures a pixel program reads, by the sampler codes the shader binds them with:
// the entry's textures from 128, the depth 131, the scene copy 132.
std::string PassTextures(const std::string& pixel) {
    std::string t = " tex=tex0:128:0";
    if (pixel == "EffectGrey.ps.hlsl") t += " tex=tex1:129:0";
    if (pixel == "EffectSoft.ps.hlsl") t += " tex=texDepth:131:0";
    if (pixel == "EffectDistort.ps.hlsl") t += " tex=texScene:132:0";
    return t;
}

} // namespace

std::string EffectShaderDescription(const std::string& name) {
    std::string d = "library " + name + "\nversion 5300\npasses " + std::to_string(kEffectLibraryPasses) + "\n";
    d += "technique 0 0 0 0 0 0 0 0 0 0 0 0\n";
    for (std::uint32_t p = 0; p < kEffectLibraryPasses; ++p)
        d += "pass vs=" + EffectPassVertexProgram(p) + " ps=" + EffectPassPixelProgram(p) +
             PassTextures(EffectPassPixelProgram(p)) + "\n";
    return d;
}

ProgramSource EffectShaderPrograms() {
    return [](const std::string& name, std::uint32_t) {
        const std::size_t dot = name.rfind(".hlsl");
        if (dot == std::string::npos) return fixtures::Bytes{};
        const fzgl::S_EMBEDDED_FILE* program = fzgl::FindEffectShaderProgram((name.substr(0, dot) + ".cso").c_str());
        if (!program) return fixtures::Bytes{};
        return fixtures::Bytes(program->bytes, program->bytes + program->size);
    };
}

} // namespace shaderlib
