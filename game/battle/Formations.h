#pragma once
// Monsters that march in formation: the formation kind of a unit-type key (from its
// monster's AI record), the formation table and the AI's formation groups the squad and
// wave placements gather such monsters into.
#include "engine/math/MathTypes.h"
#include "game/data/UnitKey.h"

#include <cstdint>

class CAlgGroup;

// 0..4 for an enemy monster whose AI record names one; -1 for every other key.
std::int32_t GetFormationType(const CUnitKey& key);
// The most units one group of the key's formation takes; 0 outside kinds 0..4.
std::int32_t GetFormationSize(const CUnitKey& key);
bool HasFormation(const CUnitKey& key);
// The formation type of an active unit on a side; -1 otherwise.
std::int32_t GetUnitFormationType(std::uint32_t slot);
// A new group led by the unit, which stands at its formation point; null when no group
// is free (or the unit is none).
CAlgGroup* AssignFormationGroup(std::uint32_t slot);
// The unit takes the group's first free place and moves to its formation point; false
// when the group is full.
bool JoinFormationGroup(CAlgGroup& group, std::uint32_t slot);
// Where the member stands in its group's formation: behind the leader by its place for
// the column kinds (0, 3); the wing and ring kinds leave it where it is until the AI
// places them. The unit's own position for a unit that is no member.
Vector4 GetFormationPoint(const CAlgGroup& group, std::uint32_t slot);

// A placement's current formation group and how many it holds.
struct SFormationBatch {
    CAlgGroup* group = nullptr;
    std::int32_t members = 0;
};
// The formation step of a placed unit whose key marches in formation: join the batch's
// group while it has room, else lead a new one.
void ApplyFormationStep(SFormationBatch* batch, std::uint32_t slot);
