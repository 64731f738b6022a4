#pragma once
// The action system's public commands beyond the manager's commands by id (which the
// battle world, AI, scripts and HUD call directly): node requests, placement, the
// turn goal, marks and the players' actors.
#include "engine/math/MathTypes.h"

#include <cstdint>

// Nodes 0..1999 of an existing actor, at the current rate.
void RequestActorMotion(std::int32_t id, std::int32_t node);
void SetActorLocation(std::int32_t id, const Vector4& position, float yaw);
void SetActorPosition(std::int32_t id, const Vector4& position);
// False, out unchanged, once the goal's frame count has run down or without an actor.
bool GetActorTurnGoal(std::int32_t id, Vector4* out);
// Ids 0..315 only.
void SetUnitActorStateBit6(std::int32_t id, bool on);
void SetPlayerActorStateBit24Or23(std::uint32_t player, bool flag);
// Mark bit 0 (flag) or 1; the id need not hold an actor.
void MarkActor(std::int32_t id, bool flag);
void MarkPlayerActor(std::uint32_t player, bool flag);
void MarkAllUnitActors(bool flag);
void SetPlayerEffectMaskBit0(std::uint32_t player);
void SetPlayerEffectMaskBit1(std::uint32_t player);
void PostActorDirectorEvent(std::int32_t id);
void SetActorActionOption(std::int32_t id, std::int32_t value);
// State bit 25, which event scripts set with a motion they request and clear again.
void SetActorMotionFlag(std::int32_t id, bool on);
void SetActorInputAngle(std::int32_t id, float angle);
void SetCursorStateBit6();
inline std::int32_t GetActorActionZero(std::int32_t /*id*/) { return 0; }
inline std::int32_t GetActorActionZeroB(std::int32_t /*id*/) { return 0; }
