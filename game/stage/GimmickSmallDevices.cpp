/*
 * Runs each stage device as a small state machine on the objects of its group. InitFromData comes
 * first, since it finds the objects and reads the levels, sizes or rest poses that later calls
 * use. A script's request number is checked in RequestState and handed to SetState, which decides
 * whether the change is allowed and does its immediate work; Update then carries timed changes to
 * their end and calls SetState itself. The two breakable devices pass hits on in OnHit and act on
 * spent hp in a later Update. The wind works by being asked: GetStandPoint answers with the
 * strength the last Update left.
 */
#include "game/stage/GimmickSmallDevices.h"

#include "engine/math/Math.h"
#include "game/action/core/ActorQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/render/CameraManager.h"
#include "game/sound/SoundWorld.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickObjectMoves.h"
#include "game/stage/StageEnvMapSet.h"
#include "game/stage/StageObjectData.h"
#include "game/stage/StageObjectManager.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr std::uint32_t kDeviceActors = 316;
constexpr std::uint32_t kTypeAimingClass = 60;
// Attachment a of a model definition starts at byte 80 + a * 48, with its kind 32 bytes and its id
// 34 bytes further on. Entry 2 thus starts at 176, with its kind at 208 and its id at 210.
constexpr std::uint32_t kModelAttachments = 80, kAttachmentBytes = 48, kAttachmentKind = 32, kAttachmentId = 34;
constexpr std::uint32_t kTrackKind = 1;
constexpr float kDeviceLargest = 3.4028235e38f;

SStageObject* DeviceObject(const SStageObjectGroup* group, std::uint32_t i) {
    // Null covers a missing group, an empty object array and an index past the end, so fixed part
    // numbers can be asked for in a group with fewer objects. The loops up to objectCount use the
    // result unchecked and rely on firstObject being set whenever the count is not 0.
    return group != nullptr && group->firstObject != nullptr && i < group->objectCount ? &group->firstObject[i] : nullptr;
}

// The gimmick data's record of the kind and id, or the kind's default; null without a
// stage.
const std::uint8_t* ParameterBlock(std::uint32_t kind, std::int32_t id, bool* found) {
    const CStageObjectManager* objects = GetStageObjectManager();
    if (found != nullptr) *found = false;
    if (objects == nullptr || id < 0) return nullptr;
    const CGimmickData& data = objects->GetGimmickData();
    // The record of this very id wins. Only when it is missing does the kind's default come back,
    // and found then stays false, which lets a caller tell the two apart.
    if (const std::uint8_t* block = data.FindAny(kind, static_cast<std::uint32_t>(id))) {
        if (found != nullptr) *found = true;
        return block;
    }
    return data.Find(kind, static_cast<std::uint32_t>(id));
}

// Word order shared with LoadWords: 0 the state, 1 the group's script value, 2 hp, 3 the maximum
// hp. Changing it means changing both functions and the callers that read word 0 themselves.
void SaveWords(std::uint8_t* record, std::int32_t savedState, const SStageObjectGroup* group, float hp, float maxHp) {
    WriteGimmickWord(record, 0, static_cast<std::uint32_t>(savedState));
    WriteGimmickWord(record, 1, static_cast<std::uint32_t>(group != nullptr ? group->scriptValue : 0));
    WriteGimmickFloat(record, 2, hp);
    WriteGimmickFloat(record, 3, maxHp);
}

// Leaves word 0 to the caller, which applies it through SetState afterwards. The previous hp is
// set to the saved maximum, not to the saved current value.
void LoadWords(const std::uint8_t* record, SStageObjectGroup* group, float* hp, float* previousHp, float* maxHp) {
    if (group != nullptr) group->scriptValue = static_cast<std::int32_t>(ReadGimmickWord(record, 1));
    *maxHp = *previousHp = ReadGimmickFloat(record, 3);
    *hp = ReadGimmickFloat(record, 2);
}

