#pragma once
// Operations on effect instances that cannot be applied when they are asked for: while
// an effect channel owns the instance's engine effect, or while the battle frame runs
// outside the effect system's own update. They wait here, oldest first, in a fixed pool
// of 300 records, and the update step replays them in order by calling the same
// instance operation again.
//
// No lock of its own: the effect system's request lock serialises the recording
// threads and the replay.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CVeskModuleModelBase;

namespace Effect {

class CNormalEffectObject;

enum class EEffectOperation : std::int32_t {
    kPlay = 0,
    kStop = 1,
    kPlayTowards = 2,
    kPlayAttached = 3,
    kStopAttached = 4,
    kSetMatrix = 5,
    kSetScale = 6,
    kSetColour = 7,
    kSetAlpha = 8,
    kSetParameter6 = 9,
    kSetParameter7 = 10,
    kStartEmitters = 11,
    kAdvanceBy = 12,
    kSetParameter0 = 13,
};
inline constexpr std::uint32_t kEffectOperationKinds = 14;

struct SEffectOperation {
    // 0..13 while queued; a record whose kind, read unsigned, is 14 or more is free.
    std::int32_t kind = -1;
    CNormalEffectObject* target = nullptr;
    SEffectOperation* next = nullptr;
    // The kind's arguments: matrices (placement, start, local; target), the scalars
    // (scale, value, the colour's four), the flags word, the node, the soft or target
    // present byte, the attach owner.
    Matrix44 matrix;
    Matrix44 second;
    float values[4] = {};
    std::uint32_t flags = 0;
    std::uint32_t node = 0;
    std::uint8_t byte = 0;
    const CVeskModuleModelBase* owner = nullptr;

    bool IsFree() const { return static_cast<std::uint32_t>(kind) >= kEffectOperationKinds; }
};

class CEffectOperateManager {
public:
    static constexpr std::uint32_t kRecords = 300;

    CEffectOperateManager() = default;
    virtual ~CEffectOperateManager() = default;
    CEffectOperateManager(const CEffectOperateManager&) = delete;
    CEffectOperateManager& operator=(const CEffectOperateManager&) = delete;

    // Every record free, the list empty (each battle start).
    void Reset();

    // One recorder per kind: true when recorded; false on the battle AI update
    // thread, while replaying, or with every record queued (the operation is lost).
    bool PushPlay(CNormalEffectObject* target, float scale, std::uint32_t flags, const Matrix44& placement);
    bool PushStop(CNormalEffectObject* target, std::uint8_t soft);
    bool PushPlayTowards(CNormalEffectObject* target, std::uint32_t value, std::uint32_t flags, const Matrix44& start,
                         const Matrix44* towards);
    bool PushPlayAttached(CNormalEffectObject* target, const CVeskModuleModelBase* owner, std::uint32_t node, float scale,
                          std::uint32_t flags, const Matrix44& local);
    bool PushStopAttached(CNormalEffectObject* target, std::uint8_t soft);
    bool PushSetMatrix(CNormalEffectObject* target, const Matrix44& matrix);
    bool PushSetScale(CNormalEffectObject* target, float scale);
    bool PushSetColour(CNormalEffectObject* target, const Vector4& colour);
    bool PushSetAlpha(CNormalEffectObject* target, float alpha);
    bool PushSetParameter6(CNormalEffectObject* target, float value);
    bool PushSetParameter7(CNormalEffectObject* target, float value);
    bool PushStartEmitters(CNormalEffectObject* target);
    bool PushAdvanceBy(CNormalEffectObject* target, float value);
    bool PushSetParameter0(CNormalEffectObject* target, float value);

    // The first free record; null when none, while replaying or on the AI thread.
    SEffectOperation* FindFreeRecord();
    void Append(SEffectOperation* record);
    // Applies every queued record to a target that still has its engine effect (the
    // others are dropped), in order; every record is free afterwards. `timeRate` is
    // the effect system's time rate (advances are kept as a time carry of value x
    // timeRate / 60).
    void Replay(float timeRate = 1.0f);
    // Drops the queued attached plays of one owner, keeping the others' order.
    void RemoveAttachedTo(const CVeskModuleModelBase* owner);
    // Drops every queued record of an instance about to be destroyed.
    void RemoveTarget(const CNormalEffectObject* target);

    bool IsReplaying() const { return m_replaying != 0; }
    bool IsEmpty() const { return m_head == nullptr; }
    std::uint32_t CountQueued() const;
    const SEffectOperation* GetHead() const { return m_head; }
    // Operations refused since the last reset (full, replaying or the AI thread).
    std::uint32_t GetRefusedCount() const { return m_refused; }
    std::uint32_t GetReplayedCount() const { return m_replayed; }

private:
    template <typename Drop>
    void RemoveIf(Drop drop);
    SEffectOperation* Begin(EEffectOperation kind, CNormalEffectObject* target);
    static void Free(SEffectOperation* record);

    SEffectOperation m_records[kRecords];
    SEffectOperation* m_head = nullptr;
    SEffectOperation* m_tail = nullptr;
    std::uint8_t m_replaying = 0;
    std::uint32_t m_refused = 0;
    std::uint32_t m_replayed = 0;
};

} // namespace Effect
