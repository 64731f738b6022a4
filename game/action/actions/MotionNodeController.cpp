// The motion-node controller's life cycle, action step, request service and node
// changes.
#include "game/action/actions/MotionNodeController.h"

#include "engine/model/MotionData.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeHooks.h"
#include "game/action/actions/MotionNodeRecords.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/AttackRecordView.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/AttackSpawning.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/RscLoader.h"
#include "source/system/LogFile.h"
#include "source/system/Random.h"

#include <cmath>
#include <new>

namespace {

using motreq::Bit;

// A full turn, outside the -pi to pi range of a real bearing, so it cannot be mistaken for one.
constexpr float kNoAngle = 6.2831855f;
constexpr std::uint32_t kRepeatCap = 65535;
// Controllers Init rebuilds as their classes, and the order Term destroys them in.
constexpr std::uint32_t kBuiltControllers[] = {1, 2, 3, 4, 6, 7, 8};
// Names the same controllers as the build list. Slots 0 and 5 are absent from both, because those
// two plain controllers outlive Term and are destroyed by the destructor.
constexpr std::uint32_t kTermOrder[] = {6, 4, 3, 8, 7, 2, 1};
// Requests that keep a steadily moving actor from skipping its choice.
constexpr std::uint64_t kNoSkipRequests = 0x7Fu | Bit(34) | Bit(35) | Bit(36) | Bit(44);
// The node category of a unit's special attack (the scene-light node).
constexpr std::int32_t kSpecialAttackNodeCategory = 6;

// Init leaves the view mode of these kinds at 0, which keeps UpdateChoiceSkip from ever skipping
// their choice.
bool IsMotNodeClassKind(std::int32_t kind) { return kind == 9 || kind == 10 || (kind >= 25 && kind <= 33); }

} // namespace

// Kinds 0 to 23 are the units, and only for them is the cast to the unit class valid. The result
// is -1 when there is no usable set, which BindNodeSet rejects.
std::int32_t NodeSetIdOfStatus(const CVeskModuleStatusBase* status) {
    if (status == nullptr) return -1;
    // The loader publishes a unit's cartridge by its pack, not by the bare motion set:
    // a family member's variant moves it, so the set alone finds another one or none.
    if (status->GetKind() >= 0 && status->GetKind() <= 23) {
        const CUnitKey& key = static_cast<const CVeskModuleStatusUnitCommon*>(status)->m_unitKey;
        if (key.kind == CUnitKey::kNone) return status->GetMotionSetId();
        const std::uint32_t pack = GetMotionPackIndex(key);
        // The pack index is unsigned, so an oversized "not found" value fails this bound and
        // becomes -1 instead of being cast into a plausible id.
        return pack < static_cast<std::uint32_t>(kMotionSetIdLimit) ? static_cast<std::int32_t>(pack) : -1;
    }
    return status->GetMotionSetId();
}

// The derived controllers are built by placement new in the slots where plain ones lived, so they
// must not be larger than the base class. A new member in one of them stops the build here.
static_assert(sizeof(CPushButtonFRateController) == sizeof(CFRateController));
static_assert(sizeof(CDamageFRateController) == sizeof(CFRateController));
static_assert(sizeof(CValueRateController) == sizeof(CFRateController));

CVeskModuleActionMotNode::CVeskModuleActionMotNode() {
    // Every slot starts as a plain controller, so the table can be used before Init swaps in the
    // specialised classes.
    for (std::uint32_t i = 0; i < kRateControllerCount; ++i) m_rateTable[i] = new (m_rateStorage[i]) CFRateController;
    for (auto& list : m_spawnedLists)
        for (std::int16_t& entry : list) entry = -1;
}

CVeskModuleActionMotNode::~CVeskModuleActionMotNode() {
    // The plain controllers 0 and 5 live from construction on; the others only while
    // the table points at them.
    for (std::uint32_t i = 0; i < kRateControllerCount; ++i) {
        if (m_rateTable[i] != nullptr)
            m_rateTable[i]->~CFRateController();
        else if (i == 0 || i == 5)
            std::launder(reinterpret_cast<CFRateController*>(m_rateStorage[i]))->~CFRateController();
    }
}

