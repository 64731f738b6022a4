// One play and stop of the thrown stone's effect through the play interface (a numbered
// instance, the operation routing, the engine effect built in a slot, stopped and let
// go), beside the same engine effect made and released directly in a slot, with no
// registry and no routing.
#include "bench/SideBySide.h"
#include "bench/game/effect/EffectBenchSystem.h"
#include "engine/core/MemoryHeap.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/draw/EffectSystem.h"
#include "game/effect/EffectPlayInterface.h"
#include "game/effect/EffectSystem.h"
#include "engine/graphics/TextureContext.h"
#include "tools/datagen/EffectFileWriter.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/NullGraphics.h"


namespace {

constexpr std::int32_t kStone = 1;

bool LoadStone(Effect::CEffectSystem& system) {
    std::vector<datagen::EffectSource> sources;
    std::string error;
    if (!datagen::ReadEffectSources(OVT_DATAGEN_SOURCES, sources, error)) return false;
    for (const datagen::EffectSource& s : sources) {
        if (s.id != kStone) continue;
        const fixtures::Bytes bytes = fixtures::WriteEffectData(s.desc);
        return system.SetEffectData(kStone, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    return false;
}

void BM_PlayAndStopThroughTheSystemVersusADirectBuild(benchmark::State& state) {
    if (!effectbench::EnsureSystemHeap()) {
        state.SkipWithError("no system heap");
        return;
    }
    fixtures::NullGraphics rig{64ull << 20};
    // The game's one system: the play interface reaches only that one.
    Effect::CreateEffectSystem();
    Effect::CEffectSystem* system = Effect::GetEffectSystem();
    if (system == nullptr || !LoadStone(*system)) {
        Effect::DestroyEffectSystem();
        state.SkipWithError("no effect system");
        return;
    }
    const Vector4 at{120, 0, -40, 1};
    Effect::CEffFixedSizeAllocator& slots = system->GetSlotAllocator();
    const auto ours = [&] {
        Effect::EffectHandle* cell = Effect::PlayEffectAt(kStone, at, 1.0f, 0);
        if (cell == nullptr) return false;
        const Effect::EffectHandle handle = *cell;
        Effect::StopEffect(handle, false);
        system->DestroyInstanceByHandle(handle);
        return slots.GetOpenSlots() == 0 && system->CountInstances() == 0;
    };
    const auto peer = [&] {
        if (!slots.OpenSlot()) return false;
        fzgl::CEffectObject* object = system->GetEngineSystem()->CreateEffectObject(system->GetEffectData(kStone),
                                                                                   system->GetTextureContext(), &slots);
        if (object == nullptr) return false;
        fzgl::ReleaseEffectRef(object);
        return slots.GetOpenSlots() == 0;
    };
    benchside::RunPair(state, "direct_build", 1, ours, peer);
    Effect::DestroyEffectSystem();
}
BENCHMARK(BM_PlayAndStopThroughTheSystemVersusADirectBuild);

} // namespace
