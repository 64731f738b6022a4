// Untrusted bytes as one hair-chain record of the character's model: the header's 80
// bytes, then its joint entries and collision-group words, sized by the header's counts
// (bytes past the input read as zeros). The model is read, a cloth set made over it,
// a Verlet chain made from the same record by its creator, and both stepped ten frames
// on a moving body, immediately and from snapshots: a damaged record is a null entry,
// never a crash, and nothing stays allocated.
#include "engine/cloth/ClothObjectSet.h"
#include "engine/cloth/PonytailObject.h"
#include "engine/cloth/VerletPonytailObject.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/ClothChannel.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/ModelRecords.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/engine/cloth/ClothFuzzRig.h"
#include "tools/datagen/CharacterModel.h"
#include "tools/fixtures/ClothSheetWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

bool ChainFromBytes(const std::uint8_t* data, std::size_t size, fixtures::G1mObject* object) {
    std::uint8_t header[80] = {};
    std::memcpy(header, data, size < 80 ? size : 80);
    std::uint32_t w[4];
    std::memcpy(w, header, sizeof w);
    if (w[2] > 512 || w[3] > 64) return false;
    ClothFuzzObject(data, size, 2, 80, {32ull * w[2], 4ull * w[3]}, object);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SClothFuzzRig& rig = ClothFuzzRig();
    fixtures::G1mObject record;
    if (data == nullptr || !ChainFromBytes(data, size, &record)) return 0;
    fixtures::G1mModel model = datagen::CharacterModel();
    model.nuno = fixtures::ClothContainer({record});
    const fixtures::Bytes file = fixtures::WriteG1m(model);
    fzgl::CByteArrayInputStream stream;
    stream.Attach(file.data(), 0, file.size());
    fzgl::CModelData* data3d = fzgl::CModelData::CreateModelData(&stream, rig.device.gfx, &rig.heap, nullptr);
    if (data3d == nullptr) return 0;
    Matrix44 joints[datagen::kCharacterJointCount];
    fzgl::CModelObject object;
    object.modelData = data3d;
    object.jointMatrices = joints;
    fzgl::CClothObjectSet* set = fzgl::CClothObjectSet::Create(&object, &object, &rig.heap, 2, true, true);
    fzgl::CVerletPonytailObject* verlet = nullptr;
    if (set != nullptr && data3d->m_nuno2 != nullptr) {
        const auto* param = reinterpret_cast<const fzgl::S_PONYTAIL_PARAM*>(data3d->m_nuno2->Records<fzgl::S_MODEL_NUNO2>());
        verlet = fzgl::CVerletPonytailObject::Create(set, param, data3d, &object, nullptr, 0, false);
    }
    fzgl::S_CLOTH_WORKER_ARENA arena;
    if (set != nullptr && fzgl::GrowClothWorkerArena(&arena, fzgl::kClothWorkerArenaBytes)) {
        for (int frame = 0; frame < 10; ++frame) {
            for (std::uint32_t j = 0; j < datagen::kCharacterJointCount; ++j) {
                const auto b = datagen::CharacterBindTranslation(j);
                const float turn = 0.3f * static_cast<float>(frame);
                const float c = std::cos(turn), s = std::sin(turn);
                joints[j] = Matrix44{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0},
                                      {b[0], b[1] + 2.0f * frame, b[2] + (frame == 7 ? 500.0f : 5.0f * frame), 1}}};
            }
            if (frame % 2 == 0) {
                set->Simulate(1.0f / 60.0f);
            } else {
                set->WriteFrameSnapshots(object);
                fzgl::SimulateClothOnWorker(set, 0, 1.0f / 30.0f, &arena);
            }
            if (verlet != nullptr) {
                verlet->Update(frame == 3 ? 0.0f : 1.0f / 45.0f, nullptr);
                verlet->WriteJointsToModel(nullptr);
            }
        }
        ::operator delete(arena.memory, std::align_val_t{16});
    }
    if (verlet != nullptr) fzgl::ReleaseRefLocked(verlet);
    fzgl::CClothObjectSet::Destroy(set);
    fzgl::ReleaseRefLocked(data3d);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    for (const fixtures::ClothChain& chain : {datagen::CharacterBraid(), datagen::CharacterRibbon()}) {
        const fixtures::G1mObject object = fixtures::ClothChainObject(chain);
        OvtFuzzInput input(80);
        std::memcpy(input.data(), object.headerWords.data(), 80);
        for (const fixtures::Bytes& array : object.arrays) input.insert(input.end(), array.begin(), array.end());
        seeds.push_back(input);
    }
}
