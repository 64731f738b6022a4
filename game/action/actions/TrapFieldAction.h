#pragma once
// A trap laid on the ground: besides its hits, every so many frames it gives its
// record's condition to each hostile army without an actor inside its radius, and it
// costs its owner one gauge unit at a fixed interval while it stays. The kind block:
// word 0 non-zero spares what is not free to launch, 1 the upkeep interval (frames),
// 2 not negative links the trap to its owner by a pair.
#include "game/action/actions/AttackObjectAction.h"

class CVeskModuleActionTrapField : public CVeskModuleActionAAD {
public:
    void Init() override;
    std::int32_t Term() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    bool CanHit(std::int32_t unitSlot) const override;

    float GetUpkeepTimer() const { return m_upkeepTimer; }

private:
    void GiveConditions();

    float m_upkeepTimer = 0.0f;
};
