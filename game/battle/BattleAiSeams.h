#pragma once
// What the battle step asks of a unit's AI record (by unit slot). The AI owns the
// records; these are the battle world's only ways in, so the step never reads the
// record's layout.
#include <cstdint>

// The record exists and its AI is on.
bool IsUnitAiActive(std::uint32_t slot);
// A stuck unit gives up what it was doing: no target, its requests and links cleared,
// and the wait value before it thinks again.
void ResetStuckUnitAi(std::uint32_t slot, std::int32_t waitValue);
bool TestUnitAiFlag(std::uint32_t slot, std::uint32_t bit);
void SetUnitAiFlag(std::uint32_t slot, std::uint32_t bit, bool on);
