/*
 * Runs the small stage devices: a lever, a wheel with its lift, a drawbridge, ladders, a turning
 * prop, a fan and a group of animated objects. Apart from the last, each is a state machine:
 * SetState does the work of entering a state or returns false, Update moves timed and animated
 * states on, and RequestState and IsInState translate numbered requests. SaveState writes a state
 * in transit as the one it leads to, and LoadState enters the saved one through SetState. Turns
 * are posed from the rotation captured in InitFromData, not from the current one.
 */
#include "game/stage/GimmickDevice.h"

#include "game/action/core/ActorQueries.h"
#include "game/sound/SoundWorld.h"
#include "game/stage/GimmickObjectOps.h"
#include "game/stage/StageObjectManager.h"

#include <cfloat>
#include <cstring>

namespace {

constexpr gimmick::SViewFollow kFirstSlotFollow{3.4028235e38f, -1, gimmick::EResume::kFirstSlot, false};
constexpr Vector4 kAxisX{1.0f, 0.0f, 0.0f, 0.0f};
constexpr Vector4 kAxisY{0.0f, 1.0f, 0.0f, 0.0f};
constexpr Vector4 kAxisZ{0.0f, 0.0f, 1.0f, 0.0f};

void DeviceRefill(CGimmickBasic& g) {
    g.previousHp = g.hp;
    g.hp = g.maxHp;
}

Quaternion RotationOrIdentity(const SStageObject* o) { return o != nullptr ? o->rotation : Quaternion{0.0f, 0.0f, 0.0f, 1.0f}; }

} // namespace

// Lever.

void CGimmickLever::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    gimmick::SetCollisionKind(gimmick::ObjectAt(group, 0), 4);
    (void)SetState(0);
}

void CGimmickLever::Start() {
    (void)SetState(0);
    // A toggle left over from before would otherwise throw the lever on the next Update.
    toggleRequest = 0;
}

// States 1 and 3 are strokes under way, saved as where the lever will stand: 2 and 0.
bool CGimmickLever::SaveState(std::uint8_t* record) { return gimmick::PutState(record, state == 1 ? 2 : state == 3 ? 0 : state); }
bool CGimmickLever::LoadState(const std::uint8_t* record) {
    (void)SetState(gimmick::GetI32(record));
    return true;
}

// The lever stands at one side in 0 and 5 and at the other in 2 and 4; 1 and 3 are the strokes
// between. A standing state is taken from any state, as a load or a direct request needs, while a
// stroke starts only from the side it leaves.
bool CGimmickLever::SetState(std::int32_t s) {
    SStageObject* lever = gimmick::ObjectAt(group, 0);
    switch (s) {
    case 0:
    case 5:
    case 2:
    case 4:
        gimmick::StopEffects(lever);
        // Holds the end of the same variant the stroke plays: state 1 plays variant 2 and state 2
        // then holds its last frame, so the lever does not jump.
        gimmick::SetVariantAtEnd(lever, s == 0 || s == 5 ? 3 : 2);
        DeviceRefill(*this);
        break;
    case 1:
        // From 4 the lever already stands where this stroke ends, so no animation is played.
        if (state == 0 || state == 5) {
            gimmick::StartEffect(lever, 0);
            gimmick::PlayVariant(lever, 2, 1.0f);
        } else if (state == 4) {
            gimmick::StopEffects(lever);
        } else {
            return false;
        }
        break;
    case 3:
        if (state == 2 || state == 4) {
            gimmick::StartEffect(lever, 0);
            gimmick::PlayVariant(lever, 3, 1.0f);
        } else if (state == 5) {
            gimmick::StopEffects(lever);
        } else {
            return false;
        }
        break;
    default: return false;
    }
    state = s;
    return true;
}

bool CGimmickLever::IsInState(std::int32_t request) const {
    if (request == 0 || request == 2) return state == 0;
    if (request == 1 || request == 3) return state == 2;
    // Every request other than 0 to 3 ends up here. A lever in mid-stroke answers false to all of
    // them.
    return state == 4 || state == 5;
}

