#pragma once
// What the rest of the game asks of actors by id, handle or player number. Every
// query answers its neutral value (origin, forward vector, identity, 0, false, -1)
// when no actor stands at the id, including the ones whose callers are expected to
// ask for presence first.
#include "engine/math/MathTypes.h"
#include "game/action/core/ActorHandle.h"

#include <cstdint>

// --- presence and ids ---
bool IsActorPresent(std::int32_t id);
// Bit 8 of the actor's status word (an actor busy with a state the AI's target search
// waits for); false without an actor.
bool TestActorStatusBit(std::int32_t id);
bool IsUnitActorId(std::int32_t id);
bool IsCursorActorId(std::int32_t id);
void MakeActorHandleOf(ActorHandle* out, std::int32_t id);
// The status id of the actor at the handle's id; -1 without one.
std::int32_t GetHandleActorId(ActorHandle handle);
bool IsHandleActorUnit(ActorHandle handle, std::int32_t unitId);

// --- position, orientation and model ---
const Vector4& GetActorPosition(std::int32_t id);
const Vector4& GetActorSecondPosition(std::int32_t id);
const Vector4& GetActorRotation(std::int32_t id);
float GetActorYaw(std::int32_t id);
float GetActorGroundHeight(std::int32_t id);
const Vector4& GetCursorPosition();
bool IsActorModelValid(std::int32_t id);
// The joint's matrix while the model is valid, else the identity.
const Matrix44& GetActorJointMatrix(std::int32_t id, std::int32_t joint);

// --- node attributes ---
bool TestPlayerActionAttr(std::uint32_t player, std::int32_t code);
bool IsActorAttr4(std::int32_t id);
bool IsActorAttr39(std::int32_t id);
bool IsActorFreeOfAttrSetA(std::int32_t id);
bool HasActorAttr4Or5Or12(std::int32_t id);
bool IsActorFreeOfAttrSetB(std::int32_t id);
std::int32_t GetActorRideTargetId(std::int32_t id);
bool HasActorRideTarget(std::int32_t id);
// The id of the actor's current motion node; -1 without an actor or a current node.
std::int32_t GetActorCurrentNodeId(std::int32_t id);

// --- status, unit and input ---
bool IsActorModelAvailable(std::int32_t id);
bool HasActorLinkBits45(std::int32_t id);
bool TestUnitActorStateBit22(std::int32_t id);
bool IsActorMountKind(std::int32_t id);
bool IsActorKind10(std::int32_t id);
bool GetMountActorStateBit14(std::int32_t id);
// HP of at most 20 percent; above 20 and at most 40 percent.
bool IsActorHpCritical(std::int32_t id);
bool IsActorHpLow(std::int32_t id);
float GetActorShapeHeight(std::int32_t id);
float GetActorStatusTimer(std::int32_t id);
bool IsActorByteCounterAbove(std::int32_t id);
bool IsAnyItemActorFlagged();
std::uint64_t GetActorButtons(std::int32_t id);
float GetActorMoveAngle(std::int32_t id);
bool TestActorCollisionBit8(std::int32_t id);
bool GetUnitSpecialStatus(std::int32_t id, bool checkArmyFlag);
std::uint32_t GetActorCollisionPrimitives(std::int32_t id, Vector4* positions, std::uint32_t count, float* percents,
                                          std::uint32_t* ids);
bool ProbeGroundBelow(bool flag, const Vector4& position, float maxDrop, float* depth, Vector4* point);

// --- the players' actors ---
// The position of the player's actor; (0, 0, 0, 1) when the actor table holds none.
const Vector4& GetPlayerActorPositionRef(std::uint32_t player);
const Vector4& GetPlayerActorSecondPosition(std::uint32_t player);
const Vector4& GetPlayerActorRotation(std::uint32_t player);
float GetPlayerActorYaw(std::uint32_t player);
float GetPlayerActorGroundHeight(std::uint32_t player);
std::int32_t GetPlayerActorGroundMaterial(std::uint32_t player);
std::uint64_t GetPlayerActorButtons(std::uint32_t player);
float GetPlayerActorMoveAngle(std::uint32_t player);
bool IsPlayerModelValid(std::uint32_t player);
bool IsPlayerHpCritical(std::uint32_t player);
bool IsPlayerHpLow(std::uint32_t player);