// Actors of the aiming class: 1 any, 2 side 0, 3 side 1.
bool PassesAimingClass(std::int32_t aimingClass, std::int32_t actor) {
    // The sign is tested before the cast, because a negative actor would otherwise turn into a
    // huge unsigned index. Indices 0 to 315 go on to the unit lookup.
    if (actor < 0 || static_cast<std::uint32_t>(actor) >= kDeviceActors) return false;
    const CArmy* unit = GetArmyOfUnit(static_cast<std::uint32_t>(actor));
    if (unit == nullptr || !unit->IsActive()) return false;
    // Class 0, a negative class and anything above 3 match nobody.
    switch (aimingClass) {
    case 1: return true;
    case 2: return unit->GetSide() == 0;
    case 3: return unit->GetSide() == 1;
    default: return false;
    }
}

} // namespace

// --- gust ---

CGimmickGust::CGimmickGust() { Matrix44Identity(&frame); }

void CGimmickGust::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    state = 0;
    if (const SStageObject* first = DeviceObject(group, 0)) {
        // The inverse of the first object's world matrix takes world points into the gust's own
        // frame. It is taken once here, so moving that object later does not move the wind.
        Matrix44InverseCopy(&frame, &first->worldMatrix);
        const Vector4 z{0.0f, 0.0f, 1.0f, 0.0f};
        QuaternionRotateVector(&direction, &first->rotation, &z);
        // With w at 0 this is a pure direction, and the push built from it carries no translation.
        direction.w = 0.0f;
    }
    bool found = false;
    if (const std::uint8_t* block = ParameterBlock(4, id, &found)) {
        // A default record counts as having parameters but gives a rectangle of zero size; only
        // the id's own record supplies width and length.
        width = found ? StageObjectF32(block) : 0.0f;
        length = found ? StageObjectF32(block + 4) : 0.0f;
        hasParameters = true;
    }
    strength = 0.0f;
    effectsStopped = 1;
}

bool CGimmickGust::SaveState(std::uint8_t* record) { return SaveGimmickStateWord(record, state); }

bool CGimmickGust::LoadState(const std::uint8_t* record) { return LoadGimmickStateWord(*this, record); }

bool CGimmickGust::SetState(std::int32_t s) {
    if (s == state) return true;
    if (s == 1 && state == 0) {
        // Marking the effects as stopped makes the next Update start them if the group is in view,
        // so switching on needs no view test of its own.
        effectsStopped = 1;
        state = 1;
    } else if (s == 0 && state == 1) {
        for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i) DeviceObject(group, i)->StopEffects();
        state = 0;
    }
    return true;
}

void CGimmickGust::Update(float step) {
    if (state != 1) return;
    // The push is a distance for this step, so it follows the frame time: a step of 1/60 s gives
    // 1500 / 60 = 25. It has to be renewed every step while the gust is on.
    strength = step * kPushPerSecond;
    const bool out = IsGimmickGroupOutOfView(group);
    // Effects are touched only when the group enters or leaves the view; effectsStopped remembers
    // which side it was on, so they are not restarted each step.
    if (effectsStopped == 0 && out) {
        for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i) DeviceObject(group, i)->StopEffects();
        effectsStopped = 1;
    } else if (effectsStopped != 0 && !out) {
        for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i) (void)DeviceObject(group, i)->StartEffects(false);
        effectsStopped = 0;
    }
}

bool CGimmickGust::Contains(const Vector4& world, Vector4* local) const {
    Vector4 p;
    Vector4Transform(&p, &frame, &world);
    if (local != nullptr) *local = p;
    // The width is centred on the z axis while the length runs forward from the origin: a width of
    // 400 accepts x from -200 to 200. Height is not tested, so the field has no top or bottom.
    return std::fabs(p.x) <= width * 0.5f && p.z >= 0.0f && p.z <= length;
}

namespace {
// Where a stander lies across (x) and along (z) the gust, in its frame: the two terms of
// Vector4Transform a push reads, summed in its order, without the height and w it does
// not.
inline void GustAcrossAndAlong(const Matrix44& m, const Vector4& v, float* across, float* along) {
    *across = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
    *along = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
}
} // namespace

