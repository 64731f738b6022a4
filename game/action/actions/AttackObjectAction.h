#pragma once
// The action of attack objects: projectiles, shock waves, thrown weapons and bursts that
// follow one attack record of an attack list. It moves the object, keeps the per-unit
// hit memory the damage collision asks and fills, decides each frame whether the object
// spawns its successor and whether it ends, and answers its shape and damage inputs.
// The special projectiles derive from it.
#include "game/action/ActorInterpolators.h"
#include "game/action/AttackRecordView.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/AttackObjectState.h"

#include <cstdint>

class CVeskDataBase;

class CVeskModuleActionAAD : public CVeskModuleActionBase {
public:
    // Request bits of the object (the base's request word).
    static constexpr std::uint64_t kNotStarted = 1ull << 0;
    static constexpr std::uint64_t kHitThisFrame = 1ull << 1;
    static constexpr std::uint64_t kEndRequestGuarded = 1ull << 2;
    static constexpr std::uint64_t kEndNow = 1ull << 3;
    static constexpr std::uint64_t kSuccessorRequested = 1ull << 4;
    static constexpr std::uint64_t kEndRequest = 1ull << 5;
    static constexpr std::uint64_t kFollowTarget = 1ull << 6;
    static constexpr std::uint64_t kOwnerAttribute15 = 1ull << 7;
    static constexpr std::uint64_t kLifeOver = 1ull << 8;
    static constexpr std::uint64_t kFrameBit = 1ull << 10;
    static constexpr std::uint64_t kOwnerQualified = 1ull << 11;
    static constexpr std::uint64_t kOwnerKind31 = 1ull << 12;
    static constexpr std::uint64_t kEndRequestGuardedB = 1ull << 13;
    static constexpr std::uint64_t kReaction = 1ull << 15;
    static constexpr std::uint64_t kHitLargeUnit = 1ull << 16;
    static constexpr std::uint64_t kHomingPassed = 1ull << 17;
    static constexpr std::uint64_t kEndRequestC = 1ull << 18;
    static constexpr std::uint64_t kInvalidArea = 1ull << 19;

    // --- slots of the action base ---
    void Init() override;
    std::int32_t Term() override;
    void AdvanceTime(float step) override {
        m_previousStep = m_actionStep;
        m_actionStep = step;
    }
    void Update(std::int32_t frame) override;
    void EndFrame() override { m_requestFlags &= ~kFrameBit; }
    void UpdateEarlyC() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionPre(CVeskModulePositionBase* position) override;
    void UpdatePositionMain(CVeskModulePositionBase* position) override;
    void UpdatePositionPost(CVeskModulePositionBase* position) override;
    void PrepareDraw(CVeskModulePositionBase* position) override;
    void UpdateCollision(CVeskModuleCollisionBase* collision) override;
    void SetupPosition(CVeskModulePositionBase* position) override;
    void SetParamList(const void* list, std::int32_t index) override;
    void SetAuxPointer(std::uint64_t value) override { m_state.auxPointer = value; }
    // The spawning node's data rides in the aux pointer.
    const KeyframeTrackSet* GetAttachTracks() const override {
        return reinterpret_cast<const KeyframeTrackSet*>(static_cast<std::uintptr_t>(m_state.auxPointer));
    }
    void SetLinkedRecord(const void* record) override { m_state.skillRecord = record; }
    std::int32_t GetShapeType() const override;
    float GetShapeRadius() const override;
    float GetShapeHeight() const override;
    float GetShapeDepth() const override;
    std::int32_t GetScalePercent() const override;
    void GetForward(Vector4* out) const override;
    float GetActionTime() const override { return m_actionClock > 0.0f ? m_actionClock : 0.0f; }
    const SAttackRecordView* GetAttackRecord() const override { return GetParam(); }
    bool GetAimedPosition(Vector4* out) const override;
    const SAttackObjectState* GetAttackObjectState() const override { return &m_state; }
    // A volley pair hands over its leader's hit memory (a UnitCountdownSet) and hit count.
    void TakeSharedHitRecord(const void* record, std::uint32_t value) override;
    bool GetAttackParamWord(std::uint32_t word, std::int32_t* out) const override;
    bool HasParamFlag(std::uint32_t bit) const override;

