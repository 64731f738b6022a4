// The army AI's dealings with other units: the leader chain, the command and its
// target reserved in the target's attacker list, the engage link, the keep-target
// test, orders, the events other units send, cooldowns and exclusions.
#include "game/battle/AiUnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldQueries.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/data/AlgoFixData.h"
#include "source/system/Easing.h"

#include <cmath>

using namespace alg;

// The chain goes through each follower's group head and stops at an army that
// commands itself, a missing group or head, or an army met before: a cycle of heads
// ends where it closes instead of walking forever.
const CAlgArmy& CAlgArmy::GetChainHead() const {
    // The nine words hold one bit for each of 576 slots. If A's group head is B and B's is A, a
    // walk from A marks A, goes to B, finds A marked and ends at B. The result of a cycle thus
    // depends on where the walk starts.
    const CAlgManager* ai = GetAlgManager();
    const CAlgArmy* at = this;
    std::uint64_t visited[9] = {};
    while (ai != nullptr && !at->CommandsItself()) {
        const std::uint32_t s = at->m_unitSlot;
        if (s < kNoSlot) visited[s / 64] |= 1ull << (s % 64);
        const CAlgGroup* group = ai->GetGroup(at->m_groupIndex);
        const std::uint32_t head = group != nullptr ? group->GetMember(0) : kNoSlot;
        const CAlgArmy* next = ai->GetArmy(head);
        // The null test has to come first: a missing head has no army, and its slot must not be
        // used as an index into the marks.
        if (next == nullptr || (visited[head / 64] >> (head % 64) & 1u) != 0) break;
        at = next;
    }
    return *at;
}

// The four goal getters share one order of choice: a running command first, then the army's own
// order, then where it stands now. Area, direction and position come from the chain head, so
// followers aim at the same goal as their leader.
std::uint32_t CAlgArmy::GetGoalArea() const {
    if (GetGroupLeaderCommand() != 0) return GetChainHead().m_commandArea;
    return m_orderKind != 0 ? m_orderArea : m_areaIndex;
}

float CAlgArmy::GetGoalDirection() const {
    if (GetGroupLeaderCommand() != 0) return GetChainHead().m_commandDirection;
    return m_orderKind != 0 ? m_orderDirection : m_direction;
}

// The reference may point into another army, the chain head. It shows later changes there, so a
// caller that needs a fixed value must copy it.
const Vector4& CAlgArmy::GetGoalPosition() const {
    if (GetGroupLeaderCommand() != 0) return GetChainHead().m_commandPosition;
    return m_orderKind != 0 ? m_orderPosition : m_position;
}

std::uint32_t CAlgArmy::GetGoalUnit() const {
    if (GetGroupLeaderCommand() != 0) return GetGroupLeaderTarget();
    return m_orderKind != 0 ? m_orderTarget : kNoSlot;
}

// The direct setters write one field without raising event 15, restarting the retarget timer or
// touching attacker lists. A follower can't take mode 1 or a negative mode this way.
void CAlgArmy::SetCommandModeDirect(std::int32_t mode) {
    if (!CommandsItself() && (mode < 0 || mode == 1)) return;
    m_commandMode = static_cast<std::uint32_t>(mode);
}

// A follower may set slots from 3 up, which includes clearing with kNoSlot, but not slots 0 to 2.
// The target's attacker list is left as it is.
void CAlgArmy::SetTargetDirect(std::uint32_t slot) {
    if (CommandsItself() || slot >= 3) m_targetSlot = slot;
}

void CAlgArmy::SetCommandPositionDirect(const Vector4& position) {
    if (CommandsItself()) m_commandPosition = position;
}

void CAlgArmy::SetCommandDirectionDirect(float angle) {
    if (CommandsItself()) m_commandDirection = WrapAngle(angle);
}

// A follower can clear its area but not choose one, the same rule UpdateCommandAndOrder keeps.
void CAlgArmy::SetCommandAreaDirect(std::uint32_t area) {
    if (CommandsItself() || area >= kNoArea) m_commandArea = area;
}

// Event 15 is raised only if a command was running, so a second reset raises nothing new. Position
// and area of the command keep their last values.
void CAlgArmy::ResetCommand() {
    if (m_commandMode != 0) RaiseEvent(15);
    m_commandMode = 0;
    m_retargetTimer = Word100(134);
    ReleaseTarget();
    m_commandDirection = 0.0f;
    m_spareAngleA = 0.0f;
}

// For a follower mode 1 is refused before anything changes. A negative mode leaves its
// m_commandMode alone but still releases the target and restarts the timer.
void CAlgArmy::SetCommandMode(std::int32_t mode) {
    const bool own = CommandsItself();
    if (!own && mode == 1) return;
    // This test needs the old mode, so it must stand before the assignment below.
    if (m_commandMode != 0 && mode == 0) RaiseEvent(15);
    NotifySpecialAiCommand(m_unitSlot, mode);
    if (own || (mode >= 0 && mode != 1)) m_commandMode = static_cast<std::uint32_t>(mode);
    m_retargetTimer = Word100(134);
    ReleaseTarget();
    m_commandDirection = 0.0f;
    m_spareAngleA = 0.0f;
}