bool CGimmickGust::GetStandPoint(Vector4* push, Vector4* copy, const Vector4& point, const Vector4& velocity,
                                 std::int32_t /*model*/) {
    if (!hasParameters || state != 1) return false;
    // Contains' test, on the two terms it reads: every stander asks each step.
    Vector4 p;
    // The point needs w = 1, since the frame's translation row is multiplied by w.
    GustAcrossAndAlong(frame, point, &p.x, &p.z);
    // Written as a negated "inside" test, so a point with a NaN coordinate counts as outside. It
    // must keep the same bounds as Contains.
    if (!(std::fabs(p.x) <= width * 0.5f && p.z >= 0.0f && p.z <= length)) return false;
    // Full strength up to 1,000 from the origin, easing to none at the far end; a gust of
    // 1,000 or shorter has no easing span and gives none past its first 1,000.
    const float span = length - kFullPushReach;
    // With a length of 3,000 the easing span is 2,000, so a stander at z = 2,000 has t = 0.5 and
    // gets cos(45 degrees), about 0.71 of the strength: 17.7 out of 25.
    const float t = span > 0.0f ? GimmickClamp01((p.z - kFullPushReach) / span) : 1.0f;
    // Up to 1,000 the curve stands at its start (cos 0 = 1): the full push, without the
    // cosine every stander there would pay.
    float speed = t > 0.0f ? GimmickEaseInSine(strength, 0.0f, t) : strength;
    // In the near part the push is never weaker than the stander's own speed, so running against
    // the wind there gains no ground. For the comparison to hold, velocity must be in distance per
    // step, like strength.
    if (p.z < kFullPushReach) {
        const float moving = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
        if (moving > speed) speed = moving;
    }
    const Vector4 out{speed * direction.x, speed * direction.y, speed * direction.z, 0.0f};
    if (push != nullptr) *push = out;
    if (copy != nullptr) *copy = out;
    return true;
}

bool CGimmickGust::ContainsViewPlayer(std::uint32_t view) const {
    if (!hasParameters || state != 1) return false;
    Vector4 at{0.0f, 0.0f, 0.0f, 1.0f};
    if (view < 2) {
        // The battle's sound world knows each view's player actor.
        const std::int32_t actor = GetSoundWorld().GetPlayerActor(view);
        if (actor >= 0 && static_cast<std::uint32_t>(actor) < kDeviceActors) at = GetActorPosition(actor);
    }
    return Contains(at, nullptr);
}

bool IsViewInsideGust(std::uint32_t view) {
    const CGimmickManager* gimmicks = CGimmickManager::Instance();
    for (std::uint32_t i = 0; gimmicks != nullptr && i < gimmicks->GetStandPointCount(); ++i) {
        const CGimmickBasic* g = gimmicks->GetStandPoint(i);
        // The type test has to come before the cast: stand points can belong to other gimmick
        // classes, and the cast itself checks nothing.
        if (g != nullptr && g->type == 43 && static_cast<const CGimmickGust*>(g)->ContainsViewPlayer(view)) return true;
    }
    return false;
}

// --- water ---

void CGimmickWater::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    state = kLow;
    if (const SStageObject* first = DeviceObject(group, 0)) lowLevel = first->position.y;
    const std::uint8_t* block = ParameterBlock(3, id, nullptr);
    raisedLevel = block != nullptr ? StageObjectF32(block) : 1000.0f;
}

// A fall is saved as the low level it ends at. A rise keeps its own state word.
bool CGimmickWater::SaveState(std::uint8_t* record) { return SaveGimmickStateWord(record, state == kFalling ? kLow : state); }

bool CGimmickWater::LoadState(const std::uint8_t* record) { return LoadGimmickStateWord(*this, record); }

bool CGimmickWater::SetState(std::int32_t s) {
    if (s == state) return true;
    switch (s) {
    case kLow:
    case kExternal:
        // Entering the external state also drops the water to its low level first; from there
        // SetLevelHeight takes over.
        SetLevel(0.0f);
        state = s;
        break;
    case kRaised:
        SetLevel(1.0f);
        state = s;
        break;
    case kRising:
    case kFalling:
        // A rise starts only from low and a fall only from raised. Asked for at another time, the
        // change is ignored, yet the call still returns true.
        if (state != (s == kRising ? kLow : kRaised)) break;
        timer = kMoveSeconds;
        state = s;
        break;
    default: break;
    }
    return true;
}

bool CGimmickWater::IsInState(std::int32_t request) const {
    switch (request) {
    // Requests 2 and 3 start a fall and a rise, so they count as reached only when the water has
    // arrived at low or raised. While it moves, every request answers false.
    case 0:
    case 2: return state == kLow;
    case 1:
    case 3: return state == kRaised;
    case 4: return state == kExternal;
    default: return false;
    }
}

