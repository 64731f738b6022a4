/*
 * Maps location numbers to scenario-picture slots, and loads or releases the 37 name textures
 * through that one mapping, so both act on the same slots.
 */
#include "game/ui/flow/LocationNameTextures.h"

#include "game/ui/PictureLibrary.h"

namespace {

constexpr std::int32_t kNamedLocations = 37;

void LocationNameSlots(std::int32_t out[kNamedLocations]) {
    for (std::int32_t l = 0; l < kNamedLocations; ++l) out[l] = GetLocationNameTextureSlot(l);
}

} // namespace

std::int32_t GetLocationNameTextureSlot(std::int32_t location) {
    if (location >= 0 && location <= 12) return location;
    // Location 13 gives slot 300 and location 36 gives 323, well clear of slots 0..12.
    if (location >= 13 && location <= 36) return location + 287;
    return -1;
}

std::uint32_t LoadLocationNameTextures() {
    std::int32_t slots[kNamedLocations];
    LocationNameSlots(slots);
    return LoadScenarioPictures(slots, kNamedLocations);
}

void ReleaseLocationNameTextures() {
    std::int32_t slots[kNamedLocations];
    LocationNameSlots(slots);
    for (std::int32_t slot : slots) ReleaseScenarioPicture(slot);
}
