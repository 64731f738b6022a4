#pragma once
// The generated families' growth tables (levels 1..99 for families 0, 1 and 11), their
// magic trees (four groups of three tiers each, at the family's job row and weapon
// type) and the skill records those trees name.
#include "tools/fixtures/StoredRecords.h"

#include <cstdint>

namespace datagen {

// The growth table's nested container: one sub-file per family id 0..99, filled for
// the generated families.
fixtures::Bytes StoredFamilyGrowth();
// The stored skill-tree records of the generated families; count set to their number.
fixtures::Bytes StoredFamilySkillTrees(std::uint32_t* count);
// The stored skill records of those trees' spells; count set to their number.
fixtures::Bytes StoredFamilySkills(std::uint32_t* count);

} // namespace datagen
