#pragma once
// The battle units that have no actor on screen, and every crowd, still fight and
// move: once a battle step, on the AI worker between its kick and the step's wait,
// units without actors run their attack timers and walk the area grid (each on every
// third step, with three times the step's time, the slots taking turns), crowds walk
// and strike everything around them, and the attacks actor-backed units started are
// resolved against units without actors. Nothing else writes the unit, AI or crowd
// records in that window, so none of this takes a lock.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CArmy;
class CArmyUnitSorter;
class CMob;
class IAbstractMover;
class IDamageCalcObject;
struct SAttackRecordView;

// The step; dt is the AI time of the step in seconds. With a sorter, every unit's
// sorter entry is refreshed first.
void UpdateBattleUnits(float dt, CArmyUnitSorter* sorter);

// One attack of a unit: the given record, or (without one) the records of its pack's
// motion `motion`; the targets on the other side nearest its facing. False when no
// hit did anything.
bool ResolveAbstractAttack(CArmy* attacker, std::uint32_t motion, const SAttackRecordView* record,
                           bool skipActorTargets);
// The damage, gauge and condition of one hit; true when it did damage or its
// condition took.
bool ApplyAbstractHit(IDamageCalcObject* attacker, CArmy* target, bool guarded, bool targetHasGimmick,
                      const SAttackRecordView* record, bool fromActorAttack);

bool IsInAttackRange(const Vector4& from, const Vector4& to, float facing, float range, float heightDown,
                     float heightUp, bool checkFacing);
// The difference wrapped into [-pi, pi], clamped to the step, the sum wrapped again.
float TurnTowards(float current, float target, float maxStep);
// A equals b (both below 160), or one of a's links leads to b with the side's first
// passage byte 2 (and with strict its second too).
bool AreAreasLinked(std::uint32_t a, std::uint32_t b, bool strict, std::uint32_t side);

// The step's parts, for the tests: a unit's attack timer, a mover's walk over t
// seconds (unit is the mover's unit, null for a crowd) and a crowd's attack timer.
void StepAbstractAttackTimer(CArmy& unit, float dt);
void StepAbstractMover(IAbstractMover& mover, CArmy* unit, float t);
void StepCrowdAttack(CMob& mob, float t);
// An actor-backed unit's pending attack motion resolved against units without actors,
// then cleared; and who attacks on its own (not a player's, not arms, not family 49).
void ResolvePendingActorAttack(CArmy& unit);
bool IsAbstractAttacker(const CArmy& unit);

// The navigation points the movers snap to, over the battle's area grid: the centre of
// the area's nearest cell within the radius, or of the nearest cell of any area a unit
// may walk. The AI's navigation layer routes its own armies and keeps no point list of
// this kind, so these grid answers are the queries' answers.
bool FindNavPointInArea(const Vector4& position, std::uint32_t area, float radius, Vector4* point);
bool FindNearestNavPoint(const Vector4& position, Vector4* point, std::uint32_t* area);
// The battle world's movement test: the point lies on the field in an open stage cell;
// the farthest allowed point of a tested way is its end (the test is of the end point
// alone, so a way that passes the test is allowed whole).
bool CanMoveBetween(std::int32_t navMode, const Vector4& from, const Vector4& to, bool clearance);
Vector4 LimitMove(const Vector4& from, const Vector4& to);
