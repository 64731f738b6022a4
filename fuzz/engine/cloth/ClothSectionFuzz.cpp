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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzClothSectionInput<6>(
        data, size,
        [](const std::uint32_t* w, std::vector<std::uint64_t>* bytes) {
            const std::uint64_t chains = std::uint64_t{w[3]} + w[4];
            if (w[1] > kMaxClothFuzzParticles || w[2] > kMaxClothFuzzParticles || chains > kMaxClothFuzzParticles ||
                w[5] > 64)
                return false;
            *bytes = {16ull * w[1], 24ull * w[1], 48ull * w[2], 4ull * chains, 4ull * w[5]};
            return true;
        },
        [](fixtures::G1mModel& model, const fixtures::G1mObject& section) {
            model.nuno = fixtures::ClothContainer({section});
        });
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::ClothSheet skirt = datagen::CharacterSash();
    skirt.ring = true;
    skirt.columns = 12;
    for (const fixtures::ClothSheet& sheet : {datagen::CharacterSash(), skirt}) {
        const fixtures::G1mObject object = fixtures::ClothSheetObject(sheet);
        seeds.push_back(ClothFuzzSeed(object, 100));
    }
}