bool CGimmickLever::RequestState(std::int32_t request) {
    switch (request) {
    case 0: return SetState(0);
    case 1: return SetState(2);
    case 2: return SetState(3);
    case 3: return SetState(1);
    // Keeps the side the lever is on or heading for: state 1, 2 or 4 gives 4, the others 5.
    case 4: return SetState(state == 1 || state == 2 || state == 4 ? 4 : 5);
    default: return false;
    }
}

void CGimmickLever::Update(float /*step*/) {
    const SStageObject* lever = gimmick::ObjectAt(group, 0);
    if ((state == 0 || state == 5) && toggleRequest != 0) {
        // Cleared as the stroke starts. A toggle that comes during a stroke is kept and answered
        // once the lever stands.
        toggleRequest = 0;
        (void)SetState(1);
    } else if (state == 1 && gimmick::IsAnimationDone(lever)) {
        (void)SetState(2);
    } else if ((state == 2 || state == 4) && toggleRequest != 0) {
        toggleRequest = 0;
        (void)SetState(3);
    } else if (state == 3 && gimmick::IsAnimationDone(lever)) {
        (void)SetState(0);
    }
}

// Wheel.

void CGimmickManiWheel::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    // Object 0 is the wheel and 1 its axle; 2 to 5 are the lift's pieces, of which the first three
    // also turn. Their placing is kept because PoseLift works from it each time instead of adding
    // to the current pose.
    wheelBase = RotationOrIdentity(gimmick::ObjectAt(group, 0));
    for (std::uint32_t i = 0; i < 3; ++i) liftBase[i] = RotationOrIdentity(gimmick::ObjectAt(group, 2 + i));
    for (std::uint32_t i = 0; i < 4; ++i)
        if (const SStageObject* o = gimmick::ObjectAt(group, 2 + i)) liftRest[i] = o->position;
    gimmick::SetCollisionKind(gimmick::ObjectAt(group, 0), 4);
    (void)SetState(0);
}

void CGimmickManiWheel::Start() { (void)SetState(0); }

bool CGimmickManiWheel::SaveState(std::uint8_t* record) {
    // States 2 to 4 are saved as 1: push, spin and the lift's height are not kept, so a loaded
    // wheel starts idle.
    return gimmick::PutState(record, state >= 2 && state <= 4 ? 1 : state == 6 ? 5 : state);
}
bool CGimmickManiWheel::LoadState(const std::uint8_t* record) {
    (void)SetState(gimmick::GetI32(record));
    return true;
}

// At t 0 each piece is off its placed height by its kDepth, at t 1 it is back there; the first
// three make one full turn on the way.
void CGimmickManiWheel::PoseLift(float t) {
    t = gimmick::Clamp01(t);
    constexpr float kDepth[4] = {-145.0f, -200.0f, -270.0f, -450.0f};
    const float turn = gimmick::EaseInSine(gimmick::kTwoPi, 0.0f, t);
    for (std::uint32_t i = 0; i < 4; ++i) {
        SStageObject* o = gimmick::ObjectAt(group, 2 + i);
        if (o == nullptr) continue;
        const Vector4& rest = liftRest[i];
        o->position = Vector4{rest.x, rest.y + gimmick::EaseInSine(kDepth[i], 0.0f, t), rest.z, 1.0f};
        if (i < 3) gimmick::TurnObject(o, liftBase[i], kAxisY, turn);
        else gimmick::PlaceObject(o, o->position);
    }
}

// Mode 0 is the lift at its start, 1 lets Update move it, 2 puts it back at the start and leaves
// it there, and 3 hides it. Mode 1 is entered only from 0.
bool CGimmickManiWheel::SetLiftMode(std::int32_t mode) {
    switch (mode) {
    case 0:
        if (liftMode == 0) return false;
        if (liftMode == 3)
            for (std::uint32_t i = 2; i <= 6; ++i) gimmick::ShowObject(gimmick::ObjectAt(group, i));
        if (liftMode == 1) gimmick::StopEffects(gimmick::ObjectAt(group, 5));
        PoseLift(0.0f);
        liftLevel = 0.0f;
        break;
    case 1:
        if (liftMode != 0) return false;
        break;
    case 2:
        if (liftMode == 1) gimmick::StopEffects(gimmick::ObjectAt(group, 5));
        else if (liftMode != 0) return false;
        PoseLift(0.0f);
        break;
    case 3:
        if (liftMode == 3) return false;
        for (std::uint32_t i = 2; i <= 6; ++i) gimmick::HideObject(gimmick::ObjectAt(group, i));
        break;
    default: return false;
    }
    liftMode = mode;
    return true;
}

