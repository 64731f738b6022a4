// What the damage collision, the actor pairs and the controller's own steps ask of a
// motion-node controller: reaction windows, hit class, hit slows, the knock-back push,
// the pair lists, the slide request and the landing.
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeAttackEntry.h"
#include "game/action/actions/MotionNodeController.h"
#include "game/action/ActorAngles.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/AttachPoints.h"
#include "game/action/core/AttackShotFill.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/GameSaveData.h"
#include "engine/math/MathScalar.h"
#include "engine/math/MathVector.h"
#include "source/system/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace {

using motreq::Bit;

// Answers false as well when the environment flags can't be fetched, so callers treat that case as
// "not set".
bool ServiceEnvFlag(std::uint32_t bit) {
    std::uint64_t flags = 0;
    return GetActionWorld().GetBattleEnvFlags(&flags) && ((flags >> bit) & 1u) != 0;
}

} // namespace

// Takes the first slot holding -1, which keeps the entries packed at the front; the loops that
// stop at the first -1 depend on that. Duplicates are not filtered, and a full list stays
// unchanged and returns false.
bool CVeskModuleActionMotNode::AppendToList(std::int16_t (&list)[kPairListSize], std::int16_t index) {
    for (std::int16_t& slot : list) {
        if (slot != -1) continue;
        slot = index;
        return true;
    }
    return false;
}

// Checked: tool and test controllers run over plain status modules of unit kinds.
const CVeskModuleStatusUnitCommon* CVeskModuleActionMotNode::UnitStatus() const {
    return IsUnitActor() ? dynamic_cast<const CVeskModuleStatusUnitCommon*>(m_status) : nullptr;
}

CVeskModuleStatusUnitCommon* CVeskModuleActionMotNode::UnitStatus() {
    return IsUnitActor() ? dynamic_cast<CVeskModuleStatusUnitCommon*>(m_status) : nullptr;
}

// Takes back the horizontal step made since m_previousPosition: at x 12 with a previous x of 10,
// d.x is -2. The y share is zero, so a rise or fall in progress is kept. Target and position get
// the same shift, so the gap between them does not change.
void CVeskModuleActionMotNode::ApplyPositionCorrection() {
    CVeskModulePositionBase* p = GetActivePositionModule();
    if (p == nullptr) return;
    const Vector4 target = p->m_previousPosition;
    Vector4 d{target.x - p->m_position.x, 0.0f, target.z - p->m_position.z, target.w};
    p->AddMoveTarget(d);
    p->AddPosition(d);
}

const std::uint8_t* CVeskModuleActionMotNode::GetHandMotionSlot(std::uint32_t /*hand*/) const {
    // The node sets do not carry the two hand slots yet: every hand answers none.
    return nullptr;
}

// With a node record present, state bits 55 and 56, header bit 9 and the header window each allow
// the reaction by themselves. Only when none of them applies does a running m_timers[15] block it.
bool CVeskModuleActionMotNode::AcceptsHitReaction() const {
    if (m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr) return false;
    if ((m_stateFlags & (Bit(55) | Bit(56))) != 0) return true;
    if (CVeskNodeHeader(m_currentNode->nodeRecord).Bit(9)) return true;
    if (IsInHeaderWindowB(false)) return true;
    return !(m_timers[15] > 0.0f);
}

// The window starts at the frame in header bytes 32-33, where -1 means there is no window. The
// plain form reads its end frame from bytes 34-35; the extended form adds the signed length in
// byte 41 to the start, so start 10 and length 5 end at 15.
bool CVeskModuleActionMotNode::IsInHeaderWindowB(bool extended) const {
    if (m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr) return false;
    const std::uint8_t* h = m_currentNode->nodeRecord;
    const std::int16_t start = motnode::ReadI16(h + 32);
    if (start == -1) return false;
    float end = 0.0f;
    if (extended) {
        const std::int8_t length = static_cast<std::int8_t>(h[41]);
        // -1 has opposite meanings in the two forms: as a length it closes the extended window, as
        // an end frame it leaves the plain one open up to 65535.
        if (length == -1) return false;
        end = static_cast<float>(start) + static_cast<float>(length);
    } else {
        const std::int16_t windowEnd = motnode::ReadI16(h + 34);
        end = windowEnd == -1 ? 65535.0f : static_cast<float>(windowEnd);
    }
    if (IsUnitActor()) {
        const std::int32_t unit = GetUnitId();
        // Unit bonuses move only the end of the window, in both forms; the start stays as
        // recorded.
        end += static_cast<float>(GetUnitBonusInt(unit, 28));
        if (HasUnitCondition(unit, 22) && GetActionWorld().IsSkillLearnedByActor(136, static_cast<std::uint32_t>(unit)))
            end += static_cast<float>(SpawnCommonWord(313));
    }
    const float s = m_actionStep;
    // With a zero or negative step the interval becomes 1, so it is never zero while the action
    // stands still. The real step is still passed last.
    return IsRepeatInstantDue(static_cast<float>(start), s > 0.0f ? s : 1.0f, end, m_actionClock, s);
}

