#pragma once
// Units of the battle as the data tables see them: the unit type's personal ids, its
// damage facet, the registry of the battle's unit types and the actors' unit types.
// The battle world fills these in; the tables only read them, so they sit here, below
// the battle.
#include "game/data/UnitKey.h"
#include "platform/Assert.h"

#include <cstdint>

class CBonusValues;
struct CFamilyData;
struct CMonsterData;

class CUnitType {
public:
    virtual ~CUnitType() = default;
    virtual std::uint32_t GetPersonalId() const = 0;
    virtual std::uint32_t GetPersonalFamilyId() const = 0;
    virtual const CUnitKey& GetKey() const = 0;
    // Only family-member unit types carry bonus values; null for the others.
    virtual const CBonusValues* GetBonusValues(std::uint32_t /*partyPosition*/) const { return nullptr; }
    // Word 41 of the unit type's record, its type code; -1 without a record.
    virtual std::int32_t GetRecordWord41() const { return -1; }
    // The family member's row, the (enemy or allied) monster's row; null for the
    // kinds without one.
    virtual const CFamilyData* GetFamilyRecord() const { return nullptr; }
    virtual const CMonsterData* GetMonsterRecord() const { return nullptr; }
    // The allied monster's parameter (signed byte 26 of its allied record); -1 for
    // every other kind.
    virtual std::int32_t GetAllyMonsterParam() const { return -1; }
};

// The damage facet of a unit.
class IDamageCalcObject {
public:
    virtual ~IDamageCalcObject() = default;
    virtual const CUnitType* GetUnitType() const = 0;
    // The resist record's signed value at index 0..11; 0 when missing.
    virtual std::int32_t GetResistance(std::uint32_t index) const = 0;
};

// The battle's unit types in an indexed list; the battle registers them as it sets up.
class CUnitTypeManager {
public:
    static constexpr std::uint32_t kCapacity = 64;
    static constexpr std::uint32_t kPartySize = 4;

    static CUnitTypeManager* GetInstance() { return s_instance; }
    static void SetInstance(CUnitTypeManager* manager) { s_instance = manager; }

    // False when full.
    bool Add(CUnitType* type) {
        if (m_count >= kCapacity || type == nullptr) return false;
        m_types[m_count++] = type;
        return true;
    }
    void Clear() { m_count = 0; }
    std::uint32_t GetCount() const { return m_count; }
    const CUnitType* Get(std::uint32_t i) const { return i < m_count ? m_types[i] : nullptr; }
    // The first unit type whose key equals the key; null when none.
    const CUnitType* FindUnitType(const CUnitKey& key) const {
        for (std::uint32_t i = 0; i < m_count; ++i) {
            const CUnitKey& k = m_types[i]->GetKey();
            if (k.id == key.id && k.kind == key.kind && k.partySlot == key.partySlot) return m_types[i];
        }
        return nullptr;
    }
    void SetPartyUnitType(std::uint32_t position, const CUnitType* type) {
        OVT_ASSERT(position < kPartySize);
        if (position < kPartySize) m_party[position] = type;
    }
    const CUnitType* GetPartyUnitType(std::uint32_t position) const {
        return position < kPartySize ? m_party[position] : nullptr;
    }

private:
    static inline CUnitTypeManager* s_instance = nullptr;
    CUnitType* m_types[kCapacity] = {};
    std::uint32_t m_count = 0;
    const CUnitType* m_party[kPartySize] = {};
};

// Null for a key without kind (0xFF) or with a negative id, or when the manager has no
// such unit type.
inline const CUnitType* GetUnitTypeOfKey(const CUnitKey& key) {
    if (key.kind == CUnitKey::kNone || static_cast<std::int16_t>(key.id) < 0) return nullptr;
    const CUnitTypeManager* manager = CUnitTypeManager::GetInstance();
    return manager != nullptr ? manager->FindUnitType(key) : nullptr;
}

// The battle's actors as the tables see them. The running battle registers itself;
// without one no actor has a unit type.
class IBattleActorUnits {
public:
    virtual ~IBattleActorUnits() = default;
    // The unit type in the actor's army slot; null for an actor or slot out of range
    // or an empty slot.
    virtual const CUnitType* GetActorUnitType(std::uint32_t actor) const = 0;

    static const IBattleActorUnits* GetRegistered() { return s_registered; }
    static void Register(const IBattleActorUnits* actors) { s_registered = actors; }

private:
    static inline const IBattleActorUnits* s_registered = nullptr;
};
