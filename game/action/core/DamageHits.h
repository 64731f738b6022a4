#pragma once
// One hit of an attack object on a unit, built on the damage pass's stack for one
// contact and thrown away after `Run`: whether it may hit, its judgement, the damage,
// and the presentation steps in their fixed order. The Obj2Unit form credits the
// attack's owner (its master); the NoMaster form hits for nobody.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CVeskDataBase;
class CVeskModuleActionBase;
class CVeskModuleActionAAD;
class CVeskModulePositionBase;
struct SAttackRecordView;
struct SDefeatInfo;

class CVeskCollideDamageBase {
public:
    CVeskCollideDamageBase();
    virtual ~CVeskCollideDamageBase() = default;
    virtual void Run() = 0;

    Matrix44 m_hitTransform;
    const SAttackRecordView* m_attackRecord = nullptr;
    // -1 unset, 0 the target was defeated by this hit, 1 ignored, 2 landed.
    std::int32_t m_result = -1;
    std::int32_t m_outcome = -1;
    std::int32_t m_poiseLevel = -1;
    float m_attackAngle = 6.2831855f;
    float m_relativeAngle = 6.2831855f;
    float m_attackerHeight = 0.0f;
    std::int32_t m_reaction = -1;
    float m_knockbackDistance = 0.0f;
    float m_knockbackHeight = 0.0f;
    float m_knockbackAngle = 6.2831855f;
    float m_knockbackRate = 1.0f;
    std::int32_t m_damage = 0;
    std::int32_t m_shownDamage = 0;
    float m_popupHeightOffset = 0.0f;
    float m_popupValue = 0.0f;
    std::int32_t m_conditionApplied = -1;
    bool m_reactionApplied = false;
    bool m_guardRoll = false;
    bool m_evadeRoll = false;
    bool m_critical = false;
};

class CVeskCollideDamageNoMasterObj2Unit : public CVeskCollideDamageBase {
public:
    CVeskCollideDamageNoMasterObj2Unit(CVeskDataBase* attacker, CVeskDataBase* target, std::int32_t targetObject);
    void Run() override;

    virtual bool CanHit();
    virtual bool IsCritical() { return false; }
    virtual bool IsSpecialBlock() { return false; }
    virtual bool HasCounterBonus() { return false; }
    virtual std::int32_t GetPoiseLevel();
    virtual float GetKnockbackAngle();
    virtual float GetRelativeAngle();
    virtual float GetKnockbackRate() { return 1.0f; }
    virtual void CalcDamage() {}
    virtual void ApplyConditions();
    virtual void OnDamageApplied();
    virtual void CalcReaction();
    virtual float GetAttackAngle();
    virtual void ApplyReaction();
    virtual void UpdateHitTransform();
    virtual void OnMissed() {}
    virtual void OnHitReserved() {}
    virtual void ShowDamage();
    virtual void PlayHitSound();
    virtual void PlayHitVoice();
    virtual void ShakeOnHit() {}
    virtual void UpdateMasterTarget() {}
    virtual void CreateHitPair();
    virtual void ApplyMasterFeedback() {}
    virtual void NotifyPlayerHit() {}
    virtual void OnGuardOutcome() {}
    virtual void PushTargetBody() {}
    virtual std::int32_t GetVoiceKind() { return m_result == 0 ? 7 : -1; }
    virtual void ShowHitMarker() {}

    CVeskDataBase* m_attacker = nullptr;
    CVeskModuleActionAAD* m_attackerAction = nullptr;
    CVeskDataBase* m_target = nullptr;
    CVeskModuleActionBase* m_targetAction = nullptr;
    std::int32_t m_targetObject = -1;

    // The guard tests the judgement and the guard outcome share.
    bool FacingTest() const;
    bool ConditionKindTest() const;
    bool GuardA() const;
    bool GuardB() const;
    bool GuardFailed() const;
    bool GuardReaction() const;
    bool IsGuarding() const;
    bool ShrugOff() const;
    bool Evade() const;
    bool FullResist() const;

protected:
    void Judge();
    void RequestHitVibration();
    // The position the attack angle looks at: the attacker's, or the master's.
    virtual Vector4 GetAngleSource() const;
    // The unit the condition credits: the master's for an owned hit, none here.
    virtual std::int32_t GetConditionSource() const { return -1; }
    // The hit that judged the target's guard the way outcome 6 does.
    bool IsGuardedOutcome() const { return m_outcome == 6 || (m_outcome >= 9 && m_outcome <= 11); }
    // A hit that did no damage (outcomes 12-17) while the battle lets its popup show.
    bool IsReactionInBand() const;
    void ApplyTargetReaction();
    void StopAt(std::int32_t outcome, std::int32_t reaction, float distance);
    // The knock-back's direction by flags 31, 38 and 24 (else away from the attack),
    // and the record's own turn (byte 114, degrees) added to an angle.
    float GetBaseKnockbackAngle() const;
    float AddRecordTurn(float angle) const;
    // The defeat report and the hit marks every hit shares after the damage.
    void FinishDamage(std::int32_t killer, const SDefeatInfo* info);
    bool IsElementMatch() const;
    // The presentation both classes share; the master is null for a masterless hit.
    void ShowDamageFor(const CVeskDataBase* master, bool masterSide, bool masterKind, bool targetSide);
    void PlayHitSoundFor(const CVeskDataBase* master);
};

class CVeskCollideDamageObj2Unit : public CVeskCollideDamageNoMasterObj2Unit {
public:
    CVeskCollideDamageObj2Unit(CVeskDataBase* attacker, CVeskDataBase* target, std::int32_t targetObject);

    bool CanHit() override;
    bool IsCritical() override;
    bool IsSpecialBlock() override;
    bool HasCounterBonus() override;
    float GetKnockbackAngle() override;
    void CalcDamage() override;
    void OnDamageApplied() override;
    void ApplyReaction() override;
    void ShowDamage() override;
    void PlayHitSound() override;
    void ShakeOnHit() override;
    void ApplyMasterFeedback() override;
    void OnGuardOutcome() override;
    void CreateHitPair() override;
    void NotifyPlayerHit() override;
    void ShowHitMarker() override;
    std::int32_t GetVoiceKind() override;
    void UpdateMasterTarget() override;

    CVeskDataBase* m_master = nullptr;
    CVeskModuleActionBase* m_masterAction = nullptr;
    CVeskModulePositionBase* m_masterPosition = nullptr;
    std::uint32_t m_reserved = 0;

protected:
    Vector4 GetAngleSource() const override;
    std::int32_t GetConditionSource() const override;
};

// The unit an attack object credits: its owner, or a clone owner's source unit; null
// when the owner is gone or a clone's source is.
CVeskDataBase* ResolveDamageMaster(const CVeskDataBase* attackObject);
