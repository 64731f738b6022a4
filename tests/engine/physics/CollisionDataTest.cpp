// Collision data from outside and from the builders: every load path (stream, memory,
// embedded in a shape set) refuses each damaged image and leaves nothing allocated;
// what loads reads back as written; the builders answer as worked out by hand.

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <array>

#include "engine/collision/HeightField.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/ConvexHullResource.h"
#include "engine/physics/HeightfieldBuilder.h"
#include "engine/physics/MeshBvhResource.h"
#include "engine/physics/ShapeSetResource.h"
#include "tests/engine/physics/PhysicsTestSupport.h"
#include "tools/collision/HullImageWriter.h"
#include "tools/collision/ImageBytes.h"
#include "tools/collision/MeshImageWriter.h"
#include "tools/collision/ShapeSetWriter.h"

namespace physicstest {
namespace {

using collisiontest::PutImageF32;
using collisiontest::PutImageU16;
using collisiontest::PutImageU32;
using Bytes = std::vector<uint8_t>;

// Ten triangles in a fan-out of 3 with leaves of at most 2: several levels of nodes.
Bytes MeshImage() {
    std::vector<Vector4> vertices;
    std::vector<collisiontest::MeshTriangleIndices> triangles;
    collisiontest::MakeTerrainGrid(3, 1.0f, 0.5f, 7, &vertices, &triangles);
    // A later test relies on there being exactly ten triangles: their planes take 10 * 16 = 160
    // bytes.
    triangles.resize(10);
    return collisiontest::WriteMeshImage(collisiontest::BuildMeshTree(vertices, triangles, 3, 2));
}

// A box with half extents 1, 2, 3, made of 8 vertices and 12 triangles. Vertex index 8 and face
// index 12 are thus the first invalid ones, which the damages below make use of.
Bytes HullImage(bool tables) {
    std::vector<Vector4> v;
    std::vector<collisiontest::HullFace> f;
    collisiontest::MakeHullBox(Vector4{1, 2, 3, 0}, &v, &f);
    return collisiontest::WriteHullImage(v, f, tables);
}

// The stream ends with this call, so the resource cannot go on reading from it. The caller owns
// the returned reference.
CMeshBvhResource* LoadMeshFromStream(const Bytes& b, IMemoryAllocator* heap) {
    CByteArrayInputStream stream;
    stream.Attach(b.data(), 0, b.size());
    return CMeshBvhResource::Load(&stream, heap);
}
CConvexHullResource* LoadHullFromStream(const Bytes& b, IMemoryAllocator* heap) {
    CByteArrayInputStream stream;
    stream.Attach(b.data(), 0, b.size());
    return CConvexHullResource::Load(&stream, heap);
}
// Takes the context and not a heap, because a set also creates collision shapes, and those are
// made through the context.
CShapeSetResource* LoadSetFromStream(CCollisionContext* context, const Bytes& b) {
    CByteArrayInputStream stream;
    stream.Attach(b.data(), 0, b.size());
    return CShapeSetResource::Load(context, &stream);
}

// One way to spoil a good image: `bend` edits the bytes in place and may change their number, and
// `what` names the case when an expectation fails.
struct Damage {
    const char* what;
    std::function<void(Bytes&)> bend;
};

using CollisionDataTest = ContextTest;

TEST_F(CollisionDataTest, EveryMeshLoadPathRefusesEachDamage) {
    // The offsets used here are: version at 4, total size at 12, root offset at 20, triangle count
    // at 24, index array offset at 28. The root node lies at 48, with its child count at +32,
    // first child at +36 and triangle count at +40. A change to the image layout has to be carried
    // over to these numbers, or a case may be refused for another reason than the one it names.
    const Damage damages[] = {
        {"total below the header (the second read would underflow)", [](Bytes& b) { PutImageU32(b, 12, 20); }},
        {"truncated", [](Bytes& b) { b.pop_back(); }},
        {"magic", [](Bytes& b) { b[3] = 'X'; }},
        {"version 49", [](Bytes& b) { PutImageU32(b, 4, 49); }},
        {"nine children overflow the descent stack", [](Bytes& b) { PutImageU32(b, 48 + 32, 9); }},
        {"first child 0 makes the root its own child", [](Bytes& b) { PutImageU32(b, 48 + 36, 0); }},
        {"root outside the image", [](Bytes& b) { PutImageU32(b, 20, uint32_t(b.size())); }},
        {"triangle count past the index array", [](Bytes& b) { PutImageU32(b, 24, 0x40000000u); }},
        {"vertex index past the vertices", [](Bytes& b) { PutImageU16(b, ReadImageU32(b.data() + 28), 0xFFFF); }},
        {"an empty root leaf", [](Bytes& b) {
             PutImageU32(b, 48 + 32, 0);  // no children
             PutImageU32(b, 48 + 40, 0);  // and no triangles
         }},
    };
    for (const Damage& d : damages) {
        // Each case starts from a fresh image, so exactly one damage is present at a time.
        Bytes bytes = MeshImage();
        d.bend(bytes);
        EXPECT_EQ(LoadMeshFromStream(bytes, &heap), nullptr) << d.what;
        EXPECT_EQ(CMeshBvhResource::CreateFromImage(bytes.data(), bytes.size(), &heap, true), nullptr) << d.what;
        // The set around the mesh is well formed, so a refusal has to come from the checks on the
        // embedded image.
        const Bytes set = collisiontest::WriteShapeSetImage(collisiontest::EmbeddedShapeSet(1, bytes, 1));
        EXPECT_EQ(CShapeSetResource::Build(context, set.data(), set.size()), nullptr) << d.what;
        // Checked within the loop so that a leak is reported with the damage that caused it.
        EXPECT_EQ(Leaked(), 0) << d.what;
    }
}

TEST_F(CollisionDataTest, MeshPlanesAreComputedAfterTheImageAndNeverReadFromFiles) {
    Bytes bytes = MeshImage();
    PutImageU32(bytes, 40, 48);  // a plane offset a file should not carry
    CMeshBvhResource* plain = LoadMeshFromStream(bytes, &heap);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetPlaneOffset(), 0u);
    EXPECT_EQ(plain->GetView().planes, nullptr);
    // Taken after the first load, so the difference below measures the second resource alone.
    const uint64_t before = heap.GetUsedBytes();
    CMeshBvhResource* withPlanes = CMeshBvhResource::CreateFromImage(bytes.data(), bytes.size(), &heap, true);
    ASSERT_NE(withPlanes, nullptr);
    const uint64_t total = bytes.size();
    // Rounds the image size up to the next multiple of 16: a total of 1000 gives 1015 / 16 = 63 in
    // whole numbers, and 63 * 16 = 1008.
    const uint64_t planeAt = (total + 15) / 16 * 16;
    EXPECT_EQ(withPlanes->GetPlaneOffset(), planeAt);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(withPlanes->GetView().planes), withPlanes->GetImage() + planeAt);
    // The head, the padded image and ten planes of 16 bytes each. This is a lower bound because
    // the heap may use more than was asked for.
    EXPECT_GE(heap.GetUsedBytes() - before, CMeshBvhResource::GetHeadSize() + planeAt + 160u);
    // A mirrored instance takes vertices 0, 2, 1 and the negated plane.
    S_TRIANGLE plainT, mirroredT;
    // Exchanging two vertices reverses the winding, so the normal and the distance must both
    // change sign to describe the same plane from its other side. The y and w terms are sampled
    // for this.
    withPlanes->GetTriangle(4, false, &plainT);
    withPlanes->GetTriangle(4, true, &mirroredT);
    EXPECT_EQ(mirroredT.vertex[1].x, plainT.vertex[2].x);
    EXPECT_EQ(mirroredT.vertex[2].z, plainT.vertex[1].z);
    EXPECT_EQ(mirroredT.plane.nd.y, -plainT.plane.nd.y);
    EXPECT_EQ(mirroredT.plane.nd.w, -plainT.plane.nd.w);
    ReleaseRefLocked(plain);
    ReleaseRefLocked(withPlanes);
    EXPECT_EQ(Leaked(), 0);
}