// 0 is the wheel at rest, 1 waiting for a push, 2 gaining speed, 3 at full spin, 4 slowing down
// and 5 gone.
bool CGimmickManiWheel::SetState(std::int32_t s) {
    SStageObject* wheel = gimmick::ObjectAt(group, 0);
    SStageObject* axle = gimmick::ObjectAt(group, 1);
    switch (s) {
    case 0:
        if (state == 0) return false;
        gimmick::StopEffects(wheel);
        (void)SetLiftMode(0);
        gimmick::ShowObject(wheel);
        gimmick::ShowObject(axle);
        DeviceRefill(*this);
        push = spin = 0.0f;
        break;
    case 1:
        if (state == 0) {
            effectsStopped = 1;
            if (liftMode == 0) (void)SetLiftMode(1);
        } else if (state == 4) {
            push = spin = 0.0f;
        } else {
            return false;
        }
        break;
    case 2:
        if (state != 1 && state != 4) return false;
        break;
    case 3:
        if (state != 2) return false;
        timer = 2.0f;
        push = 0.0f;
        break;
    case 4:
        // Not above kEpsilon, so state 4 lets the wheel run down until a strike raises push again.
        if (state == 3) push = -gimmick::kEpsilon;
        else if (state != 2) return false;
        break;
    case 5:
        (void)SetLiftMode(2);
        gimmick::HideObject(wheel);
        gimmick::HideObject(axle);
        if (state != 0) gimmick::StopEffects(wheel);
        break;
    case 6:
        if (state != 3) return false;
        (void)SetLiftMode(2);
        gimmick::BreakObject(wheel, true, hitVector);
        gimmick::ShakeAtGroup(group);
        gimmick::BreakObject(axle, true, hitVector);
        gimmick::ShakeAtGroup(group);
        gimmick::StartEffect(axle, 0);
        // 6 is only the act of breaking; the state kept is 5, the same as for a wheel removed at
        // once.
        s = 5;
        break;
    default: return false;
    }
    state = s;
    return true;
}

bool CGimmickManiWheel::IsInState(std::int32_t request) const {
    switch (request) {
    case 0: return state == 0;
    case 1: return state >= 1 && state <= 3;
    case 2:
    case 3: return state == 5;
    default: return false;
    }
}

bool CGimmickManiWheel::RequestState(std::int32_t request) {
    // Request 2 breaks the wheel and works only at full spin, since SetState(6) asks for state 3.
    // Request 3 removes it at once from any state.
    constexpr std::int32_t kTo[4] = {0, 1, 6, 5};
    return request >= 0 && request < 4 && SetState(kTo[request]);
}

// Below full spin a strike adds push. At full spin it only renews the two seconds and leaves
// hitFlag for Update, which breaks the wheel if the lift is back down.
void CGimmickManiWheel::Strike() {
    if (state == 1 || state == 2 || state == 4) {
        hitFlag = 1;
        push += kStrikePush;
    } else if (state == 3) {
        timer = 2.0f;
        hitFlag = 1;
    }
}

void CGimmickManiWheel::OnHit(std::int32_t object, std::int32_t actor) {
    if (state == 0 || state == 5 || object != 0) return;
    if (TryHit(nullptr, actor, nullptr, gimmick::ObjectAt(group, 0))) Strike();
}

void CGimmickManiWheel::SpinStep(float step) {
    // In each call, whatever the step, push loses a twentieth of itself and a share of the spin:
    // push 2 and spin 10 give 2 - (0.1 + 0.15) = 1.75. A fast wheel therefore brakes itself once
    // strikes stop, and the floor of 0 keeps it from turning backwards.
    push -= 0.05f * push + 0.015f * spin;
    spin = spin + push * step;
    if (spin < 0.0f) spin = 0.0f;
}

