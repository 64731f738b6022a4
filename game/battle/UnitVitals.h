#pragma once
// The battle world brought up and down outside the battle scene, and the vitals of the
// unit behind an actor index (0..315): the way actions, damage and gimmicks, which
// know actors rather than unit slots, reach HP and MP. Every accessor answers its
// neutral value without a battle world, for an index of 316 or more and for an actor
// without a unit.
#include <cstdint>

void StartBattleWorld();
void StopBattleWorld();

std::int32_t GetHpByActorIndex(std::uint32_t actorIndex);
std::int32_t GetHpReferenceByActorIndex(std::uint32_t actorIndex);
std::int32_t GetMaxHpByActorIndex(std::uint32_t actorIndex);
// The value is lowered to the maximum (at least 1); the unit's own clamp does the rest.
void SetHpByActorIndex(std::uint32_t actorIndex, std::int32_t value);
// Only an active unit without a blocking flag changes; its HP after, else 0.
std::int32_t AddHpByActorIndex(std::uint32_t actorIndex, float amount);
std::int32_t AddHpByActorIndex(std::uint32_t actorIndex, std::int32_t amount);
std::int32_t GetMpByActorIndex(std::uint32_t actorIndex);
std::int32_t GetMpReferenceByActorIndex(std::uint32_t actorIndex);
std::int32_t GetMaxMpByActorIndex(std::uint32_t actorIndex);
// MP is written on the unit itself, never shared; no activity test.
void SetMpByActorIndex(std::uint32_t actorIndex, std::int32_t value);
std::int32_t AddMpByActorIndex(std::uint32_t actorIndex, float amount);
std::int32_t AddMpByActorIndex(std::uint32_t actorIndex, std::int32_t amount);
// Side 0 or 1 of an available unit; 2 otherwise.
std::int32_t GetSideByActorIndex(std::uint32_t actorIndex);
bool IsUnitActiveByActorIndex(std::uint32_t actorIndex);
