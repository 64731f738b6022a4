/*
 * Runs two kinds of breakable scenery that hits wear down and Update breaks. For the first, hits
 * go to TryHit, Update sees the durability gone and asks for SetState(2), Break does the work for
 * the type and may start removeTimer, and when that runs out CreateGimmickDrop hands out the
 * reward. The step-break has no drop: it loses its objects in stages as durability falls. In both,
 * the hit handlers leave the state to Update, and SetState is the gate that scripts, loaded
 * records and Update pass through.
 */
#include "game/stage/GimmickBreak.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/BattleDropRecord.h"
#include "game/battle/PlayerManager.h"
#include "game/data/GameParameterBlocks.h"
#include "game/render/ViewManager.h"
#include "game/stage/GimmickObjectOps.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageViewDistance.h"
#include "source/system/LogFile.h"
#include "source/system/Random.h"

#include <cstring>

namespace {

constexpr std::uint32_t kBreakArmies = 536;
constexpr std::uint32_t kRemoveBlock = 61;
static_assert(CGimmickBasic::kDropRecordBytes == kBattleDropRecordBytes, "the wall keeps the battle's drop record");

// Entries are hundredths of a second: 150 gives 1.5. A missing block or entry gives 0, and since
// Update counts only a timer above 0, no drop follows then.
float RemoveSeconds(std::uint32_t entry) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr && entry < GameParameterBlocks::GetBlockSize(kRemoveBlock)
               ? static_cast<float>(blocks->Get(kRemoveBlock, entry)) / 100.0f
               : 0.0f;
}


void BreakRefill(CGimmickBasic& g) {
    g.previousHp = g.hp;
    g.hp = g.maxHp;
}

} // namespace

// True only when a unit came out; a reward thrown on the ground or granted at once answers false.
// Needs a valid army for player 0 and a group, and changes nothing without them.
bool CreateGimmickDrop(CGimmickBreak& wall) {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const std::uint32_t unit = players != nullptr ? players->GetPlayerArmy(0, 0) : kBreakArmies;
    if (unit >= kBreakArmies || wall.group == nullptr) return false;
    const CRewardItem before = UnpackDropRecord(wall.dropRecord);
    bool made = false;
    {
        // What the drop draws (its spread, its coins) is the wall's own: a wall broken in
        // the story battle leaves the battle's shared sequence as it found it.
        const CRandomSequenceScope ownSequence(&wall.dropRandom);
        made = CreateBattleDrop(wall.dropRecord, unit, wall.group->centre, wall.GetYaw());
    }
    if (wall.type == 45 && wall.listIndex >= 0 && wall.listIndex < 32)
        RecordPlayerBreak(0, static_cast<std::uint32_t>(wall.listIndex), 1);
    const CRewardItem after = UnpackDropRecord(wall.dropRecord);
    if (after.unitSlot != before.unitSlot || made)
        LogPrintf(GetLog(), "Stage Gimmicks : gimmick %d (type %d, id %d) dropped its reward: kind %u, amount %d, %s\n",
                  wall.slotIndex, wall.type, wall.id, after.kind, after.amount,
                  made ? "a unit came out" : after.dropSlot <= 254 ? "thrown on the ground" : "granted at once");
    return made;
}

SStageObject* CGimmickBreak::LiveObject() const {
    if (type == 62) return gimmick::ObjectAt(group, 1);
    if (activePart < 0) return nullptr;
    return gimmick::ObjectAt(group, static_cast<std::uint32_t>(activePart));
}

void CGimmickBreak::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    dropRecord[12] = dropRecord[13] = 0xFF;
    dropRecord[14] = dropRecord[15] = 0xFF;
    // Type 18 stands from the beginning; the others wait hidden in state 3 until Start asks for
    // state 0. Either call passes because the base has just set the state to -1.
    if (type == 18) {
        for (std::uint32_t i = 0; i < gimmick::ObjectCount(group); ++i) gimmick::SetCollisionKind(gimmick::ObjectAt(group, i), 4);
        (void)SetState(0);
    } else {
        gimmick::SetCollisionKind(gimmick::ObjectAt(group, 0), 4);
        gimmick::SetCollisionKind(gimmick::ObjectAt(group, 1), 4);
        (void)SetState(3);
    }
    removeTimer = 0.0f;
    effectsSuspended = 1;
    // Seeds the wall's own drop sequence from slotIndex, which must be set before this call. The
    // multiplier is odd, so different slots give different seeds; slot 0 gives the first constant
    // unchanged.
    dropRandom = 0x2545F491u ^ static_cast<std::uint32_t>(slotIndex) * 2654435761u;
}

