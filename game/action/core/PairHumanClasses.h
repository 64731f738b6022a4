#pragma once
// The pairs that hold one human on another: a hold at the holder's root for as long as
// both nodes say so (kind 1), and a human held on an object that belongs to an owner,
// whose node drives the hold (kind 18).
#include "game/action/core/PairClasses.h"

class CVeskModuleActionBase;

class CVeskPairLv1PairHuman : public CVeskPairQuiet {
public:
    void Term() override;
    void SetRecordTable(const void* table, std::uint16_t index, std::int8_t option) override;
    bool MatchesRecordValue(std::uint32_t value) const override;
    void BeginFrame() override;
    void UpdateAfterMotion() override;
    void UpdateCollision() override;
    void UpdateModelPhaseEnd() override;
    void UpdatePose() override;
    bool IsFinished() override;

    virtual void Release();
    // The action module that drives the hold: motion, time, hold test and counter.
    virtual CVeskModuleActionBase* GetFirstActionModule() const;
    virtual void OnHeldMotionApplied() {}

    const std::uint8_t* m_record = nullptr;

protected:
    bool IsSecondHeld() const;
};

class CVeskPairLv2AttachHuman final : public CVeskPairLv1PairHuman {
public:
    static constexpr std::uint32_t kModelAttached = 1u << 1;

    void Init() override;
    void Term() override;
    void SetShortParam(std::int16_t value) override { m_positionNumber = value; }
    bool Involves(const CVeskDataBase* actor) const override;
    void UpdateCollision() override {}
    void UpdateAfterModelTransform() override;
    void UpdateModelPhaseEnd() override;
    void UpdatePose() override;
    bool IsFinished() override;
    void Release() override;
    CVeskModuleActionBase* GetFirstActionModule() const override;

    // The actor the first actor's status names as its owner; null without one.
    CVeskDataBase* GetOwner() const;

    std::int32_t m_positionNumber = 0;
};