TEST_F(CollisionDataTest, EveryHullLoadPathRefusesEachDamage) {
    // Version is at 4, total size at 12 and vertex count at 24; the 16-bit offset of the face
    // table is at 30. The vertex count 0x10000000 is chosen with care: times 16 bytes per vertex
    // it is 2^32, which becomes 0 in 32-bit arithmetic and would slip past a size check done in
    // that width.
    const Damage damages[] = {
        {"total below the header (the second read would underflow)", [](Bytes& b) { PutImageU32(b, 12, 40); }},
        {"total 65536", [](Bytes& b) {
             // The bytes are really there and the header agrees with them, so only the size limit
             // can refuse this image. 65535 is the largest value a 16-bit offset can hold.
             b.resize(65536);
             PutImageU32(b, 12, 65536);
         }},
        {"truncated", [](Bytes& b) {
             b.pop_back();
             b.pop_back();
         }},
        {"version 50", [](Bytes& b) { PutImageU32(b, 4, 50); }},
        {"face index past the vertices", [](Bytes& b) { PutImageU16(b, 80 + 4, 8); }},
        {"vertex list past the image", [](Bytes& b) { PutImageU16(b, 32 + 8, 0xFFF0); }},
        {"support vertex past the vertices", [](Bytes& b) { PutImageU16(b, ReadImageU16(b.data() + 32), 99); }},
        {"face list entry past the faces", [](Bytes& b) {
             // Two steps lead to the entry: the header gives the table's offset, and the table's
             // first word gives a list's offset counted from the table. The first face in that
             // list becomes 12, one past the box's last face, 11.
             const uint32_t table = ReadImageU16(b.data() + 30);
             PutImageU16(b, table + ReadImageU16(b.data() + table), 12);
         }},
        {"vertex count past the image", [](Bytes& b) { PutImageU32(b, 24, 0x10000000u); }},
    };
    for (const Damage& d : damages) {
        // The tables are needed because several damages write into them; without them the face
        // table offset is 0 and those writes would hit the header.
        Bytes bytes = HullImage(true);
        d.bend(bytes);
        EXPECT_EQ(LoadHullFromStream(bytes, &heap), nullptr) << d.what;
        EXPECT_EQ(CConvexHullResource::CreateFromImage(bytes.data(), bytes.size(), &heap), nullptr) << d.what;
        const Bytes set = collisiontest::WriteShapeSetImage(collisiontest::EmbeddedShapeSet(2, bytes, 1));
        EXPECT_EQ(CShapeSetResource::Build(context, set.data(), set.size()), nullptr) << d.what;
        EXPECT_EQ(Leaked(), 0) << d.what;
    }
}

