/*
 * Runs swing gates that wear out under attack. The base class holds the shared flow: Update steps
 * a timed move or, on a closed gate, turns hp into a damage level and in the end into a break,
 * while RequestState and LoadState steer the same machine from outside. Each gate supplies its own
 * SetState, ShowDamageLevel and UpdateMotion. SetState guards the order of states and returns
 * false, with the state kept, for a change it does not allow.
 */
#include "game/stage/GimmickDamageGate.h"

#include "game/stage/GimmickObjectMoves.h"
#include "game/stage/StageObjectManager.h"

#include <cmath>

namespace {

constexpr std::int32_t kDamageGateCollisionKind = 4;

void ShowPart(SStageObject* o) {
    if (o != nullptr) ShowGimmickObject(*o);
}
void HidePart(SStageObject* o) {
    if (o != nullptr) HideGimmickObject(*o);
}
void PlayPart(SStageObject* o, std::uint32_t slot) {
    if (o != nullptr) (void)o->StartEffect(slot, true);
}
void StopPart(SStageObject* o) {
    if (o != nullptr) o->StopEffects();
}

} // namespace

// Null past the group's objects, so a gate can hold null parts: with objectCount 5, parts 5 and 6
// stay null.
SStageObject* CGimmickBreakDummyGateBasic::GroupObject(std::uint32_t i) const {
    return group != nullptr && group->firstObject != nullptr && i < group->objectCount ? &group->firstObject[i] : nullptr;
}

void CGimmickBreakDummyGateBasic::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    state = kOpen;
    if (group != nullptr) group->flags |= SStageObjectGroup::kAlwaysListed;
    duration = configuredDuration = kMoveSeconds;
}

// The move timer is not stored, so a gate caught in mid-move is saved as if it had arrived:
// kClosing (1) is written as kClosed (2).
bool CGimmickBreakDummyGateBasic::SaveState(std::uint8_t* record) {
    if (record == nullptr) return false;
    const std::int32_t saved = state == kOpening ? kOpen : state == kClosing ? kClosed : state == kBreaking ? kBroken : state;
    WriteGimmickWord(record, 0, static_cast<std::uint32_t>(saved));
    WriteGimmickWord(record, 1, static_cast<std::uint32_t>(group != nullptr ? group->scriptValue : 0));
    WriteGimmickFloat(record, 2, hp);
    WriteGimmickFloat(record, 3, maxHp);
    return true;
}

bool CGimmickBreakDummyGateBasic::LoadState(const std::uint8_t* record) {
    if (record == nullptr) return false;
    const auto saved = static_cast<std::int32_t>(ReadGimmickWord(record, 0));
    if (group != nullptr) group->scriptValue = static_cast<std::int32_t>(ReadGimmickWord(record, 1));
    hp = previousHp = ReadGimmickFloat(record, 2);
    maxHp = ReadGimmickFloat(record, 3);
    // Needs the hp and maxHp read above. A broken gate skips it because SetState(kBroken) shows
    // level 2 itself; immediate keeps a load from playing the damage effects.
    if (saved != kBroken) UpdateDamageLook(true);
    (void)SetState(saved);
    return true;
}

void CGimmickBreakDummyGateBasic::UpdateDamageLook(bool immediate) {
    // Anything under 1 counts as used up, so a remainder such as 0.4 is cleared before the break.
    if (hp < 1.0f) {
        previousHp = hp;
        hp = 0.0f;
        ShowDamageLevel(2, immediate);
        (void)SetState(kBreaking);
        return;
    }
    // With maxHp 100, hp 100 gives level 0, 99 and 50 give 1, and 49 gives 2.
    ShowDamageLevel(hp < maxHp * 0.5f ? 2 : hp < maxHp ? 1 : 0, immediate);
}