// The target is set even when its attacker list stays full: the army then attacks
// without being listed. It is listed only while the list is below the allowance
// after an eviction, so a full list of 20 with a smaller allowance never grows past it.
void CAlgArmy::SetCommandTarget(std::int32_t mode, std::uint32_t target) {
    if (!CommandsItself() && mode == 1) return;
    CAlgArmy* t = ArmyAt(target);
    if (t == nullptr || !t->IsRunning() || t->m_areaIndex >= kNoArea) return;
    // SetCommandMode releases the target and sets it to kNoSlot, so the old slot is saved before
    // the call and the new one stored after it. The release also takes the army off the attacker
    // list, so it has to be listed again even when the target stays the same.
    const std::uint32_t old = m_targetSlot;
    SetCommandMode(mode);
    const CArmy* unit = UnitAt(target);
    if (target != old && t->Has(2) && unit != nullptr && unit->IsMonster() && unit->GetTimer() < 5.0f && HasActor())
        m_flags |= Bit(20);
    if (target != old) {
        if (CAlgManager* ai = GetAlgManager()) ai->CountTargetTaken();
    }
    m_targetSlot = target;
    // Bit 17 on the attacker or bit 18 on the target means that no place in the list is taken and
    // nobody is evicted.
    if (!Has(17) && !t->Has(18)) {
        const std::int8_t p = m_algoRecord != nullptr ? m_algoRecord->GetAttackPriority() : 0;
        const std::uint32_t limit = t->GetMaxAttackers();
        if (static_cast<std::uint32_t>(t->m_attackers.Count()) >= limit) t->EvictAttacker(p, false);
        // The count is read again because the eviction may have found no one to remove.
        if (static_cast<std::uint32_t>(t->m_attackers.Count()) < limit) (void)t->m_attackers.AddUnique(m_unitSlot, p);
    }
    if (unit != nullptr && (unit->GetFlags2() & 1u) != 0) {
        if (CAlgManager* ai = GetAlgManager()) ai->CountPlayerAttacker();
    }
}

void CAlgArmy::SetCommandDirection(std::int32_t mode, float angle) {
    // SetCommandMode sets the direction to zero, so the angle has to be written afterwards. For a
    // follower with another mode it stays zero.
    if (!CommandsItself() && mode == 1) return;
    SetCommandMode(mode);
    if (CommandsItself()) m_commandDirection = WrapAngle(angle);
}

// For a party member the manager's bonus lowers the number: 6 with a bonus of 0.3 gives 4.2, cut
// to 4. A bonus of 1 or more still leaves 1. For other units the stored value is returned as it
// is, and CanTarget refuses a limit of 0.
std::uint32_t CAlgArmy::GetMaxAttackers() const {
    const CArmy* unit = Unit();
    if (unit == nullptr || !unit->IsPartyMember()) return m_maxAttackers;
    const CAlgManager* ai = GetAlgManager();
    const float bonus = ai != nullptr ? ai->GetPartyBonus() : 0.0f;
    const float f = 1.0f - bonus > 0.0f ? 1.0f - bonus : 0.0f;
    const auto n = static_cast<std::uint32_t>(static_cast<float>(m_maxAttackers) * f);
    return n < 1 ? 1 : n;
}

// Strict is passed on to the list's admission test and also skips the count of role 1 attackers on
// player 0's unit.
bool CAlgArmy::CanTarget(std::uint32_t candidate, bool strict) const {
    const CAlgArmy* c = ArmyAt(candidate);
    if (c == nullptr || !c->IsRunning() || c->Has(22)) return false;
    // An army already in the list, or one exempt from it, is accepted here, before the limit and
    // the exclusion are looked at.
    if (Has(17) || c->Has(18) || c->m_attackers.Contains(m_unitSlot)) return true;
    const std::int8_t p = m_algoRecord != nullptr ? m_algoRecord->GetAttackPriority() : 0;
    const std::uint32_t g = m_algoRecord != nullptr ? m_algoRecord->GetGimmickTargets() : 0;
    const std::uint32_t limit = c->GetMaxAttackers();
    if (limit == 0 || !c->m_attackers.CanAdmit(p, static_cast<std::int32_t>(limit), strict)) return false;
    // This keeps role 1 armies from crowding player 0's unit. With word 191 at 4 and word 192 at
    // 2, a list of five that already holds two running role 1 attackers refuses a third.
    if (!strict && GetRole() == 1 && candidate == GetPlayer0UnitSlot() && c->m_attackers.Count() >= AlgParam(191)) {
        std::int32_t n = 0;
        for (std::int32_t i = 0; i < c->m_attackers.Count(); ++i) {
            const CAlgArmy* a = ArmyAt(c->m_attackers.SlotAt(i));
            if (a != nullptr && a->IsRunning() && !a->Has(29) && a->GetRole() == 1) ++n;
        }
        if (n >= AlgParam(192)) return false;
    }
    if (IsExcluded(candidate)) return false;
    // Gimmick units need the stage's gimmick table; until the stage answers it every
    // unit counts as no gimmick.
    (void)g;
    return true;
}

