#pragma once
// Little-endian writes into an image being built, byte by byte.

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/math/MathTypes.h"

namespace collisiontest {

inline void PutImageU16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutImageU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutImageF32(std::vector<uint8_t>& out, size_t at, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutImageU32(out, at, bits);
}
// x, y, z and a zero fourth float.
inline void PutImagePoint(std::vector<uint8_t>& out, size_t at, const Vector4& v) {
    PutImageF32(out, at, v.x);
    PutImageF32(out, at + 4, v.y);
    PutImageF32(out, at + 8, v.z);
    PutImageF32(out, at + 12, 0.0f);
}

}  // namespace collisiontest
