#pragma once
// What the cloth fuzz targets share: one null graphics device and heap for every input,
// and a cloth-container object built from untrusted bytes (its header, then its arrays
// in file order, each as long as the header's counts say; bytes past the input read as
// zeros).
#include "engine/cloth/ClothObjectSet.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/ClothChannel.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "tools/datagen/CharacterModel.h"
#include "tools/fixtures/G1mWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

struct SClothFuzzRig {
    SClothFuzzRig() : device(64ull << 20), memory(32u << 20) { heap.Initialize(memory.data(), memory.size(), 4, 4, 20); }
    fixtures::NullGraphics device;
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
};

inline SClothFuzzRig& ClothFuzzRig() {
    static SClothFuzzRig rig;
    return rig;
}

inline void ClothFuzzObject(const std::uint8_t* data, std::size_t size, std::uint32_t type, std::size_t headerBytes,
                            std::initializer_list<std::uint64_t> arrayBytes, fixtures::G1mObject* object) {
    object->type = type;
    object->headerWords.assign(headerBytes / 4, 0);
    std::memcpy(object->headerWords.data(), data, size < headerBytes ? size : headerBytes);
    std::size_t at = headerBytes;
    object->arrays.clear();
    for (std::uint64_t n : arrayBytes) {
        fixtures::Bytes array(n, 0);
        for (std::uint64_t i = 0; i < n && at < size; ++i) array[i] = data[at++];
        object->arrays.push_back(array);
    }
}

// A seed from a built object: its header's first `headerBytes`, then its arrays in
// order (the layout ClothFuzzObject reads back).
inline std::vector<std::uint8_t> ClothFuzzSeed(const fixtures::G1mObject& object, std::size_t headerBytes) {
    std::vector<std::uint8_t> input(headerBytes);
    std::memcpy(input.data(), object.headerWords.data(), headerBytes);
    for (const fixtures::Bytes& array : object.arrays) input.insert(input.end(), array.begin(), array.end());
    return input;
}

// Reads the model, makes a cloth set over it (unmarked and marked) and steps it ten
// frames on a moving body, immediately and from snapshots, then releases everything.
inline void StepClothFuzzModel(SClothFuzzRig& rig, const fixtures::G1mModel& model) {
    const fixtures::Bytes file = fixtures::WriteG1m(model);
    fzgl::CByteArrayInputStream stream;
    stream.Attach(file.data(), 0, file.size());
    fzgl::CModelData* data3d = fzgl::CModelData::CreateModelData(&stream, rig.device.gfx, &rig.heap, nullptr);
    if (data3d == nullptr) return;
    Matrix44 joints[datagen::kCharacterJointCount];
    fzgl::CModelObject object;
    object.modelData = data3d;
    object.jointMatrices = joints;
    for (const bool marked : {false, true}) {
        fzgl::CClothObjectSet* set = fzgl::CClothObjectSet::Create(&object, &object, &rig.heap, 2, true, marked);
        fzgl::S_CLOTH_WORKER_ARENA arena;
        if (set != nullptr && fzgl::GrowClothWorkerArena(&arena, fzgl::kClothWorkerArenaBytes)) {
            for (int frame = 0; frame < 10; ++frame) {
                for (std::uint32_t j = 0; j < datagen::kCharacterJointCount; ++j) {
                    const auto b = datagen::CharacterBindTranslation(j);
                    joints[j] = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0},
                                          {b[0], b[1] + 2.0f * frame, b[2] + 5.0f * frame, 1}}};
                }
                if (frame % 2 == 0) {
                    set->Simulate(1.0f / 60.0f);
                } else {
                    set->WriteFrameSnapshots(object);
                    fzgl::SimulateClothOnWorker(set, 0, 1.0f / 30.0f, &arena);
                }
            }
            ::operator delete(arena.memory, std::align_val_t{16});
        }
        fzgl::CClothObjectSet::Destroy(set);
    }
    fzgl::ReleaseRefLocked(data3d);
}

// The sheet targets' input: a section's 100-byte header, then its arrays, whose byte
// sizes `arrays` works out from the header's first words (false: beyond the fuzz bound,
// the input is skipped). `place` puts the section into the character's model, which is
// then read and stepped as StepClothFuzzModel does.
constexpr std::uint32_t kMaxClothFuzzParticles = 4096;
constexpr std::size_t kClothFuzzHeaderBytes = 100;

template <std::size_t Words, class Arrays, class Place>
int FuzzClothSectionInput(const std::uint8_t* data, std::size_t size, Arrays arrays, Place place) {
    static_assert(Words * 4 <= kClothFuzzHeaderBytes);
    if (data == nullptr) return 0;
    std::uint8_t header[kClothFuzzHeaderBytes] = {};
    std::memcpy(header, data, size < sizeof header ? size : sizeof header);
    std::uint32_t w[Words];
    std::memcpy(w, header, sizeof w);
    std::vector<std::uint64_t> bytes;
    if (!arrays(w, &bytes)) return 0;
    fixtures::G1mObject section;
    section.type = 1;
    section.headerWords.assign(kClothFuzzHeaderBytes / 4, 0);
    std::memcpy(section.headerWords.data(), header, kClothFuzzHeaderBytes);
    std::size_t at = kClothFuzzHeaderBytes;
    for (std::uint64_t n : bytes) {
        fixtures::Bytes array(n, 0);
        for (std::uint64_t i = 0; i < n && at < size; ++i) array[i] = data[at++];
        section.arrays.push_back(std::move(array));
    }
    fixtures::G1mModel model = datagen::CharacterModel();
    place(model, section);
    StepClothFuzzModel(ClothFuzzRig(), model);
    return 0;
}
