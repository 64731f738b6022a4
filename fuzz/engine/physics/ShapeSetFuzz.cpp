// Shape sets from outside, through the stream and the memory loader: a damaged set
// gives null and leaves nothing behind; the shapes of an accepted one answer queries.

#include "engine/physics/ConvexHullResource.h"
#include "engine/physics/MeshBvhResource.h"
#include "engine/physics/ShapeSetResource.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/engine/physics/PhysicsFuzzContext.h"
#include "tools/collision/HullImageWriter.h"
#include "tools/collision/MeshImageWriter.h"
#include "tools/collision/ShapeSetWriter.h"

using namespace physicsfuzz;

namespace {

// Takes over the caller's reference to the set and drops it at the end. The shapes are borrowed
// through GetShape and never released here, so all queries must come before the release.
void ExerciseShapeSet(fzgl::CShapeSetResource* set) {
    if (set == nullptr) return;
    for (std::uint32_t i = 0; i < set->GetShapeCount(); ++i) ExerciseShape(set->GetShape(i));
    fzgl::ReleaseRefLocked(set);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzContext& fuzz = GetFuzzContext();
    // Declared ahead of the stream and the loads, so its destructor runs last, once both sets are
    // released. An early return added below would still be checked.
    LeakCheck leaks;
    fzgl::CByteArrayInputStream stream = StreamOver(data, size);
    ExerciseShapeSet(fzgl::CShapeSetResource::Load(fuzz.context, &stream));
    // The same bytes again, now without a stream. The first set is already released by this point,
    // so the two loads never hold shapes at the same time.
    ExerciseShapeSet(fzgl::CShapeSetResource::Build(fuzz.context, data, size));
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    collisiontest::ShapeSetLayout primitives;
    primitives.count = 4;
    primitives.gap = 2;
    // One type per body, in the order the bodies are packed below: box, sphere, cylinder, capsule.
    // A body added or moved needs the same change here and in count.
    primitives.types = {0, 1, 2, 3};
    fzgl::S_ORIENTED_BOX box{{0, 0, 0, 0}, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, {1, 2, 3, 0}};
    collisiontest::PackShapeSetBox(primitives.body, box);
    collisiontest::PackShapeSetSphere(primitives.body, fzgl::S_SPHERE{{1, 0, 0, 0}, 0.5f});
    collisiontest::PackShapeSetCylinder(primitives.body, fzgl::S_CYLINDER{{0, 1, 0, 0}, {0, 1, 0, 0}, 1.0f, 0.5f});
    collisiontest::PackShapeSetCapsule(primitives.body, fzgl::S_CAPSULE{{0, -1, 0, 0}, {1, 0, 0, 0}, 0.5f, 0.25f});
    seeds.push_back(collisiontest::WriteShapeSetImage(primitives));

    std::vector<Vector4> v;
    std::vector<collisiontest::HullFace> f;
    collisiontest::MakeHullPrism(6, 1.0f, 0.5f, &v, &f);
    // A whole hull image, in the form the hull fuzzer uses as a seed, goes inside the set, so
    // mutations can reach the nested loader too.
    seeds.push_back(collisiontest::WriteShapeSetImage(collisiontest::EmbeddedShapeSet(2, collisiontest::WriteHullImage(v, f, true), 2)));

    std::vector<Vector4> mv;
    std::vector<collisiontest::MeshTriangleIndices> mt;
    collisiontest::MakeTerrainGrid(3, 1.0f, 0.5f, 2, &mv, &mt);
    // The same nesting with a mesh image.
    seeds.push_back(collisiontest::WriteShapeSetImage(
        collisiontest::EmbeddedShapeSet(1, collisiontest::WriteMeshImage(collisiontest::BuildMeshTree(mv, mt, 3, 2)), 1)));
}
