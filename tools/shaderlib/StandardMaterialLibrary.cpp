#include "tools/shaderlib/StandardMaterialLibrary.h"

#include "engine/shader/StandardMaterialPrograms.h"

namespace shaderlib {

namespace {

// The state manager's 44 global constants in mask-bit order.
const char* const kStandardGlobals =
    "mL2P mL2WT bSkin nBLoop wmask nStageNum texIdx texBlend vSpMap vSAMap bSM bMatIdx bNN vCtrl txTrs01 txTrs23 "
    "txTrs45 txTrs67 vDithAlp nDirLit nPtLit nSpotLit nHemiLit nSSLoop jitter Scat sdplane scSM scSM2 vLPlane vTimer "
    "vS2VZ vSMDF vSMOf vCbW2S mWV vATest vS2LZ fLSize scSMD scSM2D nSFilter fogParam1For3PL fogParam2For3PL";

} // namespace

std::string StandardMaterialDescription(const std::string& name) {
    std::string d = "library " + name + "\n";
    d += std::string("globals ") + kStandardGlobals + "\n";
    d += "passes 1\n";
    // Flags, light limits, light-type mode 0, fog formula 1 and kind 1, no shadows.
    d += "technique 0 " + std::to_string(kStandardLightLimits[0]) + " " + std::to_string(kStandardLightLimits[1]) + " " +
         std::to_string(kStandardLightLimits[2]) + " " + std::to_string(kStandardLightLimits[3]) + " 0 1 1 0 0 0 0\n";
    // Any skinning mode and bone count up to the palette's 128 bones.
    d += "skinning 5 0 128 0\n";
    // Every colour source tolerated.
    d += "colorsource 15 0x3333\n";
    // One stage; a material with more stages still fits.
    d += "texturestage 1 1 0x10000 0 0 0 0 0 0 0\n";
    d += "pass vs=StandardMaterial.vs.hlsl ps=StandardMaterial.ps.hlsl\n";
    return d;
}

ProgramSource StandardMaterialPrograms() {
    return [](const std::string& name, std::uint32_t) {
        const std::size_t dot = name.rfind(".hlsl");
        if (dot == std::string::npos) return fixtures::Bytes{};
        const fzgl::S_EMBEDDED_FILE* program = fzgl::FindStandardMaterialProgram((name.substr(0, dot) + ".cso").c_str());
        if (!program) return fixtures::Bytes{};
        return fixtures::Bytes(program->bytes, program->bytes + program->size);
    };
}

fixtures::Bytes BuildStandardMaterialLibrary(const std::string& name) {
    if (!fzgl::FindStandardMaterialProgram("StandardMaterial.vs.cso")) return {};
    BuildResult built = BuildShaderLibrary(StandardMaterialDescription(name), StandardMaterialPrograms());
    return built.ok ? built.file : fixtures::Bytes{};
}

} // namespace shaderlib