TEST_F(CollisionDataTest, ALaterHullVersionLoadsMarkedAsThisPrograms) {
    Bytes bytes = HullImage(false);
    PutImageU32(bytes, 4, 52);
    CConvexHullResource* hull = LoadHullFromStream(bytes, &heap);
    ASSERT_NE(hull, nullptr);
    // Version 50 is refused above and 52 is accepted here, but the copy in memory is restamped as
    // 51, so later readers see a single version number.
    EXPECT_EQ(ReadImageU32(hull->GetImage() + 4), 51u);
    EXPECT_EQ(hull->GetView().faceTable, 0u);
    ReleaseRefLocked(hull);
}

TEST_F(CollisionDataTest, TheHullBuilderLaysOutWhatTheFormatWriterWrites) {
    std::vector<Vector4> v;
    std::vector<collisiontest::HullFace> f;
    collisiontest::MakeHullGeodesicSphere(1, 2.0f, &v, &f);  // 80 faces, 42 vertices
    // Moves the sphere off the origin. Centred there, the value at offset 64 would be 0, which a
    // field that was never filled in could show as well.
    for (Vector4& p : v) p = Vector4{p.x + 10.0f, p.y, p.z - 4.0f, 0};
    std::vector<uint16_t> indices;
    // The builder takes a flat list and the number of indices, not of faces: 80 faces become 240
    // entries.
    for (const auto& face : f) indices.insert(indices.end(), face.begin(), face.end());
    for (bool tables : {false, true}) {
        CConvexHullResource* hull = CConvexHullResource::Build(&heap, v.data(), uint32_t(v.size()), indices.data(),
                                                               uint32_t(indices.size()), tables);
        ASSERT_NE(hull, nullptr);
        const Bytes expected = collisiontest::WriteHullImage(v, f, tables);
        ASSERT_EQ(hull->GetImageSize(), expected.size());
        // Compares every byte, so padding and the order of the tables have to agree with the
        // writer too, not just the values a view exposes.
        EXPECT_EQ(std::memcmp(hull->GetImage(), expected.data(), expected.size()), 0) << tables;
        EXPECT_NEAR(ReadImageF32(hull->GetImage() + 64), 10.0f, 1e-4f);
        ReleaseRefLocked(hull);
    }
    EXPECT_EQ(Leaked(), 0);
}

