#pragma once
// Where read-back pixels go: any byte sink (a file, a buffer).
#include <cstdint>

namespace fzgl {

class IGfxOutputStream {
public:
    virtual ~IGfxOutputStream() = default;
    // False when the bytes could not be taken.
    virtual bool Write(const void* bytes, std::uint64_t size) = 0;
};

} // namespace fzgl
