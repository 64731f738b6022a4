#pragma once
// The playable characters: families with their starting equipment, growth by level,
// personal settings and the actors that stand for them.
#include "game/data/FixTable.h"

#include <cstdint>

struct CFamilyData {
    static constexpr std::uint32_t kStoredSize = 46;
    std::int16_t id;
    std::uint16_t word1;
    std::uint16_t battleMotionCategory;  // 0xFFFF: from the motion-definition tables
    std::uint16_t sceneMotionCategory;
    std::uint16_t weaponIds[2];          // valid below 200
    std::uint16_t guardId;               // valid below 50
    std::int16_t words7to10[4];
    std::int16_t algoTypeId;
    std::int16_t word12;
    std::int16_t word13;
    std::int16_t bodyModelId;
    std::int16_t word15;
    std::int16_t personalId;
    std::uint16_t word17;
    std::int8_t motionDefSelector;       // 0 male, 1..4 female
    std::int8_t jobRow;                  // 0..29
    std::int8_t startLevel;
    std::int8_t resistId;
    std::uint8_t modelScale;             // tenths
    std::uint8_t bytes41to43[3];
    std::int8_t smallIcon;               // negative: none
    std::uint8_t byte45;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    // The starting level within 1..99.
    std::int32_t GetStartLevel() const { return startLevel < 1 ? 1 : startLevel > 99 ? 99 : startLevel; }
};

struct CGrowRow {
    std::uint32_t exp;
    std::int16_t maxHp;
    std::int16_t maxMp;
    std::int16_t stats[4]; // stats 3..6
    std::int8_t level;
    std::int8_t skillPoints;
};

// One family's growth, levels 1..99 (row 0 is never stored). The family id is not
// stored: it is the index of the family's sub-file.
struct CGrowFixData {
    static constexpr std::uint32_t kStoredSize = 1782;
    static constexpr std::int32_t kMaxLevel = 99;
    std::uint32_t familyId;
    CGrowRow rows[kMaxLevel + 1];

    // The table's slots start as reset records, as a read record does.
    CGrowFixData() { Reset(); }
    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return static_cast<std::int32_t>(familyId); }
    // Null unless 1 <= level <= 99.
    const CGrowRow* GetLevelRow(std::int32_t level) const;
    // The row of the highest level whose threshold is at most exp, never below level
    // 1; null for exp outside 0..9,999,999.
    const CGrowRow* GetRowForExp(std::int32_t exp) const;
};

struct CPersonalFixData {
    static constexpr std::uint32_t kStoredSize = 18;
    std::int16_t id;
    std::int16_t familyId;
    std::int16_t cameraAmount;
    std::uint16_t word3;
    std::int16_t word4;
    std::int8_t byte10;
    std::int8_t relatedFamilyId;
    std::int8_t grade;
    std::int8_t byte13;
    std::uint8_t byte14;
    std::int8_t ratePercent;
    std::int8_t byte16;
    std::uint8_t byte17;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
};

struct CActorFixData {
    static constexpr std::uint32_t kStoredSize = 8;
    std::int16_t id;
    std::int16_t familyId;
    std::int16_t icon; // negative: none
    std::uint8_t byte6;
    std::uint8_t windowStyle;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
};

OVT_FIX_TABLE(CAllPersonalFixData, CPersonalFixData, 150, 150);
OVT_FIX_TABLE(CAllActorFixData, CActorFixData, 100, 100);

extern template class IAllDataBase<CFamilyData, std::int32_t, 100, 100>;
class CAllFamilyData final : public IAllDataBase<CFamilyData, std::int32_t, 100, 100>, public ISingleton<CAllFamilyData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CFamilyData, std::int32_t, 100, 100>::Exists;
public:
    static constexpr std::uint32_t kNoActor = 0xFFFFFFFFu;

    CAllFamilyData();
    const char* GetName() const override { return "CAllFamilyData"; }
    // Maps each family to its actor from the actor table (the last actor of a family
    // wins, unless an actor with an icon would give way to one with another icon).
    void BuildActorMap();
    // kNoActor for a family without an actor or out of range.
    std::uint32_t GetActorId(std::int32_t familyId) const;
    // The family's place in the table, by which the battle files its named units; -1
    // without a record.
    std::int32_t GetNamedIndex(std::int32_t familyId) const { return InIdRange(familyId) ? m_idMap[familyId] : -1; }

    std::uint32_t actorIdByFamily[100];
};

// The stored table is a packed container with one 1,782-byte sub-file per family.
extern template class IAllDataBase<CGrowFixData, std::int32_t, 100, 100>;
class CAllGrowFixData final : public IAllDataBase<CGrowFixData, std::int32_t, 100, 100>, public ISingleton<CAllGrowFixData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CGrowFixData, std::int32_t, 100, 100>::Exists;
public:
    static constexpr bool kReadsNestedContainer = true;

    const char* GetName() const override { return "CAllGrowFixData"; }
    // False when the bytes are no packed container. Sub-files of another size, and
    // families from 100 on, are skipped.
    bool ReadAll(CArchive& ar, bool append) override;
};
