#pragma once
// The battle's unit types: the shared description of every unit of one kind and id,
// read from the fixed tables (and, for party members, the scenario's party records),
// with the list of unit slots currently of that type. The battle installs their
// factory in the unit-type manager.
#include "game/data/BonusValues.h"
#include "game/data/EquipmentIds.h"
#include "game/data/UnitType.h"
#include "game/main/BoundedValues.h"

#include <cstdint>

struct CAlgoFixData;
struct CArmsFixData;
struct CAllyMonsterData;
struct CGrowRow;
struct S_SCENARIO_OBJECTS;

class CBattleUnitType : public CUnitType {
public:
    static constexpr std::uint32_t kNoSlot = 536;
    static constexpr std::uint32_t kMaxSlots = 536;

    const CUnitKey& GetKey() const override { return m_key; }

    // The unit-type operations in slot order; each answers its class's
    // none value (-1 for ids, 0 for values and stats, null for records, the shared
    // empty text for names) when it has nothing to report. Stats 17..26 are 0..9999.
    virtual const CEquipmentIds* GetEquipment() const { return nullptr; }      // 5, 6
    // 7: a registered character's bonuses again from its saved record, after its
    // equipment entry (0 the guard, -1 another) took the id; nothing for other types.
    virtual void RebuildBonuses(std::int32_t /*entry*/, std::int32_t /*id*/) {}
    virtual std::int32_t GetLevel() const { return 1; }                        // 8
    virtual std::int32_t GetExp() const { return 0; }                          // 9
    virtual std::int32_t GetMotionSet() const { return -1; }                   // 10
    virtual std::int32_t GetMotionRow() const { return -1; }                   // 11
    virtual CHitPointRange GetMaxHp() const { return CHitPointRange(0.0f, 0.0f, 999999.0f); }
    virtual CMagicPointRange GetMaxMp() const { return CMagicPointRange(0.0f, 0.0f, 999.0f); }
    virtual std::int32_t GetAttack() const { return 0; }                       // 14
    virtual std::int32_t GetDefense() const { return 0; }                      // 15
    virtual std::int32_t GetStatCBonus() const { return 0; }                   // 16
    virtual std::int32_t GetStatA() const { return 0; }                        // 17
    virtual std::int32_t GetStatB() const { return 0; }
    virtual std::int32_t GetStatC() const { return 0; }
    virtual std::int32_t GetStatD() const { return 0; }
    virtual std::int32_t GetMoveStat() const { return 0; }                     // 21
    virtual std::int32_t GetAltMoveStat() const { return 0; }
    virtual std::int32_t GetStatE() const { return 0; }
    virtual std::int32_t GetStatF() const { return 0; }
    virtual std::int32_t GetStatG() const { return 0; }
    virtual std::int32_t GetStatH() const { return 0; }                        // 26
    virtual std::int32_t GetValueA() const { return 0; }                       // 27
    virtual std::int32_t GetJumpSpeed() const { return 0; }
    virtual std::int32_t GetValueB() const { return 0; }
    virtual std::int32_t GetValueC() const { return 0; }
    virtual std::int32_t GetValueD() const { return 0; }
    virtual std::int32_t GetMoveMotionValue() const { return 0; }
    virtual std::int32_t GetValueF() const { return 0; }
    virtual std::int32_t GetValueG() const { return 100; }                     // 34
    virtual std::int32_t GetWeaponValue() const { return -1; }
    virtual std::int32_t GetEquipmentPairEntry(std::int32_t /*i*/) const { return -1; }
    std::uint32_t GetPersonalId() const override { return 0xFFFFFFFFu; }       // 37
    // 38, 39, 56: the personal record of GetPersonalId, when its personal id is 0..149
    // and its family id 0..99; -1 otherwise.
    std::uint32_t GetPersonalFamilyId() const override;
    std::int32_t GetPersonalValueB() const;
    std::int32_t GetPersonalValueA() const;
    virtual std::int32_t GetCostumeValue() const { return -1; }                // 40
    std::int32_t GetMonsterWord() const override { return -1; }                // 41
    virtual std::int32_t GetFamilyWord() const { return -1; }
    virtual std::int32_t GetMotionCategory() const { return -1; }
    virtual const CAlgoFixData* GetAlgoFixData() const { return nullptr; }     // 44
    virtual const CAllyMonsterData* GetAllyMonsterRecord() const { return nullptr; }
    virtual const CArmsFixData* GetArmsRecord() const { return nullptr; }      // 48
    virtual const char* GetName() const;                                       // 49
    virtual std::int32_t GetAllyValueA() const { return -1; }                  // 50
    virtual std::int32_t GetAllyValueB() const { return 0; }
    virtual std::int32_t GetAllyValueC() const { return 0; }
    virtual std::int32_t GetAllyValueD() const { return 0; }
    virtual std::int32_t GetValueH() const { return -1; }                      // 54
    virtual std::int32_t GetValueI() const { return 0; }
    virtual float GetScale() const { return 0.0f; }                            // 59
    virtual std::int32_t GetScaleByteA() const { return 0; }
    virtual std::int32_t GetScaleByteB() const { return 0; }
    virtual std::int32_t GetScaleByteC() const { return 0; }
    virtual std::int32_t GetDetailByte() const { return 0; }                   // 63
    // 64: the resist record of GetResistId, value kind 0..11; 0 otherwise.
    virtual std::int32_t GetResistance(std::uint32_t kind) const;
    virtual std::int32_t GetResistId() const { return -1; }                    // 65
    const char* GetDisplayName() const;                                        // 66

