/*
 * Builds the three tables that turn a command code into a handler for the start, the later thinks
 * and the end of an action. Each maker begins with all entries null and fills in its codes. A
 * code's behaviour follows from which tables hold it: start alone makes it act once, start and
 * update with one handler repeat the same work, and two different handlers split setup from
 * continuation. Codes 0, 6 and 44 have no entry in any of the three.
 */
#include "game/battle/ai/actions/AlgActionTables.h"

#include "game/battle/ai/actions/AlgActionHandlers.h"

using namespace algact;

namespace {

// Filled by code so each entry sits beside its number; codes left null do nothing.
constexpr SAlgActionTable MakeStartTable() {
    // The empty braces null all 73 entries, indices 0 to 72; a code of 73 or more needs
    // kAlgActionCodes raised first.
    SAlgActionTable t = {};
    t.entries[1] = FaceReferencePoint;
    t.entries[2] = FaceAwayFromReferencePoint;
    t.entries[3] = OrderToEnemyCommander;
    t.entries[4] = OrderHoldFacing;
    t.entries[5] = OrderToOwnCommander;
    t.entries[7] = ClearOrder;
    t.entries[8] = MoveToReferencePoint;
    t.entries[9] = MoveToReferencePoint;
    t.entries[10] = ChooseNearbyTargetAny;
    t.entries[11] = ChooseNearbyTargetParty;
    t.entries[12] = DropCommand;
    t.entries[13] = MoveToEngageRange;
    t.entries[14] = ApproachAtEngageStart;
    t.entries[15] = Wait;
    t.entries[16] = TurnRandomlyAndWalkTime;
    // The event codes 17 to 22, 57 and 58 stand in this table alone, so an action raises its
    // events at its start and not again on each think.
    t.entries[17] = SendEvent17;
    t.entries[18] = SendEvent18;
    t.entries[19] = SendEvent19;
    t.entries[20] = SendEvent20;
    t.entries[21] = SendEvent21;
    t.entries[22] = SendEvent22;
    t.entries[23] = TakeEventSource;
    t.entries[24] = OrderHold;
    // Code 25 starts here and continues with CircleStep in the update table; codes 14, 26, 34, 42,
    // 52, 56 and 60 are split between two handlers in the same way.
    t.entries[25] = SpreadAndCircleStep;
    t.entries[26] = CircleReferenceStart;
    t.entries[27] = CircleToFlankPoint;
    t.entries[28] = ReturnToOrderPosition;
    t.entries[29] = AcquireTarget;
    t.entries[30] = TurnRandomlyAndWait;
    t.entries[31] = FaceOrderDirection;
    t.entries[32] = TurnTowardLead;
    t.entries[33] = TurnAwayFromLead;
    t.entries[34] = ApproachAtRangeStart;
    t.entries[35] = RestartTimer;
    t.entries[36] = RequestHoldInput;
    t.entries[37] = AdvanceToBaseArea;
    t.entries[38] = FallBackToBaseArea;
    t.entries[39] = LeaveWhenClear;
    t.entries[40] = SummonOwnKind;
    t.entries[41] = OrderToPlayerUnit;
    t.entries[42] = ReactToAlert;
    t.entries[43] = FaceApproachPoint;
    t.entries[45] = SupportMostHurtAlly;
    t.entries[46] = SetSideTimer;
    t.entries[47] = MoveAlongAreaRing;
    t.entries[48] = OrderToStrongestAlly;
    t.entries[49] = SetTag;
    t.entries[50] = SetUserTimer;
    t.entries[51] = PullGroupMembers;
    t.entries[52] = SteerByMode;
    t.entries[53] = SetNoAttackRole;
    t.entries[54] = ClearNoAttackRole;
    t.entries[55] = OrderToNearestPartyUnit;
    t.entries[56] = ApproachInGroupStart;
    t.entries[57] = SendEvent57;
    t.entries[58] = SendEvent58;
    t.entries[59] = TurnRelativeToTarget;
    t.entries[60] = KeepDistanceBand;
    t.entries[61] = AttackPlayerUnit;
    t.entries[62] = MergeSameKind;
    t.entries[63] = PlaceByAIKind;
    t.entries[65] = TagSameKindNearby;
    // Sets flag 38, which the end table's entry for 66 clears; keep the two as a pair, or the flag
    // outlives the action.
    t.entries[66] = SetSkillPending;
    t.entries[67] = PlaceNearTarget;
    t.entries[68] = TurnToDirection;
    t.entries[71] = ResetUnitCounters;
    // Adds p1 to a running word, so an update entry would add it again on every later think.
    t.entries[72] = AddToActionWord;
    return t;
}

constexpr SAlgActionTable MakeUpdateTable() {
    SAlgActionTable t = {};
    t.entries[1] = FaceReferencePoint;
    t.entries[2] = FaceAwayFromReferencePoint;
    t.entries[8] = MoveToReferencePoint;
    t.entries[9] = MoveToReferencePoint;
    t.entries[10] = ChooseNearbyTargetAny;
    t.entries[11] = ChooseNearbyTargetParty;
    t.entries[13] = MoveToEngageRange;
    t.entries[14] = ApproachAtEngage;
    t.entries[25] = CircleStep;
    t.entries[26] = CircleReference;
    t.entries[27] = CircleToFlankPoint;
    t.entries[28] = ReturnToOrderPosition;
    t.entries[29] = AcquireTarget;
    t.entries[31] = FaceOrderDirection;
    t.entries[34] = ApproachAtRange;
    t.entries[36] = RequestHoldInput;
    t.entries[39] = LeaveWhenClear;
    t.entries[42] = RunReaction;
    t.entries[43] = FaceApproachPoint;
    t.entries[45] = SupportMostHurtAlly;
    t.entries[47] = MoveAlongAreaRing;
    // Codes 52 and 60 start with different handlers but continue through this shared one, so a
    // change to it affects both.
    t.entries[52] = KeepSteering;
    t.entries[56] = ApproachInGroup;
    t.entries[59] = TurnRelativeToTarget;
    t.entries[60] = KeepSteering;
    t.entries[61] = AttackPlayerUnit;
    t.entries[67] = PlaceNearTarget;
    t.entries[68] = TurnToDirection;
    return t;
}

// The end codes 64, 69 and 70 run the start handlers of codes 10, 61 and 11.
constexpr SAlgActionTable MakeEndTable() {
    SAlgActionTable t = {};
    t.entries[64] = ChooseNearbyTargetAny;
    t.entries[66] = ClearSkillPending;
    t.entries[69] = AttackPlayerUnit;
    t.entries[70] = ChooseNearbyTargetParty;
    return t;
}

} // namespace

// The header's extern declarations give these const objects external linkage; without that include
// they would be private to this source file.
const SAlgActionTable AlgStartActionTable = MakeStartTable();
const SAlgActionTable AlgUpdateActionTable = MakeUpdateTable();
const SAlgActionTable AlgEndActionTable = MakeEndTable();
