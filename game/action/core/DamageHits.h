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
    virtual void ApplyConditions() {}
    virtual void OnDamageApplied() {}
    virtual void CalcReaction() {}
    virtual float GetAttackAngle();
    virtual void ApplyReaction() {}
    virtual void UpdateHitTransform();
    virtual void OnMissed() {}
    virtual void OnHitReserved() {}
    virtual void ShowDamage() {}
    virtual void PlayHitSound() {}
    virtual void PlayHitVoice() {}
    virtual void ShakeOnHit() {}
    virtual void UpdateMasterTarget() {}
    virtual void CreateHitPair() {}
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

protected:
    void Judge();
    void RequestHitVibration();
    // The position the attack angle looks at: the attacker's, or the master's.
    virtual Vector4 GetAngleSource() const;
};

class CVeskCollideDamageObj2Unit : public CVeskCollideDamageNoMasterObj2Unit {
public:
    CVeskCollideDamageObj2Unit(CVeskDataBase* attacker, CVeskDataBase* target, std::int32_t targetObject);

    bool CanHit() override;
    bool HasCounterBonus() override;
    void CalcDamage() override;

    CVeskDataBase* m_master = nullptr;
    CVeskModuleActionBase* m_masterAction = nullptr;
    CVeskModulePositionBase* m_masterPosition = nullptr;
    std::uint32_t m_reserved = 0;

protected:
    Vector4 GetAngleSource() const override;
};

// The unit an attack object credits: its owner, or a clone owner's source unit; null
// when the owner is gone or a clone's source is.
CVeskDataBase* ResolveDamageMaster(const CVeskDataBase* attackObject);
