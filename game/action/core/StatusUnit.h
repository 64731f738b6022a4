#pragma once
// The status module of actors that stand for a battle unit: the unit key, its model
// resources, scale and variant, the unit's figures through the battle, one delayed
// sound cue and the condition requests gathered during the frame.
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusFunctions.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/data/UnitKey.h"

#include <atomic>
#include <cstdint>

// One delayed one-shot battle sound of an actor.
struct ActorSoundCue {
    float armed = 0.0f;
    float remaining = 0.0f;
    std::int32_t cueCounter = 0;
    std::int32_t soundKind = -1;
    std::int32_t actorId = -1;
};

class CVeskModuleStatusUnitCommon : public CVeskModuleStatusBase {
public:
    static constexpr std::uint32_t kPendingConditionCount = 8;
    static constexpr float kGaugeCap = 2160000.0f;

    CVeskModuleStatusUnitCommon() { m_updateGroup = -1; }

    void Init() override;
    void Term() override;
    std::int32_t GetModelVariant() const override { return m_modelVariant; }
    std::int32_t GetMotionSetId() const override;
    std::int32_t GetShapeType() const override { return 3; }
    float GetShapeRadius() const override { return static_cast<float>(m_scalePercent) * 0.01f * 200.0f; }
    // The collision height of the unit's body model; 0 without one.
    std::int32_t GetBodyCollisionHeight() const;
    float GetShapeHeight() const override;
    float GetShapeDepth() const override { return 0.0f; }
    std::int32_t GetScalePercent() const override { return m_scalePercent; }
    float GetScale() const override;
    void FinishFrame(float actionStep) override;

