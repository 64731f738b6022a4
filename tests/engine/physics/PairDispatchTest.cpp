// Pair dispatch: the key table, both argument orders of every keyed pair (points
// exchanged, normals negated, features exchanged, the mesh byte), direct calls of the
// geometry routines for the cases worked through, and the pairs without a key.

#include <cmath>

#include "engine/collision/ContactFeatures.h"
#include "engine/collision/MeshContactQueries.h"
#include "engine/collision/SphereQueries.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/ConvexHullResource.h"
#include "engine/physics/HeightfieldBuilder.h"
#include "engine/physics/MeshBvhResource.h"
#include "engine/physics/PairDispatch.h"
#include "tests/engine/physics/PhysicsTestSupport.h"
#include "tools/collision/HullImageWriter.h"
#include "tools/collision/MeshImageWriter.h"

namespace physicstest {
namespace {

// One shape of each kind around the origin: solids of about unit size, a triangle, a
// mesh and a heightfield whose surfaces wave through y = 0.
class PairDispatchTest : public ContextTest {
protected:
    // The tests use a shape's place in the array as the rank of its kind, so the creation order
    // has to match the order of the key table: box, sphere, cylinder, capsule, triangle, hull,
    // mesh, heightfield.
    void SetUp() override {
        ContextTest::SetUp();
        S_ORIENTED_BOX box;
        SetOrientedBox(&box, Vector4{0, 0, 0, 0}, Vector4{1, 0, 0, 0}, Vector4{0, 1, 0, 0}, Vector4{0, 0, 1, 0},
                       Vector4{0.8f, 0.6f, 0.7f, 0});
        S_SPHERE sphere;
        SetSphere(&sphere, Vector4{0, 0, 0, 0}, 0.7f);
        S_CYLINDER cylinder;
        SetCylinder(&cylinder, Vector4{0, 0, 0, 0}, Vector4{0, 1, 0, 0}, 0.6f, 0.5f);
        S_CAPSULE capsule;
        SetCapsule(&capsule, Vector4{0, 0, 0, 0}, Vector4{0, 1, 0, 0}, 0.5f, 0.4f);
        S_TRIANGLE triangle{};
        SetTriangle(&triangle, Vector4{-1, -0.3f, -1, 0}, Vector4{0.2f, 0.4f, 1.2f, 0}, Vector4{1.1f, 0.1f, -0.8f, 0},
                    Vector4{0, 1, 0, 0});
        // The (0, 1, 0) passed above is not perpendicular to the tilted triangle: its first edge
        // is (1.2, 0.7, 2.2), whose product with it is 0.7. The plane is brought up to date before
        // the shape is made from this record.
        UpdateTrianglePlane(&triangle);
        shapes[0] = CCollisionShape::CreateBox(context, box);
        shapes[1] = CCollisionShape::CreateSphere(context, sphere);
        shapes[2] = CCollisionShape::CreateCylinder(context, cylinder);
        shapes[3] = CCollisionShape::CreateCapsule(context, capsule);
        shapes[4] = CCollisionShape::CreateTriangle(context, triangle);

        std::vector<Vector4> v;
        std::vector<collisiontest::HullFace> f;
        collisiontest::MakeHullGeodesicSphere(1, 0.8f, &v, &f);
        const auto hullImage = collisiontest::WriteHullImage(v, f, true);
        // The fixture holds its own references to the hull, mesh and field, separate from those of
        // the shapes, and gives them back in TearDown.
        hull = CConvexHullResource::CreateFromImage(hullImage.data(), hullImage.size(), &heap);
        shapes[5] = CCollisionShape::CreateHullShape(context, hull);

        std::vector<Vector4> mv;
        std::vector<collisiontest::MeshTriangleIndices> mt;
        collisiontest::MakeTerrainGrid(8, 1.0f, 0.3f, 5, &mv, &mt);
        const auto meshImage = collisiontest::WriteMeshImage(collisiontest::BuildMeshTree(mv, mt, 4, 2));
        mesh = CMeshBvhResource::CreateFromImage(meshImage.data(), meshImage.size(), &heap, true);
        shapes[6] = CCollisionShape::CreateMeshShape(context, mesh);

        std::vector<float> heights(9 * 9);
        for (int r = 0; r < 9; ++r) {
            // Rows are stored one after another, nine heights each. The product of sine and cosine
            // keeps the heights within 0.3 of zero on both sides.
            for (int c = 0; c < 9; ++c) heights[r * 9 + c] = 0.3f * std::sin(0.9f * float(c)) * std::cos(0.7f * float(r));
        }
        field = CHeightfieldResource::Create(S_HEIGHT_GRID_DESC{9, 9, 1.0f, heights.data(), 1}, &heap);
        shapes[7] = CCollisionShape::CreateHeightfield(context, field);
        // Place never moves the heightfield, so the centre set here holds for the whole test.
        shapes[7]->SetCentre(Vector4{0, 0, 0, 0});
        for (CCollisionShape* s : shapes) ASSERT_NE(s, nullptr);
        // The second shape of a pair of one kind (and of the pairs without a key).
        for (int k = 0; k < 8; ++k) twins[k] = CCollisionShape::Clone(context, shapes[k]);
        // These two are aliases into twins and hold no reference of their own, so TearDown must
        // not release them a second time.
        secondMesh = twins[6];
        secondField = twins[7];
    }
    void TearDown() override {
        for (CCollisionShape* s : shapes) ReleaseRefLocked(s);
        for (CCollisionShape* s : twins) ReleaseRefLocked(s);
        ReleaseRefLocked(hull);
        ReleaseRefLocked(mesh);
        ReleaseRefLocked(field);
        // The leak check is meaningful just here: after the last shape and resource reference is
        // gone, and before the base class takes the context down.
        EXPECT_EQ(Leaked(), 0);
        ContextTest::TearDown();
    }

