// How the motion-node controller turns and moves its actor: every step works on the
// active position module's facing, speeds and velocity contributions as the current
// node's header, the input and the common action parameters ask.
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeController.h"
#include "game/action/actions/MotionNodeRecords.h"
#include "game/action/ActorAngles.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/AttackShotFill.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "engine/math/MathScalar.h"

#include <algorithm>
#include <cmath>

namespace {

using motreq::Bit;

constexpr float kMoveDegToRad = 0.017453292f;
// Stands for "no look angle". It is compared exactly and written back to clear the angle, so both
// sides must use this same constant.
constexpr float kMoveNoAngle = 6.2831855f;
constexpr float kMoveSpeedEpsilon = 1.19e-5f;

// Common parameters are stored scaled up, so callers divide the result by 10, 100 or 10000 as the
// figure needs.
float MoveParam(std::uint32_t word) { return static_cast<float>(SpawnCommonWord(word)); }

// Raised to parameter 13 / 10, then lowered to parameter 12 / 10: the upper bound wins.
float MoveClampVertical(float v) { return std::min(std::max(v, MoveParam(13) / 10.0f), MoveParam(12) / 10.0f); }

// Wrapping the difference makes the turn go the short way round: from 3.0 toward -3.0 the
// difference is about 0.28, not -6, and an amount of 0.1 gives 3.1. The amount must not be
// negative, or the clamp bounds would cross.
float TurnToward(float yaw, float wanted, float amount) {
    const float d = std::clamp(WrapAngle(wanted - yaw), -amount, amount);
    return WrapAngle(yaw + d);
}

// x goes first, so yaw 0 points along +z, which matches the sine and cosine order used for
// movement and in GetForward.
float DirectionTo(const Vector4& from, const Vector4& to) { return Atan2Wrapped(to.x - from.x, to.z - from.z); }

bool MoveIsCategory(std::uint8_t c, std::initializer_list<std::uint8_t> set) {
    return std::find(set.begin(), set.end(), c) != set.end();
}

// Bit 20 overrules the rest: bit 19 alone stops turning, bits 19 and 20 together do not. If the
// flags cannot be read, turning goes on.
bool MoveEnvStopsTurning() {
    std::uint64_t flags = 0;
    if (!GetActionWorld().GetBattleEnvFlags(&flags)) return false;
    constexpr std::uint64_t kStops = Bit(19) | Bit(20) | Bit(22) | Bit(23) | Bit(35) | Bit(36) | Bit(37) | Bit(38) |
                                     Bit(40) | Bit(51) | Bit(52);
    return (flags & kStops) != 0 && (flags & Bit(20)) == 0;
}

} // namespace

// The radians the node may turn in this step. A negative length byte leaves turning open for the
// whole node; otherwise a start of 10 and a length of 5 allow it from frame 10 up to, not
// including, 15.
float CVeskModuleActionMotNodeCommon::GetNodeTurnRate() const {
    if (m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr) return 0.0f;
    const std::uint8_t* h = m_currentNode->nodeRecord;
    const std::uint16_t rate = motnode::ReadU16(h + 22);
    if (rate == 0) return 0.0f;
    const std::int8_t length = static_cast<std::int8_t>(h[21]);
    if (length >= 0) {
        const float start = static_cast<std::int8_t>(h[43]);
        const float frame = m_actionClock;
        if (frame < start || frame >= start + static_cast<float>(length)) return 0.0f;
    }
    // The rate is in tenths of a degree per frame: 50 at a step of 1 gives 5 degrees, about 0.087
    // radians.
    return static_cast<float>(rate) / 10.0f * kMoveDegToRad * m_actionStep;
}

// Without an active position module the yaw counts as 0 and the result is +z.
void CVeskModuleActionMotNode::GetForward(Vector4* out) const {
    const CVeskModulePositionBase* p = GetActivePositionModule();
    const float yaw = p != nullptr ? p->m_rotation.y : 0.0f;
    *out = {std::sin(yaw), 0.0f, std::cos(yaw), 0.0f};
}

