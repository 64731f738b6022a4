/*
 * Runs a standing talker's frame through overrides of its base controller. BeginFrame takes the
 * actor's marks and decides whether the talker waits for resources, is released, or restarts with
 * a newly bound node set. Update turns it, ends a finished node and looks for a link, while
 * UpdateAfterInput refreshes the node state, the hold record and the node's events. The current
 * node and the action clock are shared by these steps: the hold record is picked from both, and
 * the sub-motion depends on the node's header. State bit 54 carries a speed change to ApplyMotion
 * until UpdateFromMotion drops it.
 */
#include "game/action/actions/TalkController.h"

#include "game/action/ActorAngles.h"
#include "game/action/actions/FieldActionSteps.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeHeaderFields.h"
#include "game/action/actions/MotionNodeRecords.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCommands.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/PairRequests.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/MotionCartridge.h"
#include "game/action/model/MotionModuleBase.h"
#include "game/action/model/ResourceManagerSet.h"
#include "game/action/model/RscLoader.h"
#include "source/system/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr std::uint64_t TalkBit(std::uint32_t n) { return std::uint64_t{1} << n; }
constexpr std::uint32_t kTalkPackLimit = 3072;
constexpr std::uint32_t kTalkNoArmy = 536;
constexpr std::int32_t kTalkDirectorEvent = 4;
// Conditions 0..152 fill the set; the bits above stay clear.
constexpr std::uint32_t kTalkConditionSetIds = 153;
// Speed indices below this name one of the body's secondary motions.
constexpr std::uint8_t kTalkSpeedVariants = 22;

// Hold records: start (i16), two weapon ids, end (i16), two words.
bool TalkHoldsAlike(const std::uint8_t* a, const std::uint8_t* b) {
    // Two null records count as alike here, so the next line only has to reject the case where one
    // of them is null.
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    const auto key = [](const std::uint8_t* r) {
        // Joins the two words into one number: 12 and 34 give 120034. Start and end are left out
        // of the comparison, so records with different time windows but the same weapons and words
        // are alike.
        return static_cast<std::uint32_t>(motnode::ReadU16(r + 6)) * 10000u + motnode::ReadU16(r + 8);
    };
    return a[2] == b[2] && a[3] == b[3] && key(a) == key(b);
}
} // namespace

float CVeskModuleActionMotNodeTalk::GetFacingLimit(float step) {
    // One value for the whole run, fixed by the first call (initialised once, under
    // the language's guard).
    static const float limit = 0.10471976f * step;
    return limit;
}

void CVeskModuleActionMotNodeTalk::AdvanceTime(float step) {
    // The old step must be saved before the new one overwrites it.
    m_previousStep = m_actionStep;
    m_actionStep = step;
}

void CVeskModuleActionMotNodeTalk::FaceSelectedTalker() {
    IActionWorld& world = GetActionWorld();
    const std::uint32_t army = GetArmySlotOfUnit(m_status->GetId());
    if (world.FindPartySlotOfUnit(army) == 5) return;
    if (army >= kTalkNoArmy || (army != world.GetCampMenuUnit() && army != world.GetCampSelectedUnit())) return;
    const CVeskDataBase* player = GetActorById(static_cast<std::int32_t>(GetPlayerUnitId(0)));
    CVeskModulePositionBase* own = GetActivePositionModule();
    if (player == nullptr || own == nullptr) return;
    const Vector4 at = own->GetPosition();
    const Vector4 to = player->GetPositionModule()->GetPosition();
    // With x as the first argument, yaw 0 looks along +z, and a player straight along +x gives a
    // quarter turn.
    const float target = std::atan2(to.x - at.x, to.z - at.z);
    const float limit = GetFacingLimit(m_actionStep);
    // The difference is wrapped before it is clamped, so the talker turns the short way round.
    // From 170 to -170 degrees the raw difference is -340, but the wrapped one is 20, of which one
    // frame takes at most the limit.
    const float d = std::clamp(WrapAngle(target - own->m_rotation.y), -limit, limit);
    own->m_rotation.y = WrapAngle(WrapAngle(own->m_rotation.y + d));
}

