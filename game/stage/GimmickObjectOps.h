#pragma once
// What the gimmick kinds do to their group's objects: take one by fixed index (null past
// the group's count, and every use skips a null), show or hide it with its collision,
// start and stop its effects, break it into pieces, turn it, play its animation variant,
// and ask whether anyone can see the group. Kept apart from the stage object manager so
// the kinds read as their own state machines.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct SStageObject;
struct SStageObjectGroup;

namespace gimmick {

using mathconst::kEpsilon;
using mathconst::kHalfPi;
using mathconst::kPi;
using mathconst::kTwoPi;

// The little-endian words of the kinds' state records.
void PutI32(std::uint8_t* p, std::int32_t v);
void PutF32(std::uint8_t* p, float v);
std::int32_t GetI32(const std::uint8_t* p);
float GetF32(const std::uint8_t* p);
// The first word of a record: the state.
inline bool PutState(std::uint8_t* record, std::int32_t s) {
    PutI32(record, s);
    return true;
}

SStageObject* ObjectAt(SStageObjectGroup* group, std::uint32_t index);
std::uint32_t ObjectCount(const SStageObjectGroup* group);

void ShowObject(SStageObject* object);
void HideObject(SStageObject* object);
void ShowAll(SStageObjectGroup* group);
void HideAll(SStageObjectGroup* group);
bool IsHidden(const SStageObject* object);
void SetCollisionOn(SStageObject* object, bool on);
void SetCollisionKind(SStageObject* object, std::int32_t kind);

// Effect slots are the part table's effect points.
void StartEffect(SStageObject* object, std::uint32_t slot);
void StopEffects(SStageObject* object);
void StartAllEffects(SStageObjectGroup* group, bool attached);
void StopAllEffects(SStageObjectGroup* group);

bool HasBreakPieces(const SStageObject* object);
// Hidden with collision off; with `pieces`, its model's break pieces scatter along its
// impact vector.
void BreakObject(SStageObject* object, bool pieces, const Vector4& impact);
// Every shown object broken (loud: pieces and a shake at the group) or just hidden.
void HideObjects(SStageObjectGroup* group, bool loud, const Vector4& impact);
void ShakeAtGroup(const SStageObjectGroup* group);

// The rotation base x turn about a unit axis, then matrix and bounds follow.
void TurnObject(SStageObject* object, const Quaternion& base, const Vector4& axis, float angle);
void PlaceObject(SStageObject* object, const Vector4& position);

// An animation variant played from time 0 at the speed, or put at its end.
void PlayVariant(SStageObject* object, std::int32_t variant, float speed);
void SetVariantAtEnd(SStageObject* object, std::int32_t variant);
bool IsAnimationDone(const SStageObject* object);

// Nobody's eye sees any shown object of the group within the distance (-1: all objects).
bool IsOutOfView(const SStageObjectGroup* group, float distance, std::int32_t object = -1);

// Looping effects run only while someone sees the group: when it leaves the view they
// stop (all, or object 0's) and `stopped` is set; when it comes back they start again
// (every object's, attached or loose, or only effect slot 0 of object 0) and it clears.
enum class EResume : std::uint8_t { kAllAttached, kAllLoose, kFirstSlot };
struct SViewFollow {
    float distance = 3.4028235e38f;
    std::int32_t object = -1;
    EResume resume = EResume::kAllAttached;
    bool stopFirstOnly = false;
};
void FollowView(SStageObjectGroup* group, std::uint8_t* stopped, const SViewFollow& how = SViewFollow{});

float EaseInSine(float from, float to, float t);
float EaseInOutCosine(float from, float to, float t);
float Clamp01(float t);
float WrapAngle(float a);

} // namespace gimmick
