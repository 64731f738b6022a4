#pragma once
// Convex-hull images ("HLP_"): an 80-byte header, three u16 vertex indices per face, four
// floats per vertex (relative to the stored centre), per-octant support-vertex lists and
// an optional per-octant face table, all read in place after ValidateHullImage.

#include <cstdint>

#include "engine/collision/CollisionData.h"

namespace fzgl {

inline constexpr uint32_t kHullImageHeaderSize = 80;
inline constexpr uint32_t kHullImageMaxSize = 65535;
inline constexpr uint32_t kHullImageVersion = 51;
inline constexpr uint32_t kHullFaceTableHeaderSize = 32;

enum class HullImageError : uint8_t {
    None,
    TooShort,
    TooLarge,  // a total size above 65535
    BadMagic,
    OldVersion,
    NoFaces,
    OutOfRange,  // an array or a list outside the image
    BadVertexIndex,
    BadFaceIndex,
    EmptyList,  // a table with an empty octant
    NotFinite,
};

struct S_HULL_VIEW {
    const uint8_t* image = nullptr;
    uint32_t length = 0;
    uint32_t faceCount = 0;
    uint32_t indexOffset = 0;
    uint32_t vertexCount = 0;
    uint32_t vertexOffset = 0;
    uint32_t faceTable = 0;     // 0: none
    bool hasVertexTable = false;  // octant 0's vertex list is not empty
};

// One octant list: its entries start at offset, count u16 values.
struct S_HULL_LIST {
    uint32_t offset, count;
};

HullImageError ValidateHullImage(const uint8_t* bytes, uint64_t length, S_HULL_VIEW* out);
const char* DescribeHullImageError(HullImageError error);

// 4 (z > 0) + 2 (y > 0) + (x > 0): a zero component is not positive.
inline uint32_t DirectionOctant(const Vector4& d) {
    return (d.z > 0.0f ? 4u : 0u) + (d.y > 0.0f ? 2u : 0u) + (d.x > 0.0f ? 1u : 0u);
}
inline Vector4 ReadHullVertex(const S_HULL_VIEW& hull, uint32_t index) {
    return ReadImagePoint(hull.image + hull.vertexOffset + 16u * index);
}
inline void ReadHullFace(const S_HULL_VIEW& hull, uint32_t face, uint16_t out[3]) {
    const uint8_t* p = hull.image + hull.indexOffset + 6u * face;
    out[0] = ReadImageU16(p);
    out[1] = ReadImageU16(p + 2);
    out[2] = ReadImageU16(p + 4);
}
inline S_HULL_LIST HullVertexList(const S_HULL_VIEW& hull, uint32_t octant) {
    const uint8_t* p = hull.image + 32u + 4u * octant;
    return S_HULL_LIST{ReadImageU16(p), ReadImageU16(p + 2)};
}
inline S_HULL_LIST HullFaceList(const S_HULL_VIEW& hull, uint32_t octant) {
    const uint8_t* p = hull.image + hull.faceTable + 4u * octant;
    return S_HULL_LIST{hull.faceTable + ReadImageU16(p), ReadImageU16(p + 2)};
}
inline uint32_t ReadHullListEntry(const S_HULL_VIEW& hull, const S_HULL_LIST& list, uint32_t i) {
    return ReadImageU16(hull.image + list.offset + 2u * i);
}
inline Vector4 HullCentre(const S_HULL_VIEW& hull) {
    return ReadImagePoint(hull.image + 64);
}

}  // namespace fzgl
