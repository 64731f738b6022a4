// The think step of one army and the steps around its tree walk.
#include "game/battle/ai/behaviour/AlgThinker.h"

#include "game/battle/AiUnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/FieldGrid.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/behaviour/AlgBehaviourFile.h"
#include "game/battle/ai/manager/AlgManager.h"

#include <cstdint>

namespace {

// Squared ground distance, height ignored; callers compare it with a squared radius and need no
// square root.
float ThinkSquared(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Whether the army's area is one of the two areas of the 500-unit cell.
bool CellHoldsArea(std::uint32_t column, std::uint32_t row, std::uint32_t area) {
    const CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || column >= field::kCells || row >= field::kCells) return false;
    const SFieldCell& cell = battle->GetCells()[FieldRecordIndex(column, row)];
    return cell.AreaA() == area || cell.AreaB() == area;
}

// The army's program only when it is one of the manager's behaviour-file slots.
CAlgBehaviourFile* HeldFile(const void* program) {
    // Works on integer addresses because the pointer may lie outside the array. The offset must be
    // a whole number of slots: exactly two slot sizes in gives slot 2, one byte further gives
    // null.
    CAlgManager* ai = GetAlgManager();
    if (ai == nullptr || program == nullptr) return nullptr;
    const auto first = reinterpret_cast<std::uintptr_t>(&ai->m_behaviourFiles[0]);
    const auto at = reinterpret_cast<std::uintptr_t>(program);
    if (at < first) return nullptr;
    const std::uintptr_t offset = at - first;
    if (offset % sizeof(CAlgBehaviourFile) != 0 || offset / sizeof(CAlgBehaviourFile) >= kBehaviourFileSlots) return nullptr;
    return &ai->m_behaviourFiles[offset / sizeof(CAlgBehaviourFile)];
}

} // namespace

// The army must not be null. The context is overwritten before the tests, so it already points at
// the new army when false is returned. The re-check count starts again here, which makes its limit
// one per think.
bool CAlgThinker::Prepare(CAlgArmy* army, bool allowControlled) {
    m_army = army;
    m_matchedEvents = 0;
    m_rechecks = 0;
    m_file = HeldFile(army->m_program);
    if (m_file == nullptr || m_file->GetFile() == nullptr || !army->IsRunning()) return false;
    if (army->IsUnitPlayerControlled() && !(allowControlled && army->HasFlag(33))) return false;
    return true;
}

void CAlgThinker::Run(CAlgArmy* army, float /*dt*/) {
    if (!Prepare(army, true)) return;
    // Both timers must have run out before a think, unless a watched event cuts the wait short.
    if ((army->m_thinkTimer > 0.0f || army->m_actionWaitTimer > 0.0f) && !army->HasWatchedEvent()) return;
    ++m_thinkCount;
    army->MeasureOrderTarget();
    ScanNearbyEnemies();
    CheckGridCell();
    Decide();
    ScheduleNextThink();
    // Must follow Decide, because it wipes the events raised since the last think.
    ResetRequests();
    CheckHeightGap();
}

// Unlike Run, this neither counts a think nor schedules the next one, so the forced army keeps its
// think timer. Passing false to Prepare means a player-controlled unit is refused whatever its
// flags.
void CAlgThinker::RunWithForcedState(CAlgArmy* army, const std::uint8_t* nodeEntry, const std::uint8_t* leafEntry,
                                     std::int32_t actionIndex) {
    // An action forces other armies from inside its own army's think, through the one
    // context: the think that called comes back to its own army, file and events.
    struct SSaved {
        CAlgThinker& thinker;
        CAlgArmy* army;
        CAlgBehaviourFile* file;
        std::uint32_t matched;
        std::int32_t rechecks;
        // Runs on every way out, including the early return after Prepare has already replaced the
        // context.
        ~SSaved() {
            thinker.m_army = army;
            thinker.m_file = file;
            thinker.m_matchedEvents = matched;
            thinker.m_rechecks = rechecks;
        }
    } saved{*this, m_army, m_file, m_matchedEvents, m_rechecks};
    if (army == nullptr || !Prepare(army, false)) return;
    army->MeasureOrderTarget();
    ScanNearbyEnemies();
    CheckGridCell();
    SAlgProgramState state = Load();
    Transition(&state, 2, -1);
    state = {nodeEntry, nullptr, -1};
    if (nodeEntry != nullptr) EnterNode(nodeEntry, false);
    if (leafEntry != nullptr) {
        state.leaf = leafEntry;
        EnterLeaf(leafEntry, false);
        // An index outside the list, such as -1, enters the leaf without an action, since
        // BeginAction and StartAction both return on it.
        state.action = actionIndex;
        // Stored before the start commands run, because they are handed the army and would
        // otherwise find its old state there.
        Store(state);
        BeginAction(actionIndex, leafEntry);
        StartAction(actionIndex, leafEntry);
    }
    // Covers the case of a null leaf entry, where the store above is skipped.
    Store(state);
    ResetRequests();
    CheckHeightGap();
}

