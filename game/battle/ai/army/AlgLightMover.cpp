/*
 * Keeps the position, goal, facing and flag state that a light mover carries between steps.
 * ResetLightMover puts down the rest values, and TakeFrom then copies in the unit's place.
 * SyncKept works on that copy: it settles the ground, judges stalling against the previous step
 * and decides which facing request to pass on. The command setters write the goal, while
 * IsWithinReach measures from the copied position, so it is only as fresh as the last TakeFrom or
 * snap.
 */
#include "game/battle/ai/army/AlgLightMover.h"

#include "game/battle/Battle.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/navigation/AreaRouting.h"

#include <cmath>

void CAlgLightMover::GetPathCell(std::uint32_t* column, std::uint32_t* row) const {
    if (column != nullptr) *column = m_pathCell[0];
    if (row != nullptr) *row = m_pathCell[1];
}

// Height and horizontal distance are limited separately, so the reach is a cylinder. With radius
// 500, a goal 400 away and 450 up passes, although the straight distance is about 602.
bool CAlgLightMover::IsWithinReach(const Vector4& goal, std::uint32_t goalArea, float radius, bool sameAreaOnly) const {
    if (sameAreaOnly) {
        if (m_areaIndex != goalArea) return false;
    } else {
        // 160 is the index of a mover without an area, so it is refused before the area lookup.
        if (m_areaIndex >= 160 || goalArea >= 160) return false;
        if (m_areaIndex != goalArea) {
            const CBattle* battle = CBattle::GetInstance();
            const S_BATTLE_AREA* record = battle != nullptr ? battle->GetArea(m_areaIndex) : nullptr;
            bool open = false;
            // Only a direct link counts, and both of its states must be 2 or 3. A null record
            // leaves open false.
            for (std::uint32_t l = 0; record != nullptr && l < 8 && !open; ++l) {
                const S_AREA_LINK& link = record->links[l];
                open = link.neighbour == goalArea && (link.stateA[0] == 2 || link.stateA[0] == 3) &&
                       (link.stateB[0] == 2 || link.stateB[0] == 3);
            }
            if (!open) return false;
        }
    }
    return alg::HorizontalDistance(m_position, goal) <= radius && std::fabs(goal.y - m_position.y) <= radius;
}

// Drops the old target and puts the goal on the mover itself, so callers must fill in a new goal
// afterwards.
void CAlgLightMover::SetCommand(std::uint32_t command) {
    m_command = command;
    m_targetSlot = kNoSlot;
    m_goalDirection = 0.0f;
    m_goalPosition = m_position;
    m_goalArea = m_areaIndex;
}

void CAlgLightMover::SetCommandWithPosition(std::uint32_t command, std::uint32_t area, const Vector4& position, float direction) {
    m_command = command;
    m_targetSlot = kNoSlot;
    m_goalPosition = position;
    m_goalArea = area;
    m_goalDirection = CAlgArmy::WrapAngle(direction);
}

void CAlgLightMover::ResetLightMover() {
    m_position = m_homePosition = m_prevPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    m_command = 0;
    m_facing = m_goalDirection = 0.0f;
    m_targetSlot = kNoSlot;
    m_areaIndex = m_goalArea = 160;
    m_flags = 0;
    m_pathCell[0] = m_pathCell[1] = 0;
    m_moveSpeed = 0;
    m_inputBits = m_lastInputBits = 0;
    // A full turn lies outside the -pi to pi range tested in SyncKept, so it reads as no request.
    m_targetFacing = m_requestedFacing = kNoAngle;
    m_facingForced = 0;
    m_algoData = nullptr;
    m_thinkTimer = 0.0f;
    m_goalPosition = m_position;
}

void CAlgLightMover::TakeFrom(const Vector4& position, float facing, bool withRecord, std::int32_t moveStat,
                              const CAlgoFixData* record) {
    const CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return;
    m_areaIndex = battle->GetAreaIndexAt(position, true);
    m_position = position;
    m_facing = facing;
    // A plain refresh ends here and keeps the home position, speed and record from binding.
    if (!withRecord) return;
    m_homePosition = m_position;
    // Keeps the low 16 bits as a signed value: 70000 becomes 4464.
    m_moveSpeed = static_cast<std::int16_t>(moveStat & 0xFFFF);
    m_algoData = record;
}

void CAlgLightMover::SyncKept() {
    alg::SnapToStandableGround(&m_position, &m_areaIndex);
    // Facing reached and hardly moved: stalled.
    m_flags &= ~2u;
    // This is the request left by the previous call, so it must be tested before it is cleared
    // below. The distance limit grows with speed, and at speed 0 the stall bit stays off.
    if (m_requestedFacing >= -3.1415927f && m_requestedFacing <= 3.1415927f &&
        alg::AbsAngleDifference(m_targetFacing, m_requestedFacing) < alg::Word10(50) * 0.017453292f &&
        alg::HorizontalDistance(m_prevPosition, m_position) < alg::Word100(189) * (static_cast<float>(m_moveSpeed) * 0.1f))
        m_flags |= 2u;
    m_prevPosition = m_position;
    m_requestedFacing = kNoAngle;
    if (m_inputBits != 0) {
        constexpr std::uint64_t kHeightBits = (1ull << 13) | (1ull << 14) | (1ull << 44) | (1ull << 45);
        // Bit 13 alone leaves the last input as it was; bits 0 and 13 together are stored whole.
        if ((m_inputBits & ~kHeightBits) != 0) m_lastInputBits = m_inputBits;
        return;
    }
    if (alg::AbsAngleDifference(m_targetFacing, m_facing) < 1.0471976f) m_requestedFacing = m_targetFacing;
}