    // What the worker's simulation of a unit without an actor asks: stats E, F and G
    // read as the hit, evade and guard rates in percent and stat H as the attack
    // interval in tenths of a second; every type attacks with category bit 0 and has
    // no support skill (ids 0..199 are skills) until a record names them.
    virtual float GetAttackInterval() const { return static_cast<float>(GetStatH()) / 10.0f; }
    virtual std::int32_t GetAttackCategory() const { return 0; }
    virtual std::int32_t GetSupportSkillId() const { return -1; }
    virtual float GetSupportSkillRadius() const { return 0.0f; }
    virtual std::int32_t GetHitRate() const { return GetStatE(); }
    virtual std::int32_t GetEvadeRate() const { return GetStatF(); }
    virtual std::int32_t GetGuardRate() const { return GetStatG(); }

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
    std::uint32_t m_slotCapacity = 0;
    std::uint32_t m_slotCount = 0;
    std::uint32_t m_slots[kMaxSlots];
    std::uint32_t m_typeFlags = 0;
};

class CUnitTypeFamily final : public CBattleUnitType {
public:
    bool Init(std::uint32_t familyId, std::uint8_t partySlot);
    // The character as its save record stands: saved level, equipment and the bonuses
    // of its pieces and learned skills. False without a family or a save record; the
    // menus build one on the stack for their totals.
    bool InitFromSavedRecord(std::uint32_t familyId);
    void RebuildBonuses(std::int32_t entry, std::int32_t id) override;
    const CFamilyData* GetFamilyRecord() const override { return m_family; }
    const CBonusValues* GetBonusValues(std::uint32_t) const override { return &m_bonuses; }
    const CEquipmentIds* GetEquipment() const override { return &m_equipment; }
    std::int32_t GetLevel() const override { return m_level; }
    std::int32_t GetExp() const override { return m_exp; }
    std::int32_t GetMotionSet() const override;
    std::int32_t GetMotionRow() const override;
    CHitPointRange GetMaxHp() const override;
    CMagicPointRange GetMaxMp() const override;
    std::int32_t GetAttack() const override;
    std::int32_t GetDefense() const override;
    std::int32_t GetStatCBonus() const override;
    std::int32_t GetStatA() const override { return GrowthStat(0, 23); }
    std::int32_t GetStatB() const override { return GrowthStat(1, 24); }
    std::int32_t GetStatC() const override { return GrowthStat(2, 25); }
    std::int32_t GetStatD() const override;
    std::int32_t GetMoveStat() const override;
    std::int32_t GetAltMoveStat() const override { return GetMoveStat(); }
    std::int32_t GetStatE() const override;
    std::int32_t GetValueA() const override;
    std::int32_t GetJumpSpeed() const override;
    std::int32_t GetValueB() const override;
    std::int32_t GetValueC() const override;
    std::int32_t GetValueD() const override;
    // The detail record is never attached in this build: 0 (its none answer).
    std::int32_t GetMoveMotionValue() const override { return 0; }
    std::int32_t GetValueF() const override;
    std::int32_t GetWeaponValue() const override;
    std::int32_t GetEquipmentPairEntry(std::int32_t i) const override;
    std::uint32_t GetPersonalId() const override;
    std::int32_t GetCostumeValue() const override;
    std::int32_t GetFamilyWord() const override;
    std::int32_t GetMotionCategory() const override;
    const CAlgoFixData* GetAlgoFixData() const override;
    const char* GetName() const override;
    std::int32_t GetValueH() const override;
    std::int32_t GetValueI() const override;
    float GetScale() const override;
    std::int32_t GetScaleByteA() const override;
    std::int32_t GetScaleByteB() const override;
    std::int32_t GetScaleByteC() const override;
    std::int32_t GetResistId() const override;

    // The growth row of the level the experience reaches; unchanged outside 0..9999999.
    void ApplyExperience(std::int32_t experience);
    // Experience within 0..9999999; true when it reaches the next level's row (never
    // at level 99).
    bool AddExp(std::int32_t delta);
    // The test's and the camp's hold on the member's equipment and bonuses.
    CEquipmentIds& Equipment() { return m_equipment; }
    CBonusValues& Bonuses() { return m_bonuses; }

private:
    // Growth field 8 + 2 i clamped, plus B(bonus), with the matched-accessory percentage.
    std::int32_t GrowthStat(std::uint32_t i, std::uint32_t bonus) const;

    const CFamilyData* m_family = nullptr;
    const CGrowRow* m_row = nullptr;
    std::int32_t m_level = 1;
    std::int32_t m_exp = 0;
    CEquipmentIds m_equipment;
    CBonusValues m_bonuses;
};