bool CGimmickWater::RequestState(std::int32_t request) {
    // Request numbers are not state values: 2 maps to falling (3) and 3 to rising (1). The range
    // is tested before the table is indexed.
    constexpr std::int32_t kStates[5] = {kLow, kRaised, kFalling, kRising, kExternal};
    return LogGimmickRequest(*this, request, request >= 0 && request < 5 && SetState(kStates[request]));
}

void CGimmickWater::Update(float step) {
    if (state != kRising && state != kFalling) return;
    timer -= step;
    // The end goes through SetState, which sets the level to exactly 0 or 1, so the last step
    // leaves no remainder of the movement.
    if (timer < kGimmickEpsilon) {
        const bool rose = state == kRising;
        (void)SetState(rose ? kRaised : kLow);
        LogGimmickState(*this, rose ? "raised" : "low");
    } else {
        // The timer runs down from 3, so a rise uses the elapsed part and a fall the remaining
        // part. With 0.75 s left, a rise is at 0.75 and a fall at 0.25.
        SetLevel(state == kRising ? (kMoveSeconds - timer) / kMoveSeconds : timer / kMoveSeconds);
    }
}

void CGimmickWater::SetLevel(float fraction) {
    // The curve starts slowly at the low level: between 0 and 1000, a fraction of 0.5 gives 1000 *
    // (1 - cos 45 degrees), about 293. A fall runs the same curve backwards, so it leaves the
    // raised level fast and settles gently.
    const float y = GimmickEaseInSine(lowLevel, raisedLevel, GimmickClamp01(fraction));
    for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i) {
        SStageObject* o = DeviceObject(group, i);
        PlaceGimmickObject(*o, Vector4{o->position.x, y, o->position.z, 1.0f}, o->rotation, true);
    }
    if (group != nullptr) UpdateGroupBounds(*group);
}

bool CGimmickWater::SetLevelHeight(float height) {
    // In the other states the level belongs to SetLevel, whose next call would overwrite a height
    // set here.
    if (state != kExternal) return false;
    for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i) {
        SStageObject* o = DeviceObject(group, i);
        PlaceGimmickObject(*o, Vector4{o->position.x, height, o->position.z, 1.0f}, o->rotation, true);
    }
    if (group != nullptr) UpdateGroupBounds(*group);
    return true;
}

bool SetWaterLevelById(std::int32_t id, float height) {
    const CGimmickManager* gimmicks = CGimmickManager::Instance();
    bool any = false;
    for (std::uint32_t slot = 0; gimmicks != nullptr && id >= 0 && slot < CGimmickManager::kGimmicks; ++slot) {
        CGimmickBasic* g = gimmicks->GetGimmick(slot);
        // The call stands to the left of the || on purpose: with any first, a second water gimmick
        // of the same id would be skipped once one had taken the height.
        if (g != nullptr && g->id == id && g->type == 28) any = static_cast<CGimmickWater*>(g)->SetLevelHeight(height) || any;
    }
    return any;
}

// --- aiming trap ---

void CGimmickAiming::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    state = kIdle;
    trigger = DeviceObject(group, 0);
}

// The remaining hold time is not part of the saved word, so a triggered trap is saved as armed,
// the state its hold would end in.
bool CGimmickAiming::SaveState(std::uint8_t* record) { return SaveGimmickStateWord(record, state == kTriggered ? kArmed : state); }

bool CGimmickAiming::LoadState(const std::uint8_t* record) { return LoadGimmickStateWord(*this, record); }

void CGimmickAiming::Update(float step) {
    if (state != kTriggered) return;
    timer -= step;
    if (timer < kGimmickEpsilon) (void)SetState(kArmed);
}

bool CGimmickAiming::SetState(std::int32_t s) {
    if (s == state) return true;
    switch (s) {
    case kIdle:
        // A triggered trap cannot be switched off: the request fails until the hold has run out
        // and the trap is armed again.
        if (state != kArmed) return false;
        state = kIdle;
        return true;
    // Allowed from any state, because both the arming request and the end of a hold arrive here.
    case kArmed: state = kArmed; return true;
    case kTriggered:
        if (state != kArmed) return false;
        timer = kHoldSeconds;
        state = kTriggered;
        return true;
    default: return false;
    }
}