void CVeskModuleActionMotNode::ConstructRateControllers() {
    for (std::uint32_t i : kBuiltControllers) {
        // The occupant is destroyed before its storage is reused. The null test covers a slot that
        // Term has already emptied, so Init can run again after Term.
        if (m_rateTable[i] != nullptr) m_rateTable[i]->~CFRateController();
        void* at = m_rateStorage[i];
        if (i == 1)
            m_rateTable[i] = new (at) CPushButtonFRateController;
        else if (i == 2 || i == 4 || i == 6)
            m_rateTable[i] = new (at) CDamageFRateController;
        else
            m_rateTable[i] = new (at) CValueRateController;
    }
    // After Term the table no longer points at controllers 0 and 5, although the objects are still
    // alive in their storage. They are found again here, not rebuilt, so their state carries over.
    for (std::uint32_t i : {0u, 5u}) m_rateTable[i] = std::launder(reinterpret_cast<CFRateController*>(m_rateStorage[i]));
}

void CVeskModuleActionMotNode::ResetRateControllers() {
    for (CFRateController* controller : m_rateTable)
        if (controller != nullptr) controller->Reset();
}

bool CVeskModuleActionMotNode::IsUnitActor() const {
    return m_status != nullptr && m_status->GetKind() >= 0 && m_status->GetKind() <= 23;
}

// 316 is one past the last unit id and means "not a unit"; AdvanceTime tests for it before using
// the army slot.
std::int32_t CVeskModuleActionMotNode::GetUnitId() const { return IsUnitActor() ? m_status->GetId() : 316; }

void CVeskModuleActionMotNode::Init() {
    ConstructRateControllers();
    m_viewMode = 0;
    // View mode 2 goes to actors with none of the status bits 0, 1 and 38 whose kind is outside
    // the listed ones. A nonzero mode is what allows a steadily moving actor to skip its link
    // choice.
    if (m_status != nullptr && !m_status->TestState(Bit(0) | Bit(1) | Bit(38)) && !IsMotNodeClassKind(m_status->GetKind()))
        m_viewMode = 2;
    m_alternateMotion = IsUnitActor() && TestUnitArmyFlags(GetUnitId(), Bit(57)) ? 1 : 0;
    // The immediate request makes a coming Update look for a flag-2 link of the start node without
    // any input.
    m_requestFlags |= motreq::kImmediate | motreq::kInitDone;
}

std::int32_t CVeskModuleActionMotNode::Term() {
    for (std::uint32_t i : kTermOrder) {
        if (m_rateTable[i] != nullptr) m_rateTable[i]->~CFRateController();
    }
    // Clears all entries, including 0 and 5, whose objects were not destroyed above. The
    // destructor takes a null entry 0 or 5 as the sign to destroy that object through its storage,
    // and so each controller is destroyed once.
    for (CFRateController*& controller : m_rateTable) controller = nullptr;
    return CVeskModuleActionMotNodeCommon::Term();
}

void CVeskModuleActionMotNode::ClearWorkingBlock() {
    for (float& timer : m_timers) timer = 0.0f;
    m_fadeTime = 0.0f;
    m_fadeTimeLeft = 0.0f;
}

void CVeskModuleActionMotNode::ClearReaction() {
    m_reaction = SVeskReactionRecord{};
    m_reactionAngleCopy = kNoAngle;
    m_storedEntryFacing = FLT_MAX;
}

void CVeskModuleActionMotNode::OnSpawned() {
    ClearWorkingBlock();
    // Units ask the world for their spawn node; other actors, and units given a negative answer,
    // start in node 0.
    std::int32_t spawnNode = IsUnitActor() ? GetActionWorld().GetUnitSpawnNode(static_cast<std::uint32_t>(GetUnitId())) : 0;
    if (spawnNode < 0) spawnNode = 0;
    StartNode(spawnNode);
    // The clears follow StartNode because it counts a repeat when the motion number equals the
    // previous node's. Done before it, a respawned actor could begin with a repeat count of 1.
    m_previousNode = nullptr;
    m_entryClock = -1.0f;
    m_takenLink = nullptr;
    m_actionClock = 0.0f;
    m_repeatCount = 0;
    m_pendingLink = nullptr;
    m_requestFlags &= ~motreq::kPendingStored;
    ClearReaction();
    m_stateFlags &= ~(Bit(20) | Bit(22) | Bit(23));
    ResetRateControllers();
    m_requestFlags &= ~Bit(19);
    ResetHoldRecord();
}

void CVeskModuleActionMotNode::BindNodeSet() {
    if (m_status == nullptr || m_status->TestState(Bit(18))) return;
    const std::int32_t id = GetNodeSetId();
    // The id is checked before the lookup, so an actor without a usable set keeps its present
    // binding and is not respawned.
    if (id < 0 || id >= kMotionSetIdLimit) return;
    m_nodeSet = GetMotionCartridgeList().Find(id);
    // Must follow the binding, because the spawn starts a node out of the new set.
    OnSpawned();
}