void CGimmickManiWheel::TurnStep(float step) {
    if (spin <= 0.0f) return;
    angle = gimmick::WrapAngle(angle + spin * step);
    gimmick::TurnObject(gimmick::ObjectAt(group, 0), wheelBase, kAxisY, angle);
}

void CGimmickManiWheel::Update(float step) {
    if (hitFlag != 0) gimmick::StartEffect(gimmick::ObjectAt(group, 0), 1);
    if (liftMode == 1) {
        // The lift climbs for up to five seconds and sinks again only while the wheel is at full
        // spin.
        liftLevel += state == 3 ? -step : step;
        liftLevel = liftLevel < 0.0f ? 0.0f : liftLevel > 5.0f ? 5.0f : liftLevel;
        PoseLift(liftLevel / 5.0f);
    }
    if (state >= 1 && state <= 4) gimmick::FollowView(group, &effectsStopped);
    switch (state) {
    case 1:
        SpinStep(step);
        if (push > gimmick::kEpsilon) (void)SetState(2);
        break;
    case 2:
        SpinStep(step);
        TurnStep(step);
        if (spin >= kFullSpin) (void)SetState(3);
        else if (push < -gimmick::kEpsilon) (void)SetState(4);
        break;
    // Full spin lasts two seconds after a strike, but the lift needs five to sink from the top. So
    // from there the wheel breaks only if strikes keep coming until liftLevel is near 0.
    case 3:
        TurnStep(step);
        timer -= step;
        if (timer < gimmick::kEpsilon) (void)SetState(4);
        else if (hitFlag != 0 && liftLevel < gimmick::kEpsilon) (void)SetState(6);
        break;
    case 4:
        SpinStep(step);
        TurnStep(step);
        if (spin < 0.1f) (void)SetState(1);
        else if (push > gimmick::kEpsilon) (void)SetState(2);
        break;
    default: break;
    }
    // A hit counts for one Update only, so an early strike cannot break the wheel later.
    hitFlag = 0;
}

// Drawbridge.

void CGimmickDrawBridge::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    if (group != nullptr) group->flags |= SStageObjectGroup::kAlwaysListed;
    baseRotation = RotationOrIdentity(gimmick::ObjectAt(group, 0));
    (void)SetState(0);
}

void CGimmickDrawBridge::Start() { (void)SetState(0); }

void CGimmickDrawBridge::Pose(float t) {
    // 1.3962634 radians is 80 degrees, the angle at t 1.
    angle = gimmick::EaseInSine(0.0f, 1.3962634f, t);
    gimmick::TurnObject(gimmick::ObjectAt(group, 0), baseRotation, kAxisX, -angle);
    if (group != nullptr) UpdateGroupBounds(*group);
}

bool CGimmickDrawBridge::SaveState(std::uint8_t* record) { return gimmick::PutState(record, state == 1 ? 2 : state == 3 ? 0 : state); }
bool CGimmickDrawBridge::LoadState(const std::uint8_t* record) {
    (void)SetState(gimmick::GetI32(record));
    return true;
}

// Only one of the bridge and its raised form collides at a time.
bool CGimmickDrawBridge::SetState(std::int32_t s) {
    SStageObject* bridge = gimmick::ObjectAt(group, 0);
    SStageObject* raised = gimmick::ObjectAt(group, 1);
    switch (s) {
    case 0:
        gimmick::StopEffects(bridge);
        gimmick::SetCollisionOn(bridge, true);
        gimmick::SetCollisionOn(raised, false);
        Pose(0.0f);
        // Has to come after StopEffects, and only a bridge that was being lowered gets it; a load
        // or a direct request does not.
        if (state == 3) gimmick::StartEffect(bridge, 1);
        break;
    case 1:
        if (state != 0) return false;
        timer = 1.5f;
        // The raised form takes over the collision as soon as the bridge starts up. On the way
        // down it keeps it until state 0 is reached.
        gimmick::SetCollisionOn(bridge, false);
        gimmick::SetCollisionOn(raised, true);
        gimmick::StartEffect(bridge, 0);
        break;
    case 2:
        gimmick::StopEffects(bridge);
        gimmick::SetCollisionOn(bridge, false);
        gimmick::SetCollisionOn(raised, true);
        Pose(1.0f);
        break;
    case 3:
        if (state != 2) return false;
        timer = 1.5f;
        gimmick::StartEffect(bridge, 0);
        break;
    default: return false;
    }
    state = s;
    return true;
}

