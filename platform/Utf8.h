#pragma once
// UTF-8 encoding of one code point; surrogates and values past U+10FFFF become U+FFFD.
#include <cstddef>
#include <cstdint>

namespace plat {

constexpr std::size_t kUtf8MaxBytes = 4;

// Writes at most kUtf8MaxBytes bytes to out; answers how many.
std::size_t EncodeUtf8(std::uint32_t codePoint, char* out);

} // namespace plat
