#pragma once
// The cloth benchmarks' device and heap: a null graphics device to load models on and
// a 64 MiB heap for the model data, the sets and their objects.
#include "bench/SideBySide.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "tools/datagen/CharacterModel.h"
#include "tools/fixtures/G1mWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

struct SClothBenchRig {
    SClothBenchRig() : device(64ull << 20), memory(64u << 20) { heap.Initialize(memory.data(), memory.size(), 4, 4, 20); }
    fixtures::NullGraphics device;
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
};

// One rig for every cloth benchmark of the run: the null device may exist only once in
// a process.
inline SClothBenchRig& ClothBenchRig() {
    static SClothBenchRig rig;
    return rig;
}

// The character's bind offsets and parents, read once: each skirt bone's offset is
// worked out from the whole generated skirt, too slow to ask for every joint of every
// pose inside the timed frames.
struct SClothBenchSkeleton {
    std::array<float, 3> bind[datagen::kCharacterJointCount];
    std::int32_t parent[datagen::kCharacterJointCount];
};
inline const SClothBenchSkeleton& ClothBenchSkeleton() {
    static const SClothBenchSkeleton skeleton = [] {
        SClothBenchSkeleton s{};
        for (std::uint32_t j = 0; j < datagen::kCharacterJointCount; ++j) {
            s.bind[j] = datagen::CharacterBindTranslation(j);
            s.parent[j] = datagen::CharacterParent(j);
        }
        return s;
    }();
    return skeleton;
}

// The benchmarks' body: the model loaded on the rig, its skeleton at the bind offsets
// under a root that walks 60 cm a second along z and sways 20 cm along x.
struct SClothBenchBody {
    fzgl::CModelData* data = nullptr;
    std::unique_ptr<Matrix44[]> joints = std::make_unique<Matrix44[]>(datagen::kCharacterJointCount);
    fzgl::CModelObject body;
    float t = 0.0f;

    bool Load(SClothBenchRig& rig, const fixtures::G1mModel& model) {
        const fixtures::Bytes file = fixtures::WriteG1m(model);
        fzgl::CByteArrayInputStream stream;
        stream.Attach(file.data(), 0, file.size());
        data = fzgl::CModelData::CreateModelData(&stream, rig.device.gfx, &rig.heap, nullptr);
        body.modelData = data;
        body.jointMatrices = joints.get();
        Pose();
        return data != nullptr;
    }
    void Pose() {
        const SClothBenchSkeleton& skeleton = ClothBenchSkeleton();
        for (std::uint32_t j = 0; j < datagen::kCharacterJointCount; ++j) {
            const auto& b = skeleton.bind[j];
            const std::int32_t p = skeleton.parent[j];
            const Matrix44 parent = p < 0 ? Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {20.0f * std::sin(t), 0, 60.0f * t, 1}}}
                                          : joints[p];
            joints[j] = parent;
            for (int c = 0; c < 3; ++c) joints[j].m[3][c] += b[c];
        }
    }
    ~SClothBenchBody() {
        if (data != nullptr) fzgl::ReleaseRefLocked(data);
    }
};

// The bench sheets' shapes as the plain loops see them: hip, thigh and shin spheres
// (centre, radius) and the legs' cylinders (two ends, radius).
inline const std::vector<float> kClothBenchSpheres = {0, -4, 0, 11, 0, -40, 0, 6, 0, -40, 0, 6, 0, -80, 0, 6};
inline const std::vector<float> kClothBenchCylinders = {10, -5, 0, 10, -47, 0, 7, -10, -5, 0, -10, -47, 0, 7,
                                                        10, -47, 0, 10, -90, 0, 6, -10, -47, 0, -10, -90, 0, 6};

// A benchmark's sheet: `model` walking on the rig, its set and the first object of
// `kind`, which must collide with 8 shapes, settled once. False (the state skipping
// with the reason) when any of it is missing.
template <class Kind>
struct SClothBenchSheet {
    static constexpr float kFrame = 1.0f / 60.0f;
    SClothBenchBody walker;
    fzgl::CClothObjectSet* set = nullptr;
    Kind* cloth = nullptr;

    bool Make(benchmark::State& state, const fixtures::G1mModel& model, std::uint32_t kind, const char* missing) {
        SClothBenchRig& rig = ClothBenchRig();
        if (!walker.Load(rig, model)) {
            state.SkipWithError("the bench model did not load");
            return false;
        }
        set = fzgl::CClothObjectSet::Create(&walker.body, &walker.body, &rig.heap, 0, false, false);
        cloth = set != nullptr ? static_cast<Kind*>(set->GetObject(kind, 0)) : nullptr;
        if (cloth == nullptr || cloth->GetCollisionCount() != 8) {
            state.SkipWithError(missing);
            return false;
        }
        set->Simulate(kFrame); // the settle
        return true;
    }
    // Ours for one frame: the walker moves on and the set steps; false once the last
    // particle is no longer finite.
    bool Step() {
        walker.t += kFrame;
        walker.Pose();
        set->Simulate(kFrame);
        return std::isfinite(cloth->GetPositions()[cloth->GetParticleCount() - 1].y);
    }
    // The pair's ratio, then both times per thousand particles of each item.
    void Report(benchmark::State& state, const benchside::PairTimes& times, double itemsPerFrame, const char* ours,
                const char* peer) const {
        const double thousands = cloth->GetParticleCount() / 1000.0;
        benchside::ReportPair(state, times, "soa_loop", thousands * itemsPerFrame);
        if (times.ours <= 0.0) return;
        const double items = static_cast<double>(state.iterations()) * thousands * itemsPerFrame;
        state.counters[ours] = times.ours * 1e6 / items;
        state.counters[peer] = times.peer * 1e6 / items;
    }
    ~SClothBenchSheet() { fzgl::CClothObjectSet::Destroy(set); }
};
