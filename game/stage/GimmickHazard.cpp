/*
 * Runs four kinds of stage trap as small state machines stepped by Update. The damage zone, needle
 * plate and hammer take touches through one shared test, which checks the object, the cooldown and
 * the actor's side and then starts a one-second cooldown; the fire takes no touches here. Scripts
 * come in through RequestState, whose numbers are not always the internal states, and SetState
 * decides which changes are allowed. Update returns early or does nothing in resting states, so
 * timers run only while a trap is active. Looping effects follow the view through a flag each trap
 * keeps beside its state.
 */
#include "game/stage/GimmickHazard.h"

#include "game/stage/GimmickObjectOps.h"
#include "game/stage/StageObjectManager.h"
#include "source/system/Random.h"

#include <cfloat>
#include <cstring>

namespace {

// The hammer restarts only its head's first effect; a fire is seen within 4000 of its
// first object.
constexpr gimmick::SViewFollow kHammerFollow{3.4028235e38f, -1, gimmick::EResume::kFirstSlot, false};
constexpr gimmick::SViewFollow kFireFollow{4000.0f, 0, gimmick::EResume::kAllAttached, false};


// Counts down and stops at exactly 0, so a long step can't leave a negative rest: 0.3 less a step
// of 0.5 gives 0. A value already within epsilon of zero is left alone.
void CoolDown(float* cooldown, float step) {
    if (*cooldown > gimmick::kEpsilon) *cooldown = *cooldown - step > 0.0f ? *cooldown - step : 0.0f;
}

} // namespace

// The cooldown belongs to the caller, one per trap and not per actor, so a touch by one actor also
// holds off the others for that second. A refused touch leaves it unchanged; with 0.4 left the
// touch is refused and 0.4 stays.
bool TakeGimmickTouch(const CGimmickBasic& hazard, std::int32_t touched, std::int32_t damageObject, std::int32_t actor,
                      float* cooldown) {
    if (touched != damageObject || *cooldown >= gimmick::kEpsilon || !MatchesGimmickSide(actor, hazard)) return false;
    *cooldown = 1.0f;
    return true;
}

// Damage zone.

void CGimmickDamage::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    gimmick::SetCollisionKind(gimmick::ObjectAt(group, 0), 4);
    Start();
}

// Puts the zone into its off state whatever it was before. The flag is set along with the stopped
// effects because Update hands it to FollowView when the zone is next on.
void CGimmickDamage::Start() {
    state = 0;
    gimmick::HideAll(group);
    gimmick::StopAllEffects(group);
    effectsSuspended = 1;
}

bool CGimmickDamage::SaveState(std::uint8_t* record) { return gimmick::PutState(record, state); }
bool CGimmickDamage::LoadState(const std::uint8_t* record) {
    (void)RequestState(gimmick::GetI32(record));
    return true;
}

// Asking for the state it already has succeeds without showing or hiding anything again. Numbers
// other than 0 and 1 fail and leave the state as it was.
bool CGimmickDamage::SetState(std::int32_t s) {
    if (s == 1 && state == 0) {
        gimmick::ShowAll(group);
        effectsSuspended = 1;
    } else if (s == 0 && state == 1) {
        gimmick::HideAll(group);
        gimmick::StopAllEffects(group);
    } else if (s != 0 && s != 1) {
        return false;
    }
    state = s;
    return true;
}

bool CGimmickDamage::IsInState(std::int32_t request) const { return (request == 0 || request == 1) && state == request; }
bool CGimmickDamage::RequestState(std::int32_t request) { return (request == 0 || request == 1) && SetState(request); }

// The base's timer serves as the touch cooldown here. It stands still while the zone is off, so a
// remainder carries over to the next time it is on.
void CGimmickDamage::Update(float step) {
    if (state != 1) return;
    CoolDown(&timer, step);
    gimmick::FollowView(group, &effectsSuspended);
}

void CGimmickDamage::OnTouch(std::int32_t object, std::int32_t actor, const Vector4*) {
    if (state == 1) (void)TakeGimmickTouch(*this, object, 0, actor, &timer);
}

// Needle plate.

