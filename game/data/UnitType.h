#pragma once
// Units of the battle as the data tables see them: the unit type's personal ids, its
// damage facet, the registry of the battle's unit types and the actors' unit types.
// The battle world fills these in; the tables only read them, so they sit here, below
// the battle.
#include "game/data/UnitKey.h"
#include "game/main/Singleton.h"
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
    // Slot 41: a monster's signed 16-bit field at byte 60, its type code;
    // -1 for the other kinds.
    virtual std::int32_t GetMonsterWord() const { return -1; }
    // The family member's row, the (enemy or allied) monster's row; null for the
    // kinds without one.
    virtual const CFamilyData* GetFamilyRecord() const { return nullptr; }
    virtual const CMonsterData* GetMonsterRecord() const { return nullptr; }
    // The allied monster's parameter (signed byte 26 of its allied record); -1 for
    // every other kind.
    virtual std::int32_t GetAllyMonsterParam() const { return -1; }

    // The bank of the type's own voices, by its character code as a party slot names
    // it: a family member's id (0..99, the banks with a second half) and a monster's
    // id after them (100..299, allied and enemy alike); kNoVoiceBank for arms.
    static constexpr std::uint32_t kNoVoiceBank = 300;
    std::uint32_t GetVoiceBank() const {
        const CUnitKey& key = GetKey();
        switch (key.kind) {
        case CUnitKey::kFamilyMember: return key.id < 100 ? key.id : kNoVoiceBank;
        case CUnitKey::kAllyMonster:
        case CUnitKey::kEnemyMonster: return key.id < 200 ? 100u + key.id : kNoVoiceBank;
        default: return kNoVoiceBank;
        }
    }
};

// The damage facet of a unit: what the damage calculation and the condition tables
// ask of a battle unit or a crowd. Every question but the two below answers the empty
// value unless a unit overrides it.
class IDamageCalcObject {
public:
    virtual ~IDamageCalcObject() = default;
    virtual bool IsPlayerOrPlayerOwned() const { return false; }
    virtual bool IsFamily() const { return false; }
    virtual bool IsMonster() const { return false; }
    virtual bool IsAllyMonster() const { return false; }
    virtual bool IsArms() const { return false; }
    virtual bool IsPlayerControlled() const { return false; }
    virtual bool IsPartyMember() const { return false; }
    virtual const CUnitType* GetUnitType() const = 0;
    // Attack, defence and spell power, each 0..9999.
    virtual std::int32_t GetStatA() const { return 0; }
    virtual std::int32_t GetStatB() const { return 0; }
    virtual std::int32_t GetStatC() const { return 0; }
    // The guard value a guarded hit is lowered by.
    virtual std::int32_t GetUnitTypeValueA() const { return 0; }
    // The resist record's signed value at index 0..11; 0 when missing.
    virtual std::int32_t GetResistance(std::uint32_t index) const = 0;
    virtual const CBonusValues* GetBonusValues() const { return nullptr; }
    virtual std::int32_t GetNavMode() const { return 0; }
    virtual float GetDamageRate() const { return 0.0f; }
    virtual bool TestFlag37() const { return false; }
    virtual bool TestFlag18() const { return false; }
    virtual bool TestFlagB5() const { return false; }
    virtual bool TestFlagB7() const { return false; }
    virtual bool IsGaugeFullAndFlag30() const { return false; }
    virtual bool IsMob() const { return false; }
    virtual std::int32_t GetHp() const { return 0; }
    virtual std::int32_t GetMaxHp() const { return 0; }
    // The changes answer the hit points after them.
    virtual std::int32_t AddHp(std::int32_t /*delta*/) { return 0; }
    virtual std::int32_t SetHp(std::int32_t /*value*/) { return 0; }
    virtual float GetHpRatio() const { return 0.0f; }
    virtual std::int32_t GetMp() const { return 0; }
    virtual std::int32_t AddMp(std::int32_t /*delta*/) { return 0; }
    virtual void OnDamagedBy(IDamageCalcObject* /*attacker*/) {}
};

// What creates and destroys the battle's own unit types: the battle installs it, the
// tables below it only look types up.
class IUnitTypeFactory {
public:
    virtual ~IUnitTypeFactory() = default;
    // Null when the key's records are missing.
    virtual CUnitType* CreateUnitType(const CUnitKey& key) = 0;
    virtual void DestroyUnitType(CUnitType* type) = 0;
    // The keys a type brings along (a family member's linked member, a monster's linked
    // monster), requested after it.
    virtual void AddDependents(const CUnitType& /*type*/) {}
};

// The battle's unit types, indexed by their key: a party-slot key finds the party
// member whatever its id, every other key by kind and id (family 0..99, allied and
// enemy monsters 0..199, arms 0..9). A requested key is recorded before its type is
// created, so a failing creation is not retried.
class CUnitTypeManager : public ISingleton<CUnitTypeManager> {
public:
    static constexpr std::uint32_t kCapacity = 514;
    static constexpr std::uint32_t kPartySize = 4;
    static constexpr std::uint32_t kPlayers = 2;

