// A capsule against a placed triangle mesh: contact planes capped at 15 out of many
// touching triangles, in a scaled and turned placement, and sweeps that agree with the
// heightfield sweep over the same surface.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/collision/HeightField.h"
#include "engine/collision/HeightFieldSurface.h"
#include "engine/collision/InstanceTransform.h"
#include "engine/collision/MeshCapsuleQueries.h"
#include "engine/collision/PairQueries.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"
#include "tools/collision/HeightFieldWriter.h"
#include "tools/collision/PlacedCollisionData.h"

namespace collisiontest {
namespace {

using namespace fzgl;

S_CAPSULE MeshTestCapsule(const Vector4& a, const Vector4& b, float radius) {
    S_CAPSULE capsule;
    SetCapsuleFromSegment(&capsule, S_SEGMENT{a, b}, radius);
    return capsule;
}

TEST(MeshCapsuleContacts, ManyTouchingTrianglesGiveFifteenUnitPlanes) {
    std::vector<Vector4> vertices;
    std::vector<MeshTriangleIndices> triangles;
    MakeTerrainGrid(16, 0.25f, 0.0f, 1, &vertices, &triangles);  // flat, 4 m wide
    PlacedMesh mesh;
    ASSERT_TRUE(mesh.Load(WriteMeshImage(BuildMeshTree(vertices, triangles, 4, 4)), true, false));
    // Scaled by 2 and turned a quarter about y: the surface is still the plane y = 3.
    const float h = std::sqrt(0.5f);
    SetInstanceTransform(&mesh.instance, Quaternion{0, h, 0, h}, 2.0f, Vector4{1, 3, 0, 0});
    // Lying along x, sunk 0.1 into the plane: it touches every triangle under it.
    const S_CAPSULE capsule = MeshTestCapsule(Vector4{-2, 3.2f, 0.1f, 0}, Vector4{2, 3.2f, 0.1f, 0}, 0.3f);
    int touching = 0;
    for (const MeshTriangleIndices& t : triangles) {
        S_TRIANGLE world;
        for (int k = 0; k < 3; ++k) {
            Vector4 p = WithW(vertices[t[k]], 1.0f), q;
            Vector4Transform(&q, &mesh.instance.matrix, &p);
            world.vertex[k] = WithW(q, 0.0f);
        }
        UpdateTrianglePlane(&world);
        touching += OverlapCapsuleTriangle(capsule, world) ? 1 : 0;
    }
    ASSERT_GE(touching, 16);

    S_MESH_CONTACT contacts[kMeshCapsuleContactCapacity];
    ASSERT_EQ(CollideMeshCapsuleContacts(mesh.instance, contacts, capsule), 15);
    for (const S_MESH_CONTACT& c : contacts) {
        EXPECT_NEAR(c.normalDepth.y, 2.0f, 1e-4f);  // the record's scale as its length
        EXPECT_NEAR(c.normalDepth.w, -0.05f, 1e-4f);  // mesh-space depth
    }
    ASSERT_EQ(GetCapsuleMeshContactPlanes(mesh.instance, contacts, capsule), 15);
    for (const S_MESH_CONTACT& c : contacts) {
        EXPECT_NEAR(c.normalDepth.x, 0.0f, 1e-5f);
        EXPECT_NEAR(c.normalDepth.y, 1.0f, 1e-5f);
        EXPECT_NEAR(c.normalDepth.w, -0.1f, 2e-4f);  // world depth
    }
    // Lifted clear of the plane: no contact.
    EXPECT_EQ(CollideMeshCapsuleContacts(mesh.instance, contacts,
                                         MeshTestCapsule(Vector4{-2, 3.5f, 0, 0}, Vector4{2, 3.5f, 0, 0}, 0.3f)),
              0);
}

TEST(MeshCapsuleSweep, AgreesWithTheHeightfieldSweepOverTheSameSurface) {
    PlacedHeightField field;
    ASSERT_TRUE(field.Load(WriteHeightFieldImage(
        QuantiseHeightField(16, 16, 2.0f, MakeTerrainHeights(16, 3.0f, 9), HeightFieldSplits::Checker))));
    field.field->SetShift(16, 0, 16);
    std::vector<Vector4> vertices;
    std::vector<MeshTriangleIndices> triangles;
    HeightFieldToMesh(*field.field, &vertices, &triangles);
    PlacedMesh mesh;
    ASSERT_TRUE(mesh.Load(WriteMeshImage(BuildMeshTree(vertices, triangles, 4, 4)), true, false));

    std::mt19937 random(23);
    std::uniform_real_distribution<float> across(-10.0f, 10.0f), gap(0.2f, 1.2f), sideways(-0.4f, 0.4f);
    int both = 0;
    // 80 drops: most reach the ground within the motion, on slopes facing every way.
    for (int i = 0; i < 80; ++i) {
        const float x = across(random), z = across(random);
        const float ground = field.field->GetHeight(x, z) - field.field->GetShiftY();
        S_CAPSULE capsule;
        SetCapsule(&capsule, Vector4{x, ground + 0.9f + gap(random), z, 0}, Vector4{0, 1, 0, 0}, 0.6f, 0.3f);
        const Vector4 motion{sideways(random), -2.0f, sideways(random), 0};
        float tMesh = -1, tField = -1;
        Vector4 nMesh{}, nField{};
        const bool hitMesh = SweepCapsuleMesh(mesh.instance, &tMesh, &nMesh, capsule, motion);
        const bool hitField = SweepCapsuleHeightField(*field.field, &tField, &nField, capsule, motion);
        if (!hitMesh) {
            EXPECT_EQ(tMesh, 1.0f);
        }
        if (!(hitMesh && hitField)) continue;
        ++both;
        EXPECT_NEAR(tMesh, tField, 2e-3f) << i;
        EXPECT_NEAR(Length3(nMesh), 1.0f, 1e-5f);
        EXPECT_LT(Dot3V(nMesh, motion), 0.0f);
    }
    EXPECT_GT(both, 50);

    // Nothing below within reach, and a motion away from the surface: no contact.
    float t = -1;
    Vector4 n{};
    S_CAPSULE high;
    SetCapsule(&high, Vector4{0, 20, 0, 0}, Vector4{0, 1, 0, 0}, 0.6f, 0.3f);
    EXPECT_FALSE(SweepCapsuleMesh(mesh.instance, &t, &n, high, Vector4{1, 0, 0, 0}));
    EXPECT_EQ(t, 1.0f);
    S_CAPSULE low;
    SetCapsule(&low, Vector4{0, field.field->GetHeight(0, 0) - field.field->GetShiftY() + 1.0f, 0, 0},
               Vector4{0, 1, 0, 0}, 0.6f, 0.3f);
    EXPECT_FALSE(SweepCapsuleMesh(mesh.instance, &t, &n, low, Vector4{0, 2, 0, 0}));
    EXPECT_EQ(t, 1.0f);
}

TEST(MeshHitList, TheLastHitIsTheLatestWrittenAndNoneWhileEmpty) {
    S_MESH_HIT_LIST list;
    list.count = 0;
    EXPECT_EQ(GetLastMeshHit(&list), nullptr);
    S_TRIANGLE t{};
    for (uint32_t i = 0; i < 70; ++i) {
        t.vertex[0] = Vector4{float(i), 0, 0, 1};
        AppendTriangleContact(&list, t, {}, {});
        S_MESH_HIT* last = GetLastMeshHit(&list);
        ASSERT_NE(last, nullptr);
        // Past 64 hits the last entry is the one overwritten.
        EXPECT_EQ(last, &list.hits[i < kMeshHitCapacity ? i : kMeshHitCapacity - 1]) << i;
        EXPECT_EQ(last->triangle.vertex[0].x, float(i));
    }
}

TEST(MeshSweepDirection, AWorldDirectionBecomesAUnitMeshDirection) {
    S_SHAPE_INSTANCE mesh;
    InitConvexMeshRecord(&mesh);
    EXPECT_EQ(mesh.scale, 1.0f);
    EXPECT_EQ(mesh.mirrored, 0);
    EXPECT_EQ(mesh.data, nullptr);
    EXPECT_EQ(mesh.matrix.m[3][3], 1.0f);
    // Scaled by 2 and turned a quarter about y: world +x is the mesh's +z or -z, length 1.
    const float h = std::sqrt(0.5f);
    SetInstanceTransform(&mesh, Quaternion{0, h, 0, h}, 2.0f, Vector4{5, 0, 0, 0});
    S_MESH_SWEEP_DIRECTION d;
    InitMeshSweepDirection(&d, mesh, Vector4{3, 0, 0, 0});
    EXPECT_EQ(d.mesh, &mesh);
    EXPECT_NEAR(std::fabs(d.direction.z), 1.0f, 1e-5f);
    EXPECT_NEAR(d.direction.x, 0.0f, 1e-5f);
    EXPECT_NEAR(d.direction.y, 0.0f, 1e-5f);
    InitMeshSweepDirection(&d, mesh, Vector4{0, 0, 0, 0});
    EXPECT_EQ(Length3(d.direction), 0.0f);
}

}  // namespace
}  // namespace collisiontest
