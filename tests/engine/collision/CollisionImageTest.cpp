// Mesh and hull images from outside: every malformed image is refused with its reason,
// without a crash or a long walk, and well-formed ones read back as written.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/collision/HullImage.h"
#include "engine/collision/MeshImage.h"
#include "tools/collision/HullImageWriter.h"
#include "tools/collision/ImageBytes.h"
#include "tools/collision/MeshImageWriter.h"

namespace collisiontest {
namespace {

using namespace fzgl;

// Four triangles over six vertices; root with two leaves of two triangles each.
MeshImageLayout SmallMesh() {
    MeshImageLayout s;
    // The vertices form two unit squares side by side in the plane y = 0, covering x 0 to 2 and z
    // 0 to 1, and all four triangles are wound so that their normals point along +y.
    s.vertices = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 1, 0}, {2, 0, 0, 0}, {2, 0, 1, 0}};
    s.triangles = {{{0, 2, 1}}, {{1, 2, 3}}, {{1, 3, 4}}, {{4, 3, 5}}};
    const Vector4 hi{2, 0, 1, 0}, lo{0, 0, 0, 0};
    // A node lists its maximum, minimum, child count, first child, triangle count and first
    // triangle. Siblings sit next to each other, so the root's count 2 and first child 1 mean
    // nodes 1 and 2. The leaves take triangles 0 to 1 and 2 to 3.
    s.nodes = {MeshNodeLayout{hi, lo, 2, 1, 0, 0}, MeshNodeLayout{{1, 0, 1, 0}, lo, 0, 0, 2, 0},
               MeshNodeLayout{hi, {1, 0, 0, 0}, 0, 0, 2, 2}};
    return s;
}

// Header at 0, nodes at 48 (node n at 48 + 48 n).
constexpr size_t kNode = 48;

TEST(MeshImage, ValidatorRefusesEachFaultWithItsReason) {
    const float nan = std::nanf("");
    // A layout edit runs before the image is written, a bytes edit on the finished image. Several
    // values sit just past a limit: 47 bytes is one short of the header, vertex index 6 follows
    // the last index 5, and first triangle 3 in node 1, with its count of 2, would end at 5 of 4
    // triangles.
    struct Case {
        const char* what;
        std::function<void(MeshImageLayout&)> layout;
        std::function<void(std::vector<uint8_t>&)> bytes;
        MeshImageError expected;
    } cases[] = {
        {"well formed", nullptr, nullptr, MeshImageError::None},
        {"magic", nullptr, [](auto& b) { b[0] = 'X'; }, MeshImageError::BadMagic},
        {"version 49", [](auto& s) { s.version = 49; }, nullptr, MeshImageError::OldVersion},
        {"total past the length", nullptr, [](auto& b) { PutImageU32(b, 12, uint32_t(b.size() + 1)); },
         MeshImageError::TooShort},
        {"header only", nullptr, [](auto& b) { b.resize(47); }, MeshImageError::TooShort},
        {"no triangles", nullptr, [](auto& b) { PutImageU32(b, 24, 0); }, MeshImageError::NoTriangles},
        {"index array past the end", nullptr, [](auto& b) { PutImageU32(b, 28, uint32_t(b.size() - 4)); },
         MeshImageError::OutOfRange},
        {"root past the end", nullptr, [](auto& b) { PutImageU32(b, 20, uint32_t(b.size() - 8)); },
         MeshImageError::OutOfRange},
        {"nine children", nullptr, [](auto& b) { PutImageU32(b, kNode + 32, 9); }, MeshImageError::BadChildCount},
        {"first child 0", nullptr, [](auto& b) { PutImageU32(b, kNode + 36, 0); }, MeshImageError::BadFirstChild},
        {"children past the end", nullptr, [](auto& b) { PutImageU32(b, kNode + 36, 1000); },
         MeshImageError::OutOfRange},
        {"leaf past the triangle count", nullptr, [](auto& b) { PutImageU32(b, kNode + 48 + 44, 3); },
         MeshImageError::BadLeafRange},
        {"vertex index past the array", [](auto& s) { s.triangles[3][2] = 6; }, nullptr,
         MeshImageError::BadVertexIndex},
        {"vertex not finite", [&](auto& s) { s.vertices[5].y = nan; }, nullptr, MeshImageError::NotFinite},
        {"box not finite", [&](auto& s) { s.nodes[2].maximum.x = nan; }, nullptr, MeshImageError::NotFinite},
        // Both children of the root are the same node: a second root child's slot is
        // the first's (child count 2 from a node one slot before its sibling).
        {"shared child", [](auto& s) {
             // Node 0 owns slots 1 and 2, and node 1 names slot 2 as its only child, so node 2 has
             // two parents. The indices and the leaf's 4 triangles are in range, which leaves the
             // sharing as the fault to report.
             s.nodes = {MeshNodeLayout{{2, 0, 1, 0}, {0, 0, 0, 0}, 2, 1, 0, 0},
                        MeshNodeLayout{{2, 0, 1, 0}, {0, 0, 0, 0}, 1, 2, 0, 0},
                        MeshNodeLayout{{2, 0, 1, 0}, {0, 0, 0, 0}, 0, 0, 4, 0}};
         }, nullptr, MeshImageError::SharedNode},
    };
    for (const Case& k : cases) {
        MeshImageLayout layout = SmallMesh();
        // Calling an empty std::function throws, so a case that edits just one side leaves the
        // other null and it is tested first.
        if (k.layout) k.layout(layout);
        std::vector<uint8_t> bytes = WriteMeshImage(layout);
        if (k.bytes) k.bytes(bytes);
        S_MESH_VIEW view;
        EXPECT_EQ(ValidateMeshImage(bytes.data(), bytes.size(), &view), k.expected)
            << k.what << ": " << DescribeMeshImageError(ValidateMeshImage(bytes.data(), bytes.size(), &view));
    }
}

