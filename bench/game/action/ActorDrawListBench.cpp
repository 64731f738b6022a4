// The actors' view recording and list draw: 100 characters of 6 sub-meshes each (8
// palette entries a sub-mesh, 48 joints a character) added to a view's display list,
// built, and drawn by the list drawer through the standard material on the null
// backend, beside a loop writing the same words (a copy of what the list draw
// recorded). Ratio = copy time / our time, goal >= 0.5; the words of both sides are
// compared, so both do the whole work. Every 32nd draw kicks a segment to the
// dispatcher; a step begins only once it is idle, outside both timings.
#include "bench/SideBySide.h"
#include "bench/game/ActorListDraw.h"
#include "bench/SkinnedBenchModel.h"
#include "bench/StandardMaterialBench.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelRecords.h"
#include "engine/shader/Shader.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/SceneCoordinatorCloth.h"
#include "tools/fixtures/NullGraphics.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kListCharacters = 100;
constexpr std::uint32_t kListSubmeshes = 6;
constexpr std::uint32_t kListPaletteEntries = 8;
constexpr std::uint32_t kListJoints = 48;

void BM_ActorListRecordAndDraw(benchmark::State& state) {
    fixtures::NullGraphics rig(128ull << 20);
    CDX11GraphicsDevice* gfx = rig.gfx;
    CShaderFile* file = nullptr;
    CShader* shader = benchshader::MakeSkinningShader(state, gfx, &file);
    if (!shader) return;

    // One model: one mesh group over a 48-joint skeleton holding one mesh of six
    // sub-meshes, each its own palette, format, range; shared material, layout and index
    // buffer.
    benchshader::SkinnedBenchModel built(gfx, kListSubmeshes, kListPaletteEntries, kListJoints);
    CModelData* model = built.model;
    S_MODEL_MESH* mesh = built.mesh;
    S_MODEL_SKELETON skeleton{};
    skeleton.jointCount = skeleton.posedCount = kListJoints;
    std::vector<std::uint8_t> groupBlock(sizeof(S_MODEL_MESH_GROUP) + sizeof(S_MODEL_MESH*));
    auto* group = new (groupBlock.data()) S_MODEL_MESH_GROUP{};
    group->skeleton = &skeleton;
    group->meshCountA = 1;
    group->Meshes()[0] = mesh;
    S_MODEL_MESH_GROUP* groups[1] = {group};
    model->m_meshGroupCount = 1, model->m_meshGroups = groups;
    model->m_groupCount[0] = 1;

    std::vector<Matrix44> joints(kListCharacters * kListJoints);
    std::unique_ptr<CVeskMainModelObject[]> objects(new CVeskMainModelObject[kListCharacters]);
    for (std::uint32_t c = 0; c < kListCharacters; ++c) {
        for (std::uint32_t j = 0; j < kListJoints; ++j) {
            joints[c * kListJoints + j] = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {float(c), float(j), 0, 1}}};
        }
        objects[c].modelData = model;
        objects[c].jointMatrices = &joints[c * kListJoints];
    }
    CPrimSetDisplayList list;
    list.Create(128, 3200, 800);
    std::vector<CShader*> table(SPrimSetScene::kShaderEntries, nullptr);
    table[0] = shader;

    // One view's frame: the list begun, the characters added in two depth buckets, built
    // and drawn; the shader ends with it.
    auto recordView = [&] { return benchshader::DrawActorList(list, objects.get(), kListCharacters, gfx, table.data()); };
    benchshader::TimeRecordingAgainstWordCopy(state, gfx, recordView, kListCharacters * kListSubmeshes);
    for (std::uint32_t c = 0; c < kListCharacters; ++c) objects[c].modelData = nullptr, objects[c].jointMatrices = nullptr;
    model->m_meshGroupCount = 0, model->m_meshGroups = nullptr, model->m_groupCount[0] = 0;
    shader->Release();
    file->Release();
}
BENCHMARK(BM_ActorListRecordAndDraw)->Unit(benchmark::kMicrosecond);

} // namespace
