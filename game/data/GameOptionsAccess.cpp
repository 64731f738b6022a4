/*
 * Reads and writes single option bytes under a range check for each kind of option. Getters turn a
 * stored byte outside its range into a clamped value or -1, while setters drop such a request and
 * leave the byte as it was.
 */
#include "game/data/GameOptions.h"

namespace {

bool OptionIsFlagByte(std::uint32_t byte) {
    return (byte >= 16 && byte <= 20) || (byte >= 24 && byte <= 26) || byte == 31 || byte == 32 || byte == 34 || byte == 35;
}

// Byte 200 becomes -56 here, so GetSoundVolume answers 0 for it and not 10.
std::int32_t OptionSigned(std::uint8_t b) { return static_cast<std::int8_t>(b); }

} // namespace

std::int32_t CGameOptions::GetFlagOption(std::uint32_t byte) const {
    if (!OptionIsFlagByte(byte)) return 0;
    const std::int32_t v = OptionSigned(bytes[byte]);
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

std::int32_t CGameOptions::GetChoiceOption(std::uint32_t byte) const {
    if (byte != 21 && byte != 22) return -1;
    const std::int32_t v = OptionSigned(bytes[byte]);
    return v == 0 || v == 1 ? v : -1;
}

std::int32_t CGameOptions::GetLevelOption() const {
    const std::int32_t v = OptionSigned(bytes[23]);
    return v >= 0 && v <= 4 ? v : -1;
}

std::int32_t CGameOptions::GetSoundVolume(std::uint32_t index) const {
    if (index > 3) return 0;
    const std::int32_t v = OptionSigned(bytes[27 + index]);
    return v < 0 ? 0 : v > 10 ? 10 : v;
}

void CGameOptions::SetFlagOption(std::uint32_t byte, std::int32_t value) {
    if (value != 0 && value != 1) return;
    // Byte 34 has to go through SetButtonAssignment; a plain store would leave key-map bytes 9 and
    // 11 on the old assignment.
    if (byte == kButtonAssignmentByte)
        SetButtonAssignment(static_cast<std::uint8_t>(value));
    else if (OptionIsFlagByte(byte) || byte == 21 || byte == 22)
        bytes[byte] = static_cast<std::uint8_t>(value);
}

void CGameOptions::SetLevelOption(std::int32_t value) {
    if (value >= 0 && value <= 4) bytes[23] = static_cast<std::uint8_t>(value);
}

void CGameOptions::SetSoundVolume(std::uint32_t index, std::int32_t value) {
    if (index <= 3 && value >= 0 && value <= 10) bytes[27 + index] = static_cast<std::uint8_t>(value);
}

std::uint32_t CGameOptions::GetInputBit(std::uint8_t code) const {
    // The lowest matching position wins: the default map holds 31 at 0, 3, 5 and 7, and code 31
    // gives 1 << 0.
    for (std::uint32_t p = 0; p < 16; ++p)
        if (bytes[p] == code) return p < 8 ? 1u << p : 1u << (p + 8);
    return 0;
}