// The unit's own condition outranks the node: attribute bit 3 forces 0, then a full gauge forces
// 2. Among the header bits 12 beats 13 and 13 beats 11, so a node with 11 and 13 set gives 0 and
// one with 12 and 13 set gives 2.
std::int32_t CVeskModuleActionMotNode::GetNodeHitClass() const {
    const std::int32_t unit = GetUnitId();
    if (IsUnitActor() && IsUnitAttrBit3(unit)) return 0;
    if (IsUnitActor() && IsUnitGaugeFullAndFlag30(unit)) return 2;
    if (m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr) return 0;
    const CVeskNodeHeader header(m_currentNode->nodeRecord);
    if (header.Bit(12)) return 2;
    if (header.Bit(13)) return 0;
    return header.Bit(11) ? 1 : 0;
}

void CVeskModuleActionMotNode::GetMotionRootPoint(Vector4* out) const {
    const CVeskModulePositionBase* p = GetActivePositionModule();
    *out = p != nullptr ? p->m_position : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    // Until motions are loaded into the node sets the sampled root height is 0.
}

// Both damage slows run on rate entry 2, so request bits 37 and 38 exclude each other and tell
// which kind owns it. StopDamageSlowOnEntry relies on that mark.
void CVeskModuleActionMotNode::StartDamageSlowA(float duration, float rate) {
    m_requestFlags = (m_requestFlags | Bit(37)) & ~Bit(38);
    if (m_rateTable[2] != nullptr) m_rateTable[2]->Start(duration, rate, 0);
}

// Marks the slow with bit 38, so it lasts through nodes with header bit 7 and ends on entering one
// without it.
void CVeskModuleActionMotNode::StartDamageSlowB(float duration, float rate) {
    m_requestFlags = (m_requestFlags | Bit(38)) & ~Bit(37);
    if (m_rateTable[2] != nullptr) m_rateTable[2]->Start(duration, rate, 0);
}

void CVeskModuleActionMotNode::StopDamageSlowOnEntry() {
    // A ground slow ends when the new node is airborne (header bit 7), an airborne one
    // when it is not: the reaction's own node change keeps its slow.
    if (m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr) return;
    const bool airborne = CVeskNodeHeader(m_currentNode->nodeRecord).Bit(7);
    const std::uint64_t bit = airborne ? Bit(37) : Bit(38);
    // Without this test, Reset would also end a slow of the other kind, since both use the same
    // rate entry. A slow marked 37 entering a node without header bit 7 is checked against 38 and
    // leaves here.
    if ((m_requestFlags & bit) == 0) return;
    m_requestFlags &= ~bit;
    if (m_rateTable[2] != nullptr) m_rateTable[2]->Reset();
}

// Returns true when the option suppressed the timer, not when it was started. Missing save data
// counts as not suppressed. IsHeldByTarget can only succeed while this timer is above zero.
bool CVeskModuleActionMotNode::StartHitFlashTimer() {
    const CGameSaveData* data = GetCurrentGameData();
    const bool off = data != nullptr && data->options.GetFlagOption(24) == 1;
    if (!off) m_timers[3] = 8.0f;
    return off;
}

bool CVeskModuleActionMotNode::IsHeldByTarget() const {
    // The turn time is asked first: the status check is the dearer one.
    if (!(m_timers[3] > 0.0f)) return false;
    const CVeskModuleStatusUnitCommon* unit = UnitStatus();
    if (unit == nullptr || !unit->HasHitTarget()) return false;
    // Attribute 16 or 17 is enough, but attribute 14 overrules both.
    return m_timers[3] > 0.0f && (QueryNodeAttribute(16) || QueryNodeAttribute(17)) && !QueryNodeAttribute(14);
}

