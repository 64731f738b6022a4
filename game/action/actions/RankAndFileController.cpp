/*
 * Drives the instanced units from their input. AdvanceTime stores the step that the clock and
 * walking code multiply by, so it has to run before them. In the fuller class, Update picks a
 * node, UpdatePositionPre turns the yaw, UpdatePositionPost adds walking and height changes to the
 * move target, and ApplyPosition adds the stage's correction to both target and position. The
 * lighter class has no node choice and moves the position directly. Both share the helpers for
 * turning, the capped clock and finding the node set.
 */
#include "game/action/actions/RankAndFileController.h"

#include "game/action/ActorAngles.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/FieldActionSteps.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeRecords.h"
#include "game/action/actions/PositionRoutines.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/MotionCartridge.h"
#include "game/action/model/RscLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr std::uint64_t RankBit(std::uint32_t n) { return std::uint64_t{1} << n; }
constexpr std::uint32_t kRankPackLimit = 3072;

// The yaw turned towards the input's move angle by at most the rate; false without a
// move angle, else the turn taken.
bool TurnTowardsMoveAngle(const CVeskModuleInputBase* input, CVeskModulePositionBase* position, float rate,
                          float* turn) {
    if (input == nullptr || !input->HasMoveAngle()) return false;
    // Wrapping the difference makes the unit turn the shorter way. From yaw 3.0 to move angle -3.0
    // the difference is -6.0, which wraps to about 0.283; with a rate of 0.1 the turn is 0.1. The
    // rate must not be negative, as std::clamp needs its lower bound at or below the upper.
    const float d = std::clamp(WrapAngle(input->GetMoveAngle() - position->m_rotation.y), -rate, rate);
    AddYawAngle(position, d);
    *turn = d;
    return true;
}

// The node set of the unit key's motion pack; false past the packs.
bool FindRankNodeSet(const CVeskModuleStatusBase* status, const CVeskMotionCartridgeData** set) {
    // The cast is unchecked, so the status must really be a CVeskModuleStatusUnitCommon.
    const std::uint32_t pack = GetMotionPackIndex(static_cast<const CVeskModuleStatusUnitCommon*>(status)->m_unitKey);
    if (pack >= kRankPackLimit) return false;
    *set = GetMotionCartridgeList().Find(static_cast<std::int32_t>(pack));
    return true;
}

void EnterUnitActorListWhenLocked(CVeskModuleStatusBase* status) {
    CVeskActionSystem* system = GetActionSystem();
    // State bit 10 is the one the fuller class's Update sets for units that pass IsUnitAttrBit3.
    if (system != nullptr && status->TestState(RankBit(10))) system->m_actors.AddToUnitActorList(status->GetActor());
}

// A sum at or past the cap returns the cap itself, so the clock stops there and does not wrap.
float CappedSecondClock(float clock, float step) {
    const float next = clock + step;
    return next >= kAccumulatedTimeCap ? kAccumulatedTimeCap : next;
}
} // namespace

bool CVeskModuleActionMotNodeUnMoved::HeaderBit(std::uint32_t bit) const {
    const CVeskMotionEntry* node = GetCurrentNode();
    // A missing node or node record reads as a clear bit, so the branches that depend on header
    // bits are skipped and the unit counts as not self-moving.
    return node != nullptr && node->nodeRecord != nullptr && CVeskNodeHeader(node->nodeRecord).Bit(bit);
}

void CVeskModuleActionMotNodeUnMoved::AdvanceTime(float step) {
    // The old step has to be saved before the next line overwrites it.
    m_previousStep = m_actionStep;
    m_actionStep = step;
}

std::int32_t CVeskModuleActionMotNodeUnMoved::ChooseIdleNode() const {
    // The move angle is tested first, so a unit with both a move angle and button bit 16 gets node
    // 14. A null input gives node 0.
    if (m_input != nullptr && m_input->HasMoveAngle()) return 14;
    if (m_input != nullptr && (m_input->GetButtons() & RankBit(16)) != 0) return 2;
    return 0;
}

void CVeskModuleActionMotNodeUnMoved::Update(std::int32_t /*frame*/) {
    const std::int32_t unit = m_status->GetId();
    if (IsUnitAttrBit3(unit)) {
        MarkUnitEntryA(m_status->GetActor());
        GetActionWorld().UpdateIdleUnitEntry(static_cast<std::uint32_t>(unit));
        m_status->SetState(RankBit(10));
    }
    const std::int32_t id = ChooseIdleNode();
    const CVeskMotionEntry* node = FindNode(id);
    const fzgl::CMotionData2* playing = nullptr;
    // Compares the motion being played with the chosen node's motion, so a node is started on a
    // change and not again on each update. If the node, the model or the playing motion is not
    // available, nothing is started.
    if (node != nullptr && m_model != nullptr && m_model->GetObjectMotion(0, &playing) &&
        GetNodeMotion(node) != playing) {
        // The qualified name calls the base version directly, without virtual dispatch.
        CVeskModuleActionMotNode::StartNode(id);
        m_status->SetState(RankBit(19));
    }
}

