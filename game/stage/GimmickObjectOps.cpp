/*
 * Thin operations that gimmick state machines call on their group's stage objects, plus record
 * words and easing curves. Objects are fetched by index through ObjectAt, which answers null past
 * the count, and the single-object calls accept that null. Showing and hiding go through the stage
 * object manager when it exists and otherwise change the flags alone. The visibility query
 * IsOutOfView drives FollowView, which keeps its memory in the caller's `stopped` byte.
 */
#include "game/stage/GimmickObjectOps.h"

#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "game/render/CameraManager.h"
#include "game/render/ViewManager.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageViewDistance.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace gimmick {

// Copied bytewise, so the record pointer needs no alignment; the word keeps the machine's own byte
// order.
void PutI32(std::uint8_t* p, std::int32_t v) { std::memcpy(p, &v, 4); }
void PutF32(std::uint8_t* p, float v) { std::memcpy(p, &v, 4); }
std::int32_t GetI32(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
float GetF32(const std::uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// The index is unsigned, so a negative one converted on the way in becomes huge and also gives
// null.
SStageObject* ObjectAt(SStageObjectGroup* group, std::uint32_t index) {
    return group != nullptr && group->firstObject != nullptr && index < group->objectCount ? &group->firstObject[index]
                                                                                           : nullptr;
}

// A group without an object array counts as empty, so loops bounded by this never get a null from
// ObjectAt.
std::uint32_t ObjectCount(const SStageObjectGroup* group) {
    return group != nullptr && group->firstObject != nullptr ? group->objectCount : 0u;
}

void ShowObject(SStageObject* object) {
    if (object == nullptr) return;
    if (CStageObjectManager* m = CStageObjectManager::Get()) m->ShowObject(*object);
    else object->flags &= ~(SStageObject::kHidden | SStageObject::kCollisionOff);
}

void HideObject(SStageObject* object) {
    if (object == nullptr) return;
    if (CStageObjectManager* m = CStageObjectManager::Get()) m->HideObject(*object);
    else object->flags |= SStageObject::kHidden | SStageObject::kCollisionOff;
}

void ShowAll(SStageObjectGroup* group) {
    for (std::uint32_t i = 0; i < ObjectCount(group); ++i) ShowObject(ObjectAt(group, i));
}

void HideAll(SStageObjectGroup* group) {
    for (std::uint32_t i = 0; i < ObjectCount(group); ++i) HideObject(ObjectAt(group, i));
}

// A missing object counts as hidden.
bool IsHidden(const SStageObject* object) { return object == nullptr || (object->flags & SStageObject::kHidden) != 0; }

// Changes the flag alone; visibility stays as it is.
void SetCollisionOn(SStageObject* object, bool on) {
    if (object == nullptr) return;
    if (on) object->flags &= ~SStageObject::kCollisionOff;
    else object->flags |= SStageObject::kCollisionOff;
}

void SetCollisionKind(SStageObject* object, std::int32_t kind) {
    if (object != nullptr) object->collisionKind = kind;
}

void StartEffect(SStageObject* object, std::uint32_t slot) {
    if (object != nullptr) (void)object->StartEffect(slot, true);
}

void StopEffects(SStageObject* object) {
    if (object != nullptr) object->StopEffects();
}

void StartAllEffects(SStageObjectGroup* group, bool attached) {
    for (std::uint32_t i = 0; i < ObjectCount(group); ++i) (void)ObjectAt(group, i)->StartEffects(attached);
}

void StopAllEffects(SStageObjectGroup* group) {
    for (std::uint32_t i = 0; i < ObjectCount(group); ++i) ObjectAt(group, i)->StopEffects();
}

// A temporary record holding just the model record is asked for its piece count, so nothing is
// spawned.
bool HasBreakPieces(const SStageObject* object) {
    if (object == nullptr) return false;
    StageDebrisRecord probe{};
    probe.modelRecord = object->definition;
    return probe.GetPieceCount() > 0;
}

void BreakObject(SStageObject* object, bool pieces, const Vector4& impact) {
    if (object == nullptr) return;
    // An object already hidden scatters nothing, so breaking it twice throws its pieces once.
    if (pieces && !IsHidden(object) && HasBreakPieces(object)) {
        if (CStageObjectManager* m = CStageObjectManager::Get())
            (void)m->GetDebrisPool().SpawnFromModelRecord(object->definition, object->position, object->rotation, impact,
                                                          object->centre, object->extent * 0.5f);
    }
    // Hidden last: the test above reads the hidden flag and would refuse the pieces if this came
    // first.
    HideObject(object);
}

void ShakeAtGroup(const SStageObjectGroup* group) {
    if (group == nullptr) return;
    if (CCameraManager* camera = CCameraManager::Get()) camera->Shake(0, 5, group->centre, 0.0f, 1);
}

void HideObjects(SStageObjectGroup* group, bool loud, const Vector4& impact) {
    bool broke = false;
    for (std::uint32_t i = 0; i < ObjectCount(group); ++i) {
        SStageObject* o = ObjectAt(group, i);
        // Must be asked before BreakObject hides the object. One breaking object is enough for the
        // single shake after the loop.
        broke = broke || (loud && !IsHidden(o) && HasBreakPieces(o));
        BreakObject(o, loud, impact);
    }
    if (loud && broke) ShakeAtGroup(group);
}

// The angle is measured from `base`, not from the current rotation, so repeated calls don't add
// up: 0.1 and then 0.2 leaves a turn of 0.2.
void TurnObject(SStageObject* object, const Quaternion& base, const Vector4& axis, float angle) {
    if (object == nullptr) return;
    Quaternion turn;
    QuaternionFromAxisAngle(&turn, &axis, angle);
    QuaternionMultiply(&object->rotation, &base, &turn);
    object->RebuildWorldMatrix(false);
}

// The matrix is rebuilt from the current rotation too, so a caller changing both sets the rotation
// first.
void PlaceObject(SStageObject* object, const Vector4& position) {
    if (object == nullptr) return;
    object->position = position;
    object->RebuildWorldMatrix(false);
}

void PlayVariant(SStageObject* object, std::int32_t variant, float speed) {
    if (object == nullptr) return;
    object->variant = variant;
    object->clockTime = 0.0f;
    object->clockSpeed = speed;
}

void SetVariantAtEnd(SStageObject* object, std::int32_t variant) {
    if (object == nullptr) return;
    // The clock holds at the variant's end (a once-played variant stops at its length).
    object->variant = variant;
    // A time beyond any length, with speed 0 so that it stays there.
    object->clockTime = FLT_MAX;
    object->clockSpeed = 0.0f;
}

bool IsAnimationDone(const SStageObject* object) { return object == nullptr || IsObjectAnimationDone(*object); }

// Tests the hidden flag and the distance to the view's camera, not the view direction. A missing
// group or view manager, or an index past the count, answers true.
bool IsOutOfView(const SStageObjectGroup* group, float distance, std::int32_t object) {
    CViewManager* views = CViewManager::Get();
    if (group == nullptr || group->firstObject == nullptr || views == nullptr) return true;
    if (object >= 0 && static_cast<std::uint32_t>(object) >= group->objectCount) return true;
    const std::uint32_t first = object < 0 ? 0u : static_cast<std::uint32_t>(object);
    const std::uint32_t end = object < 0 ? group->objectCount : first + 1;
    for (std::uint32_t v = 0; v < CViewManager::kViews; ++v) {
        if (!CViewManager::IsViewEnabled(v)) continue;
        for (std::uint32_t i = first; i < end; ++i) {
            const SStageObject& o = group->firstObject[i];
            if ((o.flags & SStageObject::kHidden) != 0) continue;
            // With the distance at FLT_MAX the measurement is skipped: one shown object and one
            // enabled view suffice.
            if (distance >= FLT_MAX || DistanceToViewCamera(v, o.centre) < distance) return false;
        }
    }
    return true;
}

// Acts only when visibility changes, so effects aren't restarted on each call. `stopped` must
// persist between calls, and 0 means the effects are running.
void FollowView(SStageObjectGroup* group, std::uint8_t* stopped, const SViewFollow& how) {
    const bool out = IsOutOfView(group, how.distance, how.object);
    if (*stopped != 0 && !out) {
        if (how.resume == EResume::kFirstSlot) StartEffect(ObjectAt(group, 0), 0);
        else StartAllEffects(group, how.resume == EResume::kAllAttached);
        *stopped = 0;
    } else if (*stopped == 0 && out) {
        if (how.stopFirstOnly) StopEffects(ObjectAt(group, 0));
        else StopAllEffects(group);
        *stopped = 1;
    }
}

float Clamp01(float t) { return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t; }

// Starts slowly and ends at full speed: from 0 to 10, t = 0.5 gives about 2.93. Outside 0 to 1, t
// holds at the nearer end.
float EaseInSine(float from, float to, float t) {
    return from + (to - from) * (1.0f - std::cos(Clamp01(t) * kHalfPi));
}

// Slow at both ends: from 0 to 10, t = 0.25 gives about 1.46 and t = 0.5 gives 5.
float EaseInOutCosine(float from, float to, float t) {
    return from + (to - from) * (0.5f - 0.5f * std::cos(Clamp01(t) * kPi));
}

// Brings an angle to within half a turn either side of zero by taking off the nearest whole number
// of turns: 4.0 becomes about -2.28. Infinity and NaN give 0.
float WrapAngle(float a) {
    if (!std::isfinite(a)) return 0.0f;
    a = std::remainder(a, kTwoPi);
    return a;
}

} // namespace gimmick