std::int32_t CGimmickAiming::TargetId() const {
    if (trigger == nullptr || trigger->definition == nullptr) return -1;
    for (std::uint32_t a = 0; a < CStageObjectData::kAttachments; ++a) {
        const std::uint8_t* entry = trigger->definition + kModelAttachments + a * kAttachmentBytes;
        if (StageObjectU16(entry + kAttachmentKind) == 1) return StageObjectI16(entry + kAttachmentId);
    }
    return -1;
}

void CGimmickAiming::OnTouch(std::int32_t object, std::int32_t actor, const Vector4* /*touch*/) {
    // The touched object is compared by its own index, not by its place in the group. Only the
    // first object sets off the trap, and only while armed, so touches during a hold do not
    // restart it.
    if (state != kArmed || trigger == nullptr || object != trigger->index) return;
    // The byte is read as signed, so 0xFF becomes -1, the same value as a group without a
    // definition, and matches no actor.
    const std::int32_t aimingClass =
        group != nullptr && group->definition != nullptr ? static_cast<std::int8_t>(group->definition[kTypeAimingClass]) : -1;
    if (!PassesAimingClass(aimingClass, actor)) return;
    if (aimingClass < 0 || aimingClass > 3 || TargetId() == -1) return;
    (void)SetState(kTriggered);
    triggerCount = 0;
    // The position is a snapshot from the moment of the touch; the hold does not follow the actor
    // afterwards.
    targetPosition = GetActorPosition(actor);
}

// --- intercept ---

void CGimmickIntercept::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    state = kStanding;
    // Slot 0 is the part moved along the track and slot 1 the part that breaks. Either may be
    // null, so each use tests it.
    for (std::uint32_t i = 0; i < 3; ++i) slots[i] = DeviceObject(group, i);
}

void CGimmickIntercept::Start() {
    // From the set-up's standing state the request changes nothing; the durability is
    // full either way.
    (void)SetState(kStanding);
    previousHp = hp;
    hp = maxHp;
}

bool CGimmickIntercept::SaveState(std::uint8_t* record) {
    if (record == nullptr) return false;
    // The time into the fall is not among the saved words, so a fall in progress is saved as
    // finished.
    SaveWords(record, state == kFalling ? kFallen : state, group, hp, maxHp);
    return true;
}

bool CGimmickIntercept::LoadState(const std::uint8_t* record) {
    if (record == nullptr) return false;
    // The words are read before the state is applied, because a change back to standing fills hp
    // from the maximum just loaded.
    LoadWords(record, group, &hp, &previousHp, &maxHp);
    (void)SetState(static_cast<std::int32_t>(ReadGimmickWord(record, 0)));
    return true;
}

void CGimmickIntercept::Update(float step) {
    if (state == kStanding) {
        // Anything under 1 counts as spent, so a fraction such as 0.4 left after a hit also brings
        // the structure down.
        if (hp < 1.0f) {
            (void)SetState(kFalling);
            LogGimmickState(*this, "falling");
        }
    } else if (state == kFalling) {
        // Here the timer counts up from 0, as the playing time of the track, unlike the countdowns
        // of the water and the trap.
        timer += step;
        if (SampleTrack(timer)) {
            (void)SetState(kFallen);
            LogGimmickState(*this, "fallen");
        }
    }
}

void CGimmickIntercept::OnHit(std::int32_t object, std::int32_t actor) {
    if (state != kStanding) return;
    // The struck point is kept with the second object once the object records carry it.
    (void)ApplyHitOnObject(*this, object, actor);
}

bool CGimmickIntercept::SampleTrack(float seconds) {
    Vector4 position{0.0f, 0.0f, 0.0f, 1.0f}, angles{0.0f, 0.0f, 0.0f, 0.0f};
    // Starting at true lets a fall without a stage or with a negative id end on its first Update
    // instead of waiting for a track that is never sampled.
    bool finished = true;
    if (const CStageObjectManager* objects = GetStageObjectManager(); objects != nullptr && id >= 0)
        finished = objects->GetGimmickData().SampleTrack(kTrackKind, static_cast<std::uint32_t>(id), seconds, &position,
                                                          &angles, nullptr);
    if (slots[0] != nullptr) {
        const float euler[3] = {angles.x, angles.y, angles.z};
        Quaternion rotation;
        QuaternionFromEuler(&rotation, euler);
        PlaceGimmickObject(*slots[0], position, rotation, true);
        if (group != nullptr) UpdateGroupBounds(*group);
    }
    return finished;
}

