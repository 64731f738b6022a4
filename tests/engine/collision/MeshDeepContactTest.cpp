// The deepest contact of capsules and spheres sunk into a stage-sized generated
// terrain: wherever the overlap query finds one in the ground, the manifold query
// reports a contact.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/collision/ContactRecord.h"
#include "engine/collision/MeshContactQueries.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/ShapeOps.h"
#include "tools/collision/MeshImageWriter.h"
#include "tools/collision/PlacedCollisionData.h"

namespace collisiontest {
namespace {

using namespace fzgl;

// 224 x 224 cells of 1 m, heights up to 4 m, fan-out 4: the benchmark's terrain.
const PlacedMesh& SunkTerrain() {
    static PlacedMesh* mesh = [] {
        auto* m = new PlacedMesh;
        std::vector<Vector4> v;
        std::vector<MeshTriangleIndices> t;
        MakeTerrainGrid(224, 1.0f, 4.0f, 12, &v, &t);
        const bool loaded = m->Load(WriteMeshImage(BuildMeshTree(v, t, 4, 4)), true, false);
        EXPECT_TRUE(loaded);
        return m;
    }();
    return *mesh;
}

S_CAPSULE SunkCapsule(const Vector4& centre, const Vector4& axis, float halfLength, float radius) {
    S_CAPSULE c;
    SetCapsule(&c, centre, axis, halfLength, radius);
    return c;
}

// Capsules lying mostly below the surface: the triangles over them are reached from
// behind, at their edges and vertices, and each must still yield a contact pushing the
// capsule up out of the ground.
TEST(MeshSunkShapeContact, CapsulesBelowTheSurfaceGetAContact) {
    struct Case {
        Vector4 centre, axis;
        float halfLength, radius;
    };
    const Case cases[] = {
        {{-17.3118591f, -0.323254466f, 11.7388229f, 0}, {0.841202855f, 0.00147350447f, 0.540717661f, 0}, 0.620171964f, 0.508009136f},
        {{33.2946167f, 0.86597842f, 72.640213f, 0}, {-0.52703613f, 0.317664415f, 0.788240016f, 0}, 0.243876785f, 0.358702958f},
        {{79.5722351f, 0.117856741f, -13.0112686f, 0}, {0.973067403f, 0.057451047f, 0.223247021f, 0}, 0.260714412f, 0.648718238f},
        {{48.6906128f, 1.64085388f, 65.9506836f, 0}, {-0.250676453f, -0.281736106f, 0.926167369f, 0}, 0.52738589f, 0.460633337f},
        {{84.1654205f, -1.73506701f, 75.1990967f, 0}, {0.20750989f, -0.0889838263f, -0.974177301f, 0}, 0.78065443f, 0.443822145f},
        {{29.9797211f, -1.94794083f, 40.9606171f, 0}, {0.625177801f, 0.180744559f, -0.759265542f, 0}, 0.948764443f, 0.367109239f},
        {{-24.0391235f, -0.990003169f, 98.9023285f, 0}, {-0.957966447f, 0.260819346f, 0.119471811f, 0}, 0.208128333f, 0.514279842f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.centre.x << " " << k.centre.y << " " << k.centre.z);
        const S_CAPSULE c = SunkCapsule(k.centre, k.axis, k.halfLength, k.radius);
        ASSERT_TRUE(OverlapShapeMesh(c, SunkTerrain().instance));
        S_CONTACT_MANIFOLD m;
        ASSERT_EQ(ContactManifoldShapeMesh(&m, c, SunkTerrain().instance), 1);
        const S_CONTACT& contact = m.contacts[0];
        // From the capsule down into the ground, the capsule's point the deeper one.
        EXPECT_LT(contact.normal.y, -0.5f);
        EXPECT_LT(contact.pointA.y, contact.pointB.y);
    }
}

// Placed as bodies rest or sink, from 0.9 m into the ground to 0.4 x radius above it.
TEST(MeshSunkShapeContact, EveryOverlappingCapsuleGetsAContact) {
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    int overlapping = 0;
    for (int i = 0; i < 4096; ++i) {
        const float x = -100 + 200 * u(rng), z = -100 + 200 * u(rng);
        const float halfLength = 0.2f + 0.8f * u(rng), radius = 0.3f + 0.7f * u(rng);
        Vector4 axis{2 * u(rng) - 1, 2 * u(rng) - 1, 2 * u(rng) - 1, 0};
        const float length = std::sqrt(Dot3V(axis, axis));
        if (length < 0.1f) continue;
        axis = axis * (1.0f / length);
        const float lift = -0.9f + (0.9f + 0.4f * radius) * u(rng);
        const S_RAY down{Vector4{x, 100.0f, z, 0}, Vector4{0, -1, 0, 0}};
        Vector4 ground, normal;
        ASSERT_TRUE(CastRayTriangleMesh(&ground, &normal, SunkTerrain().instance, down, nullptr));
        const float reach = halfLength * std::fabs(axis.y) + radius;
        const S_CAPSULE c = SunkCapsule(Vector4{x, ground.y + reach + lift, z, 0}, axis, halfLength, radius);
        // A capsule that only grazes the ground, within the contact tolerance, has no
        // depth to report; one still in the ground when raised by 1 cm has.
        const S_CAPSULE raised = SunkCapsule(c.centre + Vector4{0, 0.01f, 0, 0}, axis, halfLength, radius);
        if (!OverlapShapeMesh(c, SunkTerrain().instance) || !OverlapShapeMesh(raised, SunkTerrain().instance)) continue;
        ++overlapping;
        S_CONTACT_MANIFOLD m;
        ASSERT_EQ(ContactManifoldShapeMesh(&m, c, SunkTerrain().instance), 1)
            << "capsule at " << x << " " << c.centre.y << " " << z << " axis " << axis.x << " " << axis.y << " "
            << axis.z << " half length " << halfLength << " radius " << radius;
    }
    EXPECT_GT(overlapping, 2048);  // the sweep is mostly sunk capsules, not a vacuous pass
}

// A sphere has the same fault when its centre sinks below the faces around it.
TEST(MeshSunkShapeContact, EveryOverlappingSphereGetsAContact) {
    std::mt19937 rng(1217);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    int overlapping = 0;
    for (int i = 0; i < 4096; ++i) {
        const float x = -100 + 200 * u(rng), z = -100 + 200 * u(rng), radius = 0.3f + 0.7f * u(rng);
        const float lift = -0.9f + (0.9f + 0.4f * radius) * u(rng);
        const S_RAY down{Vector4{x, 100.0f, z, 0}, Vector4{0, -1, 0, 0}};
        Vector4 ground, normal;
        ASSERT_TRUE(CastRayTriangleMesh(&ground, &normal, SunkTerrain().instance, down, nullptr));
        S_SPHERE sphere, raised;
        SetSphere(&sphere, Vector4{x, ground.y + radius + lift, z, 0}, radius);
        SetSphere(&raised, sphere.centre + Vector4{0, 0.01f, 0, 0}, radius);
        if (!OverlapShapeMesh(sphere, SunkTerrain().instance) || !OverlapShapeMesh(raised, SunkTerrain().instance)) {
            continue;
        }
        ++overlapping;
        S_CONTACT_MANIFOLD m;
        ASSERT_EQ(ContactManifoldShapeMesh(&m, sphere, SunkTerrain().instance), 1)
            << "sphere at " << x << " " << sphere.centre.y << " " << z << " radius " << radius;
    }
    EXPECT_GT(overlapping, 2048);
}

}  // namespace
}  // namespace collisiontest
