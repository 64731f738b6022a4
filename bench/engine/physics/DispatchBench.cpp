// The pair dispatch beside the geometry routine it reaches, called directly: capsule
// against capsule and capsule against a terrain mesh, contact and contact manifold,
// over seeded placements of which about half touch; and the hull builder beside the
// format writer that samples the same directions. Answers are compared before timing.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/SideBySide.h"
#include "bench/engine/physics/PhysicsBenchContext.h"
#include "engine/collision/ContactCells.h"
#include "engine/collision/MeshContactQueries.h"
#include "engine/collision/PairQueries.h"
#include "engine/collision/ShapeOps.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/ConvexHullResource.h"
#include "engine/physics/MeshBvhResource.h"
#include "engine/physics/PairDispatch.h"
#include "tools/collision/HullImageWriter.h"
#include "tools/collision/MeshImageWriter.h"

namespace physicsbench {
namespace {

using namespace fzgl;

// Number of prepared pairs. first and second each hold this many shapes, and the timing loops
// index both with the same i.
constexpr int kPairCount = 512;

// The shapes shared by all dispatch benchmarks: one terrain mesh and 512 pairs of capsules. The
// constructor makes the capsules first and then moves each second one close to its partner.
struct BenchWorld {
    std::vector<uint8_t> memory = std::vector<uint8_t>(64u << 20);
    CSafeMemoryAllocator heap;
    CCollisionContext* context = nullptr;
    CMeshBvhResource* mesh = nullptr;
    CCollisionShape* meshShape = nullptr;
    std::vector<CCollisionShape*> first, second;

