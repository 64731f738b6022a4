// The reaction to the army's last alert: stand, face or turn from its source, side-step
// round it, close in, wait and watch, or leave a danger zone; chosen when the action
// starts and run at each think while it lasts.
#include "game/battle/AiUnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldQueries.h"
#include "game/battle/ai/actions/AlgActionHandlers.h"
#include "game/battle/ai/actions/AlgActionSupport.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/data/AlgoFixData.h"
#include "game/data/BonusValues.h"

#include <cmath>

namespace algact {

namespace {

// Bits 9 and 40 are 31 apart, the same pairing UsePreparedSkill builds with b + (b << 31); bit 9
// comes just after the bits 5 to 8 used there for the four rows.
constexpr std::uint64_t kFaceInput = (1ull << 9) | (1ull << 40);

// The reaction flags: byte 1 wait and watch, byte 2 wait, byte 3 turn away.
void ClearReactionFlags(CAlgArmy& army) { army.m_threatFlags[1] = army.m_threatFlags[2] = army.m_threatFlags[3] = 0; }

// A reading of the evasion angle: toward the point, or along the given direction when
// the point is where the army stands.
float FindEvasionDirection(const Vector4& from, const Vector4& point, float direction) {
    // The equality test is exact and ignores height. It catches the one case in which a yaw
    // between the two points has no meaning.
    return from.x == point.x && from.z == point.z ? direction : alg::GetYawTo(from, point);
}

bool IsMoveBlocked(const Vector4& from, const Vector4& to) { return !IsAreaStepAllowed(from, to); }

// Free means two things here: the ground is no hazard and the step from the army's own position is
// allowed. SideStepPoint and CloseInPoint both take the first candidate that passes.
bool IsFreeStandingPoint(const Vector4& p, const Vector4& from) {
    return !GetBattleServices().IsHazardGround(p) && !IsMoveBlocked(from, p);
}

// Ends the alert. Timer and source slot are dropped only when one of the waiting flags was set, so
// a walk already under way keeps both; flag 3 is left as it is.
void CommonClose(CAlgArmy& army) {
    if (army.m_threatFlags[1] != 0 || army.m_threatFlags[2] != 0) {
        army.m_reactionTimer = 0.0f;
        army.m_reactionSlot = kNoSlot;
    }
    army.m_threatFlags[1] = army.m_threatFlags[2] = 0;
    army.m_alertKind = -1;
}

// Replaces the whole input word instead of adding to it, so buttons left by a prepared skill or by
// ForceFacing do not survive the turn.
void FaceWithInput(CAlgArmy& army, float angle) {
    army.ClearFlag(14);
    army.m_inputButtons = kFaceInput;
    army.m_facingLocked = 0;
    army.m_facing = angle;
}

bool IsWithinThreatPoint(const CAlgManager& ai, const Vector4& p) {
    // The count is capped at kThreatPoints so that the index stays inside the manager's table. A
    // position exactly on a radius counts as inside.
    for (std::int32_t i = 0; i < ai.GetThreatCount() && i < static_cast<std::int32_t>(CAlgManager::kThreatPoints); ++i) {
        const float r = ai.GetThreatRadius(static_cast<std::uint32_t>(i));
        if (SquaredXZ(ai.GetThreatPoint(static_cast<std::uint32_t>(i)), p) <= r * r) return true;
    }
    return false;
}

Vector4 ClampedCirclePoint(const Vector4& centre, float angle, float radius) {
    // The clamp comes after the circle point is worked out, so near the field's edge the result
    // can lie closer to the centre than the radius asked for.
    Vector4 p = PointOnCircleXZ(centre, angle, radius);
    ClampToBattleField(&p);
    return p;
}

// Kind 6: the first of eight bearings off the danger (or the target) that is free.
void LeaveDangerZone(CAlgArmy& army) {
    const CAlgManager* ai = GetAlgManager();
    const CAlgArmy* target = alg::ArmyAt(army.GetGroupLeaderTarget());
    // With command 1 and a valid target the army backs off from the target; otherwise it backs off
    // from the recorded danger position.
    const Vector4& away = army.GetGroupLeaderCommand() == 1 && target != nullptr ? target->m_position : army.m_dangerPosition;
    const float b0 = alg::GetYawTo(away, army.m_position);
    // Degrees added to the bearing that leads straight away. With b0 at 90 the tries are 90, 120,
    // 60, 150, 30, 180, 0 and last 270, which heads back toward the danger.
    static constexpr float kOffsets[8] = {0, 30, -30, 60, -60, 90, -90, 180};
    bool found = false;
    Vector4 p;
    for (float o : kOffsets) {
        p = ClampedCirclePoint(army.m_position, b0 + o * kDegree, army.m_dangerRadius);
        if (GetBattleServices().IsHazardGround(p)) continue;
        // Only an army with flag 2 also has to stay out of the manager's threat points; for the
        // others the hazard and step tests decide alone.
        if (army.HasFlag(2) && ai != nullptr && IsWithinThreatPoint(*ai, p)) continue;
        if (IsMoveBlocked(army.m_position, p)) continue;
        found = true;
        break;
    }
    // With all eight bearings refused, a point half the danger radius from the danger's centre at
    // bearing 0 is taken without further tests.
    if (!found) p = ClampedCirclePoint(army.m_dangerPosition, 0.0f, army.m_dangerRadius * 0.5f);
    army.m_reactionPosition = p;
    // At least one unit a frame, as every walking time here reckons it.
    const float walk = alg::HorizontalDistance(army.m_position, p) / (static_cast<float>(MoveUnitsPerFrame(army)) * 60.0f);
    // The walking time is distance over units per frame times 60 frames. For example 600 units at
    // 5 a frame take 2.0; if word 119 is 30, the floor of 3.0 is used instead.
    const float least = alg::Word10(119);
    army.m_reactionTimer = walk > least ? walk : least;
    // RunReaction counts its calls outside the threat points in this word, so each new escape has
    // to start from zero.
    army.m_threatWord = 0;
    army.m_alertKind = -1;
    // No slot sends RunReaction down its counting branch, where the end of the reaction does not
    // depend on a source army.
    army.m_reactionSlot = kNoSlot;
}

// Kind 2: beside the source's facing, nearest first from 850 in.
Vector4 SideStepPoint(const CAlgArmy& army, const CAlgArmy& src, float diff) {
    // Word 53 is in tenths of a degree: 450 puts the two candidate bearings 45 degrees to either
    // side of the source's facing.
    const float turn = alg::Word10(53) * kDegree;
    const float c1 = Wrap(src.m_direction + turn), c2 = Wrap(src.m_direction - turn);
    const float c = alg::AbsAngleDifference(c2, diff) < alg::AbsAngleDifference(c1, diff) ? c2 : c1;
    // The rings run from the outermost inward and the first free point wins. When all three fail,
    // the ring at 250 is used untested.
    for (float radius : {850.0f, 650.0f, 450.0f}) {
        const Vector4 p = ClampedCirclePoint(src.m_position, c, radius);
        if (IsFreeStandingPoint(p, army.m_position)) return p;
    }
    return ClampedCirclePoint(src.m_position, c, 250.0f);
}

// h is the bearing from the source to the army, so the points lie on the army's own side of it.
// For each bearing the outer ring comes first: with d at 800 the order is 950 and 800 straight on,
// then 950 and 800 at +30 degrees. If none is free, a point 150 from the source is taken untested.
Vector4 CloseInPoint(const CAlgArmy& army, const CAlgArmy& src, float h, float d) {
    for (float o : {0.0f, 30.0f, -30.0f, 60.0f, -60.0f}) {
        for (float radius : {d + 150.0f, d}) {
            const Vector4 p = ClampedCirclePoint(src.m_position, h + o * kDegree, radius);
            if (IsFreeStandingPoint(p, army.m_position)) return p;
        }
    }
    return ClampedCirclePoint(src.m_position, 0.0f, 150.0f);
}

// The first of the four rows whose first skill is the one asked is used when the unit
// can pay it; one it cannot pay ends the search.
bool UsePreparedSkill(const SAlgCommandCall& call, std::int32_t k, std::uint32_t src) {
    CAlgArmy& army = *call.army;
    const CArmy* unit = alg::UnitAt(army.m_unitSlot);
    // Param 2 switches the prepared skill on, and just these alert kinds may use it. Kinds 1, 4, 6
    // and 8 go on to their own reaction.
    if (ParamByte(call, 2) == 0 || (k != 0 && k != 2 && k != 3 && k != 5 && k != 7)) return false;
    // The army must be under command 1, and check 1 must hold for the action its actor is playing.
    if (army.GetGroupLeaderCommand() != 1 || unit == nullptr || !army.TestCheck(1)) return false;
    const IBattleServices& services = GetBattleServices();
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::int32_t e = services.GetSkillPanelValue(army.m_unitSlot, static_cast<std::int32_t>(i), 0);
        if (e != static_cast<std::int32_t>(Param(call, 3))) continue;
        const CBonusValues* bonuses = unit->GetBonusValues();
        const std::int32_t reduction = bonuses != nullptr ? bonuses->GetInt(31) : 0;
        // Bonus value 31 goes in as the cost reduction, or 0 when the unit has no bonus record.
        if (!services.CanAffordSkill(e, unit->GetMp(), reduction, army.m_unitSlot)) return false;
        army.m_skillId = e;
        army.m_alertKind = -1;
        army.ClearFlag(14);
        // Row i presses bits 5 + i and 36 + i; row 2, for example, gives bits 7 and 38.
        const std::uint64_t b = 0x20ull << i;
        army.m_inputButtons = b + (b << 31);
        // Kind 5 works from a recorded position, so it leaves no source to follow and no time to
        // run. The other kinds keep the source for word 121 tenths.
        army.m_reactionSlot = k == 5 ? kNoSlot : src;
        ClearReactionFlags(army);
        army.m_reactionTimer = k == 5 ? 0.0f : alg::Word10(121);
        army.m_requests[6] = 1;
        return true;
    }
    return false;
}

} // namespace