void CGimmickBreak::Start() {
    (void)SetState(0);
    breakRequest = 0;
    removeTimer = 0.0f;
}

bool CGimmickBreak::SaveState(std::uint8_t* record) {
    // The drop record fills bytes 0..32 and the words start at 36, so clearing first gives bytes
    // 33..35 a fixed value. The remove timer is not saved.
    std::memset(record, 0, 52);
    std::memcpy(record, dropRecord, kDropRecordBytes);
    gimmick::PutI32(record + 36, state == 2 ? 1 : state);
    gimmick::PutI32(record + 40, group != nullptr ? group->scriptValue : 0);
    gimmick::PutF32(record + 44, hp);
    gimmick::PutF32(record + 48, maxHp);
    return true;
}

bool CGimmickBreak::LoadState(const std::uint8_t* record) {
    const std::int32_t stored = gimmick::GetI32(record + 36);
    hp = gimmick::GetF32(record + 44);
    previousHp = maxHp = gimmick::GetF32(record + 48);
    if (group != nullptr) group->scriptValue = gimmick::GetI32(record + 40);
    // These types go through 0 or 3 first. A stored 1 therefore ends hidden in state 3, because
    // SetState(1) is accepted only from 0; a stored 4 goes on from 3 to 4.
    if (type == 10 || type == 40 || type == 45 || type == 62) {
        std::memcpy(dropRecord, record, kDropRecordBytes);
        (void)SetState(stored == 0 ? 0 : 3);
    }
    (void)SetState(stored);
    return true;
}

void CGimmickBreak::StopPlainEffects() {
    if (type == 45) return;
    for (std::uint32_t i = 0; i < gimmick::ObjectCount(group); ++i) {
        SStageObject* o = gimmick::ObjectAt(group, i);
        // Objects with break pieces are left alone, so the effects Break has just started on them
        // keep running.
        if (!gimmick::HasBreakPieces(o)) gimmick::StopEffects(o);
    }
}

// Does the type's breaking but leaves the state to SetState. A loud break starts effects and, for
// the types that have one, the timer that leads to the drop. A quiet one starts no effects and,
// except for type 62, no timer, so Update makes no drop after it.
void CGimmickBreak::Break(bool loud) {
    const bool quiet = !loud;
    if (type == 10) {
        SStageObject* live = LiveObject();
        if (live == nullptr) return;
        gimmick::BreakObject(live, loud, hitVector);
        if (loud) {
            if (gimmick::HasBreakPieces(live)) gimmick::ShakeAtGroup(group);
            (void)live->StartEffects(true);
            removeTimer = RemoveSeconds(1);
        }
    } else if (type == 18) {
        for (std::uint32_t i = 0; i < gimmick::ObjectCount(group); ++i) {
            SStageObject* o = gimmick::ObjectAt(group, i);
            if (!gimmick::HasBreakPieces(o)) continue;
            gimmick::BreakObject(o, !quiet, hitVector);
            if (loud) (void)o->StartEffects(true);
        }
        // The units linked to this wall fall with it.
        for (std::uint32_t a = 0; a < kBreakArmies && id >= 0; ++a) {
            // A wall with a negative id never enters the loop, so it cannot fell units whose link
            // is negative too. Only active units of sides 0 and 1 fall, in a quiet break as well.
            CArmy* unit = GetArmyByIndex(a);
            if (unit == nullptr || !unit->IsActive() || unit->GetSide() >= 2 || unit->GetLinkedGimmickId() != id) continue;
            (void)unit->SetHp(0);
            unit->OnDefeated(nullptr);
        }
    } else if (type == 40 || type == 45) {
        SStageObject* live = LiveObject();
        if (live == nullptr) return;
        if (quiet) {
            gimmick::SetVariantAtEnd(live, 2);
        } else {
            gimmick::PlayVariant(live, 2, 1.0f);
            (void)live->StartEffects(true);
            removeTimer = RemoveSeconds(2);
        }
    } else if (type == 62) {
        removeTimer = RemoveSeconds(1);
    }
}

bool CGimmickBreak::SetState(std::int32_t s) {
    switch (s) {
    case 0:
        if (state == 0) return false;
        BreakRefill(*this);
        if (type == 10 || type == 40 || type == 45) {
            gimmick::ShowObject(LiveObject());
        } else if (type == 18) {
            for (std::uint32_t i = 0; i < gimmick::ObjectCount(group); ++i)
                if (gimmick::HasBreakPieces(gimmick::ObjectAt(group, i))) gimmick::ShowObject(gimmick::ObjectAt(group, i));
        } else if (type == 62) {
            gimmick::ShowObject(gimmick::ObjectAt(group, 1));
        }
        state = 0;
        return true;
    case 1:
    case 2:
        // Only a standing wall breaks, which keeps effects and timer from starting twice. 1 is
        // quiet and 2 loud, but both rest in 1.
        if (state != 0) return false;
        Break(s == 2);
        StopPlainEffects();
        state = 1;
        return true;
    case 3:
        if (state == 3) return false;
        gimmick::HideAll(group);
        state = 3;
        return true;
    case 4: state = 4; return true;
    default: return false;
    }
}