// Returns the index of an already spawned entry whose dedup group matches, not the group itself.
// If entries 3 and 7 were spawned and only 7 belongs to group 2, asking for 2 gives 7.
std::int32_t CVeskModuleActionMotNode::FindSpawnedEntryByGroup(std::int32_t group) const {
    // Only groups below the node set's attack-entry count are asked about.
    if (m_nodeSet == nullptr || group < 0 || m_nodeSet->GetEventRecord(static_cast<std::uint32_t>(group)) == nullptr)
        return -1;
    for (const std::int16_t index : m_spawnedLists[0]) {
        // Free slots are passed over instead of ending the search, so this loop does not need a
        // packed list.
        if (index < 0) continue;
        const std::uint8_t* record = m_nodeSet->GetEventRecord(static_cast<std::uint32_t>(index));
        if (record == nullptr) continue;
        if (CVeskAttackEntry(record, m_nodeSet->GetEventRecordSize()).DedupGroup() == group) return index;
    }
    return -1;
}

// Removes the first attached actor whose parameter word carries the tag in its low byte and
// returns its index, so repeated calls hand out the matching actors one after another, then -1.
std::int32_t CVeskModuleActionMotNode::TakeAttachedActorByTag(std::int32_t tag) {
    for (std::uint32_t i = 0; i < kPairListSize && m_attachedActors[i] != -1; ++i) {
        const std::int32_t word = GetActionParamWord(m_attachedActors[i]);
        // The sign is tested before the mask, because -1 & 0xFF would otherwise match tag 255.
        if (word < 0 || (word & 0xFF) != tag) continue;
        const std::int16_t taken = m_attachedActors[i];
        // Closes the gap so that the list stays packed: taking 9 out of 4, 9, 6, -1 leaves 4, 6,
        // -1, -1. The last slot is cleared separately, since shifting a full list leaves its final
        // entry there twice.
        for (std::uint32_t j = i; j + 1 < kPairListSize; ++j) m_attachedActors[j] = m_attachedActors[j + 1];
        m_attachedActors[kPairListSize - 1] = -1;
        return taken;
    }
    return -1;
}

// Removes only the first match and closes the gap as TakeAttachedActorByTag does. An index that is
// not listed changes nothing.
void CVeskModuleActionMotNode::RemovePairPartner(std::int32_t index) {
    for (std::uint32_t i = 0; i < kPairListSize && m_pairPartners[i] != -1; ++i) {
        if (m_pairPartners[i] != index) continue;
        for (std::uint32_t j = i; j + 1 < kPairListSize; ++j) m_pairPartners[j] = m_pairPartners[j + 1];
        m_pairPartners[kPairListSize - 1] = -1;
        return;
    }
}

void CVeskModuleActionMotNode::NoteSpawnedInNode(std::int16_t group) {
    for (std::int16_t& slot : m_spawnedLists[1]) {
        if (slot != -1) continue;
        slot = group;
        return;
    }
}

// Tries the current node before searching with FindNode. The result is the address of a motion
// slot inside the node, so it is borrowed, and a non-null holder may still contain a null motion.
MotionHolder CVeskModuleActionMotNode::GetNodeMotionHolder(std::int32_t index) const {
    const CVeskMotionEntry* node = m_currentNode != nullptr && m_currentNode->motionNumber == index ? m_currentNode
                                                                                                      : FindNode(index);
    if (node == nullptr) return nullptr;
    return m_alternateMotion != 0 ? &node->motionD : &node->motionA;
}

const fzgl::CMotionData2* CVeskModuleActionMotNode::GetNodeMotion(std::int32_t index) const {
    const MotionHolder holder = GetNodeMotionHolder(index);
    return holder != nullptr ? *holder : nullptr;
}

