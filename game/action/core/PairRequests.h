#pragma once
// The front through which game code asks the pair manager to tie two actors together
// (or end an actor's pairs), and makes the clones that a pair drives. Requests go to
// the list of the job running the first actor (or the named one), so jobs never share
// a list; they are carried out at the next pair pass and creation point.
#include "game/data/UnitKey.h"

#include <cstdint>

class CVeskDataBase;

void RequestHumanPair(CVeskDataBase* actor, CVeskDataBase* other, const void* data, std::uint16_t value);
// Nothing when other is null or not initialised.
void RequestLinkPair(CVeskDataBase* actor, CVeskDataBase* other);
void RequestDeadUnitPair(CVeskDataBase* actor);
void RequestRevolutionPair(CVeskDataBase* actor, CVeskDataBase* other);
void RequestSyncHitPair(CVeskDataBase* owner, CVeskDataBase* object);
void RequestTrapPair(CVeskDataBase* owner, CVeskDataBase* trap);
void RequestBoomerangPair(CVeskDataBase* owner, CVeskDataBase* object);
void RequestConsecutiveHitPair(CVeskDataBase* actor, CVeskDataBase* other);
void RequestFusionPair(CVeskDataBase* leader, CVeskDataBase* member, std::int16_t number);
void RequestNormalBindPair(CVeskDataBase* actor, CVeskDataBase* other);
void RequestVelmorBindPair(CVeskDataBase* actor, CVeskDataBase* other);

void SpawnCloneActor(CVeskDataBase* actor, std::int32_t cloneValueB, std::int16_t value);
void SpawnPairClone(CVeskDataBase* actor, const CUnitKey& key, std::int32_t cloneValueB, std::uint64_t event);
void SpawnTraceClones(CVeskDataBase* actor, std::int32_t count, std::uint8_t value);
void SpawnAfterImage(CVeskDataBase* actor);
void ReleaseClonePairs(CVeskDataBase* actor);
void ReleaseTraceClonePairs(CVeskDataBase* actor);
// All or nothing: false, and nothing requested, when any actor of the group fails.
bool RequestFusion(std::int32_t leaderId, const std::int32_t* memberIds, std::uint32_t count);

// The equipment record names two weapon sets (255 none): every attached weapon is
// released, then one kind-0 pair with a fresh weapon id per part with a model.
void RequestWeaponAttachments(CVeskDataBase* actor, const std::uint8_t* equipment);
// Hands the new equipment record to the actor's attached weapons; nothing is made.
void RebindWeaponAttachments(CVeskDataBase* actor, const std::uint8_t* equipment);
