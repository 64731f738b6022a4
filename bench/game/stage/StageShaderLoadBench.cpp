// The stage's loads from memory beside the I/O floor: the common shader set's 37
// libraries made into their slots' shaders, and stage 0's terrain package (the terrain
// with its heightfield and its three terrain shaders), each against copying the same
// bytes into fresh memory only, as reading the archive entries would.
#include "../../SideBySide.h"

#include "engine/collision/HeightField.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/environment/Terrain.h"
#include "game/stage/CommonShaderSet.h"
#include "game/stage/StageEnvironmentDraw.h"
#include "game/stage/StageShaderSlots.h"
#include "tools/datagen/ShaderLibraries.h"
#include "tools/datagen/StageTerrains.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using Items = std::vector<fixtures::Bytes>;

// Copies every item into memory of its own: what a read of the entries costs at least.
bool CopyItems(const Items& items, std::vector<fixtures::Bytes>* into) {
    into->clear();
    for (const fixtures::Bytes& item : items) into->emplace_back(item.begin(), item.end());
    benchmark::DoNotOptimize(into->data());
    return !into->empty();
}

void BM_CommonShaderSetLoad(benchmark::State& state) {
    fixtures::NullGraphics device(256ull << 20);
    // The ocean's and the height fog's slots are made by the creators the stage system
    // installs at its start, as the game's load of the set has them.
    RegisterStageEnvironmentShaderCreators();
    Items items;
    std::uint32_t libraries = 0;
    for (std::uint32_t i = 0; i < datagen::kCommonStageShaderCount; ++i) {
        const std::string description = datagen::CommonStageShaderDescription(i, "CommonStageShader" + std::to_string(i));
        shaderlib::BuildResult built = description.empty()
                                           ? shaderlib::BuildResult{}
                                           : shaderlib::BuildShaderLibrary(description, datagen::PassShaderPrograms());
        libraries += built.ok;
        items.push_back(built.ok ? built.file : fixtures::Bytes{});
    }
    StageShaderSlot slots[37];
    std::vector<fixtures::Bytes> copies;
    std::uint32_t made = 0;
    benchside::RunPair(
        state, "copy", 37.0,
        [&] {
            made = 0;
            for (std::uint32_t i = 0; i < 37; ++i) {
                if (!slots[i].Create(items[i].data(), items[i].size(), CommonShaderSet::SlotKind(i), 138)) return false;
                made += slots[i].shader != nullptr;
            }
            for (StageShaderSlot& slot : slots) slot.Release();
            return made == libraries && made > 0;
        },
        [&] { return CopyItems(items, &copies); });
    state.counters["shaders"] = made;
}
BENCHMARK(BM_CommonShaderSetLoad)->Unit(benchmark::kMillisecond);

void BM_StageZeroTerrainPackageLoad(benchmark::State& state) {
    fixtures::NullGraphics device(512ull << 20);
    fzgl::SetHeightfieldLoaderHook(static_cast<fzgl::HeightfieldLoader>(&fzgl::CreateHeightFieldFromStream));
    fixtures::Bytes terrain;
    std::string error;
    if (!datagen::BuildStageTerrain(OVT_DATAGEN_SOURCES, 0, &terrain, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const fixtures::Bytes shader = datagen::TerrainShaderLibraryFile();
    const Items items = {terrain, shader, shader, shader};
    std::vector<fixtures::Bytes> copies;
    StageShaderSlot slots[3];
    benchside::RunPair(
        state, "copy", 1.0,
        [&] {
            fzgl::CByteArrayInputStream stream;
            stream.Attach(terrain.data(), 0, terrain.size());
            fzgl::CBlendMapTerrain* loaded = fzgl::CBlendMapTerrain::Load(&stream, device.gfx, nullptr, nullptr);
            bool ok = loaded != nullptr && loaded->m_heightField != nullptr;
            for (StageShaderSlot& slot : slots) ok = slot.Create(shader.data(), shader.size(), kStageShaderPbTerrain, 138) && ok;
            ok = ok && slots[0].shader != nullptr;
            for (StageShaderSlot& slot : slots) slot.Release();
            if (loaded != nullptr) loaded->Release();
            return ok;
        },
        [&] { return CopyItems(items, &copies); });
    fzgl::SetHeightfieldLoaderHook(nullptr);
}
BENCHMARK(BM_StageZeroTerrainPackageLoad)->Unit(benchmark::kMillisecond);

} // namespace
