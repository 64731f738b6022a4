/*
 * Checks a convex-hull byte image once so that the inline readers, which do no bounds checks of
 * their own, can then read it in place. ValidateHullImage works from the header outwards: sizes
 * first, then the arrays, then the values and indices inside them, and last the optional octant
 * lists. Each step relies on the ranges proved before it, so the order matters. The view is handed
 * out only when all checks pass.
 */
#include "engine/collision/HullImage.h"

#include <cmath>

namespace fzgl {

namespace {

bool HullPointIsFinite(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The range is checked before any entry is read. The caller supplies the error for a bad entry
// because the same check serves vertex and face lists.
HullImageError CheckHullList(const S_HULL_VIEW& v, const S_HULL_LIST& list, uint32_t bound, HullImageError bad) {
    if (list.count == 0) return HullImageError::EmptyList;
    if (uint64_t(list.offset) + 2ull * list.count > v.length) return HullImageError::OutOfRange;
    for (uint32_t i = 0; i < list.count; ++i) {
        if (ReadHullListEntry(v, list, i) >= bound) return bad;
    }
    return HullImageError::None;
}

}  // namespace

// On failure out is left untouched. The view points into bytes without copying, so the buffer must
// outlive it.
HullImageError ValidateHullImage(const uint8_t* bytes, uint64_t length, S_HULL_VIEW* out) {
    if (bytes == nullptr || length < kHullImageHeaderSize) return HullImageError::TooShort;
    if (bytes[0] != 'H' || bytes[1] != 'L' || bytes[2] != 'P' || bytes[3] != '_') return HullImageError::BadMagic;
    if (ReadImageU32(bytes + 4) < kHullImageVersion) return HullImageError::OldVersion;
    const uint64_t total = ReadImageU32(bytes + 12);
    if (total > kHullImageMaxSize) return HullImageError::TooLarge;
    // The buffer may be longer than the image: with a total of 400 in 512 bytes, later checks use
    // 400 and ignore the rest.
    if (total < kHullImageHeaderSize || total > length) return HullImageError::TooShort;

    S_HULL_VIEW v;
    v.image = bytes;
    v.length = static_cast<uint32_t>(total);
    v.faceCount = ReadImageU32(bytes + 16);
    v.indexOffset = ReadImageU32(bytes + 20);
    v.vertexCount = ReadImageU32(bytes + 24);
    v.vertexOffset = ReadImageU16(bytes + 28);
    v.faceTable = ReadImageU16(bytes + 30);
    if (v.faceCount == 0) return HullImageError::NoFaces;
    // The sum is done in 64 bits because 6 * 715827883 would wrap to 2 in 32 bits and pass.
    if (uint64_t(v.indexOffset) + 6ull * v.faceCount > total) return HullImageError::OutOfRange;
    if (uint64_t(v.vertexOffset) + 16ull * v.vertexCount > total) return HullImageError::OutOfRange;
    if (!HullPointIsFinite(HullCentre(v))) return HullImageError::NotFinite;
    for (uint32_t i = 0; i < v.vertexCount; ++i) {
        if (!HullPointIsFinite(ReadHullVertex(v, i))) return HullImageError::NotFinite;
    }
    for (uint32_t f = 0; f < v.faceCount; ++f) {
        uint16_t idx[3];
        ReadHullFace(v, f, idx);
        for (uint16_t i : idx) {
            // With no vertices this fails on the first index, so a valid hull has at least one.
            if (i >= v.vertexCount) return HullImageError::BadVertexIndex;
        }
    }
    // Octant 0 decides for the whole table: if its list is empty the other seven are not checked,
    // otherwise all eight must be filled.
    v.hasVertexTable = HullVertexList(v, 0).count != 0;
    if (v.hasVertexTable) {
        for (uint32_t k = 0; k < 8; ++k) {
            const HullImageError e = CheckHullList(v, HullVertexList(v, k), v.vertexCount, HullImageError::BadVertexIndex);
            if (e != HullImageError::None) return e;
        }
    }
    if (v.faceTable != 0) {
        // The eight 4-byte entries must lie inside the image before HullFaceList reads them. Their
        // offsets count from the table, while vertex list offsets count from the image start.
        if (uint64_t(v.faceTable) + kHullFaceTableHeaderSize > total) return HullImageError::OutOfRange;
        for (uint32_t k = 0; k < 8; ++k) {
            const HullImageError e = CheckHullList(v, HullFaceList(v, k), v.faceCount, HullImageError::BadFaceIndex);
            if (e != HullImageError::None) return e;
        }
    }
    *out = v;
    return HullImageError::None;
}

const char* DescribeHullImageError(HullImageError error) {
    switch (error) {
        case HullImageError::None: return "valid";
        case HullImageError::TooShort: return "shorter than its header or its total size";
        case HullImageError::TooLarge: return "a total size above 65535";
        case HullImageError::BadMagic: return "not a convex-hull image";
        case HullImageError::OldVersion: return "version below 51";
        case HullImageError::NoFaces: return "no faces";
        case HullImageError::OutOfRange: return "a part lies outside the image";
        case HullImageError::BadVertexIndex: return "a vertex index past the vertex count";
        case HullImageError::BadFaceIndex: return "a face index past the face count";
        case HullImageError::EmptyList: return "an empty octant list in a table";
        case HullImageError::NotFinite: return "a value that is not finite";
    }
    // Reached only by a value outside the enumerators.
    return "unknown";
}

}  // namespace fzgl
