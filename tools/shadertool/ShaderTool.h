#pragma once
// The build-time shader compiler: our HLSL through glslang to SPIR-V, checked by
// spirv-val, translated by spirv-cross to GLSL 4.50 for the GL backend, reflected, and
// written as a shader container.
#include "platform/gpu/ShaderReflection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shadertool {

struct ShaderToolOptions {
    std::string source;  // name.vs.hlsl, .hs, .ds, .gs, .ps or .cs
    std::string output;  // the container; intermediates are written beside it
    std::optional<plat::ShaderStage> stage;  // else from the source's name
    // A domain program takes its spacing and winding from this hull program (default:
    // the .hs.hlsl of the same base name).
    std::string hullSource;
    std::string entry = "main";
    std::vector<std::string> includeFolders;
    std::vector<std::string> defines;
    std::string glslang = "glslangValidator";
    std::string spirvVal = "spirv-val";
    std::string spirvCross = "spirv-cross";
};

struct ShaderToolResult {
    bool ok = false;
    std::string message;  // the reason of a failure, with the failing program's output
    plat::ShaderReflection reflection;
    std::vector<std::uint8_t> container;
};

std::optional<plat::ShaderStage> StageFromFileName(const std::string& path);

// True when the source declares a tbuffer, which has no GL form here.
bool DeclaresTBuffer(const std::string& source);

ShaderToolResult CompileShader(const ShaderToolOptions& options);

}  // namespace shadertool
