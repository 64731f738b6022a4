#pragma once
// An actor entry of the battle: ties an actor index of the action system to the unit it
// embodies, credits its defeats and holds the timer that delays a dead unit's removal.
#include "game/battle/UnitTimer.h"
#include "game/data/UnitKey.h"

#include <cstdint>

class CArmy;

class CBattleActorEntry {
public:
    static constexpr std::uint32_t kNoActor = 316;
    static constexpr std::uint32_t kNoSlot = 536;

    // The index is kept unless it is 316; unit none, flag word 1, timer stopped.
    void Reset(std::uint32_t actorIndex);
    std::uint32_t GetActorIndex() const { return m_actorIndex; }
    std::uint32_t GetUnitSlot() const { return m_unitSlot; }
    void SetUnitSlot(std::uint32_t slot) { m_unitSlot = slot; }
    std::uint32_t GetFlagWord() const { return m_flagWord; }
    // How often its unit's AI thinks (0 most often .. 3), as the army-unit sorter last
    // classed the actor.
    std::uint32_t GetUpdateClass() const { return m_updateClass; }
    void SetUpdateClass(std::uint32_t updateClass) { m_updateClass = updateClass; }

    // The unit; null for slot 536 or without a battle world.
    CArmy* GetArmy() const;
    // 2 without a unit.
    std::uint32_t GetSide() const;
    const CUnitKey& GetUnitKey() const;
    bool IsUnitAlive() const;
    void RequestAward();
    void SetDeathMotionEnd();

    // A summoned killer (status kind 9 or 10) is credited to the actor that summoned it:
    // the actor of the army its own army links to.
    static std::uint32_t ResolveKillerActor(std::uint32_t killerActor);
    // Once per unit: the defeat is counted for the player controlling the killer's unit
    // when that unit fights on player 0's side, and the unit is marked defeated.
    void OnDefeated(std::uint32_t killerActor, std::uint64_t argument);

    // The dying unit's removal waits parameter block 1 word 2 hundredths of a second;
    // party members are never removed, commanders wait for their timer.
    void UpdateRemoval();
    // Advances the removal timer; true when its removal ran.
    bool AdvanceRemovalTimer(float seconds);
    bool IsRemovalTimerRunning() const { return m_removalTimer.running; }
    float GetRemovalInterval() const { return m_removalTimer.interval; }
    bool TryFinishRemoval();

private:
    void FinishRemoval();
    void StopTimer();

    std::uint32_t m_actorIndex = kNoActor;
    std::uint32_t m_unitSlot = kNoSlot;
    std::uint32_t m_flagWord = 1;
    std::uint32_t m_updateClass = 0;
    SUnitTimer m_removalTimer;
};
