// Instance transforms and occluders. BM_InstanceTransforms fills 10,000 instance records
// through the fill callback into a mapped stream beside a memcpy of the same 48-byte
// records into plain memory (ratio = memcpy time / our time, goal >= 0.5); the streams
// are compared first, so both write everything. Our side: the owner's entry linked and
// laid out and every record written through the callback into the mapped stream. BM_OccluderBuild builds a set of 256
// quads for a moving camera; BM_OccluderSpheres asks 10,000 sphere queries of one
// build; both are reported, with the cores and the load.
#include "bench/SideBySide.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Camera.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelInstanceContext.h"
#include "engine/model/Occluder.h"
#include "tools/fixtures/CofWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kBenchInstances = 10000;

// Holds both sides of the transform comparison: the context with its mapped stream, and plain
// arrays with the records the stream should end up with.
struct SInstanceBench {
    SInstanceBench() : device(64ull << 20) {
        const std::uint16_t indices[3] = {0, 1, 2};
        indexBuffer.stream = device.gfx->CreateIndexStream(indices, sizeof indices, 1, 0);
        model = fzgl::CModelData::CreateEmpty(nullptr);
        model->m_indexBufferCount = 1;
        model->m_indexBuffers = &indexBuffer;
        model->m_instanceStreamCount = 1;
        model->m_instanceStreams[0] = 31;
        // One record is 12 floats of 4 bytes, the same 48 bytes that the plain copy moves.
        model->m_instanceStrides[0] = 48;
        model->m_instanceCapacity = kBenchInstances;
        context = fzgl::CModelInstanceContext::Create(device.gfx, model, 1, 0, nullptr, 0);
        // Locked now with a single copy: the stream stays mapped, as for a context the
        // owner writes every frame, so the rows time the transforms, not the mapping.
        if (context) context->SetFillCallback(fzgl::FillInstanceTransform, true);
        worlds.resize(kBenchInstances);
        for (std::uint32_t i = 0; i < kBenchInstances; ++i) {
            const float a = 0.001f * static_cast<float>(i);
            // Each instance is turned a little further about the y axis and stands on a grid 100
            // wide. The division is on integers, so instance 1234 is at (34, 0, 12).
            worlds[i] = Matrix44{{{std::cos(a), 0, -std::sin(a), 0}, {0, 1, 0, 0}, {std::sin(a), 0, std::cos(a), 0},
                                  {float(i % 100), 0, float(i / 100), 1}}};
        }
        records.resize(kBenchInstances * 12);
        for (std::uint32_t i = 0; i < kBenchInstances; ++i) {
            for (int r = 0; r < 3; ++r) {
                // Swaps rows and columns and drops the constant fourth column (0, 0, 0, 1). The
                // translation ends up last in each row: floats 3, 7 and 11 of record 1234 are 34,
                // 0 and 12.
                for (int c = 0; c < 4; ++c) records[12 * i + 4 * r + c] = worlds[i].m[c][r];
            }
        }
        plain.resize(records.size());
    }
    ~SInstanceBench() {
        // The callback is cleared while the context still exists, and the context goes before the
        // model it was created for. The model in turn goes before the index buffer member it
        // points to.
        if (context) context->SetFillCallback(nullptr, false);
        if (context) context->Release();
        fzgl::ReleaseRefLocked(model);
    }
    // One owner with all instances in section 0, filled as the owners do.
    bool Ours(bool verify = false) {
        if (!context->m_mapped[0]) return false;
        // The model's capacity is exactly one set of instances, so every run has to start over at
        // the beginning of the stream.
        context->m_counter = 0;
        fzgl::S_INSTANCE_SECTION_ENTRY entry{};
        entry.first[0] = fzgl::S_INSTANCE_SECTION_ENTRY::kNotLaidOut;
        entry.remaining[0] = kBenchInstances;
        entry.total = kBenchInstances;
        // The entry lives on the stack and is linked into the context, so it must be removed
        // before returning. That is why the loop below ends through a flag and not through a
        // return.
        context->AddEntry(1, &entry);
        bool complete = context->LayoutSections(&entry);
        for (std::uint32_t i = 0; i < kBenchInstances && complete; ++i) {
            --entry.remaining[0];
            --entry.total;
            // The counts are lowered before the call and the worlds are taken from the back. The
            // first call has 9999 remaining and passes world 9999, the last has 0 and passes world
            // 0, so each record lands at its own index.
            fzgl::S_INSTANCE_FILL_ARGS args{0, 0, &entry, &worlds[kBenchInstances - 1 - i]};
            const bool done = fzgl::FillInstanceTransform(nullptr, &args);
            // The callback must report completion on the last instance and on no earlier one.
            if (done != (i + 1 == kBenchInstances)) complete = false;
        }
        // Copied out while the entry is still linked, and only for the check, so timed runs do not
        // pay for it.
        if (complete && verify) std::memcpy(check.data(), context->m_mapped[0], check.size() * 4);
        context->RemoveEntry(1);
        return complete;
    }
    bool Plain() {
        std::memcpy(plain.data(), records.data(), records.size() * 4);
        return plain[5] == records[5];
    }

