#pragma once
// The small records the battle code passes around, with the defaults and none values
// every reader relies on: unit references and records, area slots and pair keys, the
// vitals and position records, and the blocks of unit slots.
#include "engine/math/MathTypes.h"
#include "game/data/UnitKey.h"
#include "game/main/BoundedValues.h"
#include "game/main/FixedArray.h"

#include <cstdint>

namespace battle {
inline constexpr std::uint32_t kNoActor = 316;
inline constexpr std::uint32_t kNoUnitSlot = 536;
inline constexpr std::uint8_t kNoAreaIndex = 160;
} // namespace battle

// The slots 464..487, the 16 characters 488..503, 504..519 and the reserved block
// 520..535, whose units are never party members or player-controlled.
inline bool IsInUnitBlockA(std::uint32_t slot) { return slot >= 464 && slot <= 487; }
inline bool IsCharacterUnitSlot(std::uint32_t slot) { return slot >= 488 && slot <= 503; }
inline bool IsInUnitBlockC(std::uint32_t slot) { return slot >= 504 && slot <= 519; }
inline bool IsReservedUnitSlot(std::uint32_t slot) { return slot >= 520 && slot <= 535; }

// A unit named by its key, a value, a byte and two flag bits; empty: the none key, -1
// and 767.
struct SUnitRef {
    CUnitKey key;
    std::int16_t value = -1;
    std::uint16_t byte = 767;
    std::uint8_t flags = 0;

    void SetFlags(bool first, bool second) { flags = static_cast<std::uint8_t>((first ? 1u : 0u) | (second ? 2u : 0u)); }
    bool IsEmpty() const { return key.IsEmpty() && value == -1 && byte == 767; }
};

// The battle code's unit record: slot 536, keys 0xFFFF, a 16-bit 511, two words -1.
struct SUnitRecord {
    std::uint32_t slot = battle::kNoUnitSlot;
    std::uint16_t keys[2] = {0xFFFF, 0xFFFF};
    std::uint16_t value = 511;
    std::int32_t words[2] = {-1, -1};
};
// Its second form: slot 536, 12 zero bytes, a rate of 1 and -1.
struct SUnitRateRecord {
    std::uint32_t slot = battle::kNoUnitSlot;
    std::uint8_t bytes[12] = {};
    float rate = 1.0f;
    std::int32_t word = -1;
};

// Up to 500 unit references held inside the record, each empty until set.
struct SUnitRefList {
    static constexpr std::int32_t kCapacity = 500;
    SUnitRefList() {
        (void)refs.Init(kCapacity, SUnitRef{}, storage);
        for (SUnitRef& ref : storage) ref = SUnitRef{};
    }
    SUnitRefList(const SUnitRefList&) = delete;
    SUnitRefList& operator=(const SUnitRefList&) = delete;

    SUnitRef storage[kCapacity];
    FixedArray<SUnitRef> refs;
    SUnitRef empty;
    std::int32_t words[2] = {-1, -1};
    std::int16_t values[2] = {-1, -1};
    Vector4 vector = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint64_t cleared[3] = {};
};

struct SAreaSlot {
    std::uint64_t value = 0;
    std::uint32_t area = battle::kNoAreaIndex;
};

// HP within 0..999999 and MP within 0..999, empty.
struct SVitalsRecord {
    CHitPointRange hp = CHitPointRange(0.0f, 0.0f, 999999.0f);
    CMagicPointRange mp = CMagicPointRange(0.0f, 0.0f, 999.0f);
};

struct SPositionRecord {
    SPositionRecord() = default;
    // The vector's w is always 1.
    SPositionRecord(const Vector4& at, std::uint32_t areaIndex) : position{at.x, at.y, at.z, 1.0f}, area(areaIndex) {}
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t word = 0;
    std::uint32_t area = battle::kNoAreaIndex;
    std::uint32_t tail = 0;
};

struct SAreaPairKey {
    std::uint8_t areas[2] = {battle::kNoAreaIndex, battle::kNoAreaIndex};
    std::uint16_t value = 0xFFFF;
};
// Ten pair keys after the bytes 200, 255, 255; null past the tenth.
struct SAreaPairKeys {
    static constexpr std::uint32_t kKeys = 10;
    std::uint8_t head[3] = {200, 255, 255};
    SAreaPairKey keys[kKeys];
    SAreaPairKey* GetKey(std::uint32_t i) { return i < kKeys ? &keys[i] : nullptr; }
};
// 160 entries 0xFFFF, ten entries {-1, 0, -1, 0}, two arrays of -1.
struct SAreaTableRecord {
    struct SEntry {
        std::int32_t a = -1;
        std::int32_t b = 0;
        std::int32_t c = -1;
        std::int32_t d = 0;
    };
    SAreaTableRecord() {
        for (std::uint16_t& entry : areas) entry = 0xFFFF;
        for (std::int32_t& v : first) v = -1;
        for (std::int32_t& v : second) v = -1;
    }
    std::uint16_t areas[160];
    SEntry entries[10];
    std::int32_t first[10];
    std::int32_t second[10];
};
