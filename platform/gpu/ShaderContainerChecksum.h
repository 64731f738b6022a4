#pragma once
// The container's checksum: the MD5 block function run over every byte after the
// checksum field, with the container's own final padding (the bit count goes first in
// the last block and a marker word last) and the raw state as the 16-byte result.
#include <array>
#include <cstddef>
#include <cstdint>

namespace plat {

using ShaderContainerDigest = std::array<std::uint32_t, 4>;

// The checksum of a container's bytes from offset 20 on (data points there).
ShaderContainerDigest ShaderContainerChecksum(const std::uint8_t* data, std::size_t size);

// Plain MD5, the same block function with the standard padding: tests pin the block
// function to the published test vectors with it.
std::array<std::uint8_t, 16> ShaderContainerMd5(const std::uint8_t* data, std::size_t size);

}  // namespace plat
