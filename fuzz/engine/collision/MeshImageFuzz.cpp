// Triangle-mesh images from outside: the validator first; an image it accepts then goes
// through every mesh query, which must stay inside the image and end.

#include <cstdio>
#include <cstdlib>

#include "engine/collision/ContactRecord.h"
#include "engine/collision/InstanceFeatureGeometry.h"
#include "engine/collision/MeshContactQueries.h"
#include "engine/collision/MeshHitQueries.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/PlaneQueries.h"
#include "engine/collision/RayCast.h"
#include "engine/collision/ShapeOps.h"
#include "fuzz/FuzzTarget.h"
#include "tools/collision/MeshImageWriter.h"
#include "tools/collision/PlacedCollisionData.h"

using namespace collisiontest;

namespace {

// Drives one accepted mesh through the overlap, closest-point, ray, contact, hit-list, bounds and
// sweep queries with fixed probe shapes near the origin. The entry point below takes two load
// options from the first input byte, loads the rest as the image and calls this once if the load
// succeeds. Most answers are folded into a volatile flag; contact features and hit counts are
// checked, and a bad one prints a message and aborts. The seeds hold well-formed terrain trees and
// two trees whose shape would make a careless walk explode or run too deep.
void RunMeshQueries(const fzgl::S_SHAPE_INSTANCE& mesh) {
    fzgl::S_SPHERE sphere;
    fzgl::SetSphere(&sphere, Vector4{0.5f, 0.2f, 0.5f, 0}, 0.7f);
    fzgl::S_CAPSULE capsule;
    fzgl::SetCapsule(&capsule, Vector4{1, 0, 0.3f, 0}, Vector4{0, 1, 0, 0}, 0.5f, 0.2f);
    fzgl::S_ORIENTED_BOX box;
    fzgl::SetOrientedBox(&box, Vector4{0, 0.1f, 0, 0}, Vector4{1, 0, 0, 0}, Vector4{0, 1, 0, 0}, Vector4{0, 0, 1, 0},
                         Vector4{0.4f, 0.4f, 0.4f, 0});
    // The trailing empty braces leave the plane zero, so UpdateTrianglePlane has to run before the
    // triangle is used in a query.
    fzgl::S_TRIANGLE triangle{{{0, 0.5f, 0, 0}, {1, -0.5f, 0, 0}, {0, -0.5f, 1, 0}}, {}};
    fzgl::UpdateTrianglePlane(&triangle);
    // Crosses height 0 at its midpoint (0.5, 0, 0.5), going from above to below.
    const fzgl::S_SEGMENT segment{{-1, 1, -1, 0}, {2, -1, 2, 0}};
    Vector4 p, q, r0;
    volatile bool sink = false;
    // Joined with ^ and not ||, because || would stop at the first true answer and leave the later
    // queries uncalled.
    sink = sink ^ fzgl::OverlapShapeMesh(sphere, mesh) ^ fzgl::OverlapShapeMesh(capsule, mesh) ^
           fzgl::OverlapShapeMesh(box, mesh) ^ fzgl::OverlapShapeMesh(triangle, mesh) ^
           fzgl::OverlapShapeMesh(segment, mesh);
    sink = sink ^ fzgl::ClosestPointsShapeMesh(&p, &q, sphere, mesh) ^ fzgl::ClosestPointsShapeMesh(&p, &q, box, mesh) ^
           fzgl::ClosestPointsShapeMesh(&p, &q, capsule, mesh) ^ fzgl::ClosestPointsShapeMesh(&p, &q, triangle, mesh);
    // The direction has unit length (0.36 + 0.2304 + 0.4096 = 1).
    const fzgl::S_RAY ray{{-3, 2, -2, 0}, {0.6f, -0.48f, 0.64f, 0}};
    sink = sink ^ fzgl::CastRayTriangleMesh(&p, &q, mesh, ray, nullptr) ^ fzgl::RayHitsTriangleMesh(mesh, ray, nullptr);
    fzgl::TriangleMeshSupportPoint(mesh, &p, Vector4{0.3f, 0.9f, -0.1f, 0});
    // Contacts, whose feature words must name geometry of the mesh.
    fzgl::S_CONTACT_MANIFOLD m{};
    const int counts[] = {fzgl::ContactManifoldShapeMesh(&m, sphere, mesh), fzgl::ContactManifoldShapeMesh(&m, capsule, mesh),
                          fzgl::ContactManifoldShapeMesh(&m, box, mesh), fzgl::ContactManifoldShapeMesh(&m, triangle, mesh)};
    for (int count : counts) {
        if (count == 0) continue;
        Vector4 v[4], n;
        uint16_t ids[4];
        float r;
        const uint8_t type = fzgl::GetFeatureType(m.contacts[0].featureB);
        // A contact may carry no feature at all; any other type must lead back to geometry of the
        // mesh.
        if (type != fzgl::FEATURE_NONE && fzgl::GetMeshFeatureGeometry(v, ids, &n, &r, mesh, m.contacts[0].featureB) == 0) {
            std::fprintf(stderr, "mesh contact feature %llx names nothing\n",
                         static_cast<unsigned long long>(m.contacts[0].featureB));
            std::abort();
        }
    }
    sink = sink ^ fzgl::ContactShapeMesh(&p, &q, sphere, mesh, &r0) ^ fzgl::ContactShapeMesh(&p, &q, box, mesh, &r0) ^
           fzgl::ContactShapeMesh(&p, &q, capsule, mesh, &r0) ^ fzgl::ContactShapeMesh(&p, &q, segment, mesh, &r0) ^
           fzgl::ContactShapeMesh(&p, &q, triangle, mesh, &r0);
    sink = sink ^ fzgl::OverlapMeshPlane(mesh, fzgl::S_PLANE{{0, 1, 0, 0}});
    // Hit lists (the capacity bounds every count), containment, bounds, the sweep.
    fzgl::S_MESH_HIT hits[fzgl::kMeshHitCapacity];
    // The maximum corner comes first, then the minimum.
    const fzgl::S_AABB aabb{{0.6f, 0.4f, 0.6f, 0}, {-0.6f, -0.4f, -0.6f, 0}};
    // The box query gets room for 3 hits and the segment query for none, so running out of space
    // is tested as well as the full capacity.
    const int hitCounts[] = {fzgl::CollideMeshSphere(mesh, hits, sphere, fzgl::kMeshHitCapacity),
                             fzgl::CollideMeshCapsule(mesh, hits, capsule, fzgl::kMeshHitCapacity),
                             fzgl::CollideMeshOrientedBox(mesh, hits, box, 3),
                             fzgl::CollideMeshAabb(mesh, hits, aabb, fzgl::kMeshHitCapacity),
                             fzgl::CollideMeshTriangle(mesh, hits, triangle, fzgl::kMeshHitCapacity),
                             fzgl::CollideMeshSegment(mesh, hits, segment, 0)};
    // Holds the capacity passed at the same index above, with 64 written out for kMeshHitCapacity;
    // change the two lists together.
    const int hitLimits[] = {64, 64, 3, 64, 64, 0};
    for (int i = 0; i < 6; ++i) {
        if (hitCounts[i] < 0 || hitCounts[i] > hitLimits[i]) {
            std::fprintf(stderr, "mesh hit query %d answered %d hits\n", i, hitCounts[i]);
            std::abort();
        }
    }
    sink = sink ^ fzgl::IsPointInsideTriangleMesh(mesh, Vector4{0.2f, 0.1f, 0.3f, 0});
    fzgl::S_AABB bounds;
    fzgl::GetTriangleMeshAabb(mesh, &bounds);
    float t = 0;
    sink = sink ^ fzgl::SweepCapsuleAgainstTriangleMesh(mesh, &t, &p, capsule, Vector4{0.3f, -2, 0.1f, 0});
    fzgl::S_MESH_CONTACT contacts[fzgl::kMeshCapsuleContactCapacity];
    // The comparison turns the count into a bool for the sink; it is not a check.
    sink = sink ^ (fzgl::CollideMeshCapsuleContacts(mesh, contacts, capsule) > 15);
    (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    PlacedMesh mesh;
    // Bits 0 and 1 of the first byte are the two load options and the image starts at byte 1, so a
    // one-byte input loads an empty image.
    if (!mesh.Load(std::vector<uint8_t>(data + 1, data + size), (data[0] & 1) != 0, (data[0] & 2) != 0)) return 0;
    RunMeshQueries(mesh.instance);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    // Puts the option byte in front of the image, as the entry point expects; 3 sets both options.
    auto add = [&](uint8_t flags, const std::vector<uint8_t>& image) {
        OvtFuzzInput in{flags};
        in.insert(in.end(), image.begin(), image.end());
        seeds.push_back(in);
    };
    std::vector<Vector4> v;
    std::vector<MeshTriangleIndices> t;
    MakeTerrainGrid(4, 0.5f, 0.4f, 3, &v, &t);
    add(0, WriteMeshImage(BuildMeshTree(v, t, 2, 1)));
    add(3, WriteMeshImage(BuildMeshTree(v, t, 8, 3)));
    add(1, WriteMeshImage(BuildMeshTree(v, t, 2, 100)));  // the root is a leaf
    // Every level's two children are the same pair: an exponential walk if not refused.
    MeshImageLayout shared = BuildMeshTree(v, t, 2, 100);
    // Copied by value, since the next line clears the vector it comes from.
    const MeshNodeLayout leaf = shared.nodes[0];
    shared.nodes.clear();
    // Node n has two children starting at n + 1, so node 39 needs nodes 40 and 41, the two leaves
    // added below. Without a limit a walk would reach leaves more than 200 million times from just
    // 42 nodes.
    for (uint32_t n = 0; n < 40; ++n) shared.nodes.push_back(MeshNodeLayout{leaf.maximum, leaf.minimum, 2, n + 1, 0, 0});
    shared.nodes.push_back(leaf);
    shared.nodes.push_back(leaf);
    add(0, WriteMeshImage(shared));
    // A chain 10,000 deep: refused at depth 65.
    MeshImageLayout chain = shared;
    chain.nodes.clear();
    // One child per node, so a single leaf closes the chain at index 10000.
    for (uint32_t n = 0; n < 10000; ++n) chain.nodes.push_back(MeshNodeLayout{leaf.maximum, leaf.minimum, 1, n + 1, 0, 0});
    chain.nodes.push_back(leaf);
    add(0, WriteMeshImage(chain));
}