    // --- the unit's figures through the battle ---
    virtual std::int32_t GetSide() const;
    virtual std::int32_t GetHp() const;
    virtual std::int32_t GetSecondHp() const;
    virtual std::int32_t GetMaxHp() const;
    virtual bool AddHp(std::int32_t amount);
    virtual bool ConsumeHp(std::int32_t amount, bool keepAlive);
    virtual std::int32_t GetMp() const;
    virtual std::int32_t GetSecondMp() const;
    virtual std::int32_t GetMaxMp() const;
    virtual bool AddMp(std::int32_t amount);
    virtual bool TryConsumeMp(std::int32_t amount, bool keepAlive);
    virtual void ResetGaugeA() { m_gaugeA = 0.0f; }
    virtual bool IsGaugeAFull() const { return m_gaugeA >= 60.0f; }
    virtual void GrowGaugeA(float step) { m_gaugeA = Grow(m_gaugeA, step); }
    virtual void ResetGaugeB() { m_gaugeB = 0.0f; }
    virtual bool IsGaugeBAtLeast(float threshold) const { return m_gaugeB >= threshold; }
    virtual void GrowGaugeB(float step) { m_gaugeB = Grow(m_gaugeB, step); }
    // Two factors the motion-node action keeps on the unit (1.0 until set).
    virtual void SetStoredFloatA(float value) { m_storedFloatA = value; }
    virtual void SetStoredFloatB(float value) { m_storedFloatB = value; }
    // The stored floats are kept until set again: clearing them is asked for but
    // leaves them as they are.
    virtual void ClearStoredFloats() {}
    virtual float GetStoredFloatA() const { return m_storedFloatA; }
    virtual float GetStoredFloatB() const { return m_storedFloatB; }
    // Ten byte counters. The increments of 0..5 and 7 wrap in 8 bits; 8 stops at 255;
    // 6 has no read of its value, only a test and a count down to 0; 9 adds an amount.
    virtual void SetByteCounter0(std::uint8_t value) { m_byteCounters[0] = value; }
    virtual std::uint8_t GetByteCounter0() const { return m_byteCounters[0]; }
    virtual void IncByteCounter0() { WrapIncByteCounter(0); }
    virtual void SetByteCounter1(std::uint8_t value) { m_byteCounters[1] = value; }
    virtual std::uint8_t GetByteCounter1() const { return m_byteCounters[1]; }
    virtual void IncByteCounter1() { WrapIncByteCounter(1); }
    virtual void SetByteCounter2(std::uint8_t value) { m_byteCounters[2] = value; }
    virtual std::uint8_t GetByteCounter2() const { return m_byteCounters[2]; }
    virtual void IncByteCounter2() { WrapIncByteCounter(2); }
    virtual void SetByteCounter3(std::uint8_t value) { m_byteCounters[3] = value; }
    virtual std::uint8_t GetByteCounter3() const { return m_byteCounters[3]; }
    virtual void IncByteCounter3() { WrapIncByteCounter(3); }
    virtual void SetByteCounter4(std::uint8_t value) { m_byteCounters[4] = value; }
    virtual std::uint8_t GetByteCounter4() const { return m_byteCounters[4]; }
    virtual void IncByteCounter4() { WrapIncByteCounter(4); }
    virtual void SetByteCounter5(std::uint8_t value) { m_byteCounters[5] = value; }
    virtual std::uint8_t GetByteCounter5() const { return m_byteCounters[5]; }
    virtual void IncByteCounter5() { WrapIncByteCounter(5); }
    virtual void SetByteCounter6(std::uint8_t value) { m_byteCounters[6] = value; }
    virtual bool IsByteCounter6Set() const { return m_byteCounters[6] != 0; }
    virtual void DecByteCounter6();
    virtual void SetByteCounter7(std::uint8_t value) { m_byteCounters[7] = value; }
    virtual std::uint8_t GetByteCounter7() const { return m_byteCounters[7]; }
    virtual void IncByteCounter7() { WrapIncByteCounter(7); }
    virtual void SetByteCounter8(std::uint8_t value) { m_byteCounters[8] = value; }
    virtual std::uint8_t GetByteCounter8() const { return m_byteCounters[8]; }
    virtual void IncByteCounter8();
    virtual void SetByteCounter9(std::uint8_t value) { m_byteCounters[9] = value; }
    virtual std::uint8_t GetByteCounter9() const { return m_byteCounters[9]; }
    // Adds in 8 bits unless counter 9 stands at 255.
    virtual void AddByteCounter9(std::uint8_t amount);
    virtual void SetFloatTimer(float value) { m_floatTimer = value; }
    virtual float GetFloatTimer() const { return m_floatTimer; }
    // Raises state bit 34 when the whole part of the timer grows.
    virtual void AddFloatTimer(float amount);
    virtual void SetCounterA(std::uint16_t value) { m_counterA = value; }
    virtual std::uint16_t GetCounterA() const { return m_counterA; }
    virtual void SetCounterB(std::uint16_t value) { m_counterB = value; }
    virtual std::uint16_t GetCounterB() const { return m_counterB; }
    virtual bool IsCounterASet() const { return GetCounterA() != 0; }
    virtual bool IsCounterBSet() const { return GetCounterB() != 0; }
    // One 64-bit word a unit's actions keep between frames; 0 counts as not set.
    virtual void SetStoredWord(std::uint64_t value) { m_storedWord = value; }
    virtual std::uint64_t GetStoredWord() const { return m_storedWord; }
    virtual bool IsStoredWordSet() const { return GetStoredWord() != 0; }
    // The stage heightfield under the position, kept for the frame's later questions.
    virtual void StoreHeightfieldHeight(const Vector4& position);
    virtual float GetStoredHeightfieldHeight() const { return m_storedHeightfieldHeight; }
    // The battle area (0..159) under where the frame left the unit; 160 until the first
    // update and wherever no area is found.
    virtual void UpdateAreaIndex(const Vector4& position);
    virtual std::uint32_t GetAreaIndex() const { return m_areaIndex; }
    virtual void NoOperation() {}
    virtual std::int32_t IsNotUnit() const { return m_id > 315 ? -1 : 0; }
    // Unit stat A through the template's parameter object; 0 for modules without one.
    virtual float GetStatA() const { return 0.0f; }
    // The unit type's stat figures A (tenths) and E (hundredths); no unit-type record
    // carries them yet, so a unit answers 0 as it does without a unit.
    virtual float GetStatFigureA() const { return 0.0f; }
    virtual float GetStatFigureE() const { return 0.0f; }
    virtual float GetStatFigureB() const { return 0.0f; }
    virtual float GetStatFigureC() const { return 0.0f; }
    virtual float GetStatFigureD() const { return 0.0f; }
    virtual float GetStatFigureB2() const { return GetStatFigureB(); }
    virtual float GetStatFigureC2() const { return GetStatFigureC(); }
    virtual float GetStatFigureD2() const { return GetStatFigureD(); }
    // The unit's weapon as its actions ask for it: a unit's weapon is always shown and
    // usable, and the two setters keep nothing.
    virtual void SetStatusValueB(std::int32_t /*value*/) {}
    virtual void SetWeaponValue(std::int32_t /*index*/, std::int32_t /*value*/) {}
    virtual bool IsWeaponHidden() const { return false; }
    virtual bool IsWeaponUsable() const { return true; }
    // A unit is never in a talk of its own; the talking statuses answer this.
    virtual bool IsTalking() const { return false; }