// Turns strength into a displacement along the line from the actor to the attach point, then hands
// it to the position module as a per-step push over 30 steps. The active position module receives
// the push, while the start point comes from the status actor's module when there is one.
void CVeskModuleActionMotNode::StartKnockbackPush(const CVeskDataBase* from, float strength) {
    CVeskModulePositionBase* p = GetActivePositionModule();
    if (from == nullptr || p == nullptr) return;
    Vector4 a{};
    GetAttachPointPosition(&a, from, 0);
    const Vector4 q = m_status != nullptr && m_status->GetActor() != nullptr
                          ? m_status->GetActor()->GetPositionModule()->m_position
                          : p->m_position;
    const Vector4 diff{a.x - q.x, a.y - q.y, a.z - q.z, 0.0f};
    const float length = Vector3Length(&diff);
    // An attach point on the actor gives no direction to push along.
    if (!(length > mathconst::kEpsilon)) return;
    // Strength counts distance per step, and the total is capped at the distance to the point:
    // strength 0.5 asks for 15, so a point 40 away gives 15 and one 10 away gives 10.
    const float d = std::min(length, strength * 30.0f);
    // Rounding can carry the ratio slightly past 1, where asin would return NaN; the clamp
    // prevents that.
    const float pitch = -std::asin(std::clamp(diff.y / length, -1.0f, 1.0f));
    const float yaw = Atan2Wrapped(diff.x, diff.z);
    const Vector4 ahead{q.x, q.y, q.z + d, q.w};
    const Vector4 angles{pitch, yaw, 0.0f, 0.0f};
    Vector4 target{};
    RotatePointAbout(&target, &ahead, &q, &angles);
    // One thirtieth, matching the 30 passed to StartPush: a displacement of 15 becomes 0.5 per
    // step.
    const float k = 0.033333335f;
    p->StartPush({(target.x - q.x) * k, (target.y - q.y) * k, (target.z - q.z) * k, 0.0f}, 30.0f,
                 {0.0f, 0.0f, 0.0f, 1.0f});
    m_requestFlags |= Bit(55);
}

// A running rate entry 4 is enough by itself. Request bit 56 counts only while the node has
// attribute 8 or 11.
bool CVeskModuleActionMotNode::IsDamageSlowActive() const {
    if (m_rateTable[4] != nullptr && m_rateTable[4]->IsRunning()) return true;
    return (m_requestFlags & Bit(56)) != 0 && (QueryNodeAttribute(8) || QueryNodeAttribute(11));
}

// The common word is a percentage, so 150 gives 1.5. Nodes of category 6 read their own word.
float CVeskModuleActionMotNode::GetNodeMoveFactor() const {
    const bool six = m_currentNode != nullptr && CVeskNodeHeader(m_currentNode->nodeRecord).Category() == 6;
    return static_cast<float>(SpawnCommonWord(six ? 29 : 4)) / 100.0f;
}

// This word is in tenths, unlike the percentage in GetNodeMoveFactor: 15 gives 1.5.
float CVeskModuleActionMotNode::GetNodeTurnFactor() const {
    const bool six = m_currentNode != nullptr && CVeskNodeHeader(m_currentNode->nodeRecord).Category() == 6;
    return static_cast<float>(SpawnCommonWord(six ? 30 : 7)) / 10.0f;
}

bool CVeskModuleActionMotNode::IsIntangible() const {
    if (m_status == nullptr) return false;
    const std::int32_t kind = m_status->GetKind();
    // A kind 10 actor without a rider is intangible at once; with a rider it goes on to the common
    // tests below.
    if (kind == 10) {
        const CVeskDataBase* actor = m_status->GetActor();
        if (actor == nullptr || GetRiderOfVehicle(actor) == nullptr) return true;
    }
    if (kind > 23) return false;
    return QueryNodeAttribute(14) || m_status->TestState(0x400) || (IsUnitActor() && IsUnitTimerZero(GetUnitId())) ||
           ServiceEnvFlag(20);
}

bool CVeskModuleActionMotNode::IsInvulnerable() const {
    if (m_status == nullptr) return false;
    const std::int32_t id = GetUnitId();
    if (IsUnitActor()) {
        if (IsUnitAttrBit3(id) || m_status->TestState(Bit(35))) return true;
        // Environment flag 20 protects only units with army flag 14 or 15 here, whereas in
        // IsIntangible it covers every kind up to 23.
        if (ServiceEnvFlag(20) && IsUnitArmyFlag14or15(id)) return true;
    }
    if (m_status->TestState(Bit(39)) || (m_requestFlags & (Bit(1) | Bit(2))) != 0) return true;
    return IsUnitActor() && (IsUnitArmyFlag54(id) || TestUnitArmyFlags(id, 0x8000));
}

