#pragma once
// The save data's character-record index of a family id and back: 13 playable
// families, -1 for every other id or index.
#include <cstdint>

std::int32_t FamilyIdToCharacterIndex(std::uint32_t familyId);
std::int32_t CharacterIndexToFamilyId(std::uint32_t characterIndex);
