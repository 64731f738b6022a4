/*
 * Runs a charged volley: it collects targets in front of the owner, then fires one shot after
 * another at them. While m_volleyState is kGathering, m_storage holds the targets sorted by how
 * far they lie from the facing, and the charge in m_secondClock sets how many fit. When the
 * owner's action node reports attribute 19, BeginFiring fills the list up and picks aim points,
 * and UpdateFromMotion then spaces the shots out. FireShot hands each shot's data over through
 * m_state, and UpdateEarlyC removes the object once the volley is done or the owner has left the
 * action.
 */
#include "game/action/actions/LockOnAction.h"

#include "game/action/ActorAngles.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorSearches.h"
#include "game/action/core/AttackSpawning.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"
#include "source/system/Random.h"

#include <cmath>

namespace {

constexpr float kLockOnDegree = 0.017453292f;
constexpr float kLockOnPi = 3.14159265f;
constexpr float kLongestCharge = 2160000.0f;

bool IsLockable(const CVeskDataBase* actor) {
    return actor != nullptr && actor->IsInitialized() && !IsUnitAttrBit3(actor->GetStatusModule()->GetId());
}

// Heading 0 points along +z and a quarter turn along +x. Points that coincide on the ground have
// no direction and give 0.
float LockOnHeading(const Vector4& from, const Vector4& to) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    if (std::fabs(dx) <= 1.1920929e-05f && std::fabs(dz) <= 1.1920929e-05f) return 0.0f;
    return WrapAngle(std::atan2(dx, dz));
}

} // namespace

void CVeskModuleActionLockOn::Init() {
    CVeskModuleActionAAD::Init();
    for (SLockEntry& entry : m_storage) entry = SLockEntry{nullptr, 0, 0};
    m_capacity = kCapacity;
    m_count = 0;
    m_spareEntry = SLockEntry{};
    m_volleyState = kGathering;
    m_fireTimer = 0.0f;
    m_shotsFired = 0;
    // Has to come last: the search relies on the emptied list and the capacity set above.
    GatherTargets();
}

std::int32_t CVeskModuleActionLockOn::MaxTargets() const {
    if (m_count == 0) return 10; // so that gathering can start
    const SAttackRecordView* r = GetParam();
    const float m = r != nullptr ? static_cast<float>(r->searchCount) : 0.0f;
    const float c = m_secondClock;
    std::int32_t n = static_cast<std::int32_t>(m);
    // The higher charge stage is tested first. Where the skill bonus kind exists but is not held,
    // a full charge falls back to the lower stage.
    if (c >= KindWord(2) && (!SkillBonusHasKind(6) || HasSkillBonus(6))) {
        // The percentage is cut down to a whole number: a search count of 5 at 150 percent gives
        // 7, not 7.5.
        n = static_cast<std::int32_t>(KindWord(4) / 100.0f * m);
    } else if (c >= KindWord(1)) {
        n = static_cast<std::int32_t>(KindWord(3) / 100.0f * m);
    }
    return n < kCapacity ? n : kCapacity;
}

void CVeskModuleActionLockOn::GatherTargets() {
    const SAttackRecordView* r = GetParam();
    const CVeskDataBase* owner = ResolveOwner();
    if (r == nullptr || owner == nullptr || m_count >= MaxTargets()) return;
    CVeskDataBase* found[64] = {};
    std::int32_t n = 0;
    // The record's units are scaled here: a distance of 20 means 1000 units, a half angle of 3
    // means 45 degrees.
    FindFacingTargets(owner, &n, found, 64, static_cast<float>(r->searchMaxDistance) * 50.0f,
                      static_cast<float>(r->searchHalfAngle) * 15.0f * kLockOnDegree, r->searchCount, true);
    const CVeskModulePositionBase* self = GetActivePositionModule();
    const Vector4 at = self->GetPosition();
    // The limit is asked for again on every pass: the 10 for an empty list only lets the first
    // target in, after which the charge decides.
    for (std::int32_t i = 0; i < n && m_count < MaxTargets(); ++i) {
        CVeskDataBase* candidate = found[i];
        if (candidate == nullptr || !candidate->IsInitialized()) continue;
        bool listed = false;
        for (std::int32_t j = 0; j < m_count && !listed; ++j) listed = m_storage[j].actor == candidate;
        if (listed || m_count >= m_capacity) continue;
        // The difference is wrapped first: a target just across the half-turn seam lies
        // near the facing, not far from it.
        const float off = WrapAngle(self->m_rotation.y - LockOnHeading(at, candidate->GetPositionModule()->GetPosition()));
        // The key is the angle off the facing in hundredths of a radian, so 0.5 rad gives 50.
        const auto key = static_cast<std::int32_t>(std::fabs(off) * 100.0f);
        std::int32_t place = m_count;
        for (std::int32_t j = 0; j < m_count; ++j) {
            // Only a strictly larger key is displaced, so of two equal targets the one listed
            // first stays ahead.
            if (m_storage[j].key > key) {
                place = j;
                break;
            }
        }
        for (std::int32_t j = m_count; j > place; --j) m_storage[j] = m_storage[j - 1];
        // The aim point stays -1 until AssignAimPoints picks one.
        m_storage[place] = SLockEntry{candidate, -1, key};
        ++m_count;
    }
}

