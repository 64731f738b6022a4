// One view's terrain patch choice on a stage-sized field (32 x 32 leaves of 2,000 units,
// hills from seeded noise): the quadtree walk with its occlusion pass, beside the plain
// way of testing every leaf box against the view's frustum and the same occluders. Then
// the recording of one view's draw of the generated stage 0 ground, with its draw calls
// against the leaves the view sees.
#include "bench/SideBySide.h"

#include "engine/collision/Frustum.h"
#include "engine/collision/ShapeOps.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/environment/Terrain.h"
#include "engine/environment/TerrainDisplayList.h"
#include "engine/environment/TerrainShader.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateManager.h"
#include "tools/datagen/StageTerrains.h"
#include "engine/math/Math.h"
#include "engine/model/Camera.h"
#include "engine/model/Occluder.h"
#include "tools/collision/HeightFieldWriter.h"
#include "tools/fixtures/CofWriter.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/TerrainWriter.h"

#include <vector>

namespace {

// Builds the scene that both sides of the selection benchmark read: ground, two occluding walls, a
// camera and an identity transform. Everything is made once in the constructor, outside any
// timing, so the two sides differ only in how they choose leaves. A failed load leaves a null
// pointer instead of throwing, so a user must test terrain, list and occluders first.
struct STerrainBenchField {
    STerrainBenchField() : device(256ull << 20), memory(128u << 20) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        fixtures::TerrainDesc d;
        // Six levels put 2^5 = 32 leaves on a side, 64,000 units across. The height grid below
        // must agree with this: 32 leaves of 4 cells are 128 cells a side, each 500 units wide.
        d.levels = 6;
        d.cellsPerPatch = 4;
        d.patchSize = 2000.0f;
        d.detailFactor = 1.0f;
        d.heights = collisiontest::MakeTerrainHeights(4 * 32, 1500.0f, 11);
        const fixtures::Bytes bytes = fixtures::WriteTerrain(d);
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        terrain = fzgl::CTerrain::Load(&stream, device.gfx, &heap, nullptr);
        // Chosen patches do not overlap, so a selection can never hold more entries than there are
        // leaves; that makes the leaf count a sufficient capacity.
        list = terrain ? fzgl::CTerrainDisplayList::Create(terrain->GetLeafCount(), &heap) : nullptr;
        occluders = fzgl::COccluder::Create(8, &heap);
        // Two walls across the valley, facing the eye.
        fixtures::CofFile walls;
        // The walls must cut the line of sight to give the occlusion pass work. From the eye at z
        // 2,000 towards the target at z 40,000, the line crosses z 20,000 at about x 27,800, y
        // 1,550, well inside the first quad.
        for (float z : {20000.0f, 36000.0f}) {
            const float c0[3] = {14000, 3000, z}, c1[3] = {14000, -500, z}, c2[3] = {40000, -500, z},
                        c3[3] = {40000, 3000, z};
            walls.quads.push_back(fixtures::MakeCofQuad(c0, c1, c2, c3));
        }
        const fixtures::Bytes cof = fixtures::WriteCof(walls);
        fzgl::CByteArrayInputStream cofStream;
        cofStream.Attach(cof.data(), 0, cof.size());
        if (occluders) occluders->Load(&cofStream);
        camera.Set({24000, 2500, 2000, 1}, {32000, 500, 40000, 1}, {0, 1, 0, 0}, 0, 1.0f, 10, 80000, 16.0f / 9.0f, 0);
        camera.Update(true, true);
        // The occluders are built from the camera, so this has to follow Update. A changed camera
        // would need both calls again before the next occlusion query.
        if (occluders) occluders->Build(camera);
        Matrix44Identity(&identity);
    }
    // Runs before the members are destroyed, so the objects go back while the heap, its memory and
    // the device still exist. Members die in reverse order of declaration, which is why memory
    // stands before heap.
    ~STerrainBenchField() {
        if (list) list->Release();
        if (terrain) terrain->Release();
        if (occluders) occluders->Release();
    }
    fixtures::NullGraphics device;
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
    fzgl::CTerrain* terrain = nullptr;
    fzgl::CTerrainDisplayList* list = nullptr;
    fzgl::COccluder* occluders = nullptr;
    fzgl::CCamera camera;
    Matrix44 identity;
};

