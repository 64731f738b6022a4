/*
 * Keeps the member table of a group and works out where each follower belongs from the position
 * and heading of the army it follows. Form fills place 0 and sets the formation, so it has to run
 * before AddMember and before any slot query; with no formation the member count is 0 and nobody
 * is a follower. The queries first turn a slot number into a place through Follower, then measure
 * against the leader or the predecessor. Positions are read from the live armies on each call and
 * nothing is cached. A computed point that the member may not walk to is replaced by the position
 * of the army it was measured from.
 */
#include "game/battle/ai/groups/AlgGroup.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/FieldQueries.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"

#include <cmath>
#include <cstdlib>

namespace {

// The index is the formation kind. Kinds 1, 2 and 4 are laid out as wing or rings, the others as a
// column, which does not use the forward offset.
constexpr S_ALG_FORMATION kFormationRows[5] = {
    {4, 175.0f, 60.0f, 200.0f}, {3, 150.0f, 50.0f, 100.0f}, {3, 150.0f, 50.0f, 100.0f},
    {8, 150.0f, 40.0f, 150.0f}, {5, 170.0f, 50.0f, 100.0f},
};
// An unknown kind gets a row of zeros, so callers can use the result unchecked: a count of 0
// leaves no followers.
constexpr S_ALG_FORMATION kNoFormation = {0, 0.0f, 0.0f, 0.0f};

float Wrap(float a) { return CAlgArmy::WrapAngle(a); }

// Yaw 0 points along +z and a quarter turn along +x; the height stays that of the centre. The
// clamp can pull the point in, so near the edge of the field it may lie closer than r.
Vector4 PointOnCircle(const Vector4& c, float yaw, float r) {
    Vector4 p = {c.x + r * std::sin(yaw), c.y, c.z + r * std::cos(yaw), 1.0f};
    ClampToBattleField(&p);
    return p;
}

} // namespace

const S_ALG_FORMATION& CAlgGroup::GetFormationRow(std::int32_t kind) {
    return kind >= 0 && kind <= 4 ? kFormationRows[kind] : kNoFormation;
}

std::uint32_t CAlgGroup::GetFormationMemberCount(std::int32_t kind) { return GetFormationRow(kind).memberCount; }

void CAlgGroup::Init(std::uint32_t groupIndex) {
    m_index = groupIndex;
    m_flags = 0;
    m_leaderTypeId = -1;
    for (std::uint32_t& member : m_members) member = kNoSlot;
    m_formation = -1;
}

// Writes place 0 alone and leaves the other places as they are, so the table should be empty
// beforehand. The leader's army is not touched: its group index and flag 25 are not set here.
void CAlgGroup::Form(std::uint32_t leaderSlot, std::int32_t formationKind, std::int32_t leaderType) {
    m_members[0] = leaderSlot;
    m_flags |= 1u;
    m_formation = formationKind;
    m_leaderTypeId = leaderType;
}

// The limit here is the eight places, not the formation's count. In a formation of 3 a fourth
// member would be stored, yet GetMemberIndex would give it 0 and it would have no slot;
// IsLastSlotFree tells whether the formation has room.
bool CAlgGroup::AddMember(std::uint32_t slot) {
    for (std::uint32_t& member : m_members) {
        if (member != kNoSlot) continue;
        member = slot;
        return true;
    }
    return false;
}

void CAlgGroup::RemoveMember(std::uint32_t slot) {
    const std::int32_t at = FindMember(slot);
    if (at < 0) return;
    // Closing the gap keeps the members packed, and the places of those behind shift down with it:
    // removing 11 from 10, 11, 12 leaves 10, 12, and 12 now follows 10.
    for (std::uint32_t i = static_cast<std::uint32_t>(at); i + 1 < kMembers; ++i) m_members[i] = m_members[i + 1];
    // The shift does not clear the last place, which would otherwise stay in the table twice when
    // the group is full.
    m_members[kMembers - 1] = kNoSlot;
    if (m_members[0] == kNoSlot) {
        m_flags = 0;
        return;
    }
    // Runs after any removal that leaves a head, so an unchanged leader is simply marked again.
    if (CAlgArmy* head = GetLeaderMover()) head->MarkFlag(25);
}

