#pragma once
// The 4-byte key by which the battle tables name unit types, and the AI class limits
// that the battle world and the random battles read from the AI tables.
#include <cstdint>

struct CUnitKey {
    enum Kind : std::uint8_t {
        kFamilyMember = 0,
        kAllyMonster = 1,
        kEnemyMonster = 2,
        kPlaceholder = 3,
        kArms = 4,
        kNone = 0xFF,
    };
    std::uint16_t id = 0xFFFF;
    std::uint8_t kind = kNone;
    std::uint8_t partySlot = 0xFF; // 0..3 or 255

    static CUnitKey Make(std::uint16_t id, std::uint8_t kind, std::uint8_t partySlot = 0xFF) { return {id, kind, partySlot}; }
    bool IsEmpty() const { return id == 0xFFFF && kind == kNone && partySlot == 0xFF; }
    bool operator==(const CUnitKey& other) const = default;
};

constexpr std::uint32_t kAiClassCount = 5;
// Unit limit of AI class 0..4; 0 for another class.
std::int32_t GetAiClassUnitLimit(std::int32_t aiClass);

// The class byte of an enemy monster's AI type; -1 when the key is no enemy monster
// or any step of the lookup is missing.
std::int32_t GetUnitAIClass(const CUnitKey& key);
bool HasUnitClassLimit(const CUnitKey& key);
std::int32_t GetUnitClassLimit(const CUnitKey& key);
