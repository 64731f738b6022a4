/*
 * Moves gates between open and closed as a state machine over a motion value, 0 for the open pose
 * and 1 for the closed one. Requests are mapped to states, SetState checks the transition and runs
 * the kind's hooks, and the update steps carry a started move on. Poses are computed from
 * placements recorded at set-up, so binding must come before the first pose. The drawn pose and
 * the collision pose are passed separately and may differ during a move. The animated gate
 * replaces the timed motion with animation variants and watches their clocks instead.
 */
#include "game/stage/GimmickGate.h"

#include "engine/math/Math.h"
#include "game/stage/GimmickObjectMoves.h"
#include "game/stage/StageObjectManager.h"

#include <cmath>

namespace {

// Byte offsets into the model definition of the x components of its box corners; their difference
// is the width.
constexpr std::uint32_t kGateModelBoxMin = 48, kGateModelBoxMax = 64;

float ModelWidth(const SStageObject& o) {
    if (o.definition == nullptr) return o.localBoxMax.x - o.localBoxMin.x;
    return StageObjectF32(o.definition + kGateModelBoxMax) - StageObjectF32(o.definition + kGateModelBoxMin);
}

// The first row of the group's world matrix, used at the length it has there. Without a group the
// world x axis stands in, so a caller needs no check of its own.
Vector4 GroupAxisX(const SStageObjectGroup* g) {
    return g != nullptr ? Vector4{g->world.m[0][0], g->world.m[0][1], g->world.m[0][2], 0.0f}
                        : Vector4{1.0f, 0.0f, 0.0f, 0.0f};
}

} // namespace

SStageObject* CGimmickGateBasic::GroupObject(std::uint32_t i) const {
    return group != nullptr && group->firstObject != nullptr && i < group->objectCount ? &group->firstObject[i] : nullptr;
}

// The order matters: BindObjects records the placed, closed pose that every later pose is derived
// from, so it must run before UpdateMotion moves the objects open. Both are virtual and act for
// the concrete kind.
void CGimmickGateBasic::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    if (group != nullptr) group->flags |= SStageObjectGroup::kAlwaysListed;
    BindObjects();
    UpdateMotion(0.0f, 0.0f);
}

// The record holds no timer, so a move under way is stored as its destination: a gate saved in
// state 1 is written as 2, one in state 3 as 0. Other states are written unchanged.
bool CGimmickGateBasic::SaveState(std::uint8_t* record) {
    return SaveGimmickStateWord(record, state == kClosing ? kClosed : state == kOpening ? kOpen : state);
}

bool CGimmickGateBasic::LoadState(const std::uint8_t* record) { return LoadGimmickStateWord(*this, record); }

// A timed move has the first claim on the step; only a rattling gate goes on to count here.
// Entering the state shakes once, then each expiry shakes again and reloads the full 3 seconds,
// dropping any overshoot.
void CGimmickGateBasic::UpdateGate(float step) {
    if (StepTimedGateMove(*this, step) || state != kRattling) return;
    timer -= step;
    if (timer < kGimmickEpsilon) {
        ShakeCamera(5);
        timer = kRattleSeconds;
    }
}

void CGimmickGateBasic::Update(float step) { UpdateGate(step); }

void CGimmickGateBasic::RestoreObjects() {
    for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i) ShowGimmickObject(*GroupObject(i));
}

void CGimmickGateBasic::RemoveObjects() {
    for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i) {
        SStageObject* o = GroupObject(i);
        HideGimmickObject(*o);
        o->StopEffects();
    }
}

bool CGimmickGateBasic::SetState(std::int32_t s) { return SetGateState(s); }