TEST_F(CollisionDataTest, TheHullBuilderRefusesWhatItsImageCouldNotHold) {
    const Vector4 v[3] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
    // With three vertices the valid indices are 0 to 2, so the 3 in `bad` is the first one out of
    // range.
    const uint16_t face[3] = {0, 1, 2}, bad[3] = {0, 1, 3};
    // 4200 * 16 = 67200 bytes for the vertices alone.
    std::vector<Vector4> many(4200, Vector4{0, 0, 0, 0});  // 16 bytes each: past 65535
    EXPECT_EQ(CConvexHullResource::Build(&heap, v, 0, face, 3, false), nullptr);
    // Two indices do not make a whole triangle, and the next call passes none at all.
    EXPECT_EQ(CConvexHullResource::Build(&heap, v, 3, face, 2, false), nullptr);
    EXPECT_EQ(CConvexHullResource::Build(&heap, v, 3, face, 0, false), nullptr);
    EXPECT_EQ(CConvexHullResource::Build(&heap, v, 3, bad, 3, false), nullptr);
    EXPECT_EQ(CConvexHullResource::Build(&heap, many.data(), uint32_t(many.size()), face, 3, false), nullptr);
    // Two sides enclose no area; the test below builds the smallest cylinder used here, with
    // three.
    EXPECT_EQ(CConvexHullResource::MakeCylinder(2, 1.0f, 1.0f, &heap, false), nullptr);
    // The first request is granted and the next refused, so the builder has to hand back what it
    // already got. The -1 afterwards ends the refusing.
    heap.RefuseAfter(1);  // the working arrays cannot all be had
    EXPECT_EQ(CConvexHullResource::Build(&heap, v, 3, face, 3, false), nullptr);
    heap.RefuseAfter(-1);
    EXPECT_EQ(Leaked(), 0);
}

TEST_F(CollisionDataTest, CylindersHave2nVerticesAnd12nMinus12Indices) {
    CConvexHullResource* eight = CConvexHullResource::MakeCylinder(8, 1.0f, 2.0f, &heap, true);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(eight->GetView().vertexCount, 16u);
    // Eight sides give 2 * 8 = 16 side triangles and two caps of 8 - 2 = 6 each, 28 in all. That
    // is 84 indices, or 12 * 8 - 12.
    EXPECT_EQ(eight->GetView().faceCount, 28u);
    CConvexHullResource* three = CConvexHullResource::MakeCylinder(3, 1.0f, 2.0f, &heap, false);
    ASSERT_NE(three, nullptr);
    uint16_t top[3], bottom[3];
    // With three sides, faces 0 to 5 are the side triangles, so 6 and 7 are the caps. Even
    // vertices belong to the top and odd ones to the bottom; the two caps run in opposite orders
    // because they face opposite ways.
    ReadHullFace(three->GetView(), 6, top);
    ReadHullFace(three->GetView(), 7, bottom);
    EXPECT_EQ((std::array<uint16_t, 3>{top[0], top[1], top[2]}), (std::array<uint16_t, 3>{0, 4, 2}));
    EXPECT_EQ((std::array<uint16_t, 3>{bottom[0], bottom[1], bottom[2]}), (std::array<uint16_t, 3>{1, 3, 5}));
    ReleaseRefLocked(eight);
    ReleaseRefLocked(three);
    CCollisionShape* shape = CConvexHullResource::CreateCylinderShape(context, 6, 0.5f, 1.0f, true);
    ASSERT_NE(shape, nullptr);
    // The last measure counts from the centre, not from end to end: with 1.0 the cylinder reaches
    // y 1.0, so 0.9 is inside and 1.1 outside.
    EXPECT_TRUE(shape->ContainsPoint(Vector4{0, 0.9f, 0, 0}));
    EXPECT_FALSE(shape->ContainsPoint(Vector4{0, 1.1f, 0, 0}));
    ReleaseRefLocked(shape);  // the hull goes with its only shape
    EXPECT_EQ(Leaked(), 0);
}