void CVeskModuleActionMotNodeTalk::Update(std::int32_t /*frame*/) {
    FaceSelectedTalker();
    // A finished node is dealt with before the link search, so ChooseTalkLink starts from the node
    // that FinishNode left current. The flag is cleared afterwards, which also drops a node end
    // raised during FinishNode.
    if ((m_requestFlags & motreq::kNodeEnd) != 0) {
        FinishNode();
        m_requestFlags &= ~motreq::kNodeEnd;
    }
    ChooseTalkLink();
}

void CVeskModuleActionMotNodeTalk::ChooseTalkLink() {
    // Stored before ChooseLink runs, so that the links are judged by this frame's roll and not the
    // last one's.
    SetRandomPercent(static_cast<std::uint8_t>(RandomInt(100)));
    if (const std::uint8_t* link = ChooseLink(GetCurrentNode(), true, nullptr)) TakeLink(link, true);
}

void CVeskModuleActionMotNodeTalk::UpdateAfterInput(std::int32_t /*frame*/) {
    // Comes first because UpdateHoldRecord reads the current node and the action clock.
    UpdateNodeState();
    UpdateHoldRecord();
    RunNodeEvents();
    ApplyPartSwapList();
    GetActionWorld().PostDirectorEvent(m_status->GetId(), kTalkDirectorEvent, GetCurrentNode());
}

void CVeskModuleActionMotNodeTalk::BeginFrame() {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return;
    // The bits are taken in one step: a mark raised from another job meanwhile waits.
    const std::uint16_t marks = system->m_actors.TakeMarkBits(m_status->GetId(), 0x43u);
    // With no mark, a talker waits for its resources as the controller's units do: a
    // camp's people are placed before their models and motions are asked for, and no
    // mark follows the load, so without the poll they would stay hidden and frozen. One
    // made with its resources already there binds its node set on its first frame.
    if (marks == 0) {
        // State bit 18 means the talker is already waiting, and then the check runs only on the
        // one-second pulse. A talker that is not waiting but has no node set is checked at once,
        // and starts to wait if the check fails.
        if (m_status->TestState(TalkBit(18))) {
            if (IsOncePerSecondPulse()) RunReadinessCheck();
        } else if (m_nodeSet == nullptr && !RunReadinessCheck()) {
            m_status->SetState(0x75880);
        }
        return;
    }
    // 0x75880 holds bits 7, 11, 12, 14, 16, 17 and 18, of which a release clears only 11, 17 and
    // 18. This mark goes before 0x02: when both arrive in one frame the talker ends up released,
    // while the other order would leave it waiting.
    if ((marks & 0x01u) != 0) m_status->SetState(0x75880);
    const auto release = [this] {
        if (!m_status->TestState(TalkBit(18))) return;
        m_status->ClearState(TalkBit(11) | TalkBit(17) | TalkBit(18));
        m_requestFlags |= motreq::kImmediate;
    };
    if ((marks & 0x02u) != 0) release();
    if ((marks & 0x40u) != 0 && m_status->TestState(TalkBit(0) | TalkBit(1))) {
        release();
        m_status->RefreshTalkState();
        // The nodes and links belong to the old set, so all of them are forgotten before
        // BindNodeSet runs. If no valid pack is found, m_nodeSet stays null and later frames
        // without a mark go back to the readiness check.
        m_nodeSet = nullptr;
        m_currentNode = m_previousNode = nullptr;
        SetTakenLink(nullptr);
        SetDeferredLink(nullptr);
        m_entryClock = -1.0f;
        m_actionClock = 0.0f;
        BindNodeSet();
        m_requestFlags |= TalkBit(5);
    }
}

void CVeskModuleActionMotNodeTalk::UpdateFromMotion(CVeskModuleMotionBase* motion) {
    CVeskModuleActionMotNode::UpdateFromMotion(motion);
    // ApplyMotion starts the speed variant only while bit 54 is set; dropping it here keeps the
    // fade from being requested again on later frames.
    m_stateFlags &= ~TalkBit(54);
}

void CVeskModuleActionMotNodeTalk::PrepareDraw(CVeskModulePositionBase* position) {
    position->SetActorId(m_status->GetId());
    // The height is settled before the base class prepares the drawing, so that it works from the
    // grounded position.
    PlaceOnGroundUnderCeiling(position, 100.0f);
    CVeskModuleActionMotNode::PrepareDraw(position);
}

