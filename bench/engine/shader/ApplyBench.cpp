// A typical mesh draw through the standard material: a new palette range of four
// bones, another material colour and another texture, then Apply with its commit;
// 2,000 draws a step on one core, beside copying the words those draws recorded. Both
// sides are checked to leave the same words.
#include "bench/SideBySide.h"
#include "bench/engine/shader/MaterialBenchLibrary.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/model/MeshMaterialRecord.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateManager.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace fzgl;

constexpr int kApplyDraws = 2000;


void BM_ApplyTypicalMeshDraw(benchmark::State& state) {
    const fixtures::Bytes library = benchshader::MaterialBenchLibrary();
    if (library.empty()) {
        state.SkipWithError("a build without the shader tools carries no programs");
        return;
    }
    fixtures::NullGraphics rig(128ull << 20);
    CDX11GraphicsDevice* gfx = rig.gfx;
    IMemoryAllocator* heap = GetSystem()->m_allocator;
    CByteArrayInputStream stream;
    stream.Attach(library.data(), 0, library.size());
    CShaderFile* file = CShaderFile::CreateFromStream(&stream, heap, heap);
    S_SHADER_FACTORY_ARGS args;
    args.context = gfx;
    args.file = file;
    args.createPrograms = true;
    CShader* shader = file ? CreateShaderFromFile<CStandardShader>(args) : nullptr;
    if (!shader) {
        state.SkipWithError("the shader could not be made");
        if (file) file->Release();
        return;
    }
    CShaderStateManager* sm = shader->m_stateManager;
    S_TEXTURE_BINDING textures[2];
    textures[0].m_samplerWord = 0x111;
    textures[1].m_samplerWord = 0x110;
    MaterialTextureList lists[2];
    for (int i = 0; i < 2; ++i) {
        lists[i].m_count = 1;
        lists[i].m_textures[0] = &textures[i];
    }
    MeshMaterialRecord material{};
    material.textureCount = 1;
    material.stageCount = 1;
    material.sphereMapEntry = -1;
    const Vector4 colors[2][4] = {{{1, 0.5f, 0.25f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}},
                                  {{0.5f, 1, 0.25f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}}};
    CShaderConstantSet* transform = sm->Set(kSetTransform);
    Vector4* palette = sm->PaletteRows();
    shader->Begin();
    shader->BeginPass(0);
    shader->Apply();
    std::uint32_t* const start = gfx->m_write;
    // One mesh: four bones of its palette, its colour, its texture, then Apply.
    auto draw = [&](int i) {
        palette[i % 96] = Vector4{static_cast<float>(i), 0, 0, 1};
        transform->MarkDirty(kL2W);
        transform->WidenDirty(kL2W, 0, 12);
        shader->SetSkinningMatrixCount(2, 4, 0, 0);
        shader->SetMaterialColors(0x0011, colors[i & 1]);
        shader->SetMaterial(&material, &lists[i & 1], 0);
        shader->Apply();
    };
    // The first pass also writes the colour-source constants once; the second is the one
    // every step repeats.
    for (int pass = 0; pass < 2; ++pass) {
        gfx->m_write = start;
        for (int i = 0; i < kApplyDraws; ++i) draw(i);
    }
    const std::uint64_t words = static_cast<std::uint64_t>(gfx->m_write - start);
    const std::vector<std::uint32_t> recorded(start, start + words);
    std::vector<std::uint32_t> copy(words);
    // Each draw records the palette range (3 + 48 words), one colour (6) and one texture binding.
    if (words < static_cast<std::uint64_t>(kApplyDraws) * 57) {
        state.SkipWithError("the draws recorded too few words");
    }
    auto ours = [&] {
        gfx->m_write = start;
        for (int i = 0; i < kApplyDraws; ++i) draw(i);
        benchmark::ClobberMemory();
        return static_cast<std::uint64_t>(gfx->m_write - start) == words;
    };
    auto peer = [&] {
        std::memcpy(copy.data(), recorded.data(), words * 4);
        benchmark::ClobberMemory();
        return copy[words - 1] == recorded[words - 1];
    };
    if (!state.error_occurred()) benchside::RunPair(state, "copy", kApplyDraws, ours, peer);
    if (!state.error_occurred() && std::memcmp(start, recorded.data(), words * 4) != 0) state.SkipWithError("the words changed");
    state.counters["words_per_draw"] = static_cast<double>(words) / kApplyDraws;
    gfx->m_write = start;
    shader->ResetPass();
    shader->EndPass();
    shader->End();
    shader->Release();
    file->Release();
}
BENCHMARK(BM_ApplyTypicalMeshDraw)->Unit(benchmark::kMicrosecond);

} // namespace