bool CGimmickIntercept::SetState(std::int32_t s) {
    if (s == state) return true;
    switch (s) {
    case kStanding:
        // The second object may have been hidden or broken, so it is shown again before the track
        // goes back to its start and the durability is refilled.
        if (slots[1] != nullptr) ShowGimmickObject(*slots[1]);
        (void)SampleTrack(0.0f);
        previousHp = hp;
        hp = maxHp;
        state = kStanding;
        break;
    case kFalling:
        // Only a standing structure can begin to fall, so a repeated request neither breaks the
        // second object twice nor restarts the track.
        if (state != kStanding) break;
        if (slots[1] != nullptr) BreakGimmickObject(*slots[1], hitVector, false);
        if (CCameraManager* camera = CCameraManager::Get(); camera != nullptr && group != nullptr)
            camera->Shake(0, 5, group->centre, 0.0f * 60.0f, 1);
        if (slots[0] != nullptr) (void)slots[0]->StartEffect(0, true);
        timer = 0.0f;
        state = kFalling;
        break;
    case kFallen:
        if (state == kDisabled) break;
        // Coming from standing, the second object is still whole and is hidden without a breaking
        // show. After a fall it has already been broken, and only the final pose is left to set.
        if (state == kStanding && slots[1] != nullptr) HideGimmickObject(*slots[1]);
        (void)SampleTrack(kDeviceLargest);
        state = kFallen;
        break;
    case kDisabled:
        if (state == kStanding) state = kDisabled;
        break;
    default: break;
    }
    return true;
}

bool CGimmickIntercept::IsInState(std::int32_t request) const {
    switch (request) {
    // Requests 1 and 2 both ask for the fallen state: a script that requested the fall sees it as
    // reached only when the track has ended.
    case 0: return state == kStanding;
    case 1:
    case 2: return state == kFallen;
    case 3: return state == kDisabled;
    default: return false;
    }
}

// --- rolling-stone machine ---

constexpr float CGimmickRollingStoneDevice::kSwing[3];

void CGimmickRollingStoneDevice::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    for (std::uint32_t i = 0; i < 4; ++i) slots[i] = DeviceObject(group, i);
    // Parts 0 and 1 are stored relative to part 2, which stays in world space. The objects must
    // still be in their placed pose here, before the first Pose call moves them.
    if (slots[2] != nullptr) {
        Matrix44 inverse;
        Matrix44InverseCopy(&inverse, &slots[2]->worldMatrix);
        Quaternion inverseRotation;
        QuaternionFromMatrix(&inverseRotation, &inverse);
        for (std::uint32_t i = 0; i < 2; ++i) {
            if (slots[i] == nullptr) continue;
            Vector3TransformPoint(&positions[i], &inverse, &slots[i]->position);
            positions[i].w = 1.0f;
            rotations[i] = GimmickCompose(inverseRotation, slots[i]->rotation);
        }
        positions[2] = slots[2]->position;
        rotations[2] = slots[2]->rotation;
    }
    Pose(0.0f);
    state = kIdle;
    effectsStopped = 1;
}

bool CGimmickRollingStoneDevice::SaveState(std::uint8_t* record) {
    if (record == nullptr) return false;
    SaveWords(record, state == kBreaking ? kBroken : state, group, hp, maxHp);
    return true;
}

bool CGimmickRollingStoneDevice::LoadState(const std::uint8_t* record) {
    if (record == nullptr) return false;
    LoadWords(record, group, &hp, &previousHp, &maxHp);
    (void)SetState(static_cast<std::int32_t>(ReadGimmickWord(record, 0)));
    return true;
}