// Changes yaw in place and leaves writing it back to UpdatePositionPre, which has already checked
// the node, its record and m_input that are used here without a test. Move mode 4 is settled first
// and never reaches the category lists.
bool CVeskModuleActionMotNode::TurnInputAndCategory(CVeskModulePositionBase* active, float& yaw) const {
    const CVeskNodeHeader header(m_currentNode->nodeRecord);
    const std::uint8_t c = header.Category();
    const std::int32_t kind = m_status != nullptr ? m_status->GetKind() : -1;
    const float wanted = m_input->GetMoveAngle();
    const std::int32_t owner = m_status != nullptr ? GetPairOwnerPlayer(m_status->GetId()) : -1;
    // The owner is tested before the cast, since -1 would turn into a huge unsigned player number.
    const bool inverted = (owner == 0 || owner == 1) &&
                          GetActionWorld().IsSteeringInverted(static_cast<std::uint32_t>(owner));
    if (header.MoveMode() == 4) {
        if (kind != 9 && kind != 10) return false;
        std::int16_t turnSpeed = 0;
        std::int8_t arc = 0;
        if (!GetActionWorld().GetMountTurnRecord(static_cast<std::uint32_t>(GetUnitId()), &turnSpeed, &arc)) return false;
        float amount = static_cast<float>(turnSpeed) / 10.0f * kMoveDegToRad * m_actionStep;
        // The magnitude is taken because a negative turn speed would put the lower clamp bound
        // above the upper one.
        float d = std::clamp(WrapAngle(wanted - yaw), -std::fabs(amount), std::fabs(amount));
        if (inverted) d = -d;
        yaw = WrapAngle(yaw + d);
        // The arc byte counts 5-degree units: 72 gives 360 and no limit, while 18 gives 90, which
        // is 45 degrees to either side of the starting yaw.
        const std::int32_t arcDegrees = static_cast<std::int32_t>(arc) * 5;
        if (arcDegrees != 360) {
            // A negative arc byte names the same arc: its magnitude bounds the turn.
            const float half = static_cast<float>(arcDegrees < 0 ? -arcDegrees : arcDegrees) / 2.0f * kMoveDegToRad;
            const float base = active->m_startRotation.y;
            // The limit is applied to the wrapped offset from the starting yaw, so an arc that
            // crosses the point where angles wrap still holds.
            yaw = WrapAngle(base + std::clamp(WrapAngle(yaw - base), -half, half));
        }
        return true;
    }
    // With header bit 5 set these categories keep their yaw, as none of them is in the later list.
    // UpdatePositionPost then moves the actor along the input angle instead of the facing.
    if (MoveIsCategory(c, {1, 13, 36, 39, 48, 49, 50}) && !header.Bit(5)) {
        // Kind 10 ignores a difference under 0.2618 radians, which is 15 degrees, and so does not
        // turn for small changes of input.
        if (kind == 10 && std::fabs(WrapAngle(wanted - yaw)) < 0.2617994f) return true;
        if ((c == 39 || c == 48) && static_cast<float>(static_cast<std::int32_t>(m_input->GetAnalogA())) < MoveParam(143))
            return true;
        const float amount = GetNodeTurnRate();
        float d = std::clamp(WrapAngle(wanted - yaw), -amount, amount);
        // The sign is flipped after the clamp, so inverted steering turns by the same amount the
        // other way.
        if ((kind == 10 && inverted) || (c == 39 && owner >= 0 && owner <= 1 && inverted)) d = -d;
        yaw = WrapAngle(yaw + d);
        return true;
    }
    if (MoveIsCategory(c, {3, 4, 6, 7, 17, 18, 20, 29, 43, 45})) yaw = TurnToward(yaw, wanted, GetNodeTurnRate());
    return true;
}

