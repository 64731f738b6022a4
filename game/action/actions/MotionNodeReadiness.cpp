// The start of a motion-node actor's frame: its resources withdrawn, checked, bound,
// hidden and shown again as its mark word asks; defeat detected, reported and ended.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/MotionNodeController.h"
#include "game/action/actions/MotionNodeHeaderFields.h"
#include "game/action/core/ActionServices.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/FrameStep.h"

namespace {

using motreq::Bit;

// Bits 7, 11, 12, 14, 16, 17 and 18: the hidden mask plus bits 11 and 18. Bit 18 is what the
// methods below test for not ready, so a hidden unit can still count as ready.
constexpr std::uint64_t kUnavailableMask = 0x75880;
constexpr std::uint64_t kHiddenStateMask = 0x35080;
constexpr std::uint8_t kRemovalLogKind = 0xFF;

// Without parameter blocks the word is 0, which makes a defeat timer built from it run out at
// once.
float ReadinessCommonWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? static_cast<float>(blocks->Get(2, word)) : 0.0f;
}

bool IsMotionSetLoaded(const CVeskModuleStatusBase* status) {
    // The id is checked against the list's range before the search; a set that is found but not
    // yet loaded still counts as missing.
    const std::int32_t id = NodeSetIdOfStatus(status);
    if (id < 0 || id >= kMotionSetIdLimit) return false;
    const CVeskMotionCartridgeData* set = GetMotionCartridgeList().Find(id);
    return set != nullptr && set->IsLoaded();
}

// The unit's entry in its job's pair-release list; beyond the list's 60 entries a
// withdrawal goes unlogged.
void LogRemoval(const CVeskModuleStatusBase* status) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return;
    system->m_pairs.QueueRemovalRequest(static_cast<std::uint32_t>(status->GetId()) & 0xFFFFu, kRemovalLogKind,
                                     static_cast<std::uint32_t>(status->GetJobIndex()));
}

} // namespace

// Binds the set once it is loaded and lifts bits 11, 17 and 18 only. The other unavailable bits,
// 7, 12, 14 and 16, stay until BeginFrame serves mark 0x20. On false nothing has changed, so it
// can be called again later.
bool CVeskModuleActionMotNode::RunReadinessCheck() {
    if (m_status == nullptr || m_status->GetKind() == 24 || !IsMotionSetLoaded(m_status)) return false;
    m_status->ClearState(Bit(11) | Bit(17) | Bit(18));
    BindNodeSet();
    m_requestFlags |= Bit(30);
    return true;
}

void CVeskModuleActionMotNode::BeginFrame() {
    if (m_status == nullptr) return;
    CVeskActionSystem* system = GetActionSystem();
    const std::int32_t id = m_status->GetId();
    const std::uint16_t w = system != nullptr ? system->m_actors.TakeMarkBits(id, 0x37) : 0;
    // Read before the marks are served. Mark 0x01 uses this earlier value, while marks 0x02 and
    // 0x20 test the bit afresh and so see a withdrawal made in the same frame.
    const bool notReady = m_status->TestState(Bit(18));
    // Bits the controller does not serve still count: a word that holds any waits.
    if (w == 0) {
        if (notReady) {
            // The poll for a waiting unit is limited to the once-per-second pulse, here and under
            // mark 0x02.
            if (IsOncePerSecondPulse()) RunReadinessCheck();
        } else if (m_nodeSet == nullptr && IsUnitActor() && !RunReadinessCheck()) {
            // A unit made while its resources were already there was never marked as
            // waiting, so no poll would bind it: it binds on its first frame, or waits
            // as a not-ready unit does while its set is not published yet.
            m_status->SetState(kUnavailableMask);
        }
        return;
    }
    // Nodes and links are dropped together with the set they were taken from, so none outlives it
    // in the controller. The entry clock goes to -1, not 0.
    const auto clearNodeState = [this]() {
        m_nodeSet = nullptr;
        m_repeatCount = 0;
        m_currentNode = m_previousNode = nullptr;
        m_takenLink = m_deferredLink = nullptr;
        m_entryClock = -1.0f;
        m_actionClock = 0.0f;
    };
    // Skipped for a unit that is already not ready, so a repeated mark does not log the removal
    // twice.
    if ((w & 0x01) != 0 && !notReady) {
        clearNodeState();
        LogRemoval(m_status);
        m_status->SetState(kUnavailableMask);
    }
    if ((w & 0x02) != 0 && m_status->TestState(Bit(18)) && IsOncePerSecondPulse()) RunReadinessCheck();
    // Binds anew at once and leaves the readiness bits alone, unlike RunReadinessCheck.
    if ((w & 0x04) != 0) {
        clearNodeState();
        BindNodeSet();
    }
    // Hiding keeps the node set and the current node, so the unit can go on from them when shown;
    // only the hold records go.
    if ((w & 0x10) != 0) {
        m_status->SetState(kHiddenStateMask);
        LogRemoval(m_status);
        m_holdRecords[0] = m_holdRecords[1] = nullptr;
    }
    // Served last, so a word holding both 0x10 and 0x20 ends up shown. The set may have gone while
    // the unit was hidden, which makes it unavailable again instead.
    if ((w & 0x20) != 0) {
        m_status->ClearState(kHiddenStateMask);
        if (!IsMotionSetLoaded(m_status)) {
            m_status->SetState(kUnavailableMask);
        } else if (m_status->TestState(Bit(18))) {
            m_status->ClearState(Bit(11) | Bit(17) | Bit(18));
            BindNodeSet();
            m_requestFlags |= Bit(30);
        }
    }
}

