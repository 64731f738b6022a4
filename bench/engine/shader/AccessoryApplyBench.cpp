// Apply of the standard material with texture animation, rim, emissive and material
// scaler accessories, their values unchanged, 2,000 draws a step on one core, beside the
// same material without them. Both sides are checked to have drawn with their chain;
// the row also carries the cost per accessory and draw.
#include "bench/SideBySide.h"
#include "bench/engine/shader/MaterialBenchLibrary.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/shader/EmissiveMapAccessory.h"
#include "engine/shader/MaterialScalerAccessory.h"
#include "engine/shader/PhysicallyBasedShader.h"
#include "engine/shader/RimLightingAccessory.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderFromMemory.h"
#include "engine/shader/TexAnimationAccessory.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

#include <benchmark/benchmark.h>

namespace {

using namespace fzgl;

// Records the same 2,000 Apply calls through a shader with accessories and through one without,
// and reports how the times differ. Each benchmark registers the accessory creators, builds two
// material libraries that differ only in their accessory records, and makes a shader from each. An
// untimed pass puts the accessories' values in place before the timed steps drive both shaders
// through one lambda. Both record into the same stretch of the device's command memory, since each
// pass first moves the write pointer back to a saved start.
constexpr int kAccessoryDraws = 2000;
// Divisor of the per-accessory counter; it has to equal the number of records in the first
// benchmark's decorated library.
constexpr int kAccessoriesTimed = 4;


// The file goes back through the pointer even when no shader results, so the caller has two
// objects to release. A null file gives a null shader.
CShader* MakeBenchShader(CDX11GraphicsDevice* gfx, const fixtures::Bytes& bytes, CShaderFile** file) {
    IMemoryAllocator* heap = GetSystem()->m_allocator;
    CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    *file = CShaderFile::CreateFromStream(&stream, heap, heap);
    if (!*file) return nullptr;
    S_SHADER_FACTORY_ARGS args;
    args.context = gfx;
    args.file = *file;
    args.createPrograms = true;
    return CreateShaderFromFile<CStandardShader>(args);
}

void BM_ApplyWithLightingAccessories(benchmark::State& state) {
    RegisterTexAnimationCreators();
    RegisterRimLightingCreator();
    RegisterEmissiveMapCreator();
    RegisterMaterialScalerCreator();
    // Both libraries come from one helper with the same technique, which leaves the accessory
    // records as the only difference being timed.
    const fixtures::Bytes withLib = benchshader::MaterialBenchLibrary(
                              {{"TexAnimationColor0", 0, {}}, {"Rim", 0, {{"Target", 1}}}, {"EmiMap", 0, {}},
                               {"MaterialScaler", 0, {}}}),
                          plainLib = benchshader::MaterialBenchLibrary();
    if (withLib.empty()) {
        state.SkipWithError("a build without the shader tools carries no programs");
        return;
    }
    fixtures::NullGraphics rig(128ull << 20);
    CDX11GraphicsDevice* gfx = rig.gfx;
    CShaderFile *withFile = nullptr, *plainFile = nullptr;
    CShader* with = MakeBenchShader(gfx, withLib, &withFile);
    CShader* plain = MakeBenchShader(gfx, plainLib, &plainFile);
    // A failed check does not return: it marks the run as skipped and falls through to the
    // releases at the end, which allow for null in each of the four pointers.
    if (!with || !plain || !with->FindAccessory("EmiMap") || !with->FindAccessory("MaterialScaler")) {
        state.SkipWithError("the shaders could not be made");
    }
    std::uint32_t* const start = gfx->m_write;
    // One pass of draws through a shader; true when it ran and recorded within bounds.
    auto draws = [&](CShader* shader) {
        // Rewinding makes each pass overwrite the words of the last, so the memory used does not
        // grow with the iteration count.
        gfx->m_write = start;
        if (!shader->Begin() || !shader->BeginPass(0)) return false;
        for (int i = 0; i < kAccessoryDraws; ++i) shader->Apply();
        shader->ResetPass();
        shader->EndPass();
        shader->End();
        // Keeps the compiler from dropping the recorded words as stores nobody reads.
        benchmark::ClobberMemory();
        return true;
    };
    if (!state.error_occurred()) {
        draws(with);  // the first pass writes the accessories' first values
        const std::uint32_t emissive = CShaderConstantTable::FindIndex(with->m_constantSet->m_table, "emScl");
        // An error here also stops the timed loop, because a skipped state yields no iterations.
        if (SlotFloat4(with->m_constantSet, emissive).x != 1.0f) state.SkipWithError("the emissive scale was not kept");
        benchside::PairTimes times;
        auto ours = [&] { return draws(with); };
        auto peer = [&] { return draws(plain); };
        for (auto _ : state) {
            if (!benchside::TimeStep(state, times, ours, peer)) break;
        }
        benchside::ReportPair(state, times, "plain", kAccessoryDraws);
        if (!state.error_occurred() && state.iterations() > 0) {
            const double draws = static_cast<double>(state.iterations()) * kAccessoryDraws;
            // The pair times are totals in seconds. 100 iterations make 200,000 draws, so 0.02 s
            // more on the decorated side is 100 ns a draw and 25 ns an accessory. Noise can make
            // the value negative.
            state.counters["ns_per_accessory"] = (times.ours - times.peer) * 1e9 / draws / kAccessoriesTimed;
        }
    }
    // Reached on the error path as well. The shaders go before the files they were made from, and
    // the rig outlives them all.
    gfx->m_write = start;
    if (with) with->Release();
    if (plain) plain->Release();
    if (withFile) withFile->Release();
    if (plainFile) plainFile->Release();
}
BENCHMARK(BM_ApplyWithLightingAccessories)->Unit(benchmark::kMicrosecond);

// Apply of the physically based material made from library bytes with rim, emissive and
// material-scaler accessories, values unchanged, beside the same material made
// undecorated: what the decorator and a chain of three cost per draw.
void BM_ApplyDecoratedPhysicallyBased(benchmark::State& state) {
    RegisterRimLightingCreator();
    RegisterEmissiveMapCreator();
    RegisterMaterialScalerCreator();
    const fixtures::Bytes withLib = benchshader::MaterialBenchLibrary(
                              {{"Rim", 0, {{"Target", 1}}}, {"EmiMap", 0, {}}, {"MaterialScaler", 0, {}}}),
                          plainLib = benchshader::MaterialBenchLibrary();
    if (withLib.empty()) {
        state.SkipWithError("a build without the shader tools carries no programs");
        return;
    }
    fixtures::NullGraphics rig(128ull << 20);
    CDX11GraphicsDevice* gfx = rig.gfx;
    // This factory takes the bytes directly and hands back no file object, so only the two shaders
    // are released below.
    CShader* with =
        CreateShaderFromMemory<CPhysicallyBasedStandardShader>(withLib.data(), withLib.size(), true, 0, nullptr);
    CShader* plain =
        CreateShaderFromMemory<CPhysicallyBasedStandardShader>(plainLib.data(), plainLib.size(), true, 0, nullptr);
    // The undecorated shader must lack the accessory, or the two sides would not differ as the row
    // claims.
    if (!with || !plain || !with->FindAccessory("EmiMap") || plain->FindAccessory("EmiMap")) {
        state.SkipWithError("the shaders could not be made");
    }
    std::uint32_t* const start = gfx->m_write;
    auto draws = [&](CShader* shader) {
        gfx->m_write = start;
        if (!shader->Begin() || !shader->BeginPass(0)) return false;
        for (int i = 0; i < kAccessoryDraws; ++i) shader->Apply();
        shader->ResetPass();
        shader->EndPass();
        shader->End();
        benchmark::ClobberMemory();
        return true;
    };
    if (!state.error_occurred()) {
        // Left untimed so that the first writes of the accessories' values stay out of the
        // measurement.
        draws(with);
        const std::uint32_t emissive = CShaderConstantTable::FindIndex(with->m_constantSet->m_table, "emScl");
        if (SlotFloat4(with->m_constantSet, emissive).x != 1.0f) state.SkipWithError("the emissive scale was not kept");
        benchside::PairTimes times;
        auto ours = [&] { return draws(with); };
        auto peer = [&] { return draws(plain); };
        for (auto _ : state) {
            if (!benchside::TimeStep(state, times, ours, peer)) break;
        }
        benchside::ReportPair(state, times, "undecorated", kAccessoryDraws);
    }
    gfx->m_write = start;
    if (with) with->Release();
    if (plain) plain->Release();
}
BENCHMARK(BM_ApplyDecoratedPhysicallyBased)->Unit(benchmark::kMicrosecond);

} // namespace