void BM_TerrainSelectBesideEveryLeaf(benchmark::State& state) {
    STerrainBenchField field;
    if (!field.terrain || !field.list || !field.occluders) {
        state.SkipWithError("the field could not be built");
        return;
    }
    fzgl::CTerrain& t = *field.terrain;
    // Relies on the leaves filling the end of the node array. A full six-level tree has 1,365
    // nodes, 1,024 of them leaves, so the leaves start at index 341.
    const std::uint32_t firstLeaf = t.m_counts.nodeCount - t.m_counts.leafCount;
    const float parameter = t.GetLodParameter(*field.list, field.camera.fieldOfView);
    // Lives outside the lambda so that the count from the last peer run is still there for the
    // counters.
    std::uint32_t peerVisible = 0;
    auto ours = [&] {
        // Selection fills the list and the occlusion pass then thins it, so m_count is final only
        // after both calls.
        t.SelectPatches(field.list, field.camera, field.identity, parameter);
        field.list->CullOccluded(field.occluders);
        benchmark::DoNotOptimize(field.list->m_count);
        return field.list->m_count > 0;
    };
    auto peer = [&] {
        fzgl::S_FRUSTUM frustum;
        // Rebuilt in every run so that its cost is counted on the peer's side. The node boxes can
        // be tested against it untransformed because the field's world matrix is the identity.
        fzgl::BuildFrustum(&frustum, field.camera.viewProjection, false, fzgl::FRUSTUM_NEAR_Z_ZERO);
        peerVisible = 0;
        for (std::uint32_t i = firstLeaf; i < t.m_counts.nodeCount; ++i) {
            const fzgl::S_TERRAIN_NODE& n = t.m_nodes[i];
            fzgl::S_AABB box;
            box.maximum = Vector4{n.centre.x + n.halfExtents.x, n.centre.y + n.halfExtents.y,
                                  n.centre.z + n.halfExtents.z, 0};
            box.minimum = Vector4{n.centre.x - n.halfExtents.x, n.centre.y - n.halfExtents.y,
                                  n.centre.z - n.halfExtents.z, 0};
            // The frustum test comes first so that only leaves in view pay for the oriented box
            // and the occluder query.
            if (!fzgl::IsAabbInFrustum(frustum, box)) continue;
            fzgl::S_ORIENTED_BOX obox;
            // A perfectly flat leaf has a half height of 0; the extra 0.001 keeps its box from
            // collapsing into a plane.
            fzgl::SetOrientedBox(&obox, Vector4{n.centre.x, n.centre.y, n.centre.z, 0}, {1, 0, 0, 0}, {0, 1, 0, 0},
                                 {0, 0, 1, 0}, Vector4{n.halfExtents.x, n.halfExtents.y + 1e-3f, n.halfExtents.z, 0});
            if (!field.occluders->IsOrientedBoxOccluded(obox)) ++peerVisible;
        }
        benchmark::DoNotOptimize(peerVisible);
        return peerVisible > 0;
    };
    benchside::RunPair(state, "every_leaf", 1.0, ours, peer);
    // Entries and visible leaves need not match: one entry can be an inner node that stands for
    // several leaves.
    state.counters["entries"] = double(field.list->m_count);
    state.counters["visible_leaves"] = double(peerVisible);
    state.counters["leaves"] = double(t.m_counts.leafCount);
}
BENCHMARK(BM_TerrainSelectBesideEveryLeaf)->Unit(benchmark::kMicrosecond);