void CGimmickRollingStoneDevice::Pose(float t) {
    t = GimmickClamp01(t);
    // The three arms swing on one curve, each to its own reach: its cosine is taken once
    // (the same sum GimmickEaseInSine makes, to the bit).
    const float eased = 1.0f - std::cos(t * kGimmickHalfPi);
    // Each turn is added to the stored rest rotation, not to the current one, so errors do not
    // build up over the cycles. At t = 0.5 the eased value is about 0.293, and part 1 turns by
    // 0.743 * 0.293, about 0.218.
    Quaternion q[3];
    for (std::uint32_t i = 0; i < 3; ++i)
        q[i] = GimmickCompose(rotations[i], GimmickTurnAboutX(0.0f + (kSwing[i] - 0.0f) * eased));
    if (slots[2] == nullptr) return;
    // Part 2 has to be placed first: the positions of the other two are worked out through its new
    // world matrix, and would trail one pose behind otherwise.
    PlaceGimmickObject(*slots[2], positions[2], q[2], true);
    for (std::uint32_t i = 0; i < 2; ++i) {
        if (slots[i] == nullptr) continue;
        Vector4 at;
        Vector3TransformPoint(&at, &slots[2]->worldMatrix, &positions[i]);
        PlaceGimmickObject(*slots[i], at, GimmickCompose(q[2], q[i]), true);
    }
    if (group != nullptr) UpdateGroupBounds(*group);
}

void CGimmickRollingStoneDevice::Update(float step) {
    if (state == kRunning) {
        if (hp < 1.0f) {
            (void)SetState(kBreaking);
            LogGimmickState(*this, "broken");
            return;
        }
        timer -= step;
        // The remaining time is rounded to sixtieths of a second. At 5 s left, 5 * 60 + 0.5 cuts
        // to 300, the middle of the cycle, where the full swing is set exactly instead of through
        // the approximate sine.
        const std::int64_t frames = static_cast<std::int64_t>(timer * 60.0f + 0.5f);
        if (frames == 300) Pose(1.0f);
        else if (timer < -kGimmickEpsilon) {
            Pose(0.0f);
            timer = kCycleSeconds;
        } else {
            // One half sine wave per cycle swings the parts out and back: 10 s left gives 0, 7.5 s
            // gives about 0.71, and near 0 s it is back at rest, where the next cycle begins.
            Pose(SinApprox((1.0f - timer / kCycleSeconds) * kGimmickPi));
        }
    } else if (state == kBroken && slots[3] != nullptr) {
        const bool out = IsGimmickGroupOutOfView(group);
        // The broken machine's effect on part 3 follows the view, using the flag that SetState
        // sets on breaking; that flag is what makes it start the first time.
        if (effectsStopped != 0 && !out) {
            (void)slots[3]->StartEffect(0, true);
            effectsStopped = 0;
        } else if (effectsStopped == 0 && out) {
            slots[3]->StopEffects();
            effectsStopped = 1;
        }
    }
}

void CGimmickRollingStoneDevice::OnHit(std::int32_t object, std::int32_t actor) {
    if (state != kRunning) return;
    (void)ApplyHitOnObject(*this, object, actor);
}

void CGimmickRollingStoneDevice::HideStages(SStageObject* part) {
    if (part != nullptr) HideGimmickObject(*part);
}

// A loud break shakes the camera for each part present and starts the parts' effects once all of
// them are broken; quiet leaves out both.
void CGimmickRollingStoneDevice::BreakParts(bool quiet) {
    for (std::uint32_t i = 0; i < 3; ++i) {
        if (slots[i] == nullptr) continue;
        BreakGimmickObject(*slots[i], hitVector, quiet);
        if (!quiet) {
            if (CCameraManager* camera = CCameraManager::Get(); camera != nullptr && group != nullptr)
                camera->Shake(0, 5, group->centre, 0.0f * 60.0f, 1);
        }
    }
    for (std::uint32_t i = 0; !quiet && i < 3; ++i)
        if (slots[i] != nullptr) (void)slots[i]->StartEffect(0, true);
}

void CGimmickRollingStoneDevice::RestoreParts() {
    for (std::uint32_t i = 0; i < 3; ++i)
        if (slots[i] != nullptr) ShowGimmickObject(*slots[i]);
    // The old value is kept before the refill; swapping these two lines would lose it.
    previousHp = hp;
    hp = maxHp;
}