// Works on a local copy of the facing. Input or the holding target turns it first, then the look
// angle, then the leader, each starting from the yaw the one before left; the result is written
// back once.
void CVeskModuleActionMotNode::UpdatePositionPre(CVeskModulePositionBase* position) {
    CVeskModulePositionBase* active = GetActivePositionModule();
    if (active == nullptr || position == nullptr || m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr)
        return;
    // Returning here also skips the timed turns and the sway angles, which stay as they were.
    if (MoveEnvStopsTurning()) return;
    const CVeskNodeHeader header(m_currentNode->nodeRecord);
    float yaw = active->m_rotation.y;
    // Header bit 4 makes the node ignore the move angle, so it takes the same path as having no
    // input.
    if (m_input == nullptr || !m_input->HasMoveAngle() || header.Bit(4)) {
        const CVeskModuleStatusUnitCommon* unit = UnitStatus();
        if (IsHeldByTarget() && unit != nullptr) {
            const CVeskDataBase* target = unit->GetLinkedTargetActor();
            const float wanted = DirectionTo(active->m_position, const_cast<CVeskDataBase*>(target)->GetPositionModule()->m_position);
            // Turns a share of the remaining angle: with 4 left on the timer and a step of 1, a
            // quarter. Once the timer is no longer than the step, or has run out, the whole angle
            // is turned at once.
            const float share = m_timers[3] > 0.0f ? std::min(1.0f, m_actionStep / m_timers[3]) : 1.0f;
            yaw = WrapAngle(yaw + WrapAngle(wanted - yaw) * share);
        }
    } else {
        TurnInputAndCategory(active, yaw);
    }
    if (m_input != nullptr && m_input->GetLookAngle() != kMoveNoAngle) {
        // Only category 0 follows the look angle. In other categories it is cleared, so that an
        // old angle is not taken up when category 0 comes back.
        if (header.Category() != 0)
            m_input->SetLookAngle(kMoveNoAngle);
        else
            yaw = TurnToward(yaw, m_input->GetLookAngle(), GetNodeTurnRate());
    }
    if (m_status != nullptr && !m_status->TestState(Bit(0) | Bit(1)) && QueryNodeAttribute(32) &&
        m_status->GetActor() != nullptr) {
        const std::uint32_t army = GetAlgLeaderTargetArmy(m_status->GetActor());
        // Army numbers of 536 and above have no actor to look up and leave the yaw alone, as does
        // a leader that is not found.
        const std::int32_t leaderId = army < 536 ? GetActionWorld().GetArmyActorId(army) : -1;
        CVeskDataBase* leader = leaderId >= 0 ? GetActorById(leaderId) : nullptr;
        if (leader != nullptr)
            yaw = TurnToward(yaw, DirectionTo(active->m_position, leader->GetPositionModule()->m_position),
                             MoveParam(28) * kMoveDegToRad);
    }
    active->m_rotation.y = yaw;
    position->UpdateTimedTurns(m_actionStep, header.MoveMode() < 11);
    if (QueryNodeAttribute(11)) {
        for (std::uint32_t i = 0; i < 2; ++i)
            position->m_swayAngles[i] = WrapAngle(position->m_swayAngles[i] + m_swayRates[i] * m_actionStep);
    } else {
        // Set to zero so that the next sway starts from level and not from where the last one
        // stopped.
        position->m_swayAngles[0] = position->m_swayAngles[1] = 0.0f;
    }
}

