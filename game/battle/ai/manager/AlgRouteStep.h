#pragma once
// The route step every mover is moved by on the AI worker: the next waypoint over the
// coarse route of 500-unit cells and areas, refined on 250-unit cells, the manager's
// threat circles, stalls and flying height, ending in a facing request. The mover is
// the manager's movement context: the caller sets it, calls and clears it.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CAlgManager;
class IAlgMover;
struct S_ALG_CELL_RULES;
struct SAlgPlace;

// False when the goal is reached (the facing cleared); true when a facing was asked or
// the mover was told to stand.
bool MoveToGoal(CAlgManager& ai, const Vector4& goal, std::uint32_t goalArea, float reach, bool mayReplan,
                std::int32_t heightOffset);
// True when the waypoint is final; false when the fine stage should refine it. Each
// stage works on its own copy of the rule record.
bool PlanCoarse(CAlgManager& ai, SAlgPlace* waypoint, const SAlgPlace& goal, bool* sameAreaCheck, bool* stopInPlace,
                const S_ALG_CELL_RULES& rules);
// True when no clean fine way was found (the caller steers around stalls then). The
// highest ground its walks crossed, 0 for none, goes to `highestGround` when given.
bool PlanFine(CAlgManager& ai, SAlgPlace* waypoint, const SAlgPlace& coarse, bool sameAreaCheck,
              const S_ALG_CELL_RULES& rules, std::uint32_t* highestGround);
// The steering fallback: the coarse stage, refined when it asks; false for a final
// coarse waypoint or where the coarse stage said to stop in place.
bool PlanStep(CAlgManager& ai, SAlgPlace* waypoint, const SAlgPlace& goal, const S_ALG_CELL_RULES& rules,
              std::uint32_t* highestGround);
// A goal the context army can reach in place of one it has no route to: ground on the
// way back towards it, the position an ordered unit holds, or a point in the goal's
// nearest neighbour area. Armies with an AI record only.
bool FindAlternativeGoal(CAlgManager& ai, SAlgPlace* out, const SAlgPlace& goal, std::int32_t moveClass);
// Whether a walker may hop up the step ahead (a stalled one always tries).
bool ProbeHop(CAlgManager& ai, const Vector4& position, float angle);
// A flier's cruise height over the ground 50 ahead, offset by its height above ground.
void SetCruiseFromGround(CAlgManager& ai, float angle, std::int32_t heightOffset);
float GetStallEscapeAngle(CAlgManager& ai, float waypointAngle, float goalAngle, std::int32_t moveClass);
void SteerInDirection(CAlgManager& ai, float angle, bool clearForced, std::int32_t heightOffset);
// The context army's walk over a stage connection: from the near waypoint to the
// entry's, its wander timers and waypoint bytes set; false when it cannot walk it.
bool StartConnectionWalk(CAlgManager& ai, std::int32_t connection, std::int32_t entry, std::int32_t moveClass);
// Over the manager's threat points.
bool IsInThreatCircle(const CAlgManager& ai, const Vector4& position, Vector4* centre, float* radius);
bool SegmentCrossesThreat(const CAlgManager& ai, const Vector4& from, const Vector4& to);
