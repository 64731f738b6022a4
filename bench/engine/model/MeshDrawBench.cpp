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
#include "bench/StandardMaterialBench.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/PollBackoff.h"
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
    fixtures::ShaderLibrary tables;
    tables.skinning = {{5, 0, 128, 0}};
    const fixtures::Bytes library = benchshader::StandardMaterialLibrary(tables);
    if (library.empty()) {
        state.SkipWithError("a build without the shader tools carries no programs");
        return;
    }
    fixtures::NullGraphics rig(128ull << 20);
    CDX11GraphicsDevice* gfx = rig.gfx;
    CShaderFile* file = nullptr;
    CShader* shader = benchshader::MakeStandardShader(library, gfx, &file);
    if (!shader) {
        state.SkipWithError("the shader could not be made");
        return;
    }

    // One model: six sub-meshes, each its own palette, format, range; shared material,
    // layout and index buffer.
    CModelData* model = CModelData::CreateEmpty(nullptr);
    const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 0};
    S_MODEL_INDEX_BUFFER indexBuffer{0, gfx->CreateIndexStream(indices, sizeof indices, 1, 0)};
    S_MODEL_VERTEX_BUFFER vertexBuffer{12, 0, gfx->CreateVertexStream(nullptr, 96, 0)};
    std::uint32_t layoutBuffers[1] = {0};
    S_MODEL_VERTEX_LAYOUT layout{nullptr, 1, layoutBuffers};
    std::vector<S_MODEL_PALETTE_ENTRY> entries(kDrawSubmeshes * kDrawPaletteEntries);
    std::vector<S_MODEL_PALETTE> palettes(kDrawSubmeshes);
    std::vector<Matrix44> inverseBinds(kDrawJoints);
    for (std::uint32_t j = 0; j < kDrawJoints; ++j) {
        inverseBinds[j] = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, -float(j), 0, 1}}};
    }
    std::vector<S_MODEL_DRAW_RANGE> ranges(kDrawSubmeshes, S_MODEL_DRAW_RANGE{3, 0, 0, 0, 6});
    std::vector<S_MODEL_SUBMESH> submeshes(kDrawSubmeshes);
    MeshMaterialRecord material{};
    material.sphereMapEntry = -1;
    S_MODEL_VERTEX_FORMAT format{};
    S_MODEL_PARAM_SET paramSet{0, nullptr};
    for (std::uint32_t s = 0; s < kDrawSubmeshes; ++s) {
        for (std::uint32_t e = 0; e < kDrawPaletteEntries; ++e) {
            const std::uint32_t joint = (s * kDrawPaletteEntries + e) % kDrawJoints;
            entries[s * kDrawPaletteEntries + e] = {joint, 0, joint};
        }
        palettes[s] = {kDrawPaletteEntries, &entries[s * kDrawPaletteEntries]};
        submeshes[s] = S_MODEL_SUBMESH{kSubmeshOwnFormat, 0, s, 0, 0, 0, 0, 0, 1, &ranges[s]};
    }
    model->m_indexBufferCount = 1, model->m_indexBuffers = &indexBuffer;
    model->m_vertexBufferCount = 1, model->m_vertexBuffers = &vertexBuffer;
    model->m_layoutCount = 1, model->m_layouts = &layout;
    model->m_matrixCount = kDrawJoints, model->m_matrices = inverseBinds.data();
    model->m_paletteCount = kDrawSubmeshes, model->m_palettes = palettes.data();
    model->m_formatCount = 1, model->m_formats = &format;
    model->m_materialCount = 1, model->m_materials = &material;
    model->m_paramSetCount = 1, model->m_paramSets = &paramSet;
    model->m_submeshCount = kDrawSubmeshes, model->m_submeshes = submeshes.data();
    std::vector<std::uint32_t> meshWords(sizeof(S_MODEL_MESH) / 4 + kDrawSubmeshes);
    auto* mesh = reinterpret_cast<S_MODEL_MESH*>(meshWords.data());
    mesh->submeshCount = kDrawSubmeshes;
    for (std::uint32_t s = 0; s < kDrawSubmeshes; ++s) mesh->Submeshes()[s] = s;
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
                                          0, 0, 0, 0, 3, 0, 0, 0, 0};
    }

    shader->Begin();
    shader->BeginPass(0);
    S_SG_PRIMSET_DRAW_STATE draw;
    draw.mesh = mesh;
    draw.object = &object;
    std::uint32_t* const start = gfx->m_write;
    const CReplayState* replay = gfx->m_replay[0]->m_replayState;
    const std::uint32_t stoppedBefore = replay->Counts().stoppedSegments;
    // The segment start goes back with the write pointer, so that the next kick hands
    // over the words this pass wrote and not a range beyond them.
    auto rewind = [&] {
        CPollBackoff backoff;
        while (!gfx->IsDispatcherIdle()) backoff.Pause();
        gfx->m_write = gfx->m_segmentStart = start;
    };
    auto recordAll = [&] {
        for (std::uint32_t c = 0; c < kDrawCharacters; ++c) {
            draw.primset = &primsets[c];
            draw.DrawSkinnedMesh(gfx, shader);
        }
    };
    // The first pass binds the context's streams once; the second is the one every step
    // repeats.
    rewind();
    recordAll();
    rewind();
    recordAll();
    const std::uint64_t words = static_cast<std::uint64_t>(gfx->m_write - start);
    const std::vector<std::uint32_t> recorded(start, start + words);
    std::vector<std::uint32_t> copy(words);
    if (words < std::uint64_t{kDrawCharacters} * kDrawSubmeshes * 3) state.SkipWithError("too few words recorded");
    auto ours = [&] {
        recordAll();
        benchmark::ClobberMemory();
        return static_cast<std::uint64_t>(gfx->m_write - start) == words;
    };
    auto peer = [&] {
        for (std::uint64_t i = 0; i < words; ++i) copy[i] = recorded[i];
        benchmark::ClobberMemory();
        return copy[words - 1] == recorded[words - 1];
    };
    if (!state.error_occurred()) {
        benchside::PairTimes times;
        for (auto _ : state) {
            rewind();
            if (!benchside::TimeStep(state, times, ours, peer)) break;
        }
        benchside::ReportPair(state, times, "word loop", kDrawCharacters * kDrawSubmeshes);
    }
    if (!state.error_occurred() && std::memcmp(start, recorded.data(), words * 4) != 0) {
        state.SkipWithError("the words changed");
    }
    state.counters["words_per_submesh"] = static_cast<double>(words) / (kDrawCharacters * kDrawSubmeshes);
    rewind();
    if (!state.error_occurred() && replay->Counts().stoppedSegments != stoppedBefore) {
        state.SkipWithError("the dispatcher stopped a segment");
    }
    shader->ResetPass();
    shader->EndPass();
    shader->End();
    ReleaseRefLocked(model);
    shader->Release();
    file->Release();
}
BENCHMARK(BM_RecordSkinnedCharacters)->Unit(benchmark::kMicrosecond);

} // namespace