    fixtures::NullGraphics device;
    fzgl::S_MODEL_INDEX_BUFFER indexBuffer{0, nullptr};
    fzgl::CModelData* model = nullptr;
    fzgl::CModelInstanceContext* context = nullptr;
    std::vector<Matrix44> worlds;
    std::vector<float> records, plain;
    std::vector<float> check = std::vector<float>(kBenchInstances * 12);
};

void BM_InstanceTransforms(benchmark::State& state) {
    SInstanceBench bench;
    // The order counts: the context is tested before Ours uses it, and both sides have run once
    // before their bytes are compared. The match has to be exact to the bit.
    if (!bench.context || !bench.Ours(true) || !bench.Plain() ||
        std::memcmp(bench.check.data(), bench.records.data(), bench.records.size() * 4) != 0) {
        state.SkipWithError("the two sides disagree");
        return;
    }
    benchside::PairTimes times;
    auto ours = [&] { return bench.Ours(); };
    auto plain = [&] { return bench.Plain(); };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, ours, plain)) break;
    }
    benchside::ReportPair(state, times, "memcpy", kBenchInstances);
}
BENCHMARK(BM_InstanceTransforms)->Unit(benchmark::kMicrosecond);

// The heap works inside the memory vector, and the set is created from that heap. The destructor
// body releases the set before either member is destroyed.
struct SOccluderBench {
    SOccluderBench() : memory(4u << 20) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        set = fzgl::COccluder::Create(256, &heap);
        // A fixed seed gives the same quads and spheres in each benchmark and each run.
        std::mt19937 rng(256);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        fixtures::CofFile file;
        for (int q = 0; q < 256; ++q) {
            // The quads are upright, 4 high and 2 to 10 wide, with x from -60 to 60 and z from -70
            // to 50.
            const float x = unit(rng) * 60, z = -10 + unit(rng) * 60, w = 1 + std::fabs(unit(rng)) * 4;
            const float a[3] = {x - w, 4, z}, b[3] = {x - w, 0, z}, c[3] = {x + w, 0, z}, d[3] = {x + w, 4, z};
            file.quads.push_back(fixtures::MakeCofQuad(a, b, c, d));
        }
        const fixtures::Bytes bytes = fixtures::WriteCof(file);
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        // Stays false when the set could not be created, so a true value also tells the benchmarks
        // that set is not null.
        loaded = set && set->Load(&stream) >= 0;
        for (int s = 0; s < 10000; ++s) {
            // The values in braces are evaluated from left to right, so the random sequence maps
            // to the same coordinates each time. As function arguments their order would be open.
            spheres.push_back(fzgl::S_SPHERE{{unit(rng) * 60, 1 + unit(rng), -10 + unit(rng) * 60, 1}, 0.5f});
        }
    }
    ~SOccluderBench() {
        if (set) set->Release();
    }
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
    fzgl::COccluder* set = nullptr;
    bool loaded = false;
    std::vector<fzgl::S_SPHERE> spheres;
};

void BM_OccluderBuild(benchmark::State& state) {
    SOccluderBench bench;
    if (!bench.loaded) {
        state.SkipWithError("the occluders did not load");
        return;
    }
    fzgl::CCamera camera;
    float t = 0;
    std::uint64_t active = 0;
    for (auto _ : state) {
        t += 0.01f;
        // The camera swings between x = -5 and 5, one full swing in about 628 iterations, so the
        // builds see changing views. Setting the camera is part of the measured time.
        camera.Set({std::sin(t) * 5, 2, 40, 1}, {0, 1, 0, 1}, {0, 1, 0, 0}, 0, 1.0f, 0.5f, 200, 1.5f, 0);
        bench.set->Build(camera);
        active += bench.set->m_activeCount;
    }
    state.counters["active_per_build"] = static_cast<double>(active) / static_cast<double>(state.iterations());
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_OccluderBuild)->Unit(benchmark::kMicrosecond);

void BM_OccluderSpheres(benchmark::State& state) {
    SOccluderBench bench;
    fzgl::CCamera camera;
    camera.Set({0, 2, 40, 1}, {0, 1, 0, 1}, {0, 1, 0, 0}, 0, 1.0f, 0.5f, 200, 1.5f, 0);
    // Built once before the loop, so only the queries are timed. The loaded test comes first and
    // keeps Build from being called on a null set.
    if (!bench.loaded || !bench.set->Build(camera)) {
        state.SkipWithError("the occluders did not build");
        return;
    }
    std::uint64_t hidden = 0;
    for (auto _ : state) {
        // Summing the answers gives the share below and keeps the calls from being optimised away.
        for (const fzgl::S_SPHERE& s : bench.spheres) hidden += bench.set->IsSphereOccluded(s) ? 1 : 0;
    }
    state.counters["occluded_share"] =
        static_cast<double>(hidden) / (static_cast<double>(state.iterations()) * bench.spheres.size());
    benchside::AddMachineCounters(state);
}
// One iteration is all 10,000 queries, so a row of 500 us means 50 ns a query.
BENCHMARK(BM_OccluderSpheres)->Unit(benchmark::kMicrosecond);

} // namespace