void CGimmickNeedle::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    // The group's frame has to be copied before PlaceSpike runs below, since that reads its up
    // axis from it.
    if (group != nullptr) frame = group->world;
    gimmick::SetCollisionKind(gimmick::ObjectAt(group, 0), 4);
    gimmick::SetCollisionKind(gimmick::ObjectAt(group, 1), 4);
    // The rest position is read before the spike is first lowered; read afterwards, it would be
    // 200 too low and every later placement with it.
    if (SStageObject* spike = gimmick::ObjectAt(group, 0)) spikeRest = spike->position;
    state = 0;
    phase = -1;
    PlaceSpike(0.0f);
    cooldown = 0.0f;
}

// The spike sits 200 below its rest height at t = 0 and at it at t = 1, along the
// group's up axis.
void CGimmickNeedle::PlaceSpike(float t) {
    SStageObject* spike = gimmick::ObjectAt(group, 0);
    if (spike == nullptr) return;
    // The lift is zero or negative: it moves the spike down from its rest height along row 1 of
    // the frame, so a tilted plate sinks its spike along its own tilt.
    const float lift = gimmick::EaseInOutCosine(-200.0f, 0.0f, t);
    gimmick::PlaceObject(spike, Vector4{spikeRest.x + frame.m[1][0] * lift, spikeRest.y + frame.m[1][1] * lift,
                                        spikeRest.z + frame.m[1][2] * lift, 1.0f});
}

// A sprung plate is recorded as armed, because only the state is written and not the phase or
// timer a half-risen spike would need.
bool CGimmickNeedle::SaveState(std::uint8_t* record) { return gimmick::PutState(record, state == 2 ? 1 : state); }
bool CGimmickNeedle::LoadState(const std::uint8_t* record) {
    (void)RequestState(gimmick::GetI32(record));
    return true;
}

// Each case checks the current state before it changes anything, so a refused change leaves the
// plate untouched. The state is written last, after the side effects that depend on the old one.
bool CGimmickNeedle::SetState(std::int32_t s) {
    switch (s) {
    case 0:
        if (state == 3) gimmick::ShowAll(group);
        else if (state == 2) {
            // Going idle in mid-cycle ends the cycle at once and drops the spike to its low
            // position.
            phase = -1;
            PlaceSpike(0.0f);
        }
        break;
    case 1:
        if (state != 0 && state != 2) return false;
        break;
    case 2:
        if (state != 1) return false;
        // Springing is allowed only from the armed state. Phase 0 is the rise, and its half second
        // is counted in timer by Update.
        phase = 0;
        gimmick::StartEffect(gimmick::ObjectAt(group, 0), 0);
        timer = 0.5f;
        break;
    case 3:
        if (state == 3) return false;
        gimmick::HideAll(group);
        break;
    default: return false;
    }
    state = s;
    return true;
}

bool CGimmickNeedle::IsInState(std::int32_t request) const {
    switch (request) {
    case 0: return state == 0;
    case 1: return state == 1;
    case 2: return state == 3;
    default: return false;
    }
}

bool CGimmickNeedle::RequestState(std::int32_t request) { return request >= 0 && request <= 2 && SetState(request); }

void CGimmickNeedle::OnTouch(std::int32_t object, std::int32_t who, const Vector4*) {
    if (state == 1) {
        // An actor whose action carries attribute 1 steps over the plate; the action's
        // attributes are the action layer's (issue 47) and read as none until then.
        const bool stepsOver = false;
        // Object 1 is the trigger plate and object 0 the spike. The shared test is used here for
        // its object, side and cooldown checks, though stepping on the plate is not itself the
        // blow.
        if (object == 1 && !stepsOver && TakeGimmickTouch(*this, 1, 1, who, &cooldown)) {
            // The test has just started a one-second cooldown; clearing it lets the rising spike
            // strike the same actor at once.
            cooldown = 0.0f;
            actor = who;
            (void)SetState(2);
        }
    } else if (state == 2) {
        (void)TakeGimmickTouch(*this, object, 0, who, &cooldown);
    }
}

