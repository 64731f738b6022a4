#pragma once
// The player's options: key map, on/off and level options and the sound volumes, one
// byte each. Every game-data block carries one.
#include <cstdint>

class CArchive;

struct CGameOptions {
    static constexpr std::uint32_t kStoredSize = 184;
    static constexpr std::uint32_t kVoiceSetByte = 35;
    static constexpr std::uint32_t kButtonAssignmentByte = 34;

    std::uint8_t bytes[kStoredSize];

    // Byte 35 follows the text language: 1 for Korean and Traditional Chinese.
    void SetDefaults();
    // The bytes in order; none is wider than one, so no mode reorders them.
    void Serialize(CArchive& ar);
    // Rewrites key-map bytes 9 and 11 to match the assignment.
    void SetButtonAssignment(std::uint8_t value);
};
