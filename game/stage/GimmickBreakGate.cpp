#include "game/stage/GimmickBreakGate.h"

#include "engine/math/Math.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/stage/GimmickObjectMoves.h"
#include "game/stage/StageObjectManager.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr std::uint32_t kGateArmies = 536;
constexpr std::int32_t kBreakCollisionKind = 4;

} // namespace

std::uint32_t CGimmickAllBreakGate::CellOf(float world) {
    // A float past what an i64 holds, or NaN, is no cell; negative cells lie outside.
    if (!(world > -9.0e18f && world < 9.0e18f)) return UINT32_MAX;
    const std::int64_t whole = static_cast<std::int64_t>(world);
    if (whole < 0 || whole > std::int64_t{UINT32_MAX}) return UINT32_MAX;
    return static_cast<std::uint32_t>(whole) / kCellSize;
}

void CGimmickAllBreakGate::InitFromData(SStageObjectGroup* data) {
    CGimmickGate::InitFromData(data);
    previousHp = hp;
    hp = maxHp;
    for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i)
        GroupObject(i)->collisionKind = kBreakCollisionKind;
    (void)SetState(kOpen);
    effectsSuspended = 1;
}

void CGimmickAllBreakGate::Update(float step) {
    UpdateGate(step);
    if (IsIntact(state) && state != kHeld) UpdateDurability();
}

void CGimmickAllBreakGate::UpdateDurability() {
    if (hp < 1.0f) {
        previousHp = hp;
        hp = 0.0f;
        (void)SetState(kBreaking);
        return;
    }
    const bool out = IsGimmickGroupOutOfView(group);
    if (out && effectsSuspended == 0) {
        SuspendEffects();
        effectsSuspended = 1;
    } else if (!out && effectsSuspended != 0) {
        ResumeEffects();
        effectsSuspended = 0;
    }
}

void CGimmickAllBreakGate::OnHit(std::int32_t object, std::int32_t actor) { OnHitWithAttacker(object, actor); }

void CGimmickAllBreakGate::OnHitWithAttacker(std::int32_t object, std::int32_t actor) {
    if (!IsIntact(state)) return;
    (void)ApplyHitOnObject(*this, object, actor);
}

void CGimmickAllBreakGate::OnAttackHit(const SGimmickAttack* attack) {
    if (!IsIntact(state) || attack == nullptr) return;
    (void)ApplyHit(nullptr, -1, attack, nullptr);
}

bool CGimmickAllBreakGate::SetState(std::int32_t s) {
    if (s == state) return true;
    if (s < 0) return false;
    if (s <= kRattling) {
        if (!IsIntact(state)) {
            Restore();
            effectsSuspended = 1;
        }
        MarkBlockedCells(true);
        return SetGateState(s);
    }
    switch (s) {
    case kRemoved:
        if (!IsIntact(state)) return false;
        Break(true);
        SuspendEffects();
        state = kRemoved;
        return true;
    case kBreaking:
        if (IsIntact(state)) {
            Break(false);
            SuspendEffects();
            state = kRemoved;
        } else {
            state = kBreaking;
        }
        return true;
    case kParked: state = kParked; return true;
    default: return false;
    }
}

bool CGimmickAllBreakGate::IsInState(std::int32_t request) const {
    if (request == 6 || request == 7) return state == kRemoved;
    if (request == 8) return state == kParked;
    return CGimmickGate::IsInState(request);
}

bool CGimmickAllBreakGate::RequestState(std::int32_t request) {
    switch (request) {
    case 6: return LogGimmickRequest(*this, request, SetState(kBreaking));
    case 7: return LogGimmickRequest(*this, request, SetState(kRemoved));
    case 8: return LogGimmickRequest(*this, request, SetState(kParked));
    default: return CGimmickGate::RequestState(request);
    }
}

void CGimmickAllBreakGate::Break(bool silent) {
    for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i) {
        SStageObject* o = GroupObject(i);
        if (HasGimmickBreakModel(*o)) BreakGimmickObject(*o, hitVector, silent);
    }
    // The units bound to the gate fall with it.
    std::uint32_t felled = 0;
    for (std::uint32_t a = 0; id >= 0 && a < kGateArmies; ++a) {
        CArmy* army = GetArmyByIndex(a);
        if (army == nullptr || !army->IsActive() || army->GetKey().kind >= 2 || army->GetLinkedGimmickId() != id) continue;
        // The link handler's call with 0 comes with the units' gate links (issue 78).
        army->OnDefeated(nullptr);
        ++felled;
    }
    MarkBlockedCells(false);
    char what[64];
    std::snprintf(what, sizeof what, "broken%s, %u bound units felled", silent ? " silently" : "", felled);
    LogGimmickState(*this, what);
}

void CGimmickAllBreakGate::Restore() {
    previousHp = hp;
    hp = maxHp;
    for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i) {
        SStageObject* o = GroupObject(i);
        if (HasGimmickBreakModel(*o)) ShowGimmickObject(*o);
    }
}

void CGimmickAllBreakGate::ResumeEffects() {
    for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i) {
        SStageObject* o = GroupObject(i);
        if (!HasGimmickBreakModel(*o)) (void)o->StartEffects(true);
    }
}

void CGimmickAllBreakGate::SuspendEffects() {
    for (std::uint32_t i = 0; group != nullptr && i < group->objectCount; ++i) {
        SStageObject* o = GroupObject(i);
        if (!HasGimmickBreakModel(*o)) o->StopEffects();
    }
}

void CGimmickAllBreakGate::MarkBlockedCells(bool set) {
    CAlgManager* ai = GetAlgManager();
    if (group == nullptr || ai == nullptr) return;
    constexpr float kX[4] = {625.0f, 875.0f, -625.0f, -875.0f};
    constexpr float kZ[3] = {125.0f, -125.0f, -375.0f};
    for (float x : kX)
        for (float z : kZ) {
            const Vector4 local{x, 0.0f, z, 1.0f};
            Vector4 world;
            Vector3TransformPoint(&world, &group->world, &local);
            const std::uint32_t cx = CellOf(world.x), cz = CellOf(world.z);
            if (cx >= kGridCells || cz >= kGridCells) continue;
            if (set) ai->m_pathHelper.BlockCell(cx, cz);
            else ai->m_pathHelper.UnblockCell(cx, cz);
        }
}
