/*
 * Writes the standard material's library description as text, can double it with an instanced
 * skinning variant, and builds the plain form into a library file. The description is in the line
 * language that BuildShaderLibrary parses, and the other stage libraries reuse its head with
 * passes of their own. Programs come from the embedded compiled shaders instead of a compile step,
 * through a ProgramSource callback. Failures show up as empty bytes or as unchanged text, so
 * callers must check for them.
 */
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include "engine/shader/ShaderFile.h"
#include "engine/shader/StandardMaterialPrograms.h"

#include <sstream>
#include <vector>

namespace shaderlib {

namespace {

// The state manager's 44 global constants in mask-bit order.
const char* const kStandardGlobals =
    "mL2P mL2WT bSkin nBLoop wmask nStageNum texIdx texBlend vSpMap vSAMap bSM bMatIdx bNN vCtrl txTrs01 txTrs23 "
    "txTrs45 txTrs67 vDithAlp nDirLit nPtLit nSpotLit nHemiLit nSSLoop jitter Scat sdplane scSM scSM2 vLPlane vTimer "
    "vS2VZ vSMDF vSMOf vCbW2S mWV vATest vS2LZ fLSize scSMD scSM2D nSFilter fogParam1For3PL fogParam2For3PL";

} // namespace

// The pass line has to stay last and "passes 1" has to keep its spelling: StageLibraries.cpp keeps
// what precedes the first "pass " and, for multi-pass shaders, replaces "passes 1" in place.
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

// Returns the input unchanged whenever its shape doesn't fit: a line after the first pass line, a
// skinning count other than one, or passes that don't divide evenly. Its own output has two
// skinning records, so a second call changes nothing.
std::string WithInstancedForm(const std::string& description) {
    std::istringstream in(description);
    std::vector<std::string> head, passes;
    std::uint32_t techniques = 0, variants = 0, skinning = 0;
    for (std::string line; std::getline(in, line);) {
        const bool pass = line.rfind("pass ", 0) == 0;
        if (!pass && !passes.empty()) return description;
        if (line.rfind("technique ", 0) == 0) ++techniques;
        if (line.rfind("variant1 ", 0) == 0) ++variants;
        if (line.rfind("skinning ", 0) == 0) {
            if (++skinning != 1) return description;
            // The same record with the instanced flag in its first word.
            std::istringstream words(line.substr(9));
            std::uint32_t w[4] = {};
            for (std::uint32_t& v : w)
                if (std::string word; !(words >> word) || !(std::istringstream(word) >> v)) return description;
            // The original record goes in first and the flagged one right after it, matching the
            // pass order below, where each plain run precedes its instanced copy.
            head.push_back(line);
            line = "skinning " + std::to_string(w[0] | fzgl::kSkinningInstanced) + " " + std::to_string(w[1]) + " " +
                   std::to_string(w[2]) + " " + std::to_string(w[3]);
        }
        (pass ? passes : head).push_back(line);
    }
    // Passes run technique, then variant 1, then skinning outermost: each block of one
    // technique and variant is followed by its instanced copy.
    const std::size_t blocks = std::size_t{techniques ? techniques : 1u} * (variants ? variants : 1u);
    if (skinning != 1 || passes.empty() || passes.size() % blocks != 0) return description;
    // With one technique, two variant1 records and 8 passes, each is 4: passes 0-3, their copies,
    // passes 4-7, their copies. The 16 lines match the product doubled by the second skinning
    // record.
    const std::size_t each = passes.size() / blocks;
    const std::string from = "vs=StandardMaterial.vs.hlsl", to = "vs=StandardMaterialInstanced.vs.hlsl";
    std::string out;
    for (const std::string& line : head) out += line + "\n";
    for (std::size_t b = 0; b < blocks; ++b) {
        for (std::size_t i = 0; i < each; ++i) out += passes[b * each + i] + "\n";
        for (std::size_t i = 0; i < each; ++i) {
            std::string line = passes[b * each + i];
            // Passes with another vertex program are copied as they are, since the count must
            // still double.
            for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size()))
                line.replace(at, from.size(), to);
            out += line + "\n";
        }
    }
    return out;
}

// The stage is ignored because the file name already carries it: "Hair.ps.hlsl" is looked up as
// "Hair.ps.cso".
ProgramSource StandardMaterialPrograms() {
    return [](const std::string& name, std::uint32_t) {
        const std::size_t dot = name.rfind(".hlsl");
        if (dot == std::string::npos) return fixtures::Bytes{};
        const fzgl::S_EMBEDDED_FILE* program = fzgl::FindStandardMaterialProgram((name.substr(0, dot) + ".cso").c_str());
        if (!program) return fixtures::Bytes{};
        return fixtures::Bytes(program->bytes, program->bytes + program->size);
    };
}

// Empty when the embedded vertex program is absent or the build fails; the build's message is
// dropped.
fixtures::Bytes BuildStandardMaterialLibrary(const std::string& name) {
    if (!fzgl::FindStandardMaterialProgram("StandardMaterial.vs.cso")) return {};
    BuildResult built = BuildShaderLibrary(StandardMaterialDescription(name), StandardMaterialPrograms());
    return built.ok ? built.file : fixtures::Bytes{};
}

} // namespace shaderlib