// Makes room for an attacker of the given priority. A lower priority gives way before an equal
// one, and among several of the same sort the last in the list is taken, not the weakest. With
// priority 3 against 3, 1 and 2, the one with 2 goes.
void CAlgArmy::EvictAttacker(std::int8_t priority, bool force) {
    if (!IsRunning()) return;
    // The cast turns a negative priority into a large number: -1 becomes 65535 and ranks above the
    // positive ones.
    const std::uint32_t p = static_cast<std::uint16_t>(priority);
    std::uint32_t equal = kNoSlot, lower = kNoSlot;
    for (std::int32_t i = 0; i < m_attackers.Count(); ++i) {
        const std::uint32_t q = m_attackers.PriorityAt(i);
        if (q > p) continue;
        CAlgArmy* attacker = ArmyAt(m_attackers.SlotAt(i));
        // An attacker for which check 1 holds is spared, as is one with a higher priority. Only
        // force can still remove them, by taking the last entry when no other victim was found.
        if (attacker == nullptr || attacker->TestCheck(1)) continue;
        (q == p ? equal : lower) = attacker->m_unitSlot;
    }
    std::uint32_t victim = lower < kNoSlot ? lower : equal;
    if (victim >= kNoSlot && force && m_attackers.Count() > 0) victim = m_attackers.SlotAt(m_attackers.Count() - 1);
    if (victim >= kNoSlot) return;
    // The entry is removed by slot first, so it goes even if no army answers for it. The reset
    // then makes the victim forget its target and raises its event 15.
    m_attackers.Remove(victim);
    if (CAlgArmy* v = ArmyAt(victim)) v->ResetCommand();
}

bool CAlgArmy::IsSpeciesAttacking(std::uint32_t candidate) const {
    const CArmy* c = UnitAt(candidate);
    if (!IsRunning() || c == nullptr || !c->IsMonster()) return false;
    for (std::int32_t i = 0; i < m_attackers.Count(); ++i) {
        const CArmy* a = UnitAt(m_attackers.SlotAt(i));
        // Monsters match by key id alone. The candidate's own entry counts as well if it is in the
        // list.
        if (a != nullptr && a->IsMonster() && a->GetKey().id == c->GetKey().id) return true;
    }
    return false;
}

// An army that is already linked is accepted even when the limit is reached, so it can renew its
// link.
bool CAlgArmy::CanEngage(std::uint32_t unit) const {
    const CAlgArmy* u = ArmyAt(unit);
    if (u == nullptr || !u->IsRunning()) return false;
    return Has(17) || u->m_engagers.Contains(m_unitSlot) || static_cast<std::uint32_t>(u->m_engagers.Count()) < u->m_maxEngagers;
}

// The limit of engagers is not tested here; CanEngage answers that. The link ends when the engage
// timer runs out and UpdateTimers calls ReleaseEngage. With bit 17 no link is made, but the
// director may still be told.
void CAlgArmy::Engage(bool notify) {
    const std::uint32_t t = GetGroupLeaderTarget();
    CAlgArmy* target = ArmyAt(t);
    if (target == nullptr) return;
    if (!Has(17) && target->IsRunning()) {
        (void)target->m_engagers.AddUnique(m_unitSlot, 0);
        m_engageSlot = t;
        m_engageTimer = Word10(103);
    }
    if (notify && !Has(19) && !Has(27)) {
        if (CAlgManager* ai = GetAlgManager()) ai->m_director.ReportEngage(m_unitSlot, t);
    }
}

// If this army is no longer running, only its own slot is cleared and the other army's list stays
// untouched. ReleaseTarget follows the same rule.
void CAlgArmy::ReleaseEngage() {
    if (IsRunning()) {
        if (CAlgArmy* e = ArmyAt(m_engageSlot)) e->m_engagers.Remove(m_unitSlot);
    }
    m_engageSlot = kNoSlot;
}

void CAlgArmy::ReleaseTarget() {
    if (IsRunning()) {
        if (CAlgArmy* t = ArmyAt(m_targetSlot)) t->m_attackers.Remove(m_unitSlot);
    }
    m_targetSlot = kNoSlot;
}

std::int32_t CAlgArmy::GetRole() const {
    if (Has(29)) return 0;
    const CArmy* unit = Unit();
    const std::int32_t role = unit != nullptr ? unit->GetAlgoValueForRole() : 0;
    return role < 0 ? 0 : role;
}

