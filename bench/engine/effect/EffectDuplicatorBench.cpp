// One effect drawn at 1,000 places a frame, into a real display list on both sides and
// recorded: through a duplicator (cull the places, then the object's containers register
// its live sprites once per visible place with a camera placed there, each registration a
// proxy carrying its place), beside its natural peer, 1,000 clones of the object, each
// with the same live sprites at its place, culled and registered one by one as the
// effect channel registers an object (one registration scope an object). Each side's
// frame is the list's begin, the registrations, the recording and the draw. Neither side
// allocates in the timed loop.
#include "bench/SideBySide.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/draw/EffectDuplicator.h"
#include "engine/effect/draw/EffectEngine.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/ForceField.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "engine/math/MathMatrix.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/EffectEmitterWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t kInstances = 1000;
constexpr std::uint32_t kSprites = 64;       // at most live in the object
constexpr std::uint32_t kEntriesASprite = 2; // the sprites blend two atlas frames
constexpr int kWarmUpSteps = 30;

fzgl::S_CAMERA BenchView() {
    fzgl::CCamera c;
    c.Set(Vector4{0, 0, 0, 1}, Vector4{0, 0, -1, 1}, Vector4{0, 1, 0, 0}, 0.0f, 1.0f, 0.5f, 200.0f, 1.5f, 0);
    c.Update(true, true);
    return c;
}

struct SCountingEngine final : fzgl::IEffectEngine {
    void Register(void*, float) override { ++count; }
    std::uint32_t count = 0;
};

struct SDuplicatorBench {
    SDuplicatorBench() : memory(512u << 20) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        fzgl::InstallParticleElementFamily();
        fzgl::InstallParticleEmitterFamilies();
        fzgl::InstallForceFieldFamily();
        fzgl::SeedEffectRandom(7);
        // A sphere emitting 120 sprites a second: about 60 live after half a second.
        const fixtures::Bytes bytes = fixtures::SphereOfSpritesEffect(0.8f, 120.0f, 0.1f, {255, 255, 255, 255});
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        data = fzgl::CEffectData::CreateEffectData(&stream, &heap);
        if (!data) return;
        object = fzgl::CEffectObject::CreateFromData(data, &heap, nullptr);
        duplicator = fzgl::CEffectDuplicator::CreateForCounts(&heap, 1, kInstances, kSprites * kInstances);
        list = fzgl::CDX11EffectDisplayList::Create(rig.gfx, 256, kEntries, 4 * kEntries, 2, &heap, nullptr);
        if (!object || !duplicator || !list) return;
        object->StartEmitters();
        for (int step = 0; step < kWarmUpSteps; ++step) object->Container(0).Step(1.0f / 60.0f);
        entry = duplicator->AddEntry(object, kInstances, 1.0f);
        // A grid of places in front of the camera, fully opaque.
        for (std::uint32_t i = 0; i < kInstances; ++i) {
            Matrix44 m;
            Matrix44Identity(&m);
            m.m[1][3] = std::ldexp(1.0f, -112);
            m.m[3][0] = static_cast<float>(i % 40) - 20.0f;
            m.m[3][1] = static_cast<float>(i / 40) - 12.5f;
            m.m[3][2] = -40.0f;
            *fzgl::CEffectDuplicatorBase::GetInstanceMatrix(entry, i) = m;
            // The clone is placed first, as the game places an effect, so its sprites are
            // born where it stands.
            fzgl::CEffectObject* clone = fzgl::CEffectObject::CreateFromData(data, &heap, nullptr);
            if (!clone) return;
            clone->SetWorldMatrix(m);
            clone->StartEmitters();
            for (int step = 0; step < kWarmUpSteps; ++step) clone->Container(0).Step(1.0f / 60.0f);
            clones.push_back(clone);
        }
        entry->count = kInstances;
        camera.SetFromCamera(&view);
        // What one place registers: the live sprites of the clone standing there, all in
        // view (the object itself stands at the camera).
        SCountingEngine counting;
        for (std::uint32_t c = 0; c < clones[0]->GetContainerCount(); ++c) clones[0]->Container(c).Cull(&counting, &camera);
        spritesAPlace = counting.count;
        fzgl::InitEffectPrimitiveRecorder(&recorder);
    }
    ~SDuplicatorBench() {
        for (fzgl::CEffectObject* c : clones) fzgl::ReleaseEffectRef(c);
        if (list) fzgl::ReleaseRefLocked(list);
        if (duplicator) duplicator->Destroy();
        if (object) fzgl::ReleaseEffectRef(object);
        if (data) data->Destroy();
    }
    bool Ready() const { return entry && list && clones.size() == kInstances && spritesAPlace > 0; }

    // The frame recorded every sprite at every place.
    bool Recorded() const {
        const fzgl::S_EFFECT_DRAW_LIST& out = list->CurrentFrame().list;
        return out.totalCount == kEntriesASprite * spritesAPlace * kInstances && out.verticesRefused == 0 &&
               out.entriesRefused == 0;
    }

    static constexpr std::uint32_t kEntries = kSprites * kEntriesASprite * kInstances;
    fixtures::NullGraphics rig{64ull << 20};
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
    fzgl::CEffectData* data = nullptr;
    fzgl::CEffectObject* object = nullptr;
    fzgl::CEffectDuplicator* duplicator = nullptr;
    fzgl::S_EFFECT_DUPLICATOR_ENTRY* entry = nullptr;
    fzgl::CDX11EffectDisplayList* list = nullptr;
    std::vector<fzgl::CEffectObject*> clones;
    std::uint32_t spritesAPlace = 0;
    fzgl::S_CAMERA view = BenchView();
    fzgl::CEffectCamera camera;
    fzgl::EffectPrimitiveRecorder recorder;
};

void BM_DuplicatorThousandPlaces(benchmark::State& state) {
    SDuplicatorBench bench;
    if (!bench.Ready()) {
        state.SkipWithError("the effect, its clones, its duplicator or the display list was not made");
        return;
    }
    const std::uint32_t blocks = bench.heap.CountUsedBlocks();
    const auto frame = [&](auto registrations) {
        if (!bench.list->BeginFrame(1, &bench.view, nullptr, nullptr)) return false;
        registrations();
        const bool all = bench.list->m_usedEntries == bench.spritesAPlace * kInstances;
        bench.list->EndFrame(&bench.recorder);
        const bool recorded = bench.Recorded();
        bench.list->Draw();
        return all && recorded && bench.heap.CountUsedBlocks() == blocks;
    };
    benchside::RunPair(
        state, "clones", kInstances,
        [&] {
            return frame([&] { bench.duplicator->Draw(bench.list, &bench.camera); }) &&
                   bench.duplicator->GetVisibleCount() == kInstances;
        },
        [&] {
            return frame([&] {
                for (fzgl::CEffectObject* clone : bench.clones) {
                    const fzgl::CDX11EffectDisplayList::CRegistrationScope scope(*bench.list);
                    for (std::uint32_t c = 0; c < clone->GetContainerCount(); ++c)
                        clone->Container(c).Cull(bench.list->Engine(), &bench.camera);
                }
            });
        });
}
BENCHMARK(BM_DuplicatorThousandPlaces);

} // namespace
