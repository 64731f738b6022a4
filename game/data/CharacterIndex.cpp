/*
 * Both directions read one table whose position is the character index: family 11 gives 1 and
 * index 12 gives 43. The unsigned parameters make negative values fail too.
 */
#include "game/data/CharacterIndex.h"

namespace {

// Family id of each character index 0..12.
constexpr std::int32_t kFamilyOfCharacter[13] = {0, 11, 12, 13, 2, 3, 7, 8, 9, 5, 6, 4, 43};

} // namespace

std::int32_t FamilyIdToCharacterIndex(std::uint32_t familyId) {
    for (std::int32_t i = 0; i < 13; ++i)
        if (static_cast<std::uint32_t>(kFamilyOfCharacter[i]) == familyId) return i;
    return -1;
}

std::int32_t CharacterIndexToFamilyId(std::uint32_t characterIndex) {
    return characterIndex < 13 ? kFamilyOfCharacter[characterIndex] : -1;
}
