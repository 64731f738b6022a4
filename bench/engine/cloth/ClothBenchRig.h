#pragma once
// The cloth benchmarks' device and heap: a null graphics device to load models on and
// a 64 MiB heap for the model data, the sets and their objects.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "tools/datagen/CharacterModel.h"
#include "tools/fixtures/G1mWriter.h"
#include "tools/fixtures/NullGraphics.h"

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
        for (std::uint32_t j = 0; j < datagen::kCharacterJointCount; ++j) {
            const auto b = datagen::CharacterBindTranslation(j);
            const std::int32_t p = datagen::CharacterParent(j);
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
