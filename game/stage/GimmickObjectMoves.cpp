/*
 * Moves, swings, hides, shows and breaks stage objects for gimmicks, and stores gimmick values in
 * byte records. The functions keep no state of their own: poses and flags live in the objects,
 * saved values in the caller's record. Hiding, showing and swinging change collision through one
 * shared function, and breaking starts by hiding. The record helpers build on one word writer and
 * one word reader, so floats and states share the same byte layout.
 */
#include "game/stage/GimmickObjectMoves.h"

#include "engine/math/Math.h"
#include "game/render/CameraManager.h"
#include "game/render/ViewManager.h"
#include "game/stage/StageObjectData.h"
#include "game/stage/GimmickBasic.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageViewDistance.h"
#include "source/system/LogFile.h"

#include <cmath>
#include <cstring>

namespace {

// Model record fields.
constexpr std::uint32_t kModelFirstDebris = 474, kModelDebrisCount = 476, kModelDistanceClass = 482;

} // namespace

void PlaceGimmickObject(SStageObject& object, const Vector4& position, const Quaternion& rotation, bool bodies) {
    object.position = Vector4{position.x, position.y, position.z, 1.0f};
    object.rotation = rotation;
    object.RebuildWorldMatrix(bodies);
}

// Builds the matrix locally and passes it on for the bodies alone, so they can stand at a pose
// other than the one the object is drawn at.
void PlaceGimmickObjectBodies(SStageObject& object, const Vector4& position, const Quaternion& rotation) {
    if (object.bodyHandles == nullptr) return;
    CStageObjectManager* objects = GetStageObjectManager();
    if (objects == nullptr) return;
    Matrix44 world;
    const Vector4 at{position.x, position.y, position.z, 1.0f};
    Matrix44FromQuaternionTranslation(&world, &rotation, &at);
    objects->SetCollisionPose(object, world, rotation);
}

// With bodies and a manager the manager makes the change; otherwise only the flag bit records it.
void SetGimmickObjectCollision(SStageObject& object, bool on) {
    CStageObjectManager* objects = GetStageObjectManager();
    if (objects != nullptr && object.bodyHandles != nullptr) {
        objects->SetObjectCollision(object, on);
        return;
    }
    if (on) object.flags &= ~SStageObject::kCollisionOff;
    else object.flags |= SStageObject::kCollisionOff;
}

// `a` turns the drawn leaves, `b` decides collision and the bodies' pose. With a = 0.4 and b = 1
// the leaves are drawn part way while their bodies stand at b's turn; with both at 1 one placement
// serves both; with b = 0.5 collision is off.
void SwingGimmickLeaves(SStageObject* const leaves[2], const Quaternion placedRotations[2], float a, float b,
                        bool keepHidden) {
    a = GimmickClamp01(a);
    b = GimmickClamp01(b);
    const bool closed = std::fabs(b - 1.0f) <= kGimmickEpsilon;
    const bool inStep = std::fabs(a - b) <= kGimmickEpsilon;
    Quaternion turns[2], heldTurns[2];
    GimmickTurnPairAboutY(GimmickEaseInSine(kGimmickHalfPi, 0.0f, a), &turns[0], &turns[1]);
    bool heldWorked = false;
    for (std::uint32_t i = 0; i < 2; ++i) {
        SStageObject* leaf = leaves[i];
        if (leaf == nullptr) continue;
        // The turn is applied to the placed rotation, not the current one, so repeated calls don't
        // add up.
        PlaceGimmickObject(*leaf, leaf->position, GimmickCompose(placedRotations[i], turns[i]), closed && inStep);
        // Without this test a leaf hidden on purpose would become solid again as soon as the pair
        // closed.
        if (!keepHidden || (leaf->flags & SStageObject::kHidden) == 0) SetGimmickObjectCollision(*leaf, closed);
        // While closing the bodies keep the closed pose, those just made at the swinging one too.
        if (closed && !inStep && leaf->bodyHandles != nullptr) {
            if (!heldWorked) GimmickTurnPairAboutY(GimmickEaseInSine(kGimmickHalfPi, 0.0f, b), &heldTurns[0], &heldTurns[1]);
            heldWorked = true;
            PlaceGimmickObjectBodies(*leaf, leaf->position, GimmickCompose(placedRotations[i], heldTurns[i]));
        }
    }
}

void HideGimmickObject(SStageObject& object) {
    object.flags |= SStageObject::kHidden;
    SetGimmickObjectCollision(object, false);
}

// Collision comes on even if it was already off before the object was hidden.
void ShowGimmickObject(SStageObject& object) {
    object.flags &= ~SStageObject::kHidden;
    SetGimmickObjectCollision(object, true);
}

bool HasGimmickBreakModel(const SStageObject& object) {
    return object.definition != nullptr && StageObjectU16(object.definition + kModelDebrisCount) > 0;
}

