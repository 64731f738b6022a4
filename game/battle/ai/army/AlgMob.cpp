#include "game/battle/ai/army/AlgMob.h"

#include "game/battle/AiUnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/CrowdUnits.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/UnitTypes.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/ai/manager/AlgRouteStep.h"
#include "game/battle/ai/navigation/AreaRouting.h"

#include <cmath>

std::int32_t CAlgMob::GetHeightLevel() const { return static_cast<std::int32_t>(m_position.y); }

void CAlgMob::GetPathCell(std::uint32_t* column, std::uint32_t* row) const {
    if (column != nullptr) *column = m_pathCell[0];
    if (row != nullptr) *row = m_pathCell[1];
}

bool CAlgMob::IsWithinReach(const Vector4& goal, std::uint32_t goalArea, float radius, bool sameAreaOnly) const {
    return alg::IsSimpleMoverWithinReach(m_position, m_areaIndex, goal, goalArea, radius, sameAreaOnly);
}

namespace alg {

bool IsSimpleMoverWithinReach(const Vector4& position, std::uint32_t area, const Vector4& goal, std::uint32_t goalArea,
                              float radius, bool sameAreaOnly) {
    if (sameAreaOnly) {
        if (area != goalArea) return false;
    } else {
        if (area >= 160 || goalArea >= 160) return false;
        if (area != goalArea) {
            const CBattle* battle = CBattle::GetInstance();
            const S_BATTLE_AREA* record = battle != nullptr ? battle->GetArea(area) : nullptr;
            bool open = false;
            for (std::uint32_t l = 0; record != nullptr && l < 8 && !open; ++l) {
                const S_AREA_LINK& link = record->links[l];
                open = link.neighbour == goalArea && (link.stateA[0] == 2 || link.stateA[0] == 3) &&
                       (link.stateB[0] == 2 || link.stateB[0] == 3);
            }
            if (!open) return false;
        }
    }
    return HorizontalDistance(position, goal) <= radius && std::fabs(goal.y - position.y) <= radius;
}

void SyncSimpleMover(const SSimpleMoverState& m) {
    CBattle* battle = CBattle::GetInstance();
    if (battle != nullptr && !IsAreaRoutable(battle->GetFieldTables().areas, *m.area)) {
        Vector4 ground;
        if (FindNearbyGroundPosition(*m.position, &ground) || FindNearestAreaCentre(*m.position, &ground)) {
            *m.position = ground;
            m.position->w = 1.0f;
            *m.area = battle->GetAreaIndexAt(*m.position, true);
        }
    }
    // Facing reached and hardly moved: stalled.
    *m.flags &= ~2u;
    if (*m.requestedFacing >= -3.1415927f && *m.requestedFacing <= 3.1415927f &&
        AbsAngleDifference(m.targetFacing, *m.requestedFacing) < Word10(50) * 0.017453292f &&
        HorizontalDistance(*m.prevPosition, *m.position) < Word100(189) * (static_cast<float>(m.moveSpeed) * 0.1f))
        *m.flags |= 2u;
    *m.prevPosition = *m.position;
    *m.requestedFacing = CAlgMob::kNoAngle;
    if (m.inputBits != 0) {
        constexpr std::uint64_t kHeightBits = (1ull << 13) | (1ull << 14) | (1ull << 44) | (1ull << 45);
        if ((m.inputBits & ~kHeightBits) != 0) *m.lastInputBits = m.inputBits;
        return;
    }
    if (AbsAngleDifference(m.targetFacing, m.facing) < 1.0471976f) *m.requestedFacing = m.targetFacing;
}

} // namespace alg

void CAlgMob::Init(std::uint32_t index) {
    m_position = m_homePosition = m_prevPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    m_command = 0;
    m_facing = 0.0f;
    m_goalDirection = 0.0f;
    m_mobIndex = index;
    m_targetSlot = kNoSlot;
    m_areaIndex = m_goalArea = 160;
    m_flags = 0;
    m_pathCell[0] = m_pathCell[1] = 0;
    m_moveSpeed = 0;
    m_inputBits = m_lastInputBits = 0;
    m_targetFacing = m_requestedFacing = kNoAngle;
    m_facingForced = 0;
    m_algoData = nullptr;
    m_thinkTimer = 0.0f;
    m_goalPosition = m_position;
}

CMob* CAlgMob::Crowd() const {
    CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetMob(m_mobIndex) : nullptr;
}

// Bits 2 and 3 of a crowd's flags take it out of the AI's hands.
bool CAlgMob::IsCrowdUsable() const {
    const CMob* mob = Crowd();
    return mob != nullptr && mob->IsActive() && (mob->GetFlags() & (4u | 8u)) == 0;
}