// Runs a defeat in two stages: status bit 35 while the army holds it, bit 10 once the unit is
// defeated. The later UpdateEarly steps wait for bit 10.
void CVeskModuleActionMotNode::UpdateEarlyA() {
    if (!IsUnitActor()) return;
    const std::int32_t unit = GetUnitId();
    const std::uint32_t army = GetArmySlotOfUnit(unit);
    if (army >= 536) return;
    if (!m_status->TestState(Bit(35)) && TestUnitArmyFlags(unit, Bit(22))) m_status->SetState(Bit(35));
    if (m_status->TestState(Bit(35))) {
        // The army holds the defeat; once it lets go the unit is defeated as it stands.
        if (TestUnitArmyFlags(unit, Bit(22))) return;
        m_status->ClearState(Bit(35));
        m_status->SetState(Bit(10));
        // Army flag 23 is copied into status bit 36 at this moment, and the clearing branch
        // removes a value left from before.
        if (TestUnitArmyFlags(unit, Bit(23)))
            m_status->SetState(Bit(36));
        else
            m_status->ClearState(Bit(36));
        return;
    }
    // Past this point the defeat is new; bit 10 keeps it from being reported and started again on
    // later frames.
    if (m_status->TestState(Bit(10))) return;
    IActionWorld& world = GetActionWorld();
    const std::int32_t hp = world.GetHpByActorIndex(static_cast<std::uint32_t>(unit));
    if (hp > 0 || m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr) return;
    // No HP is not enough: the unit must also be in a node of category 2 or have state bit 28,
    // otherwise its present node plays on.
    if (CVeskNodeHeader(m_currentNode->nodeRecord).Category() != 2 && (m_stateFlags & Bit(28)) == 0) return;
    // Only the report and the hold depend on the world's permission; StartDefeat follows either
    // way.
    if (world.MayDefeatUnitNow(static_cast<std::uint32_t>(unit))) {
        world.ReportUnitDefeat(static_cast<std::uint32_t>(unit), hp);
        m_status->SetState(Bit(35));
    }
    StartDefeat();
}

void CVeskModuleActionMotNode::StartDefeat() {
    if (m_status == nullptr) return;
    m_status->SetState(Bit(10));
    // Each kind has its own timer, which IsDefeatFinished reads by the same kind. A parameter word
    // of 1500 gives 1500 / 1000 * 60 = 90, and kind 3 with a frame rate of 30 gives 600.
    switch (GetUnitDefeatKind(GetUnitId())) {
    case 1: m_timers[9] = ReadinessCommonWord(209) / 1000.0f * 60.0f; break;
    case 2: m_timers[8] = ReadinessCommonWord(204) / 1000.0f * 60.0f; break;
    case 3: m_timers[10] = 20.0f * GetFrameRate(); break;
    default: break;
    }
}

bool CVeskModuleActionMotNode::IsDefeatFinished() const {
    // A unit that is not ready need not wait for its timer.
    if (m_status != nullptr && m_status->TestState(Bit(18))) return true;
    switch (GetUnitDefeatKind(GetUnitId())) {
    case 1: return m_timers[9] <= 0.0f;
    case 2: return m_timers[8] <= 0.0f;
    // Request bit 58 can end this kind before its timer does.
    case 3: return m_timers[10] <= 0.0f || (m_requestFlags & Bit(58)) != 0;
    default: return true;
    }
}

void CVeskModuleActionMotNode::UpdateEarlyB() {
    if (!IsUnitActor()) return;
    const std::int32_t unit = GetUnitId();
    if (GetActionWorld().GetHpByActorIndex(static_cast<std::uint32_t>(unit)) > 0) return;
    // Bit 9 records that the entry was marked, so this step acts once per defeat as long as the
    // bit stays set.
    if (!m_status->TestState(Bit(10)) || m_status->TestState(Bit(9))) return;
    MarkUnitEntryA(m_status->GetActor());
    m_status->SetState(Bit(9));
}

void CVeskModuleActionMotNode::UpdateEarlyC() {
    if (m_status == nullptr || !m_status->TestState(Bit(10)) || !IsDefeatFinished()) return;
    IActionWorld& world = GetActionWorld();
    const std::int32_t id = m_status->GetId();
    {
        // The lock covers the display notice alone and is released at the closing brace, before
        // the entry and actor lists are touched.
        CActionUiLock lock;
        world.NotifyUnitDisplayLeave(id);
    }
    MarkUnitEntryA(m_status->GetActor());
    if (id >= 0 && id < 316) world.UpdateIdleUnitEntry(static_cast<std::uint32_t>(id));
    m_alternateMotion = 0;
    if (IsUnitActor()) ClearUnitArmyFlags(GetUnitId(), Bit(57));
    // From here on only the actor's removal is at stake; a unit stopped by these tests has already
    // left the display and had its entry marked.
    if (m_status->TestState(Bit(0) | Bit(1)) || m_status->TestState(Bit(25))) return;
    if (id >= 0 && id < 316 && world.IsUnitKeptAfterDefeat(static_cast<std::uint32_t>(id))) return;
    CVeskActionSystem* system = GetActionSystem();
    CVeskDataBase* actor = m_status->GetActor();
    if (system == nullptr || actor == nullptr) return;
    if (m_status->GetKind() == 24)
        system->m_actors.MarkActorForRemoval(actor);
    else
        system->m_actors.AddToUnitActorList(actor);
}

// Clears request bits 8, 41 and 45 and leaves the rest of the word standing.
void CVeskModuleActionMotNode::UpdateFrozen() { m_requestFlags &= ~(Bit(8) | Bit(41) | Bit(45)); }