void CVeskModuleActionLockOn::PruneTargets() {
    std::int32_t kept = 0;
    // Kept entries move down in place, and since kept never passes i no unread entry is
    // overwritten. Their order survives, so the list stays sorted.
    for (std::int32_t i = 0; i < m_count; ++i)
        if (IsLockable(m_storage[i].actor)) m_storage[kept++] = m_storage[i];
    for (std::int32_t i = kept; i < m_count; ++i) m_storage[i] = SLockEntry{};
    m_count = kept;
}

void CVeskModuleActionLockOn::AssignAimPoints() {
    if (m_count == 0) return;
    const std::int32_t most = MaxTargets();
    // Free places are filled with random repeats: 2 targets with a limit of 6 gain 4 more entries,
    // so every shot the charge earned has a target.
    while (m_count < most) {
        m_storage[m_count] = m_storage[RandomInt(m_count)];
        ++m_count;
    }
    for (std::int32_t j = 0; j < most; ++j) {
        const CVeskDataBase* actor = m_storage[j].actor;
        if (actor == nullptr || !actor->IsInitialized()) continue;
        std::uint32_t ids[49] = {};
        const std::uint32_t n =
            CollectActorCollisionObjects(actor->GetStatusModule()->GetId(), nullptr, 49, nullptr, nullptr, ids);
        // Each entry draws its own collision object, so repeated shots at one target can aim at
        // different parts of it. A target without such objects gets 0.
        m_storage[j].aimPoint = n > 0 ? static_cast<std::int32_t>(ids[RandomInt(static_cast<std::int32_t>(n))]) : 0;
    }
}

void CVeskModuleActionLockOn::BeginFiring() {
    AssignAimPoints();
    m_volleyState = kFiring;
}

CVeskDataBase* CVeskModuleActionLockOn::GetLockTarget(std::int32_t shot) const {
    if (m_count <= 0) return nullptr;
    CVeskDataBase* actor = GetEntry(shot).actor;
    // Checked again here because the list is no longer pruned once firing has begun.
    return actor != nullptr && actor->IsInitialized() ? actor : nullptr;
}

std::int32_t CVeskModuleActionLockOn::GetLockAimPoint(std::int32_t shot) const {
    return m_count <= 0 ? -1 : GetEntry(shot).aimPoint;
}

void CVeskModuleActionLockOn::GetShotAngles(Vector4* out, std::int32_t shot) const {
    const SAttackRecordView* r = GetParam();
    const float p = r != nullptr ? static_cast<float>(r->shotPitch) * kLockOnDegree : 0.0f;
    const std::int32_t n = MaxTargets();
    const float side = (shot & 1) != 0 ? -1.0f : 1.0f;
    // One shot (or none) has no fan to spread over: it flies at the centre.
    const float fraction = n > 1 ? static_cast<float>(shot) / static_cast<float>(n - 1) : 0.0f;
    // Even shots go to one side, odd ones to the other, each farther out. With 5 shots and word 0
    // at 60, shot 1 has g = -15 degrees and a yaw of sin(-15) * 90, about -23 degrees; shot 4 has
    // g = 60 and a yaw of about 78.
    const float g = KindWord(0) * fraction * side * kLockOnDegree;
    Vector4 angles = {-(std::cos(std::fabs(g)) * p), std::sin(g) * kLockOnPi * 0.5f, 0.0f, 0.0f};
    // Without a target the fan is half as wide and half as steep. The owner's yaw is added
    // afterwards, so the facing itself is not halved.
    if (m_count == 0 || GetEntry(shot).actor == nullptr) {
        angles.x *= 0.5f;
        angles.y *= 0.5f;
    }
    const CVeskDataBase* owner = ResolveOwner();
    if (owner != nullptr) angles.y = WrapAngle(angles.y + const_cast<CVeskDataBase*>(owner)->GetPositionModule()->m_rotation.y);
    *out = angles;
}

