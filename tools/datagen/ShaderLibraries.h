#pragma once
// The shader libraries of the default data: archive file 173 (the pass shaders) and 174
// (the character shaders), packed containers of layout kind 0 whose items the shader
// library builder makes: the character shaders are the standard forward material, the
// pass shaders small test libraries until the real ones exist.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kPassShaderFileId = 173;
inline constexpr std::uint32_t kPassShaderCount = 78;
inline constexpr std::uint32_t kCharacterShaderFileId = 174;
inline constexpr std::uint32_t kCharacterShaderCount = 122;

// The description of test library `index` of a file; it draws with the depth-copy
// program when the build carries it.
std::string TestShaderDescription(const std::string& name, std::uint32_t index, bool withProgram);

bool WriteShaderLibraries(EntrySink& sink);

} // namespace datagen
