#pragma once
// The battle AI's questions about units by slot: whether the AI may drive a unit, its
// rank and MP budget, its strength and the few type tests the AI rules ask.
#include <cstdint>

struct Vector4;

bool IsUnitAvailableForAI(std::uint32_t slot);
bool IsUnitPlayerControlled(std::uint32_t slot);
// The first player's unit slot; 0 without a player manager.
std::uint32_t GetPlayer0UnitSlot();
bool IsUnitOfFamily49(std::uint32_t slot);
bool IsLowHpSpecialUnit(std::uint32_t slot);
// 0..15.
std::int32_t GetUnitAiRank(std::uint32_t slot);
// HP x defence x attack, in 64 bits (up to 999,999 x 9,999 x 9,999).
std::int64_t GetUnitStrength(std::uint32_t slot);
std::int32_t RemapFamilyActionCode(std::uint32_t slot, std::int32_t code);
std::int32_t GetUnitMpBudget(std::uint32_t slot, bool againstCurrent);
std::int32_t ClampAiParam77(std::int32_t value);
// Whether the unit's AI may not look for a target now: off the base areas unless flag
// 39 frees it, and while its bound actor has status bit 8.
bool IsAiMoveTargetFree(std::uint32_t slot);
// The weight of a target for the army (lower is better): its distance, or 50 x scale
// for the remembered or player-controlled target, the turn toward it and, for fliers,
// the route cost; a player-side army weighs the party's terms and a target in view.
float ScoreTarget(std::uint32_t self, std::uint32_t target, float scale);
// Whether b lies in view from a: near always, far never, between them when the bearing
// from a stays within a quarter of pi of view 0's heading (false without the views).
bool IsWithinViewCone(const Vector4& a, const Vector4& b);
// Whether the unit stands beyond the first player's reach: farther than block 61 word
// 8 in a straight line, on a route the AI knows, and beyond the route cost (block 61
// word 9) by which a crowd counts as near. A crowd leader merges back only then, so a
// crowd never forms where it would break up again at once.
bool IsUnitFarFromPlayer(std::uint32_t slot);
// An army of AI id 243 or 25 tells the paragraphs when its effective command goes from
// 0 to 1 or from 1 to 0 (commands 1 and 0).
void NotifySpecialAiCommand(std::uint32_t slot, std::int32_t command);