void CGimmickNeedle::Update(float step) {
    if (state != 2) return;
    cooldown -= step;
    if (cooldown < 0.0f) cooldown = 0.0f;
    // One timer serves the three phases in turn: 0.5 s up, 1.5 s held, 0.5 s down. It is set
    // afresh at each change, so time overshot by a long step is not carried into the next phase.
    timer -= step;
    if (phase == 0) {
        if (timer >= gimmick::kEpsilon) {
            // Maps the remaining time to height: 0.5 s left gives t = 0, 0.25 s gives 0.5, and the
            // end gives 1.
            PlaceSpike(1.0f - 2.0f * timer);
        } else {
            phase = 1;
            PlaceSpike(1.0f);
            timer = 1.5f;
            // The effect started when the plate sprang ends once the spike is fully up.
            gimmick::StopEffects(gimmick::ObjectAt(group, 0));
        }
    } else if (phase == 1) {
        if (timer < gimmick::kEpsilon) {
            phase = 2;
            timer = 0.5f;
        }
    } else if (phase == 2) {
        if (timer >= gimmick::kEpsilon) {
            // The same mapping turned round for sinking: 0.5 s left gives t = 1 and 0.25 s gives
            // 0.5.
            PlaceSpike(2.0f * timer);
        } else {
            phase = -1;
            PlaceSpike(0.0f);
            state = 1;
        }
    }
}

// Hammer.

void CGimmickHammer::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    if (SStageObject* head = gimmick::ObjectAt(group, 0)) {
        // Taken before Start first turns the head, since each swing angle is applied to this base
        // rotation and not to the last pose.
        baseRotation = head->rotation;
        gimmick::SetCollisionKind(head, 4);
    }
    Start();
}

void CGimmickHammer::Start() {
    (void)SetState(0);
    direction = 1;
    Swing(0.0f);
    cooldown = 0.0f;
    effectsStopped = 1;
}

// t runs from 0 at one end of the arc to 1 at the other, and the angle from about -pi/4 to pi/4
// about the local z axis. Turning from the fixed base keeps rounding errors from building up over
// many swings.
void CGimmickHammer::Swing(float t) {
    angle = gimmick::EaseInOutCosine(-0.7853982f, 0.7853982f, t);
    gimmick::TurnObject(gimmick::ObjectAt(group, 0), baseRotation, Vector4{0.0f, 0.0f, 1.0f, 0.0f}, angle);
}

bool CGimmickHammer::SaveState(std::uint8_t* record) { return gimmick::PutState(record, state); }
bool CGimmickHammer::LoadState(const std::uint8_t* record) {
    (void)RequestState(gimmick::GetI32(record));
    return true;
}

// Switching on begins a fresh stroke from the t = 0 end, whatever the pose was when it was
// switched off. Asking for the current state succeeds and doesn't disturb a running swing.
bool CGimmickHammer::SetState(std::int32_t s) {
    if (s == 1 && state != 1) {
        gimmick::ShowAll(group);
        Swing(0.0f);
        direction = 1;
        timer = 1.5f;
        effectsStopped = 1;
    } else if (s == 0 && state != 0) {
        gimmick::HideAll(group);
        gimmick::StopAllEffects(group);
    } else if (s != 0 && s != 1) {
        return false;
    }
    state = s;
    return true;
}

bool CGimmickHammer::IsInState(std::int32_t request) const { return request == 0 ? state == 0 : state == 1; }
bool CGimmickHammer::RequestState(std::int32_t request) { return (request == 0 || request == 1) && SetState(request); }

void CGimmickHammer::Update(float step) {
    if (state != 1) return;
    timer -= step;
    if (direction == 1) {
        if (timer < 0.0f) {
            // At the end of a stroke the head is put exactly on the end of its arc and a full 1.5
            // s begins for the way back; the overshoot is dropped.
            timer = 1.5f;
            direction = 0;
            Swing(1.0f);
        } else {
            // On the way out t grows as time runs down: with 0.5 s left it is 1.0 / 1.5, about
            // 0.67. On the way back, with the same time left, it is 0.5 / 1.5, about 0.33.
            Swing((1.5f - timer) / 1.5f);
        }
    } else {
        if (timer < 0.0f) {
            timer = 1.5f;
            direction = 1;
            Swing(0.0f);
        } else {
            Swing(timer / 1.5f);
        }
    }
    cooldown = cooldown - step > 0.0f ? cooldown - step : 0.0f;
    gimmick::FollowView(group, &effectsStopped, kHammerFollow);
}

void CGimmickHammer::OnTouch(std::int32_t object, std::int32_t actor, const Vector4*) {
    if (state == 1) (void)TakeGimmickTouch(*this, object, 0, actor, &cooldown);
}

// Fire.

void CGimmickFire::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    state = 0;
    if (type != 14) {
        for (std::uint32_t i = 0; i < gimmick::ObjectCount(group); ++i) {
            SStageObject* o = gimmick::ObjectAt(group, i);
            if ((o->flags & SStageObject::kNoModel) != 0) continue;
            // A random clock start for each object with a model keeps the flames of one group from
            // moving in step. Type 14 is left out, as it shows its fire by swapping models.
            o->clockTime = RandomFloat(1.0f);
            o->flags |= SStageObject::kEmissive;
        }
    }
}