// State 3, hidden, answers no request, so a wall removed after its drop no longer counts as broken
// here.
bool CGimmickBreak::IsInState(std::int32_t request) const {
    switch (request) {
    case 0: return state == 0;
    case 1:
    case 2: return state == 1;
    case 3: return state == 4;
    default: return false;
    }
}

// Request 1 is the loud break (state 2) and request 2 the quiet one (state 1), the reverse of
// SetState's numbers.
bool CGimmickBreak::RequestState(std::int32_t request) {
    constexpr std::int32_t kTo[4] = {0, 2, 1, 4};
    return request >= 0 && request < 4 && SetState(kTo[request]);
}

void CGimmickBreak::Update(float step) {
    if (state != 3 && removeTimer > 0.0f) {
        removeTimer -= step;
        if (removeTimer <= 0.0f) {
            removeTimer = 0.0f;
            // Only a unit coming out hides the wall; otherwise it stays in its broken state. The
            // timer is already 0, so the drop is not made again on the next step.
            if (CreateGimmickDrop(*this)) (void)SetState(3);
        }
    }
    if (state == 0) {
        if (hp < 1.0f || breakRequest != 0) {
            previousHp = hp;
            hp = 0.0f;
            (void)SetState(2);
        } else if (type == 18) {
            const bool out = gimmick::IsOutOfView(group, 3.4028235e38f);
            // effectsSuspended makes this act on a change of view only, not on every step. It
            // starts at 1, so the first step in view starts the effects.
            if (out && effectsSuspended == 0) {
                effectsSuspended = 1;
                StopPlainEffects();
            } else if (!out && effectsSuspended != 0) {
                effectsSuspended = 0;
                for (std::uint32_t i = 0; i < gimmick::ObjectCount(group); ++i) {
                    SStageObject* o = gimmick::ObjectAt(group, i);
                    if (!gimmick::HasBreakPieces(o)) (void)o->StartEffects(true);
                }
            }
        }
    }
    if ((type == 10 || type == 45) && (state == 0 || state == 1) && group != nullptr) {
        SStageObject* o = gimmick::ObjectAt(group, 0);
        if (o != nullptr && CViewManager::Get() != nullptr) {
            // Two limits keep the flag from flickering while the camera hovers near one of them:
            // at 190 the square 36100 is under 40000 and sets it, at 220 48400 lies between and
            // keeps it, at 260 67600 passes 62500 and clears it.
            const float d2 = DistanceSqToViewCamera(0, o->position);
            if (d2 < 200.0f * 200.0f) group->flags |= SStageObjectGroup::kTooClose;
            else if (d2 > 250.0f * 250.0f) group->flags &= ~SStageObjectGroup::kTooClose;
        }
    }
    // Type 45 hides while player 0's action carries attribute 18: the action attribute
    // read is the action layer's (issue 47); until it answers, the flag stays clear.
}

void CGimmickBreak::Hit(std::int32_t object, std::int32_t actor, const SGimmickAttack* attack) {
    if (state != 0 || group == nullptr) return;
    if (type == 18) {
        // The accepted hit's vector is what the pieces fly along when the wall breaks.
        (void)TryHit(nullptr, actor, attack, gimmick::ObjectAt(group, static_cast<std::uint32_t>(object < 0 ? 0 : object)));
        return;
    }
    SStageObject* live = LiveObject();
    // Only the live object takes hits. A negative index becomes 0x7FFFFFFF here rather than 0, so
    // it is not taken for object 0.
    if (live == nullptr || gimmick::ObjectAt(group, static_cast<std::uint32_t>(object < 0 ? 0x7FFFFFFF : object)) != live)
        return;
    (void)TryHit(nullptr, actor, attack, live);
}

void CGimmickBreak::OnHit(std::int32_t object, std::int32_t actor) { Hit(object, actor, nullptr); }

void CGimmickBreak::OnAttackHit(std::int32_t object, const SGimmickAttack* attack) { Hit(object, -1, attack); }

// The step-break.

void CGimmickStepBreak::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    for (std::uint32_t i = 0; i < 4; ++i) {
        objects[i] = i < 3 || gimmick::ObjectCount(group) > 3 ? gimmick::ObjectAt(group, i) : nullptr;
        gimmick::SetCollisionKind(objects[i], 4);
    }
    (void)SetState(0);
}

