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

    // The getters never answer a stored value outside the option's range; the setters
    // ignore values outside it. Bytes are read signed.
    // On/off bytes 16..20, 24..26, 31, 32, 34, 35: clamped to 0..1.
    std::int32_t GetFlagOption(std::uint32_t byte) const;
    // Bytes 21, 22: the value when 0 or 1, else -1.
    std::int32_t GetChoiceOption(std::uint32_t byte) const;
    // Byte 23: the value when 0..4, else -1.
    std::int32_t GetLevelOption() const;
    // Volumes 0..3 at bytes 27..30: clamped to 0..10.
    std::int32_t GetSoundVolume(std::uint32_t index) const;
    // Stores value 0 or 1 into an on/off or choice byte; byte 34 also rewrites the
    // key map.
    void SetFlagOption(std::uint32_t byte, std::int32_t value);
    void SetLevelOption(std::int32_t value);
    void SetSoundVolume(std::uint32_t index, std::int32_t value);
    void SetByte33() { bytes[33] = 1; }
    // Online services are never offered.
    static std::int32_t GetNetworkOffOption() { return 1; }
    // The input bit of a key code: 1 << p for map position p = 0..7, 1 << (p + 8) for
    // p = 8..15; 0 for a code not in the map.
    std::uint32_t GetInputBit(std::uint8_t code) const;
};