// Settles speeds and direction without moving the actor; UpdatePositionPost turns them into
// displacement. The early returns also skip the root motion at the end.
void CVeskModuleActionMotNode::UpdatePositionMain(CVeskModulePositionBase* p) {
    if (p == nullptr || m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr) return;
    const CVeskNodeHeader header(m_currentNode->nodeRecord);
    if ((m_requestFlags & Bit(26)) != 0 || (m_stateFlags & (Bit(0) | Bit(1) | Bit(2))) != 0) {
        p->m_horizontalSpeed = 0.0f;
        // Goes through the clamp so that even a stop obeys the bounds of parameters 13 and 12; it
        // is 0 as long as they lie on either side of 0.
        p->m_verticalSpeed = MoveClampVertical(0.0f);
        return;
    }
    if ((m_requestFlags & Bit(56)) != 0 && (QueryNodeAttribute(8) || QueryNodeAttribute(11))) {
        // Only a downward speed is removed here: a rise and the horizontal speed carry on.
        p->m_verticalSpeed = MoveClampVertical(std::max(p->m_verticalSpeed, 0.0f));
        return;
    }
    if ((m_requestFlags & Bit(20)) != 0) p->m_verticalSpeed = MoveClampVertical(0.0f);
    const std::uint8_t c = header.Category();
    if (m_input != nullptr && m_input->HasMoveAngle() && header.Bit(7) && !header.Bit(27)) {
        float f = GetNodeMoveFactor();
        float e = MoveParam(3) / 10.0f;
        if (c == 7 || c == 20) {
            f = MoveParam(5) / 10000.0f;
            e = MoveParam(6) / 10.0f;
        }
        const float speed = p->m_horizontalSpeed;
        // Below the floor speed the push is exactly the gap: with a floor of 5 and a speed of 3, f
        // becomes 2, so pushing straight ahead reaches 5 at once.
        if (speed < e - 0.01f) f = e - speed;
        const float in = m_input->GetMoveAngle();
        // Adds the push to the present velocity as vectors. A speed of 3 along +z and a push of 4
        // along +x give a speed of 5 at about 0.93 radians. The cap on the next lines shortens the
        // speed but does not change the direction.
        const float x = std::sin(p->m_moveDirection) * speed + std::sin(in) * f;
        const float z = std::cos(p->m_moveDirection) * speed + std::cos(in) * f;
        p->m_horizontalSpeed = std::min(std::sqrt(x * x + z * z), GetNodeTurnFactor());
        p->m_moveDirection = Atan2Wrapped(x, z);
    }
    // Comes after the steering and overwrites its result, so in mode 7 the actor moves where it
    // faces, at a fixed speed.
    if (header.MoveMode() == 7) {
        p->m_moveDirection = GetActivePositionModule()->m_rotation.y;
        p->m_horizontalSpeed = MoveParam(7) / 10.0f;
    }
    // A landing keeps its speeds until the position modules give the slope frame; the
    // vertical speed is still held in its bounds.
    if ((m_requestFlags & Bit(8)) != 0) p->m_verticalSpeed = MoveClampVertical(p->m_verticalSpeed);
    // Stops horizontal motion and any rise, but lets a fall go on.
    if ((m_requestFlags & Bit(10)) != 0) {
        p->m_horizontalSpeed = 0.0f;
        if (p->m_verticalSpeed > 0.0f) p->m_verticalSpeed = MoveClampVertical(0.0f);
    }
    // Without offsets the root-motion fields are not written and keep their values.
    if (m_moveOffsets[0] == 0.0f && m_moveOffsets[1] == 0.0f) return;
    const CVeskModulePositionBase* active = GetActivePositionModule();
    p->m_rootMotion[0] = 0.0f;
    // The move factor scales the vertical offset alone, and only in nodes with header bit 7; the
    // forward offset is taken as it is.
    p->m_rootMotion[1] = (header.Bit(7) ? m_moveFactor : 1.0f) * m_moveOffsets[1] + active->m_verticalSpeed;
    p->m_rootMotion[2] = m_moveOffsets[0] + active->m_horizontalSpeed;
    p->m_rootMotion[3] = 100.0f;
    p->m_rootMotionVector = {0.0f, MoveParam(57), MoveParam(56), 1.0f};
}

