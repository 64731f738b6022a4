#pragma once
// What actions, AI, paragraphs and event scripts ask of the stage's gimmicks without
// holding one: by the gimmick data's script index (through its id list), by the index of
// a kind's list (every index checked: they come from scripts and files), or over every
// gimmick of a type. Without a manager, or an addressed gimmick, each does nothing and
// answers its neutral value.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CGimmickBasic;

// By script index: the first gimmick of the mapped id answers the map's request; every
// gimmick of it is asked for the request.
bool IsScriptGimmickInState(std::uint32_t scriptIndex);
bool RequestScriptGimmickState(std::uint32_t scriptIndex);
// The hit condition byte of the first gimmick of the id (signed); -1 for a group without
// definition, 0 without gimmick or group.
std::int32_t GetScriptGimmickHitCondition(std::int32_t id);

// The lookup table (gates, 0..63).
bool IsLookupGimmickInState3(std::uint32_t i);
bool IsLookupGimmickInState1(std::uint32_t i);
// Request 0, and with alsoState4 then request 4 once 0 was taken; whether every request
// made was taken.
bool RequestLookupGimmickState(std::uint32_t i, bool alsoState4);
// The gate's held angle (taken by a held gate only); whether the entry exists.
bool SetLookupGateAngle(std::uint32_t i, float angle);
// Request 0 on every gate; whether any gate exists.
bool ResetLookupGimmicks();

// The two-part breakables: the part (0..1) shown with the drop record, or removed.
void SetGimmickTwoPartState(std::uint32_t i, std::int32_t part, const std::uint8_t* dropSource);
bool IsTwoPartGimmickActive(std::uint32_t i);
const std::uint8_t* GetTwoStateGimmickDropRecord(std::uint32_t i);
const std::uint8_t* GetThreeStateGimmickDropRecord(std::uint32_t i);
// Three-part breakable i back whole: durability restored, state 0 taken, its live part's
// object on a new clock (variant 0, a random time within a minute, speed 1 +- 0.2).
void RestoreThreePartGimmick(std::uint32_t i);
void SetThreePartGimmickState1(std::uint32_t i);
// The stand-point list asked in order where a point standing on it went (the model index
// the asker stands on, -1 none): the first that answers.
bool FindShipStandPoint(Vector4* moved, Vector4* turned, const Vector4& point, const Vector4& velocity,
                        std::int32_t model);
// How the ship deck under the point moved it since the last step: the ships of the list
// asked of the stage object the ground ray finds under the point. False off every deck.
bool FindDeckMotion(Vector4* moved, Vector4* turned, const Vector4& point, const Vector4& velocity);
// The first two-part wall of type 10 in state 0 within 500 units of the point and within
// a quarter turn of the heading; `out` gets its group's first object. False (out -1) when
// none; false with out untouched without a stage.
bool FindTwoStateGimmickAhead(const Vector4& position, float heading, std::int32_t* out);
// The first lever (list order, not the nearest) whose group centre lies within the lever
// reach; with onlyIdle only levers in state 0 or 2. `out` gets its group's first object.
bool FindLeverInReach(const Vector4& position, float heading, std::int32_t* out, bool onlyIdle);
// The ladders (list order). The climb segment of the ladder part nearest the point in
// the ground plane, within 500 units: its lower and upper points and up axis, `out` the
// ladder's list index (-1 when none is near). Hidden parts only with includeHidden; with
// onlyState1 only ladders a player is near. False without ladders or a part in reach.
bool FindLadderPoint(Vector4* lowerOut, Vector4* upperOut, Vector4* upOut, std::int32_t* out, const Vector4& position,
                     bool includeHidden, bool onlyState1);
std::uint32_t GetLadderCount();
bool IsLadderType12(std::uint32_t i);
// True without a ladder at i, else whether it is hidden or breaking.
bool IsLadderSettled(std::uint32_t i);
// The ladder's counter of climbers (0 without a ladder) and its count-down.
std::uint32_t GetLadderCounter(std::uint32_t i);
void DecrementLadderCounter(std::uint32_t i);
// The ground-plane heading of the first climb segment's up axis of ladder i, in
// (-pi, pi]; 0 without a ladder or a segment.
float GetLadderHeading(std::uint32_t i);
// The object index of motion gimmick i's first object; -1 without one.
std::int32_t GetMotionGimmickFirstObject(std::uint32_t i);
// The group position and the Euler angles of a gimmick's group; false without a gimmick or
// a group.
bool GetGimmickGroupPose(const CGimmickBasic* gimmick, Vector4* position, Vector4* euler);
// The group position and the Euler angles of moving ship i (below the list's count).
bool GetMoveShipPose(std::uint32_t i, Vector4* position, Vector4* euler);
// Every appearing gimmick of type 64 (on) or 65 (off) takes state 0 (immediate) or 1.
void SetAppearGimmicks(bool on, bool immediate);
// The slot's gimmick at rest: types 40, 45 and 62 in state 0, a lever without bit 1.
bool IsGimmickIdle(std::int32_t slot);
