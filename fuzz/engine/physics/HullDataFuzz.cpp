// Convex-hull data from outside, through the stream and the memory loader: a damaged
// image gives null; a hull shape over an accepted one answers queries within it.

#include "engine/physics/ConvexHullResource.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/engine/physics/PhysicsFuzzContext.h"
#include "tools/collision/HullImageWriter.h"

using namespace physicsfuzz;

namespace {

void ExerciseHull(fzgl::CConvexHullResource* hull) {
    if (hull == nullptr) return;
    fzgl::CCollisionShape* shape = fzgl::CCollisionShape::CreateHullShape(GetFuzzContext().context, hull);
    ExerciseShape(shape);
    if (shape != nullptr) fzgl::ReleaseRefLocked(shape);
    fzgl::ReleaseRefLocked(hull);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzContext& fuzz = GetFuzzContext();
    LeakCheck leaks;
    fzgl::CByteArrayInputStream stream = StreamOver(data, size);
    ExerciseHull(fzgl::CConvexHullResource::Load(&stream, &fuzz.heap));
    ExerciseHull(fzgl::CConvexHullResource::CreateFromImage(data, size, &fuzz.heap));
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    std::vector<Vector4> v;
    std::vector<collisiontest::HullFace> f;
    collisiontest::MakeHullBox(Vector4{1, 2, 0.5f, 0}, &v, &f);
    seeds.push_back(collisiontest::WriteHullImage(v, f, true));
    seeds.push_back(collisiontest::WriteHullImage(v, f, false));
    collisiontest::MakeHullGeodesicSphere(1, 1.0f, &v, &f);
    seeds.push_back(collisiontest::WriteHullImage(v, f, true));
}