// The field `state` is written last, so the cases and the hooks they call still see the state
// being left. That is how OnMoveEnd runs only on arrival from a move and not on a direct jump
// between rest states. Asking for the current state succeeds without repeating any hook.
bool CGimmickGateBasic::SetGateState(std::int32_t s) {
    if (s == state) return true;
    // Leaving the removed state takes the new state even when its transition is refused;
    // the next update completes what the set-up left.
    const bool leftRemoved = state == kRemoved;
    // Showing the objects also gives them their collision back, so it has to precede the switch,
    // where the pose of the new state may take that collision away again.
    if (leftRemoved) RestoreObjects();
    bool taken = true;
    switch (s) {
    case kOpen:
        if (state == kOpening) OnMoveEnd();
        OnRest();
        UpdateMotion(0.0f, 0.0f);
        break;
    case kClosing:
    case kOpening:
        // A move starts only from the opposite rest state. A gate in state 1 asked to open is
        // refused until it is closed, and held or rattling gates must first be put in a rest
        // state.
        if (state != (s == kClosing ? kOpen : kClosed)) {
            taken = false;
            break;
        }
        // The length is reloaded before the hooks because ShakeCamera passes it on; the timer
        // counts down from it.
        duration = configuredDuration;
        timer = duration;
        OnMoveStart();
        ShakeCamera(6);
        break;
    case kClosed:
        if (state == kClosing) OnMoveEnd();
        OnRest();
        UpdateMotion(1.0f, 1.0f);
        break;
    // Holding is entered from rest only and leaves the pose alone until SetHeldAngle changes it.
    case kHeld: taken = state == kOpen || state == kClosed; break;
    case kRattling:
        if (state != kClosed) {
            taken = false;
            break;
        }
        // The moves and the rattle share this timer, which works because a gate is in one state at
        // a time.
        timer = kRattleSeconds;
        ShakeCamera(5);
        break;
    case kRemoved: RemoveObjects(); break;
    default: taken = false; break;
    }
    if (!taken && !leftRemoved) return false;
    state = s;
    return true;
}

// Request numbers are not state numbers. Requests 0 and 2 both ask for closed, so 2 answers false
// while the gate is still closing; 1 and 3 do the same for open. From 4 to 6 the two numberings
// agree.
bool CGimmickGateBasic::IsInState(std::int32_t request) const {
    switch (request) {
    case 0:
    case 2: return state == kClosed;
    case 1:
    case 3: return state == kOpen;
    case 4:
    case 5:
    case 6: return state == request;
    default: return false;
    }
}

// Requests 0 and 1 jump to the closed or open pose, 2 and 3 start the timed move. The range test
// comes first in the condition, so the table is not read with an index outside it.
bool CGimmickGateBasic::RequestState(std::int32_t request) {
    constexpr std::int32_t kStates[7] = {kClosed, kOpen, kClosing, kOpening, kHeld, kRattling, kRemoved};
    return LogGimmickRequest(*this, request, request >= 0 && request < 7 && SetState(kStates[request]));
}

// Turns an angle into a motion value. Angle 0 gives p 0 and a 1, closed; pi/2 gives p 1 and a 0,
// open; pi/4 gives p 0.5 and a 2/3. The clamp keeps p within what acos accepts, so angles beyond
// either end rest at that end.
bool CGimmickGateBasic::SetHeldAngle(float angle) {
    if (state != kHeld) return false;
    const float p = GimmickClamp01((angle - kGimmickHalfPi) / kGimmickHalfPi + 1.0f);
    const float a = std::acos(p) / kGimmickHalfPi;
    UpdateMotion(a, a);
    return true;
}

void CGimmickGateBasic::ShakeCamera(std::int32_t kind) { ShakeAtGimmickGroup(group, kind, duration); }

// --- double doors ---

void CGimmickGate::BindObjects() {
    // Poses are later computed from these recorded values and not from the current ones, so
    // repeated motion cannot drift. A missing leaf stays null and is skipped wherever the leaves
    // are walked.
    for (std::uint32_t i = 0; i < 2; ++i) {
        leaves[i] = GroupObject(i);
        if (leaves[i] == nullptr) continue;
        placedRotations[i] = leaves[i]->rotation;
        placedPositions[i] = leaves[i]->position;
        widths[i] = ModelWidth(*leaves[i]);
    }
    third = GroupObject(2);
}

