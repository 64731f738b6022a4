// Untrusted bytes as one Verlet-cloth section of the character's model: the header's
// 100 bytes, then its arrays in file order (rest positions, neighbours, bindings,
// collision groups), each sized by the header's counts. The model is read and its cloth
// set stepped as for the spring cloth: a damaged section is a null entry, never a
// crash, and nothing stays allocated.
#include "fuzz/FuzzTarget.h"
#include "fuzz/engine/cloth/ClothFuzzRig.h"
#include "tools/fixtures/ClothSheetWriter.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzClothSectionInput<4>(
        data, size,
        [](const std::uint32_t* w, std::vector<std::uint64_t>* bytes) {
            if (w[1] > kMaxClothFuzzParticles || w[2] > kMaxClothFuzzParticles || w[3] > 64) return false;
            *bytes = {16ull * w[1], 24ull * w[1], 48ull * w[2], 4ull * w[3]};
            return true;
        },
        [](fixtures::G1mModel& model, const fixtures::G1mObject& section) {
            model.nunv = fixtures::ClothContainer({section});
        });
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::ClothSheet flag = datagen::CharacterCape();
    flag.columns = 5;
    flag.collisionGroups.clear();
    fzgl::S_VERLET_CLOTH_SETTINGS loose = fixtures::VerletSheetSettings();
    loose.azimuthStrength = loose.polarStrength = 0.0f;
    loose.pinFirstLinks = 0;
    for (const auto& [sheet, settings] : {std::pair{datagen::CharacterCape(), fixtures::VerletSheetSettings()},
                                          std::pair{flag, loose}}) {
        const fixtures::G1mObject object = fixtures::VerletSheetObject(sheet, settings);
        seeds.push_back(ClothFuzzSeed(object, 100));
    }
}