// Gathers the frame's displacement as a sum of separate move targets, one for each source of
// motion, and deals with the ground last, when all of them are in.
void CVeskModuleActionMotNode::UpdatePositionPost(CVeskModulePositionBase* p) {
    CVeskModulePositionBase* active = GetActivePositionModule();
    if (p == nullptr || active == nullptr || m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr) return;
    const CVeskNodeHeader header(m_currentNode->nodeRecord);
    const float s = m_actionStep;
    const float yaw = active->m_rotation.y;
    // ApplyPosition measures the frame's displacement from this value, so it is saved before the
    // first move target is added.
    p->m_previousPosition = active->m_position;
    const bool touching = p->IsAtGroundFor(0, 0.0f, p->m_position.y);
    // Replaces bit 0 alone and keeps the other contact bits.
    p->m_contactFlags = static_cast<std::uint8_t>((p->m_contactFlags & ~1u) | (header.Bit(48) && touching ? 1u : 0u));

    if (std::fabs(p->m_horizontalSpeed) > kMoveSpeedEpsilon) {
        const float v = p->m_horizontalSpeed * s;
        p->AddMoveTarget({std::sin(p->m_moveDirection) * v, 0.0f, std::cos(p->m_moveDirection) * v, 0.0f});
    }
    const std::uint8_t mode = header.MoveMode();
    // Mode 7 is left out because it has its own step below, which needs no input.
    if (mode <= 10 && mode != 6 && mode != 7 && m_input != nullptr && m_input->HasMoveAngle()) {
        // The army-record speed figures of modes 1, 3, 8, 9 and 10 come with the unit
        // status figures; until then they are 0.
        float speed = mode == 0 ? MoveParam(33) / 10.0f : (mode == 2 ? MoveParam(34) / 10.0f : 0.0f);
        const float direction = header.Bit(5) ? m_input->GetMoveAngle() : yaw;
        // Nodes with header bit 7, 38 or 10 skip the slope scaling; the others have their speed
        // adjusted for the slope in the direction of travel.
        if (!header.Bit(7) && !header.Bit(38) && !header.Bit(10))
            speed = ScaleByViewAngles(speed, direction, p->GetSlopeAngle(), p->GetSlopeDirection());
        if (speed != 0.0f) p->AddMoveTarget({std::sin(direction) * speed * s, 0.0f, std::cos(direction) * speed * s, 0.0f});
    }
    if (mode == 7) {
        const float v = MoveParam(31) / 10.0f * s;
        p->AddMoveTarget({std::sin(yaw) * v, 0.0f, std::cos(yaw) * v, 0.0f});
    }
    if (std::fabs(p->m_verticalSpeed) > kMoveSpeedEpsilon) {
        // In these cases the vertical speed is applied whole and not multiplied by the step: a
        // speed of 6 at a step of 0.5 moves 6, not 3.
        const bool unscaled = (m_rateTable[4] != nullptr && m_rateTable[4]->IsRunning()) ||
                              ((m_requestFlags & Bit(56)) != 0 && (QueryNodeAttribute(8) || QueryNodeAttribute(11)));
        float v = p->m_verticalSpeed * (unscaled ? 1.0f : s);
        // Only a rise is scaled, by parameter 32 as a percentage; a fall keeps its full speed.
        if ((m_requestFlags & Bit(24)) != 0 && p->m_verticalSpeed > 0.0f) v *= MoveParam(32) / 100.0f;
        p->AddMoveTarget({0.0f, v, 0.0f, 0.0f});
    }
    if (header.VerticalMode() <= 5) p->AddMoveTarget({0.0f, 0.0f, 0.0f, 0.0f});
    const float figureHeight = m_status != nullptr ? m_status->GetShapeHeight() : 0.0f;
    const float ground = p->GetGroundHeight();
    if (header.Bit(38) && (QueryNodeAttribute(4) || QueryNodeAttribute(12))) {
        const float rate = MoveParam(18);
        float g = 0.0f;
        const std::uint64_t buttons = m_input != nullptr ? m_input->GetButtons() : 0;
        // Bit 44 wins when both buttons are held. Going down is allowed only while the actor is
        // higher than its own shape height above the ground.
        if ((buttons & Bit(44)) != 0)
            g = rate;
        else if ((buttons & Bit(45)) != 0 && p->m_position.y > ground + figureHeight)
            g = -rate;
        // More than 10 units below that height the actor rises whatever the buttons say.
        if (p->m_position.y < ground + figureHeight - 10.0f) g = rate;
        p->AddMoveTarget({0.0f, g * s, 0.0f, 0.0f});
    }
    if (header.Bit(10)) {
        const float limit = MoveParam(25) * s;
        // Moves toward one shape height above the ground, by no more than the limit: a gap of 8
        // with a limit of 3 closes by 3.
        const float move = std::clamp(ground + figureHeight - p->m_position.y, -limit, limit);
        p->AddMoveTarget({0.0f, move, 0.0f, 0.0f});
    }
    if (IsUnitActor() && UsesFlatGroundHeight(GetUnitId()) && p->m_position.y < MoveParam(284)) {
        const float difference = MoveParam(284) - p->m_position.y;
        // A gap wider than parameter 286 closes by a fixed amount, a narrower one by a twentieth:
        // a gap of 20 moves 1, so the approach slows as it nears the height.
        p->AddMoveTarget({0.0f, difference > MoveParam(286) ? MoveParam(285) : difference * 0.05f, 0.0f, 0.0f});
    }
    ApplySlideRequest(p);
    if (p->GetGroundHeight() >= p->m_position.y) {
        // 0 means that no fall is being tracked, which lets ApplyPosition record a new starting
        // height at the next drop.
        p->m_fallStartHeight = 0.0f;
        p->SnapMoveTargetToGround();
        p->SnapToGroundHeight();
    }
}