class CUnitTypeEnemyMonster : public CBattleUnitType {
public:
    bool Init(std::uint32_t id, std::uint8_t partySlot, bool noList);
    const CMonsterData* GetMonsterRecord() const override { return m_monster; }
    CHitPointRange GetMaxHp() const override;
    CMagicPointRange GetMaxMp() const override { return CMagicPointRange(999.0f, 0.0f, 999.0f); }
    std::int32_t GetStatA() const override { return Stat(32); }
    std::int32_t GetStatB() const override { return Stat(34); }
    std::int32_t GetStatC() const override { return Stat(36); }
    std::int32_t GetStatD() const override { return Stat(40); }
    std::int32_t GetMoveStat() const override { return Stat(10); }
    std::int32_t GetAltMoveStat() const override { return Stat(8); }
    std::int32_t GetStatE() const override { return Stat(12); }
    std::int32_t GetStatF() const override { return Stat(14); }
    std::int32_t GetStatG() const override { return Stat(16); }
    std::int32_t GetStatH() const override { return Stat(18); }
    std::int32_t GetValueA() const override { return Field(38); }
    std::int32_t GetJumpSpeed() const override { return Field(20); }
    std::int32_t GetValueB() const override { return Field(22); }
    std::int32_t GetValueC() const override { return Field(26); }
    std::int32_t GetValueD() const override { return Field(24); }
    std::int32_t GetMoveMotionValue() const override { return Field(28); }
    std::int32_t GetValueF() const override { return Field(50); }
    std::int32_t GetValueG() const override { return Field(30); }
    std::uint32_t GetPersonalId() const override { return static_cast<std::uint32_t>(Field(64)); }
    std::int32_t GetCostumeValue() const override { return Field(60); }
    std::int32_t GetMonsterWord() const override { return Field(60); }
    std::int32_t GetMotionCategory() const override { return Field(62); }
    const CAlgoFixData* GetAlgoFixData() const override;
    const CAllyMonsterData* GetAllyMonsterRecord() const override;
    const char* GetName() const override;
    std::int32_t GetValueH() const override { return Field(56); }
    std::int32_t GetValueI() const override { return Field(58); }
    float GetScale() const override;
    std::int32_t GetScaleByteA() const override;
    std::int32_t GetScaleByteB() const override;
    std::int32_t GetScaleByteC() const override;
    std::int32_t GetDetailByte() const override;
    std::int32_t GetResistId() const override;

protected:
    // The signed 16-bit monster field at byte n (0 without a record), and the same as
    // a 0..9999 stat.
    std::int32_t Field(std::uint32_t n) const;
    std::int32_t Stat(std::uint32_t n) const;

    const CMonsterData* m_monster = nullptr;
};

class CUnitTypeAllyMonster final : public CUnitTypeEnemyMonster {
public:
    bool Init(std::uint32_t id, std::uint8_t partySlot, bool noList);
    std::int32_t GetAllyMonsterParam() const override;
    CHitPointRange GetMaxHp() const override;
    std::int32_t GetStatA() const override { return AllyStat(0); }
    std::int32_t GetStatB() const override { return AllyStat(1); }
    std::int32_t GetStatC() const override { return AllyStat(2); }
    std::int32_t GetValueA() const override;
    const CAllyMonsterData* GetAllyMonsterRecord() const override { return m_ally; }
    std::int32_t GetAllyValueA() const override;
    std::int32_t GetAllyValueB() const override;
    std::int32_t GetAllyValueC() const override;
    std::int32_t GetAllyValueD() const override;
    std::int32_t GetResistId() const override;

private:
    std::int32_t AllyStat(std::uint32_t i) const;

    const CAllyMonsterData* m_ally = nullptr;
};

class CUnitTypeArms final : public CBattleUnitType {
public:
    bool Init(std::uint32_t id, std::uint8_t partySlot, bool noList);
    const CArmsFixData* GetArmsRecord() const override { return m_arms; }
    CHitPointRange GetMaxHp() const override { return CHitPointRange(1.0f, 0.0f, 999999.0f); }
    std::int32_t GetStatA() const override;
    std::int32_t GetValueF() const override;
    std::uint32_t GetPersonalId() const override;
    std::int32_t GetCostumeValue() const override;
    std::int32_t GetMotionCategory() const override;
    const char* GetName() const override;

private:
    const CArmsFixData* m_arms = nullptr;
};

// Exchanges the costume of two family unit types' equipment records (the showcase's copy
// and the scene's); nothing unless both keys name loaded family types.
void SwapUnitTypeCostume(const CUnitKey& a, const CUnitKey& b);

// The battle's factory, which the world installs in the unit-type manager.
IUnitTypeFactory& GetBattleUnitTypeFactory();
// The scenario's unit types: the party records, the placements, the arms and monster
// groups of the object tables; false when any request failed.
bool LoadBattleUnitTypes(CUnitTypeManager& types, const S_SCENARIO_OBJECTS& objects);