// Words 99 and 100 bound the density the keep range widens over; equal words make the
// step at word 99 whole (no division by their zero difference).
float CAlgArmy::GetKeepRange() const {
    if (Has(40)) return 90508.797f;
    const CAlgManager* ai = GetAlgManager();
    if (m_algoRecord == nullptr || ai == nullptr) return 500.0f;
    float r = static_cast<float>(m_algoRecord->GetKeepRangeHundreds()) * 100.0f;
    // Added before the density step, so the widening applies to this part too.
    if (m_orderKind == 2 || m_orderKind == 6) r += static_cast<float>(AlgParam(27));
    if (m_algoRecord->GetAttackPriority() > AlgParam(102)) return r;
    const float d = static_cast<float>(ai->m_pathHelper.GetDensityAt(m_position));
    const float w99 = static_cast<float>(AlgParam(99)), w100 = static_cast<float>(AlgParam(100));
    // With words 99 and 100 at 4 and 8, a density of 6 gives 0.5. A range of 1000 and word 101 at
    // 150 percent then give 1000 + (1500 - 1000) * 0.5 = 1250.
    float f = w100 != w99 ? (d - w99) / (w100 - w99) : (d >= w99 ? 1.0f : 0.0f);
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    return r + (r * static_cast<float>(AlgParam(101)) / 100.0f - r) * f;
}

std::int32_t CAlgArmy::GetReachHeight() const {
    // The unit records keep no height relief yet: the ground under the army or its own
    // height, whichever is higher.
    const std::int32_t own = static_cast<std::int32_t>(m_position.y);
    const std::int32_t ground = static_cast<std::int32_t>(GetAreaCellValue(m_position));
    const std::int32_t h = own > ground ? own : ground;
    // With an approach radius of 80, no class offset, the army at height 120 and the ground at
    // 150, the reach is 230.
    return static_cast<std::int32_t>(GetApproachRadius()) + GetMoveClassHeightOffset(GetMoveClass()) + h;
}

// Without a record or a known selector the limit is 0, so for move classes 0 and 1 any drop in
// height counts as steep in IsTargetHeightOutOfReach.
std::int32_t CAlgArmy::GetClimbLimit() const {
    if (m_algoRecord == nullptr) return 0;
    switch (m_algoRecord->GetClimbSelector()) {
    case 1: return AlgParam(66);
    case 2: return AlgParam(67);
    case 3: return AlgParam(68);
    default: return 0;
    }
}

namespace {

// The angle between view 0's looking direction and the way from the camera to the
// point; false without a camera.
bool CameraAngleTo(const Vector4& point, float* angle) {
    Matrix44 view;
    if (!GetBattleServices().GetCameraMatrix(0, &view)) return false;
    // Row 3 of the matrix is the camera's place and row 2 its looking direction. The direction
    // needs no unit length, since the product of both lengths is divided out.
    const Vector4& eye = view.Row(3);
    const float fx = view.m[2][0], fy = view.m[2][1], fz = view.m[2][2];
    const float dx = point.x - eye.x, dy = point.y - eye.y, dz = point.z - eye.z;
    const float lengths = std::sqrt((fx * fx + fy * fy + fz * fz) * (dx * dx + dy * dy + dz * dz));
    // Written as a negation so that a NaN length fails too, as does a point at the camera itself.
    if (!(lengths > 0.0f)) return false;
    float c = (fx * dx + fy * dy + fz * dz) / lengths;
    // Rounding can push the cosine slightly past 1, for which acos would give NaN.
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    *angle = std::acos(c);
    return true;
}

// Looks at the links leaving this area only. A link may exist one way, so IsTargetAreaOutOfReach
// asks both areas in turn.
bool HasLinkTo(const S_BATTLE_AREA& area, std::uint32_t to) {
    for (const S_AREA_LINK& link : area.links)
        if (link.neighbour == to) return true;
    return false;
}

} // namespace

// The range an escort keeps around the unit it follows: wide while the player cannot
// see the target, narrow in front of the camera.
float CAlgArmy::GetEscortKeepRange(const CAlgArmy& target, const CArmy& escorted, float keep) const {
    // The camera matters only for a player's unit and a target without bit 19. The other cases
    // take a fixed word: 16 behind a player, 11 behind anyone else.
    if (!escorted.IsPlayerControlled() || target.Has(19))
        return static_cast<float>(AlgParam(escorted.IsPlayerControlled() ? 16 : 11));
    float x = 0.0f;
    if (!CameraAngleTo(target.m_position, &x)) return keep;
    const CAlgManager* ai = GetAlgManager();
    const bool held = ai != nullptr && (ai->GetProvokedCount() != 0 || ai->GetProvokedHold() > 0.0f);
    const float front = static_cast<float>(AlgParam(held ? 12 : 15));
    const float edge = Word10(60) * 0.017453292f;
    const float side = static_cast<float>(AlgParam(13)), back = static_cast<float>(AlgParam(14));
    // The range grows with the angle in two slopes. With an edge of 30 degrees and ranges of 600,
    // 1000 and 1400, a target at 60 degrees gets 800 and one at 135 degrees gets 1200. An edge of
    // 90 degrees or more returns above and can't cause a division by zero.
    if (x < edge) return front;
    if (x < 1.5707964f) return LerpF(front, side, (x - edge) / (1.5707964f - edge));
    return LerpF(side, back, (x - 1.5707964f) / 1.5707964f);
}