void CGimmickBreakDummyGateBasic::Update(float step) {
    if (StepTimedGateMove(*this, step) || state != kClosed) return;
    // Read before UpdateDamageLook, which clears hp when the gate breaks. The break leaves the
    // state at kBroken, so later steps return above and the line is logged once per break.
    const bool whole = hp >= 1.0f;
    UpdateDamageLook(false);
    if (whole && state == kBroken) LogGimmickState(*this, "broken");
}

// Requests 3 to 5 get the same answers as 0 to 2. kClosing and kOpening are not in the table, so a
// moving gate answers false to every request.
bool CGimmickBreakDummyGateBasic::IsInState(std::int32_t request) const {
    constexpr std::int32_t kAnswers[7] = {kClosed, kOpen, kBroken, kClosed, kOpen, kBroken, kRemoved};
    return request >= 0 && request < 7 && state == kAnswers[request];
}

bool CGimmickBreakDummyGateBasic::RequestState(std::int32_t request) {
    constexpr std::int32_t kStates[7] = {kClosed, kOpen, kBroken, kClosing, kOpening, kBreaking, kRemoved};
    if (request < 0 || request >= 7) return LogGimmickRequest(*this, request, false);
    // The refill comes before SetState because CGimmickShoushaGate lets a broken gate close again
    // only while hp is at least 1.
    if (request == 0) {
        previousHp = hp;
        hp = maxHp;
        ShowDamageLevel(0, true);
    }
    return LogGimmickRequest(*this, request, SetState(kStates[request]));
}

void CGimmickBreakDummyGateBasic::ShakeCamera() { ShakeAtGimmickGroup(group, 6, duration); }

void CGimmickBreakDummyGateBasic::SwingLeaves(SStageObject* left, SStageObject* right, float a, float b) {
    SStageObject* const leaves[2] = {left, right};
    SwingGimmickLeaves(leaves, placedRotations, a, b, true);
    if (group != nullptr) UpdateGroupBounds(*group);
}

void CGimmickBreakDummyGateBasic::StartMove() {
    duration = configuredDuration;
    timer = duration;
    ShakeCamera();
}

// --- three looks a leaf ---

void CGimmickShoushaGate::InitFromData(SStageObjectGroup* data) {
    CGimmickBreakDummyGateBasic::InitFromData(data);
    for (std::uint32_t i = 0; i < kObjects; ++i) {
        parts[i] = GroupObject(i);
        if (parts[i] != nullptr) parts[i]->collisionKind = kDamageGateCollisionKind;
    }
    // Only the first look of each leaf gives a rest rotation; the worn looks are swung from the
    // same two.
    if (parts[0] != nullptr) placedRotations[0] = parts[0]->rotation;
    if (parts[3] != nullptr) placedRotations[1] = parts[3]->rotation;
    for (std::uint32_t i : {1u, 2u, 4u, 5u}) HidePart(parts[i]);
    UpdateMotion(0.0f, 0.0f);
}

void CGimmickShoushaGate::Start() {
    previousHp = hp;
    hp = maxHp;
    ShowPart(parts[0]);
    ShowPart(parts[3]);
    for (std::uint32_t i : {1u, 2u, 4u, 5u}) HidePart(parts[i]);
    ShowDamageLevel(0, true);
    (void)SetState(kOpen);
}

void CGimmickShoushaGate::UpdateMotion(float a, float b) { SwingLeaves(Left(), Right(), a, b); }

void CGimmickShoushaGate::ShowDamageLevel(std::int32_t newLevel, bool immediate) {
    // Update asks for a look on every step while the gate is closed; stopping here keeps the
    // effects to real changes of level.
    if (newLevel == level) return;
    if (!immediate) {
        PlayPart(Left(), 1);
        PlayPart(Right(), 1);
    }
    // Left and Right pick the leaves by level, so the old pair has to be hidden before level
    // changes. Going from 0 to 1 hides parts 0 and 3 and shows parts 1 and 4.
    HidePart(Left());
    HidePart(Right());
    level = newLevel;
    ShowPart(Left());
    ShowPart(Right());
    // UpdateMotion swings only the pair now shown, so the new pair missed earlier moves and has to
    // be posed here.
    UpdateMotion(1.0f, 1.0f);
}