bool CGimmickDrawBridge::IsInState(std::int32_t request) const {
    if (request == 1 || request == 3) return state == 2;
    if (request == 0 || request == 2) return state == 0;
    return false;
}

bool CGimmickDrawBridge::RequestState(std::int32_t request) {
    // Requests 0 and 1 jump to an end state; 2 and 3 run the 1.5 second move to 0 and to 2.
    constexpr std::int32_t kTo[4] = {0, 2, 3, 1};
    return request >= 0 && request < 4 && SetState(kTo[request]);
}

void CGimmickDrawBridge::Update(float step) {
    if (state == 1) {
        timer -= step;
        // SetState sets the end pose, so it is exact whatever the step. On the way up, timer 0.75
        // gives t 0.5.
        if (timer < gimmick::kEpsilon) (void)SetState(2);
        else Pose((1.5f - timer) / 1.5f);
    } else if (state == 3) {
        timer -= step;
        if (timer < gimmick::kEpsilon) (void)SetState(0);
        else Pose(timer / 1.5f);
    }
}

// Ladder.

void CGimmickLadder::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    // Written directly because SetState(0) accepts only a ladder in state 1 or 2.
    state = 0;
    gimmick::ShowAll(group);
    if (type == 12) {
        gimmick::SetCollisionKind(gimmick::ObjectAt(group, 0), 4);
        gimmick::SetCollisionKind(gimmick::ObjectAt(group, 1), 4);
    }
}

void CGimmickLadder::Start() {
    // Going through 2, which is taken from any state, lets the 0 after it be accepted and show the
    // whole ladder again.
    counter = 0;
    (void)SetState(2);
    (void)SetState(0);
}

// Sixteen bytes: the state, the script value, hp and maxHp, which LoadState reads back from the
// same offsets.
bool CGimmickLadder::SaveState(std::uint8_t* record) {
    (void)gimmick::PutState(record, state == 1 ? 0 : state == 3 ? 2 : state);
    const std::int32_t script = group != nullptr ? group->scriptValue : 0;
    std::memcpy(record + 4, &script, 4);
    std::memcpy(record + 8, &hp, 4);
    std::memcpy(record + 12, &maxHp, 4);
    return true;
}

bool CGimmickLadder::LoadState(const std::uint8_t* record) {
    std::memcpy(&hp, record + 8, 4);
    std::memcpy(&maxHp, record + 12, 4);
    if (group != nullptr) group->scriptValue = gimmick::GetI32(record + 4);
    (void)SetState(gimmick::GetI32(record));
    return true;
}

// 0 is the ladder with no player near, 1 with a player near and its effect started, 2 is gone and
// 3 is breaking.
bool CGimmickLadder::SetState(std::int32_t s) {
    SStageObject* lower = gimmick::ObjectAt(group, 0);
    switch (s) {
    case 0:
        if (state == 1) gimmick::StopEffects(lower);
        else if (state != 2) return false;
        gimmick::ShowAll(group);
        break;
    case 1:
        if (state != 0) return false;
        gimmick::StartEffect(lower, 0);
        break;
    case 2:
        gimmick::HideAll(group);
        gimmick::StopEffects(lower);
        break;
    case 3:
        if (state != 0 && state != 1) return false;
        gimmick::StopEffects(lower);
        // Type 12 breaks with the hit's vector and stays in 3 for half a second, until Update
        // starts the effect on object 1.
        if (type == 12) {
            gimmick::HideObjects(group, true, hitVector);
            timer = 0.5f;
        } else {
            gimmick::HideAll(group);
        }
        break;
    default: return false;
    }
    state = s;
    return true;
}

