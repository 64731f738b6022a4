// Shape objects: the per-kind answers worked out by hand, one notification per batch
// of changes, clones sharing their data, and the add-reference creation forms keeping
// the data's count right when the pool has no slot.

#include <cmath>

#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"
#include "engine/physics/CollisionBroadPhase.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/physics/HeightfieldBuilder.h"
#include "engine/physics/MeshBvhResource.h"
#include "tests/engine/physics/PhysicsTestSupport.h"
#include "tools/collision/MeshImageWriter.h"

namespace physicstest {
namespace {

// Value-initialising the record zeroes every field the two assignments leave out, so a test can
// compare results exactly without stray values in the rest.
S_SPHERE SphereAt(float x, float y, float z, float r) {
    S_SPHERE s{};
    s.centre = Vector4{x, y, z, 0};
    s.radius = r;
    return s;
}

// The axis is the unit +Y vector, so halfHeight runs along world y and the radius spreads over x
// and z.
S_CYLINDER UprightCylinder(float halfHeight, float radius) {
    S_CYLINDER c{};
    c.axis = Vector4{0, 1, 0, 0};
    c.halfHeight = halfHeight;
    c.radius = radius;
    return c;
}

// Goes from grid to triangle tree to packed image to resource. The caller receives the only
// reference and must release it, which is why the tests below count from 1. The image is a local
// that dies on return, so the mesh must not depend on its bytes afterwards.
CMeshBvhResource* SmallMesh(IMemoryAllocator* heap) {
    std::vector<Vector4> vertices;
    std::vector<collisiontest::MeshTriangleIndices> triangles;
    collisiontest::MakeTerrainGrid(4, 1.0f, 0.0f, 1, &vertices, &triangles);
    const auto image = collisiontest::WriteMeshImage(collisiontest::BuildMeshTree(vertices, triangles, 4, 2));
    return CMeshBvhResource::CreateFromImage(image.data(), image.size(), heap, false);
}

using ShapeKindTest = ContextTest;

TEST_F(ShapeKindTest, SetSizeAndHalfExtentsFollowEachKindsRule) {
    CCollisionShape* sphere = CCollisionShape::CreateSphere(context, SphereAt(0, 0, 0, 5));
    // The rows run in order on one sphere and build on each other. They fit the rule that the
    // first component other than 1, taken in x, y, z order, becomes the radius: {2, 3, 1} gives 2.
    // The row of all ones names no new radius, so it expects the 2 left by the row before it.
    struct {
        Vector4 size;
        float radius;
    } sphereCases[] = {{{1, 3, 1, 0}, 3}, {{2, 3, 1, 0}, 2}, {{1, 1, 1, 0}, 2}, {{1, 1, 0.5f, 0}, 0.5f}};
    for (const auto& c : sphereCases) {
        sphere->SetSize(c.size);
        EXPECT_EQ(sphere->GetRecord<S_SPHERE>().radius, c.radius) << c.size.x << " " << c.size.y << " " << c.size.z;
    }
    Vector4 h;
    // The radius is still 0.5 from the last row of the table, so that is the half extent expected
    // here.
    sphere->GetHalfExtents(&h);
    EXPECT_EQ(h.x, 0.5f);
    EXPECT_EQ(h.w, 0.0f);

    CCollisionShape* cylinder = CCollisionShape::CreateCylinder(context, UprightCylinder(1, 1));
    // A cylinder splits the vector: y becomes the half height, 4, while the radius comes from the
    // x and z pair. With x at 1, the 0.5 in z is the value taken.
    cylinder->SetSize(Vector4{1, 4, 0.5f, 0});
    EXPECT_EQ(cylinder->GetRecord<S_CYLINDER>().radius, 0.5f);
    EXPECT_EQ(cylinder->GetRecord<S_CYLINDER>().halfHeight, 4.0f);
    cylinder->GetHalfExtents(&h);
    EXPECT_EQ(h.x, 0.5f);
    EXPECT_EQ(h.y, 4.0f);
    // Scale multiplies what is stored, unlike SetSize, which replaces it: radius 0.5 becomes 1 and
    // half height 4 becomes 8.
    cylinder->Scale(2.0f);
    EXPECT_EQ(cylinder->GetRecord<S_CYLINDER>().radius, 1.0f);
    EXPECT_EQ(cylinder->GetRecord<S_CYLINDER>().halfHeight, 8.0f);

    S_TRIANGLE t{};
    SetTriangle(&t, Vector4{0, 0, 0, 0}, Vector4{3, 0, 0, 0}, Vector4{0, 0, 3, 0}, Vector4{0, 1, 0, 0});
    UpdateTrianglePlane(&t);
    CCollisionShape* triangle = CCollisionShape::CreateTriangle(context, t);
    // A triangle answers 1 on each axis whatever its real spread; this one is 3 long in x and z
    // and flat in y.
    triangle->GetHalfExtents(&h);
    EXPECT_EQ(h.x, 1.0f);
    EXPECT_EQ(h.y, 1.0f);
    EXPECT_EQ(h.z, 1.0f);
    // The centre is the mean of the vertices, (0 + 3 + 0) / 3 = 1 in x and likewise in z. Its w is
    // 1, although the vertices were given with w at 0.
    const Vector4 centre = triangle->GetCentre();
    EXPECT_FLOAT_EQ(centre.x, 1.0f);
    EXPECT_FLOAT_EQ(centre.z, 1.0f);
    EXPECT_EQ(centre.w, 1.0f);
    // Moving the centre moves every vertex by the same offset.
    triangle->SetCentre(Vector4{11, 2, 1, 0});
    // The centroid goes from (1, 0, 1) to (11, 2, 1), an offset of (10, 2, 0), which takes vertex
    // 1 from (3, 0, 0) to (13, 2, 0).
    EXPECT_FLOAT_EQ(triangle->GetRecord<S_TRIANGLE>().vertex[1].x, 13.0f);
    EXPECT_FLOAT_EQ(triangle->GetRecord<S_TRIANGLE>().vertex[1].y, 2.0f);
    for (CCollisionShape* s : {sphere, cylinder, triangle}) ReleaseRefLocked(s);
}

TEST_F(ShapeKindTest, ContainmentBoundsAndRaysReachEachKindsRoutine) {
    // With centre x at 1 and radius 2 the surface crosses the x axis at -1 and 3. The surface
    // itself counts as inside, so the test at exactly 3 passes and 3.01 fails.
    CCollisionShape* sphere = CCollisionShape::CreateSphere(context, SphereAt(1, 0, 0, 2));
    EXPECT_TRUE(sphere->ContainsPoint(Vector4{3, 0, 0, 0}));   // on the surface
    EXPECT_FALSE(sphere->ContainsPoint(Vector4{3.01f, 0, 0, 0}));
    S_AABB box;
    sphere->GetAabb(&box);
    EXPECT_EQ(box.maximum.x, 3.0f);
    EXPECT_EQ(box.minimum.y, -2.0f);
    Vector4 p, n;
    // The ray starts at x = 10 and runs towards -x, so it meets the near side at 3 and the normal
    // points back towards its origin.
    EXPECT_TRUE(sphere->RayCast(&p, &n, S_RAY{Vector4{10, 0, 0, 0}, Vector4{-1, 0, 0, 0}}, nullptr));
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(n.x, 1.0f);

    // A heightfield from the builder: its box spans the grid and its heights.
    const float heights[] = {0, 1, 2, 3, 4, 5};
    // Three samples by two at a spacing of 2 span two cells in x and one in z, so the box is 4 by
    // 2. Heights run from 0 to 5, which gives the half extent of 2.5 in y.
    CHeightField* field = CHeightfieldResource::Create(S_HEIGHT_GRID_DESC{3, 2, 2.0f, heights, 0}, &heap);
    ASSERT_NE(field, nullptr);
    CCollisionShape* ground = CCollisionShape::CreateHeightfield(context, field);
    ReleaseRefLocked(field);  // the shape holds the only reference now
    ground->GetAabb(&box);
    EXPECT_FLOAT_EQ(box.maximum.x, 4.0f);
    EXPECT_FLOAT_EQ(box.maximum.z, 2.0f);
    EXPECT_FLOAT_EQ(box.maximum.y, 5.0f);
    Vector4 h;
    ground->GetHalfExtents(&h);
    EXPECT_FLOAT_EQ(h.y, 2.5f);
    // For a heightfield the centre is the middle of its box, not the corner of its grid: centring
    // on the origin puts x between -2 and 2 and y between -2.5 and 2.5.
    ground->SetCentre(Vector4{0, 0, 0, 0});
    ground->GetAabb(&box);
    EXPECT_FLOAT_EQ(box.minimum.x, -2.0f);
    EXPECT_FLOAT_EQ(box.maximum.y, 2.5f);
    // Both points lie inside the box, near the low corner, so the box alone cannot tell them
    // apart. The surface there is just above the floor at -2.5: a point at -2.4 is under it and
    // counts as contained, one at 2.4 is far above it.
    EXPECT_TRUE(ground->ContainsPoint(Vector4{-1.9f, -2.4f, -0.9f, 0}));
    EXPECT_FALSE(ground->ContainsPoint(Vector4{-1.9f, 2.4f, -0.9f, 0}));
    ReleaseRefLocked(sphere);
    ReleaseRefLocked(ground);
    EXPECT_EQ(Leaked(), 0);
}

TEST_F(ShapeKindTest, TheWorldHearsOncePerBatchOfChanges) {
    CCollisionShape* shape = CCollisionShape::CreateSphere(context, SphereAt(0, 0, 0, 1));
    shape->SetCentre(Vector4{1, 0, 0, 0});  // no world yet: nothing to tell
    CCollisionWorld* world = context->CreateWorld(4);
    // The world takes its own reference here, which is what lets the test drop its creation
    // reference later and still use the pointer.
    ASSERT_TRUE(world->AddObject(shape));
    EXPECT_EQ(shape->IsDirty(), 1);
    CCollisionBroadPhase* broadPhase = world->GetBroadPhase();
    EXPECT_EQ(broadPhase->GetDirtyCount(), 1u);  // an added shape is listed once
    // Passing true empties the list and also clears the flag on the shapes in it, so the next
    // change starts a new batch.
    broadPhase->ResetDirty(true);
    EXPECT_EQ(shape->IsDirty(), 0);
    shape->SetCentre(Vector4{2, 0, 0, 0});
    shape->SetSize(Vector4{3, 1, 1, 0});
    shape->Scale(2.0f);
    EXPECT_EQ(broadPhase->GetDirtyCount(), 1u);
    // Clearing the flag by hand does not list the shape a second time.
    shape->SetDirty(0);
    // The flag is 0 but the shape is still in the list, so the flag alone cannot be what prevents
    // double listing.
    shape->SetOrientation(Quaternion{0, 0, 0, 1});
    EXPECT_EQ(broadPhase->GetDirtyCount(), 1u);
    shape->SetDirty(1);
    EXPECT_EQ(broadPhase->GetDirtyCount(), 1u);
    ReleaseRefLocked(shape);
    EXPECT_EQ(world->GetObjectCount(), 1u);
    world->RemoveObject(shape);  // the last reference goes with the world's
    EXPECT_EQ(world->GetObjectCount(), 0u);
}

TEST_F(ShapeKindTest, CloneSharesTheMeshAndKeepsItsPlacement) {
    CMeshBvhResource* mesh = SmallMesh(&heap);
    ASSERT_NE(mesh, nullptr);
    CCollisionShape* original = CCollisionShape::CreateMeshShape(context, mesh);
    ASSERT_NE(original, nullptr);
    // One reference belongs to the test and one to the shape, since CreateMeshShape adds its own.
    EXPECT_EQ(mesh->m_refCount, 2u);
    original->SetCentre(Vector4{5, 1, 2, 0});
    original->m_categoryBits = 0x30;
    original->m_listenerMask = 6;
    original->SetTag(77, 3);
    CCollisionShape* clone = CCollisionShape::Clone(context, original);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(mesh->m_refCount, 3u);
    EXPECT_EQ(clone->GetKind(), SHAPE_MESH);
    // The clone points at the very same view as the mesh, so cloning costs a reference and no
    // second copy of the geometry.
    EXPECT_EQ(clone->GetRecord<S_SHAPE_INSTANCE>().data, &mesh->GetView());
    EXPECT_EQ(clone->GetCentre().x, 5.0f);
    EXPECT_EQ(clone->m_categoryBits, 0x30u);
    EXPECT_EQ(clone->m_listenerMask, 1);  // listener words start afresh
    EXPECT_EQ(original->GetTagObjectId(), 77);
    EXPECT_EQ(original->GetTagValue(), 3);
    ReleaseRefLocked(original);
    ReleaseRefLocked(clone);
    EXPECT_EQ(mesh->m_refCount, 1u);
    ReleaseRefLocked(mesh);
    EXPECT_EQ(Leaked(), 0);
}

TEST_F(ShapeKindTest, CreationFromAnEmptyPoolLeavesTheDataCountAsItWas) {
    CMeshBvhResource* mesh = SmallMesh(&heap);
    ASSERT_NE(mesh, nullptr);
    std::vector<CCollisionShape*> shapes;
    // Fills the pool exactly. If it held more than 512 slots, the creations below would find a
    // free one and the refusal would not be reached.
    for (int i = 0; i < 512; ++i) shapes.push_back(CCollisionShape::CreateSphere(context, SphereAt(0, 0, 0, 1)));
    heap.RefuseAfter(0);  // the pool is full and cannot grow
    EXPECT_EQ(CCollisionShape::CreateMeshShape(context, mesh), nullptr);
    S_SHAPE_INSTANCE record{};
    Matrix44Identity(&record.matrix);
    record.scale = 1.0f;
    record.data = &mesh->GetView();
    // The owner is the object whose count the add-reference form touches, while data is only the
    // view the shape reads.
    record.owner = mesh;
    EXPECT_EQ(CCollisionShape::CreateMeshInstanceAddRef(context, record), nullptr);
    EXPECT_EQ(CCollisionShape::CreateMeshInstance(context, record), nullptr);
    // Only the test's own reference is left after three failures. A form that adds a reference has
    // to give it back when no slot is found, and the plain form must not release one it was never
    // given.
    EXPECT_EQ(mesh->m_refCount, 1u);
    // Allocation is allowed again before the clean-up and the leak check.
    heap.RefuseAfter(-1);
    for (CCollisionShape* s : shapes) ReleaseRefLocked(s);
    ReleaseRefLocked(mesh);
    EXPECT_EQ(Leaked(), 0);
}

TEST_F(ShapeKindTest, CreationTakesTheOrientationOfTheRecord) {
    S_CAPSULE capsule{};
    // Nothing sets an orientation directly, so the quaternion read below has to be derived from
    // this axis.
    capsule.axis = Vector4{1, 0, 0, 0};
    capsule.halfLength = 1.0f;
    capsule.radius = 0.5f;
    CCollisionShape* shape = CCollisionShape::CreateCapsule(context, capsule);
    const Quaternion* q = shape->GetOrientation();
    // The shortest turn from +Y onto +X is a quarter turn about -Z.
    EXPECT_NEAR(q->z, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(q->w, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(shape->GetRecord<S_CAPSULE>().axis.x, 1.0f, 1e-5f);
    Matrix44 m;
    shape->SetCentre(Vector4{1, 2, 3, 0});
    shape->GetWorldMatrix(&m);
    // Translation sits in row 3 of the matrix, and rows 0 to 2 hold the images of the local axes,
    // so m[1][0] is the world x of local +Y.
    EXPECT_FLOAT_EQ(m.m[3][1], 2.0f);
    EXPECT_NEAR(m.m[1][0], 1.0f, 1e-5f);  // local +Y along world +X
    ReleaseRefLocked(shape);
}

}  // namespace
}  // namespace physicstest