// The raw displacement is already in the position, so this adds only corrections: first the
// difference to what the stage allows, then the difference the rate factor asks for.
void CVeskModuleActionMotNode::ApplyPosition(CVeskModulePositionBase* p, bool frozen) {
    CVeskModulePositionBase* active = GetActivePositionModule();
    if (p == nullptr || active == nullptr) return;
    if (frozen && m_status != nullptr) SetActorPositionChecked(m_status->GetId(), active->m_position);
    const Vector4 d{active->m_position.x - active->m_previousPosition.x,
                    active->m_position.y - active->m_previousPosition.y,
                    active->m_position.z - active->m_previousPosition.z, 0.0f};
    const bool airborneNode = m_currentNode != nullptr && CVeskNodeHeader(m_currentNode->nodeRecord).Bit(7);
    // Recorded only while the stored height is 0, so a long fall keeps the height from which it
    // began.
    if (p->m_fallStartHeight == 0.0f && d.y < 0.0f && airborneNode) p->m_fallStartHeight = p->m_previousPosition.y;

    // Chooses the stage query. Kind 24 is judged by the state of its pair owner and kind 10 by
    // having a player rider, as their own state bits do not decide it alone.
    bool playerSide = m_status != nullptr && m_status->TestState(Bit(0) | Bit(1) | Bit(38));
    if (!playerSide && m_status != nullptr && m_status->GetActor() != nullptr) {
        const std::int32_t kind = m_status->GetKind();
        if (kind == 24) {
            const std::int32_t owner = GetActorPairOwnerId(m_status->GetId());
            const CVeskDataBase* ownerActor = owner >= 0 ? GetActorById(owner) : nullptr;
            playerSide = ownerActor != nullptr && ownerActor->GetStatusModule()->TestState(Bit(0) | Bit(1) | Bit(38));
        } else if (kind == 10) {
            playerSide = HasPlayerRider(m_status->GetActor());
        }
    }
    Vector4 first{}, second{};
    const bool resolved =
        playerSide ? GetActionStage().ResolveStageObjectsAt(&first, &second, active->m_position, d)
                   : GetActionStage().ResolveStageObjects(&first, &second, active->m_position, d,
                                                          active->GetGroundMaterialId());
    if (!resolved) {
        // No correction follows, so the raw displacement stands although the resolved move reads
        // zero.
        p->m_resolvedMove = {0.0f, 0.0f, 0.0f, 0.0f};
    } else {
        const Vector4 r = QueryNodeAttribute(1) ? second : first;
        p->m_resolvedMove = r;
        // The resolved displacement takes the place of the raw one, in the position and
        // in the move target the next frame starts from (the raw one is in both already).
        p->AddMoveTarget({r.x - d.x, r.y - d.y, r.z - d.z, 0.0f});
        p->AddPosition({r.x - d.x, r.y - d.y, r.z - d.z, 0.0f});
    }

    float factor = 1.0f;
    const bool slow4 = m_rateTable[4] != nullptr && m_rateTable[4]->IsRunning();
    if (slow4) {
        factor *= m_actionStep;
    } else {
        const auto running = [this](std::uint32_t i) { return m_rateTable[i] != nullptr && m_rateTable[i]->IsRunning(); };
        const bool other = running(2) || running(3) || running(4) || running(5) || running(6);
        // Entries 0 and 1 take precedence: while either runs, the others do not slow the move. A
        // step of 1 or more changes nothing here either.
        if (!running(0) && !running(1) && other && m_actionStep < 1.0f) factor *= m_actionStep;
    }
    // Set after the rate factors, so these states win over them.
    if ((m_stateFlags & (Bit(55) | Bit(56))) != 0) factor = 0.0f;
    if (factor == 1.0f) return;
    // The displacement is in the position once already, so factor - 1 of it is added: 8 at a
    // factor of 0.25 adds -6 and leaves 2. While entry 4 runs y is left alone.
    const Vector4 scaled{factor * d.x - d.x, slow4 ? 0.0f : factor * d.y - d.y, factor * d.z - d.z, 0.0f};
    p->AddMoveTarget(scaled);
    p->AddPosition(scaled);
}