// --- the action step ---

void CVeskModuleActionMotNode::AdvanceTime(float step) {
    // Both buttons are asked, whichever answers first.
    const bool pressedB = TestAction(m_input, 1, 1, 0.0f);
    const bool pressedA = TestAction(m_input, 0, 1, 0.0f);
    const bool pressed = pressedA || pressedB;
    for (std::uint32_t i = 0; i < 7; ++i) {
        CFRateController* controller = m_rateTable[i];
        // The rates of the running controllers multiply: a step of 1.0 under two controllers at
        // 0.5 becomes 0.25. Slots 7 and 8 take no part in this.
        if (controller != nullptr && controller->IsRunning()) step *= controller->GetRate(pressed);
    }
    // Timer 0 stops the action by itself. Timer 1 stops it only once timer 2 has run out, so timer
    // 2 acts as a delay before that stop.
    if (m_timers[0] > 0.0f || (m_timers[2] <= 0.0f && m_timers[1] > 0.0f)) step = 0.0f;
    if ((m_stateFlags & (Bit(55) | Bit(56))) != 0) step = 0.0f;
    if (IsUnitActor()) {
        const std::int32_t unit = GetUnitId();
        if (TestUnitArmyFlags(unit, Bit(13))) step = 0.0f;
        float factor = 0.0f;
        const std::uint32_t army = GetArmySlotOfUnit(unit);
        // A unit whose army slot or action speed cannot be found gets a factor of 0 and stands
        // still. Actors that are not units skip this scaling and keep their step.
        if (unit >= 316 || army >= 536 || !GetActionWorld().GetArmyActionSpeed(army, &factor)) factor = 0.0f;
        step *= factor;
    }
    // The old step is saved before it is overwritten; swapping these two lines would make both
    // values equal.
    m_previousStep = m_actionStep;
    m_actionStep = step;
}

void CVeskModuleActionMotNode::StartFrameRateController(std::uint32_t index, float duration, float rate,
                                                        std::int32_t parameter) {
    CFRateController* controller = GetRateController(index);
    // The signed parameter is widened to 64 bits with its sign, so -1 arrives as all bits set, not
    // as 0xFFFFFFFF.
    if (controller != nullptr) controller->Start(duration, rate, static_cast<std::uint64_t>(parameter));
}

// --- the request service ---

void CVeskModuleActionMotNode::Update(std::int32_t frame) {
    m_frameTag = -1;
    UpdateViewMode();
    // Runs before the flags are copied, so a deferred link whose hold has just ended can be served
    // in this same call.
    PromoteDeferredLink();
    if ((m_requestFlags & motreq::kChoiceSkip) != 0) return;

    // One request a frame, in this order; the others wait.
    const std::uint64_t requests = m_requestFlags;
    // The branches test a copy of the flags, so a request raised by a handler does not start a
    // second one in the same chain.
    bool served = true;
    if ((requests & motreq::kImmediate) != 0) {
        ServeImmediateLink();
    } else if ((requests & motreq::kDeferredTake) != 0) {
        const std::uint8_t* link = m_deferredLink;
        // The member is cleared before the link is served, because TakeLink may defer the link
        // again and store it there. Clearing it afterwards would lose that link while its flag
        // stayed set.
        m_deferredLink = nullptr;
        ServeStoredLink(link);
    } else if ((requests & motreq::kPendingTake) != 0) {
        ServeStoredLink(m_pendingLink);
    } else if ((requests & motreq::kReaction) != 0) {
        ServeReaction();
    } else if ((requests & motreq::kNodeEnd) != 0) {
        FinishNode();
    } else if ((requests & motreq::kReset) != 0) {
        ServeReset();
    } else {
        // Bit 5 has no handler in this chain; counting it as served merely makes the clearing
        // below run for it.
        served = (requests & Bit(5)) != 0;
    }
    // Cleared after the handlers, not before: TakeLink still reads the reaction request to pick
    // the direction variant of its target node.
    if (served) m_requestFlags &= ~motreq::kServed;
    ChooseNextLink(frame);
}

void CVeskModuleActionMotNode::ServeImmediateLink() {
    if (m_currentNode != nullptr) {
        for (std::uint32_t i = 0; i < m_currentNode->transitions.count; ++i) {
            const std::uint8_t* link = GetNodeLink(m_currentNode, i);
            // Takes the first flag-2 link, in node order, whose conditions hold. Its input is not
            // tested.
            if (link == nullptr || !CVeskNodeLink(link).Flag(2) || !TestLinkConditions(link, true)) continue;
            TakeLink(link, false);
            // Needed for more than speed: TakeLink has changed the current node, so going on would
            // apply this index to the links of another node.
            break;
        }
    }
    // The army flag goes down whether or not a link was taken.
    if (IsUnitActor()) ClearUnitArmyFlags(GetUnitId(), Bit(28));
}