void CGimmickStepBreak::Start() { (void)SetState(0); }

bool CGimmickStepBreak::SaveState(std::uint8_t* record) {
    const std::int32_t stored = state == 4 ? 3 : state == 5 ? 1 : state == 6 ? 2 : state;
    gimmick::PutI32(record, stored);
    gimmick::PutI32(record + 4, group != nullptr ? group->scriptValue : 0);
    gimmick::PutF32(record + 8, hp);
    gimmick::PutF32(record + 12, maxHp);
    return true;
}

bool CGimmickStepBreak::LoadState(const std::uint8_t* record) {
    hp = gimmick::GetF32(record + 8);
    maxHp = gimmick::GetF32(record + 12);
    if (group != nullptr) group->scriptValue = gimmick::GetI32(record + 4);
    (void)SetState(gimmick::GetI32(record));
    return true;
}

// Objects 0..last not broken yet break with their pieces and effects.
void CGimmickStepBreak::BreakUpTo(std::uint32_t last, bool shake) {
    for (std::uint32_t i = 0; i <= last && i < 3; ++i) {
        SStageObject* o = objects[i];
        // Hidden objects are already gone, so going from state 1 to 2 breaks objects[1] alone. The
        // fourth object is outside this loop and is hidden by SetState(4).
        if (o == nullptr || gimmick::IsHidden(o)) continue;
        gimmick::BreakObject(o, true, hitVector);
        (void)o->StartEffects(true);
        if (shake) gimmick::ShakeAtGroup(group);
    }
}

// 1, 2 and 3 hide objects quietly, also from the fresh state -1; 5, 6 and 4 break them with
// effects and end in the same 1, 2 and 3. Those stages only move forward; 0 shows all objects
// again and refills durability.
bool CGimmickStepBreak::SetState(std::int32_t s) {
    switch (s) {
    case 0:
        if (state == 0) return false;
        for (SStageObject* o : objects) gimmick::ShowObject(o);
        BreakRefill(*this);
        break;
    case 1:
        if (state != -1 && state != 0) return false;
        gimmick::HideObject(objects[0]);
        break;
    case 2:
        if (state < -1 || state > 1) return false;
        gimmick::HideObject(objects[0]);
        gimmick::HideObject(objects[1]);
        break;
    case 3:
        if (state < -1 || state > 2) return false;
        for (SStageObject* o : objects) gimmick::HideObject(o);
        break;
    case 7: break;
    case 5:
        if (state != 0) return false;
        BreakUpTo(0, false);
        s = 1;
        break;
    case 6:
        if (state != 0 && state != 1) return false;
        BreakUpTo(1, false);
        s = 2;
        break;
    case 4:
        if (state < 0 || state > 2) return false;
        BreakUpTo(2, true);
        gimmick::HideObject(objects[3]);
        s = 3;
        break;
    default: return false;
    }
    state = s;
    return true;
}

// The half-broken states 1 and 2 answer no request.
bool CGimmickStepBreak::IsInState(std::int32_t request) const {
    switch (request) {
    case 0: return state == 0;
    case 1:
    case 2: return state == 3;
    case 3: return state == 7;
    default: return false;
    }
}

bool CGimmickStepBreak::RequestState(std::int32_t request) {
    constexpr std::int32_t kTo[4] = {0, 4, 3, 7};
    return request >= 0 && request < 4 && SetState(kTo[request]);
}

void CGimmickStepBreak::Update(float /*step*/) {
    const auto fall = [this] {
        previousHp = hp;
        hp = 0.0f;
        (void)SetState(4);
    };
    // The worst damage is tested first, so one hard hit can skip a stage. With maxHp 50, 49 left
    // gives state 1, 24 gives state 2 and 0.5 the fall; exactly 25 still gives state 1.
    if (state == 0) {
        if (hp < 1.0f) fall();
        else if (hp < 0.5f * maxHp) (void)SetState(6);
        else if (hp < maxHp) (void)SetState(5);
    } else if (state == 1) {
        if (hp < 1.0f) fall();
        else if (hp < 0.5f * maxHp) (void)SetState(6);
    } else if (state == 2) {
        if (hp < 1.0f) fall();
    }
}

void CGimmickStepBreak::OnHit(std::int32_t object, std::int32_t actor) {
    if (state == 3) return;
    // An accepted hit's vector is what the pieces of objects 0-2 fly along.
    (void)TryHit(nullptr, actor, nullptr, gimmick::ObjectAt(group, static_cast<std::uint32_t>(object < 0 ? 0 : object)));
}
