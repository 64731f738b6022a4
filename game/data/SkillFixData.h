#pragma once
// Skills, the three tables that make up a character's skill tree, per-action rate
// overrides of learned skills and the battle action menu's entries.
#include "game/data/FixTable.h"

#include <cstdint>

struct CSkillFixData {
    static constexpr std::uint32_t kStoredSize = 12;
    std::int16_t id;
    std::uint16_t displayOrder;
    std::uint16_t actionOrBonusType; // kind 0: action reference; kind 1: bonus type
    std::uint16_t mpCostOrAmount;    // kind 0: MP cost; kind 1: bonus amount
    std::int16_t icon;
    std::uint8_t kind; // 0 active, 1 passive, 2 other
    std::int8_t passiveIcon;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    std::int32_t GetMpCost() const { return kind == 0 ? mpCostOrAmount : 0; }
};

// One place of a skill tree.
struct CSkillTreeEntry {
    std::int16_t skillId; // 0..249; others: empty
    std::int16_t requirementValue;
    std::int8_t cost;
    std::int8_t requirementKind; // 0 level, 1 learned skill, other: none
};

// The tree tables carry no id: every record files under id 0 and they are read by
// position. Entries are reached by index; an index outside the entries answers the
// field's none value.
template <std::uint32_t N>
struct CSkillTreeEntries {
    CSkillTreeEntry entries[N];

    std::int32_t GetSkillId(std::int32_t i) const { return InRange(i) ? entries[i].skillId : -1; }
    std::int32_t GetRequirementValue(std::int32_t i) const { return InRange(i) ? entries[i].requirementValue : 0; }
    // The cost only of an entry that names a skill.
    std::int32_t GetCost(std::int32_t i) const {
        return InRange(i) && entries[i].skillId >= 0 && entries[i].skillId <= 249 ? entries[i].cost : -1;
    }
    std::int32_t GetRequirementKind(std::int32_t i) const { return InRange(i) ? entries[i].requirementKind : -1; }

protected:
    static bool InRange(std::int32_t i) { return static_cast<std::uint32_t>(i) < N; }
    void ResetEntries();
    // Stored as all (skill id, value) pairs, then later all (cost, kind) pairs.
    void SerializeIdsAndValues(CArchive& ar);
    void SerializeCostsAndKinds(CArchive& ar);
};

struct CSkillSystemFixData : CSkillTreeEntries<12> {
    static constexpr std::uint32_t kStoredSize = 86;
    std::int8_t row;    // 0..29
    std::int8_t column; // 0..19
    std::int8_t rowBytes[4];
    std::int8_t pairBytes[8];

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return 0; }
    bool IsAccepted() const { return row >= 0 && row <= 29; }

    // Panel entry at panel row r (0..3) and column c (0..2): index r * 3 + c.
    using CSkillTreeEntries<12>::GetSkillId;
    using CSkillTreeEntries<12>::GetRequirementValue;
    using CSkillTreeEntries<12>::GetCost;
    using CSkillTreeEntries<12>::GetRequirementKind;
    std::int32_t GetSkillId(std::int32_t r, std::int32_t c) const { return GetSkillId(r * 3 + c); }
    std::int32_t GetRequirementValue(std::int32_t r, std::int32_t c) const { return GetRequirementValue(r * 3 + c); }
    std::int32_t GetCost(std::int32_t r, std::int32_t c) const { return GetCost(r * 3 + c); }
    std::int32_t GetRequirementKind(std::int32_t r, std::int32_t c) const { return GetRequirementKind(r * 3 + c); }
    std::int32_t GetRowByte(std::int32_t panelRow) const;
    std::int32_t GetPairByte(std::int32_t a, std::int32_t b) const;
};

struct CSkillLearnFixData : CSkillTreeEntries<16> {
    static constexpr std::uint32_t kStoredSize = 98;
    std::int8_t row;
    std::int8_t column;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return 0; }
    bool IsAccepted() const { return row >= 0 && row <= 29; }
};

