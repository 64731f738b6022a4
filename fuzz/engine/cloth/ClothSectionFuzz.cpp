// Untrusted bytes as one spring-cloth section of the character's model: the header's
// 100 bytes, then its arrays in file order, each sized by the header's counts (bytes
// past the input read as zeros). The model is read, a cloth set made over it and
// stepped ten frames on a moving body, immediately and from snapshots, and everything
// released: a damaged section is a null entry, never a crash, and nothing stays
// allocated.
#include "engine/cloth/ClothObjectSet.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/ClothChannel.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/engine/cloth/ClothFuzzRig.h"
#include "tools/datagen/CharacterModel.h"
#include "tools/fixtures/ClothSheetWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kMaxFuzzParticles = 4096;

// The section object of the input, or false when its counts are beyond the fuzz bound.
bool SectionFromBytes(const std::uint8_t* data, std::size_t size, fixtures::G1mObject* object) {
    std::uint8_t header[100] = {};
    std::memcpy(header, data, size < 100 ? size : 100);
    std::uint32_t w[6];
    std::memcpy(w, header, sizeof w);
    if (w[1] > kMaxFuzzParticles || w[2] > kMaxFuzzParticles || w[3] + std::uint64_t{w[4]} > kMaxFuzzParticles ||
        w[5] > 64) {
        return false;
    }
    ClothFuzzObject(data, size, 1, 100,
                    {16ull * w[1], 24ull * w[1], 48ull * w[2], 4ull * (w[3] + std::uint64_t{w[4]}), 4ull * w[5]}, object);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SClothFuzzRig& rig = ClothFuzzRig();
    fixtures::G1mObject section;
    if (data == nullptr || !SectionFromBytes(data, size, &section)) return 0;
    fixtures::G1mModel model = datagen::CharacterModel();
    model.nuno = fixtures::ClothContainer({section});
    const fixtures::Bytes file = fixtures::WriteG1m(model);
    fzgl::CByteArrayInputStream stream;
    stream.Attach(file.data(), 0, file.size());
    fzgl::CModelData* data3d = fzgl::CModelData::CreateModelData(&stream, rig.device.gfx, &rig.heap, nullptr);
    if (data3d == nullptr) return 0;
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
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::ClothSheet skirt = datagen::CharacterSash();
    skirt.ring = true;
    skirt.columns = 12;
    for (const fixtures::ClothSheet& sheet : {datagen::CharacterSash(), skirt}) {
        const fixtures::G1mObject object = fixtures::ClothSheetObject(sheet);
        OvtFuzzInput input(100);
        std::memcpy(input.data(), object.headerWords.data(), 100);
        for (const fixtures::Bytes& array : object.arrays) input.insert(input.end(), array.begin(), array.end());
        seeds.push_back(input);
    }
}
