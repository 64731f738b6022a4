// One effect drawn at 1,000 places a frame: through a duplicator (cull the instances,
// then the object's containers register once per visible instance with a camera
// placed there), beside its natural peer, 1,000 clones of the object each culled and
// registered one by one. Neither side allocates in the timed loop.
#include "bench/SideBySide.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/draw/EffectDuplicator.h"
#include "engine/effect/draw/EffectEngine.h"
#include "engine/math/MathMatrix.h"
#include "tools/fixtures/EffectDataWriter.h"

#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t kInstances = 1000;

struct SCountingEngine final : fzgl::IEffectEngine {
    void Register(void*, float) override { ++count; }
    std::uint32_t count = 0;
};

struct SDuplicatorBench {
    SDuplicatorBench() : memory(64u << 20) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        fixtures::EffectDataDesc desc;
        desc.containers.push_back(fixtures::MakeEffectContainer(2));
        const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        data = fzgl::CEffectData::CreateEffectData(&stream, &heap);
        if (!data) return;
        object = fzgl::CEffectObject::CreateFromData(data, &heap, nullptr);
        duplicator = fzgl::CEffectDuplicator::CreateForCounts(&heap, 1, kInstances, 2 * kInstances);
        if (!object || !duplicator) return;
        entry = duplicator->AddEntry(object, kInstances, 1.0f);
        // A grid of places in front of the camera, fully opaque.
        for (std::uint32_t i = 0; i < kInstances; ++i) {
            Matrix44 m;
            Matrix44Identity(&m);
            m.m[1][3] = std::ldexp(1.0f, -112);
            m.m[3][0] = static_cast<float>(i % 40) * 0.02f - 0.4f;
            m.m[3][1] = static_cast<float>(i / 40) * 0.02f - 0.25f;
            m.m[3][2] = 0.5f;
            *fzgl::CEffectDuplicatorBase::GetInstanceMatrix(entry, i) = m;
            fzgl::CEffectObject* clone = fzgl::CEffectObject::CreateFromData(data, &heap, nullptr);
            if (!clone) return;
            clone->Container(0).m_localMatrix = m;
            clones.push_back(clone);
        }
        entry->count = kInstances;
        Matrix44Identity(&camera.m_depthViewProjection);
        Matrix44Identity(&camera.m_depthProjection);
    }
    ~SDuplicatorBench() {
        for (fzgl::CEffectObject* c : clones) fzgl::ReleaseEffectRef(c);
        if (duplicator) duplicator->Destroy();
        if (object) fzgl::ReleaseEffectRef(object);
        if (data) data->Destroy();
    }
    bool Ready() const { return entry && clones.size() == kInstances; }

    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
    fzgl::CEffectData* data = nullptr;
    fzgl::CEffectObject* object = nullptr;
    fzgl::CEffectDuplicator* duplicator = nullptr;
    fzgl::S_EFFECT_DUPLICATOR_ENTRY* entry = nullptr;
    std::vector<fzgl::CEffectObject*> clones;
    fzgl::CEffectCamera camera;
    SCountingEngine engine;
};

void BM_DuplicatorThousandPlaces(benchmark::State& state) {
    SDuplicatorBench bench;
    if (!bench.Ready()) {
        state.SkipWithError("the effect or its duplicator was not made");
        return;
    }
    const std::uint32_t blocks = bench.heap.CountUsedBlocks();
    benchside::RunPair(
        state, "clones", kInstances,
        [&] {
            bench.duplicator->Draw(nullptr, &bench.camera);
            return bench.duplicator->GetVisibleCount() == kInstances && bench.heap.CountUsedBlocks() == blocks;
        },
        [&] {
            for (fzgl::CEffectObject* clone : bench.clones)
                for (std::uint32_t c = 0; c < clone->GetContainerCount(); ++c)
                    clone->Container(c).CullChildren(&bench.engine, &bench.camera);
            return bench.heap.CountUsedBlocks() == blocks;
        });
}
BENCHMARK(BM_DuplicatorThousandPlaces);

} // namespace