void CVeskModuleActionMotNode::ServeStoredLink(const std::uint8_t* link) {
    if (link != nullptr) TakeLink(link, false);
    // The reaction is cleared after the take because CanChangeNode and TakeLink still read its
    // kind and angle. A null link takes nothing but clears it all the same.
    ClearReaction();
    m_stateFlags &= ~(Bit(20) | Bit(22) | Bit(23));
}

void CVeskModuleActionMotNode::ServeReaction() {
    m_overridePosition = nullptr;
    // Read before the loop, since TakeLink changes the node that the attribute belongs to. The
    // comparison afterwards finds the hit that switched it on.
    const bool carriedBefore = QueryNodeAttribute(11);
    if (m_currentNode != nullptr) {
        for (std::uint32_t i = 0; i < m_currentNode->transitions.count; ++i) {
            const std::uint8_t* link = GetNodeLink(m_currentNode, i);
            if (link == nullptr) continue;
            const CVeskNodeLink view(link);
            if (!view.Flag(3) || view.Kind() != 0) continue;
            // Only flag-22 links are bound to their frame window here; the other reaction links
            // can be taken at any point of the node.
            if (view.Flag(22) && !IsLinkWindowLive(link)) continue;
            if (!TestLinkConditions(link, true)) continue;
            TakeLink(link, true);
            break;
        }
    }
    // A player's hit that just made this actor carried takes it along.
    if (!carriedBefore && QueryNodeAttribute(11) && m_status != nullptr && m_reaction.attackRecord != nullptr &&
        ((m_reaction.attackRecord->flagsA >> 54) & 1u) == 0) {
        CVeskDataBase* attacker = m_reaction.attacker >= 0 ? GetActorById(m_reaction.attacker) : nullptr;
        // The attacker must still count (bit 2 clear) and carry status bit 0 or 1.
        if (attacker != nullptr && !attacker->GetStatusModule()->TestState(Bit(2)) &&
            attacker->GetStatusModule()->TestState(Bit(0) | Bit(1)))
            SpawnBlowInvolve(reinterpret_cast<std::uintptr_t>(m_reaction.attackRecord), m_status->GetActor(), attacker);
    }
    // Comes last because the steps above still need the reaction's attacker, attack record and
    // angle.
    ClearReaction();
    m_stateFlags &= ~(Bit(20) | Bit(22) | Bit(23));
}

void CVeskModuleActionMotNode::FinishNode() {
    // The end of a node is resolved in a fixed order: reserved link, hold, open-ended kind-1
    // links, the flag-1 fallback, then node 0. A reserved link counts while its window is not
    // over: with an end of 40 it is taken at clock 38 and passed over at 41.
    if ((m_requestFlags & motreq::kPendingStored) != 0 && m_pendingLink != nullptr &&
        m_actionClock <= static_cast<float>(CVeskNodeLink(m_pendingLink).WindowEnd())) {
        TakeLink(m_pendingLink, false);
        return;
    }
    if ((m_requestFlags & motreq::kHold) != 0) {
        if (m_currentNode != nullptr) {
            // The number is copied first because StartNode replaces the current node. A hold thus
            // restarts the same node from its default start frame.
            const std::int32_t id = m_currentNode->motionNumber;
            StartNode(id);
            if (m_currentNode != nullptr) m_actionClock = CVeskNodeHeader(m_currentNode->nodeRecord).DefaultStart();
        }
        return;
    }
    const std::uint8_t* fallback = nullptr;
    if (m_currentNode != nullptr) {
        for (std::uint32_t i = 0; i < m_currentNode->transitions.count; ++i) {
            const std::uint8_t* link = GetNodeLink(m_currentNode, i);
            if (link == nullptr) continue;
            const CVeskNodeLink view(link);
            if (view.Kind() != 1 || view.WindowEnd() != CVeskNodeLink::kOpenEnd || view.Flag(2) || view.Flag(3)) continue;
            if (view.Flag(1)) {
                // The fallback is remembered without testing its input or conditions and is used
                // when no ordinary link passes. With several flag-1 links the last one wins.
                fallback = link;
                continue;
            }
            if (TestLinkInput(link) && TestLinkConditions(link, true)) {
                TakeLink(link, false);
                return;
            }
        }
    }
    if (fallback != nullptr) {
        TakeLink(fallback, false);
        return;
    }
    StartNode(0);
    // TakeLink drops the reservation itself; this path does not go through it and has to do so
    // here, or a link of the old node would stay reserved.
    m_pendingLink = nullptr;
    m_requestFlags &= ~motreq::kPendingStored;
}

