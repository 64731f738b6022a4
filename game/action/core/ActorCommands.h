#pragma once
// Commands that game code, pairs and the damage collision give one actor (or two) by
// id. Each does nothing when the table holds no actor at the id; input commands are
// refused while the actor's input is locked (state bit 10), except the look angle.
#include "engine/math/MathTypes.h"
#include "game/action/core/UnitHistories.h"

#include <cstdint>

class CVeskDataBase;

void SetActorInputButtons(std::int32_t id, std::uint64_t buttons);
void SetActorInputValue(std::int32_t id, std::int32_t value);
void SetActorInputValueB(std::int32_t id, std::int32_t value);
void SetActorMoveAngle(std::int32_t id, float angle);
void SetActorLookAngle(std::int32_t id, float angle);
void SetActorStateBit22(std::int32_t id, bool on);
void SetActorStateBit24Or23(std::int32_t id, std::int32_t which);
void SetActorStateBit31(std::int32_t id);
void PlaceActor(std::int32_t id, const Vector4& position, float yaw);
void SetActorYaw(std::int32_t id, float yaw);
void SetActorHeightOffset(std::int32_t id, float value);
// The current vertical velocity plus value.
void AddActorVerticalVelocity(std::int32_t id, float value);
// The cursor's action float, while id 1092 holds the cursor kind.
void SetCursorActionValue(float value);
void SetActionValueB(std::int32_t id, float value);
// Both actors turn their body look layer towards each other's reference position.
void FaceEachOther(std::int32_t id, std::int32_t other);
void ClearFacing(std::int32_t id);
// Only while the running node answers attribute 57 (67 for the second form).
void LookAtPoint(std::int32_t id, const Vector4& point, std::int32_t arg);
void LookAtPointB(std::int32_t id, const Vector4& point);
void SetActorModelValue(std::int32_t id, float value);
// The actor's model objects are made again at its next frame registration (after a
// change to the unit type's equipment); nothing without an actor at the id.
void RefreshActorModel(std::int32_t id);
void NotifyActorSpawned(std::int32_t id);
void SetActionFlag25(std::int32_t id, bool on);
void SetActionFlag53(std::int32_t id);
void SetActionFlag34(std::int32_t id);
void SetActionFlag44(std::int32_t id);
void ClearActionCounter(std::int32_t id);
void MarkOwnedShotHit(std::int32_t id);
bool IsOwnedShotMarked(std::int32_t id);
void MarkOwnedShotBit2(std::int32_t id);
// Units only: {bits 0-15 id, 16-23 kind, 24-31 party slot}, then the unit refresh.
void SetUnitKeyById(std::int32_t id, std::uint32_t packedKey);

// Units except kinds 5..8: a into the first (A) or second (B) action word, b into the
// third; an a above 249 is ignored.
void SetUnitActionWordA(std::int32_t id, std::int32_t a, std::int32_t b);
void SetUnitActionWordB(std::int32_t id, std::int32_t a, std::int32_t b);
void SetUnitActionFlag7(std::int32_t id);
void SetUnitActionFlag9(std::int32_t id);
void SetActionSpeedIndex(std::int32_t id, std::int32_t value);
// Turn rates 60.0, the record's three goal words and the goal angle wrapped once.
void SetActorTurnGoal(std::int32_t id, const std::int32_t* record, float angle);
void SetEffectMaskBit(std::int32_t id, std::uint32_t bit);
// The cursor (id 1092, kind 78).
void SetCursorVectorA(const Vector4& vector);
void SetCursorVectorB(const Vector4& vector);
void SetCursorValueA(float value);
void SetCursorValueB(float value);
void ClearCursorFlag();
void ShowCursorMark();
void HideCursorMark();
// The same actor as the world map's marker; each does nothing without it.
void SetMapMarkerAlpha(float alpha);
void SetMapMarkerHidden(bool hidden);
void SetMapMarkerLeaving();
void ClearMapMarkerLeaving();

void SetAreaRequest(const CVeskDataBase* focus, float radius, float duration, const std::int32_t* ids,
                    std::uint32_t count);
// ORs the bits into the mark word of every unit id 0..315 that holds an actor.
void MarkUnitActors(std::uint16_t bits);
void AddUnitHistory(std::int32_t unitId, const SUnitHistoryEntry& entry);
bool GetUnitHistory(SUnitHistoryEntry* out, std::int32_t unitId, std::uint32_t index);
void ClearUnitHistory(std::int32_t unitId);
