#pragma once
// The steps several action commands share: target choice near the army, headings
// spread around the reference point and the approach and circling steps along them,
// turns toward a unit or a target's predicted place, and the area ring's direction
// codes.
#include "engine/math/MathTypes.h"
#include "game/battle/ai/actions/AlgActionTables.h"

#include <cstdint>

class CAlgArmy;

namespace algact {

// Toward (or away from) where the leader target gets in p1 tenths of a second, turned
// by p2 degrees; a target that is not free is faced as codes 1 and 2 face.
void TurnTowardTargetLead(const SAlgCommandCall& call, bool away);
// Codes 89..96 form a ring; 87 leads on at 90, 88 at 94, every other code at 89.
std::uint32_t RotateDirectionCode(std::uint32_t code, bool backwards);
void TurnTowardUnit(CAlgArmy& army, const CAlgArmy& other);
// The best-scored enemy in the keep range and the cone ahead (the taunter whatever
// its bearing, scoring 0) becomes the command target; party units only when asked.
void ChooseNearbyTarget(const SAlgCommandCall& call, bool partyOnly);
void PickSpreadHeading(CAlgArmy& army, std::int32_t spread);
void PickSpreadHeadingByParam(const SAlgCommandCall& call);
void ApproachStep(CAlgArmy& army, float distance, std::int32_t height, bool group, std::int32_t spread);
// Straight when the way is allowed, else the first allowed point at 9/10, 8/10, ...
// of the way back toward the start, else the start.
Vector4 FindReachablePointToward(const Vector4& from, const Vector4& to);
// The same area, or areas linked by an open passage.
bool ArePositionsLinked(const Vector4& a, const Vector4& b, std::uint32_t moveClass);

} // namespace algact