void CGimmickGate::UpdateMotion(float a, float b) {
    a = GimmickClamp01(a);
    b = GimmickClamp01(b);
    // In step, drawn object and collision share one pose and are placed together; otherwise the
    // collision bodies are placed on their own at b.
    const bool inStep = std::fabs(a - b) <= kGimmickEpsilon;
    if (type == 1) {
        // Sliding: each leaf slides out by its own width along the gate's x axis, the
        // collision with it only in step, else held at the pose of b.
        const Vector4 x = GroupAxisX(group);
        // Both leaves slide on one curve: its cosine for a and for b is taken once per
        // step, not per leaf (the sum GimmickEaseInOutCosine makes, to the bit).
        const auto curve = [](float t) { return 1.0f - std::cos(t * kGimmickPi); };
        const float easedA = curve(a), easedB = inStep ? easedA : curve(b);
        for (std::uint32_t i = 0; i < 2; ++i) {
            if (leaves[i] == nullptr) continue;
            const float side = i == 0 ? -widths[i] : widths[i];
            const auto at = [&](float eased) {
                // The curve runs from 0 to 2, hence the half. With a width of 200 the first leaf
                // stands at -200 for t 0, at -100 for t 0.5 and at 0, its placed position, for t
                // 1.
                const float d = side + (0.0f - side) * eased * 0.5f;
                const Vector4& p = placedPositions[i];
                return Vector4{p.x + x.x * d, p.y + x.y * d, p.z + x.z * d, 1.0f};
            };
            PlaceGimmickObject(*leaves[i], at(easedA), placedRotations[i], inStep);
            if (!inStep) PlaceGimmickObjectBodies(*leaves[i], at(easedB), placedRotations[i]);
        }
    } else {
        // Swinging: the leaves turn apart; only the fully closed gate blocks.
        SwingGimmickLeaves(leaves, placedRotations, a, b, false);
    }
    // Comes last because the bounds have to cover the leaves where they now stand.
    if (group != nullptr) UpdateGroupBounds(*group);
}

void CGimmickGate::OnMoveStart() {
    for (SStageObject* leaf : leaves) {
        if (leaf == nullptr) continue;
        (void)leaf->StartEffect(0, true);
        if (type == 0) (void)leaf->StartEffect(1, true);
    }
}

void CGimmickGate::OnRest() {
    for (SStageObject* leaf : leaves)
        if (leaf != nullptr) leaf->StopEffects();
}

void CGimmickGate::OnMoveEnd() {
    // Only type 0 has an effect for the end of its move; the other types built on this class
    // finish without one.
    if (type != 0) return;
    for (SStageObject* leaf : leaves)
        if (leaf != nullptr) (void)leaf->StartEffect(2, true);
}

// --- sinking and rising doors ---

void CGimmickFallingDoor::BindObjects() {
    door = GroupObject(0);
    second = GroupObject(1);
    if (door == nullptr) return;
    placedPosition = door->position;
    // Read while the door still stands at its placed height; after the first open pose the point
    // would be 800 lower.
    if (type == 2) {
        std::int32_t id = -1;
        (void)door->GetEffectPoint(0, &id, &effectPosition, &effectRotation, false);
    }
}

// Only the height changes, so the door's current rotation is passed through. The type 3 door has
// no collision switch: its bodies rise with it.
void CGimmickFallingDoor::UpdateMotion(float a, float b) {
    if (door == nullptr) return;
    a = GimmickClamp01(a);
    b = GimmickClamp01(b);
    const bool inStep = std::fabs(a - b) <= kGimmickEpsilon;
    // Drop is signed, so one formula serves both types. Placed at height 1000, a type 2 door is
    // open at 200 and a type 3 door at 1700; both reach 1000 at t 1.
    const auto at = [&](float t) {
        return Vector4{placedPosition.x, GimmickEaseInOutCosine(placedPosition.y - Drop(), placedPosition.y, t),
                       placedPosition.z, 1.0f};
    };
    PlaceGimmickObject(*door, at(a), door->rotation, inStep);
    if (!inStep) PlaceGimmickObjectBodies(*door, at(b), door->rotation);
    // The sinking door stops blocking only once fully open.
    if (type == 2) SetGimmickObjectCollision(*door, b > kGimmickEpsilon);
    if (group != nullptr) UpdateGroupBounds(*group);
}

void CGimmickFallingDoor::OnMoveStart() {
    // Runs over the whole group and not just the bound door, so objects beyond it play their
    // effects too.
    for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i) (void)GroupObject(i)->StartEffects(true);
}

void CGimmickFallingDoor::OnRest() {
    for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i) GroupObject(i)->StopEffects();
}

// --- folding doors ---

void CGimmickClosetDoor::BindObjects() {
    for (std::uint32_t i = 0; i < 4; ++i) {
        panels[i] = GroupObject(i);
        if (panels[i] != nullptr) placedRotations[i] = panels[i]->rotation;
    }
    fifth = GroupObject(4);
    for (std::uint32_t side = 0; side < 2; ++side) {
        SStageObject* carried = panels[2 * side];
        SStageObject* hinged = panels[2 * side + 1];
        if (carried == nullptr || hinged == nullptr) continue;
        // Taking the carried panel's position into the hinged panel's frame lets PosePanels swing
        // it along later. Both panels must still be at their placed pose here. If either is
        // missing the stored position stays at the origin.
        Matrix44 inverse;
        Matrix44InverseCopy(&inverse, &hinged->worldMatrix);
        Vector3TransformPoint(&carriedPositions[side], &inverse, &carried->position);
        carriedPositions[side].w = 1.0f;
    }
}