// Changes speeds only. It first builds a fall scale, where later cases replace or multiply earlier
// ones, then passes it to the decay that suits an airborne, a hovering or a grounded node.
void CVeskModuleActionMotNode::UpdatePositionFinal(CVeskModulePositionBase* p) {
    if (p == nullptr || m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr) return;
    const CVeskNodeHeader header(m_currentNode->nodeRecord);
    const float s = m_actionStep;
    const std::uint8_t vertical = header.VerticalMode();
    const std::uint8_t c = header.Category();
    const bool falling = p->m_verticalSpeed < 0.0f;
    float d = 1.0f;
    if ((header.Bit(7) && header.Bit(20)) || QueryNodeAttribute(34)) {
        // A gravity parameter of 0 leaves the scale at 1 rather than dividing by it.
        const float divisor = MoveParam(2) / 10.0f;
        // With parameter 2 at 10 and parameter 23 at 5 this is 0.5 / 1.0 * 0.5 = 0.25; a parameter
        // 22 of 200 doubles it to 0.5 while falling.
        d = divisor != 0.0f ? (MoveParam(23) / 10.0f) / divisor * 0.5f : 1.0f;
        if (falling) d *= MoveParam(22) / 100.0f;
    }
    // In vertical mode 0 an airborne node rises without losing speed to gravity; categories 7 and
    // 20 are excepted.
    if (header.Bit(7) && vertical == 0 && p->m_verticalSpeed > 0.0f && c != 7 && c != 20) d = 0.0f;
    if ((m_requestFlags & Bit(24)) != 0 && vertical == 0) d = 0.0f;

    float fall = d;
    // A running entry 8 replaces the scale, even one set to 0 above, and overrides header bit 28.
    // The factors that follow still multiply its value.
    if (m_rateTable[8] != nullptr && m_rateTable[8]->IsRunning())
        fall = m_rateTable[8]->GetValue();
    else if (header.Bit(28))
        fall = 0.0f;
    if (m_rateTable[7] != nullptr && m_rateTable[7]->IsRunning()) fall *= m_rateTable[7]->GetValue();
    if (m_timers[6] > 0.0f) fall *= MoveParam(50) / 100.0f;
    if (vertical == 2 && falling) fall *= MoveParam(10) / 100.0f;
    const bool slowed = m_status != nullptr && (m_status->TestState(Bit(18)) || (IsUnitActor() && HasUnitCondition(GetUnitId(), 22)));
    if (slowed && falling) fall *= MoveParam(229) / 100.0f;
    float enable = 1.0f;
    // Below this height UpdatePositionPost lifts the actor, so gravity is switched off and does
    // not pull against it.
    if (IsUnitActor() && p->m_position.y < MoveParam(284) && UsesFlatGroundHeight(GetUnitId())) {
        fall = 0.0f;
        enable = 0.0f;
    }
    // -1 marks a stored scale that is not set; it counts as 1 here, and as 0.5 for the fall scale
    // passed to DecaySpeed.
    const float decay = m_storedGravityScale == -1.0f ? 1.0f : m_storedGravityScale;
    // Header bit 29 makes the amount given to the horizontal decay zero.
    const float keep = header.Bit(29) ? 0.0f : 1.0f;
    const bool damageSlow = IsDamageSlowActive();
    if (header.Bit(7) || (!header.Bit(38) && !header.Bit(10) && QueryNodeAttribute(34))) {
        p->AccelerateSpeed(decay * s * keep);
        // While the damage slow is active a fixed 1 takes the place of the scale and the step
        // together.
        p->AccelerateFall(damageSlow ? 1.0f : fall * s, vertical == 1);
    } else if (header.Bit(38) || header.Bit(10)) {
        p->DecaySpeedByParameter(decay * s * keep);
        if (damageSlow)
            p->AccelerateFall(1.0f, vertical == 1);
        else
            p->AccelerateRise(fall * s);
    } else {
        p->DecaySpeed(s * keep, m_storedFallScale == -1.0f ? 0.5f : m_storedFallScale);
        p->SettleVerticalSpeed(enable);
    }
    if (m_timers[6] > 0.0f) {
        // Parameter 51 is a percentage of the lower bound: with 50 and a bound of -20, t is -10,
        // so a fall at -15 is held to -10 while the timer runs.
        const float t = (MoveParam(51) / 100.0f) * (MoveParam(13) / 10.0f);
        if (p->m_verticalSpeed < t) p->m_verticalSpeed = std::min(std::max(MoveParam(13) / 10.0f, t), MoveParam(12) / 10.0f);
    }
}

// Puts the actor on the ground at its present place. An airborne node is left where it is, unless
// state bit 18 is set or there is no status module.
void CVeskModuleActionMotNode::SetupPosition(CVeskModulePositionBase* position) {
    if (position == nullptr) return;
    const bool airborne = m_currentNode != nullptr && CVeskNodeHeader(m_currentNode->nodeRecord).Bit(7);
    if (m_status != nullptr && !m_status->TestState(Bit(18)) && airborne) return;
    Vector4 probe = position->m_position;
    // The lookup starts 100 units above the actor, so ground slightly higher than its position can
    // be found too. The probe is a copy, and the position itself does not rise.
    probe.y += 100.0f;
    position->SetGroundHeight(GetActionStage().GetGroundHeight(probe, nullptr, nullptr));
    position->SnapToGroundHeight();
    // Comes after the snap, so that the actor gets the height on the ground when this module is
    // the active one.
    if (m_status != nullptr) SetActorPositionChecked(m_status->GetId(), GetActivePositionModule()->m_position);
}
