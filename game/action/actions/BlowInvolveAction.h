#pragma once
// The attack object that rides a unit knocked flying so that the unit strikes those it
// crashes into: it stays on the flying unit (its linked target), collides only while
// the unit flies faster than common word 195 / 10 a frame or is in a node of attribute
// 51, hits only from its own size above the ground, and hands on knock-back values no
// larger than the unit's speed. It ends when the unit leaves its blown-away node
// (attribute 11). The attack that launched the unit is its source record.
#include "game/action/actions/AttackObjectAction.h"
#include "game/action/core/ActorHandle.h"

class CVeskModuleActionBlowInvolve : public CVeskModuleActionAAD {
public:
    void UpdateEarlyC() override;
    void UpdatePositionPost(CVeskModulePositionBase* position) override;
    void UpdateCollision(CVeskModuleCollisionBase* collision) override;
    float GetShapeHeight() const override;
    float GetParamValueA() const override;
    float GetParamValueB() const override;
    float GetParamValueD() const override;
    float GetParamValueE() const override;
    bool CanHit(std::int32_t unitSlot) const override;

    const SAttackRecordView* GetSourceRecord() const { return reinterpret_cast<const SAttackRecordView*>(m_kindValue); }
    ActorHandle GetInvolvedHandle() const { return m_involvedHandle; }

private:
    // min(the carrier's speed, the source's value), fading over the object's life.
    float KnockBack(float speed, float value) const;
    float HorizontalSpeed() const;
    float VerticalSpeed() const;

    ActorHandle m_involvedHandle = kNoActorHandle;
};
