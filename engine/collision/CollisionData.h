#pragma once
// Collision data that shapes place in the world (triangle meshes, convex hulls): the
// image is read in place, never cast to packed records, and every query reads within
// the checked length. The instance record places one image through its matrix.

#include <cstdint>
#include <cstring>

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

class CResource;

// A convex hull or triangle mesh placed in the world. The matrix is rotation times a
// uniform scale plus translation (row-vector convention, translation in row 3).
// The box is the data's own bounds in instance space; owner is the shared data object
// that holds data (null for a record a caller placed over its own view).
struct alignas(16) S_SHAPE_INSTANCE {
    Matrix44 matrix;
    S_AABB box;
    float scale;
    uint8_t mirrored;  // triangle meshes: (i0, i2, i1) and negated planes
    const void* data;  // S_MESH_VIEW or S_HULL_VIEW, by kind
    CResource* owner;
};

// Little-endian reads of an image, byte by byte.
inline uint16_t ReadImageU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t ReadImageU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline float ReadImageF32(const uint8_t* p) {
    const uint32_t bits = ReadImageU32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
// Little-endian writes into an image being built, byte by byte.
inline void WriteImageU16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void WriteImageU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void WriteImageF32(uint8_t* p, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    WriteImageU32(p, bits);
}
inline Vector4 ReadImagePoint(const uint8_t* p) {
    return Vector4{ReadImageF32(p), ReadImageF32(p + 4), ReadImageF32(p + 8), 0.0f};
}

}  // namespace fzgl
