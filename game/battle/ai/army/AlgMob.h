#pragma once
// The crowd mover of one crowd slot: it copies its crowd's place each step, keeps its
// goal on the unit it follows and, when its think timer runs out, either picks the
// party unit nearest by area distance to chase or hands its goal to the route step.
#include "game/battle/ai/army/AlgLightMover.h"

#include <cstdint>

class CMob;

class CAlgMob final : public CAlgLightMover {
public:
    CAlgMob() { Init(0); }

    std::uint32_t GetMoverKind() const override { return 1; }
    std::uint32_t GetUnitSlot() const override { return m_mobIndex; }

    void Init(std::uint32_t index);
    void Bind(std::uint32_t index);
    void Refresh();
    void SetCommandWithTarget(std::uint32_t command, std::uint32_t slot);
    bool IsThinkDue() const { return m_thinkTimer <= 0.0f; }
    void CountDownThinkTimer(float dt) { m_thinkTimer = m_thinkTimer > dt ? m_thinkTimer - dt : 0.0f; }

    // The stepping thread's part: the facing request, the sync, the follow, the timer.
    void Update(float dt);
    void Sync();
    void FollowTarget();
    // The worker's part, when the timer has run out.
    void Think();

    std::uint32_t m_mobIndex = 0;

private:
    CMob* Crowd() const;
    bool IsCrowdUsable() const;
};