// Only adds bits, so whatever the caller left in the mask remains. Bit 7 is left out only when the
// state test succeeds and environment flag 20 is off.
void CVeskModuleActionMotNode::FillCollisionFlags(std::uint64_t* mask) const {
    if (IsIntangible()) *mask |= Bit(5);
    if (m_status == nullptr || !m_status->TestState(Bit(0) | Bit(1)) || ServiceEnvFlag(20)) *mask |= Bit(7);
    // 0xD01 is bits 0, 8, 10 and 11; the 0xC01 used for kind 10 below is the same set without bit
    // 8.
    if (IsInvulnerable()) *mask |= 0xD01u;
    if (m_status != nullptr && m_status->GetKind() == 10 &&
        (m_status->TestState(0x400) || (m_status->GetActor() != nullptr && HasPlayerRider(m_status->GetActor()))))
        *mask |= 0xC01u;
    if (IsUnitActor() && IsUnitArmyFlag54(GetUnitId())) *mask |= Bit(3);
}

// Direction 0 points along +z, hence sine for x and cosine for z. Speed and rise are per full
// step: speed 2 with a step of 0.5 moves the target by 1.
void CVeskModuleActionMotNode::ApplySlideRequest(CVeskModulePositionBase* position) {
    if (position == nullptr) return;
    const float s = m_actionStep;
    if (m_slideRequest.speed > 0.0f) {
        const float v = m_slideRequest.speed * s;
        position->AddMoveTarget({std::sin(m_slideRequest.direction) * v, 0.0f, std::cos(m_slideRequest.direction) * v, 0.0f});
    }
    if (m_slideRequest.rise > 0.0f) position->SetMoveTargetHeight(position->GetMoveTarget().y + s * m_slideRequest.rise);
}

void CVeskModuleActionMotNode::DecaySlideRequest() {
    const float s = m_actionStep;
    // The power makes the decay independent of step size: two half steps multiply to the same 0.75
    // as one full step.
    m_slideRequest.speed *= std::pow(0.75f, s);
    // Repeated scaling alone would only approach zero, so this cutoff ends the slide: 0.13 drops
    // to 0.0975 and becomes 0.
    if (m_slideRequest.speed < 0.1f) m_slideRequest.speed = 0.0f;
    m_slideRequest.rise = std::max(m_slideRequest.rise - s, 0.0f);
}

// Puts the actor on the ground when it has reached it, or when it is close above a moderate slope.
// Nodes with header bit 7, 8, 10 or 38, or with the top bit of the word at byte 24, are never
// snapped.
void CVeskModuleActionMotNode::LandOnGround(CVeskModulePositionBase* position) {
    if (position == nullptr || m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr) return;
    const CVeskNodeHeader header(m_currentNode->nodeRecord);
    if (header.Bit(7) || header.Bit(8) || header.Bit(10) || header.Bit(38)) return;
    if (((motnode::ReadU32(m_currentNode->nodeRecord + 24) >> 31) & 1u) != 0) return;
    const float tolerance = static_cast<float>(SpawnCommonWord(11)) / 10.0f;
    const Vector4 n = position->GetUpVector();
    bool slope = false;
    if (n.y < 0.99998808f || n.y > 1.0000119f) {
        // The angle is the tilt of the up vector away from vertical. An up vector of (0.5, 0.866,
        // 0) tilts 30 degrees, about 0.52, and counts as a slope; the limit 0.6981317 is 40
        // degrees, so 45 does not.
        const float a = WrapAngle(mathconst::kHalfPi - std::atan2(n.y, std::sqrt(n.x * n.x + n.z * n.z)));
        slope = a > 0.0f && a < 0.6981317f;
    }
    const float height = position->m_position.y;
    // Looks one vertical step ahead: height 10, speed -0.3, ground 9.5 and tolerance 0.5 compare
    // 9.7 with 10 and count as near.
    const bool near = height + position->m_verticalSpeed <= position->GetGroundHeight() + tolerance;
    const bool grounded = position->IsAtGroundFor(0, position->m_verticalSpeed, height);
    // The tolerance helps only on a slope. On flat or steeper ground IsAtGroundFor alone decides.
    if (!grounded && !(slope && near)) return;
    position->m_fallStartHeight = 0.0f;
    position->SnapMoveTargetToGround();
    position->SnapToGroundHeight();
}