    // --- model resources: the template forwards them to its model object ---
    virtual void SetPartResourceId(std::int32_t /*index*/, std::int32_t /*id*/) {}
    virtual void SetModelResourceId(std::int32_t /*id*/) {}
    virtual void ResetModelResources() {}
    void ApplyModelResources();
    void ResetScalePercent() { m_scalePercent = 100; }
    void ResetModelVariant() { m_modelVariant = 0; }
    virtual void AdvanceGauges(float step, bool growA, bool growB);

    // --- non-virtual members other work uses ---
    float GetHpRatio() const;
    float GetSecondHpRatio() const;
    bool IsHpChanged() const { return GetHp() != GetSecondHp(); }
    bool IsHpAtMost20Percent() const;
    bool IsHpBetween20And40Percent() const;
    // The body points of the unit's personal record: a point's kind (1, 3 or 4; 3
    // without the point), its height and its radius (both from the scale without it).
    std::int32_t GetTargetPointKind(std::int32_t index) const;
    float GetTargetPointHeight(std::int32_t index) const;
    float GetTargetPointRadius(std::int32_t index) const;
    // A player unit takes up its type's costume again, with the variant, gauge A and
    // scale reset, and hides itself when that costume's model is not there.
    void RefreshUnitState();
    bool TryConsumeHp(std::int32_t amount, bool keepAlive);
    bool AddPendingCondition(const SPendingCondition& entry);
    std::uint32_t GetPendingConditions(SPendingCondition* out) const;
    void ClearPendingConditions();
    void RefreshUnitKeyState();
    void StartActorSoundCue(std::int32_t soundKind, std::int32_t actorId, float delay);

    ActorSoundCue m_soundCue;
    SPendingCondition m_pendingConditions[kPendingConditionCount];
    std::int32_t m_modelVariant = -1;
    std::int32_t m_scalePercent = 100;
    float m_runningTime = 0.0f;
    CUnitKey m_unitKey;
    float m_gaugeA = 0.0f;
    float m_gaugeB = 0.0f;
    float m_storedFloatA = 1.0f;
    float m_storedFloatB = 1.0f;
    std::uint64_t m_storedWord = 0;
    float m_storedHeightfieldHeight = 0.0f;
    std::uint32_t m_areaIndex = 160;
    std::uint8_t m_byteCounters[10] = {};
    float m_floatTimer = 0.0f;
    std::uint16_t m_counterA = 0;
    std::uint16_t m_counterB = 0;
    std::atomic<std::uint8_t> m_pendingClaims{0};