void CVeskModuleActionMotNodeTalk::UpdateModel(CVeskModuleModelBase* model) {
    CVeskModuleActionMotNode::UpdateModel(model);
    if ((m_requestFlags & TalkBit(47)) != 0) {
        model->SetFlag14();
        model->SetFlag15();
        model->SetFlag16();
    }
    // The talker the camp has selected looks at its partner; every other one looks
    // ahead again. A talker without an army is never the camp's (536 is "none" on
    // both sides).
    IActionWorld& world = GetActionWorld();
    const std::int32_t unit = m_status->GetId();
    std::int32_t partner = -1;
    const bool battle = world.GetTalkPartnerActor(&partner);
    const std::uint32_t army = GetArmySlotOfUnit(unit);
    const bool selected =
        army < kTalkNoArmy && (army == world.GetCampMenuUnit() || army == world.GetCampSelectedUnit());
    if (battle && !selected) {
        ClearFacing(unit);
    } else if (model->HasFunctionA()) {
        // The partner's model is written too: the camp's two selected talkers may run
        // on both job threads.
        const CActionUiLock lock;
        FaceEachOther(unit, partner);
    }
}

void CVeskModuleActionMotNodeTalk::ApplyMotion(CVeskModuleMotionBase* motion, bool frozen) {
    CVeskModuleActionMotNode::ApplyMotion(motion, frozen);
    if (motion != nullptr && (m_stateFlags & TalkBit(54)) != 0) ApplyMotionSpeedVariant(motion);
}

void CVeskModuleActionMotNodeTalk::ApplyMotionSpeedVariant(CVeskModuleMotionBase* motion) {
    // Null stands for no sub-motion. Kinds outside 0..23, and speed indices of 22 or more, keep
    // it, so the call at the end fades to nothing.
    MotionHolder variant = nullptr;
    const std::int32_t kind = m_status->GetKind();
    if (kind >= 0 && kind < 24) {
        const CUnitKey& key = static_cast<const CVeskModuleStatusUnitCommon*>(m_status)->m_unitKey;
        const std::int32_t body = IsValidUnitKeyForQuery(key) ? GetActionWorld().GetCostumeValue(key) : -1;
        const CVeskResourceManagerSet* resources = GetResourceManagerSet();
        if (GetMotionSpeedIndex() < kTalkSpeedVariants && resources != nullptr)
            variant = resources->GetBodySecondaryMotion(body, GetMotionSpeedIndex());
        const CVeskMotionEntry* node = GetCurrentNode();
        // On such a node the sub-motion is cut at once: the running fade is stopped first, then
        // the empty motion is set with no fade time. The early return keeps the fade below from
        // starting again.
        if (node != nullptr && node->nodeRecord != nullptr && CVeskNodeHeader(node->nodeRecord).Bit(14)) {
            motion->StopSubMotionFade();
            motion->SetSubMotion(nullptr, 0.0f);
            return;
        }
    }
    motion->FadeSubMotion(variant, FieldCommonWord(197));
}

void CVeskModuleActionMotNodeTalk::SetMotionSpeedIndex(std::int32_t value) {
    // The comparison is made on bytes, so -1 equals a stored 255. That lies above the 22 variants
    // and names no secondary motion.
    if (static_cast<std::uint8_t>(value) == GetMotionSpeedIndex()) return;
    CVeskModuleActionMotNode::SetMotionSpeedIndex(value);
}

void CVeskModuleActionMotNodeTalk::Reserved56(std::uint8_t* out) {
    // The caller's buffer must hold 32 bytes. Condition 10 lands in byte 1, bit 2, and the last
    // one, 152, in byte 19, bit 0.
    std::memset(out, 0, 32);
    for (std::uint32_t id = 0; id < kTalkConditionSetIds; ++id)
        if (EvaluateCondition(id, 0xFFFFFFFFu, true)) out[id >> 3] |= static_cast<std::uint8_t>(1u << (id & 7u));
}