TEST(HullBuilder, SupportVertexTiesGoToTheLowerIndex) {
    Vector4 v[3] = {{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 2, 1, 0}};
    // The search needs only the vertices and their count; the rest of the build state stays zero.
    S_HULL_BUILD_STATE s{};
    s.vertices = v;
    s.vertexCount = 3;
    // The dot products are 0, 2, 2, and the first 2 wins. Along z they are 0, 0, 1, which picks
    // vertex 2. For a zero direction all three are 0, so vertex 0 remains.
    EXPECT_EQ(CConvexHullResource::FindSupportVertex(s, Vector4{0, 1, 0, 0}), 1u);
    EXPECT_EQ(CConvexHullResource::FindSupportVertex(s, Vector4{0, 0, 1, 0}), 2u);
    EXPECT_EQ(CConvexHullResource::FindSupportVertex(s, Vector4{0, 0, 0, 0}), 0u);
}

// Builds a small set with one sphere, one entry of an unknown type and one box; `gap` is the
// number of bytes between the header and the type bytes.
Bytes PrimitiveSet(int8_t gap) {
    collisiontest::ShapeSetLayout layout;
    layout.count = 3;
    layout.gap = gap;
    // Type 1 is the sphere, 0 the box and 7 is unknown. Type 7 gets no bytes in the body, so a
    // reader must pass over it without advancing. The two records below are packed in the order of
    // their types.
    layout.types = {1, 7, 0};
    S_SPHERE sphere{};
    sphere.centre = Vector4{1, 2, 3, 0};
    sphere.radius = 0.5f;
    collisiontest::PackShapeSetSphere(layout.body, sphere);
    S_ORIENTED_BOX box{};
    box.centre = Vector4{-4, 0, 0, 0};
    box.axis[0] = Vector4{1, 0, 0, 0};
    box.axis[1] = Vector4{0, 1, 0, 0};
    box.axis[2] = Vector4{0, 0, 1, 0};
    box.halfExtents = Vector4{1, 2, 3, 0};
    collisiontest::PackShapeSetBox(layout.body, box);
    return collisiontest::WriteShapeSetImage(layout);
}

TEST_F(CollisionDataTest, APrimitiveSetSkipsUnknownTypesAndReadsPackedEntries) {
    // With a gap of 0 the sphere starts at byte 19 and the box at 39; with 4 they start at 23 and
    // 43. None of these is a multiple of four, so the floats are read from unaligned positions in
    // both runs.
    for (int8_t gap : {0, 4}) {
        const Bytes bytes = PrimitiveSet(gap);
        // 16 header + gap + 3 type bytes + 20 sphere bytes + 80 box bytes.
        ASSERT_EQ(bytes.size(), size_t(16 + gap + 3 + 20 + 80));
        CShapeSetResource* set = LoadSetFromStream(context, bytes);
        ASSERT_NE(set, nullptr) << int(gap);
        EXPECT_EQ(set->GetShapeCount(), 2u);
        EXPECT_EQ(set->GetCapacity(), 3u);
        ASSERT_EQ(set->GetShape(0)->GetKind(), SHAPE_SPHERE);
        EXPECT_EQ(set->GetShape(0)->GetRecord<S_SPHERE>().radius, 0.5f);
        EXPECT_EQ(set->GetShape(0)->GetCentre().z, 3.0f);
        // Shapes are stored without holes: the box is the third entry in the file but has index 1,
        // because the unknown type took no place.
        ASSERT_EQ(set->GetShape(1)->GetKind(), SHAPE_BOX);
        EXPECT_EQ(set->GetShape(1)->GetRecord<S_ORIENTED_BOX>().halfExtents.z, 3.0f);
        EXPECT_EQ(set->GetShape(1)->GetCentre().x, -4.0f);
        ReleaseRefLocked(set);
    }
    EXPECT_EQ(Leaked(), 0);
}