// Turns the pending alert into a reaction. A prepared skill goes first and ends the handling when
// used; kinds 1, 5 and 6 need no source army, while the rest do. What is chosen is stored in the
// reaction position, timer, slot and flags, which RunReaction reads on later calls.
void ReactToAlert(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    // Copied up front because the branches below reset m_alertKind to -1.
    const std::int32_t k = army.m_alertKind;
    const std::uint32_t src = army.m_eventSources[0];
    const bool facing = Param(call, 1) == 9;
    if (UsePreparedSkill(call, k, src)) return;
    if (k == 1) {
        army.ForceFacing(CAlgArmy::kNoAngle);
        CommonClose(army);
        return;
    }
    if (k == 5) {
        // Kind 5 reads only the stored threat position and direction, which is why it is handled
        // before the source is looked up.
        const float angle = FindEvasionDirection(army.m_position, army.m_threatPosition, army.m_threatDirection);
        if (facing) FaceWithInput(army, angle);
        CommonClose(army);
        return;
    }
    if (k == 6) {
        LeaveDangerZone(army);
        // Run at once, so the walk out of the zone is requested in the same call that picked the
        // point.
        RunReaction(call);
        return;
    }
    const CAlgArmy* source = alg::ArmyAt(src);
    // From here on the source is dereferenced. If it has gone, the alert is dropped and any
    // earlier reaction state stays as it was.
    if (!IsUnitAvailableForAI(src) || source == nullptr) {
        army.m_alertKind = -1;
        return;
    }
    // Kinds without a movement of their own, kind 0 among them, can only turn to face the source,
    // and do so when param 1 is 9.
    if (k != 2 && k != 3 && k != 4 && k != 7 && k != 8) {
        const float angle = FindEvasionDirection(army.m_position, source->m_position, source->m_direction);
        if (facing) {
            CommonClose(army);
            FaceWithInput(army, angle);
        }
        return;
    }
    // The distance to keep is the larger of the source's reach and word 33: a radius of 6 hundreds
    // against 400 gives 600. Without a record it stays 0.
    float d = 0.0f;
    if (source->m_algoRecord != nullptr) {
        const float reach = static_cast<float>(source->m_algoRecord->GetRadiusHundreds()) * 100.0f;
        d = reach > static_cast<float>(AlgParam(33)) ? reach : static_cast<float>(AlgParam(33));
    }
    const float h = alg::GetYawTo(source->m_position, army.m_position);
    const float diff = alg::AbsAngleDifference(h, source->m_direction);
    std::int32_t kind = k;
    if (kind == 2) {
        const float near = alg::Word100(193) * d;
        // A side-step becomes a closing-in when the army is far enough out and near the middle of
        // the source's front. With d at 600 and word 193 at 150 the limit is 900; word 52 at 900
        // means within 45 degrees either side.
        if (SquaredXZ(army.m_position, source->m_position) > near * near && diff < alg::Word10(52) * kDegree * 0.5f) kind = 3;
    }
    switch (kind) {
    case 4:
        army.m_reactionTimer = alg::Word10(117);
        army.m_threatFlags[2] = 1;
        break;
    case 7:
        army.m_reactionTimer = alg::Word10(116);
        army.m_threatFlags[1] = 1;
        break;
    case 8:
        army.m_reactionTimer = alg::Word10(118);
        army.m_threatFlags[3] = 1;
        break;
    case 2:
        army.m_reactionPosition = SideStepPoint(army, *source, diff);
        army.m_reactionTimer = alg::Word10(114);
        break;
    // Kind 3 and a converted kind 2 end up here.
    default:
        army.m_reactionPosition = CloseInPoint(army, *source, h, d);
        army.m_reactionTimer = alg::Word10(115);
        break;
    }
    army.m_alertKind = -1;
    army.m_reactionSlot = src;
    // Kind 4 is only set up here; its flag takes effect at the next separate call of RunReaction.
    if (k != 4) RunReaction(call);
}