// --- attack objects near an actor ---
struct SNearbyAttackEntry {
    Vector4 position;
    Vector4 movement;
    float radius;
    float height;
    std::uint8_t beamSample;
    std::uint8_t link;
};
// Hostile attack objects around the actor, nearest first, a beam as samples along it;
// at most maxCount entries.
std::uint32_t CollectNearbyAttackObjects(std::int32_t id, SNearbyAttackEntry* out, std::uint32_t maxCount,
                                         float radius, float halfAngle);

// --- motion, joints and the model ---
Vector4 GetActorMotionPosition(std::int32_t id);
// Out is the origin and the answer false without an actor, also past 1250.
bool GetActorMotionPositionChecked(Vector4* out, std::int32_t id);
void GetActorMotionPositionAndYaw(std::int32_t id, Vector4* out, float* yaw);
bool IsActorPositionIdle(std::int32_t id);
Vector4 GetActorPathTarget(std::int32_t id);
const Vector4& GetActorDrawPositionById(std::int32_t id);
void GetActorJointPosition(std::int32_t id, Vector4* out);
void GetActorReferencePositionB(std::int32_t id, Vector4* out);
// The joint matrix's Euler angles; the forward vector without the actor or its joint.
void GetActorJointAngles(std::int32_t id, std::int32_t joint, Vector4* out);
const Matrix44& GetHandleActorJointMatrix(ActorHandle handle, std::int32_t joint);
Vector4 GetHandleActorJointPosition(ActorHandle handle, std::int32_t joint);
Vector4 GetHandleActorRootPosition(ActorHandle handle);
const Vector4& GetHandleActorPosition(ActorHandle handle);
float GetActorAlpha(std::int32_t id);
float GetActorModelValueB(std::int32_t id);
bool TestActorModelTargetable(std::int32_t value, std::int32_t id, bool flag);
// The sphere of half the shape radius, raised by that half, in the view.
bool IsActorSphereVisible(std::uint32_t view, std::int32_t id);

// --- the running node ---
float GetActorActionTime(std::int32_t id);
// The last frame index at 60 frames per second of the node's motion; 0 without one.
std::int32_t GetActorNodeLastFrame(std::int32_t id);
// -1 for an index above 59 or without a node set.
std::int32_t GetActorNodeSetWord(std::int32_t id, std::uint32_t index);
std::int32_t GetActorNodeHeaderByte60(std::int32_t id);
// Without an actor or node the answer is whether value is -1.
bool IsActorNodeHeaderWord(std::int32_t id, std::int32_t value);
bool HasActorReservedLink(std::int32_t id);
bool TestActorNodeTag1(std::int32_t id);
bool TestActorNodeTag2(std::int32_t id);
bool TestActorNodeTag4(std::int32_t id);
bool TestActorStateBit42(std::int32_t id);
bool IsPlayerNodeStarting(std::uint32_t player);

// --- pairs, counters and records ---
struct SAttackRecordView;
struct CConditionTypeData;
bool CanUnitCounterAttack(std::int32_t unitId, const SAttackRecordView* attackRecord,
                          const SAttackRecordView* spellRecord);
bool IsActorInPairOfTag(std::int32_t unitId, std::int32_t value);
// The actor of the index is either end of an actor pair of the kind.
bool IsActorInPairOfKind(std::int32_t actorIndex, std::int32_t kind);
std::int32_t GetActorPairOwnerId(std::int32_t id);
std::int32_t GetPairOwnerPlayer(std::int32_t id);
bool IsPlayerOrderedTo(std::int32_t value);
const CConditionTypeData* GetConditionTypeRecord(std::int32_t conditionId);

// --- more of the players' actors ---
Vector4 GetPlayerActorMotionPosition(std::uint32_t player);
const Vector4& GetPlayerActorFourthPosition(std::uint32_t player);
Vector4 GetPlayerActorPathTarget(std::uint32_t player);
// The position module's camera shift; zero without an actor.
const Vector4& GetPlayerCameraShift(std::uint32_t player);
bool GetPlayerActorAnalogA(std::uint32_t player);
bool GetPlayerActorAnalogB(std::uint32_t player);
void GetPlayerActorJointPosition(std::uint32_t player, Vector4* out);
const Vector4& GetPlayerActorDrawPosition(std::uint32_t player);
bool GetPlayerActorMatrixBlock(std::uint32_t player, const Matrix44** block, std::uint32_t* count);
std::int32_t GetPlayerActorEventValue(std::uint32_t player);
Vector4 GetPlayerPartnerPathTarget(std::uint32_t player);
// Without a partner the answer is whether id is -1.
bool IsPlayerPairedWith(std::uint32_t player, std::int32_t id);
std::int32_t GetPlayerPartnerMountKind(std::uint32_t player);
