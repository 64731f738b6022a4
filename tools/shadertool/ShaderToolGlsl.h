#pragma once
// Rewrites of spirv-cross's GLSL into what the GL backend binds: sampler pairs on
// texture units of their own, flattened constant buffers back in numbered uniform
// blocks, the hull program's tessellation modes in the domain program, and the names
// of the output varyings for stream output.
#include "platform/gpu/ShaderReflection.h"
#include "tools/shadertool/ShaderToolReflect.h"

#include <string>

namespace shadertool {

// Gives each combined sampler the unit stage x 16 + k and records the pair table.
bool AssignSamplerUnits(std::string& glsl, plat::ShaderReflection& reflection, const ReflectExtras& extras,
                        std::string& error);

// spirv-cross writes a flattened block as a plain vec4 array; it becomes a std140
// block holding that array, at the buffer's binding.
bool WrapFlattenedBlocks(std::string& glsl, const ReflectExtras& extras, std::string& error);

// Adds `layout(<spacing>, <winding>[, point_mode]) in;` after the domain program's
// own input layout.
void AddTessellationModes(std::string& glsl, const std::string& modes);

// The GLSL input layout words of a hull program's modes ("fractional_odd_spacing, cw").
std::string TessellationModeWords(const SpirvModule& hull);

// Names the output varying of each output signature element.
bool NameOutputs(const std::string& glsl, plat::ShaderReflection& reflection, const ReflectExtras& extras,
                 std::string& error);

}  // namespace shadertool