    CUnitTypeManager() { Init(); }
    ~CUnitTypeManager() override { Term(); }

    // The position of the key in the index map; -1 when the key has none. Each kind
    // keeps to its own id range, so an id past it never lands on another kind's index.
    static std::int32_t GetKeyIndex(const CUnitKey& key) {
        if (key.kind == CUnitKey::kNone || static_cast<std::int16_t>(key.id) < 0) return -1;
        if (key.partySlot < kPartySize) return key.partySlot;
        static constexpr std::int16_t kBase[5] = {4, 104, 304, -1, 504};
        static constexpr std::uint16_t kIds[5] = {100, 200, 200, 0, 10};
        if (key.kind > CUnitKey::kArms || key.id >= kIds[key.kind]) return -1;
        return kBase[key.kind] + key.id;
    }

    void SetFactory(IUnitTypeFactory* factory) { m_factory = factory; }
    void Init();
    // Destroys the types the manager created and forgets every key.
    void Term();
    // Controlled slot 0 back to party slot 0.
    void ResetAll() { m_controlled[0] = 0; }

    // Records the key and creates its type; false when it was requested before, the
    // list is full or creation failed.
    bool AddUnitType(const CUnitKey& key, bool withDependents = false);
    // Appends a type made elsewhere (its owner keeps it) and indexes it.
    bool Add(CUnitType* type);
    void RemoveUnitType(const CUnitKey& key);
    // The party slot's member becomes code 0..99 (a family member) or 100..299 (allied
    // monster code - 100); the slot's type is removed first, any other code leaves it
    // empty.
    bool ReplacePartyMember(std::uint32_t partySlot, std::int32_t code);

    std::uint32_t GetCount() const { return m_count; }
    const CUnitType* Get(std::uint32_t i) const { return i < m_count ? m_types[i] : nullptr; }
    CUnitType* FindUnitType(const CUnitKey& key) const {
        const std::int32_t position = GetTypeIndex(key);
        return position >= 0 && static_cast<std::uint32_t>(position) < m_count ? m_types[position] : nullptr;
    }
    bool HasUnitType(const CUnitKey& key) const { return FindUnitType(key) != nullptr; }
    // The first loaded family type of the family id in list order (party members
    // too), or null.
    CUnitType* FindFamilyType(std::int32_t familyId) const {
        for (std::uint32_t i = 0; i < m_count; ++i) {
            const CUnitKey& key = m_types[i]->GetKey();
            if (key.kind == CUnitKey::kFamilyMember && static_cast<std::int32_t>(key.id) == familyId) return m_types[i];
        }
        return nullptr;
    }
    const CUnitType* GetPartyUnitType(std::uint32_t partySlot) const {
        return partySlot < kPartySize ? FindUnitType(CUnitKey::Make(0, 0, static_cast<std::uint8_t>(partySlot))) : nullptr;
    }
    bool HasPartyUnitType(std::uint32_t partySlot) const { return GetPartyUnitType(partySlot) != nullptr; }
    std::int32_t GetTypeIndex(const CUnitKey& key) const {
        const std::int32_t index = GetKeyIndex(key);
        return index >= 0 ? m_indexMap[index] : -1;
    }
    std::int32_t GetPartyTypeIndex(std::uint32_t partySlot) const {
        return partySlot < kPartySize ? m_indexMap[partySlot] : -1;
    }
    bool WasRequested(const CUnitKey& key) const;

    // The party slot each player controls (-1 none).
    std::int32_t GetControlledPartySlot(std::uint32_t player) const { return player < kPlayers ? m_controlled[player] : -1; }
    // Only a party slot 0..3 is taken.
    void SetControlledPartySlot(std::uint32_t player, std::int32_t partySlot) {
        if (player < kPlayers && static_cast<std::uint32_t>(partySlot) < kPartySize) m_controlled[player] = partySlot;
    }
    const CUnitType* GetControlledUnitType(std::uint32_t player) const {
        const std::int32_t slot = GetControlledPartySlot(player);
        return slot >= 0 ? GetPartyUnitType(static_cast<std::uint32_t>(slot)) : nullptr;
    }
    bool IsPlayerControlledUnitKey(const CUnitKey& key) const { return GetControllingPlayerIndex(key) >= 0; }
    // 0 or 1; -1 for a party slot outside 0..3 or controlled by nobody.
    std::int32_t GetControllingPlayerIndex(const CUnitKey& key) const;

private:
    bool IndexUnitType(std::uint32_t position);
    void UnindexUnitType(const CUnitKey& key, std::uint32_t position);

    IUnitTypeFactory* m_factory = nullptr;
    CUnitType* m_types[kCapacity] = {};
    bool m_owned[kCapacity] = {};
    std::uint32_t m_count = 0;
    CUnitKey m_keys[kCapacity] = {};
    std::uint32_t m_keyCount = 0;
    std::int16_t m_indexMap[kCapacity] = {};
    std::int32_t m_controlled[kPlayers] = {0, -1};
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