    // --- slots of the attack object ---
    virtual float GetParamValueA() const;
    virtual float GetParamValueB() const;
    virtual std::int32_t GetParamValueC() const;
    virtual float GetParamValueD() const;
    virtual float GetParamValueE() const;
    virtual std::int32_t GetParamValueF() const;
    virtual std::int32_t GetDamageValueA() const;
    virtual std::int32_t GetDamageValueB() const;
    virtual std::int32_t GetDamageValueC() const;
    // -2 for no limit: compared unsigned with the hit count it never limits.
    virtual std::int32_t GetMaxHits() const;
    virtual std::int32_t GetRehitInterval() const;
    virtual std::uint32_t GetHitSoundId() const;
    virtual bool HasHitSound() const;
    virtual bool TestParamFlagA19() const { return FlagA(19); }
    // The critical test's rate divisor; no record gives one, so 0 (the test fails).
    virtual std::int32_t GetCriticalRate() const { return 0; }
    // The roll the test is made against (0..9999) unless the record rolls anew.
    std::uint16_t m_criticalRoll = 0;
    // The current record; null without one.
    virtual const SAttackRecordView* GetParam() const;
    virtual void RegisterHit(std::int32_t unitSlot);
    virtual bool CanHit(std::int32_t unitSlot) const;
    virtual std::int32_t GetReactionValue() const;
    virtual float GetSkillBonusFactor2() const;

    // --- the object's own operations ---
    void CollectNewlyHitActors(std::uint32_t* count, std::int32_t* actors) const;
    void CopyHitSet(const std::uint32_t* bits);
    void OnReactionCode(std::int32_t code, std::int32_t actorId);
    bool HasHitsLeft() const { return !IsHitCountReached() && !IsContactTimeReached(); }
    bool IsHitCountReached() const;
    bool IsContactTimeReached() const;
    bool PassesTargetAttributeFilter(const CVeskModuleActionBase* targetAction) const;
    bool IsMotionless() const;
    bool IsFlagA13Clear() const { return !FlagA(13); }
    bool HasRehitInterval() const { return GetRehitInterval() > 0; }
    void RequestSuccessor(std::int32_t index) {
        m_requestFlags |= kSuccessorRequested;
        m_requestedSuccessor = index;
    }
    bool IsSuccessorRequested() const { return (m_requestFlags & kSuccessorRequested) != 0; }
    bool HasReactionSuccessor() const;
    void SetHitCount(std::uint32_t n) {
        if (GetVolleyIndex() >= 0) m_state.hitCount = n;
    }
    void IncrementHitCount() { ++m_state.hitCount; }
    void AddContactTime() { m_contactTime += m_actionStep; }
    void IncrementAuxCount() { ++m_auxCount; }
    bool IsVolleyFollower() const { return GetVolleyIndex() > 0; }
    bool IsVolleyLeader() const { return GetVolleyIndex() == 0; }
    void SetOwnerQualified() { m_requestFlags |= kOwnerQualified; }
    bool IsOwnerQualified() const { return (m_requestFlags & kOwnerQualified) != 0; }
    void SetOwnerKind31() { m_requestFlags |= kOwnerKind31; }
    bool IsOwnerKind31() const { return (m_requestFlags & kOwnerKind31) != 0; }
    bool IsKind68() const;
    bool HasSameOwner(const CVeskModuleActionAAD* other) const;
    bool IsOwnerPlayerSide() const;
    bool IsParamFlagA0Set() const { return GetParam() != nullptr && FlagA(0); }
    void GetPosition(Vector4* out) const;
    void Pause();
    std::int32_t GetAttackConditionId() const;
    std::int32_t GetSkillValue() const;
    std::int32_t GetSkillId() const;
    std::int32_t GetSkillGaugeCharged() const;
    CVeskModuleActionBase* GetOwnerAction() const;

