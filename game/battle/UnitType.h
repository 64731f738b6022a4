#pragma once
// Units of the battle as the data tables see them: the key that names a unit type, the
// unit type's personal ids, its damage facet, the unit-type manager and the battle's
// actor entries. The battle world fills these in; the tables only read them.
#include "game/data/UnitKey.h"

#include <cstdint>

class CUnitType {
public:
    virtual ~CUnitType() = default;
    virtual std::uint32_t GetPersonalId() const = 0;
    virtual std::uint32_t GetPersonalFamilyId() const = 0;
    virtual const CUnitKey& GetKey() const = 0;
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

    static CUnitTypeManager* GetInstance() { return instance_; }
    static void SetInstance(CUnitTypeManager* manager) { instance_ = manager; }

    // False when full.
    bool Add(CUnitType* type) {
        if (count_ >= kCapacity || type == nullptr) return false;
        types_[count_++] = type;
        return true;
    }
    void Clear() { count_ = 0; }
    std::uint32_t GetCount() const { return count_; }
    const CUnitType* Get(std::uint32_t i) const { return i < count_ ? types_[i] : nullptr; }
    // The first unit type whose key equals the key; null when none.
    const CUnitType* FindUnitType(const CUnitKey& key) const {
        for (std::uint32_t i = 0; i < count_; ++i) {
            const CUnitKey& k = types_[i]->GetKey();
            if (k.id == key.id && k.kind == key.kind && k.partySlot == key.partySlot) return types_[i];
        }
        return nullptr;
    }
    void SetPartyUnitType(std::uint32_t position, const CUnitType* type) {
        if (position < kPartySize) party_[position] = type;
    }
    const CUnitType* GetPartyUnitType(std::uint32_t position) const {
        return position < kPartySize ? party_[position] : nullptr;
    }

private:
    static inline CUnitTypeManager* instance_ = nullptr;
    CUnitType* types_[kCapacity] = {};
    std::uint32_t count_ = 0;
    const CUnitType* party_[kPartySize] = {};
};

// An army slot: the unit type standing there, or none.
class CArmy {
public:
    const CUnitType* GetUnitType() const { return unitType_; }
    void SetUnitType(const CUnitType* type) { unitType_ = type; }

private:
    const CUnitType* unitType_ = nullptr;
};

// The battle's actor entries, each naming the army slot of its actor.
class CBattle {
public:
    static constexpr std::uint32_t kActorCount = 316;
    static constexpr std::uint32_t kArmyCount = 536;
    static constexpr std::uint32_t kNoArmy = 0xFFFFFFFFu;

    static CBattle* GetInstance() { return instance_; }
    static void SetInstance(CBattle* battle) { instance_ = battle; }

    void SetActorArmySlot(std::uint32_t actor, std::uint32_t slot) {
        if (actor < kActorCount) actorArmySlots_[actor] = slot;
    }
    // The actor's army, or null for an actor or slot out of range.
    const CArmy* GetActorArmy(std::uint32_t actor) const {
        if (actor >= kActorCount) return nullptr;
        const std::uint32_t slot = actorArmySlots_[actor];
        return slot < kArmyCount ? &armies_[slot] : nullptr;
    }
    CArmy& GetArmy(std::uint32_t slot) { return armies_[slot < kArmyCount ? slot : 0]; }

private:
    static inline CBattle* instance_ = nullptr;
    std::uint32_t actorArmySlots_[kActorCount] = {};
    CArmy armies_[kArmyCount];
};