bool CGimmickLadder::IsInState(std::int32_t request) const { return request == 1 ? state == 2 : state == 0; }

bool CGimmickLadder::RequestState(std::int32_t request) {
    constexpr std::int32_t kTo[3] = {0, 2, 3};
    return request >= 0 && request < 3 && SetState(kTo[request]);
}

bool CGimmickLadder::IsPlayerNear() const {
    // The ladder point: the lower end of object 0's climb segment; a ladder without one
    // has nothing to climb.
    Vector4 point{};
    const SStageObject* lower = gimmick::ObjectAt(group, 0);
    if (lower == nullptr || !lower->GetAttachSegment(&point, nullptr, nullptr)) return false;
    constexpr std::int32_t kActors = 316;
    constexpr float kNear = 500.0f;
    for (std::uint32_t view = 0; view < 2; ++view) {
        const std::int32_t actor = GetSoundWorld().GetPlayerActor(view);
        if (actor < 0 || actor >= kActors) continue;
        const Vector4 at = GetActorPosition(actor);
        // Height is left out, so a player far above still counts. The limit itself does not: 300
        // by 400 is exactly 500 and not near.
        const float dx = at.x - point.x, dz = at.z - point.z;
        if (dx * dx + dz * dz < kNear * kNear) return true;
    }
    return false;
}

void CGimmickLadder::Update(float step) {
    // The players are looked up on every step, but SetState refuses a repeated 0 or 1, so the
    // effect starts and stops only when the answer changes.
    if (state == 0 || state == 1) {
        (void)SetState(IsPlayerNear() ? 1 : 0);
        if (type == 12 && hp < 1.0f) {
            previousHp = hp;
            hp = 0.0f;
            (void)SetState(3);
        }
    } else if (state == 3 && type == 12) {
        timer -= step;
        if (timer < gimmick::kEpsilon) {
            gimmick::StartEffect(gimmick::ObjectAt(group, 1), 0);
            // Set directly, since SetState(2) would hide the group a second time.
            state = 2;
        }
    }
}

// Rotating prop.

void CGimmickRotate::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    rotation = RotationOrIdentity(gimmick::ObjectAt(group, 0));
    state = 0;
    effectsStopped = 1;
}

void CGimmickRotate::Start() {
    state = 0;
    effectsStopped = 1;
}

std::int32_t CGimmickRotate::Clear() {
    gimmick::StopAllEffects(group);
    return CGimmickBasic::Clear();
}

bool CGimmickRotate::SaveState(std::uint8_t* record) { return gimmick::PutState(record, state); }
bool CGimmickRotate::LoadState(const std::uint8_t* record) {
    (void)SetState(gimmick::GetI32(record));
    return true;
}

bool CGimmickRotate::SetState(std::int32_t s) {
    state = s;
    effectsStopped = 1;
    return true;
}

bool CGimmickRotate::IsInState(std::int32_t request) const {
    // Requests run opposite to the states: request 0 means the stopped prop (1) and request 1 the
    // turning one (0).
    return request == 0 ? state == 1 : request == 1 ? state == 0 : false;
}

bool CGimmickRotate::RequestState(std::int32_t request) {
    return (request == 0 || request == 1) && SetState(request == 0 ? 1 : 0);
}

void CGimmickRotate::Update(float step) {
    if (state != 0) return;
    // 240 degrees a second, or one turn in 1.5 seconds.
    angle = gimmick::WrapAngle(angle + step * 4.1887903f);
    gimmick::TurnObject(gimmick::ObjectAt(group, 0), rotation, kAxisY, angle);
    gimmick::FollowView(group, &effectsStopped);
}

// Fan.

void CGimmickFan::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    baseRotation = RotationOrIdentity(gimmick::ObjectAt(group, 0));
    Start();
}

void CGimmickFan::Start() {
    state = 0;
    effectsStopped = 1;
}

void CGimmickFan::Pose() {
    angle = gimmick::WrapAngle(angle);
    gimmick::TurnObject(gimmick::ObjectAt(group, 0), baseRotation, kAxisZ, angle);
}

