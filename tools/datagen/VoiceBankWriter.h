#pragma once
// The character voice banks of the default archive: one bank for every family member
// and monster of the generated tables, with the short cries a unit gives as it
// attacks, is hurt and falls, in both voice sets (the first half of each bank: its
// indexes 0..127).
#include <cstdint>

namespace datagen {

class EntrySink;

// The banks written: the family members' ids, then the monsters' at 100 + id (the
// families and monsters of tables/families.txt and tables/monsters.txt).
inline constexpr std::uint32_t kVoiceBanks[] = {0, 1, 11, 39, 41, 46, 100, 101, 102};
// The file of a bank's first half in voice set 1 and in voice set 0.
inline constexpr std::uint32_t kVoiceSet1FirstId = 6037;
inline constexpr std::uint32_t kVoiceSet0FirstId = 6387;
// Indexes 0..7: the attack cries 0..3, the hurt and effort cries 4..6, the fall 7.
inline constexpr std::uint32_t kVoiceCries = 8;

bool WriteVoiceBanks(EntrySink& sink);

} // namespace datagen