struct CSkillCommonFixData {
    static constexpr std::uint32_t kStoredSize = 8;
    std::int16_t skillId;
    std::int16_t requirementValue;
    std::int8_t column; // 0..4
    std::int8_t row;    // 0..6
    std::int8_t cost;
    std::int8_t requirementKind;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return 0; }
    bool IsAccepted() const { return skillId >= 0 && skillId <= 249; }
};

struct CActionSkillBonusFixData {
    static constexpr std::uint32_t kStoredSize = 12;
    std::int16_t id;
    std::uint16_t skillId;
    std::uint16_t keys[2];
    std::int16_t values[2]; // percent; -1: no override
    // Stored interleaved: key 0, value 0, key 1, value 1.

    CActionSkillBonusFixData() { Reset(); }
    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    // The rate for the parameter kind: value / 100 of the matching key, 1.0 without
    // a match or with the value -1.
    float GetRate(std::uint32_t parameterKind) const;
    // The key matches one of the two (a key above 254 matches any).
    bool MatchesKey(std::uint32_t parameterKind) const;
};

struct CActionOperateFixData {
    static constexpr std::uint32_t kStoredSize = 8;
    std::int16_t id;
    std::int16_t familyId; // 100 or above, or none: every character
    std::int16_t skillId;  // required when 0..249
    std::int8_t optionFlag;
    std::uint8_t availability;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    bool IsForFamily(std::int32_t family) const;
    // Hidden by the option: with option byte 24 above 0 when the flag is 1, with it
    // at 0 when the flag is 0.
    bool IsHiddenByOption(std::int32_t optionByte24) const;
};

OVT_FIX_TABLE(CAllSkillFixData, CSkillFixData, 250, 250);
OVT_FIX_TABLE(CAllActionSkillBonusFixData, CActionSkillBonusFixData, 64, 64);
OVT_FIX_TABLE(CAllActionOperateFixData, CActionOperateFixData, 256, 256);

extern template class IAllDataBase<CSkillSystemFixData, std::int32_t, 128, 128>;
class CAllSkillSystemFixData final : public IAllDataBase<CSkillSystemFixData, std::int32_t, 128, 128>,
                                     public ISingleton<CAllSkillSystemFixData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CSkillSystemFixData, std::int32_t, 128, 128>::Exists;
public:
    const char* GetName() const override { return "CAllSkillSystemFixData"; }
};

extern template class IAllDataBase<CSkillLearnFixData, std::int32_t, 128, 128>;
class CAllSkillLearnFixData final : public IAllDataBase<CSkillLearnFixData, std::int32_t, 128, 128>,
                                    public ISingleton<CAllSkillLearnFixData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CSkillLearnFixData, std::int32_t, 128, 128>::Exists;
public:
    const char* GetName() const override { return "CAllSkillLearnFixData"; }
};

extern template class IAllDataBase<CSkillCommonFixData, std::int32_t, 35, 35>;
class CAllSkillCommonFixData final : public IAllDataBase<CSkillCommonFixData, std::int32_t, 35, 35>,
                                     public ISingleton<CAllSkillCommonFixData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CSkillCommonFixData, std::int32_t, 35, 35>::Exists;
public:
    const char* GetName() const override { return "CAllSkillCommonFixData"; }
};

// The first record in storage order of the tree at (row 0..29, column 0..19); null
// otherwise.
const CSkillSystemFixData* FindSkillSystemRecord(const CAllSkillSystemFixData& table, std::int32_t row, std::int32_t column);
const CSkillLearnFixData* FindSkillLearnRecord(const CAllSkillLearnFixData& table, std::int32_t row, std::int32_t column);
// The first common record at (column 0..4, row 0..6) that names a skill.
const CSkillCommonFixData* FindSkillCommonRecord(const CAllSkillCommonFixData& table, std::int32_t column, std::int32_t row);
