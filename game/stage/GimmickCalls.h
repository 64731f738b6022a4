#pragma once
// The stage gimmicks as screens outside a battle drive them by number (the alchemist's
// cauldron is gimmick 0): the animation group at that place of the gimmick manager's
// motion list. Every call is also kept in a short log of the newest requests; a number
// without an animation group has played its motion to the end.
#include <cstdint>

enum class GimmickCallKind : std::uint8_t { kMotionState, kEffect, kStopEffects };

struct GimmickCall {
    GimmickCallKind kind;
    std::int32_t gimmick;
    std::int32_t value; // the motion state or the effect request; 0 for a stop
    std::int32_t flag;  // the motion state's flag; 0 otherwise
};

void SetGimmickMotionState(std::int32_t gimmick, std::int32_t state, std::int32_t flag);
// True when every part with a motion for its state has played it; true without parts.
bool IsGimmickMotionDone(std::int32_t gimmick);
void RequestGimmickEffect(std::int32_t gimmick, std::int32_t request);
void StopGimmickEffects(std::int32_t gimmick);

// The log, oldest first; it keeps the newest kGimmickCallLog calls.
inline constexpr std::uint32_t kGimmickCallLog = 32;
std::uint32_t CountGimmickCalls();
// Null past the count.
const GimmickCall* GetGimmickCall(std::uint32_t index);
void ClearGimmickCalls();
