#pragma once
// The compiled programs the library carries (the built-in 2D programs among them),
// found by their file name, e.g. "Draw2D.vs.cso".
#include <cstddef>
#include <cstdint>

namespace fzgl {

struct S_EMBEDDED_FILE {
    const char* name;
    const std::uint8_t* bytes;
    std::size_t size;
};

// Null for a name the library does not carry (a build without the shader tools
// carries none).
const S_EMBEDDED_FILE* FindBuiltinProgram(const char* name);

} // namespace fzgl