void CAlgGroup::Dissolve() {
    for (std::uint32_t& member : m_members) {
        if (member == kNoSlot) continue;
        // The place is freed below even if the army no longer exists; only the army's own fields
        // need it to be there.
        if (CAlgArmy* army = alg::ArmyAt(member)) {
            army->ClearFlag(25);
            army->m_groupIndex = CAlgArmy::kNoGroup;
        }
        member = kNoSlot;
    }
    m_flags = 0;
}

CAlgArmy* CAlgGroup::GetMemberMover(std::uint32_t i) const {
    const std::uint32_t slot = GetMember(i);
    // A free place holds 536, which this test turns into null before any army is looked up.
    return slot < kNoSlot ? alg::ArmyAt(slot) : nullptr;
}

std::int32_t CAlgGroup::FindMember(std::uint32_t slot) const {
    for (std::uint32_t i = 0; i < kMembers; ++i) {
        if (m_members[i] == slot) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::uint32_t CAlgGroup::GetMemberIndex(std::uint32_t slot) const {
    // The formation's count is limited to the size of the table, so the loop stays inside it
    // whatever the row says.
    const std::uint32_t count = GetMemberCount() < kMembers ? GetMemberCount() : kMembers;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (m_members[i] == slot) return i;
    }
    return 0;
}

// Because members are packed, looking at the last place of the formation is enough: for kind 0
// with 4 members that is place 3.
bool CAlgGroup::IsLastSlotFree() const {
    const std::uint32_t count = GetMemberCount();
    return count > 0 && count <= kMembers && m_members[count - 1] == kNoSlot;
}

// Place 0 stands both for the leader and for a slot that is not found, so one test turns both
// away. The position is filled in before that test, which lets the slot functions answer such an
// army with the point where it stands.
bool CAlgGroup::Follower(std::uint32_t slot, std::uint32_t* place, Vector4* own) const {
    const std::uint32_t i = GetMemberIndex(slot);
    const CAlgArmy* member = alg::ArmyAt(slot);
    if (member == nullptr) return false;
    *own = *member->GetPosition();
    *place = i;
    return i != 0;
}

// Kept to the ground the member may walk to: a straight way (or, for walkers above it,
// a drop) onto standing ground, both points in an area, the member's area or one its
// links open for its class, and no climb to a higher level. Without a stage nothing is
// known of the way or the ground: only the areas decide.
bool CAlgGroup::IsSlotAcceptable(const CAlgArmy& member, const Vector4& candidate) const {
    const CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return true;
    const Vector4& p = *member.GetPosition();
    // The mask keeps the class within 0 to 3, the range used to index the link states below.
    const std::uint32_t cls = static_cast<std::uint32_t>(member.GetMoveClass()) & 3u;
    if (GetStageAreaGrids() != nullptr) {
        // Both points are reduced to cells of 250, so x = 760 lies in cell 3; u and v are the
        // distances in cells.
        const std::int64_t u = std::llabs(static_cast<std::int64_t>(std::trunc(p.x)) / 250 -
                                          static_cast<std::int64_t>(std::trunc(candidate.x)) / 250);
        const std::int64_t v = std::llabs(static_cast<std::int64_t>(std::trunc(p.z)) / 250 -
                                          static_cast<std::int64_t>(std::trunc(candidate.z)) / 250);
        // The same cell or a neighbour, diagonal ones included, needs just a direct link between
        // the two; anything farther needs the whole line of cells to be walkable.
        const bool clear = (u + v <= 1 || (u == 1 && v == 1)) ? AreAreaCellsLinked(p, candidate) : IsCellLineWalkableAt(p, candidate);
        const std::int32_t g = GetAreaCellValue(candidate);
        const bool above = (cls == 1 || cls == 2) && static_cast<std::int32_t>(p.y) >= g;
        // Being above the ground replaces the clear way, but not the ground itself: a point
        // without ground is refused in either case.
        if (!(clear || above) || g >= StageAreaGrids::kNoGround) return false;
        const IBattleServices& services = GetBattleServices();
        // Class 3 may not enter an area of kind 12 from outside, though it may move about within
        // one.
        if (cls == 3 && !services.IsAreaKind12(p) && services.IsAreaKind12(candidate)) return false;
    }
    const std::uint32_t a = battle->GetAreaIndexAt(p, true);
    const std::uint32_t b = battle->GetAreaIndexAt(candidate, true);
    if (a >= 160 || b >= 160) return false;
    const S_BATTLE_AREA* from = battle->GetArea(a);
    const S_BATTLE_AREA* to = battle->GetArea(b);
    if (from == nullptr || to == nullptr) return false;
    if (a != b) {
        bool open = false;
        // The first link to the target area decides. An area without such a link is closed, even
        // if it could be reached through a third one.
        for (const S_AREA_LINK& link : from->links) {
            if (link.neighbour != b) continue;
            open = link.stateB[cls] == 2 || link.stateB[cls] == 3;
            break;
        }
        if (!open) return false;
    }
    // Kind 0 is refused as a destination. From kinds 1 to 3 the way may not lead to a higher kind,
    // so 2 to 1 passes and 2 to 3 does not; from other kinds any destination but 0 will do.
    return to->kind != 0 && (from->kind < 1 || from->kind > 3 || to->kind <= from->kind);
}

Vector4 CAlgGroup::ComputeColumnSlot(std::uint32_t slot, bool relativeToLeader) const {
    std::uint32_t i = 0;
    Vector4 p;
    if (!Follower(slot, &i, &p)) return p;
    const CAlgArmy* reference = GetMemberMover(relativeToLeader ? 0 : i - 1);
    if (reference == nullptr || !reference->IsRunning()) return p;
    // Measured from the leader, the spacing counts once per place: in kind 0, place 3 stands 525
    // behind the leader, but 175 behind its predecessor.
    const float distance = Row().spacing * (relativeToLeader ? static_cast<float>(i) : 1.0f);
    Vector4 s = PointOnCircle(*reference->GetPosition(), Wrap(reference->GetDirection() + 3.1415927f), distance);
    if (!IsSlotAcceptable(*alg::ArmyAt(slot), s)) s = *reference->GetPosition();
    // A slot far off the way to the predecessor is not worth the detour.
    if (!relativeToLeader &&
        alg::AbsAngleDifference(alg::GetYawTo(p, s), alg::GetYawTo(p, *reference->GetPosition())) > 0.7853982f)
        return p;
    return s;
}

Vector4 CAlgGroup::ComputeWingSlot(std::uint32_t slot) const {
    std::uint32_t i = 0;
    Vector4 p;
    if (!Follower(slot, &i, &p)) return p;
    const CAlgArmy* leader = GetLeaderMover();
    if (leader == nullptr || !leader->IsRunning()) return p;
    // Odd places go to 270 degrees from the leader's heading, even ones to 90.
    const float side = i % 2 == 1 ? 4.712389f : 1.5707964f;
    // Places 1 and 2 form row 1, places 3 and 4 row 2, and the distance to the side grows with the
    // row.
    const float row = static_cast<float>((i - 1) / 2 + 1);
    Vector4 s = PointOnCircle(*leader->GetPosition(), Wrap(leader->GetDirection() + side), row * Row().spacing);
    s = PointOnCircle(s, leader->GetDirection(), Row().forwardOffset);
    return IsSlotAcceptable(*alg::ArmyAt(slot), s) ? s : *leader->GetPosition();
}

// Even places count back from the last step, odd ones forward, so the ring fills from
// both sides of the place behind the leader.
Vector4 CAlgGroup::ComputeRingSlot(std::uint32_t slot) const {
    std::uint32_t i = 0;
    Vector4 p;
    if (!Follower(slot, &i, &p)) return p;
    const CAlgArmy* leader = GetLeaderMover();
    if (leader == nullptr || !leader->IsRunning()) return p;
    const std::uint32_t count = GetMemberCount();
    // The centre lies one spacing behind the leader and the ring has the same radius, so the
    // leader itself stands on the ring, at step 0.
    const Vector4 centre = PointOnCircle(*leader->GetPosition(), Wrap(leader->GetDirection() + 3.1415927f), Row().spacing);
    // With 5 members, places 1 to 4 take steps 1, 4, 2 and 3, which are 72, 288, 144 and 216
    // degrees. No two places share a step, and step 0 stays with the leader.
    const std::uint32_t k = i % 2 == 0 ? count - i / 2 : (i + 1) / 2;
    const float angle = Wrap(leader->GetDirection() + (360.0f / static_cast<float>(count) * static_cast<float>(k)) * 0.017453292f);
    Vector4 s = PointOnCircle(centre, angle, Row().spacing);
    s = PointOnCircle(s, leader->GetDirection(), Row().forwardOffset);
    return IsSlotAcceptable(*alg::ArmyAt(slot), s) ? s : *leader->GetPosition();
}

Vector4 CAlgGroup::GetSlotPosition(std::uint32_t slot, bool relativeToLeader) const {
    // The choice between leader and predecessor matters to the column alone; wing and ring are
    // measured from the leader in any case.
    if (m_formation == 1) return ComputeWingSlot(slot);
    if (m_formation == 2 || m_formation == 4) return ComputeRingSlot(slot);
    return ComputeColumnSlot(slot, relativeToLeader);
}

bool CAlgGroup::IsOutOfSlot(std::uint32_t slot) const {
    std::uint32_t i = 0;
    Vector4 p;
    if (!Follower(slot, &i, &p)) return false;
    return alg::HorizontalDistance(p, GetSlotPosition(slot, false)) > GetSlotRadius();
}

bool CAlgGroup::IsFarFromPredecessor(std::uint32_t slot) const {
    std::uint32_t i = 0;
    Vector4 p;
    if (!Follower(slot, &i, &p)) return false;
    const CAlgArmy* before = GetMemberMover(i - 1);
    // A missing predecessor gives no reason to catch up here, while IsFarFromLeader and
    // ShouldFollow answer true when the army they measure from is gone.
    if (before == nullptr || !before->IsRunning()) return false;
    return alg::HorizontalDistance(p, *before->GetPosition()) > GetSlotRadius();
}

bool CAlgGroup::IsFarFromLeader(std::uint32_t slot) const {
    std::uint32_t i = 0;
    Vector4 p;
    if (!Follower(slot, &i, &p)) return false;
    const CAlgArmy* leader = GetLeaderMover();
    if (leader == nullptr || !leader->IsRunning()) return true;
    return alg::HorizontalDistance(p, *leader->GetPosition()) > GetSlotRadius();
}

// Works with two distances: beyond the outer one the member follows, within the inner one it
// stays, and between them the cost of the route decides. Two armies close together but parted by a
// long way round can thus still need to catch up.
bool CAlgGroup::ShouldFollow(std::uint32_t slot, bool leader) const {
    std::uint32_t i = 0;
    Vector4 p;
    if (!Follower(slot, &i, &p)) return false;
    const CAlgArmy* reference = GetMemberMover(leader ? 0 : i - 1);
    if (reference == nullptr || !reference->IsRunning()) return true;
    const float dx = reference->GetPosition()->x - p.x, dz = reference->GetPosition()->z - p.z;
    const float d2 = dx * dx + dz * dz;
    const float outer = static_cast<float>(AlgParam(36)), inner = static_cast<float>(AlgParam(35));
    if (d2 > outer * outer) return true;
    if (d2 <= inner * inner) return false;
    const CBattle* battle = CBattle::GetInstance();
    // Cannot be null here, as Follower has already found the army of this slot.
    const CAlgArmy* member = alg::ArmyAt(slot);
    const S_BATTLE_AREA* from = battle != nullptr ? battle->GetArea(member->GetAreaIndex()) : nullptr;
    // Without a known area no route can be costed, so the member follows.
    if (from == nullptr) return true;
    const std::uint32_t cls = static_cast<std::uint32_t>(member->GetMoveClass()) & 3u;
    return static_cast<std::int32_t>(GetAreaRouteCost(*from, cls, reference->GetAreaIndex(), false)) > AlgParam(95);
}
