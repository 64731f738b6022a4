#pragma once
// AI parameters per AI type and the battle-wide combat patterns.
#include "game/data/FixTable.h"

#include <cstdint>

struct CAlgoFixData {
    static constexpr std::uint32_t kStoredSize = 30;
    std::int16_t id;
    std::uint8_t program;
    std::uint8_t stanceBehaviour[3];
    std::int8_t aiClass; // 0..4; others: no class
    std::uint8_t distance1;
    std::uint8_t byte8;
    std::uint8_t time1;
    std::uint8_t time2;
    std::uint8_t distance2;
    std::uint8_t commandCount;
    std::uint8_t tableIndex;
    std::uint8_t queryValue;
    std::uint8_t enable1;
    std::uint8_t enable2;
    std::int8_t weight;
    std::uint8_t category;
    std::uint8_t byte19;
    std::uint8_t weightCount;
    std::uint8_t flag21;
    std::uint8_t flag22;
    std::uint8_t factor; // tenths
    std::uint8_t byte24;
    std::int8_t thresholdA;
    std::int8_t thresholdB;
    std::int8_t scoreFactor1;
    std::int8_t scoreFactor2;
    std::uint8_t byte29;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    // The army AI's readings of the record's bytes.
    std::uint32_t GetAiId() const { return program; }                       // byte 2
    std::uint32_t GetKeepRangeHundreds() const { return distance1; }        // byte 7
    std::uint32_t GetRadiusHundreds() const { return distance2; }           // byte 11
    std::uint32_t GetOrder7Hundreds() const { return commandCount; }        // byte 12
    std::uint32_t GetApproachSelector() const { return tableIndex; }        // byte 13
    std::uint32_t GetClimbSelector() const { return queryValue; }           // byte 14
    // Byte 16 for side 0, byte 15 for side 1.
    std::uint8_t GetAttackerLimit(std::int32_t side) const { return side == 0 ? enable2 : enable1; }
    std::int8_t GetAttackPriority() const { return weight; }                // byte 17
    std::uint32_t GetTargetMode() const { return category; }                // byte 18
    std::uint32_t GetGimmickTargets() const { return weightCount; }         // byte 20
    bool HasThreatChecks() const { return flag21 != 0; }                    // byte 21
    std::uint32_t GetTimer6Factor() const { return factor; }                // byte 23, tenths
    // The behaviour in stance 0..2; all bits set for another stance.
    std::uint32_t GetStanceBehaviour(std::int32_t stance) const;
};

struct CAlgoCombatData {
    static constexpr std::uint32_t kStoredSize = 32;
    struct Group {
        std::uint8_t stepTime; // tenths
        std::uint8_t minSteps;
        std::uint8_t maxSteps;
        std::uint8_t restTime; // tenths
    };
    std::uint8_t id; // the combat level it serves from
    std::uint8_t bytes1to3[3];
    Group groups[7];

    CAlgoCombatData() { Reset(); }
    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    // The group that drives combat-pattern slot 0..3 (groups 0, 4, 6, 2); null otherwise.
    const Group* GetSlotGroup(std::uint32_t slot) const;
};

OVT_FIX_TABLE(CAllAlgoFixData, CAlgoFixData, 150, 150);

extern template class IAllDataBase<CAlgoCombatData, std::int32_t, 100, 100>;
class CAllAlgoCombatData final : public IAllDataBase<CAlgoCombatData, std::int32_t, 100, 100>, public ISingleton<CAllAlgoCombatData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CAlgoCombatData, std::int32_t, 100, 100>::Exists;
public:
    const char* GetName() const override { return "CAllAlgoCombatData"; }
    // The record with the smallest id at or above the combat level; null when every
    // id is below it or the level is negative.
    const CAlgoCombatData* SelectForLevel(std::int32_t level) const;
};