void CVeskModuleActionLockOn::ShowMarkers() const {
    IActionWorld& world = GetActionWorld();
    if (m_count <= 0 || !world.GetHudBlinkPart()) return;
    for (std::int32_t i = 0; i < m_count; ++i) {
        const CVeskDataBase* actor = m_storage[i].actor;
        if (actor == nullptr || !actor->IsInitialized()) continue;
        if (const Vector4* drawn = GetActorDrawPosition(actor->GetStatusModule()->GetId()))
            world.SetHudLockMarker(static_cast<std::uint32_t>(i), *drawn);
    }
}

// The record must not be null here; UpdateFromMotion ends the volley before this call if it is.
void CVeskModuleActionLockOn::FireShot() {
    const SAttackRecordView* r = GetParam();
    // The spawn reads the shot's target, aim point and angles from the object's state.
    const std::uint32_t slot = static_cast<std::uint32_t>(m_shotsFired) < SAttackObjectState::kLockCapacity
                                   ? static_cast<std::uint32_t>(m_shotsFired)
                                   : SAttackObjectState::kLockCapacity - 1;
    const CVeskDataBase* target = GetLockTarget(m_shotsFired);
    m_state.shotsFired = static_cast<std::uint32_t>(m_shotsFired);
    m_state.lockTargets[slot] = target != nullptr ? MakeActorHandle(target) : kNoActorHandle;
    const std::int32_t aim = GetLockAimPoint(m_shotsFired);
    m_state.lockAimPoints[slot] = aim >= 0 ? static_cast<std::uint32_t>(aim) : 0xFFFFFFFFu;
    GetShotAngles(&m_state.shotAngles[slot], m_shotsFired);
    SpawnAttackObject(m_state.attackList, r->lifeSuccessor, m_status->GetActor(), ResolveOwner(), nullptr, false, false,
                      false);
}

void CVeskModuleActionLockOn::UpdateFromMotion(CVeskModuleMotionBase* motion) {
    CVeskModuleActionAAD::UpdateFromMotion(motion);
    const float charge = m_secondClock + m_actionStep;
    m_secondClock = charge < kLongestCharge ? charge : kLongestCharge;
    if (m_volleyState == kGathering) {
        // The time is cut to a whole number, so fractional steps can search twice in a row, as at
        // 60.0 and 60.5. That adds no duplicates, because listed actors are skipped.
        if (static_cast<std::int64_t>(GetActionTime()) % 60 == 0) GatherTargets();
        PruneTargets();
    }
    ShowMarkers();
    if (m_volleyState == kGathering) {
        const CVeskModuleActionBase* owner = GetOwnerAction();
        if (ResolveOwner() != nullptr && owner != nullptr && owner->QueryNodeAttribute(19)) BeginFiring();
    }
    if (m_volleyState != kFiring) return;
    const SAttackRecordView* r = GetParam();
    // With no targets the volley still fires, with the record's search count as its number of
    // shots.
    const std::int32_t n = m_count > 0 ? m_count : (r != nullptr ? r->searchCount : 0);
    // Nothing to fire: the volley is over rather than waiting on a division by 0.
    if (n <= 0 || r == nullptr) {
        m_volleyState = kDone;
        return;
    }
    m_fireTimer += m_actionStep;
    // Word 5 is the time for the whole volley: 60 shared by 6 shots is one every 10. The first
    // shot waits that long too.
    if (m_fireTimer < KindWord(5) / static_cast<float>(n)) return;
    FireShot();
    ++m_shotsFired;
    // Time beyond the interval is dropped, and one update fires at most one shot.
    m_fireTimer = 0.0f;
    if (m_shotsFired >= n) m_volleyState = kDone;
}

void CVeskModuleActionLockOn::UpdateEarlyC() {
    const CVeskDataBase* owner = ResolveOwner();
    const CVeskModuleActionBase* action = GetOwnerAction();
    if (owner == nullptr || action == nullptr) {
        RemoveAttackObject();
        return;
    }
    const std::int32_t category = action->GetCurrentNodeCategory();
    // The object lives while the owner's node is in category 39 or 48 or has attribute 19, and
    // goes at the first pass after the last shot.
    if ((category != 39 && category != 48 && !action->QueryNodeAttribute(19)) || m_volleyState == kDone) {
        RemoveAttackObject();
        return;
    }
    CVeskModuleActionAAD::UpdateEarlyC();
}
