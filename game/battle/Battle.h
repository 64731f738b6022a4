#pragma once
// The battle's army slots and actor entries, so far as the data tables read them.
#include "game/data/UnitType.h"
#include "platform/Assert.h"

#include <cstdint>

// An army slot: the unit type standing there, or none.
class CArmy {
public:
    const CUnitType* GetUnitType() const { return m_unitType; }
    void SetUnitType(const CUnitType* type) { m_unitType = type; }

private:
    const CUnitType* m_unitType = nullptr;
};

// The battle's actor entries, each naming the army slot of its actor. The instance is
// also what the tables ask for an actor's unit type.
class CBattle final : public IBattleActorUnits {
public:
    static constexpr std::uint32_t kActorCount = 316;
    static constexpr std::uint32_t kArmyCount = 536;
    static constexpr std::uint32_t kNoArmy = 0xFFFFFFFFu;

    static CBattle* GetInstance() { return s_instance; }
    static void SetInstance(CBattle* battle) {
        s_instance = battle;
        IBattleActorUnits::Register(battle);
    }

    void SetActorArmySlot(std::uint32_t actor, std::uint32_t slot) {
        if (actor < kActorCount) m_actorArmySlots[actor] = slot;
    }
    // The actor's army, or null for an actor or slot out of range.
    const CArmy* GetActorArmy(std::uint32_t actor) const {
        if (actor >= kActorCount) return nullptr;
        const std::uint32_t slot = m_actorArmySlots[actor];
        return slot < kArmyCount ? &m_armies[slot] : nullptr;
    }
    // The slot is the battle's own numbering, never read from data.
    CArmy& GetArmy(std::uint32_t slot) {
        OVT_ASSERT(slot < kArmyCount);
        return m_armies[slot < kArmyCount ? slot : 0];
    }

    const CUnitType* GetActorUnitType(std::uint32_t actor) const override {
        const CArmy* army = GetActorArmy(actor);
        return army != nullptr ? army->GetUnitType() : nullptr;
    }

private:
    static inline CBattle* s_instance = nullptr;
    std::uint32_t m_actorArmySlots[kActorCount] = {};
    CArmy m_armies[kArmyCount];
};