// Carries the stored reaction one step further. First it decides whether the reaction is over,
// then it acts by flag: 2 comes before 1, and 1 before 3. With none of them set it walks to the
// reaction position.
void RunReaction(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    const CAlgManager* ai = GetAlgManager();
    if (alg::UnitAt(army.m_unitSlot) == nullptr || ai == nullptr) return;
    const std::uint32_t s = army.m_reactionSlot;
    CAlgArmy* source = alg::ArmyAt(s);
    if (s == kNoSlot) {
        // Counts calls in a row outside every threat point; one call inside starts it again. With
        // word 194 at 5, the fifth clear call in a row ends the reaction.
        army.m_threatWord = IsWithinThreatPoint(*ai, army.m_position) ? 0u : army.m_threatWord + 1u;
        if (static_cast<std::int64_t>(army.m_threatWord) >= AlgParam(194)) {
            army.m_reactionTimer = 0.0f;
            ClearReactionFlags(army);
            return;
        }
    } else if (army.m_reactionTimer <= 0.0f && (!IsUnitAvailableForAI(s) || source == nullptr || !source->TestCheck(1))) {
        army.m_reactionSlot = kNoSlot;
        ClearReactionFlags(army);
        return;
    }
    const bool watching = source != nullptr && !source->HasFlag(37);
    auto fail = [&]() {
        army.m_reactionSlot = kNoSlot;
        ClearReactionFlags(army);
    };
    // Waiting asks for no facing and no movement, and gives up as soon as the source is missing or
    // carries flag 37.
    if (army.m_threatFlags[2] != 0) {
        if (watching) army.ClearFacing();
        else fail();
        return;
    }
    if (army.m_threatFlags[1] == 0 && army.m_threatFlags[3] != 0) {
        // The yaw runs from the source to the army, so the army is turned to face directly away.
        if (watching) RequestFacingFor(army, alg::GetYawTo(source->m_position, army.m_position), true, 0);
        else fail();
        return;
    }
    // Past this test a set flag 1 guarantees a source, and the lines after the walking branch rely
    // on that.
    if (army.m_threatFlags[1] != 0 && !watching) {
        fail();
        return;
    }
    const std::uint32_t area = GetCellAreaAt(army.m_reactionPosition);
    if (army.m_threatFlags[1] == 0) {
        army.m_moveParam = AlgParam(73);
        RequestMoveFor(army, army.m_reactionPosition, area, static_cast<float>(AlgParam(29)), true, GetMoveMotion(army));
        return;
    }
    const float toSource = alg::GetYawTo(army.m_position, source->m_position);
    // Word 54 is a tolerance in tenths of a degree. A larger error is turned out first, and the
    // reaction input below waits until the army faces the source.
    if (IsUnitAvailableForAI(s) && alg::AbsAngleDifference(army.m_direction, toSource) >= alg::Word10(54) * kDegree) {
        RequestFacingFor(army, toSource, true, 0);
        return;
    }
    if (army.HasFlag(2)) army.RequestReactionInput();
}

} // namespace algact
