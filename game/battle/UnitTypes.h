#pragma once
// The battle's unit types: the shared description of every unit of one kind and id,
// read from the fixed tables (and, for party members, the scenario's party records),
// with the list of unit slots currently of that type. The battle installs their
// factory in the unit-type manager.
#include "game/data/BonusValues.h"
#include "game/data/UnitType.h"
#include "game/main/BoundedValues.h"

#include <cstdint>

struct CArmsFixData;
struct CAllyMonsterData;
struct CGrowRow;
struct S_SCENARIO_OBJECTS;

class CBattleUnitType : public CUnitType {
public:
    static constexpr std::uint32_t kNoSlot = 536;
    static constexpr std::uint32_t kMaxSlots = 536;

    std::uint32_t GetPersonalId() const override { return m_personalId; }
    std::uint32_t GetPersonalFamilyId() const override { return m_personalFamilyId; }
    const CUnitKey& GetKey() const override { return m_key; }

    virtual CHitPointRange GetMaxHp() const { return CHitPointRange(0.0f, 0.0f, 999999.0f); }
    virtual CMagicPointRange GetMaxMp() const { return CMagicPointRange(0.0f, 0.0f, 999.0f); }
    virtual std::int32_t GetHeightOffsetMin() const { return 0; }
    virtual std::int32_t GetHeightOffsetMax() const { return 0; }
    virtual std::int32_t GetBreakThreshold() const { return 100; }
    virtual const CArmsFixData* GetArmsRecord() const { return nullptr; }
    // The unit type's stats: 17 attack, 18 defence, 19 spell power, 20 critical, 21
    // movement; 0 for a kind without them.
    virtual std::int32_t GetStat17() const { return 0; }
    virtual std::int32_t GetStat18() const { return 0; }
    virtual std::int32_t GetStat19() const { return 0; }
    virtual std::int32_t GetStat20() const { return 0; }
    virtual std::int32_t GetStat21() const { return 0; }
    // The guard value.
    virtual std::int32_t GetValue27() const { return 0; }
    // The offset a companion of this type spawns at beside its owner (x, y, z).
    virtual std::int32_t GetValue51() const { return 0; }
    virtual std::int32_t GetValue52() const { return 0; }
    virtual std::int32_t GetValue53() const { return 0; }
    // The resistance id's value; 0 without one.
    virtual std::int32_t GetResistance(std::uint32_t /*id*/) const { return 0; }
    // The allied monster's own record; null for the other kinds.
    virtual const CAllyMonsterData* GetAllyMonsterRecord() const { return nullptr; }
    // Level 1..99 of a family member; 1 for the other kinds.
    virtual std::int32_t GetLevel() const { return 1; }
    // Bit 0: no damage is taken; bit 1: a hit never kills.
    std::uint32_t GetTypeFlags() const { return m_typeFlags; }
    void SetTypeFlags(std::uint32_t flags) { m_typeFlags = flags; }

    // Appends the slot when absent and room remains.
    bool AddUnitSlot(std::uint32_t slot);
    void RemoveUnitSlot(std::uint32_t slot);
    void ResetList();
    std::uint32_t GetSlotCount() const { return m_slotCount; }
    std::uint32_t GetSlotCapacity() const { return m_slotCapacity; }
    std::int32_t GetTableId() const { return m_tableId; }

protected:
    CUnitKey m_key;
    std::int32_t m_tableId = -1;
    std::uint32_t m_personalId = 0xFFFFFFFFu;
    std::uint32_t m_personalFamilyId = 0xFFFFFFFFu;
    std::uint32_t m_slotCapacity = 0;
    std::uint32_t m_slotCount = 0;
    std::uint32_t m_slots[kMaxSlots];
    std::uint32_t m_typeFlags = 0;
};

class CUnitTypeFamily final : public CBattleUnitType {
public:
    bool Init(std::uint32_t familyId, std::uint8_t partySlot);
    const CFamilyData* GetFamilyRecord() const override { return m_family; }
    const CBonusValues* GetBonusValues(std::uint32_t) const override { return &m_bonuses; }
    CHitPointRange GetMaxHp() const override;
    CMagicPointRange GetMaxMp() const override;
    std::int32_t GetHeightOffsetMin() const override;
    std::int32_t GetHeightOffsetMax() const override;
    std::int32_t GetLevel() const override { return m_level; }
    std::int32_t GetExp() const { return m_exp; }
    // The growth row's stats at the member's level: 17, 18 and 19 its first three.
    std::int32_t GetStat17() const override { return RowStat(0); }
    std::int32_t GetStat18() const override { return RowStat(1); }
    std::int32_t GetStat19() const override { return RowStat(2); }
    // The growth row of the level the experience reaches; unchanged outside 0..9999999.
    void ApplyExperience(std::int32_t experience);
    // Experience within 0..9999999; true when it reaches the next level's row (never
    // at level 99).
    bool AddExp(std::int32_t delta);

private:
    std::int32_t RowStat(std::uint32_t i) const;

    const CFamilyData* m_family = nullptr;
    const CGrowRow* m_row = nullptr;
    std::int32_t m_level = 1;
    std::int32_t m_exp = 0;
    CBonusValues m_bonuses;
};

class CUnitTypeEnemyMonster : public CBattleUnitType {
public:
    bool Init(std::uint32_t id, std::uint8_t partySlot, bool noList);
    const CMonsterData* GetMonsterRecord() const override { return m_monster; }
    std::int32_t GetRecordWord41() const override;
    CHitPointRange GetMaxHp() const override;
    CMagicPointRange GetMaxMp() const override { return CMagicPointRange(999.0f, 0.0f, 999.0f); }
    std::int32_t GetHeightOffsetMin() const override;
    std::int32_t GetHeightOffsetMax() const override;
    std::int32_t GetBreakThreshold() const override;
    // The record's stat words 16, 17, 18 and 20.
    std::int32_t GetStat17() const override;
    std::int32_t GetStat18() const override;
    std::int32_t GetStat19() const override;
    std::int32_t GetStat20() const override;

protected:
    const CMonsterData* m_monster = nullptr;
};

class CUnitTypeAllyMonster final : public CUnitTypeEnemyMonster {
public:
    bool Init(std::uint32_t id, std::uint8_t partySlot, bool noList);
    std::int32_t GetAllyMonsterParam() const override;
    CHitPointRange GetMaxHp() const override;
    const CAllyMonsterData* GetAllyMonsterRecord() const override { return m_ally; }

private:
    const CAllyMonsterData* m_ally = nullptr;
};

class CUnitTypeArms final : public CBattleUnitType {
public:
    bool Init(std::uint32_t id, std::uint8_t partySlot, bool noList);
    const CArmsFixData* GetArmsRecord() const override { return m_arms; }
    CHitPointRange GetMaxHp() const override { return CHitPointRange(1.0f, 0.0f, 999999.0f); }

private:
    const CArmsFixData* m_arms = nullptr;
};

// The battle's factory, which the world installs in the unit-type manager.
IUnitTypeFactory& GetBattleUnitTypeFactory();
// The scenario's unit types: the party records, the placements, the arms and monster
// groups of the object tables; false when any request failed.
bool LoadBattleUnitTypes(CUnitTypeManager& types, const S_SCENARIO_OBJECTS& objects);