bool CVeskModuleActionMotNodeTalk::HasLinkCondition(const std::uint8_t* link, std::uint32_t index) const {
    // The index is checked first, so Condition is not asked for a slot past the link's last one.
    return index < CVeskNodeLink::kConditionCount && CVeskNodeLink(link).Condition(index) < kTalkConditionLimit;
}

void CVeskModuleActionMotNodeTalk::BindNodeSet() {
    const std::uint32_t pack = GetMotionPackIndex(static_cast<const CVeskModuleStatusUnitCommon*>(m_status)->m_unitKey);
    // An index out of range leaves the present node set in place and skips OnSpawned.
    if (pack >= kTalkPackLimit) return;
    SetNodeSet(GetMotionCartridgeList().Find(static_cast<std::int32_t>(pack)));
    OnSpawned();
}

void CVeskModuleActionMotNodeTalk::FinishNode() {
    // Without the hold request the base class ends the node as usual. With it, the same motion
    // number is looked up and started again, so the talker repeats its node.
    if ((m_requestFlags & motreq::kHold) == 0) {
        CVeskModuleActionMotNode::FinishNode();
        return;
    }
    SetTakenLink(nullptr);
    const CVeskMotionEntry* old = GetCurrentNode();
    const CVeskMotionEntry* again = old != nullptr ? FindNode(old->motionNumber) : nullptr;
    if (again == nullptr) return;
    // Read before StartNode changes the current node. A start other than -1 wins: an old start of
    // 12 puts the clock at 12 whatever the new node says, while an old -1 with a new 5 gives 5.
    const std::int16_t oldStart = old->nodeRecord != nullptr ? CVeskNodeHeader(old->nodeRecord).DefaultStart() : -1;
    m_requestFlags &= ~motreq::kServed;
    CVeskModuleActionMotNode::StartNode(again->motionNumber);
    const CVeskMotionEntry* now = GetCurrentNode();
    const std::int16_t newStart =
        now != nullptr && now->nodeRecord != nullptr ? CVeskNodeHeader(now->nodeRecord).DefaultStart() : 0;
    m_actionClock = static_cast<float>(oldStart != -1 ? oldStart : newStart);
    // Cleared a second time so that a link recorded while the node started does not survive.
    SetTakenLink(nullptr);
}

void CVeskModuleActionMotNodeTalk::SelectHoldRecord() {
    const CVeskMotionEntry* node = GetCurrentNode();
    const CVeskMotionCartridgeData* set = GetNodeSet();
    const std::uint8_t* candidate = m_defaultHold;
    if (node != nullptr && set != nullptr) {
        const float t = m_actionClock;
        const float s = m_actionStep;
        for (std::uint32_t i = 0; i < node->item4.count; ++i) {
            const std::uint8_t* record = set->GetItem4Record(node->item4.start + i);
            if (record == nullptr) continue;
            const float start = motnode::ReadI16(record);
            const float end = motnode::ReadI16(record + 4);
            // With a step of 1, a window of 10..20 is live from just after 9 until just before 20,
            // so it is taken up to a step early. The second test serves windows whose end is not
            // past their start: 10..10 at clock 10 fails the first, as 10 is not below 10, but
            // passes the second.
            if ((start - s < t && t < end) || (t <= start && end < t + s)) {
                candidate = record;
                break;
            }
        }
    }
    // An alike record keeps the old pointer and sends no request, so the props are not attached
    // anew each frame.
    if (m_currentHold != nullptr && TalkHoldsAlike(m_currentHold, candidate)) return;
    m_previousHold = m_currentHold;
    m_currentHold = candidate;
    // The record is passed from byte 2, past the start time, so the request begins at the weapon
    // ids. A null candidate becomes the current record but requests nothing.
    if (CVeskDataBase* actor = m_status->GetActor(); actor != nullptr && candidate != nullptr)
        RequestWeaponAttachments(actor, candidate + 2);
}

void CVeskModuleActionMotNodeTalk::ResetHoldRecord() {
    // Record 0 of the set is the fallback for SelectHoldRecord. The pointer refers to the set's
    // own data, so it has to be taken again after another set is bound.
    m_defaultHold = GetNodeSet() != nullptr ? GetNodeSet()->GetItem4Record(0) : nullptr;
}