void CGimmickClosetDoor::UpdateMotion(float a, float b) {
    a = GimmickClamp01(a);
    b = GimmickClamp01(b);
    const bool closed = std::fabs(b - 1.0f) <= kGimmickEpsilon;
    const bool inStep = std::fabs(a - b) <= kGimmickEpsilon;
    // With a 0.4 and b 1 the panels are drawn at 0.4 without their bodies, collision goes on, and
    // the second call puts the bodies at 1. With both at 0.4 the door does not block, so the
    // bodies are left where they were.
    PosePanels(a, closed && inStep, false);
    for (SStageObject* p : panels)
        if (p != nullptr) SetGimmickObjectCollision(*p, closed);
    // A closing door blocks at its closed pose while the panels still fold.
    if (closed && !inStep) PosePanels(b, true, true);
    if (group != nullptr) UpdateGroupBounds(*group);
}

void CGimmickClosetDoor::PosePanels(float t, bool bodies, bool bodiesOnly) {
    // turns[0] turns by +angle, turns[1] by -angle: the left hinge opens one way, its
    // carried panel folds back the other, and the right side mirrors it.
    Quaternion turns[2];
    // The angle is a quarter turn at t 0 and nothing at t 1, where the panels are back in their
    // placed rotations.
    GimmickTurnPairAboutY(GimmickEaseInSine(kGimmickHalfPi, 0.0f, t), &turns[0], &turns[1]);
    const auto place = [&](SStageObject& panel, const Vector4& at, const Quaternion& q) {
        if (bodiesOnly) PlaceGimmickObjectBodies(panel, at, q);
        else PlaceGimmickObject(panel, at, q, bodies);
    };
    for (std::uint32_t side = 0; side < 2; ++side) {
        SStageObject* carried = panels[2 * side];
        SStageObject* hinged = panels[2 * side + 1];
        Matrix44 hingedWorld;
        if (hinged != nullptr) {
            // The hinged panel turns about its own fixed position. It is handled first because its
            // new matrix decides where the carried panel goes.
            const Quaternion q = GimmickCompose(placedRotations[2 * side + 1], turns[side]);
            place(*hinged, hinged->position, q);
            Matrix44FromQuaternionTranslation(&hingedWorld, &q, &hinged->position);
        }
        if (carried != nullptr) {
            // A carried panel without its hinged partner keeps its position and only turns in
            // place; hingedWorld is not filled in that case and must not be read.
            Vector4 at = carried->position;
            if (hinged != nullptr) {
                Vector3TransformPoint(&at, &hingedWorld, &carriedPositions[side]);
                at.w = 1.0f;
            }
            // The opposite turn is applied to the panel's own placed rotation, not on top of the
            // hinged one. Fully open, the two stand +90 and -90 degrees from closed, folded half a
            // turn against each other.
            place(*carried, at, GimmickCompose(placedRotations[2 * side], turns[1 - side]));
        }
    }
}

void CGimmickClosetDoor::OnMoveStart() {
    for (SStageObject* p : panels)
        if (p != nullptr) {
            (void)p->StartEffect(0, true);
            (void)p->StartEffect(1, true);
        }
}

void CGimmickClosetDoor::OnRest() {
    for (SStageObject* p : panels)
        if (p != nullptr) p->StopEffects();
}

void CGimmickClosetDoor::OnMoveEnd() {
    for (SStageObject* p : panels)
        if (p != nullptr) (void)p->StartEffect(2, true);
}

// --- animated gates ---

void CGimmickMotionGate::InitFromData(SStageObjectGroup* data) {
    // Calls the root set-up directly, passing over the gate family's binding and open pose, since
    // this kind is posed by its animations.
    CGimmickBasic::InitFromData(data);
    if (group != nullptr) group->flags |= SStageObjectGroup::kAlwaysListed;
    // Objects past the fourth are neither animated nor given collision here, though RemoveObjects
    // and RestoreObjects still reach the whole group.
    count = group != nullptr && group->firstObject != nullptr ? (group->objectCount < kObjects ? group->objectCount : kObjects) : 0;
    for (std::uint32_t i = 0; i < count; ++i) objects[i] = GroupObject(i);
}