TEST_F(CollisionDataTest, AnEmbeddedHullMakesOneShapeInAnArrayOfTheCount) {
    // The count is 5 although one hull is embedded; it sets the size of the shape array, not the
    // number of shapes.
    const Bytes bytes = collisiontest::WriteShapeSetImage(collisiontest::EmbeddedShapeSet(2, HullImage(true), 5));
    CShapeSetResource* set = CShapeSetResource::Build(context, bytes.data(), bytes.size());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetCapacity(), 5u);
    EXPECT_EQ(set->GetShapeCount(), 1u);
    ASSERT_NE(set->GetHull(), nullptr);
    EXPECT_EQ(set->GetHull()->m_refCount, 2u);  // the set's and the shape's
    // Just inside the corner of the box at 1, -2, 3, so all three half extents are tested by one
    // point.
    EXPECT_TRUE(set->GetShape(0)->ContainsPoint(Vector4{0.9f, -1.9f, 2.9f, 0}));
    ReleaseRefLocked(set);
    // Has to be set before the set is built, as the planes are computed while the embedded mesh is
    // being created.
    context->SetMeshPlanes(true);
    const Bytes meshSet = collisiontest::WriteShapeSetImage(collisiontest::EmbeddedShapeSet(1, MeshImage(), 1));
    set = CShapeSetResource::Build(context, meshSet.data(), meshSet.size());
    ASSERT_NE(set, nullptr);
    EXPECT_NE(set->GetMesh()->GetView().planes, nullptr);
    EXPECT_EQ(set->GetShape(0)->GetKind(), SHAPE_MESH);
    ReleaseRefLocked(set);
    EXPECT_EQ(Leaked(), 0);
}

TEST_F(CollisionDataTest, DamagedShapeSetsGiveNullAndLeaveNothing) {
    // Version is at 4, the gap at 9, the count at 10 and the total at 12; gap and count are signed
    // bytes. The undamaged image has 16 + 3 + 20 + 80 = 119 bytes. A gap of -17 would put the type
    // bytes at -1, a gap of 127 at 143, past the end.
    const Damage damages[] = {
        {"total below the header", [](Bytes& b) { PutImageU32(b, 12, 12); }},
        {"negative total", [](Bytes& b) { PutImageU32(b, 12, 0xFFFFFFF0u); }},
        {"total past the image", [](Bytes& b) { PutImageU32(b, 12, uint32_t(b.size() + 1)); }},
        {"count 0", [](Bytes& b) { b[10] = 0; }},
        {"count negative", [](Bytes& b) { b[10] = 0x80; }},
        {"version 49", [](Bytes& b) { PutImageU32(b, 4, 49); }},
        {"magic", [](Bytes& b) { b[2] = '2'; }},
        {"gap before the image", [](Bytes& b) { b[9] = uint8_t(-17); }},
        {"gap past the total", [](Bytes& b) { b[9] = 127; }},
        {"primitive past the total", [](Bytes& b) {
             // The total is lowered along with the data, so header and length agree and only the
             // box record, now one byte short, can give the damage away.
             b.pop_back();
             PutImageU32(b, 12, uint32_t(b.size()));
         }},
        {"type bytes past the total", [](Bytes& b) {
             // 16 header bytes and 127 type bytes make 143, more than the 119 there are.
             b[10] = 127;
         }},
    };
    for (const Damage& d : damages) {
        Bytes bytes = PrimitiveSet(0);
        d.bend(bytes);
        EXPECT_EQ(CShapeSetResource::Build(context, bytes.data(), bytes.size()), nullptr) << d.what;
        EXPECT_EQ(LoadSetFromStream(context, bytes), nullptr) << d.what;
        EXPECT_EQ(Leaked(), 0) << d.what;
    }
    // The shape array itself cannot be had: the set goes too.
    const Bytes bytes = PrimitiveSet(0);
    // One allocation succeeds, the set itself, and the request for its array is the one refused.
    heap.RefuseAfter(1);
    EXPECT_EQ(CShapeSetResource::Build(context, bytes.data(), bytes.size()), nullptr);
    heap.RefuseAfter(-1);
    EXPECT_EQ(Leaked(), 0);
}

