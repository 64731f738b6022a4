/*
 * Fills the option bytes with their new-game values, passes them through the archive and keeps two
 * key-map bytes in step with the button assignment.
 */
#include "game/data/GameOptions.h"

#include "game/data/Archive.h"
#include "game/data/TextLanguage.h"

namespace {

constexpr std::uint8_t kOptionDefaultsHead[35] = {
    31, 17, 16, 31, 10, 31, 11, 31, 12, 9, 15, 4, 1, 3, 2, 0, // key map
    0,  0,  0,  0,  0,  0,  1,  2,  1, 0, 0,                  // 16..26
    8,  8,  8,  8,                                            // volumes
    0,  0,  1,  0,                                            // 31..34
};

} // namespace

void CGameOptions::SetDefaults() {
    // Bytes 35 to 183 have no table entry and start at 0.
    for (std::uint32_t i = 0; i < kStoredSize; ++i) bytes[i] = i < sizeof kOptionDefaultsHead ? kOptionDefaultsHead[i] : 0;
    SetButtonAssignment(0);
    const std::uint32_t language = GetLoadTextLanguage();
    bytes[kVoiceSetByte] = language == 4 || language == 6 ? 1 : 0;
}

void CGameOptions::Serialize(CArchive& ar) { ::Serialize(ar, bytes); }

void CGameOptions::SetButtonAssignment(std::uint8_t value) {
    bytes[kButtonAssignmentByte] = value;
    // Value 1 swaps the pair, so code 9 then answers bit 19 instead of bit 17 in GetInputBit.
    bytes[9] = value == 1 ? 4 : 9;
    bytes[11] = value == 1 ? 9 : 4;
}
