#pragma once
// The AI's small operations on a unit-condition request and on the motion memory's
// 16-bit masks: the actions fill a request through these before the condition manager
// applies it.
#include "game/battle/ArmyConditionMgr.h"

#include <cstdint>

// Mode 0 with the id, source, caller byte, kind flag, factor and base amount; every
// other field as a fresh request has it.
ConditionRequest& InitConditionRequest(ConditionRequest& request, std::uint32_t conditionId, CArmy* source,
                                       std::uint8_t callerByte, std::uint8_t kindFlag, float factor, std::int32_t baseAmount);
// Mode 1: a pool operation of the tag.
void SetConditionPoolOp(ConditionRequest& request, std::uint32_t tag, std::int32_t poolAmount, std::uint8_t addToPool);
inline void SetConditionRequestId(ConditionRequest& request, std::uint32_t id) { request.conditionId = static_cast<std::int32_t>(id); }
inline void SetConditionTypeFilter(ConditionRequest& request, std::int32_t type) { request.typeFilter = type; }
inline void SetConditionStartDormant(ConditionRequest& request) { request.startDormant = 1; }
inline void SetConditionTakeOverNode(ConditionRequest& request, CConditionNode* node) { request.takeOver = node; }
// The condition table has the id and its condition type is 3.
bool IsPoolCondition(std::uint32_t conditionId);

inline bool TestBits16(std::uint32_t a, std::uint32_t b) { return (a & b & 0xFFFFu) != 0; }
inline void SetBits16(std::uint16_t* bits, std::uint16_t mask, bool on) {
    *bits = on ? static_cast<std::uint16_t>(*bits | mask) : static_cast<std::uint16_t>(*bits & ~mask);
}