void CVeskModuleActionMotNodeUnMoved::BeginFrame() { ServeShowHideMarks(m_status); }

void CVeskModuleActionMotNodeUnMoved::UpdateEarlyC() { EnterUnitActorListWhenLocked(m_status); }

void CVeskModuleActionMotNodeUnMoved::UpdateFromMotion(CVeskModuleMotionBase* /*motion*/) {
    m_secondClock = CappedSecondClock(m_secondClock, m_actionStep);
}

void CVeskModuleActionMotNodeUnMoved::UpdatePositionPre(CVeskModulePositionBase* position) {
    // The position module takes the turn on its pending move too (its wall step).
    float turn = 0.0f;
    // The pending target is rotated by the same angle as the yaw, so a move already gathered keeps
    // its direction relative to the unit. The clamped turn is used, not the full difference.
    if (TurnTowardsMoveAngle(m_input, position, GetNodeTurnRate(), &turn)) position->RotateMoveTarget(turn);
}

void CVeskModuleActionMotNodeUnMoved::UpdatePositionPost(CVeskModulePositionBase* position) {
    const float yaw = position->m_rotation.y;
    if (m_input != nullptr && m_input->HasMoveAngle()) {
        float speed = m_status->GetSizeRate() * m_status->GetMoveStat();
        // Slope scaling applies to nodes that do not move on their own; the self-moving ones keep
        // the plain speed.
        if (!IsSelfMovingNode())
            speed = ScaleByViewAngles(speed, yaw, position->GetSlopeAngle(), position->GetSlopeDirection());
        speed *= m_actionStep;
        // Yaw 0 moves along +z and yaw pi/2 along +x.
        position->AddMoveTarget({std::sin(yaw) * speed, 0.0f, std::cos(yaw) * speed, 0.0f});
    }
    const std::uint64_t buttons = m_input != nullptr ? m_input->GetButtons() : 0;
    if (HeaderBit(38)) {
        const float rise = FieldCommonWord(18);
        // Button bit 44 wins when both are held: it gives +rise, bit 45 alone gives -rise, and
        // neither gives 0.
        const float v = (buttons & RankBit(44)) != 0 ? rise : ((buttons & RankBit(45)) != 0 ? -rise : 0.0f);
        position->AddMoveTarget({0.0f, v, 0.0f, 0.0f});
    }
    if (HeaderBit(10)) {
        const float target = GetActionWorld().GetUnitTypeHeightOfUnit(static_cast<std::uint32_t>(m_status->GetId()));
        // Height is measured above the ground, not from zero, so the unit follows the terrain at
        // its type's height.
        const float current = position->GetPosition().y - position->GetGroundHeight();
        const float limit = (m_status->GetShapeHeight() >= FieldCommonWord(24) ? FieldCommonWord(26)
                                                                              : FieldCommonWord(25)) * m_actionStep;
        // Closes the gap by at most the limit. With a target of 300 and a limit of 8, a current
        // height of 250 adds 8, while 297 adds 3 and lands exactly on the target.
        const float change = std::clamp(target - current, -limit, limit);
        position->AddMoveTarget({0.0f, change, 0.0f, 0.0f});
    }
}

