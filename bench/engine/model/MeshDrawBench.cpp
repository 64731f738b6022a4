// Recording skinned meshes: 100 characters of 6 sub-meshes each (8 palette entries a
// sub-mesh, a primitive-set record of 48 joints per character) drawn through the
// standard material on the null backend, beside a loop writing the same words (a copy
// of what the draws recorded). Ratio = copy time / our time, goal >= 0.5; the words of
// both sides are compared, so both do the whole work.
//
// Every 32nd draw kicks a segment to the dispatcher thread, which replays it from the
// very words recorded. A step rewrites those words, so it begins only when the
// dispatcher is idle, as the next frame does; the wait is outside both timings.
#include "bench/SideBySide.h"
#include "bench/SkinnedBenchModel.h"
#include "bench/StandardMaterialBench.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/ReplayState.h"
#include "engine/model/MeshDraw.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/shader/Shader.h"
#include "tools/fixtures/NullGraphics.h"

#include <cstring>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kDrawCharacters = 100;
constexpr std::uint32_t kDrawSubmeshes = 6;
constexpr std::uint32_t kDrawPaletteEntries = 8;
constexpr std::uint32_t kDrawJoints = 48;

void BM_RecordSkinnedCharacters(benchmark::State& state) {
    fixtures::NullGraphics rig(128ull << 20);
    CDX11GraphicsDevice* gfx = rig.gfx;
    CShaderFile* file = nullptr;
    CShader* shader = benchshader::MakeSkinningShader(state, gfx, &file);
    if (!shader) return;

    // One model: six sub-meshes, each its own palette, format, range; shared material,
    // layout and index buffer.
    benchshader::SkinnedBenchModel built(gfx, kDrawSubmeshes, kDrawPaletteEntries, kDrawJoints);
    CModelData* model = built.model;
    S_MODEL_MESH* mesh = built.mesh;
    S_MODEL_OBJECT object;
    object.modelData = model;

    std::vector<Matrix44> joints(kDrawCharacters * kDrawJoints);
    std::vector<S_SG_PRIMSET_RECORD> primsets(kDrawCharacters);
    for (std::uint32_t c = 0; c < kDrawCharacters; ++c) {
        for (std::uint32_t j = 0; j < kDrawJoints; ++j) {
            joints[c * kDrawJoints + j] =
                Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {float(c), float(j), 0, 1}}};
        }
        primsets[c] = S_SG_PRIMSET_RECORD{&joints[c * kDrawJoints], kDrawJoints, nullptr, 0, nullptr, nullptr,
                                          0, 0, 0, 0, 3, 0, 0, 0, 0, 0, nullptr};
    }

    shader->Begin();
    shader->BeginPass(0);
    S_SG_PRIMSET_DRAW_STATE draw;
    draw.mesh = mesh;
    draw.object = &object;
    const CReplayState* replay = gfx->m_replay[0]->m_replayState;
    const std::uint32_t stoppedBefore = replay->Counts().stoppedSegments;
    auto recordAll = [&] {
        for (std::uint32_t c = 0; c < kDrawCharacters; ++c) {
            draw.primset = &primsets[c];
            draw.DrawSkinnedMesh(gfx, shader);
        }
        return true;
    };
    benchshader::TimeRecordingAgainstWordCopy(state, gfx, recordAll, kDrawCharacters * kDrawSubmeshes);
    if (!state.error_occurred() && replay->Counts().stoppedSegments != stoppedBefore) {
        state.SkipWithError("the dispatcher stopped a segment");
    }
    shader->ResetPass();
    shader->EndPass();
    shader->End();
    shader->Release();
    file->Release();
}
BENCHMARK(BM_RecordSkinnedCharacters)->Unit(benchmark::kMicrosecond);

} // namespace
