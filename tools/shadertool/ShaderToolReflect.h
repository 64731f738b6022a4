#pragma once
// Reflection of a compiled program from its SPIR-V, in the container's terms: constant
// buffers with HLSL packing, bound resources by D3D slot, signatures by semantic and
// the statistics. Along the way it rewrites the module: stage varyings get locations
// by semantic, and the global constant buffer takes the first free slot.
#include "platform/gpu/ShaderReflection.h"
#include "tools/shadertool/SpirvModule.h"

#include <string>
#include <vector>

namespace shadertool {

// The binding plan shared with the GL backend: a constant buffer in slot s of stage g
// is UBO binding g x 14 + s; a UAV in slot u is binding 24 + u (image unit or storage
// buffer); textures and structured buffers keep their t slot below 24 (a block in a
// later t slot gets a free binding, listed in the storage pairs); sampler pairs get
// texture units g x 16 + k.
inline constexpr std::uint32_t kUboBindingsPerStage = 14;
inline constexpr std::uint32_t kUavBindingBase = 24;
inline constexpr std::uint32_t kTextureUnitsPerStage = 16;
// Storage blocks in t slots from kUavBindingBase on move to free bindings (the
// reflection's storage pairs); past the unordered ones they start at base + slots.
inline constexpr std::uint32_t kUavSlots = 8;
inline constexpr std::uint32_t kMaxStorageBinding = 128;

inline constexpr std::uint32_t kNoLocation = 0xFFFFFFFFu;

struct ReflectExtras {
    // GLSL name of each uniform block as spirv-cross writes it, with its binding, for
    // the rewrite of flattened blocks.
    struct Block {
        std::string glslName;
        std::uint32_t binding = 0;
    };
    std::vector<Block> blocks;
    // Location (or kNoLocation for a built-in) of each output signature element, and the
    // GLSL built-in name of the built-in ones.
    std::vector<std::uint32_t> outputLocations;
    std::vector<std::string> outputBuiltIns;
    std::vector<std::string> textureNames;
    std::vector<std::string> samplerNames;
};

// The varying location of a semantic (name without its index), or kNoLocation.
std::uint32_t SemanticLocation(const std::string& name, std::uint32_t index);

// Splits "TEXCOORD3" into "TEXCOORD" and 3, and gives system values their usual case.
void SplitSemantic(const std::string& semantic, std::string& name, std::uint32_t& index);

bool ReflectSpirv(SpirvModule& module, plat::ShaderStage stage, plat::ShaderReflection& out, ReflectExtras& extras,
                  std::string& error);

}  // namespace shadertool
