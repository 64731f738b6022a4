#pragma once
// Status effects: conditions with their kinds and ten parameters, condition types with
// stacking and resistance rules, resistance sets and the recovery stones.
#include "game/data/FixTable.h"

#include <cstdint>

class IDamageCalcObject;
struct CAttachData;

struct CConditionData {
    static constexpr std::uint32_t kStoredSize = 36;
    static constexpr std::uint32_t kParamCount = 10;
    std::int16_t id;
    std::uint16_t typeId;
    std::uint16_t word2;
    std::uint16_t word3;
    std::uint16_t params[kParamCount];
    std::uint8_t byte28;
    std::uint8_t byte29;
    std::uint8_t flags;
    std::uint8_t byte31;
    std::uint8_t byte32;
    std::uint8_t priority;
    std::int8_t kind;
    std::uint8_t byte35;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }

    std::int32_t GetParam0() const { return params[0]; }
    std::int32_t GetParam1() const { return params[1]; }
    std::int32_t GetParam2() const { return params[2]; }
    std::int32_t GetParam3() const { return params[3]; }
    std::int32_t GetParam4() const { return params[4]; }
    std::int32_t GetParam7() const { return params[7]; }
    std::int32_t GetParam8() const { return params[8]; }
    std::int32_t GetParam9() const { return params[9]; }
    std::int32_t GetChainedConditionId() const { return params[1]; }
    bool IsParam1Zero() const { return params[1] == 0; }
    bool IsParam1One() const { return params[1] == 1; }
    bool IsParam2One() const { return params[2] == 1; }
    float GetParam1Rate() const { return static_cast<float>(params[1]) / 100.0f; }

    // v spread by p1 percent: a draw in v - d .. v + d with d = p1 x v / 100; a positive
    // v never comes out below 1.
    std::int32_t Randomize(std::int32_t v) const;
    bool IsKindSetA() const;
    bool IsKindSetB() const;
    // The condition's own type, or for an indirect condition (type 1) that of the
    // condition named by p1.
    bool HasType(std::uint32_t type) const;
    // The condition that takes effect: this one, or for type 1 the one named by p1
    // (null when missing). Outputs, when given: 25 for a type-4 result else -1, and -1.
    const CConditionData* Resolve(std::int32_t* first, std::int32_t* second) const;
    // The unit's resistance at the type's resistance index when the type's mode is 2
    // (chance) or 1 (full); 0 otherwise or above 100.
    std::int32_t GetChanceResistance(const IDamageCalcObject* unit) const;
    std::int32_t GetFullResistance(const IDamageCalcObject* unit) const;
    // Bytes 9 and 10 of the condition's type record; -1 when it is missing.
    std::int32_t GetResistIndex() const;
    std::int32_t GetResistMode() const;
};

struct CConditionTypeData {
    static constexpr std::uint32_t kStoredSize = 12;
    std::uint16_t word0;
    std::int8_t id;
    std::uint8_t stackFlags;
    std::uint8_t targetFlags;
    std::int8_t attachIndexes[2]; // into the unit's personal attach table, 0..63
    std::uint8_t bytes7to8[2];
    std::uint8_t resistIndex; // 0..11
    std::uint8_t resistMode;  // 1 full immunity at 100, 2 chance to resist
    std::uint8_t byte11;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }

    std::int32_t GetAttachIndex(std::int32_t i) const;
    // The attach record of the unit's personal data named by attach index i; null when
    // anything on the way is missing or out of range.
    const CAttachData* GetAttachData(const IDamageCalcObject* unit, std::int32_t i) const;
};

struct CResistFixData {
    static constexpr std::uint32_t kStoredSize = 14;
    static constexpr std::uint32_t kValueCount = 12;
    std::int16_t id;
    std::int8_t values[kValueCount];

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    // Value k; 0 for k outside 0..11.
    std::int32_t GetResistance(std::int32_t k) const;
};

struct CRecoverStoneFixData {
    static constexpr std::uint32_t kStoredSize = 8;
    std::int16_t id;
    std::int16_t useId;         // below 200 valid
    std::uint16_t priceUnit;    // the price is ten times this
    std::int8_t requiredProgress;
    std::uint8_t byte7;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    std::int32_t GetPrice() const { return priceUnit * 10; }
    // Counts once 0 <= required progress <= the high-water value.
    bool IsAvailable(std::int32_t highWater) const { return requiredProgress >= 0 && requiredProgress <= highWater; }
};

OVT_FIX_TABLE(CAllConditionData, CConditionData, 200, 200);
OVT_FIX_TABLE(CAllConditionTypeData, CConditionTypeData, 100, 100);
OVT_FIX_TABLE(CAllResistFixData, CResistFixData, 100, 100);
OVT_FIX_TABLE(CAllRecoverStoneFixData, CRecoverStoneFixData, 10, 10);