void CGimmickFire::Burning() {
    // The type test sits here and in Unlit, so SetState can call both for either type. The flag
    // records whether the swap succeeded, and Unlit relies on it.
    if (type != 14 || group == nullptr) return;
    if (CStageObjectManager* m = CStageObjectManager::Get()) burningModels = m->ApplyDefinitionModels(*group, nullptr, true) ? 1 : 0;
}

void CGimmickFire::Unlit() {
    // Does nothing unless the alternate models are on, so it may be called from any state. The
    // group's own definition is passed to put the normal models back.
    if (type != 14 || group == nullptr || burningModels == 0) return;
    if (CStageObjectManager* m = CStageObjectManager::Get()) (void)m->ApplyDefinitionModels(*group, group->definition, true);
    burningModels = 0;
}

// Igniting is recorded as burning and dying down as out, since the time left in those changes is
// not saved.
bool CGimmickFire::SaveState(std::uint8_t* record) { return gimmick::PutState(record, state == 1 ? 2 : state == 3 ? 4 : state); }
// The record holds internal states and so goes to SetState; RequestState would misread them, as
// its 2 means state 3.
bool CGimmickFire::LoadState(const std::uint8_t* record) {
    (void)SetState(gimmick::GetI32(record));
    return true;
}

// s may be rewritten on the way, so the state reached can differ from the one asked for: type 14
// has no gradual changes and goes from 1 straight to 2, and from 3 straight to 4.
bool CGimmickFire::SetState(std::int32_t s) {
    switch (s) {
    case 0:
        if (state == 5) gimmick::ShowAll(group);
        else if (state == 1 || state == 2) gimmick::StopAllEffects(group);
        else if (state != 3 && state != 4) return false;
        Unlit();
        break;
    case 1:
        // A fire already burning accepts the request and keeps its effects as they are.
        if (state == 2) return true;
        if (type == 14) {
            Burning();
            effectsStopped = 1;
            s = 2;
        } else {
            if (state != 0) return false;
            timer = 3.0f;
        }
        break;
    case 2:
        if (state != 0 && state != 1 && state != 4) return false;
        Burning();
        effectsStopped = 1;
        break;
    case 3:
        if (state == 4) return true;
        if (state != 2) return false;
        gimmick::StopAllEffects(group);
        // Only type 41 takes three seconds to die down; Update then moves it to state 4.
        if (type == 41) {
            timer = 3.0f;
        } else {
            Unlit();
            s = 4;
        }
        break;
    case 4:
        if (state == 3) {
        } else if (state == 2) {
            gimmick::StopAllEffects(group);
        } else if (state == 0 && type == 14) {
            Burning();
        } else {
            return false;
        }
        break;
    case 5:
        if (state == 1 || state == 2) gimmick::StopAllEffects(group);
        gimmick::HideAll(group);
        Unlit();
        break;
    default: return false;
    }
    state = s;
    return true;
}

// A change under way counts as done: request 1 is true while igniting as well as burning, and
// request 2 while dying down as well as out.
bool CGimmickFire::IsInState(std::int32_t request) const {
    switch (request) {
    case 0: return state == 0;
    case 1: return state == 1 || state == 2;
    case 2: return state == 3 || state == 4;
    case 3: return state == 5;
    default: return false;
    }
}

bool CGimmickFire::RequestState(std::int32_t request) {
    // Scripts can't name the settled states 2 and 4 directly: request 1 asks for igniting, 2 for
    // dying down and 3 for hidden.
    constexpr std::int32_t kTo[4] = {0, 1, 3, 5};
    return request >= 0 && request < 4 && SetState(kTo[request]);
}

void CGimmickFire::Update(float step) {
    if (state == 1 && type != 14) {
        timer -= step;
        // With the three seconds up, the state is written directly, as nothing is left to check.
        // Effects follow the view only in state 2, not while the fire ignites or dies down.
        if (timer < gimmick::kEpsilon) state = 2;
    } else if (state == 2) {
        gimmick::FollowView(group, &effectsStopped, kFireFollow);
    } else if (state == 3) {
        timer -= step;
        if (timer < gimmick::kEpsilon) state = 4;
    }
}
