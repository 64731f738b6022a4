/*
 * Checks the raw bytes of a mesh image before queries read them in place, and supplies triangles
 * with their planes. Validation goes from the header to the array ranges, then the indices and
 * vertices, then the tree, and later stages read without bounds tests because earlier ones proved
 * the ranges. The resulting view points into the caller's bytes, which must outlive it. Planes
 * come from an array attached to the view or, without one, from the triangle's corners.
 */
#include "engine/collision/MeshImage.h"

#include <cmath>
#include <vector>

#include "engine/collision/ShapeOps.h"

namespace fzgl {

namespace {

bool MeshPointIsFinite(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Reads indices and vertices unchecked, so the leaf's range and the vertex indices must have been
// validated first. A leaf without triangles passes.
bool MeshLeafBoxHoldsItsTriangles(const S_MESH_VIEW& v, const S_MESH_NODE& leaf) {
    const S_AABB& b = leaf.box;
    for (uint32_t i = 0; i < leaf.triangleCount; ++i) {
        uint16_t idx[3];
        ReadMeshTriangleIndices(v, leaf.firstTriangle + i, idx);
        for (uint16_t k : idx) {
            const Vector4 p = ReadMeshVertex(v, k);
            // The limits are inclusive, so a vertex lying on a face of the box is held by it.
            if (!(p.x >= b.minimum.x && p.x <= b.maximum.x && p.y >= b.minimum.y && p.y <= b.maximum.y &&
                  p.z >= b.minimum.z && p.z <= b.maximum.z)) {
                return false;
            }
        }
    }
    return true;
}

struct MeshNodeToCheck {
    uint32_t offset, depth;
};

}  // namespace

// Stops at the first error and leaves out unwritten unless the result is None.
MeshImageError ValidateMeshImage(const uint8_t* bytes, uint64_t length, S_MESH_VIEW* out) {
    if (bytes == nullptr || length < kMeshImageHeaderSize) return MeshImageError::TooShort;
    if (bytes[0] != 'H' || bytes[1] != 'V' || bytes[2] != 'B' || bytes[3] != '_') return MeshImageError::BadMagic;
    if (ReadImageU32(bytes + 4) < kMeshImageMinVersion) return MeshImageError::OldVersion;
    // From here on the image's own size is the limit, not the buffer's: with a total of 1000 in a
    // buffer of 1200 bytes, a part that ends at 1100 is rejected.
    const uint64_t total = ReadImageU32(bytes + 12);
    if (total < kMeshImageHeaderSize || total > length) return MeshImageError::TooShort;

    S_MESH_VIEW v;
    // Assumed until a leaf disproves it. A leaf box that is too small is no error; it only
    // withdraws the permission to skip leaves by their box.
    v.leafBoxesHoldTriangles = true;
    v.image = bytes;
    v.length = static_cast<uint32_t>(total);
    v.root = ReadImageU32(bytes + 20);
    v.triangleCount = ReadImageU32(bytes + 24);
    v.indexOffset = ReadImageU32(bytes + 28);
    v.vertexOffset = ReadImageU32(bytes + 36);
    if (v.triangleCount == 0) return MeshImageError::NoTriangles;
    // Needs 64 bits: 715827883 triangles take 4294967298 index bytes, which would wrap to 2 in 32
    // bits and pass.
    if (uint64_t(v.indexOffset) + 6ull * v.triangleCount > total) return MeshImageError::OutOfRange;
    if (v.vertexOffset > total) return MeshImageError::OutOfRange;
    // The header has no vertex count: whatever fits after the offset may be addressed.
    const uint64_t fit = (total - v.vertexOffset) / 16u;
    // A u16 index reaches at most 65535, so more than 65536 vertices could never be addressed.
    // With 54 bytes after the offset the count is 3, the partial fourth being dropped.
    v.vertexCount = static_cast<uint32_t>(fit > 65536u ? 65536u : fit);

    // Only vertices that a triangle uses are tested, since the count may also cover bytes that are
    // no vertices; the flags spare a shared vertex a second test.
    std::vector<uint8_t> vertexChecked(v.vertexCount, 0);
    for (uint32_t t = 0; t < v.triangleCount; ++t) {
        uint16_t idx[3];
        ReadMeshTriangleIndices(v, t, idx);
        for (uint16_t i : idx) {
            if (i >= v.vertexCount) return MeshImageError::BadVertexIndex;
            if (vertexChecked[i]) continue;
            if (!MeshPointIsFinite(ReadMeshVertex(v, i))) return MeshImageError::NotFinite;
            vertexChecked[i] = 1;
        }
    }

    // Every node lies a whole number of nodes after the root (first children are
    // relative and at least 1), so one flag per slot finds a node reached twice.
    if (uint64_t(v.root) + kMeshNodeSize > total) return MeshImageError::OutOfRange;
    std::vector<uint8_t> seen((total - v.root) / kMeshNodeSize, 0);
    std::vector<MeshNodeToCheck> pending{{v.root, 1}};
    while (!pending.empty()) {
        const MeshNodeToCheck at = pending.back();
        pending.pop_back();
        // The root has depth 1, so 64 levels pass and a 65th fails. The closest-hit ray search
        // sizes its fixed stack by this limit.
        if (at.depth > kMeshMaxDepth) return MeshImageError::TooDeep;
        // The slot is in range because the node was found to fit the image before it was pushed:
        // with the root at 48 and a total of 240 there are 4 slots, and a node at 144 takes slot
        // 2.
        uint8_t& flag = seen[(at.offset - v.root) / kMeshNodeSize];
        if (flag) return MeshImageError::SharedNode;
        flag = 1;
        const S_MESH_NODE node = ReadMeshNode(v, at.offset);
        if (!MeshPointIsFinite(node.box.maximum) || !MeshPointIsFinite(node.box.minimum)) {
            return MeshImageError::NotFinite;
        }
        if (node.childCount == 0) {
            // Summed in 64 bits so that a large first triangle cannot wrap past the test.
            if (uint64_t(node.firstTriangle) + node.triangleCount > v.triangleCount) return MeshImageError::BadLeafRange;
            // A root that is an empty leaf would leave every walk and support search
            // without a single vertex to start from.
            if (at.offset == v.root && node.triangleCount == 0) return MeshImageError::NoTriangles;
            // Runs after the range test above because the helper reads the leaf's triangles
            // unchecked. After the first failure the remaining leaves are not scanned for this.
            if (v.leafBoxesHoldTriangles && !MeshLeafBoxHoldsItsTriangles(v, node)) v.leafBoxesHoldTriangles = false;
            continue;
        }
        if (node.childCount > kMeshMaxChildren) return MeshImageError::BadChildCount;
        // Zero would make the node its own first child.
        if (node.firstChild == 0) return MeshImageError::BadFirstChild;
        // firstChild counts nodes from this one: for a node at 48, a firstChild of 2 puts the
        // children at 144, and three of them must fit below 288.
        const uint64_t first = uint64_t(at.offset) + uint64_t(node.firstChild) * kMeshNodeSize;
        if (first + uint64_t(node.childCount) * kMeshNodeSize > total) return MeshImageError::OutOfRange;
        for (uint32_t c = 0; c < node.childCount; ++c) {
            // The cast loses nothing, as the children end within a total that was itself read as
            // 32 bits.
            pending.push_back({static_cast<uint32_t>(first + c * kMeshNodeSize), at.depth + 1});
        }
    }
    *out = v;
    return MeshImageError::None;
}

// Returns string literals, so the caller must not free them. The limits 50, 8 and 64 are written
// out in the texts and have to be changed along with their constants.
const char* DescribeMeshImageError(MeshImageError error) {
    switch (error) {
        case MeshImageError::None: return "valid";
        case MeshImageError::TooShort: return "shorter than its header or its total size";
        case MeshImageError::BadMagic: return "not a triangle-mesh image";
        case MeshImageError::OldVersion: return "version below 50";
        case MeshImageError::NoTriangles: return "no triangles";
        case MeshImageError::OutOfRange: return "a part lies outside the image";
        case MeshImageError::BadChildCount: return "a node with more than 8 children";
        case MeshImageError::BadFirstChild: return "a node whose children do not follow it";
        case MeshImageError::SharedNode: return "a node reached twice";
        case MeshImageError::TooDeep: return "a tree deeper than 64";
        case MeshImageError::BadLeafRange: return "a leaf past the triangle count";
        case MeshImageError::BadVertexIndex: return "a vertex index past the vertex array";
        case MeshImageError::NotFinite: return "a value that is not finite";
    }
    return "unknown";
}

// The corners of t must already be set with the same mirrored flag. Without stored planes the
// swapped corners alone turn the normal, so the flag matters only for a stored plane.
void SetMeshTrianglePlane(const S_MESH_VIEW& mesh, uint32_t triangle, bool mirrored, S_TRIANGLE* t) {
    if (mesh.planes == nullptr) {
        UpdateTrianglePlane(t);
        return;
    }
    const Vector4 p = mesh.planes[triangle].nd;
    // Negating all four components keeps the same plane in space and swaps its front and back.
    t->plane.nd = mirrored ? Vector4{-p.x, -p.y, -p.z, -p.w} : p;
}

void GetMeshTriangle(const S_MESH_VIEW& mesh, uint32_t triangle, bool mirrored, S_TRIANGLE* out) {
    GetMeshTriangleCorners(mesh, triangle, mirrored, out);
    SetMeshTrianglePlane(mesh, triangle, mirrored, out);
}

// Needs room for triangleCount planes in out.
void ComputeMeshPlanes(const S_MESH_VIEW& mesh, S_PLANE* out) {
    S_MESH_VIEW plain = mesh;
    // Clearing the pointer in the copy forces a computation from the vertices; otherwise planes
    // already attached would simply be copied.
    plain.planes = nullptr;
    for (uint32_t t = 0; t < mesh.triangleCount; ++t) {
        S_TRIANGLE tri;
        // Unmirrored on purpose: one array then serves both kinds of instance, as
        // SetMeshTrianglePlane negates it for mirrored ones.
        GetMeshTriangle(plain, t, false, &tri);
        out[t] = tri.plane;
    }
}

}  // namespace fzgl