void BM_TerrainRecordOneView(benchmark::State& state) {
    fixtures::NullGraphics device(256ull << 20);
    std::vector<std::uint8_t> memory(128u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    fixtures::Bytes bytes;
    std::string error;
    // Returning here is fine because nothing that needs a Release has been created yet.
    if (!datagen::BuildStageTerrain(OVT_DATAGEN_SOURCES, 0, &bytes, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    fzgl::CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    fzgl::CBlendMapTerrain* terrain = fzgl::CBlendMapTerrain::Load(&stream, device.gfx, &heap, nullptr);
    // The null backend draws nothing: the recording is what is timed.
    const fixtures::Bytes library = datagen::TerrainShaderLibraryFile();
    fzgl::CByteArrayInputStream libraryStream;
    libraryStream.Attach(library.data(), 0, library.size());
    fzgl::CShaderFile* file = fzgl::CShaderFile::CreateFromStream(&libraryStream, &heap, &heap);
    fzgl::S_SHADER_FACTORY_ARGS args;
    args.context = device.gfx;
    args.file = file;
    // The generated stage terrains ask for the physically based shader.
    args.table = &fzgl::CPhysicallyBasedBlendMapTerrainShader::ConstantTable();
    auto* shader = file ? static_cast<fzgl::CPhysicallyBasedBlendMapTerrainShader*>(
                              fzgl::CreateShaderFromFile<fzgl::CPhysicallyBasedBlendMapTerrainShader>(args))
                        : nullptr;
    fzgl::CTerrainDisplayList* list = terrain ? fzgl::CTerrainDisplayList::Create(terrain->GetLeafCount(), &heap) : nullptr;
    // SetShader is tried last, once all three pointers are known to be good. Failure does not
    // return early, since whatever was made must still reach the releases at the end.
    if (!terrain || !shader || !list || !terrain->SetShader(shader)) {
        state.SkipWithError("the ground or its shader could not be made");
    } else {
        fzgl::CCamera camera;
        camera.Set({31000, 2200, 11000, 1}, {42000, 1000, 23000, 1}, {0, 1, 0, 0}, 0, 0.9f, 50, 90000, 16.0f / 9.0f, 0);
        camera.Update(true, true);
        // Draw takes no camera, so the view is handed over through the shader's state manager. The
        // cast limits the assignment to the S_CAMERA part.
        static_cast<fzgl::S_CAMERA&>(shader->m_stateManager->m_defaultCamera) = camera;
        Matrix44 identity;
        Matrix44Identity(&identity);
        // Chosen once, before the loop and without an occlusion pass, so each iteration records
        // the same list.
        terrain->SelectPatches(list, camera, identity, terrain->GetLodParameter(*list, camera.fieldOfView));
        for (auto _ : state) {
            terrain->Draw(device.gfx, *list, nullptr, nullptr);
            state.PauseTiming();
            // Ends the frame between iterations with the clock stopped, leaving only the recording
            // in the measured time.
            device.gfx->SubmitFrame(nullptr);
            state.ResumeTiming();
        }
        if (terrain->GetLastDrawCalls() != list->m_count) state.SkipWithError("not one draw per chosen patch");
        // The leaves whose boxes the view meets: what one draw per leaf would record.
        fzgl::S_FRUSTUM frustum;
        fzgl::BuildFrustum(&frustum, camera.viewProjection, false, fzgl::FRUSTUM_NEAR_Z_ZERO);
        std::uint32_t visibleLeaves = 0;
        for (std::uint32_t i = 0; i < terrain->m_counts.nodeCount; ++i) {
            const fzgl::S_TERRAIN_NODE& n = terrain->m_nodes[i];
            // Picks leaves by flag while walking all nodes, so this count does not depend on where
            // leaves sit in the array.
            if (n.flags & fzgl::kTerrainNodeInner) continue;
            fzgl::S_AABB box;
            box.maximum = Vector4{n.centre.x + n.halfExtents.x, n.centre.y + n.halfExtents.y,
                                  n.centre.z + n.halfExtents.z, 0};
            box.minimum = Vector4{n.centre.x - n.halfExtents.x, n.centre.y - n.halfExtents.y,
                                  n.centre.z - n.halfExtents.z, 0};
            // The test's result adds 1 or 0. Occluders are left out here, as they were in the
            // selection above.
            visibleLeaves += fzgl::IsAabbInFrustum(frustum, box);
        }
        state.counters["draw_calls"] = double(terrain->GetLastDrawCalls());
        state.counters["visible_leaves"] = double(visibleLeaves);
        benchside::AddMachineCounters(state);
    }
    // Detaches the shader before either object is released. Both the success and the failure path
    // come through here, so each pointer may be null.
    if (terrain) terrain->SetShader(nullptr);
    if (list) list->Release();
    if (shader) shader->Release();
    if (file) file->Release();
    if (terrain) terrain->Release();
}
BENCHMARK(BM_TerrainRecordOneView)->Unit(benchmark::kMicrosecond);

}  // namespace
