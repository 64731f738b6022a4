#pragma once
// The base of every actor's status module: the actor's identity (kind, id, update
// group, the job that steps it this frame) and its 64-bit state word. The state word
// is written across actors while jobs run (removal marks, links), so it is atomic.
#include "engine/math/MathTypes.h"

#include <atomic>
#include <cstdint>

class CVeskDataBase;

class CVeskModuleStatusBase {
public:
    CVeskModuleStatusBase() = default;
    CVeskModuleStatusBase(const CVeskModuleStatusBase&) = delete;
    CVeskModuleStatusBase& operator=(const CVeskModuleStatusBase&) = delete;
    virtual ~CVeskModuleStatusBase() = default;
    virtual void Init() {}
    virtual void Term() { ResetBase(); }
    virtual std::int32_t GetModelResourceId() const { return -1; }
    virtual std::int32_t GetPartResourceId(std::int32_t /*index*/) const { return -1; }
    virtual std::int32_t GetWeaponModelId() const { return -1; }
    virtual std::int32_t GetPartModelId() const { return -1; }
    virtual std::int32_t GetAttachId() const { return -1; }
    // The joint of part 0 that part index (1-5) of a multi-part model hangs at; -1: the
    // part is skinned to part 0's skeleton.
    virtual std::int32_t GetPartAttachJoint(std::int32_t /*index*/) const { return -1; }
    virtual std::int32_t GetSubModelId() const { return -1; }
    virtual std::int32_t GetItemModelId() const { return -1; }
    virtual std::int32_t GetModelVariant() const { return -1; }
    virtual std::int32_t GetMotionSetId() const { return -1; }
    virtual std::int32_t GetValue12() const { return -1; }
    // The charge a unit builds up (0 for every other status).
    virtual float GetChargeValue() const { return 0.0f; }
    // A talking character's state, refreshed while its talk effects are shown.
    virtual void RefreshTalkState() {}
    // A player's landed hit tells the other side's status; no status answers it yet.
    virtual void OnPlayerHitExchange() {}
    virtual std::int32_t GetVehicleId() const { return -1; }
    virtual std::int32_t GetShapeType() const { return 0; }
    virtual float GetShapeRadius() const { return 10.0f; }
    virtual float GetShapeHeight() const { return 10.0f; }
    virtual float GetShapeDepth() const { return 10.0f; }
    virtual std::int32_t GetSecondShapeType() const { return GetShapeType(); }
    virtual float GetSecondShapeRadius() const { return GetShapeRadius(); }
    virtual float GetSecondShapeHeight() const { return GetShapeHeight(); }
    virtual float GetSecondShapeOffset() const { return GetShapeDepth(); }
    virtual float GetValue22() const { return 0.0f; }
    virtual float GetValue23() const { return 0.0f; }
    virtual float GetValue24() const { return 0.0f; }
    virtual float GetPitchLimit() const { return 0.0f; }
    virtual float GetValue26() const { return 0.0f; }
    virtual std::int32_t GetScalePercent() const { return 100; }
    virtual float GetScale() const { return static_cast<float>(GetScalePercent()) / 100.0f; }
    // The unit's size rate and its move figure (units a frame): what a rank-and-file
    // unit walks by; a unit without them stands.
    virtual float GetSizeRate() const { return 1.0f; }
    virtual float GetMoveStat() const { return 0.0f; }
    virtual std::uint64_t GetArmyObject() const { return 0; }
    virtual void FinishFrame(float /*actionStep*/) {}

    // The unit's hit voices: its channel state, the four bits that pick a voice by
    // chance, and the frames before a plain hit may sound one again.
    struct SHitVoice {
        std::uint32_t state = 0;
        std::uint8_t bits = 0;
        std::uint32_t cooldown = 0;
    };
    SHitVoice m_voice;

    // --- the state word ---
    std::uint64_t GetState() const { return m_state.load(std::memory_order_acquire); }
    bool TestState(std::uint64_t mask) const { return (GetState() & mask) != 0; }
    void SetState(std::uint64_t mask) { m_state.fetch_or(mask, std::memory_order_acq_rel); }
    void ClearState(std::uint64_t mask) { m_state.fetch_and(~mask, std::memory_order_acq_rel); }
    // Sets the bits and answers the word as it was before.
    std::uint64_t FetchSetState(std::uint64_t mask) { return m_state.fetch_or(mask, std::memory_order_acq_rel); }
    void ClearPerFrameState();
    void SetLinkedStateBits(bool a, bool b);
    static void CopyLinkedStateBits(const CVeskModuleStatusBase& from, CVeskModuleStatusBase& to);

    std::int32_t GetKind() const { return m_kind; }
    std::int32_t GetId() const { return m_id; }
    std::int32_t GetUpdateGroup() const { return m_updateGroup; }
    CVeskDataBase* GetActor() const { return m_actor; }
    std::int32_t GetJobIndex() const { return m_jobIndex.load(std::memory_order_relaxed); }
    void SetJobIndex(std::int32_t index) { m_jobIndex.store(index, std::memory_order_relaxed); }
    // Written by the actor's set-up.
    void SetIdentity(CVeskDataBase* actor, std::int32_t kind, std::int32_t id, std::int32_t group) {
        m_actor = actor;
        m_kind = kind;
        m_id = id;
        m_updateGroup = group;
    }

protected:
    void ResetBase() {
        m_kind = -1;
        m_state.store(0, std::memory_order_release);
        m_actor = nullptr;
        m_id = -1;
        m_jobIndex.store(0, std::memory_order_relaxed);
        m_voice = SHitVoice{};
    }

    std::atomic<std::uint64_t> m_state{0};
    std::int32_t m_kind = -1;
    CVeskDataBase* m_actor = nullptr;
    std::int32_t m_id = -1;
    std::int32_t m_updateGroup = 0;
    std::atomic<std::int32_t> m_jobIndex{0};

public:
    // Pair operation: a body takes the model identity (part or whole ids, variant).
    virtual void CopyModelIdentity(const CVeskModuleStatusBase& /*from*/) {}
};