void CVeskModuleActionMotNodeUnMoved::ApplyPosition(CVeskModulePositionBase* position, bool /*frozen*/) {
    const Vector4 at = position->GetPosition();
    const Vector4 before = position->GetPreviousPosition();
    // The displacement since the stored pre-collision position, which the stage needs along with
    // the end point.
    const Vector4 moved = {at.x - before.x, at.y - before.y, at.z - before.z, at.w - before.w};
    Vector4 resolved = {0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 other = resolved;
    if (GetActionStage().ResolveStageObjects(&resolved, &other, at, moved,
                                             static_cast<std::int32_t>(position->GetGroundMaterialId()))) {
        position->m_resolvedMove = resolved;
        // The correction goes to both the target and the position; applied to one alone, the two
        // would drift apart by that amount.
        position->AddMoveTarget(resolved);
        position->AddPosition(resolved);
        return;
    }
    // Clears the last correction, so a frame without contact does not leave an old one to be read.
    position->m_resolvedMove = {0.0f, 0.0f, 0.0f, 0.0f};
}

void CVeskModuleActionMotNodeUnMoved::ApplyMotion(CVeskModuleMotionBase* motion, bool frozen) {
    if (frozen || motion == nullptr) return;
    // Uses the shared accumulated time rather than m_secondClock; a clock per actor would break
    // the common step of units on the same node.
    motion->SetMotion(SelectParameterBlock(GetCurrentNode()), GetAccumulatedTime(), true);
    motion->SetFlagBit(motionflag::kRootInPlace, true);
}

void CVeskModuleActionMotNodeUnMoved::PrepareDraw(CVeskModulePositionBase* position) {
    PlaceOnGroundUnderCeiling(position, m_status->GetShapeRadius());
    // Self-moving nodes are left out, because snapping would undo the height that
    // UpdatePositionPost gives them.
    if (!IsSelfMovingNode()) position->SnapToGroundHeight();
}

void CVeskModuleActionMotNodeUnMoved::UpdateModel(CVeskModuleModelBase* model) {
    float size = 1.0f;
    // The kind test guards the cast to the unit status; kinds above 23 keep scale 1.
    if (m_status->GetKind() <= 23) {
        const CUnitKey& key = static_cast<const CVeskModuleStatusUnitCommon*>(m_status)->m_unitKey;
        size = BodyModelScaleOf(GetActionWorld().GetCostumeValue(key));
    }
    model->SetScale(size);
}

void CVeskModuleActionMotNodeUnMoved::UpdateCollision(CVeskModuleCollisionBase* collision) {
    std::uint64_t group = 0;
    FillCollisionFlags(&group);
    group |= 0x100u;
    if (TestUnitArmyFlags(m_status->GetId(), RankBit(35))) group |= 1u;
    // The comparison must come before the mask is stored, or a change would never be seen and the
    // flag never raised.
    if (group != collision->m_groupMask) collision->m_flags |= 0x80u;
    collision->m_groupMask = group;
}

// The caller's buffer must hold at least 32 bytes.
void CVeskModuleActionMotNodeUnMoved::Reserved56(std::uint8_t* out) { std::memset(out, 0, 32); }

void CVeskModuleActionMotNodeUnMoved::BindNodeSet() {
    const CVeskMotionCartridgeData* set = nullptr;
    // A pack index of 3072 or more leaves the present node set in place and skips OnSpawned.
    // Otherwise the set is installed before OnSpawned runs.
    if (!FindRankNodeSet(m_status, &set)) return;
    SetNodeSet(set);
    OnSpawned();
}

void CVeskModuleActionMotNodeUnMoved::RequestReaction(std::int32_t kind, float angle, float value,
                                                      std::int32_t attacker, const SAttackRecordView* attackRecord) {
    // The base handles the reaction first; bit 36 is then set on the unit's army as well, whatever
    // the kind.
    CVeskModuleActionMotNode::RequestReaction(kind, angle, value, attacker, attackRecord);
    GetActionWorld().SetArmyFlags(GetArmySlotOfUnit(m_status->GetId()), RankBit(36));
}

// --- the lighter relative that only turns and walks ---

void CVeskModuleActionMotNodeOnlyMove::AdvanceTime(float step) {
    m_previousStep = m_actionStep;
    m_actionStep = step;
}

void CVeskModuleActionMotNodeOnlyMove::BeginFrame() { ServeShowHideMarks(m_status); }

void CVeskModuleActionMotNodeOnlyMove::UpdateEarlyC() { EnterUnitActorListWhenLocked(m_status); }

void CVeskModuleActionMotNodeOnlyMove::UpdateFromMotion(CVeskModuleMotionBase* /*motion*/) {
    m_secondClock = CappedSecondClock(m_secondClock, m_actionStep);
}

void CVeskModuleActionMotNodeOnlyMove::UpdatePositionPre(CVeskModulePositionBase* position) {
    float turn = 0.0f;
    // The result and the turn are ignored, since this class has no pending target to rotate. Timed
    // turns run afterwards even without a move angle.
    TurnTowardsMoveAngle(m_input, position, GetNodeTurnRate(), &turn);
    position->UpdateTimedTurns(m_actionStep, false);
}

void CVeskModuleActionMotNodeOnlyMove::UpdatePositionPost(CVeskModulePositionBase* position) {
    if (m_input != nullptr && m_input->HasMoveAngle()) {
        const float yaw = position->m_rotation.y;
        const float d = m_status->GetSizeRate() * m_status->GetMoveStat() * m_actionStep;
        // Moves the position itself, with no slope scaling and no move target. Timed moves are
        // then added on top, with or without input.
        position->AddPosition({std::sin(yaw) * d, 0.0f, std::cos(yaw) * d, 0.0f});
    }
    position->UpdateTimedMoves(m_actionStep, false);
}

void CVeskModuleActionMotNodeOnlyMove::UpdateCollision(CVeskModuleCollisionBase* collision) {
    collision->m_groupMask = m_status->GetArmyObject();
}

bool CVeskModuleActionMotNodeOnlyMove::QueryNodeAttribute(std::int32_t code) const {
    // A null input counts as standing, so code 4 is then true and code 5 false.
    const bool moving = m_input != nullptr && m_input->HasMoveAngle();
    if (code == 4) return !moving;
    if (code == 5) return moving;
    return false;
}

void CVeskModuleActionMotNodeOnlyMove::Reserved56(std::uint8_t* out) { std::memset(out, 0, 32); }

void CVeskModuleActionMotNodeOnlyMove::BindNodeSet() {
    const CVeskMotionCartridgeData* set = nullptr;
    if (!FindRankNodeSet(m_status, &set)) return;
    SetNodeSet(set);
    OnSpawned();
}