bool CGimmickFan::SaveState(std::uint8_t* record) { return gimmick::PutState(record, state == 1 ? 2 : state == 3 ? 0 : state); }
bool CGimmickFan::LoadState(const std::uint8_t* record) {
    (void)SetState(gimmick::GetI32(record));
    return true;
}

bool CGimmickFan::SetState(std::int32_t s) {
    switch (s) {
    case 0:
        if (state == 0) return false;
        gimmick::StopEffects(gimmick::ObjectAt(group, 0));
        angle = 0.0f;
        Pose();
        break;
    case 1:
        if (state != 0) return false;
        timer = 1.5f;
        break;
    case 2:
        if (state == 2) return false;
        effectsStopped = 1;
        break;
    case 3:
        if (state != 2) return false;
        timer = 1.5f;
        // The fan turns towards negative angles, so a negative angle is moved up by a full turn:
        // -1 becomes about 5.28. Easing that down to 0 then carries on in the same direction.
        slowFrom = angle < 0.0f ? angle + gimmick::kTwoPi : angle;
        break;
    default: return false;
    }
    state = s;
    return true;
}

bool CGimmickFan::IsInState(std::int32_t request) const {
    if (request == 0 || request == 2) return state == 0;
    if (request == 1 || request == 3) return state == 2;
    return false;
}

bool CGimmickFan::RequestState(std::int32_t request) {
    constexpr std::int32_t kTo[4] = {0, 2, 3, 1};
    return request >= 0 && request < 4 && SetState(kTo[request]);
}

void CGimmickFan::Update(float step) {
    if (state == 1) {
        timer -= step;
        if (timer < 0.0f) {
            (void)SetState(2);
            Pose();
        } else {
            // The speed eases from 0 to the -18.849556 radians a second of state 2, which is three
            // turns a second, so there is no jump in speed between the two.
            angle += gimmick::EaseInSine(0.0f, -18.849556f, (1.5f - timer) / 1.5f) * step;
        }
    } else if (state == 2) {
        angle -= 18.849556f * step;
        Pose();
        gimmick::FollowView(group, &effectsStopped, kFirstSlotFollow);
    } else if (state == 3) {
        timer -= step;
        if (timer < 0.0f) {
            (void)SetState(0);
            Pose();
        } else {
            // timer runs from 1.5 down to 0, which takes angle from slowFrom to the rest angle 0.
            angle = gimmick::EaseInSine(0.0f, slowFrom, timer / 1.5f);
        }
    }
}

// Animation group.

void CGimmickMotion::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    // Objects past kObjects are left out, and entries past the group's own may be null, which the
    // loops below allow for.
    const std::uint32_t count = gimmick::ObjectCount(group);
    objectCount = static_cast<std::int32_t>(count < kObjects ? count : kObjects);
    for (std::uint32_t i = 0; i < kObjects; ++i) objects[i] = gimmick::ObjectAt(group, i);
}

std::int32_t CGimmickMotion::Clear() {
    for (SStageObject*& o : objects) o = nullptr;
    objectCount = 0;
    return CGimmickBasic::Clear();
}

void CGimmickMotion::StartEffects(std::int32_t slot) {
    for (SStageObject* o : objects) {
        if (o == nullptr) continue;
        if (slot < 0) (void)o->StartEffects(true);
        else gimmick::StartEffect(o, static_cast<std::uint32_t>(slot));
    }
}

void CGimmickMotion::StopEffects() {
    for (SStageObject* o : objects) gimmick::StopEffects(o);
}

void CGimmickMotion::SetVariant(std::int32_t variant, bool atEnd) {
    for (SStageObject* o : objects) {
        if (atEnd) gimmick::SetVariantAtEnd(o, variant);
        else gimmick::PlayVariant(o, variant, 1.0f);
    }
}

bool CGimmickMotion::IsMotionDone() const {
    // Missing objects do not hold the group back; with none at all the motion counts as done.
    for (const SStageObject* o : objects)
        if (o != nullptr && !gimmick::IsAnimationDone(o)) return false;
    return true;
}