    // The pair's second shape: a twin for two of one kind.
    CCollisionShape* Second(uint32_t lower, uint32_t higher) { return lower == higher ? twins[higher] : shapes[higher]; }

    // The lower kind moved: into the other shape, or 10 above everything.
    void Place(uint32_t lower, uint32_t higher, bool touching) {
        // An earlier call may have left a shape 10 units up, so the centres are reset first. The
        // heightfield is skipped because it is never the lower kind in a call and so is never
        // moved.
        for (CCollisionShape* s : shapes) {
            if (s->GetKind() != SHAPE_HEIGHTFIELD) s->SetCentre(Vector4{0, 0, 0, 0});
        }
        // Two shapes of one kind: the second turned, so flat kinds still cross.
        const Quaternion turned{std::sin(0.35f), 0, 0, std::cos(0.35f)};
        const Quaternion none{0, 0, 0, 1};
        // The quaternion holds half angles, so 0.35 means a turn of 0.7 radians, about 40 degrees,
        // around x. For two of one kind it lands on the twin, which leaves the shapes array
        // unturned.
        Second(lower, higher)->SetOrientation(lower == higher ? turned : none);
        // The small offset keeps the centres from coinciding, which would leave directions between
        // them undefined. A height of 10 leaves more than 7 units of air for shapes of this size.
        shapes[lower]->SetCentre(touching ? Vector4{0.1f, 0.05f, -0.1f, 0} : Vector4{0.1f, 10.0f, -0.1f, 0});
    }