bool CGimmickMotionGate::IsAnimationFinished() const {
    // A play-once variant's clock stops at its animation's end (a variant without an
    // animation keeps it at 0): finished once it stood still for a step.
    for (std::uint32_t i = 0; i < count; ++i) {
        const SStageObject* o = objects[i];
        // Exact comparison is right, as a stopped clock keeps its value. A fresh variant has clock
        // 0 against a remembered -1, so it cannot count as finished on the first check. A gate
        // without objects is finished at once.
        if (o != nullptr && (o->variant < 2 || o->clockTime != lastClocks[i])) return false;
    }
    return true;
}

void CGimmickMotionGate::SetVariant(std::int32_t variant, bool atEnd) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (objects[i] == nullptr) continue;
        // Variant 2 serves closing and closed, 3 opening and open: a rest pose is the last frame
        // of the move leading to it.
        objects[i]->variant = variant;
        if (!atEnd) {
            objects[i]->clockTime = 0.0f;
            objects[i]->clockSpeed = 1.0f;
            lastClocks[i] = -1.0f;
        } else {
            // Past any animation's end: the clock stops there on its next advance.
            objects[i]->clockTime = 3.4028235e38f;
        }
    }
}

void CGimmickMotionGate::Update(float step) {
    // The finish tests must run before the clocks are remembered below; the other way round each
    // clock would equal its own copy and every move would end immediately.
    if (state == kClosing && IsAnimationFinished()) {
        (void)SetState(kClosed);
        LogGimmickState(*this, "closed");
    } else if (state == kOpening && IsAnimationFinished()) {
        (void)SetState(kOpen);
        LogGimmickState(*this, "open");
    } else if (state == kRattling) UpdateGate(step);
    for (std::uint32_t i = 0; i < count; ++i)
        if (objects[i] != nullptr) lastClocks[i] = objects[i]->clockTime;
    // Unlike the folding door, this gate blocks throughout both moves. Open, held and removed
    // gates do not, and hidden objects are left untouched.
    const bool blocks = state == kClosing || state == kClosed || state == kOpening || state == kRattling;
    for (std::uint32_t i = 0; i < count; ++i)
        if (objects[i] != nullptr && (objects[i]->flags & SStageObject::kHidden) == 0)
            SetGimmickObjectCollision(*objects[i], blocks);
}

bool CGimmickMotionGate::SetState(std::int32_t s) {
    if (s == state) return true;
    const bool leftRemoved = state == kRemoved;
    if (leftRemoved) RestoreObjects();
    bool taken = true;
    const auto effect = [&](std::uint32_t slot) {
        for (std::uint32_t i = 0; i < count; ++i)
            if (objects[i] != nullptr) (void)objects[i]->StartEffect(slot, true);
    };
    switch (s) {
    case kOpen:
        if (state == kOpening) OnMoveEnd();
        OnRest();
        SetVariant(3, true);
        break;
    case kClosing:
        if (state != kOpen) {
            taken = false;
            break;
        }
        effect(0);
        ShakeCamera(6);
        SetVariant(2, false);
        break;
    case kClosed:
        // Effects are stopped before the closed one starts, or it would be cut off at once.
        // Opening keeps the same order, which also ends whatever the closed state left playing.
        OnRest();
        effect(1);
        SetVariant(2, true);
        break;
    case kOpening:
        if (state != kClosed) {
            taken = false;
            break;
        }
        OnRest();
        effect(2);
        ShakeCamera(6);
        SetVariant(3, false);
        break;
    // Holding freezes the gate at the end of the variant matching its rest state. This class has
    // no UpdateMotion of its own, so a held angle does not change its pose.
    case kHeld:
        if (state == kOpen) SetVariant(3, true);
        else if (state == kClosed) SetVariant(2, true);
        else taken = false;
        break;
    case kRattling:
        if (state != kClosed) {
            taken = false;
            break;
        }
        timer = kRattleSeconds;
        ShakeCamera(5);
        break;
    case kRemoved: RemoveObjects(); break;
    default: taken = false; break;
    }
    if (!taken && !leftRemoved) return false;
    state = s;
    return true;
}

void CGimmickMotionGate::OnRest() {
    for (std::uint32_t i = 0; i < count; ++i)
        if (objects[i] != nullptr) objects[i]->StopEffects();
}