    float GetGrowthScale() const;
    float GetLifeLength() const;
    bool IsLifeOver() const;
    bool IsHitLimitReached() const;
    bool HasTouchedGround() const;
    bool IsBouncingOnGround() const;
    bool IsTickDue() const;
    bool ShouldEnd() const;
    bool ShouldSpawnSuccessor() const;
    bool IsLifeEndSuccession() const;
    std::int32_t GetSuccessorIndex() const;
    void SpawnSuccessor();
    void UpdateHitTimers();
    void StartUp();
    bool HasSkillBonus(std::int32_t kind) const;
    bool SkillBonusHasKind(std::int32_t kind) const;
    float GetSkillBonusFactor(std::int32_t kind) const;
    std::int32_t GetSkillBonusValue(std::int32_t kind) const;
    float GetSkillBonusFactor4() const { return HasSkillBonus(4) ? GetSkillBonusFactor(4) : 1.0f; }
    float GetDistanceFalloff() const;
    void ChargeOwnerOrEnd(float* timer, float x);
    // Releases every pair of the actor on its job's list and marks it for removal.
    void RemoveAttackObject();

    // What the spawn request handed over (stored by creation in the base's spawn values).
    std::int32_t GetSuccessorBudget() const { return m_spawnByteA; }
    std::int8_t GetVolleyIndex() const { return m_actionGroup; }
    std::uint32_t GetHitCount() const { return m_state.hitCount; }
    float GetContactTime() const { return m_contactTime; }
    float GetOwnerTimeStamp() const { return m_ownerTimeStamp; }
    const UnitCountdownSet& GetHits() const { return m_hits; }
    std::int32_t GetReactionCode() const { return m_reactionCode; }
    std::uint32_t GetAuxCount() const { return m_auxCount; }
    // A blow that may land once (a record without a re-hit interval) is spent on the first
    // stage piece that takes it.
    bool IsStageHitSpent() const { return m_stageHitSpent; }
    void MarkStageHitSpent() { m_stageHitSpent = true; }

    // The hit memory's counter for a re-hit interval: at most 254 frames (255 is never
    // again, as is an interval below 1).
    static std::uint8_t RehitCounter(std::int32_t interval);

protected:
    bool FlagA(std::uint32_t bit) const;
    bool FlagB(std::uint32_t bit) const;
    // Word of the record's kind block; 0 without it.
    float KindWord(std::uint32_t word) const;
    // Integer n of the common parameter block; 0 without it.
    static std::int32_t CommonParamWord(std::uint32_t word);
    // A record's hit sound and whether it names a sound.
    static std::uint32_t HitSoundIdOf(const SAttackRecordView& record);
    static bool IsHitSoundValidOf(const SAttackRecordView& record);
    // The status module's linked target while it is alive and initialised.
    CVeskDataBase* LiveLinkedTarget() const;
    CVeskDataBase* ResolveOwner() const;
    // The owner's unit slot, 316 without an owner unit.
    std::int32_t OwnerUnitSlot() const;
    bool IsConditionKind2() const;
    bool AnySuccessor() const;
    void StartVolleySharing();
    void PlayStartSound();
    void ChargeSkillGauge();
    void ShakeCamera();
    void AddSkillBonusAdjustments(std::int32_t* value) const;
    std::int32_t AdjustDamage(std::int32_t value, bool withCounter) const;
    float StretchRadius(bool fromPrevious) const;

    std::uint32_t m_previousHits[10] = {};
    UnitCountdownSet m_hits = {};
    SAttackObjectState m_state;
    float m_ownerTimeStamp = 0.0f;
    float m_contactTime = 0.0f;
    std::uint32_t m_auxCount = 0;
    bool m_stageHitSpent = false;
    std::int32_t m_reactionCode = -1;
    std::int32_t m_requestedSuccessor = -1;
    std::uint32_t m_loopSound = 0;
};