    CCollisionShape* shapes[8] = {};
    CCollisionShape* twins[8] = {};
    CCollisionShape* secondMesh = nullptr;
    CCollisionShape* secondField = nullptr;
    CConvexHullResource* hull = nullptr;
    CMeshBvhResource* mesh = nullptr;
    CHeightField* field = nullptr;
};

// The comparison is exact on purpose: exchanging the arguments must run the same calculation and
// swap the outputs, not compute a nearby answer. A negated zero still compares equal to zero. The
// w components are not compared.
void ExpectSameVector(const Vector4& a, const Vector4& b, const char* what) {
    EXPECT_EQ(a.x, b.x) << what;
    EXPECT_EQ(a.y, b.y) << what;
    EXPECT_EQ(a.z, b.z) << what;
}

// Eight kinds give 8 * 9 / 2 = 36 unordered pairs. Mesh with mesh and heightfield with heightfield
// have no key, which leaves 34. Keys count up row by row: the box row takes 0 to 7, sphere with
// sphere is 8, and mesh with heightfield is the last at 33.
TEST_F(PairDispatchTest, EveryUnorderedPairButTwoHasItsKeyInTableOrder) {
    int32_t expected = 0;
    for (uint32_t lower = 0; lower < 8; ++lower) {
        for (uint32_t higher = lower; higher < 8; ++higher) {
            // The value 9 is neither answer, so the checks below prove that the flag is written,
            // even for a pair without a key.
            uint8_t swapped = 9;
            const bool keyless = lower == higher && lower >= 6;
            CCollisionShape* second = lower == 6 ? secondMesh : (lower == 7 ? secondField : shapes[higher]);
            // For a keyed pair of one kind the same object is passed twice, which is enough
            // because the lookup goes by kind.
            const int32_t index = FindShapePairIndex(&swapped, shapes[lower], keyless ? second : shapes[higher]);
            EXPECT_EQ(index, keyless ? -1 : expected) << lower << "," << higher;
            EXPECT_EQ(swapped, 0);
            if (lower != higher) {
                EXPECT_EQ(FindShapePairIndex(&swapped, shapes[higher], shapes[lower]), expected);
                EXPECT_EQ(swapped, 1);
            }
            // A pair without a key uses up no number, so the next keyed pair continues the count.
            if (!keyless) ++expected;
        }
    }
    EXPECT_EQ(expected, 34);
}

TEST_F(PairDispatchTest, BothArgumentOrdersAnswerAlikeWithTheSidesExchanged) {
    for (uint32_t lower = 0; lower < 8; ++lower) {
        for (uint32_t higher = lower; higher < 8; ++higher) {
            // The pairs without a key have a test of their own below, since their answers are
            // fixed and not geometric.
            if (lower == higher && lower >= 6) continue;
            for (bool touching : {true, false}) {
                Place(lower, higher, touching);
                CCollisionShape* a = shapes[lower];
                CCollisionShape* b = Second(lower, higher);
                const std::string what = std::to_string(lower) + "-" + std::to_string(higher) +
                                         (touching ? " touching" : " apart");
                EXPECT_EQ(OverlapObjects(a, b), touching) << what;
                EXPECT_EQ(OverlapObjects(b, a), touching) << what;

                Vector4 pA, pB, n, qA, qB, m;
                const bool contact = ContactObjects(&pA, &pB, a, b, &n);
                // The reversed call gets &qB first, so the names follow the shapes and not the
                // argument order: qA is the point on a in both calls.
                EXPECT_EQ(ContactObjects(&qB, &qA, b, a, &m), contact) << what;
                if (!touching) {
                    EXPECT_FALSE(contact) << what;
                }
                // The normal is optional. This call writes qA and qB again, so the points compared
                // below come from it, while m is still from the call before.
                EXPECT_EQ(ContactObjects(&qB, &qA, b, a, nullptr), contact) << what << " without a normal";
                // Two shapes of one kind are left out of the exact comparison: the lookup reports
                // no swap for them, so the routine really receives them in the other order and may
                // settle on different points.
                if (contact && lower != higher) {
                    ExpectSameVector(pA, qA, what.c_str());
                    ExpectSameVector(pB, qB, what.c_str());
                    ExpectSameVector(n, Vector4{-m.x, -m.y, -m.z, 0}, what.c_str());
                }

                const bool apart = ClosestPointsObjects(&pA, &pB, a, b);
                EXPECT_EQ(ClosestPointsObjects(&qB, &qA, b, a), apart) << what;
                if (!touching) {
                    EXPECT_TRUE(apart) << what;
                    // pA belongs to a, the shape placed 10 units up, so this also catches points
                    // returned in the wrong order.
                    EXPECT_GT(pA.y - pB.y, 7.0f) << what;  // the moved shape is the upper one
                }
                // The points are compared just when the shapes are apart; for a touching pair the
                // return value alone is checked.
                if (apart && lower != higher) {
                    ExpectSameVector(pA, qA, what.c_str());
                    ExpectSameVector(pB, qB, what.c_str());
                }

                S_CONTACT_MANIFOLD ma{}, mb{};
                const int count = ContactManifoldObjects(&ma, a, b);
                EXPECT_EQ(ContactManifoldObjects(&mb, b, a), count) << what;
                // The mesh byte depends on the kinds alone and is set for meshes and heightfields
                // even when no contact was found.
                EXPECT_EQ(ma.meshPair, higher >= 6 ? 1 : 0) << what;
                EXPECT_EQ(mb.meshPair, ma.meshPair) << what;
                EXPECT_EQ(ma.hit, count != 0 ? 1 : 0) << what;
                EXPECT_EQ(ma.count, count) << what;
                if (!touching) {
                    EXPECT_EQ(count, 0) << what;
                }
                if (lower == higher) continue;
                // Contacts are matched index by index, so both orders must also list them in the
                // same sequence.
                for (int i = 0; i < count; ++i) {
                    ExpectSameVector(ma.contacts[i].pointA, mb.contacts[i].pointB, what.c_str());
                    ExpectSameVector(ma.contacts[i].normal,
                                     Vector4{-mb.contacts[i].normal.x, -mb.contacts[i].normal.y,
                                             -mb.contacts[i].normal.z, 0},
                                     what.c_str());
                    EXPECT_EQ(ma.contacts[i].featureA, mb.contacts[i].featureB) << what;
                    EXPECT_EQ(ma.contacts[i].featureB, mb.contacts[i].featureA) << what;
                }
            }
        }
    }
}

TEST_F(PairDispatchTest, ASphereBeforeABoxGetsItsOwnPointFirstAndTheNormalTowardTheBox) {
    Place(0, 1, true);
    // The sphere's near side is at 1.2 - 0.7 = 0.5 and the box's face at 0.1 + 0.8 = 0.9, an
    // overlap of 0.4. The sphere's centre stays outside the box, straight out from that face, so
    // the normal runs along x.
    shapes[1]->SetCentre(Vector4{1.2f, 0.1f, 0, 0});
    Vector4 sA, sB, sN, dBox, dSphere, dN;
    ASSERT_TRUE(ContactObjects(&sA, &sB, shapes[1], shapes[0], &sN));
    // The direct routine takes the box first and returns its point first, with the normal the
    // other way round. The call through the table has to undo both.
    ASSERT_TRUE(ContactOrientedBoxSphere(&dBox, &dSphere, shapes[0]->GetRecord<S_ORIENTED_BOX>(),
                                         shapes[1]->GetRecord<S_SPHERE>(), &dN));
    ExpectSameVector(sA, dSphere, "sphere point");
    ExpectSameVector(sB, dBox, "box point");
    ExpectSameVector(sN, Vector4{-dN.x, -dN.y, -dN.z, 0}, "normal");
    EXPECT_LT(sN.x, 0.0f);  // from the sphere at +x toward the box
}

TEST_F(PairDispatchTest, AMeshBeforeASphereGetsEveryContactFlippedOntoTheMesh) {
    Place(1, 6, true);
    S_CONTACT_MANIFOLD viaTable{}, direct{};
    // The sphere is the lower kind, so passing the mesh first takes the exchanged path, while the
    // direct call below uses the routine's own order.
    const int count = ContactManifoldObjects(&viaTable, shapes[6], shapes[1]);
    // Without at least one contact the loop below would check nothing.
    ASSERT_GT(count, 0);
    EXPECT_EQ(viaTable.meshPair, 1);
    ASSERT_EQ(ContactManifoldShapeMesh(&direct, shapes[1]->GetRecord<S_SPHERE>(),
                                       shapes[6]->GetRecord<S_SHAPE_INSTANCE>()),
              count);
    for (int i = 0; i < count; ++i) {
        ExpectSameVector(viaTable.contacts[i].pointA, direct.contacts[i].pointB, "mesh point");
        ExpectSameVector(viaTable.contacts[i].pointB, direct.contacts[i].pointA, "sphere point");
        EXPECT_EQ(viaTable.contacts[i].featureA, direct.contacts[i].featureB);
        EXPECT_EQ(viaTable.contacts[i].featureB, direct.contacts[i].featureA);
    }
}

TEST_F(PairDispatchTest, PairsWithoutAKeyAnswerNoContact) {
    for (auto [a, b] : {std::pair{shapes[6], secondMesh}, std::pair{shapes[7], secondField}}) {
        // The nines make it visible that the closest point call below writes its outputs.
        Vector4 pA{9, 9, 9, 9}, pB{9, 9, 9, 9}, n{9, 9, 9, 9};
        EXPECT_FALSE(ContactObjects(&pA, &pB, a, b, &n));
        EXPECT_FALSE(OverlapObjects(a, b));
        S_CONTACT_MANIFOLD m{};
        // A stale count must be cleared even though no geometry routine exists for the pair.
        m.count = 3;
        EXPECT_EQ(ContactManifoldObjects(&m, a, b), 0);
        EXPECT_EQ(m.count, 0);
        EXPECT_EQ(m.hit, 0);
        // This is a fallback and not a measured distance: the twin is a copy of the same surface,
        // yet the pair is reported as apart and the points are simply the two centres.
        EXPECT_TRUE(ClosestPointsObjects(&pA, &pB, a, b));
        ExpectSameVector(pA, a->GetCentre(), "centre of A");
        ExpectSameVector(pB, b->GetCentre(), "centre of B");
    }
}

TEST_F(PairDispatchTest, PlaneAndFeatureTablesReachEachKind) {
    const S_PLANE ground{Vector4{0, 1, 0, 0}};  // y = 0
    // The loop stops before the heightfield, which is not tested against planes here.
    for (uint32_t k = 0; k < 7; ++k) {
        Place(k, k, true);
        shapes[k]->SetCentre(Vector4{0, 5, 0, 0});
        Vector4 p, q, n;
        EXPECT_FALSE(OverlapObjectPlane(shapes[k], ground)) << k;
        EXPECT_TRUE(ClosestPointsObjectPlane(&p, &q, shapes[k], ground)) << k;
        EXPECT_NEAR(q.y, 0.0f, 1e-5f) << k;
        // Lowering by 0.2 makes the shapes straddle y = 0: the triangle, for one, spans -0.3 to
        // 0.4 around its origin and now reaches from -0.5 to 0.2.
        shapes[k]->SetCentre(Vector4{0, -0.2f, 0, 0});
        EXPECT_TRUE(OverlapObjectPlane(shapes[k], ground)) << k;
        EXPECT_TRUE(ContactObjectPlane(&p, &q, shapes[k], ground, &n)) << k;
    }
    // The feature of a box contact names a face of four corners.
    Place(0, 1, true);
    shapes[1]->SetCentre(Vector4{1.2f, 0.1f, 0, 0});
    S_CONTACT_MANIFOLD m{};
    ASSERT_EQ(ContactManifoldObjects(&m, shapes[0], shapes[1]), 1);
    S_FEATURE_GEOMETRY_QUERY query{};
    query.feature = m.contacts[0].featureA;
    query.shape = shapes[0];
    // A radius of 5 is planted so that the later zero shows the call overwrites it: a box face has
    // no rounding.
    query.radius = 5.0f;
    EXPECT_EQ(GetObjectFeatureGeometry(&query), 4u);
    EXPECT_EQ(query.result, 4u);
    EXPECT_EQ(query.radius, 0.0f);
    query.feature = m.contacts[0].featureB;
    query.shape = shapes[1];
    // The same query is used again for the sphere, whose feature is a single point carrying the
    // sphere's radius, so the values left from the box must be replaced.
    EXPECT_EQ(GetObjectFeatureGeometry(&query), 1u);
    EXPECT_EQ(query.radius, 0.7f);
}

}  // namespace
}  // namespace physicstest