void CGimmickShoushaGate::OnHit(std::int32_t object, std::int32_t actor) {
    if (state != kClosed) return;
    (void)ApplyHitOnObject(*this, object, actor);
}

void CGimmickShoushaGate::Arrive() {
    // Stopping ends the effects started with the move; done any later it would also cut off the
    // arrival effect.
    StopPart(Left());
    StopPart(Right());
    PlayPart(Left(), 1);
    PlayPart(Right(), 1);
}

bool CGimmickShoushaGate::SetState(std::int32_t s) {
    if (s == state) return true;
    switch (s) {
    case kOpen:
        // Only a finished opening plays the arrival; a jump from closed just poses the leaves. A
        // broken gate may come back once hp is at least 1.
        if (state == kOpening) Arrive();
        else if (state != kClosed && !(state == kBroken && hp >= 1.0f)) return false;
        UpdateMotion(0.0f, 0.0f);
        break;
    case kClosed:
    case kRemoved:
        if (state == kClosing) {
            Arrive();
            UpdateMotion(1.0f, 1.0f);
        } else if (state == kOpen || (state == kBroken && hp >= 1.0f)) {
            UpdateMotion(1.0f, 1.0f);
        } else if (state != kClosed && state != kRemoved) {
            return false;
        }
        break;
    case kClosing:
    case kOpening:
        // Closing starts only from open and opening only from closed, so a move cannot be
        // restarted or reversed halfway.
        if (state != (s == kClosing ? kOpen : kClosed)) return false;
        StartMove();
        PlayPart(Left(), 0);
        PlayPart(Right(), 0);
        PlayPart(Left(), 2);
        PlayPart(Right(), 2);
        break;
    case kBroken:
        ShowDamageLevel(2, true);
        if (Left() != nullptr) BreakGimmickObject(*Left(), hitVector, true);
        if (Right() != nullptr) BreakGimmickObject(*Right(), hitVector, true);
        break;
    case kBreaking:
        if (state != kClosed) return false;
        ShowDamageLevel(2, true);
        PlayPart(Left(), 1);
        PlayPart(Right(), 1);
        if (Left() != parts[2]) HidePart(Left());
        HidePart(Right());
        for (std::uint32_t i : {2u, 5u}) {
            ShowPart(parts[i]);
            if (parts[i] != nullptr) BreakGimmickObject(*parts[i], hitVector, false);
        }
        // kBreaking is never stored: the break ends here as kBroken, which the base Update tests
        // for right afterwards.
        state = kBroken;
        return true;
    default: return false;
    }
    state = s;
    return true;
}

// --- breaking pieces ---

void CGimmickCatapultGate::ResetLook() {
    previousHp = hp;
    hp = maxHp;
    ShowDamageLevel(0, true);
    // A break hides the leaves, and ShowDamageLevel does nothing at an unchanged level, so they
    // are shown again here.
    ShowPart(parts[0]);
    ShowPart(parts[1]);
    ShowPart(parts[5]);
    StopPart(parts[5]);
}

void CGimmickCatapultGate::InitFromData(SStageObjectGroup* data) {
    CGimmickBreakDummyGateBasic::InitFromData(data);
    for (std::uint32_t i = 0; i < kObjects; ++i) {
        parts[i] = GroupObject(i);
        if (parts[i] != nullptr) parts[i]->collisionKind = kDamageGateCollisionKind;
    }
    if (parts[0] != nullptr) placedRotations[0] = parts[0]->rotation;
    if (parts[1] != nullptr) placedRotations[1] = parts[1]->rotation;
    ResetLook();
    UpdateMotion(0.0f, 0.0f);
    // Nonzero means the debris effect on part 5 is off, which lets Update start it once the gate
    // is broken and in view.
    effectsSuspended = 1;
}

void CGimmickCatapultGate::Start() {
    ResetLook();
    ShowDamageLevel(0, true);
    (void)SetState(kOpen);
}

