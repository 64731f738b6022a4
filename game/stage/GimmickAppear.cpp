/*
 * Runs three kinds of stage gimmick: a piece that is shown or hidden, an effect that is switched
 * on and off, and a spring that heals side 0 around it. RequestState lets only 0 and 1 through to
 * SetState, which changes the group's objects or effects together with the state and refuses the
 * state already held. Update then acts on the state it finds and lets the effects follow whether
 * the group is in view.
 */
#include "game/stage/GimmickAppear.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/stage/GimmickObjectOps.h"
#include "game/stage/StageObjectManager.h"

#include <cfloat>
#include <cstring>

namespace {

constexpr std::uint32_t kAppearArmies = 536;
// Shown: object 0's effects stop while nobody sees the group, all start when seen again.
constexpr gimmick::SViewFollow kAppearFollow{3.4028235e38f, -1, gimmick::EResume::kAllLoose, true};

// The appearing piece and the spring share one pair of states: 0 shown, 1 hidden with its
// effects stopped; they start again once it is shown.
bool SetShownState(CGimmickBasic& g, std::uint8_t& effectsStopped, std::int32_t s) {
    if (s == 1 && g.state == 0) {
        gimmick::HideAll(g.group);
        gimmick::StopAllEffects(g.group);
    } else if (s == 0 && g.state == 1) {
        gimmick::ShowAll(g.group);
        // The effects are not started here: this mark leaves that to FollowView in Update, once
        // the group is seen.
        effectsStopped = 1;
    } else {
        return false;
    }
    g.state = s;
    return true;
}

} // namespace

std::uint32_t HealSideInArea(std::int32_t side, const Vector4& centre, float radius) {
    std::uint32_t healed = 0;
    for (std::uint32_t a = 0; a < kAppearArmies; ++a) {
        CArmy* unit = GetArmyByIndex(a);
        if (unit == nullptr || !unit->IsAlive() || unit->GetSide() != side) continue;
        const Vector4& p = unit->GetPosition();
        const float dx = p.x - centre.x, dz = p.z - centre.z;
        // Height is ignored and the edge counts as inside: with radius 500, offsets of 300 and 400
        // give 250000 on both sides and the unit is healed.
        if (dx * dx + dz * dz > radius * radius) continue;
        if (unit->GetHp() < unit->GetMaxHp()) {
            (void)unit->SetHp(unit->GetMaxHp());
            ++healed;
        }
    }
    return healed;
}

// Appear.

void CGimmickAppear::SetUp() {
    // These two types begin hidden and appear on a request for state 0.
    if (type == 54 || type == 64) {
        gimmick::HideAll(group);
        state = 1;
    } else {
        gimmick::ShowAll(group);
        state = 0;
    }
    gimmick::StopAllEffects(group);
    effectsStopped = 1;
}

void CGimmickAppear::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    SetUp();
}

void CGimmickAppear::Start() { SetUp(); }

bool CGimmickAppear::SaveState(std::uint8_t* record) { return gimmick::PutState(record, state); }
// The request's result is dropped because a record equal to the present state is refused, yet the
// load has still succeeded.
bool CGimmickAppear::LoadState(const std::uint8_t* record) {
    (void)RequestState(gimmick::GetI32(record));
    return true;
}

bool CGimmickAppear::SetState(std::int32_t s) { return SetShownState(*this, effectsStopped, s); }

bool CGimmickAppear::IsInState(std::int32_t request) const { return request == 0 ? state == 0 : state == 1; }
bool CGimmickAppear::RequestState(std::int32_t request) { return (request == 0 || request == 1) && SetState(request); }

void CGimmickAppear::Update(float /*step*/) {
    if (state == 0) gimmick::FollowView(group, &effectsStopped, kAppearFollow);
}

// Effect.

void CGimmickEffect::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    Start();
}

// State 0 is off, 1 is running, and 2 is on with the effects stopped until the group is in view.
// Types 8 and 50 begin on and take no requests.
void CGimmickEffect::Start() { state = type == 8 || type == 50 ? 2 : 0; }

std::int32_t CGimmickEffect::Clear() {
    gimmick::StopAllEffects(group);
    return CGimmickBasic::Clear();
}

bool CGimmickEffect::SaveState(std::uint8_t* record) {
    if (type != 9 && type != 51) return false;
    // Running is stored as 2 because a loaded effect has to be started anew, which Update does
    // from 2 and not from 1.
    return gimmick::PutState(record, state == 1 ? 2 : state);
}

bool CGimmickEffect::LoadState(const std::uint8_t* record) {
    if (type != 9 && type != 51) return false;
    (void)SetState(gimmick::GetI32(record));
    return true;
}

bool CGimmickEffect::SetState(std::int32_t s) {
    const bool attached = type == 50 || type == 51;
    switch (s) {
    case 1:
        if (state != 2 && state != 0) return false;
        gimmick::StartAllEffects(group, attached);
        break;
    case 2:
    case 0:
        // Only state 1 has effects to stop; between 0 and 2 just the number changes.
        if (state == 1) gimmick::StopAllEffects(group);
        else if (state != (s == 2 ? 0 : 2)) return false;
        break;
    default: return false;
    }
    state = s;
    return true;
}

bool CGimmickEffect::IsInState(std::int32_t request) const { return request == 0 ? state == 0 : state == 1 || state == 2; }

bool CGimmickEffect::RequestState(std::int32_t request) {
    if (type == 8 || type == 50) return false;
    // On is asked for as 2, so an effect that was off starts only when Update finds the group in
    // view.
    return (request == 0 || request == 1) && SetState(request == 0 ? 0 : 2);
}

void CGimmickEffect::Update(float /*step*/) {
    if (state != 1 && state != 2) return;
    const bool out = gimmick::IsOutOfView(group, FLT_MAX);
    if (state == 2 && !out) (void)SetState(1);
    else if (state == 1 && out) (void)SetState(2);
}

// Healing spring.

void CGimmickHealSpring::SetUp() {
    gimmick::HideAll(group);
    state = 1;
    gimmick::StopAllEffects(group);
    effectsStopped = 1;
    // The timer stands still while the spring is hidden, so the first healing comes a full
    // kHealSeconds after it is first shown.
    healTimer = kHealSeconds;
}

void CGimmickHealSpring::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    SetUp();
}

void CGimmickHealSpring::Start() { SetUp(); }

bool CGimmickHealSpring::SetState(std::int32_t s) { return SetShownState(*this, effectsStopped, s); }

bool CGimmickHealSpring::IsInState(std::int32_t request) const { return request == 0 ? state == 0 : state == 1; }
bool CGimmickHealSpring::RequestState(std::int32_t request) { return (request == 0 || request == 1) && SetState(request); }

void CGimmickHealSpring::Update(float step) {
    if (state != 0) return;
    healTimer -= step;
    if (healTimer <= 0.0f) {
        // Set back to full, not added to: with 0.01 left, a step of 0.03 heals once and the 0.02
        // past zero is dropped. An update heals at most once, however long its step.
        healTimer = kHealSeconds;
        // Counts the healings due, also when no unit needed one.
        ++heals;
        // The spring's area is its group's ground box.
        if (group != nullptr) (void)HealSideInArea(0, Vector4{group->centre.x, group->centre.y, group->centre.z, 1.0f},
                                                   group->horizontalDiagonal * 0.5f);
    }
    gimmick::FollowView(group, &effectsStopped, kAppearFollow);
}
