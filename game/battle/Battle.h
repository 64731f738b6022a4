#pragma once
// The battle's army slots and actor entries, so far as the data tables read them.
#include "game/data/UnitType.h"
#include "platform/Assert.h"

#include <atomic>
#include <cstdint>

// An army slot: the unit type standing there, or none, with the figures the actors
// read and change through it. Actors step on two threads and set flags of other
// armies, so the flag words are atomic.
class CArmy {
public:
    const CUnitType* GetUnitType() const { return m_unitType; }
    void SetUnitType(const CUnitType* type) { m_unitType = type; }

    // The side word: 0 or 1; 2 none.
    std::int32_t GetSide() const { return m_side; }
    void SetSide(std::int32_t side) { m_side = side; }
    const CUnitKey& GetKey() const { return m_key; }
    void SetKey(const CUnitKey& key) { m_key = key; }

    std::int32_t GetHp() const { return m_hp.load(std::memory_order_relaxed); }
    std::int32_t GetMaxHp() const { return m_maxHp; }
    // Changes keep HP within 0..max.
    void AddHp(std::int32_t amount) { Change(m_hp, amount, m_maxHp); }
    void SetHp(std::int32_t value) { m_hp.store(Clamp(value, m_maxHp), std::memory_order_relaxed); }
    void SetMaxHp(std::int32_t value) { m_maxHp = value; }
    float GetSecondHp() const { return m_secondHp; }
    void SetSecondHp(float value) { m_secondHp = value; }
    std::int32_t GetMp() const { return m_mp.load(std::memory_order_relaxed); }
    std::int32_t GetMaxMp() const { return m_maxMp; }
    void AddMp(std::int32_t amount) { Change(m_mp, amount, m_maxMp); }
    void SetMp(std::int32_t value) { m_mp.store(Clamp(value, m_maxMp), std::memory_order_relaxed); }
    void SetMaxMp(std::int32_t value) { m_maxMp = value; }

    std::uint64_t GetFlags() const { return m_flags.load(std::memory_order_acquire); }
    void SetFlags(std::uint64_t mask) { m_flags.fetch_or(mask, std::memory_order_acq_rel); }
    void ClearFlags(std::uint64_t mask) { m_flags.fetch_and(~mask, std::memory_order_acq_rel); }
    // Army attribute bit 3: the unit takes no HP cost.
    bool IsAttrBit3() const { return m_attributes & 0x08u; }
    void SetAttributes(std::uint32_t attributes) { m_attributes = attributes; }

private:
    static std::int32_t Clamp(std::int32_t value, std::int32_t max) {
        return value < 0 ? 0 : (value > max ? max : value);
    }
    static void Change(std::atomic<std::int32_t>& figure, std::int32_t amount, std::int32_t max) {
        std::int32_t old = figure.load(std::memory_order_relaxed);
        while (!figure.compare_exchange_weak(old, Clamp(old + amount, max), std::memory_order_relaxed)) {
        }
    }

    const CUnitType* m_unitType = nullptr;
    std::int32_t m_side = 2;
    CUnitKey m_key;
    std::atomic<std::int32_t> m_hp{0};
    std::int32_t m_maxHp = 0;
    float m_secondHp = 0.0f;
    std::atomic<std::int32_t> m_mp{0};
    std::int32_t m_maxMp = 0;
    std::atomic<std::uint64_t> m_flags{0};
    std::uint32_t m_attributes = 0;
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

    CArmy* GetActorArmy(std::uint32_t actor) {
        return const_cast<CArmy*>(static_cast<const CBattle*>(this)->GetActorArmy(actor));
    }
    // The army slot of the actor's unit entry; 536 when none.
    std::uint32_t GetActorArmySlot(std::uint32_t actor) const {
        if (actor >= kActorCount) return kArmyCount;
        return m_actorArmySlots[actor] < kArmyCount ? m_actorArmySlots[actor] : kArmyCount;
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