// The distance test: the keep range, and the leash of the order the army follows.
bool CAlgArmy::IsBeyondKeepRange(const CAlgArmy& target) const {
    const float range = GetKeepRange();
    float s = HorizontalDistance(m_position, target.m_position);
    float t = 0.0f, k = range;
    const float fromOrder = HorizontalDistance(target.m_position, m_orderPosition);
    const bool orderLive = IsUnitAvailableForAI(m_orderTarget) && ArmyAt(m_orderTarget) != nullptr;
    const CArmy* own = Unit();
    if (m_orderKind == 7) {
        t = fromOrder;
        if (own != nullptr && (own->GetFlags2() & 8u) != 0) {
            // An army that has not yet come within its keep range of the order's place has no
            // leash. After that the target is measured from the nearest of the place and the
            // side's first six units.
            if (range < m_closestOrderDistance) t = 0.0f;
            const CBattle* battle = CBattle::GetInstance();
            const S_BATTLE_SIDE* side = battle != nullptr ? battle->GetSide(static_cast<std::uint32_t>(own->GetSide())) : nullptr;
            for (std::int32_t i = 0; side != nullptr && i < side->units.GetCount() && i < 6; ++i) {
                const std::uint32_t slot = side->units.Get(i);
                const CAlgArmy* member = ArmyAt(slot);
                if (member == nullptr || !IsUnitAvailableForAI(slot)) continue;
                const float d = HorizontalDistance(target.m_position, member->m_position);
                if (d < t) t = d;
            }
        }
    } else if (m_orderKind == 5 && orderLive) {
        t = fromOrder;
        if (const CArmy* escorted = UnitAt(m_orderTarget)) k = GetEscortKeepRange(target, *escorted, range);
    } else if ((m_orderKind == 2 || m_orderKind == 6 || m_orderKind == 12) && orderLive) {
        t = fromOrder;
        k = static_cast<float>(AlgParam(m_orderKind == 12 ? 28 : 24));
    }
    // The distances are scaled, not the ranges, so a word below 100 makes the target seem nearer
    // and holds it longer: 1200 at 50 percent counts as 600. Several factors multiply.
    auto scale = [&](std::uint32_t word) {
        const float f = static_cast<float>(AlgParam(word)) / 100.0f;
        t *= f;
        s *= f;
    };
    if (target.Has(3)) scale(80);
    const std::int32_t mode = m_algoRecord->GetTargetMode();
    if (mode == 0 && target.IsSpeciesAttacking(m_unitSlot)) scale(81);
    if (mode == 2 && target.Has(18)) scale(83);
    // Word 78 adds a margin to the keep range: at 0.2 a range of 1000 lets go beyond 1200. The
    // leash has no margin.
    return s > (Word100(78) + 1.0f) * range || t > k;
}

// The area test: the target must stand where the army can go from its own area.
bool CAlgArmy::IsTargetAreaOutOfReach(const CAlgArmy& target) const {
    const std::uint32_t n = m_areaIndex, o = target.m_areaIndex;
    // A target in the army's own area passes at once, without the test of the area's state at the
    // end.
    if (IsUnitOfFamily49(m_unitSlot) || n == o) return false;
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_AREA* here = battle != nullptr ? battle->GetArea(n) : nullptr;
    const S_BATTLE_AREA* there = battle != nullptr ? battle->GetArea(o) : nullptr;
    if (here == nullptr || there == nullptr) return true;
    const std::uint32_t cls = static_cast<std::uint32_t>(GetMoveClass()) & 3u;
    // Three rules of falling width: orders 2 and 6 allow any route up to word 93; a player's
    // target, the pursued one or bit 19 allows two links; otherwise the areas must be direct
    // neighbours.
    if (m_orderKind == 2 || m_orderKind == 6) {
        if (GetAreaRouteCost(*here, cls, o, false) > static_cast<std::uint32_t>(AlgParam(93))) return true;
    } else if (target.Has(3) || target.m_unitSlot == m_pursuitSlot || Has(19)) {
        bool near = HasLinkTo(*here, o);
        for (const S_AREA_LINK& link : here->links) {
            const S_BATTLE_AREA* next = link.neighbour != n ? battle->GetArea(link.neighbour) : nullptr;
            near = near || (next != nullptr && HasLinkTo(*next, o));
        }
        if (!near) return true;
    } else {
        if (!HasLinkTo(*here, o)) return true;
        // A closed link drops the target only when a link back exists and is closed as well.
        if (!IsAreaLinkOpen(n, o, true, cls) && HasLinkTo(*there, n) && !IsAreaLinkOpen(o, n, true, cls)) return true;
    }
    return there->state != 1;
}