    // The carried weapon's value and equipment entry of slot 0 or 1; -1 without them.
    virtual std::int32_t GetWeaponValueAt(std::int32_t /*index*/) const { return -1; }
    virtual std::int32_t GetEquipmentEntryAt(std::int32_t /*index*/) const { return -1; }
    // The actor the unit has linked as its target; null without one.
    virtual CVeskDataBase* GetLinkedTargetActor() const { return nullptr; }
    // The hit target's lock value (a collision object id; -1 none) and the drop of its
    // link, answered by the unit template's hit-target function.
    virtual std::int32_t GetLockValue() const { return -1; }
    virtual void ClearTargetLink(bool /*force*/) {}
    // What the hits the unit lands remember of their target: whether its hit-target
    // function keeps one, the target with its collision object, and the lock value that
    // takes an object only while it holds none (0..1023).
    virtual bool IsHitTargetEnabled() const { return false; }
    virtual void SetHitTarget(CVeskDataBase* /*actor*/, std::int32_t /*object*/) {}
    // Whether the remembered target still resolves to a live actor.
    virtual bool HasHitTarget() const { return GetLinkedTargetActor() != nullptr; }
    virtual std::int32_t GetHitTargetValue() const { return -1; }
    virtual void SetLockValue(std::int32_t /*object*/) {}

protected:
    // The unit type of the unit the actor stands for; null without one.
    const CUnitType* OwnUnitType() const;
    static float Grow(float gauge, float step) { return kGaugeCap - step > gauge ? gauge + step : kGaugeCap; }
    // The unit's actor index for the battle's by-index figures; 316 when none.
    std::uint32_t UnitIndex() const { return m_id >= 0 && m_id < 316 ? static_cast<std::uint32_t>(m_id) : 316u; }
    void UpdateSoundCue();
    void ApplyPendingConditions();
    // What unit Init does; the clone and the variants over the template reuse it.
    void RunUnitInit();
    void RunUnitTerm();

private:
    // The one body of the wrapping increments of counters 0..5 and 7.
    void WrapIncByteCounter(std::uint32_t counter) { ++m_byteCounters[counter]; }
};

template <class Param, class Model, class Weapon, class HitTarget, class Fight, class Talk>
class CVeskModuleStatusUnitTmpl : public CVeskModuleStatusUnitCommon,
                                  public Param,
                                  public Model,
                                  public Weapon,
                                  public HitTarget,
                                  public Fight,
                                  public Talk {
public:
    void Init() override { RunUnitInit(); }
    void Term() override { RunUnitTerm(); }
    std::int32_t GetModelResourceId() const override { return Model::GetResourceId(); }
    std::int32_t GetPartResourceId(std::int32_t index) const override { return Model::GetPartResourceId(index); }
    std::int32_t GetSubModelId() const override { return Model::GetSubModelId(); }
    void SetPartResourceId(std::int32_t index, std::int32_t id) override { Model::SetPartResourceId(index, id); }
    void SetModelResourceId(std::int32_t id) override { Model::SetResourceId(id); }
    void ResetModelResources() override {
        Model::Reset();
        HitTarget::Reset();
    }
    // The actor's own figures; the per-actor forms of the function object stay callable.
    std::int32_t GetWeaponValueAt(std::int32_t index) const override {
        return Weapon::GetWeaponValue(OwnUnitType(), index);
    }
    std::int32_t GetEquipmentEntryAt(std::int32_t index) const override {
        return Weapon::GetEquipmentEntry(OwnUnitType(), index);
    }
    CVeskDataBase* GetLinkedTargetActor() const override { return HitTarget::GetTarget(); }
    std::int32_t GetLockValue() const override { return HitTarget::GetLockValue(); }
    void ClearTargetLink(bool force) override { HitTarget::ClearTargetLink(force); }
    bool IsHitTargetEnabled() const override { return HitTarget::IsEnabled(); }
    void SetHitTarget(CVeskDataBase* actor, std::int32_t object) override { HitTarget::SetTarget(actor, object); }
    std::int32_t GetHitTargetValue() const override { return HitTarget::GetTargetValue(); }
    void SetLockValue(std::int32_t object) override { HitTarget::SetLockValue(object); }
    using Param::GetStatA;
    using Param::GetStatB;
    float GetStatA() const override { return Param::GetStatA(m_id); }
    float GetStatB() const { return Param::GetStatB(m_id); }
};