void CGimmickCatapultGate::Update(float step) {
    CGimmickBreakDummyGateBasic::Update(step);
    if (state != kBroken || parts[5] == nullptr) return;
    const bool out = IsGimmickGroupOutOfView(group);
    // The flag makes the effect start or stop once as the group enters or leaves the view, not on
    // every step.
    if (effectsSuspended != 0 && !out) {
        (void)parts[5]->StartEffects(true);
        effectsSuspended = 0;
    } else if (effectsSuspended == 0 && out) {
        parts[5]->StopEffects();
        effectsSuspended = 1;
    }
}

void CGimmickCatapultGate::UpdateMotion(float a, float b) { SwingLeaves(parts[0], parts[1], a, b); }

void CGimmickCatapultGate::ShowDamageLevel(std::int32_t newLevel, bool immediate) {
    if (newLevel == level) return;
    level = newLevel;
    // The pieces come back whole, then break off down to the level.
    for (std::uint32_t i : {1u, 2u, 3u}) ShowPart(parts[i]);
    HidePart(parts[4]);
    // Level 1 breaks off piece 2 and level 2 piece 3 as well. On the way to level 2, piece 2 was
    // just shown again above, so it is broken with immediate set, and only piece 3 follows the
    // caller's choice.
    if (newLevel >= 1 && parts[2] != nullptr) {
        BreakGimmickObject(*parts[2], hitVector, immediate || newLevel == 2);
        if (newLevel == 1 && !immediate) {
            ShakeAtGimmickGroup(group, 5, duration);
            PlayPart(parts[2], 0);
        }
    }
    if (newLevel == 2) {
        if (parts[3] != nullptr) BreakGimmickObject(*parts[3], hitVector, immediate);
        ShowPart(parts[4]);
        StopPart(parts[5]);
        if (!immediate) PlayPart(parts[3], 0);
    }
}

void CGimmickCatapultGate::OnHit(std::int32_t object, std::int32_t actor) {
    if (state != kClosed) return;
    (void)ApplyHitOnObject(*this, object, actor);
}

void CGimmickCatapultGate::OnMoveStart() {
    for (std::uint32_t i = 0; i < 2; ++i) {
        PlayPart(parts[i], 0);
        PlayPart(parts[i], 1);
    }
}

void CGimmickCatapultGate::OnRest() {
    StopPart(parts[0]);
    StopPart(parts[1]);
}

void CGimmickCatapultGate::OnMoveEnd() {
    PlayPart(parts[0], 2);
    PlayPart(parts[1], 2);
}

bool CGimmickCatapultGate::SetState(std::int32_t s) {
    if (s == state) return true;
    switch (s) {
    case kOpen:
        if (state == kOpening) {
            // OnRest stops the effects on both leaves, so OnMoveEnd has to follow it or its own
            // effect would be cut.
            OnRest();
            OnMoveEnd();
        }
        UpdateMotion(0.0f, 0.0f);
        break;
    case kClosed:
    case kRemoved:
        if (state == kClosing) {
            OnRest();
            OnMoveEnd();
        }
        UpdateMotion(1.0f, 1.0f);
        break;
    case kClosing:
    case kOpening:
        if (state != (s == kClosing ? kOpen : kClosed)) return false;
        StartMove();
        OnMoveStart();
        break;
    case kBroken:
        ShowDamageLevel(2, true);
        // Has to follow ShowDamageLevel, which shows parts 1 and 4 when the level changes.
        for (std::uint32_t i : {0u, 1u, 4u}) HidePart(parts[i]);
        effectsSuspended = 1;
        break;
    case kBreaking:
        if (state != kClosed) return false;
        ShowDamageLevel(2, true);
        HidePart(parts[0]);
        HidePart(parts[1]);
        if (parts[4] != nullptr) BreakGimmickObject(*parts[4], hitVector, false);
        effectsSuspended = 1;
        state = kBroken;
        return true;
    default: return false;
    }
    state = s;
    return true;
}