// The height test: a target above the army's reach, or below what it may climb down,
// is kept only while a straight way leads to it.
bool CAlgArmy::IsTargetHeightOutOfReach(const CAlgArmy& target) const {
    const std::int32_t there = static_cast<std::int32_t>(GetAreaCellValue(target.m_position));
    const std::int32_t here = static_cast<std::int32_t>(GetAreaCellValue(m_position));
    // Both heights are those of the ground cells, not of the units. From ground at 300 to ground
    // at 100 the drop is 200, which is steep with a climb limit of 150.
    const bool high = there > GetReachHeight() + AlgParam(69);
    const std::int32_t cls = GetMoveClass();
    const bool steep = (cls == 0 || cls == 1) && GetClimbLimit() < here - there;
    return (high || steep) && !IsCellLineWalkableAt(m_position, target.m_position);
}

// The exits in their order: a held retarget timer answers availability alone; then
// fliers out of reach, the other side's order and team rules, the order-7 leash,
// exclusion, the keep distance, the area and the height tests.
bool CAlgArmy::ShouldDropTarget(std::uint32_t a, bool periodic) {
    const CAlgArmy* t = ArmyAt(a);
    const bool committed = periodic && TestCheck(1);
    const bool keep = Has(40);
    bool result = !IsUnitAvailableForAI(a);
    if (periodic) {
        if (m_retargetTimer > 0.0f) return result;
        m_retargetTimer = Word100(134);
    }
    if (t == nullptr) return true;
    // Only classes 0 and 1 give up a class 2 target for height here, when it is more than word 65
    // above their reach.
    const std::int32_t cls = GetMoveClass();
    if (!committed && !keep && !result && (cls == 0 || cls == 1) && t->GetMoveClass() == 2)
        result = static_cast<float>(t->m_position.y) - static_cast<float>(GetReachHeight()) > static_cast<float>(AlgParam(65));
    const bool sameSide = Has(2) == t->Has(2);
    auto order7 = [&]() {
        // A record value of 0 turns the leash off. Otherwise the army's own distance from the
        // order's place counts, with 12 meaning 1200 units.
        return m_orderKind == 7 && m_algoRecord != nullptr && m_algoRecord->GetOrder7Hundreds() > 0 &&
               HorizontalDistance(m_position, m_orderPosition) > static_cast<float>(m_algoRecord->GetOrder7Hundreds()) * 100.0f;
    };
    // A committed army skips the leash, the keep distance and the height test, but exclusion still
    // ends its attack, and so does the area test unless bit 40 is set.
    if (sameSide || committed || result) {
        if (!committed && !result && order7()) result = true;
        if (!result && IsExcluded(a)) result = true;
        if (keep) return result;
        if (!result && IsTargetAreaOutOfReach(*t)) result = true;
        if (committed || result) return result;
        return IsTargetHeightOutOfReach(*t);
    }
    // The other side, neither committed nor already dropped.
    const CArmy* own = Unit();
    const CArmy* target = UnitAt(a);
    // The nearest the army has come to its order is added to both allowances below. With word 4 at
    // 1000 and a closest distance of 300, the target may stand up to 1300 from the order.
    const float spread = m_closestOrderDistance;
    if (target != nullptr && Has(23) && m_orderKind != 0) {
        float w = static_cast<float>(AlgParam(4)) + (a == m_pursuitSlot ? static_cast<float>(AlgParam(5)) : 0.0f);
        if (HorizontalDistance(target->GetPosition(), m_orderPosition) > w + spread) return true;
    }
    if (own != nullptr && (own->GetFlags2() & 8u) != 0 && m_orderKind != 0 && a != m_responseSlot &&
        target != nullptr && HorizontalDistance(target->GetPosition(), m_orderPosition) > static_cast<float>(AlgParam(6)) + spread)
        return true;
    const CAlgManager* ai = GetAlgManager();
    // With bit 10 in the unit's second flags, a target needs bit 0 in its own second flags to be
    // kept. Bit 19, role 2 or the director's hold lifts this.
    if (!Has(19) && (ai == nullptr || ai->m_director.m_holdTargets == 0) && GetRole() != 2 && own != nullptr &&
        (own->GetFlags2() & (1u << 10)) != 0 && target != nullptr && (target->GetFlags2() & 1u) == 0)
        return true;
    if (!Has(2) && m_algoRecord != nullptr && m_algoRecord->GetTargetMode() == 3 && target != nullptr && !target->IsPartyMember())
        return true;
    if (order7() || IsExcluded(a)) return true;
    if (keep) return false;
    // The unit being answered and the one being pursued are exempt from the distance test, though
    // not from the area and height tests that follow.
    if (m_algoRecord != nullptr && a != m_responseSlot && a != m_pursuitSlot && IsBeyondKeepRange(*t)) return true;
    return IsTargetAreaOutOfReach(*t) || IsTargetHeightOutOfReach(*t);
}

