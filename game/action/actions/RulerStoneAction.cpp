/*
 * Ends the stone when its battle record calls for it, and otherwise turns it and derives its
 * height from the yaw, so the bobbing needs no timer of its own.
 */
#include "game/action/actions/RulerStoneAction.h"

#include "engine/math/MathScalar.h"
#include "game/action/ActorAngles.h"
#include "game/action/actions/FieldActionSteps.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/PositionRoutines.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusVariants.h"

#include <cmath>

namespace {
constexpr float kStoneDegree = 0.017453292f;
constexpr std::uint64_t kStoneGroups = 152; // groups 8, 16 and 128
} // namespace

void CVeskModuleActionRulerStone::UpdateFromMotion(CVeskModuleMotionBase* /*motion*/) {
    const std::int32_t index = static_cast<const CVeskModuleStatusRulerStone*>(m_status)->m_stoneValue;
    IActionWorld& world = GetActionWorld();
    std::int32_t active = 0;
    std::uint8_t spawned = 0;
    const bool inRange = index >= 0 && index < static_cast<std::int32_t>(kRecordCount);
    const bool record = inRange && world.GetRulerStoneRecord(static_cast<std::uint32_t>(index), &active, &spawned);
    // The stone stays while the record is active or its spawned flag is clear. It is removed when
    // active is 0 with spawned set, or when the index is outside 0 to 31 or the record cannot be
    // read; in those last cases there is no flag to clear.
    if (record && (active != 0 || spawned == 0)) return;
    RemoveOwnActor();
    if (record) world.ClearRulerStoneSpawned(static_cast<std::uint32_t>(index));
}

void CVeskModuleActionRulerStone::UpdatePositionPre(CVeskModulePositionBase* position) {
    AddYawAngle(position, m_actionStep * kStoneDegree);
}

void CVeskModuleActionRulerStone::UpdatePositionPost(CVeskModulePositionBase* position) {
    const float ground = position->GetGroundHeight();
    const float g = ground > 0.0f ? ground : 0.0f;
    Vector4 at = position->GetPosition();
    // Half the yaw's size runs from 0 to pi/2, so over ground at 50 the stone floats at 250 at yaw
    // 0 and near 270 at yaw pi. Ground below 0 counts as 0.
    at.y = ClampFieldHeight(g + 200.0f + 20.0f * SinApprox(std::fabs(position->m_rotation.y * 0.5f)));
    position->SetPosition(at);
}

void CVeskModuleActionRulerStone::PrepareDraw(CVeskModulePositionBase* position) {
    position->RequestHeightRefresh();
    PlaceOnGroundUnderCeiling(position, 100.0f);
}

void CVeskModuleActionRulerStone::UpdateCollision(CVeskModuleCollisionBase* collision) {
    if (collision->m_groupMask != kStoneGroups) collision->m_flags |= 0x80u;
    collision->m_groupMask = kStoneGroups;
}