void CVeskModuleActionMotNode::ServeReset() {
    // Close to OnSpawned, but it always goes to node 0, whatever the unit's spawn node, and does
    // not itself clear the hold record or state bits 20, 22 and 23.
    ClearWorkingBlock();
    StartNode(0);
    m_previousNode = nullptr;
    m_takenLink = nullptr;
    m_entryClock = -1.0f;
    m_actionClock = 0.0f;
    m_repeatCount = 0;
    m_pendingLink = nullptr;
    m_requestFlags &= ~motreq::kPendingStored;
    ClearReaction();
    ResetRateControllers();
    m_requestFlags &= ~Bit(19);
}

void CVeskModuleActionMotNode::ChooseNextLink(std::int32_t frame) {
    // A restart overrides the hold and the normal choice, and it drops the requests of the kServed
    // mask so that none of them acts on the fresh node.
    if ((m_requestFlags & motreq::kRestart) != 0) {
        m_takenLink = nullptr;
        OnSpawned();
        m_requestFlags &= ~motreq::kServed;
        return;
    }
    if ((m_requestFlags & motreq::kHold) != 0) return;
    if (m_input != nullptr) {
        if ((m_requestFlags & Bit(22)) != 0) {
            for (std::uint32_t bit = 0; bit <= 11; ++bit) m_input->ClearButtonBit(bit);
            m_input->ClearButtonBit(15);
        }
        // The clearing then happens on the next frame.
        if ((m_requestFlags & Bit(21)) != 0 && m_input->GetButtons() != 0) m_requestFlags |= Bit(22);
    }
    // Drawn once before the choice, so all links weighed in it see the same number through
    // condition 108. Links served earlier in the same Update still used the previous draw.
    m_randomPercent = static_cast<std::uint8_t>(RandomInt(100));
    // A normal link is chosen for frame value 0 alone; other values still get the input clearing
    // and the new draw.
    if (frame != 0) return;
    const std::uint8_t* link = ChooseLink(m_currentNode, true, nullptr);
    if (link != nullptr) TakeLink(link, false);
}

void CVeskModuleActionMotNode::UpdateViewMode() {
    m_viewState = m_viewMode == 0 ? 0 : 1;
    UpdateChoiceSkip();
}

void CVeskModuleActionMotNode::UpdateChoiceSkip() {
    // The skip is decided anew on each call, so it never outlasts the conditions that allowed it.
    m_requestFlags &= ~motreq::kChoiceSkip;
    if (m_viewState == 0 || (m_requestFlags & kNoSkipRequests) != 0) return;
    const CVeskModulePositionBase* position = GetActivePositionModule();
    if (position != nullptr && position->GetMoveTarget().y < 0.0f) return;
    // Skipping needs unchanged buttons and a turn within 0.17453292 radians, which is 10 degrees.
    // Without an input module there is no skip.
    if (m_input == nullptr || !m_input->AreButtonsUnchanged() || !m_input->IsTurnWithin(0.17453292f)) return;
    if (m_pendingLink != nullptr && (m_requestFlags & motreq::kPendingStored) != 0) {
        const float b = CVeskNodeLink(m_pendingLink).WindowEnd();
        // A reserved link whose window ends in this step forbids the skip, because
        // UpdateAfterInput raises its take request only while the skip flag is clear.
        if (m_actionClock <= b && b < m_actionClock + m_actionStep) return;
    }
    m_requestFlags |= motreq::kChoiceSkip;
}

bool CVeskModuleActionMotNode::PromoteDeferredLink() {
    if ((m_requestFlags & motreq::kDeferredStored) == 0 || !CanChangeNode()) return false;
    // The link itself stays in m_deferredLink; only the flag moves from "stored" to "take", which
    // Update then serves.
    m_requestFlags &= ~motreq::kDeferredStored;
    m_requestFlags |= motreq::kDeferredTake;
    return true;
}

bool CVeskModuleActionMotNode::CanChangeNode() const {
    if ((m_stateFlags & (Bit(55) | Bit(56))) != 0) return false;
    // For units, condition 16 holds the node until it ends, but a kind-32 reaction breaks through.
    // State bits 55 and 56 above hold it for that kind too.
    return !(IsUnitActor() && HasUnitCondition16(GetUnitId()) && m_reaction.kind != 32);
}