bool CGimmickRollingStoneDevice::SetState(std::int32_t s) {
    if (s == state) return true;
    switch (s) {
    case kIdle:
        // Stopping a running machine puts it back to rest, while a broken one gets its parts and
        // durability back. Its pose needs no reset, because breaking while running already did
        // that.
        if (state == kRunning) Pose(0.0f);
        else if (state == kBroken) {
            RestoreParts();
            if (slots[3] != nullptr) slots[3]->StopEffects();
        } else return false;
        state = kIdle;
        return true;
    case kRunning:
        if (state != kIdle) return false;
        state = kRunning;
        return true;
    case kBroken:
        // This way into the broken state only hides the parts, with no shake or effects, as suits
        // a loaded state or a script that wants the result without the show.
        if (state == kIdle) {
            HideStages(slots[0]);
            HideStages(slots[1]);
            HideStages(slots[2]);
        } else if (state == kRunning) {
            for (std::uint32_t i = 0; i < 3; ++i) HideStages(slots[i]);
            Pose(0.0f);
        } else return false;
        effectsStopped = 1;
        state = kBroken;
        return true;
    case kBreaking:
        // Breaking is finished within this call: the state goes straight on to broken, so no
        // Update ever has to end it.
        if (state == kIdle) BreakParts(false);
        else if (state == kRunning) {
            BreakParts(false);
            Pose(0.0f);
        } else return false;
        effectsStopped = 1;
        state = kBroken;
        return true;
    default: return false;
    }
}

bool CGimmickRollingStoneDevice::IsInState(std::int32_t request) const {
    switch (request) {
    case 0: return state == kIdle;
    case 1: return state == kRunning;
    case 2:
    case 3: return state == kBroken;
    default: return false;
    }
}

bool CGimmickRollingStoneDevice::RequestState(std::int32_t request) {
    // Requests 2 and 3 are swapped against the state values: 2 breaks the machine visibly and 3
    // makes it broken quietly. Both end in the same state, which is why IsInState answers them
    // alike.
    constexpr std::int32_t kStates[4] = {kIdle, kRunning, kBreaking, kBroken};
    return LogGimmickRequest(*this, request, request >= 0 && request < 4 && SetState(kStates[request]));
}

// --- environment-map switch ---

void SelectEnvMapVariant(std::uint32_t entry, std::uint32_t variant) {
    CStageEnvMapSet* set = GetStageEnvMapSet();
    // An unknown entry or variant leaves the current selection as it is.
    if (set == nullptr || entry != 0 || variant > 1) return;
    for (std::uint32_t v = 0; v < CStageEnvMapSet::kViews; ++v) set->selected[v] = variant == 1 ? CStageEnvMapSet::kAlternateMap : 0;
}

void CGimmickEnvMapSwitch::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    state = 0;
}

bool CGimmickEnvMapSwitch::SaveState(std::uint8_t* record) { return SaveGimmickStateWord(record, state); }

bool CGimmickEnvMapSwitch::LoadState(const std::uint8_t* record) { return LoadGimmickStateWord(*this, record); }

bool CGimmickGust::RequestState(std::int32_t request) {
    return LogGimmickRequest(*this, request, (request == 0 || request == 1) && SetState(request));
}

bool CGimmickAiming::RequestState(std::int32_t request) {
    return LogGimmickRequest(*this, request, (request == 0 || request == 1) && SetState(request));
}

bool CGimmickIntercept::RequestState(std::int32_t request) {
    // Here the request numbers equal the state values, so they pass through without a table.
    return LogGimmickRequest(*this, request, request >= 0 && request <= 3 && SetState(request));
}

bool CGimmickEnvMapSwitch::RequestState(std::int32_t request) {
    return LogGimmickRequest(*this, request, (request == 0 || request == 1) && SetState(request));
}

bool CGimmickEnvMapSwitch::SetState(std::int32_t s) {
    if (s == state) return true;
    if (s != 0 && s != 1) return false;
    SelectEnvMapVariant(0, static_cast<std::uint32_t>(s));
    state = s;
    // Which map the stage's shaders now bind, and whether the stage holds it.
    const CStageEnvMapSet* set = GetStageEnvMapSet();
    if (set != nullptr) {
        // View 0 can speak for all of them, since the selection above writes the same map to every
        // view.
        const std::uint32_t map = set->selected[0];
        char what[80];
        // The index is compared with the number of maps before the array is read, so an
        // out-of-range selection is logged as not loaded.
        std::snprintf(what, sizeof what, "selects environment map %u in every view, %s", map,
                      map < CStageEnvMapSet::kMaps && set->maps[map] != nullptr ? "loaded" : "not loaded");
        LogGimmickState(*this, what);
    }
    return true;
}
