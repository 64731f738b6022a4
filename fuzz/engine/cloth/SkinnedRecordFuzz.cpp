// Untrusted bytes as one skinned-cloth record of the character's model: the header's 192
// bytes, then its arrays in file order (rest positions, vertices, bones, collision groups,
// bindings, tags, tag data, ranges), each sized by the header's counts. The model is read
// and its cloth set stepped as for the other kinds: a damaged record is a null entry,
// never a crash, and nothing stays allocated.
#include "fuzz/FuzzTarget.h"
#include "fuzz/engine/cloth/ClothFuzzRig.h"
#include "tools/fixtures/ClothSheetWriter.h"

#include <cstring>
#include <vector>

namespace {
constexpr std::size_t kSkinnedHeaderBytes = 192;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr) return 0;
    std::uint32_t w[8] = {};
    std::memcpy(w, data, size < sizeof w ? size : sizeof w);
    // N, groups, bindings, tags, tag bytes, ranges.
    if (w[1] > kMaxClothFuzzParticles || w[3] > 64 || w[4] > kMaxClothFuzzParticles || w[5] > 64 ||
        w[6] > 16 * kMaxClothFuzzParticles || w[7] > 64) {
        return 0;
    }
    fixtures::G1mObject record;
    ClothFuzzObject(data, size, 1, kSkinnedHeaderBytes,
                    {16ull * w[1], 32ull * w[1], 4ull * w[1], 4ull * w[3], 48ull * w[4], 16ull * w[5], w[6], 8ull * w[7]},
                    &record);
    fixtures::G1mModel model = datagen::CharacterModel();
    model.nuns = fixtures::ClothContainer({record});
    StepClothFuzzModel(ClothFuzzRig(), model);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::SkinnedSheet plain = datagen::CharacterSkirt();
    plain.blendWeights.clear();
    plain.sheet.collisionGroups.clear();
    for (const fixtures::SkinnedSheet& skirt : {datagen::CharacterSkirt(), plain})
        seeds.push_back(ClothFuzzSeed(fixtures::SkinnedSheetObject(skirt), kSkinnedHeaderBytes));
}