void CVeskModuleActionMotNode::UpdateAfterInput(std::int32_t /*frame*/) {
    if ((m_requestFlags & motreq::kChoiceSkip) == 0 && m_pendingLink != nullptr &&
        (m_requestFlags & motreq::kPendingStored) != 0) {
        const float b = CVeskNodeLink(m_pendingLink).WindowEnd();
        // The half-open test fires in one step: for an end of 10 and a step of 1, clock 9.5 covers
        // it and clock 10.5 no longer does. With a step of 0 it does not fire, so a frozen action
        // keeps its reservation.
        if (m_actionClock <= b && b < m_actionClock + m_actionStep) m_requestFlags |= motreq::kPendingTake;
    }
    m_requestFlags &= ~(Bit(19) | Bit(35) | Bit(36));
    m_stateFlags &= ~(Bit(11) | Bit(12) | Bit(21));
    if ((m_requestFlags & motreq::kNewNodeMotion) != 0 && m_input != nullptr) m_input->LatchTrigger();
    RunAfterInputSteps();
}

// --- reserved links ---

std::int32_t CVeskModuleActionMotNode::CheckPendingLink(const std::uint8_t* link) {
    // The answers are 1 for no reservation, 0 when the given link has replaced the reserved one,
    // and 2 when the reservation stands.
    if ((m_requestFlags & motreq::kPendingStored) == 0 || m_pendingLink == nullptr) return 1;
    const CVeskNodeLink view(link);
    if (view.Kind() == 1) return 2;
    // Equal priority is enough to replace the reserved link, so among equals the link tested later
    // wins. Input and conditions are tested last, after the cheap checks.
    if (view.Kind() == 2 && link != m_pendingLink && view.Priority() >= CVeskNodeLink(m_pendingLink).Priority() &&
        TestLinkInput(link) && TestLinkConditions(link, true)) {
        SetPendingLink(link);
        return 0;
    }
    return 2;
}

std::int32_t CVeskModuleActionMotNode::SetPendingLink(const std::uint8_t* link) {
    // Pointer and flag belong together: readers take a link as reserved only when both are set.
    m_pendingLink = link;
    m_requestFlags |= motreq::kPendingStored;
    return 0;
}

bool CVeskModuleActionMotNode::TakeFlaggedLinkAsPending(std::uint32_t flags) {
    if (m_currentNode == nullptr) return false;
    for (std::uint32_t i = 0; i < m_currentNode->transitions.count; ++i) {
        const std::uint8_t* link = GetNodeLink(m_currentNode, i);
        // One matching flag bit is enough, and the first such link in node order is reserved
        // without testing its input or conditions. It replaces any earlier reservation.
        if (link == nullptr || (CVeskNodeLink(link).Flags() & flags) == 0) continue;
        SetPendingLink(link);
        return true;
    }
    return false;
}

bool CVeskModuleActionMotNode::GetPendingLinkKind(std::int32_t* kind) const {
    if (m_pendingLink == nullptr || (m_requestFlags & motreq::kPendingStored) == 0) return false;
    *kind = CVeskNodeLink(m_pendingLink).Kind();
    return true;
}

// --- node changes ---

