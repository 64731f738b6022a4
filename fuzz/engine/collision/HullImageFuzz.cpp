// Convex-hull images from outside: the validator first; an image it accepts then goes
// through every hull query, which must stay inside the image.

#include <cstdio>
#include <cstdlib>

#include "engine/collision/ContactRecord.h"
#include "engine/collision/ConvexContacts.h"
#include "engine/collision/HullFeatures.h"
#include "engine/collision/HullQueries.h"
#include "engine/collision/InstanceFeatureGeometry.h"
#include "engine/collision/ShapeOps.h"
#include "fuzz/FuzzTarget.h"
#include "tools/collision/HullImageWriter.h"
#include "tools/collision/PlacedCollisionData.h"

using namespace collisiontest;

// Reads the input as one hull image: Load checks and places it, and a refused image ends the run
// at once. An accepted one goes through the support, containment, closest-point, ray and feature
// queries for four directions, then a sphere contact, then the world bounds. Most answers are
// dropped, so those queries can fail here just by misbehaving while they run. The contact's
// feature word is looked up again, and a word that names nothing aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PlacedHull hull;
    if (!hull.Load(std::vector<uint8_t>(data, data + size))) return 0;
    const fzgl::S_SHAPE_INSTANCE& h = hull.instance;
    // The zero direction favours no vertex, which makes it the degenerate case. The last two have
    // length 0.995, so the queries also meet directions that are not quite unit.
    const Vector4 directions[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {-0.3f, 0.9f, 0.3f, 0}, {0.5f, -0.5f, -0.7f, 0}};
    for (const Vector4& d : directions) {
        Vector4 p;
        uint32_t vertex;
        fzgl::ConvexMeshSupport(h, &p, d, &vertex);
        fzgl::S_HULL_SUPPORT_TRIPLE triple;
        fzgl::ConvexMeshSupportTriple(h, &triple, d);
        fzgl::S_HULL_POINTS face;
        uint32_t ids[3];
        fzgl::ConvexMeshContactFaceIndexed(h, &face, ids, d);
        const Vector4 point{d.x * 1.5f, d.y * 1.5f, d.z * 1.5f, 0};
        volatile bool inside = fzgl::ConvexMeshContainsPoint(h, point);
        (void)inside;
        uint32_t which;
        fzgl::ConvexMeshClosestPoint(h, &p, point, &which);
        Vector4 n;
        const fzgl::S_RAY ray{Vector4{3, 0.5f, -0.2f, 0}, Vector4{-1, 0, 0, 0}};
        fzgl::CastRayConvexMesh(&p, &n, h, ray);
        fzgl::RayHitsConvexMesh(h, ray);
        // The search runs once without a hint and once starting from face 0, so both ways in are
        // covered.
        uint64_t feature, hint = fzgl::MakeFeature(fzgl::FEATURE_FACE, 0);
        fzgl::FindHullFeature(&feature, h, point, d, nullptr);
        fzgl::FindHullFeature(&feature, h, point, d, &hint);
    }
    // A contact's hull feature must name geometry of the hull.
    fzgl::S_SPHERE sphere;
    fzgl::SetSphere(&sphere, Vector4{0.2f, 0.9f, 0.1f, 0}, 0.6f);
    fzgl::S_CONTACT_MANIFOLD m{};
    if (fzgl::ContactManifoldShapeConvex(&m, sphere, h) == 1) {
        Vector4 v[4], n;
        uint16_t ids[4];
        float r;
        // A return of 0 means the feature word matches no geometry of this hull.
        if (fzgl::GetConvexFeatureGeometry(v, ids, &n, &r, h, m.contacts[0].featureB) == 0) {
            std::fprintf(stderr, "hull contact feature %llx names nothing\n",
                         static_cast<unsigned long long>(m.contacts[0].featureB));
            std::abort();
        }
    }
    fzgl::S_AABB box;
    fzgl::ConvexMeshWorldBounds(h, &box);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    std::vector<Vector4> v;
    std::vector<HullFace> f;
    MakeHullBox(Vector4{1, 2, 0.5f, 0}, &v, &f);
    seeds.push_back(WriteHullImage(v, f, true));
    seeds.push_back(WriteHullImage(v, f, false));
    MakeHullPrism(5, 1.0f, 0.5f, &v, &f);
    seeds.push_back(WriteHullImage(v, f, true));
    MakeHullGeodesicSphere(1, 1.0f, &v, &f);
    seeds.push_back(WriteHullImage(v, f, false));
}
