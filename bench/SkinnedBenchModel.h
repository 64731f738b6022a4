#pragma once
// The recording benchmarks' skinned model: one mesh of `submeshes` sub-meshes, each its
// own palette of `entries` joints, format and range, over a shared material, layout and
// index buffer, with `joints` inverse bind matrices; the standard material's shader
// made over the null backend first. Built in the caller's storage, released whole.
#include "bench/SideBySide.h"
#include "bench/StandardMaterialBench.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelRecords.h"
#include "engine/shader/Shader.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace benchshader {

struct SkinnedBenchModel {
    SkinnedBenchModel(fzgl::CDX11GraphicsDevice* gfx, std::uint32_t submeshes, std::uint32_t entries,
                      std::uint32_t joints)
        : paletteEntries(submeshes * entries), palettes(submeshes), inverseBinds(joints),
          ranges(submeshes, fzgl::S_MODEL_DRAW_RANGE{3, 0, 0, 0, 6}), submeshRecords(submeshes),
          meshWords(sizeof(fzgl::S_MODEL_MESH) / 4 + submeshes) {
        model = fzgl::CModelData::CreateEmpty(nullptr);
        const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 0};
        indexBuffer = {0, gfx->CreateIndexStream(indices, sizeof indices, 1, 0)};
        vertexBuffer = {12, 0, gfx->CreateVertexStream(nullptr, 96, 0)};
        layout = {nullptr, 1, layoutBuffers};
        for (std::uint32_t j = 0; j < joints; ++j) {
            inverseBinds[j] = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, -float(j), 0, 1}}};
        }
        material.sphereMapEntry = -1;
        for (std::uint32_t s = 0; s < submeshes; ++s) {
            for (std::uint32_t e = 0; e < entries; ++e) {
                const std::uint32_t joint = (s * entries + e) % joints;
                paletteEntries[s * entries + e] = {joint, 0, joint};
            }
            palettes[s] = {entries, &paletteEntries[s * entries]};
            submeshRecords[s] = fzgl::S_MODEL_SUBMESH{fzgl::kSubmeshOwnFormat, 0, s, 0, 0, 0, 0, 0, 1, &ranges[s]};
        }
        model->m_indexBufferCount = 1, model->m_indexBuffers = &indexBuffer;
        model->m_vertexBufferCount = 1, model->m_vertexBuffers = &vertexBuffer;
        model->m_layoutCount = 1, model->m_layouts = &layout;
        model->m_matrixCount = joints, model->m_matrices = inverseBinds.data();
        model->m_paletteCount = submeshes, model->m_palettes = palettes.data();
        model->m_formatCount = 1, model->m_formats = &format;
        model->m_materialCount = 1, model->m_materials = &material;
        model->m_paramSetCount = 1, model->m_paramSets = &paramSet;
        model->m_submeshCount = submeshes, model->m_submeshes = submeshRecords.data();
        mesh = reinterpret_cast<fzgl::S_MODEL_MESH*>(meshWords.data());
        mesh->submeshCount = submeshes;
        for (std::uint32_t s = 0; s < submeshes; ++s) mesh->Submeshes()[s] = s;
    }
    ~SkinnedBenchModel() { fzgl::ReleaseRefLocked(model); }
    SkinnedBenchModel(const SkinnedBenchModel&) = delete;
    SkinnedBenchModel& operator=(const SkinnedBenchModel&) = delete;

    fzgl::CModelData* model = nullptr;
    fzgl::S_MODEL_MESH* mesh = nullptr;
    fzgl::S_MODEL_INDEX_BUFFER indexBuffer{};
    fzgl::S_MODEL_VERTEX_BUFFER vertexBuffer{};
    std::uint32_t layoutBuffers[1] = {0};
    fzgl::S_MODEL_VERTEX_LAYOUT layout{};
    std::vector<fzgl::S_MODEL_PALETTE_ENTRY> paletteEntries;
    std::vector<fzgl::S_MODEL_PALETTE> palettes;
    std::vector<Matrix44> inverseBinds;
    std::vector<fzgl::S_MODEL_DRAW_RANGE> ranges;
    std::vector<fzgl::S_MODEL_SUBMESH> submeshRecords;
    fzgl::MeshMaterialRecord material{};
    fzgl::S_MODEL_VERTEX_FORMAT format{};
    fzgl::S_MODEL_PARAM_SET paramSet{0, nullptr};
    std::vector<std::uint32_t> meshWords;
};

// The standard material with a 128-matrix skinning table over the device, or null with
// the benchmark marked skipped.
inline fzgl::CShader* MakeSkinningShader(benchmark::State& state, fzgl::CDX11GraphicsDevice* gfx,
                                         fzgl::CShaderFile** file) {
    fixtures::ShaderLibrary tables;
    tables.skinning = {{5, 0, 128, 0}};
    const fixtures::Bytes library = StandardMaterialLibrary(tables);
    if (library.empty()) {
        state.SkipWithError("a build without the shader tools carries no programs");
        return nullptr;
    }
    fzgl::CShader* shader = MakeStandardShader(library, gfx, file);
    if (!shader) state.SkipWithError("the shader could not be made");
    return shader;
}

// Times `record` (one frame's recording, true when it did its work) against a loop
// copying the words it recorded, `items` units of work a step. Every step starts from
// the same write position once the dispatcher is idle (the segment start goes back
// with it, so that the next kick hands over the words this pass wrote); the first pass
// binds what stays bound, the second is the one each step repeats. Answers the words
// a step records; the benchmark is marked failed when the words change.
template <typename Record>
std::uint64_t TimeRecordingAgainstWordCopy(benchmark::State& state, fzgl::CDX11GraphicsDevice* gfx, Record record,
                                           double items) {
    std::uint32_t* const start = gfx->m_write;
    auto rewind = [&] {
        gfx->WaitDispatcherIdle();
        gfx->m_write = gfx->m_segmentStart = start;
    };
    rewind();
    record();
    rewind();
    record();
    const std::uint64_t words = static_cast<std::uint64_t>(gfx->m_write - start);
    const std::vector<std::uint32_t> recorded(start, start + words);
    std::vector<std::uint32_t> copy(words);
    if (words < items * 3) state.SkipWithError("too few words recorded");
    auto ours = [&] {
        const bool done = record();
        benchmark::ClobberMemory();
        return done && static_cast<std::uint64_t>(gfx->m_write - start) == words;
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
        benchside::ReportPair(state, times, "word loop", items);
    }
    if (!state.error_occurred() && std::memcmp(start, recorded.data(), words * 4) != 0) {
        state.SkipWithError("the words changed");
    }
    state.counters["words_per_submesh"] = static_cast<double>(words) / items;
    rewind();
    return words;
}

} // namespace benchshader