void CVeskModuleActionMotNode::TakeLink(const std::uint8_t* link, bool withInput) {
    if (link == nullptr) return;
    const CVeskNodeLink view(link);
    if (!CanChangeNode()) {
        // Two holds behave differently. Under the condition-16 hold a flag-3 link is stored for
        // PromoteDeferredLink and other links are dropped. Under state bits 55 or 56 a flag-3 link
        // is taken at once and other links are dropped.
        if ((m_stateFlags & (Bit(55) | Bit(56))) == 0) {
            if (view.Flag(3)) {
                m_deferredLink = link;
                m_requestFlags |= motreq::kDeferredStored;
            }
            return;
        }
        if (!view.Flag(3)) return;
    }
    // A unit's special attack is a player's moment (its gauge spent): the log tells when a
    // blow staggers the unit out of it, and whose.
    if (view.Flag(3) && IsUnitActor() && GetCurrentNodeCategory() == kSpecialAttackNodeCategory)
        LogPrintf(GetLog(), "Action : unit %d's special attack struck out at frame %.1f by actor %d's blow\n", GetUnitId(),
                  static_cast<double>(m_actionClock), m_reaction.attacker);
    m_takenLink = link;

    // A reaction node family keeps its direction variants at consecutive ids.
    std::int32_t target = view.Target();
    if ((m_requestFlags & motreq::kReaction) != 0) {
        const float angle = m_reaction.angle;
        const float magnitude = std::fabs(angle);
        // With flag 5 and a target of 200, an angle of 0.3 gives node 200, 3.0 gives 201, 1.0
        // gives 202 and -1.0 gives 203. Flag 6 splits into two halves at 90 degrees, flag 7 by the
        // sign alone.
        if (view.Flag(5))
            target += magnitude < 0.7853982f ? 0 : (magnitude >= 2.3561945f ? 1 : (angle > 0.0f ? 2 : 3));
        else if (view.Flag(6))
            target += magnitude >= 1.5707964f ? 1 : 0;
        else if (view.Flag(7))
            target += angle < 0.0f ? 1 : 0;
    }
    StartNode(target);

    // Must follow StartNode, which clears bit 11. The new node's header can then veto it through
    // its bit 42.
    if (withInput) m_requestFlags |= Bit(11);
    if (m_currentNode != nullptr && CVeskNodeHeader(m_currentNode->nodeRecord).Bit(42)) m_requestFlags &= ~Bit(11);

    const std::uint8_t blendKind = view.BlendKind();
    const float blendFrames = view.BlendFrames();
    float offset = 0.0f;
    if (blendKind > 3) {
        m_requestFlags &= ~(Bit(18) | Bit(28));
    } else {
        m_requestFlags |= Bit(18);
        m_requestFlags &= ~Bit(28);
    }
    m_entryBlend[0] = m_entryBlend[1] = blendKind == 1 ? blendFrames : 0.0f;
    if (blendKind == 2) {
        m_requestFlags |= Bit(28);
        const float windowStart = view.WindowStart() > 0 ? static_cast<float>(view.WindowStart()) : 0.0f;
        // Blend kind 2 carries over how far the old node had run past the window start: an entry
        // clock of 25 and a start of 20 begin the new node 5 frames further in.
        offset = m_entryClock - windowStart;
    }

    float base = static_cast<float>(view.StartFrame()) + offset;
    // An explicit override takes the place of the node's default start, but both are added to the
    // link's own start frame. A start frame of 2, an offset of 5 and a default start of 10 give
    // 17.
    if (view.StartOverride() != CVeskNodeLink::kOpenEnd) {
        base = static_cast<float>(view.StartOverride()) + base;
    } else if (m_currentNode != nullptr) {
        const std::int16_t defaultStart = CVeskNodeHeader(m_currentNode->nodeRecord).DefaultStart();
        if (defaultStart != 0) base = static_cast<float>(defaultStart) + base;
    }
    m_nodeEntryTime = base;
    float clock = base;
    // Kinds 0 and 1 start the clock before the entry time, leaving room for the blend: base 10, 6
    // blend frames and a step of 1 give 5. Kind 2 starts one step past the base; kind 3 and kinds
    // above it start on the base.
    if (blendKind <= 3) {
        if ((m_requestFlags & Bit(28)) != 0)
            clock = base + m_actionStep;
        else if (blendKind != 3)
            clock = base - (blendFrames - m_actionStep);
    }
    m_actionClock = clock;
    // The reservation pointed at a link of the node just left, so it ends with the change.
    m_pendingLink = nullptr;
    m_requestFlags &= ~(motreq::kPendingStored | motreq::kPendingTake);
    ApplyNodeEntryEffects(link, withInput);
}

void CVeskModuleActionMotNode::StartNode(std::int32_t id) {
    CVeskModuleActionMotNodeCommon::StartNode(id);
    m_requestFlags |= motreq::kNewNodeMotion;
    if (m_rateTable[0] != nullptr) m_rateTable[0]->Reset();
    if (m_rateTable[8] != nullptr) m_rateTable[8]->Reset();
    m_requestFlags &= ~(Bit(7) | Bit(11) | Bit(12) | Bit(13) | Bit(14) | Bit(29));
    m_shakeType = -1;
    if (m_previousNode != nullptr && m_currentNode != nullptr &&
        m_previousNode->motionNumber == m_currentNode->motionNumber) {
        // The count stops at 65535 instead of wrapping back to 0. Nodes are compared by motion
        // number, so a node that follows itself counts as a repeat.
        if (m_repeatCount < kRepeatCap) ++m_repeatCount;
    } else {
        // These restart only when the node really changes. Repeats of one node keep adding up,
        // which conditions 59 and 81 read through the activity count and the counter.
        m_secondClock = 0.0f;
        m_counter = 0;
        if (m_input != nullptr) m_input->ResetActivityCount();
    }
    if (QueryNodeAttribute(18)) {
        // Attribute 18 makes the first step of the node a full frame, whatever slowdown or freeze
        // AdvanceTime had worked out.
        m_previousStep = m_actionStep;
        m_actionStep = 1.0f;
    }
    StopDamageSlowOnEntry();
    ApplyStartNodeEffects(id);
}