void CAlgMob::Refresh() {
    const CMob* mob = Crowd();
    const CBattle* battle = CBattle::GetInstance();
    if (!IsCrowdUsable() || battle == nullptr) return;
    m_areaIndex = battle->GetAreaIndexAt(mob->GetPosition(), true);
    m_position = mob->GetPosition();
    m_facing = mob->GetDirection();
}

void CAlgMob::Bind(std::uint32_t index) {
    Init(index);
    if (!IsCrowdUsable()) return;
    const CMob* mob = Crowd();
    m_flags |= 1u;
    Refresh();
    m_homePosition = m_position;
    m_moveSpeed = static_cast<std::int16_t>(mob->GetMoveStat() & 0xFFFF);
    const auto* type = dynamic_cast<const CBattleUnitType*>(mob->GetUnitType());
    m_algoData = type != nullptr ? type->GetAlgoFixData() : nullptr;
}

void CAlgMob::SetCommand(std::uint32_t command) {
    m_command = command;
    m_targetSlot = kNoSlot;
    m_goalDirection = 0.0f;
    m_goalPosition = m_position;
    m_goalArea = m_areaIndex;
}

void CAlgMob::SetCommandWithTarget(std::uint32_t command, std::uint32_t slot) {
    const CAlgArmy* army = alg::ArmyAt(slot);
    if (army == nullptr || !army->IsRunning() || army->GetAreaIndex() >= 160) return;
    SetCommand(command);
    m_targetSlot = slot;
    m_goalArea = army->GetAreaIndex();
    m_goalPosition = *army->GetPosition();
}

void CAlgMob::SetCommandWithPosition(std::uint32_t command, std::uint32_t area, const Vector4& position, float direction) {
    m_command = command;
    m_targetSlot = kNoSlot;
    m_goalPosition = position;
    m_goalArea = area;
    m_goalDirection = CAlgArmy::WrapAngle(direction);
}

void CAlgMob::Update(float dt) {
    if (CMob* mob = Crowd()) mob->SetRequestedFacing(m_targetFacing);
    Sync();
    FollowTarget();
    CountDownThinkTimer(dt);
}

void CAlgMob::Sync() {
    CBattle* battle = CBattle::GetInstance();
    if (!IsCrowdUsable() || battle == nullptr) {
        m_flags &= ~1u;
        return;
    }
    m_flags |= 1u;
    Refresh();
    alg::SyncSimpleMover({&m_position, &m_prevPosition, &m_areaIndex, &m_flags, m_facing, m_targetFacing, &m_requestedFacing,
                          m_moveSpeed, m_inputBits, &m_lastInputBits});
}

void CAlgMob::FollowTarget() {
    const std::uint32_t c = m_command;
    if (!(c == 1 || c == 2 || c == 4 || c == 5 || c == 6 || c == 8)) return;
    const CArmy* unit = alg::UnitAt(m_targetSlot);
    if (unit != nullptr && unit->IsActive() && unit->IsOnSide() && (unit->GetFlags() & CArmy::kBlockingMask) == 0) {
        m_goalPosition = unit->GetPosition();
        m_goalArea = unit->GetAreaIndex();
        return;
    }
    SetCommand(0);
}

// Up to six units of each side but side 1 are weighed by the area distance to them;
// the cheapest is chased.
void CAlgMob::Think() {
    if (!IsActive() || m_thinkTimer > 0.0f) return;
    m_thinkTimer = alg::Word10(112);
    CBattle* battle = CBattle::GetInstance();
    CAlgManager* ai = GetAlgManager();
    if (battle == nullptr || ai == nullptr) return;
    if (m_command == 0) {
        const S_BATTLE_AREA* here = battle->GetArea(m_areaIndex);
        std::uint32_t best = kNoSlot, bestCost = 65536;
        for (std::uint32_t s = 0; s < CBattle::kSideCount; ++s) {
            const S_BATTLE_SIDE* side = battle->GetSide(s);
            if (side == nullptr || side->sideIndex == 1) continue;
            for (std::int32_t i = 0; i < 6; ++i) {
                const std::uint32_t slot = i < side->units.GetCount() ? side->units.Get(i) : kNoSlot;
                const CAlgArmy* army = ai->GetArmy(slot);
                if (!IsUnitAvailableForAI(slot) || army == nullptr || !army->IsRunning()) continue;
                const std::uint32_t cost = here != nullptr ? GetAreaRouteCost(*here, 0, army->GetAreaIndex(), false) : 65535u;
                if (cost < bestCost) {
                    best = slot;
                    bestCost = cost;
                }
            }
        }
        if (best < kNoSlot) SetCommandWithTarget(1, best);
        return;
    }
    if (Crowd() == nullptr) return;
    ai->m_moveContext = this;
    (void)MoveToGoal(*ai, m_goalPosition, m_goalArea, 500.0f, true, 0);
    ai->m_moveContext = nullptr;
}