// A chain of 10,000 nodes each with one inner child, and a tree where every level's
// two children are the same pair of nodes (2^depth paths): both end at once.
TEST(MeshImage, DeepAndSharedTreesEndFast) {
    MeshImageLayout chain = SmallMesh();
    chain.nodes.clear();
    // The first child is an index into the node list, not a distance from the parent: node n leads
    // to n + 1, and the leaf pushed afterwards is node 10000. No node is shared and no index is
    // out of range, so depth alone must stop the validator.
    for (uint32_t n = 0; n < 10000; ++n) chain.nodes.push_back(MeshNodeLayout{{2, 0, 1, 0}, {}, 1, n + 1, 0, 0});
    chain.nodes.push_back(MeshNodeLayout{{2, 0, 1, 0}, {}, 0, 0, 4, 0});
    MeshImageLayout diamond = SmallMesh();
    diamond.nodes.clear();
    // Node n has children n + 1 and n + 2, so node 2 already belongs to both node 0 and node 1. A
    // walk that followed each path separately would grow exponentially with depth. Node 59 points
    // at 60 and 61, which is why two leaves follow.
    for (uint32_t n = 0; n < 60; ++n) diamond.nodes.push_back(MeshNodeLayout{{2, 0, 1, 0}, {}, 2, n + 1, 0, 0});
    diamond.nodes.push_back(MeshNodeLayout{{2, 0, 1, 0}, {}, 0, 0, 4, 0});
    diamond.nodes.push_back(MeshNodeLayout{{2, 0, 1, 0}, {}, 0, 0, 4, 0});
    const auto start = std::chrono::steady_clock::now();
    S_MESH_VIEW view;
    const std::vector<uint8_t> a = WriteMeshImage(chain), b = WriteMeshImage(diamond);
    EXPECT_EQ(ValidateMeshImage(a.data(), a.size(), &view), MeshImageError::TooDeep);
    EXPECT_EQ(ValidateMeshImage(b.data(), b.size(), &view), MeshImageError::SharedNode);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(MeshImage, ReadsBackTheTreeAndMirroredTriangles) {
    MeshImageLayout layout = SmallMesh();
    layout.planeOffsetField = 1234;  // never taken from the file
    const std::vector<uint8_t> bytes = WriteMeshImage(layout);
    S_MESH_VIEW view;
    ASSERT_EQ(ValidateMeshImage(bytes.data(), bytes.size(), &view), MeshImageError::None);
    EXPECT_EQ(view.planes, nullptr);
    EXPECT_EQ(view.triangleCount, 4u);
    const S_MESH_NODE root = ReadMeshNode(view, view.root);
    EXPECT_EQ(root.childCount, 2u);
    // Node positions in the view are byte offsets while firstChild counts nodes, hence the factor.
    // The extra kMeshNodeSize steps on to the second child, node 2.
    EXPECT_EQ(ReadMeshNode(view, view.root + root.firstChild * kMeshNodeSize + kMeshNodeSize).firstTriangle, 2u);
    // Triangle 1 is (1, 2, 3): (1,0,0), (0,0,1), (1,0,1), normal +y; mirrored (1, 3, 2), -y.
    S_TRIANGLE t, m;
    GetMeshTriangle(view, 1, false, &t);
    GetMeshTriangle(view, 1, true, &m);
    // Mirroring swaps the last two vertices. Slot 1 holds (0,0,1) in the plain triangle and
    // (1,0,1) in the mirrored one; z is 1 in both, so x is what shows the swap.
    EXPECT_EQ(t.vertex[1].z, 1.0f);
    EXPECT_EQ(m.vertex[1].x, 1.0f);
    EXPECT_EQ(m.vertex[1].z, 1.0f);
    EXPECT_FLOAT_EQ(t.plane.nd.y, 1.0f);
    EXPECT_FLOAT_EQ(m.plane.nd.y, -1.0f);
    // One plane per triangle, so the size has to match triangleCount. The view keeps a bare
    // pointer into this vector, which must stay alive and unresized while the view is used.
    std::vector<S_PLANE> planes(4);
    ComputeMeshPlanes(view, planes.data());
    view.planes = planes.data();
    GetMeshTriangle(view, 1, true, &m);
    // With stored planes the mirrored triangle must carry the exact negation, so there is no
    // tolerance. This plane passes through the origin, and an offset of -0 compares equal to 0.
    EXPECT_EQ(m.plane.nd.y, -planes[1].nd.y);
    EXPECT_EQ(m.plane.nd.w, -planes[1].nd.w);
}

TEST(HullImage, ValidatorRefusesEachFaultWithItsReason) {
    std::vector<Vector4> v;
    std::vector<HullFace> f;
    MakeHullBox(Vector4{1, 2, 3, 0}, &v, &f);
    const std::vector<uint8_t> withTables = WriteHullImage(v, f, true);
    const std::vector<uint8_t> plain = WriteHullImage(v, f, false);
    // The face table's offset is the little-endian 16-bit value at byte 30, and 0 stands for no
    // tables. The face list case below adds a list offset to it, so with 0 that case would
    // overwrite some other part of the image.
    const uint32_t table = withTables[30] | (withTables[31] << 8);
    ASSERT_NE(table, 0u);
    // Eight octant entries start at byte 32, each a 16-bit list offset and a 16-bit count: 34 + 4
    // * 5 is octant 5's count, 32 + 4 * 7 is octant 7's offset. Vertex list offsets count from the
    // image start, face list offsets from the face table. With 8 vertices and 12 faces, the
    // indices 8 and 12 are the first out of range.
    struct Case {
        const char* what;
        bool tables;
        std::function<void(std::vector<uint8_t>&)> bytes;
        HullImageError expected;
    } cases[] = {
        {"with tables", true, nullptr, HullImageError::None},
        {"without tables", false, nullptr, HullImageError::None},
        {"magic", true, [](auto& b) { b[3] = 'X'; }, HullImageError::BadMagic},
        {"version 50", true, [](auto& b) { PutImageU32(b, 4, 50); }, HullImageError::OldVersion},
        {"total 65536", true, [](auto& b) { PutImageU32(b, 12, 65536); }, HullImageError::TooLarge},
        {"truncated", true, [](auto& b) { b.resize(b.size() - 2); }, HullImageError::TooShort},
        {"no faces", true, [](auto& b) { PutImageU32(b, 16, 0); }, HullImageError::NoFaces},
        {"vertices past the end", false, [](auto& b) { PutImageU32(b, 24, 4000); }, HullImageError::OutOfRange},
        {"face index past the vertices", false, [](auto& b) { PutImageU16(b, 80, 8); }, HullImageError::BadVertexIndex},
        {"vertex list entry past the vertices", true,
         [](auto& b) { PutImageU16(b, b[32] | (b[33] << 8), 8); }, HullImageError::BadVertexIndex},
        {"vertex list past the end", true, [](auto& b) { PutImageU16(b, 32 + 4 * 7, 65000); }, HullImageError::OutOfRange},
        {"empty octant in a vertex table", true, [](auto& b) { PutImageU16(b, 34 + 4 * 5, 0); }, HullImageError::EmptyList},
        {"face list entry past the faces", true,
         [&](auto& b) { PutImageU16(b, table + (b[table] | (b[table + 1] << 8)), 12); }, HullImageError::BadFaceIndex},
        {"face table past the end", true, [](auto& b) { PutImageU16(b, 30, uint32_t(b.size() - 8)); },
         HullImageError::OutOfRange},
        {"vertex not finite", false, [](auto& b) { PutImageU32(b, (b[28] | (b[29] << 8)) + 4, 0x7FC00000u); },
         HullImageError::NotFinite},
    };
    for (const Case& k : cases) {
        // The edit works on a copy because the cases share the two source images.
        std::vector<uint8_t> bytes = k.tables ? withTables : plain;
        if (k.bytes) k.bytes(bytes);
        S_HULL_VIEW view;
        EXPECT_EQ(ValidateHullImage(bytes.data(), bytes.size(), &view), k.expected) << k.what;
    }
}

// The builder's layout: 12 faces, index array at 80, vertices at (80 + 15 + 72) rounded
// down to 16 = 160, the box centred on its mean; without tables every list is empty and
// the face table offset 0.
TEST(HullImage, BuilderLayoutAndCentre) {
    std::vector<Vector4> v;
    std::vector<HullFace> f;
    MakeHullBox(Vector4{1, 1, 1, 0}, &v, &f);
    // The box now covers x 4 to 6 with its mean at 5. Vertices are stored relative to that centre,
    // so vertex 1 reads back as 1 and not 6.
    for (Vector4& p : v) p.x += 5.0f;
    const std::vector<uint8_t> bytes = WriteHullImage(v, f, false);
    S_HULL_VIEW view;
    ASSERT_EQ(ValidateHullImage(bytes.data(), bytes.size(), &view), HullImageError::None);
    EXPECT_EQ(view.faceCount, 12u);
    EXPECT_EQ(view.indexOffset, 80u);
    EXPECT_EQ(view.vertexOffset, 160u);
    EXPECT_EQ(view.faceTable, 0u);
    EXPECT_FALSE(view.hasVertexTable);
    EXPECT_EQ(HullCentre(view).x, 5.0f);
    EXPECT_EQ(ReadHullVertex(view, 1).x, 1.0f);
    EXPECT_EQ(bytes.size(), 160u + 8 * 16 + 32);
}

}  // namespace
}  // namespace collisiontest