TEST_F(CollisionDataTest, TheHeightfieldBuilderEncodesAsWorkedOutByHand) {
    const float heights[] = {0, 1, 2, 3, 4, 5};
    // Three columns by two rows, 1.5 apart. The last field is 0, so no split bits are drawn and
    // each sample word holds a height alone.
    CHeightField* field = CHeightfieldResource::Create(S_HEIGHT_GRID_DESC{3, 2, 1.5f, heights, 0}, &heap);
    ASSERT_NE(field, nullptr);
    const uint8_t* image = field->GetImage();
    EXPECT_EQ(std::memcmp(image, "_MHF0100\0\0\0\0", 12), 0);
    // 32 header bytes and six samples of 4 bytes each. The two sizes that follow count cells, not
    // samples: 3 - 1 = 2 and 2 - 1 = 1.
    EXPECT_EQ(ReadImageU32(image + 12), 56u);
    EXPECT_EQ(ReadImageU16(image + 16), 2u);
    EXPECT_EQ(ReadImageU16(image + 18), 1u);
    EXPECT_EQ(ReadImageF32(image + 20), 1.5f);
    EXPECT_EQ(ReadImageF32(image + 24), 0.0f);
    EXPECT_EQ(ReadImageF32(image + 28), 5.0f);
    EXPECT_EQ(ReadImageU32(image + 32), 0u);
    // The height fills the upper 24 bits of the word, scaled from minimum to maximum over 0 to
    // 16777215; the low bits are left for flags such as the split.
    EXPECT_EQ(ReadImageU32(image + 32 + 4 * 5), 16777215u << 8);
    // Half of 16777215 is 8388607.5, and the fraction is cut off, not rounded up.
    EXPECT_EQ(CHeightfieldResource::EncodeHeight(2.5f, 5.0f, 0.0f), 8388607u);
    // A flat range would mean dividing by zero, so it is encoded as 0.
    EXPECT_EQ(CHeightfieldResource::EncodeHeight(7.0f, 7.0f, 7.0f), 0u);
    // The reader's scale is 1 / 16777216: the top cell reads a hair below the maximum.
    EXPECT_NEAR(field->GetSampleHeight(2, 1), 5.0f, 1e-5f);
    EXPECT_EQ(field->m_refCount, 1u);
    ReleaseRefLocked(field);

    // Random split bits from the generator's own sequence: 41, 18467, 6334, 26500 ...
    const float flat[] = {7, 7, 7, 7, 7, 7};
    field = CHeightfieldResource::Create(S_HEIGHT_GRID_DESC{2, 3, 1.0f, flat, 1}, &heap);
    ASSERT_NE(field, nullptr);
    // The low bit of each drawn number: 41 and 18467 are odd, 6334 and 26500 even. All heights are
    // equal and encode to 0, so the whole word is just the split bit.
    const uint32_t splits[] = {1, 1, 0, 0, 1, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ReadImageU32(field->GetImage() + 32 + 4 * i), splits[i]) << i;
    EXPECT_EQ(field->GetMinimumHeight(), 7.0f);
    EXPECT_EQ(field->GetMaximumHeight(), 7.0f);
    ReleaseRefLocked(field);
    EXPECT_EQ(Leaked(), 0);
}

TEST(HeightfieldBuilder, RefusesGridsTheBlockCannotHold) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> heights(4, 1.0f);
    // Holds every sample of the 65537 by 2 grid, so a check that walks the heights stays within
    // the array.
    std::vector<float> wide(65537 * 2, 0.0f);
    std::vector<float> withNan = {0, 1, nan, 3};
    // Each height is finite, but their difference of 6e38 is beyond the largest float, about
    // 3.4e38.
    std::vector<float> overflow = {-3e38f, 3e38f, 0, 0};
    const S_HEIGHT_GRID_DESC refused[] = {
        {1, 4, 1.0f, heights.data(), 0},          // one column: the reader divides by the width
        {4, 1, 1.0f, heights.data(), 0},
        {0, 2, 1.0f, heights.data(), 0},
        {65537, 2, 1.0f, wide.data(), 0},         // columns - 1 wraps the u16 field
        {2, 2, 0.0f, heights.data(), 0},
        {2, 2, nan, heights.data(), 0},
        {2, 2, std::numeric_limits<float>::infinity(), heights.data(), 0},
        {2, 2, 1.0f, nullptr, 0},
        {2, 2, 1.0f, withNan.data(), 0},
        {2, 2, 1.0f, overflow.data(), 0},         // the height range overflows
    };
    for (const S_HEIGHT_GRID_DESC& d : refused) {
        // Asserted separately from Create, whose null result alone would not tell that the
        // description was the reason.
        EXPECT_FALSE(CHeightfieldResource::IsValidDescription(d)) << d.columns << " x " << d.rows;
        EXPECT_EQ(CHeightfieldResource::Create(d, nullptr), nullptr);
    }
    // The smallest grid allowed, with the same heights as the refused ones, so a check that turned
    // everything down would fail here.
    EXPECT_TRUE(CHeightfieldResource::IsValidDescription(S_HEIGHT_GRID_DESC{2, 2, 1.0f, heights.data(), 0}));
}

}  // namespace
}  // namespace physicstest