// A silent break stops after hiding. Otherwise the effects start even when the model has no debris
// to spawn.
void BreakGimmickObject(SStageObject& object, const Vector4& impact, bool silent) {
    HideGimmickObject(object);
    if (silent) return;
    if (HasGimmickBreakModel(object) && StageObjectI16(object.definition + kModelFirstDebris) >= 0)
        if (CStageObjectManager* objects = GetStageObjectManager())
            (void)objects->GetDebrisPool().SpawnFromModelRecord(object.definition, object.position, object.rotation,
                                                                 impact, object.centre, object.diagonal * 0.5f);
    (void)object.StartEffects(false);
}

void ShakeAtGimmickGroup(const SStageObjectGroup* group, std::int32_t kind, float duration) {
    CCameraManager* camera = CCameraManager::Get();
    if (group == nullptr || camera == nullptr) return;
    // Only a kind-3 attachment names a point; the others shake at the group's centre.
    Vector4 at = group->centre;
    (void)AttachToGroup(*group, &at, nullptr);
    // The duration is scaled by 60, so 0.5 becomes 30.
    camera->Shake(0, kind, at, duration * 60.0f, 1);
}

// Tests distance only, not the view's direction. A missing or empty group, or one with every
// object hidden, counts as out of view; one near object in one enabled view is enough for false.
bool IsGimmickGroupOutOfView(const SStageObjectGroup* group) {
    CViewManager* views = CViewManager::Get();
    const CStageObjectManager* objects = GetStageObjectManager();
    if (group == nullptr || group->firstObject == nullptr || views == nullptr) return true;
    for (std::uint32_t v = 0; v < CViewManager::kViews; ++v) {
        if (!CViewManager::IsViewEnabled(v)) continue;
        for (std::uint32_t i = 0; i < group->objectCount; ++i) {
            const SStageObject& o = group->firstObject[i];
            if ((o.flags & SStageObject::kHidden) != 0) continue;
            // The class is a signed byte clamped to 0..9: -1 becomes 0, 12 becomes 9, and an
            // object without a definition takes 9.
            std::int32_t c = o.definition != nullptr ? static_cast<std::int8_t>(o.definition[kModelDistanceClass]) : 9;
            c = c < 0 ? 0 : c > 9 ? 9 : c;
            const float limit = objects != nullptr ? objects->GetDistance(static_cast<std::uint32_t>(c)) : 3.4028235e38f;
            // Half the diagonal widens the limit: with a limit of 100 and a diagonal of 20, the
            // object counts as in view below 110.
            if (DistanceToViewCamera(v, o.centre) < limit + 0.5f * o.diagonal) return false;
        }
    }
    return true;
}

// The index counts words, so index 2 fills bytes 8 to 11, lowest byte first on any machine:
// 0x01020304 is stored as 04 03 02 01. The record's length is not checked.
void WriteGimmickWord(std::uint8_t* record, std::uint32_t index, std::uint32_t value) {
    for (std::uint32_t b = 0; b < 4; ++b) record[4 * index + b] = static_cast<std::uint8_t>(value >> (8 * b));
}

std::uint32_t ReadGimmickWord(const std::uint8_t* record, std::uint32_t index) {
    std::uint32_t v = 0;
    for (std::uint32_t b = 0; b < 4; ++b) v |= std::uint32_t{record[4 * index + b]} << (8 * b);
    return v;
}

// Copies the bits rather than converting, so the value reads back exactly.
void WriteGimmickFloat(std::uint8_t* record, std::uint32_t index, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteGimmickWord(record, index, bits);
}

float ReadGimmickFloat(const std::uint8_t* record, std::uint32_t index) {
    const std::uint32_t bits = ReadGimmickWord(record, index);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

bool SaveGimmickStateWord(std::uint8_t* record, std::int32_t state) {
    if (record == nullptr) return false;
    WriteGimmickWord(record, 0, static_cast<std::uint32_t>(state));
    return true;
}

// True means a record was there to read, not that the gimmick accepted the state.
bool LoadGimmickStateWord(CGimmickBasic& gimmick, const std::uint8_t* record) {
    if (record == nullptr) return false;
    (void)gimmick.SetState(static_cast<std::int32_t>(ReadGimmickWord(record, 0)));
    return true;
}

bool ApplyHitOnObject(CGimmickBasic& gimmick, std::int32_t object, std::int32_t actor) {
    const CStageObjectManager* objects = GetStageObjectManager();
    // A negative index or an absent manager gives a null object, and the hit is still tried.
    const SStageObject* struck = objects != nullptr && object >= 0 ? objects->GetObject(static_cast<std::uint32_t>(object)) : nullptr;
    return gimmick.TryHit(nullptr, actor, nullptr, struck);
}

// Hands `taken` back unchanged so a caller can log and return in one statement.
bool LogGimmickRequest(const CGimmickBasic& gimmick, std::int32_t request, bool taken) {
    LogPrintf(GetLog(), "Stage Gimmicks : gimmick %d (type %d) asked for %d: %s, state %d\n", gimmick.id, gimmick.type,
              request, taken ? "taken" : "refused", gimmick.state);
    return taken;
}

void LogGimmickState(const CGimmickBasic& gimmick, const char* what) {
    LogPrintf(GetLog(), "Stage Gimmicks : gimmick %d (type %d) %s\n", gimmick.id, gimmick.type, what);
}
