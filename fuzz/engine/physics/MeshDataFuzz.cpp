// Triangle-mesh data from outside, through the stream and the memory loader (with and
// without planes): a damaged image gives null; a mesh shape over an accepted one
// answers queries within the image.

#include "engine/physics/MeshBvhResource.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/engine/physics/PhysicsFuzzContext.h"
#include "tools/collision/MeshImageWriter.h"

using namespace physicsfuzz;

namespace {

void ExerciseMesh(fzgl::CMeshBvhResource* mesh) {
    if (mesh == nullptr) return;
    fzgl::CCollisionShape* shape = fzgl::CCollisionShape::CreateMeshShape(GetFuzzContext().context, mesh);
    ExerciseShape(shape);
    if (shape != nullptr) {
        shape->Scale(2.0f);
        ExerciseShape(shape);
        fzgl::ReleaseRefLocked(shape);
    }
    fzgl::ReleaseRefLocked(mesh);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzContext& fuzz = GetFuzzContext();
    LeakCheck leaks;
    fzgl::CByteArrayInputStream stream = StreamOver(data, size);
    ExerciseMesh(fzgl::CMeshBvhResource::Load(&stream, &fuzz.heap));
    ExerciseMesh(fzgl::CMeshBvhResource::CreateFromImage(data, size, &fuzz.heap, size % 2 == 0));
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    for (std::uint32_t fanOut : {2u, 5u, 8u}) {
        std::vector<Vector4> v;
        std::vector<collisiontest::MeshTriangleIndices> t;
        collisiontest::MakeTerrainGrid(4, 1.0f, 0.7f, fanOut, &v, &t);
        seeds.push_back(collisiontest::WriteMeshImage(collisiontest::BuildMeshTree(v, t, fanOut, 2)));
    }
}
