#pragma once
// One condition a unit carries: an element of the condition manager's pools, linked
// into its owner's list while in use. A plain record the manager steps; the few
// operations that need nothing but the node and the clock live here.
#include <cstdint>

class CArmy;
struct CConditionData;
struct CConditionTypeData;
struct ConditionRequest;

struct CConditionNode {
    static constexpr std::int32_t kNoHandle = -1;
    // Effect ids above this one are no condition visual: the slot forgets them.
    static constexpr std::int32_t kLastVisualEffectId = 2860;
    static constexpr std::uint8_t kDormant = 1u << 0;
    static constexpr std::uint8_t kKindFlag = 1u << 1;

    CConditionNode* next = nullptr;
    CConditionNode* prev = nullptr;
    float startTime = 0.0f;
    std::int16_t owner = -1; // -1: free
    std::int16_t source = -1;
    std::int16_t conditionId = -1;
    std::uint16_t tickCount = 0;
    float factor = 1.0f;
    // The visuals the effect module started for the condition, as checked handles:
    // the effect's handle with the effect id it was started with, and the sound's.
    std::int32_t effectHandles[2] = {kNoHandle, kNoHandle};
    std::int32_t effectIds[2] = {-1, -1};
    std::int32_t seHandles[2] = {kNoHandle, kNoHandle};
    std::uint16_t tag = 0;
    std::int16_t poolAmount = 0;
    std::uint8_t effectStarted[2] = {0, 0};
    std::uint8_t soundStarted[2] = {0, 0};
    std::uint8_t callerByte = 0;
    std::uint8_t flags = 0;
    // The request's base amount, kept as the value the actor layer's per-type queries
    // read (the slow and trace-clone conditions).
    std::int32_t value = 0;

    void Reset() { *this = CConditionNode{}; }
    bool IsFree() const { return owner < 0; }
    bool IsDormant() const { return (flags & kDormant) != 0; }
    bool HasKindFlag() const { return (flags & kKindFlag) != 0; }
    void MakeDormant() { flags |= kDormant; }
    float GetElapsed(float clock) const { return clock - startTime; }
    const CConditionData* GetRecord() const;
    const CConditionTypeData* GetTypeRecord() const;

    // Takes the other node's running visuals (those its visual entries allow) so the
    // effect on screen goes on without restarting; the other node falls dormant.
    void TakeOverFrom(CConditionNode* other, const CArmy* unit);
    // Seconds left at the clock; 3.4e38 for a condition without end, 0 without
    // records or owner.
    float GetRemaining(float clock) const;
    bool IsTickDue(float clock) const;
};
