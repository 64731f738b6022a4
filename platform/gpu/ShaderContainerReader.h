#pragma once
// Reads a shader container from archive bytes into its reflection. Every offset, count
// and string is checked against the bytes: a damaged container is refused with the
// reason, never read past its end.
#include <cstddef>
#include <cstdint>

namespace plat {

struct ShaderReflection;

enum class ShaderContainerError : std::uint8_t {
    kOk = 0,
    kTooShort,        // smaller than the header and its chunk table
    kBadMagic,
    kBadVersion,
    kSizeMismatch,    // the header's size is not the byte count
    kBadChecksum,
    kBadChunkTable,   // a chunk lies outside the container or there are too many
    kMissingChunk,    // no resource, signature or program chunk
    kBadResources,
    kBadSignature,
    kBadProgram,
    kStageMismatch,   // the resource and program chunks name different stages
    kBadStatistics,
    kBadPrivateChunk,
};

const char* ShaderContainerErrorText(ShaderContainerError error);

// On failure out holds whatever was read before the fault and must not be used.
ShaderContainerError ReadShaderContainer(const std::uint8_t* data, std::size_t size, ShaderReflection& out);

}  // namespace plat
