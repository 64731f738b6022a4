/*
 * Builds the fur accessories from library records, in memory the caller supplies, and registers
 * their creators.
 */
#include "engine/shader/FurAccessories.h"

namespace fzgl {

CShaderAccessory* CFurDirectionMapAccessoryCreator::Construct(void* memory, const std::uint8_t* record) {
    std::uint32_t type = 0, drawBase = 0;
    if (!memory || !AccessoryKey(record, "Type", &type) || !AccessoryKey(record, "DrawBase", &drawBase)) return nullptr;
    // "DrawBase" is fetched unsigned but tested as signed, so 0xFFFFFFFF counts as -1 and gives no
    // base draw pass.
    return new (memory) CFurDirectionMapAccessory(type == 2, static_cast<std::int32_t>(drawBase) > 0);
}

CShaderAccessory* CFurEnableBlendColorAccessoryCreator::Construct(void* memory, const std::uint8_t*) {
    return memory ? new (memory) CFurEnableBlendColorAccessory() : nullptr;
}

void RegisterFurDirectionMapCreator() { RegisterCreatorOnce<CFurDirectionMapAccessoryCreator>(); }
void RegisterFurEnableBlendColorCreator() { RegisterCreatorOnce<CFurEnableBlendColorAccessoryCreator>(); }

} // namespace fzgl
