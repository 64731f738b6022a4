/*
 * Declares the functions that the AI's action tables call, all with one signature so that they can
 * be stored and called alike. A call carries the command bytes, the army to act on and the action
 * index, so a handler takes its input from there and returns nothing. An action may use separate
 * handlers for its start, update and end; these pass state on through the army, not through a
 * result. The trailing numbers are the action numbers, with the phase named where a handler serves
 * just one.
 */
#pragma once
// The handlers the three action tables point at, by what they do; each file beside
// this one holds one family of them.
#include "game/battle/ai/actions/AlgActionTables.h"

#include <cstdint>

class CAlgArmy;

namespace algact {

// Facing.
void FaceReferencePoint(const SAlgCommandCall& call);      // 1
// Also called directly by TurnTowardTargetLead, with a shortened copy of the command whose
// parameters have moved down by one. A change to the parameters read here or in FaceReferencePoint
// therefore affects that path too.
void FaceAwayFromReferencePoint(const SAlgCommandCall& call); // 2
void FaceOrderDirection(const SAlgCommandCall& call);      // 31
void FaceApproachPoint(const SAlgCommandCall& call);       // 43
void TurnToDirection(const SAlgCommandCall& call);         // 68

// Orders.
void OrderToEnemyCommander(const SAlgCommandCall& call);   // 3
void OrderHoldFacing(const SAlgCommandCall& call);         // 4
void OrderToOwnCommander(const SAlgCommandCall& call);     // 5
void ClearOrder(const SAlgCommandCall& call);              // 7
void OrderHold(const SAlgCommandCall& call);               // 24
void AdvanceToBaseArea(const SAlgCommandCall& call);       // 37
void FallBackToBaseArea(const SAlgCommandCall& call);      // 38
void OrderToPlayerUnit(const SAlgCommandCall& call);       // 41
void OrderToStrongestAlly(const SAlgCommandCall& call);    // 48
void OrderToNearestPartyUnit(const SAlgCommandCall& call); // 55

// Targets.
void DropCommand(const SAlgCommandCall& call);             // 12
void AcquireTarget(const SAlgCommandCall& call);           // 29
void SupportMostHurtAlly(const SAlgCommandCall& call);     // 45
void AttackPlayerUnit(const SAlgCommandCall& call);        // 61 (end 69)
void ChooseNearbyTargetAny(const SAlgCommandCall& call);   // 10 (end 64)
// ChooseNearbyTarget carries the rule that separates this kind of choice from the open one: its
// partyOnly switch rejects units without bit 0 of their second flag word.
void ChooseNearbyTargetParty(const SAlgCommandCall& call); // 11 (end 70)
void TakeEventSource(const SAlgCommandCall& call);         // 23

// Movement and waiting.
void MoveToReferencePoint(const SAlgCommandCall& call);    // 8, 9
void MoveToEngageRange(const SAlgCommandCall& call);       // 13
void ApproachAtEngageStart(const SAlgCommandCall& call);   // 14
void ApproachAtEngage(const SAlgCommandCall& call);
void ApproachAtRangeStart(const SAlgCommandCall& call);    // 34
void ApproachAtRange(const SAlgCommandCall& call);
// In a group approach the followers do not steer: ApproachStep with its group switch marks flag 26
// on a follower and leaves the moving to the others.
void ApproachInGroupStart(const SAlgCommandCall& call);    // 56
void ApproachInGroup(const SAlgCommandCall& call);
void SpreadAndCircleStep(const SAlgCommandCall& call);     // 25 start
// Runs as the update of the action that SpreadAndCircleStep starts, so what the start leaves on
// the army must still suit this function.
void CircleStep(const SAlgCommandCall& call);              // 25 update
void CircleReferenceStart(const SAlgCommandCall& call);    // 26
void CircleReference(const SAlgCommandCall& call);
void MoveAlongAreaRing(const SAlgCommandCall& call);       // 47
void Wait(const SAlgCommandCall& call);                    // 15
void TurnRandomlyAndWalkTime(const SAlgCommandCall& call); // 16
void TurnRandomlyAndWait(const SAlgCommandCall& call);     // 30
void TurnTowardLead(const SAlgCommandCall& call);          // 32
// The away switch of TurnTowardTargetLead covers this direction: it aims at the same predicted
// point and then turns the bearing by half a circle.
void TurnAwayFromLead(const SAlgCommandCall& call);        // 33

// Events, links, flags and group orders.
void SendEvent17(const SAlgCommandCall& call);
void SendEvent18(const SAlgCommandCall& call);
void SendEvent19(const SAlgCommandCall& call);
void SendEvent20(const SAlgCommandCall& call);
void SendEvent21(const SAlgCommandCall& call);
void SendEvent22(const SAlgCommandCall& call);
void SendEvent57(const SAlgCommandCall& call);
void SendEvent58(const SAlgCommandCall& call);
void RestartTimer(const SAlgCommandCall& call);            // 35
void RequestHoldInput(const SAlgCommandCall& call);        // 36
void SummonOwnKind(const SAlgCommandCall& call);           // 40
void SetSideTimer(const SAlgCommandCall& call);            // 46
void SetTag(const SAlgCommandCall& call);                  // 49
void SetUserTimer(const SAlgCommandCall& call);            // 50
void PullGroupMembers(const SAlgCommandCall& call);        // 51
void SetNoAttackRole(const SAlgCommandCall& call);         // 53
void ClearNoAttackRole(const SAlgCommandCall& call);       // 54
void MergeSameKind(const SAlgCommandCall& call);           // 62
void TagSameKindNearby(const SAlgCommandCall& call);       // 65
void SetSkillPending(const SAlgCommandCall& call);         // 66 start
// Counterpart of SetSkillPending at the other end of action 66. Keep the two in step, or the
// pending state could outlast the action.
void ClearSkillPending(const SAlgCommandCall& call);       // 66 end
void AddToActionWord(const SAlgCommandCall& call);         // 72

// Movement, facing and placement.
void CircleToFlankPoint(const SAlgCommandCall& call);      // 27
void ReturnToOrderPosition(const SAlgCommandCall& call);   // 28
void LeaveWhenClear(const SAlgCommandCall& call);          // 39
void SteerByMode(const SAlgCommandCall& call);             // 52 start
void KeepDistanceBand(const SAlgCommandCall& call);        // 60 start
// Shared update of actions 52 and 60, whose starts differ. Both SteerByMode and KeepDistanceBand
// have to leave the army in a state that this can carry on from.
void KeepSteering(const SAlgCommandCall& call);            // 52, 60 update
void TurnRelativeToTarget(const SAlgCommandCall& call);    // 59
void PlaceNearTarget(const SAlgCommandCall& call);         // 67
void PlaceByAIKind(const SAlgCommandCall& call);           // 63
void ResetUnitCounters(const SAlgCommandCall& call);       // 71

// Reactions.
void ReactToAlert(const SAlgCommandCall& call);            // 42 start
// Continues what ReactToAlert began, so the two must agree on whatever the start records.
void RunReaction(const SAlgCommandCall& call);             // 42 update

} // namespace algact
