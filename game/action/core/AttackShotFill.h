#pragma once
// The steps every attack-object spawn shares: the kind's id, the request defaults, the
// successor budget and spawn word, the weapon model, the condition serial, the spawn
// list of the job running the named actor, and the pair request that ties the new
// object to its spawner. Each spawn names only what it does differently.
#include "game/action/AttackRecordView.h"
#include "game/action/core/ActorRequests.h"

#include <cstdint>

struct SAttackObjectState;

class CVeskDataBase;
class CVeskActorManager;

// No weapon lookup for this spawn.
constexpr std::int32_t kNoShotWeapon = -2;

// Pair kind of a record: 2 (kind 60, shape 7 or motionless), 255 (no pair: kind 67
// whose crowd parameter is negative) or 3.
std::uint8_t AttackPairKindOf(const SAttackRecordView& record, std::int32_t kind);
bool IsTargetedAttackRecord(const SAttackRecordView& record);
// The budget a successor of record r takes from its source o: r's generations while
// below o's budget, else one less than o's, never below 0 (a source already at 0, which
// only the hit, tick and condition rules let spawn, passes on 0 rather than wrapping to 255).
std::uint8_t SuccessorBudgetFor(const SAttackRecordView& r, const SAttackObjectState& o);

// Fills request with the defaults, kind, a fresh id, the list and index, the successor
// budget, a random spawn word, the weapon model of weaponValue (unless kNoShotWeapon)
// and the condition serial. False when the call must stop: no action system, the ring
// exhausted, or the weapon table or record missing (the id then goes back).
bool BeginAttackShot(S_VESK_SPAWN_REQUEST* request, std::int32_t kind, const SAttackRecordView& record,
                     AttackRecordList list, std::int32_t index, std::int32_t weaponValue);
// Queued on the job list of listActor (0 when it is not initialised); false when the
// list was full (the id went back).
bool QueueAttackShot(const S_VESK_SPAWN_REQUEST& request, const CVeskDataBase* listActor);
// A pair between first and the new id, on first's job list (or listActor's).
void QueueAttackPair(std::uint8_t pairKind, const CVeskDataBase* first, const CVeskDataBase* listActor,
                     std::int32_t newId, AttackRecordList list, std::int32_t index, std::int32_t sourceIndex);

// Small readers of the spawning actors.
float ActorYawOf(const CVeskDataBase* actor);
Vector4 ActorPositionOf(const CVeskDataBase* actor);
// Status weapon value of slot 0 (units); -1 otherwise.
std::int32_t ActorWeaponValueOf(const CVeskDataBase* actor);
// A unit's side, an object's side switch; -1 otherwise.
std::int32_t ActorSideSwitchOf(const CVeskDataBase* actor);
std::uint32_t JobListOf(const CVeskDataBase* actor);
// Common parameter word and an object kind's block word; 0 without the blocks.
std::int32_t SpawnCommonWord(std::uint32_t word);
std::int32_t SpawnKindWord(std::uint8_t objectKind, std::uint32_t word);
// The ground-following height of a spawn: flat stages clip at common word 284, others
// take the ground under the point raised by 100; then groundOffset x 5.
float GroundFollowHeight(bool flat, const Vector4& position, std::int8_t groundOffset);
