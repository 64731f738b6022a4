#pragma once
// What the moving gimmicks (gates, water, machines, intercepts) do to the stage objects of
// their group: a new pose with its matrix and box, the collision bodies following it or
// held at another pose, collision switched on or off, an object broken into its pieces,
// the camera shaken at the group, and the easing curves their motions share. Without the
// stage object manager (or the battle collision world) only the objects' own fields move.
#include "engine/math/MathQuaternion.h"
#include "engine/math/MathTypes.h"

#include <cmath>
#include <cstdint>

class CGimmickBasic;
struct SStageObject;
struct SStageObjectGroup;

inline constexpr float kGimmickEpsilon = 1.1920929e-5f;
inline constexpr float kGimmickHalfPi = 1.5707964f;
inline constexpr float kGimmickPi = 3.1415927f;

// The curves and turns below run for every moving object each step: kept inline so a
// gate's pose costs its arithmetic and not a call per term.
// a + (b - a)(1 - cos(t pi/2)) and a + (b - a)(1 - cos(t pi))/2.
inline float GimmickEaseInSine(float a, float b, float t) { return a + (b - a) * (1.0f - std::cos(t * kGimmickHalfPi)); }
inline float GimmickEaseInOutCosine(float a, float b, float t) {
    return a + (b - a) * (1.0f - std::cos(t * kGimmickPi)) * 0.5f;
}
inline float GimmickClamp01(float t) { return !(t > 0.0f) ? 0.0f : t > 1.0f ? 1.0f : t; }
// A turn of `angle` about the y or x axis.
inline Quaternion GimmickTurnAboutY(float angle) {
    return Quaternion{0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f)};
}
inline Quaternion GimmickTurnAboutX(float angle) {
    return Quaternion{std::sin(angle * 0.5f), 0.0f, 0.0f, std::cos(angle * 0.5f)};
}
// The turns by +angle and -angle about y from one sine and cosine (the second is the
// first's conjugate): the two leaves of a swinging gate turn apart by one angle each step.
inline void GimmickTurnPairAboutY(float angle, Quaternion* plus, Quaternion* minus) {
    *plus = GimmickTurnAboutY(angle);
    *minus = Quaternion{0.0f, -plus->y, 0.0f, plus->w};
}
inline Quaternion GimmickCompose(const Quaternion& first, const Quaternion& then) {
    Quaternion out;
    QuaternionMultiply(&out, &first, &then);
    return out;
}

// The object at the pose: position, rotation, world matrix and box; its bodies follow
// when `bodies` is set.
void PlaceGimmickObject(SStageObject& object, const Vector4& position, const Quaternion& rotation, bool bodies);
// Only the bodies, at another pose than the object's.
void PlaceGimmickObjectBodies(SStageObject& object, const Vector4& position, const Quaternion& rotation);
// On: flag 8 cleared and the bodies made; off: flag 8 set and the bodies removed.
void SetGimmickObjectCollision(SStageObject& object, bool on);
// The two leaves of a swinging gate at the motion (a, b), 1 closed and 0 open: the left
// turns by +angle from its placed rotation, the right by -angle, and they block only when
// b is closed. Their bodies follow them in step; a closing gate (a swinging, b closed)
// keeps the bodies at the closed pose. A null leaf is skipped; with `keepHidden` a hidden
// leaf keeps its collision off.
void SwingGimmickLeaves(SStageObject* const leaves[2], const Quaternion placedRotations[2], float a, float b,
                        bool keepHidden);
// Hidden with its collision removed (flags 4 and 8), or shown with it back.
void HideGimmickObject(SStageObject& object);
void ShowGimmickObject(SStageObject& object);
// Whether the object's model record names break pieces.
bool HasGimmickBreakModel(const SStageObject& object);
// Hidden without collision; unless silent its pieces scatter along the impact vector and
// its effects play.
void BreakGimmickObject(SStageObject& object, const Vector4& impact, bool silent);
// View 0's camera shaken at the group's attachment point (kind-3 attachments) or else at
// its centre, attenuated by distance.
void ShakeAtGimmickGroup(const SStageObjectGroup* group, std::int32_t kind, float duration);
// Whether no enabled view sees any shown object of the group.
bool IsGimmickGroupOutOfView(const SStageObjectGroup* group);

// The 32-bit little-endian words of a state image record.
void WriteGimmickWord(std::uint8_t* record, std::uint32_t index, std::uint32_t value);
std::uint32_t ReadGimmickWord(const std::uint8_t* record, std::uint32_t index);
void WriteGimmickFloat(std::uint8_t* record, std::uint32_t index, float value);
float ReadGimmickFloat(const std::uint8_t* record, std::uint32_t index);

// A one-word state record: written (false for none), or read back through the gimmick's
// SetState (false for none).
bool SaveGimmickStateWord(std::uint8_t* record, std::int32_t state);
bool LoadGimmickStateWord(CGimmickBasic& gimmick, const std::uint8_t* record);
// The shared hit routine for a hit on stage object `object` (its index in the stage).
bool ApplyHitOnObject(CGimmickBasic& gimmick, std::int32_t object, std::int32_t actor);

// The log's lines of what scripts ask of a gimmick and of the states its own motions
// reach: "Stage Gimmicks : gimmick <id> (type <type>) ...".
bool LogGimmickRequest(const CGimmickBasic& gimmick, std::int32_t request, bool taken);
void LogGimmickState(const CGimmickBasic& gimmick, const char* what);

// One step of a gate's timed open or close move, for the gate families that share the
// states open, closing, closed and opening and pose their objects by UpdateMotion (1 the
// closed pose, 0 the open one): the timer runs down; a closing gate moves towards the
// closed pose with its collision already at it, an opening one moves its collision with
// it; once the time is out the end state is taken and logged. False (and nothing done) in
// any other state.
template <class Gate>
bool StepTimedGateMove(Gate& gate, float step) {
    const bool closing = gate.state == Gate::kClosing;
    if (!closing && gate.state != Gate::kOpening) return false;
    gate.timer -= step;
    if (gate.timer < kGimmickEpsilon) {
        (void)gate.SetState(closing ? Gate::kClosed : Gate::kOpen);
        LogGimmickState(gate, closing ? "closed" : "open");
    } else if (closing) {
        gate.UpdateMotion((gate.duration - gate.timer) / gate.duration, 1.0f);
    } else {
        gate.UpdateMotion(gate.timer / gate.duration, gate.timer / gate.duration);
    }
    return true;
}