void CAlgThinker::ScanNearbyEnemies() {
    CAlgArmy& army = *m_army;
    // Flags 4 and 5 describe this scan alone, so both are dropped first and stay clear without a
    // battle or a unit.
    army.ClearFlag(4);
    army.ClearFlag(5);
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* own = alg::UnitAt(army.GetUnitSlot());
    if (battle != nullptr && own != nullptr) {
        const std::uint32_t foes = own->GetSide() == 0 ? 1u : 0u;
        const Vector4& here = *army.GetPosition();
        const float near = static_cast<float>(AlgParam(19)), nearFlying = static_cast<float>(AlgParam(20));
        const float close = static_cast<float>(AlgParam(21));
        std::uint32_t slots[CUnitGrid::kSlots];
        const std::uint32_t found = battle->GetUnitGrid().CollectUnits(foes, here, near, slots, CUnitGrid::kSlots);
        // Counts what the grid returned, before the candidate filter drops any.
        m_foesScanned += found;
        // Gives null for a slot the scan must ignore: no army or unit, not available to the AI,
        // not running, or key kind 4.
        auto candidate = [](std::uint32_t slot) -> const CAlgArmy* {
            const CAlgArmy* other = alg::ArmyAt(slot);
            const CArmy* unit = alg::UnitAt(slot);
            if (other == nullptr || unit == nullptr || !IsUnitAvailableForAI(slot) || !other->IsRunning()) return nullptr;
            return unit->GetKey().kind == 4 ? nullptr : other;
        };
        // Stops once both flags are set, as further foes cannot change the result.
        for (std::uint32_t i = 0; i < found && !(army.HasFlag(4) && army.HasFlag(5)); ++i) {
            const CAlgArmy* other = candidate(slots[i]);
            if (other == nullptr) continue;
            const float d2 = ThinkSquared(here, *other->GetPosition());
            // Move class 3 is measured against its own radius. With radii of 40 and 15, a foe 30
            // away gives 900, within 1600 but beyond 225, so only flag 4 is set.
            const float reach = other->GetMoveClass() == 3 ? nearFlying : near;
            if (d2 <= reach * reach) army.MarkFlag(4);
            if (d2 <= close * close) army.MarkFlag(5);
        }
        // Flag 35 arms a one-time watch: the first foe inside the watch radius swaps it for flag
        // 36. The slot buffer is reused, as the first scan is finished with it.
        if (army.HasFlag(35)) {
            const float watch = static_cast<float>(AlgParam(41));
            const std::uint32_t seen = battle->GetUnitGrid().CollectUnits(foes, here, watch, slots, CUnitGrid::kSlots);
            for (std::uint32_t i = 0; i < seen; ++i) {
                const CAlgArmy* other = candidate(slots[i]);
                if (other == nullptr || ThinkSquared(here, *other->GetPosition()) > watch * watch) continue;
                army.MarkFlag(36);
                army.ClearFlag(35);
                break;
            }
        }
    }
    // Flag 36 can outlast a think: it waits until the group leader's command is 0, and only then
    // ends the order.
    if (army.HasFlag(36) && army.GetGroupLeaderCommand() == 0) {
        army.EndOrder();
        army.ClearFlag(36);
    }
    army.ClearFlag(26);
}

void CAlgThinker::CheckGridCell() {
    CAlgArmy& army = *m_army;
    std::uint32_t column = 0, row = 0;
    army.GetPathCell(&column, &row);
    const Vector4& here = *army.GetPosition();
    const std::uint32_t area = army.GetAreaIndex();
    if (army.HasFlag(10)) {
        const SFieldCellPos cell = PositionToFieldCell(here.x, here.z);
        // The flag has served its purpose once the army stands in the path cell, or when that cell
        // does not hold the army's area.
        if ((cell.x == column && cell.z == row) || !CellHoldsArea(column, row, area)) army.ClearFlag(10);
    }
    if (army.HasFlag(11)) {
        const SFieldCellPos cell = PositionToFineCell(here.x, here.z);
        // Here the path cell is counted in fine cells, two to a coarse cell along each axis: fine
        // column 7, row 4 lies in coarse column 3, row 2.
        if ((cell.x == column && cell.z == row) || !CellHoldsArea(column / 2, row / 2, area)) army.ClearFlag(11);
    }
}

void CAlgThinker::ScheduleNextThink() {
    // Raised before the manager is asked, so it sees the new value. Without a manager the think
    // timer keeps its old value.
    m_army->m_timerWord += 1;
    if (const CAlgManager* ai = GetAlgManager()) m_army->m_thinkTimer = ai->ScheduleNextThink(*m_army);
}

void CAlgThinker::ResetRequests() {
    CAlgArmy& army = *m_army;
    army.m_eventFlags = 0;
    for (std::uint32_t& source : army.m_eventSources) source = CAlgArmy::kNoSlot;
    if (army.m_dangerFlag != 0) {
        // Raised after the event word was cleared, so it survives into the next think; clearing
        // later would lose it.
        army.RaiseEvent(17);
        army.m_dangerFlag = 0;
    }
}

void CAlgThinker::CheckHeightGap() {
    CAlgArmy& army = *m_army;
    if (army.GetMoveClass() == 2) {
        // The height loses its fraction first. Cruise height 120 at y 95.7 gives a gap of 25: a
        // m_moveParam of 20 asks for a climb, one of 30 does not.
        const std::int32_t gap = army.m_cruiseHeight - static_cast<std::int32_t>(army.GetPosition()->y);
        if (gap > army.m_moveParam) {
            army.RequestClimb();
            // Returning here keeps the request from being cancelled by ClearClimbInput below,
            // which is meant for armies inside the band or of another move class.
            return;
        }
        if (gap < -army.m_moveParam) {
            army.RequestDescend();
            return;
        }
    }
    army.ClearClimbInput();
}
