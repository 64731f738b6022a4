#pragma once
// An attack object that sits on a point of the battle's collision world by its owner
// and strikes one target again and again: the strikes' damage, sound and flag come from
// the record of the attack that made it, their number from its spawn and the wait
// between them from common word 319.
#include "game/action/actions/AttackObjectAction.h"

class CVeskModuleActionMultiAttack : public CVeskModuleActionAAD {
public:
    void Init() override;
    void UpdateEarlyC() override;
    // It does not fly.
    void UpdatePositionPre(CVeskModulePositionBase* /*position*/) override {}
    void UpdatePositionMain(CVeskModulePositionBase* /*position*/) override {}
    void UpdatePositionPost(CVeskModulePositionBase* position) override;
    std::int32_t GetDamageValueA() const override;
    std::int32_t GetDamageValueB() const override;
    std::int32_t GetDamageValueC() const override;
    std::int32_t GetMaxHits() const override { return m_strikeCount; }
    std::int32_t GetRehitInterval() const override { return CommonParamWord(319); }
    std::uint32_t GetHitSoundId() const override;
    bool HasHitSound() const override;
    bool TestParamFlagA19() const override;
    bool CanHit(std::int32_t unitSlot) const override;

    const SAttackRecordView* GetSourceRecord() const { return reinterpret_cast<const SAttackRecordView*>(m_kindValue); }
    std::int32_t GetStrikeCount() const { return m_strikeCount; }
    std::int32_t GetStrikeMode() const { return m_strikeMode; }

private:
    std::int32_t ScaledDamage(std::int32_t value) const;

    std::int32_t m_strikeCount = 0;
    std::int32_t m_strikeMode = 0;
};