    BenchWorld() {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 24);
        context = PhysicsBenchContext();
        std::vector<Vector4> v;
        std::vector<collisiontest::MeshTriangleIndices> t;
        collisiontest::MakeTerrainGrid(32, 1.0f, 1.0f, 3, &v, &t);
        const auto image = collisiontest::WriteMeshImage(collisiontest::BuildMeshTree(v, t, 4, 4));
        mesh = CMeshBvhResource::CreateFromImage(image.data(), image.size(), &heap, true);
        meshShape = CCollisionShape::CreateMeshShape(context, mesh);
        // The fixed seed makes the placements repeatable. They also depend on the order of the
        // draws, so an added or reordered draw changes all later shapes.
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> spread(-12.0f, 12.0f), height(-1.0f, 2.0f), unit(-1.0f, 1.0f);
        for (int i = 0; i < 2 * kPairCount; ++i) {
            S_CAPSULE c;
            // The y part lies between 1 and 3, so the length is at least 1 and the division below
            // cannot meet a zero axis. The capsules lean, but stay more upright than flat.
            Vector4 axis{unit(random), unit(random) + 2.0f, unit(random), 0};
            const float l = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
            axis = Vector4{axis.x / l, axis.y / l, axis.z / l, 0};
            // Pairs share a neighbourhood, so about half of them touch.
            const Vector4 centre = i % 2 == 0 ? Vector4{spread(random), height(random), spread(random), 0}
                                              : Vector4{0, 0, 0, 0};
            // Even turns produce a first capsule at a random place, odd turns a second one at the
            // origin, which waits there for the loop below.
            SetCapsule(&c, centre, axis, 0.6f, 0.4f);
            CCollisionShape* s = CCollisionShape::CreateCapsule(context, c);
            (i % 2 == 0 ? first : second).push_back(s);
        }
        for (int i = 0; i < kPairCount; ++i) {
            Vector4 near = first[i]->GetCentre();
            // Up to 1.2 units away on each axis: a partner at x = 3 gives a centre between 1.8 and
            // 4.2.
            near = Vector4{near.x + unit(random) * 1.2f, near.y + unit(random) * 1.2f, near.z + unit(random) * 1.2f, 0};
            second[i]->SetCentre(near);
        }
    }
    // The direct calls read the record inside the shape itself, so they see the centre set above
    // and get the same input as the dispatch. The record type must match the kind the shape was
    // created as.
    const S_CAPSULE& A(int i) const { return first[i]->GetRecord<S_CAPSULE>(); }
    const S_CAPSULE& B(int i) const { return second[i]->GetRecord<S_CAPSULE>(); }
    const S_SHAPE_INSTANCE& Mesh() const { return meshShape->GetRecord<S_SHAPE_INSTANCE>(); }
};

BenchWorld& World() {
    // Built on first use and kept until the process ends, so the benchmarks share one world and
    // its destruction cannot clash with that of other statics.
    static BenchWorld* world = new BenchWorld();
    return *world;
}

// Exact comparison without a tolerance: the dispatch should reach the same routine with the same
// input, so even a rounding difference counts as another answer. The w part is ignored.
bool SameVector(const Vector4& a, const Vector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void BM_Dispatch_CapsuleCapsule_Contact(benchmark::State& state) {
    BenchWorld& w = World();
    Vector4 pA, pB, n, qA, qB, m;
    int touching = 0;
    for (int i = 0; i < kPairCount; ++i) {
        // The two calls write to separate variables, so a result left over from one cannot pass
        // for an answer of the other.
        const bool viaTable = ContactObjects(&pA, &pB, w.first[i], w.second[i], &n);
        const bool direct = ContactCapsuleCapsule(&qA, &qB, w.A(i), w.B(i), &m);
        // The hit flags must agree in all cases. Points and normal are compared only on a hit, as
        // a miss need not write them.
        if (viaTable != direct || (direct && (!SameVector(pA, qA) || !SameVector(n, m)))) {
            state.SkipWithError("the dispatch answered otherwise than the routine");
            return;
        }
        touching += direct ? 1 : 0;
    }
    // Shows how many of the 512 pairs touch, and so how the timed calls divide between hits and
    // misses.
    state.counters["touching"] = touching;
    benchside::TimeSideBySide(
        state, kPairCount, "direct",
        [&](int i) { return ContactObjects(&pA, &pB, w.first[i], w.second[i], &n); },
        [&](int i) { return ContactCapsuleCapsule(&qA, &qB, w.A(i), w.B(i), &m); }, [](int) {});
}

void BM_Dispatch_CapsuleCapsule_ContactManifold(benchmark::State& state) {
    BenchWorld& w = World();
    S_CONTACT_MANIFOLD manifold{};
    S_CONTACT contact{};
    for (int i = 0; i < kPairCount; ++i) {
        const int viaTable = ContactManifoldObjects(&manifold, w.first[i], w.second[i]);
        const bool direct = ContactCapsuleCapsuleEntry(&contact, w.A(i), w.B(i));
        // The dispatch returns a number of contacts and the routine a flag, so a touching pair
        // must yield exactly one contact. The feature is read only when there is one.
        if ((viaTable == 1) != direct || (direct && manifold.contacts[0].featureA != contact.featureA)) {
            state.SkipWithError("the dispatch answered otherwise than the routine");
            return;
        }
    }
    // The contact count is turned into a flag, so both callables answer in the same form.
    benchside::TimeSideBySide(
        state, kPairCount, "direct", [&](int i) { return ContactManifoldObjects(&manifold, w.first[i], w.second[i]) != 0; },
        [&](int i) { return ContactCapsuleCapsuleEntry(&contact, w.A(i), w.B(i)); }, [](int) {});
}

void BM_Dispatch_CapsuleMesh_Contact(benchmark::State& state) {
    BenchWorld& w = World();
    Vector4 pA, pB, n, qA, qB, m;
    for (int i = 0; i < kPairCount; ++i) {
        // The mesh is the second object, so pB and qB are the points belonging to it; these are
        // the ones compared on a hit.
        const bool viaTable = ContactObjects(&pA, &pB, w.first[i], w.meshShape, &n);
        const bool direct = ContactShapeMesh(&qA, &qB, w.A(i), w.Mesh(), &m);
        if (viaTable != direct || (direct && !SameVector(pB, qB))) {
            state.SkipWithError("the dispatch answered otherwise than the routine");
            return;
        }
    }
    benchside::TimeSideBySide(
        state, kPairCount, "direct", [&](int i) { return ContactObjects(&pA, &pB, w.first[i], w.meshShape, &n); },
        [&](int i) { return ContactShapeMesh(&qA, &qB, w.A(i), w.Mesh(), &m); }, [](int) {});
}

void BM_Dispatch_CapsuleMesh_ContactManifold(benchmark::State& state) {
    BenchWorld& w = World();
    S_CONTACT_MANIFOLD viaTable{}, direct{};
    int touching = 0;
    for (int i = 0; i < kPairCount; ++i) {
        // Both sides return counts here, and they must be equal. Of the contacts themselves, the
        // second feature of the first one is compared, and only if there is one.
        const int a = ContactManifoldObjects(&viaTable, w.first[i], w.meshShape);
        const int b = ContactManifoldShapeMesh(&direct, w.A(i), w.Mesh());
        if (a != b || (a > 0 && viaTable.contacts[0].featureB != direct.contacts[0].featureB)) {
            state.SkipWithError("the dispatch answered otherwise than the routine");
            return;
        }
        touching += a > 0 ? 1 : 0;
    }
    state.counters["touching"] = touching;
    // The same two manifolds are reused for all pairs, so building them is not part of the
    // measured time.
    benchside::TimeSideBySide(
        state, kPairCount, "direct",
        [&](int i) { return ContactManifoldObjects(&viaTable, w.first[i], w.meshShape) != 0; },
        [&](int i) { return ContactManifoldShapeMesh(&direct, w.A(i), w.Mesh()) != 0; }, [](int) {});
}

// A prism of 51 sides: 102 side faces and two caps of 49, 200 faces.
void BM_HullBuilder_200Faces(benchmark::State& state) {
    BenchWorld& w = World();
    std::vector<Vector4> v;
    std::vector<collisiontest::HullFace> f;
    collisiontest::MakeHullPrism(51, 1.0f, 0.8f, &v, &f);
    std::vector<uint16_t> indices;
    // Flattens the faces into one index list, the form the builder takes. The 200 triangles give
    // 600 indices.
    for (const auto& face : f) indices.insert(indices.end(), face.begin(), face.end());
    std::vector<uint8_t> written;
    auto ours = [&] {
        CConvexHullResource* hull = CConvexHullResource::Build(&w.heap, v.data(), uint32_t(v.size()), indices.data(),
                                                               uint32_t(indices.size()), true);
        if (hull == nullptr) return false;
        // The images are compared byte for byte once the writer has produced one. While written is
        // still empty there is nothing to compare and the build alone counts as success.
        const bool same = written.empty() ||
                          (hull->GetImageSize() == written.size() &&
                           std::memcmp(hull->GetImage(), written.data(), written.size()) == 0);
        // Released only after the comparison, as GetImage points into the hull. Releasing on each
        // step also keeps repeated builds from filling the shared heap.
        ReleaseRefLocked(hull);
        return same;
    };
    auto peer = [&] {
        // Replaces the image that the other callable compares against; the input is unchanged, so
        // the bytes should be too.
        written = collisiontest::WriteHullImage(v, f, true);
        return !written.empty();
    };
    state.counters["faces"] = double(f.size());
    benchside::RunPair(state, "writer", 1.0, ours, peer);
}

BENCHMARK(BM_Dispatch_CapsuleCapsule_Contact);
BENCHMARK(BM_Dispatch_CapsuleCapsule_ContactManifold);
BENCHMARK(BM_Dispatch_CapsuleMesh_Contact);
BENCHMARK(BM_Dispatch_CapsuleMesh_ContactManifold);
BENCHMARK(BM_HullBuilder_200Faces)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace physicsbench
