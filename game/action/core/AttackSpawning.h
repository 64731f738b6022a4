#pragma once
// How attack objects (kinds 47..73) come into being. Every spawn takes an id from the
// attack-object ring (an id outside it stops the call: no request for that shot or
// any later one), fills a spawn request and queues it on the spawn list of the job
// that runs the named actor, followed where named by the pair request that ties the
// object to its spawner. They run inside actor jobs, take no lock and allocate nothing;
// the new actor exists after the next creation point.
#include "engine/math/MathTypes.h"
#include "game/action/AttackRecordView.h"
#include "game/action/core/ActorHandle.h"

#include <cstdint>

class CVeskDataBase;
class KeyframeTrackSet;

// The objects of a melee or magic attack entry at its attack frame. The node's data
// block arrives as the track set its loader attached with the block's length, so the
// placement track (the entry's index, at elapsed) is sampled within it; without one the
// shape sits in the actor's own frame. outFirstId gets the id of shot 0 (a slot empty
// until the creation point); pitchOffset may be null.
void SpawnNodeAttack(CVeskDataBase* actor, AttackRecordList attackList, std::int32_t index,
                     const KeyframeTrackSet* nodeData, const void* nodeHeader, float elapsed,
                     std::uint32_t* outFirstId, const float* pitchOffset);
// Successors and companions of an existing attack object.
void SpawnAttackObject(AttackRecordList attackList, std::int32_t index, CVeskDataBase* source, CVeskDataBase* owner,
                       const Vector4* rotation, bool lifeEnd, bool companion, bool reaction);

// The launch angles of a record from a direction (made level to the ground under
// target when the record follows the ground), less the record's yaw and pitch offsets.
void ComputeAttackLaunchAngles(const SAttackRecordView& record, const Vector4& direction, Vector4* angles,
                               const Vector4& target);

// --- the damage collision's, the frame end's and the attack object's spawns ---
void SpawnCollisionAttack(CVeskDataBase* owner, std::int32_t index, const void* linkedRecord, const Vector4* direction,
                          const Vector4& position, std::int32_t actionWord, CVeskDataBase* target);
// Index 0..29 of the common list; above does nothing. No weapon model, no pair.
void SpawnCommonAttack(std::int32_t index, const Vector4* direction, const Vector4& position, CVeskDataBase* owner,
                       std::int32_t statusValueC, const Vector4& targetPoint);
inline void SpawnCommonAttackAt(std::int32_t index, const Vector4* direction, const Vector4& position,
                                std::int32_t statusValueC, const Vector4& targetPoint) {
    SpawnCommonAttack(index, direction, position, nullptr, statusValueC, targetPoint);
}
void SpawnAttackVolleyAt(AttackRecordList attackList, std::int32_t index, const Vector4* direction,
                         const Vector4& position, std::int32_t statusValueC, std::uint32_t* handleTarget);
void QueueCommonAttack(std::int32_t index, const Vector4* direction, const Vector4& position,
                       std::uint32_t* handleTarget);
void CreateCommonAttackNow(std::int32_t index, const Vector4* direction, const Vector4& position,
                           ActorHandle* outHandle);
// The actor that turned the object back (newOwner) aims it at other.
void SpawnReflectedAttack(CVeskDataBase* newOwner, CVeskDataBase* attackObject, CVeskDataBase* other);
void QueueReflectionClone(CVeskDataBase* newOwner, CVeskDataBase* attackObject, CVeskDataBase* other);
void SpawnWeaponShot(CVeskDataBase* actor, AttackRecordList attackList, std::int32_t index, const void* nodeHeader,
                     std::int32_t shotModelId, std::uint64_t motionReference);
void SpawnLeaderHomingShot(AttackRecordList attackList, std::int32_t index, CVeskDataBase* actor,
                           CVeskDataBase* leader, const KeyframeTrackSet* nodeData, const void* nodeHeader);
void SpawnConditionFollowUp(AttackRecordList attackList, std::int32_t index, CVeskDataBase* attackObject,
                            CVeskDataBase* owner);
void SpawnBlowInvolve(std::uint64_t kindValue, CVeskDataBase* carried, CVeskDataBase* owner);
void SpawnMultiAttack(std::uint64_t kindValue, CVeskDataBase* target, std::uint32_t collisionObject,
                      CVeskDataBase* owner, std::int8_t valueA, std::int8_t valueB);
