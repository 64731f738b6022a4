#pragma once
// Triangle-mesh images ("HVB_"): a 48-byte header, 48-byte tree nodes, three u16 vertex
// indices per triangle and four floats per vertex, all read in place. Outside bytes are
// checked once by ValidateMeshImage; the queries then trust the view it fills.

#include <cstdint>

#include "engine/collision/CollisionData.h"

namespace fzgl {

inline constexpr uint32_t kMeshImageHeaderSize = 48;
inline constexpr uint32_t kMeshNodeSize = 48;
inline constexpr uint32_t kMeshImageMinVersion = 50;
inline constexpr uint32_t kMeshMaxChildren = 8;
inline constexpr uint32_t kMeshMaxDepth = 64;

enum class MeshImageError : uint8_t {
    None,
    TooShort,       // shorter than the header or than its own total size
    BadMagic,
    OldVersion,
    NoTriangles,
    OutOfRange,     // a node, the index array or a vertex outside the image
    BadChildCount,  // more than 8 children
    BadFirstChild,  // an inner node whose children do not lie after it
    SharedNode,     // a node reached twice
    TooDeep,
    BadLeafRange,   // triangles outside the triangle count
    BadVertexIndex,
    NotFinite,
};

// What the queries read, found by the validator. Planes, when computed, are kept by the
// owner and handed in here: they never come from the file.
struct S_MESH_VIEW {
    const uint8_t* image = nullptr;
    uint32_t length = 0;
    uint32_t root = 0;
    uint32_t triangleCount = 0;
    uint32_t indexOffset = 0;
    uint32_t vertexOffset = 0;
    uint32_t vertexCount = 0;  // vertices that fit in the image after the vertex offset
    const S_PLANE* planes = nullptr;
    // Every leaf's box holds its triangles' vertices: a shape's box that misses a leaf
    // box misses all its triangles, and the leaf need not be read.
    bool leafBoxesHoldTriangles = false;
};

struct S_MESH_NODE {
    S_AABB box;
    uint32_t childCount, firstChild, triangleCount, firstTriangle;
};

MeshImageError ValidateMeshImage(const uint8_t* bytes, uint64_t length, S_MESH_VIEW* out);
const char* DescribeMeshImageError(MeshImageError error);

inline S_MESH_NODE ReadMeshNode(const S_MESH_VIEW& mesh, uint32_t offset) {
    const uint8_t* p = mesh.image + offset;
    return S_MESH_NODE{{ReadImagePoint(p), ReadImagePoint(p + 16)},
                            ReadImageU32(p + 32), ReadImageU32(p + 36), ReadImageU32(p + 40), ReadImageU32(p + 44)};
}
// The halves of a node, for a walk that tests a child's box before it needs its links.
inline S_AABB ReadMeshNodeBox(const S_MESH_VIEW& mesh, uint32_t offset) {
    const uint8_t* p = mesh.image + offset;
    return S_AABB{ReadImagePoint(p), ReadImagePoint(p + 16)};
}
// The box is left empty.
inline S_MESH_NODE ReadMeshNodeLinks(const S_MESH_VIEW& mesh, uint32_t offset) {
    const uint8_t* p = mesh.image + offset;
    return S_MESH_NODE{{}, ReadImageU32(p + 32), ReadImageU32(p + 36), ReadImageU32(p + 40), ReadImageU32(p + 44)};
}
inline void ReadMeshTriangleIndices(const S_MESH_VIEW& mesh, uint32_t triangle, uint16_t out[3]) {
    const uint8_t* p = mesh.image + mesh.indexOffset + 6u * triangle;
    out[0] = ReadImageU16(p);
    out[1] = ReadImageU16(p + 2);
    out[2] = ReadImageU16(p + 4);
}
inline Vector4 ReadMeshVertex(const S_MESH_VIEW& mesh, uint32_t index) {
    return ReadImagePoint(mesh.image + mesh.vertexOffset + 16u * index);
}

// Triangle t in mesh space: (v0, v1, v2), or (v0, v2, v1) with the stored plane negated
// when mirrored; the plane from the view's planes when there are any, else computed.
void GetMeshTriangle(const S_MESH_VIEW& mesh, uint32_t triangle, bool mirrored, S_TRIANGLE* out);
// The two halves of GetMeshTriangle, for a query that needs the plane of few of the
// triangles it reads (a ray's best hit): the corners, then the plane of those corners.
// The corners are read inline: they sit in the innermost loop of the ray walks.
inline void GetMeshTriangleCorners(const S_MESH_VIEW& mesh, uint32_t triangle, bool mirrored, S_TRIANGLE* out) {
    uint16_t idx[3];
    ReadMeshTriangleIndices(mesh, triangle, idx);
    out->vertex[0] = ReadMeshVertex(mesh, idx[0]);
    out->vertex[1] = ReadMeshVertex(mesh, mirrored ? idx[2] : idx[1]);
    out->vertex[2] = ReadMeshVertex(mesh, mirrored ? idx[1] : idx[2]);
}
void SetMeshTrianglePlane(const S_MESH_VIEW& mesh, uint32_t triangle, bool mirrored, S_TRIANGLE* t);
// One plane per triangle, in triangle order, computed from the unmirrored vertices.
void ComputeMeshPlanes(const S_MESH_VIEW& mesh, S_PLANE* out);

}  // namespace fzgl