void CVeskModuleActionMotNode::StartNode(std::int32_t node, float /*blend*/, float /*rate*/) {
    // The blend and the motion rate belong to the motion playback.
    StartNode(node);
}

void CVeskModuleActionMotNode::StartNodeById(std::int32_t id, float clock) {
    // An unknown id leaves the node, the clock and the waiting requests untouched.
    if (FindNode(id) == nullptr) return;
    m_requestFlags &= ~motreq::kServed;
    StartNode(id);
    // -1.0 is the marker for "use the node's default start", compared exactly; any other value is
    // taken as the clock.
    if (clock != -1.0f)
        m_actionClock = clock;
    else if (m_currentNode != nullptr)
        m_actionClock = CVeskNodeHeader(m_currentNode->nodeRecord).DefaultStart();
    m_takenLink = nullptr;
}

// --- reactions ---

void CVeskModuleActionMotNode::RequestReaction(std::int32_t kind, float angle, float value, std::int32_t attacker,
                                               const SAttackRecordView* attackRecord) {
    // A kind-32 reaction is never replaced.
    if (m_reaction.kind != 32) m_reaction.kind = kind;
    // The kind may be kept from an earlier kind-32 reaction, but the angle, value, attacker and
    // attack record always come from the newest hit.
    m_reaction.angle = angle;
    m_reactionAngleCopy = angle;
    m_reaction.value = value;
    m_reaction.attacker = attacker >= 0 && attacker <= 315 ? attacker : -1;
    m_reaction.attackRecord = attackRecord;
    m_requestFlags |= motreq::kReaction;
    // Condition 39 reads this request bit.
    if (m_reaction.kind == 26) m_requestFlags |= Bit(53);
    if (m_reaction.kind == 32) {
        // Kind 32 drops the requests in the kServed mask so that the reaction does not wait behind
        // an earlier one. The mask takes the reaction request with it, so that is raised again.
        m_requestFlags &= ~motreq::kServed;
        m_requestFlags |= motreq::kReaction;
    }
}

void CVeskModuleActionMotNode::ApplyReactionRecord(const SVeskReactionRecord& record) {
    m_requestFlags &= ~motreq::kServed;
    RequestReaction(record.kind, record.angle, record.value, record.attacker, record.attackRecord);
}

bool CVeskModuleActionMotNode::GetReactionRecord(SVeskReactionRecord* out) const {
    *out = m_reaction;
    const CVeskDataBase* attacker = m_reaction.attacker >= 0 ? GetActorById(m_reaction.attacker) : nullptr;
    // Only the copy loses its attacker when that actor is gone; the stored record keeps the id.
    if (attacker == nullptr || attacker->GetStatusModule()->TestState(Bit(2))) out->attacker = -1;
    return true;
}

void CVeskModuleActionMotNode::SetMotionSpeedIndex(std::int32_t value) {
    // Only the low 8 bits are kept, so 256 would be stored as 0.
    m_motionSpeedIndex = static_cast<std::uint8_t>(value);
    m_stateFlags |= Bit(54);
}

bool CVeskModuleActionMotNode::GetNodeMotionTiming(float* frameCount, float* frameRate) const {
    const fzgl::CMotionData2* motion = GetNodeMotion(m_currentNode);
    // On failure the outputs are left as they were, so callers must check the result before
    // reading them.
    if (motion == nullptr) return false;
    *frameCount = static_cast<float>(motion->m_frameCount);
    *frameRate = motion->m_frameRate;
    return true;
}

bool CVeskModuleActionMotNode::GetNodeHeaderFields(std::uint8_t* byte60, std::int16_t* word44) const {
    if (m_currentNode == nullptr) return false;
    const CVeskNodeHeader header(m_currentNode->nodeRecord);
    *byte60 = header.Byte60();
    *word44 = header.SkillId();
    return true;
}

bool CVeskModuleActionMotNode::EvaluateCondition(std::uint32_t id, std::uint32_t parameter, bool withInput) const {
    // The input flag becomes the table's strict argument: with false, conditions 66, 69, 115 and
    // 116 count as met.
    return EvaluateMotionNodeCondition(*this, id, parameter, withInput);
}