// The place falls back to where the army stands. Requests, links and events are left alone, so
// callers that want them gone follow with ClearRequestsAndLinks.
void CAlgArmy::EndOrder() {
    m_orderKind = 0;
    m_orderTarget = kNoSlot;
    m_orderDirection = 0.0f;
    m_orderPosition = m_position;
    m_orderArea = m_areaIndex;
}

void CAlgArmy::IssueOrder(std::uint32_t kind, bool resetRequests) {
    EndOrder();
    m_orderKind = kind;
    if (resetRequests) ClearRequestsAndLinks();
}

// A unit that can't be followed leaves the old order in place, kind included. FindOrderUnit and
// RepointPartyOrders thus keep what they had when the call is refused.
void CAlgArmy::IssueOrderOnUnit(std::uint32_t kind, std::uint32_t unit, bool resetRequests) {
    const CAlgArmy* u = ArmyAt(unit);
    if (u == nullptr || !u->IsRunning() || u->m_areaIndex >= kNoArea) return;
    m_orderKind = kind;
    m_orderDirection = 0.0f;
    m_orderTarget = unit;
    m_orderPosition = u->m_position;
    m_orderArea = u->m_areaIndex;
    if (resetRequests) ClearRequestsAndLinks();
}

void CAlgArmy::IssueOrderAt(std::uint32_t kind, std::uint32_t area, const Vector4& position, float direction,
                            bool resetRequests) {
    m_orderKind = kind;
    m_orderTarget = kNoSlot;
    m_orderPosition = position;
    m_orderArea = area;
    m_orderDirection = WrapAngle(direction);
    if (resetRequests) ClearRequestsAndLinks();
}

void CAlgArmy::MeasureOrderTarget() {
    const CArmy* order = UnitAt(m_orderTarget);
    const CAlgArmy* orderAi = ArmyAt(m_orderTarget);
    const CAlgManager* ai = GetAlgManager();
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_AREA* here = battle != nullptr ? battle->GetArea(m_areaIndex) : nullptr;
    // Only an order of kind 1 on a unit with bit 0 in its second flags is measured. In the other
    // cases the results and both times are zeroed, and the cleared valid mark stops
    // AccumulateFarTime.
    if (Has(2) || m_orderKind != 1 || order == nullptr || orderAi == nullptr || (order->GetFlags2() & 1u) == 0 ||
        ai == nullptr || here == nullptr) {
        m_areaDistance = 0;
        m_areaDistanceExcess = m_farTime = m_veryFarTime = 0.0f;
        m_isFar = m_isVeryFar = m_measureValid = 0;
        return;
    }
    m_measureValid = 1;
    m_areaDistance = GetAreaRouteCost(*here, static_cast<std::uint32_t>(GetMoveClass()) & 3u, orderAi->m_areaIndex, false);
    // The army is compared with the director's mean, not with a fixed distance: a cost of 9
    // against a mean of 5.5 gives 3.5, which is far for a limit of 3. A missing route costs 0xFFFF
    // and gives a very large excess.
    m_areaDistanceExcess = static_cast<float>(m_areaDistance) - ai->m_director.m_meanDistance;
    m_isFar = m_areaDistanceExcess > ai->m_director.m_farLimit ? 1 : 0;
    m_isVeryFar = m_areaDistanceExcess > ai->m_director.m_veryFarLimit && ai->m_pathHelper.GetDensityAt(m_position) < AlgParam(150) ? 1 : 0;
}

// Order and cooldowns survive this. The events are zeroed last, so whatever was raised earlier is
// lost; an event meant for the next think must be raised after the call.
void CAlgArmy::ClearRequestsAndLinks() {
    ClearProgramState();
    m_elapsed = 0.0f;
    for (std::uint8_t& r : m_requests) r = 0;
    m_timerWord = 0;
    m_thinkTimer = 0.0f;
    m_actionWaitTimer = 0.0f;
    ReleaseTimedLinks();
    m_actionTimerB = 0.0f;
    ResetWander();
    m_watchFlags = m_eventFlags = 0;
}

void CAlgArmy::ClearRequestsLinksAndCooldowns() {
    ClearRequestsAndLinks();
    for (SCooldown& c : m_cooldowns) c = SCooldown{};
}

void CAlgArmy::OnAlerted(std::uint32_t source, std::int32_t kind) {
    if (source >= kNoSlot) return;
    RaiseEvent(8);
    m_eventSources[0] = source;
    // Kinds 6 and 7 share alert 7, and a kind outside 0 to 8 gives 0. Alert 6 is not in the table,
    // as UpdateTimers sets it for a threat zone.
    static constexpr std::int32_t kAlert[9] = {1, 0, 2, 3, 0, 4, 7, 7, 8};
    m_alertKind = kind >= 0 && kind < 9 ? kAlert[kind] : 0;
}

// Two separate checks follow: an attack by a player's unit starts this army's own timer, an attack
// on a player's unit starts the manager's cooldown.
void CAlgArmy::OnAttacked(std::uint32_t attacker, bool marked) {
    if (attacker >= kNoSlot) return;
    RaiseEvent(7);
    m_eventSources[1] = attacker;
    if (::IsUnitPlayerControlled(attacker)) m_playerAttackTimer = Word10(106);
    if (IsUnitPlayerControlled()) {
        if (CAlgManager* ai = GetAlgManager()) ai->SetCooldownA(Word10(108));
    }
    if (marked) {
        RaiseEvent(25);
        m_eventSources[8] = attacker;
    }
}

void CAlgArmy::OnBreakOff(std::uint32_t unit) {
    if (unit >= kNoSlot) return;
    RaiseEvent(22);
    m_eventSources[7] = unit;
    // An army whose leader's command attacks this very unit keeps its command and is only marked
    // with bit 20.
    if (GetGroupLeaderCommand() == 1 && GetGroupLeaderTarget() == unit) m_flags |= Bit(20);
    else ResetCommand();
}

// Records are compared by address, and an entry counts until UpdateTimers frees it. The side's
// cooldown blocks each record with a shared value, whichever of them started it.
bool CAlgArmy::IsOnCooldown(const SCooldownRecord* record) const {
    if (record == nullptr) return false;
    for (const SCooldown& c : m_cooldowns) {
        if (c.used != -1 && c.record == record) return true;
    }
    CAlgManager* ai = GetAlgManager();
    return record->shared != 0 && ai != nullptr && ai->SideCooldown(GetSide()) > 0.0f;
}

void CAlgArmy::StartCooldown(const SCooldownRecord* record) {
    if (record == nullptr || Has(27) || IsOnCooldown(record)) return;
    const std::int32_t at = FindFreeCooldown();
    // With no free entry nothing starts, the side's cooldown included.
    if (at < 0) return;
    float x = static_cast<float>(record->seconds);
    const float level = static_cast<float>(m_aiLevel);
    // For 20 seconds at level 6 the first flag gives 20 - 10 * 6 / 15 = 16 and the second takes 16
    // down to 9.6. At level 15 the first halves the time and the second removes it.
    if ((record->flags & 1u) != 0) x = x + (0.5f * x - x) * level / 15.0f;
    if ((record->flags & 2u) != 0) x = m_aiLevel < 15 ? x * (1.0f - level / 15.0f) : 0.0f;
    if ((record->flags & 8u) != 0 && Has(2)) x *= 0.5f;
    if (x > 0.0f) m_cooldowns[at] = {x, 1, record};
    // The side's cooldown takes the record's value unscaled, and starts even if the army's own
    // time came out as zero.
    if (record->shared > 0) {
        if (CAlgManager* ai = GetAlgManager()) ai->SideCooldown(GetSide()) = static_cast<float>(record->shared);
    }
}

// Unlike StartCooldown this takes the seconds as they are and leaves the side's cooldown alone.
void CAlgArmy::StartActionCooldown(const SCooldownRecord* record) {
    if (record == nullptr || Has(27) || IsOnCooldown(record)) return;
    const std::int32_t at = FindFreeCooldown();
    if (at >= 0 && record->seconds > 0) m_cooldowns[at] = {static_cast<float>(record->seconds), 1, record};
}

std::int32_t CAlgArmy::FindFreeCooldown() const {
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kCooldowns); ++i) {
        if (m_cooldowns[i].used == -1) return i;
    }
    return -1;
}

bool CAlgArmy::IsExcluded(std::uint32_t slot) const {
    // Free entries hold kNoSlot, so without this test an empty slot would be found as excluded.
    if (slot >= kNoSlot) return false;
    for (const SExclusion& e : m_excluded) {
        if (e.slot == slot) return true;
    }
    return false;
}

void CAlgArmy::Exclude(std::uint32_t slot, float seconds) {
    // A unit already excluded keeps its remaining time; a second call does not extend it. A time
    // of exactly -1 asks for the default in word 110.
    if (slot >= kNoSlot || IsExcluded(slot)) return;
    const std::int32_t at = FindExcludeEntry();
    m_excluded[at] = {seconds == -1.0f ? Word10(110) : seconds, slot};
}

// Finds a place in every case, so Exclude needs no check. With all entries taken, the one with the
// least time left is given up: of 4, 1.5 and 3 seconds that is the second.
std::int32_t CAlgArmy::FindExcludeEntry() const {
    std::int32_t least = 0;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kExclusions); ++i) {
        if (m_excluded[i].slot == kNoSlot) return i;
        if (m_excluded[i].seconds < m_excluded[least].seconds) least = i;
    }
    return least;
}
