/*
 * Runs the list of allies that can be called and the palette of action commands. Each list packs
 * its elements at the front and lends them timers from its own pool; an element holds only a
 * pointer, and a timer is free once it stops running. An ally goes from ready to called, then
 * through a timed release or dismissal out of the list; a command goes from ready to used, through
 * a timed phase and back to ready. Prepare has to come before anything is added, since it takes
 * the capacity from the save, and Update finishes whatever has run its time.
 */
#include "game/battle/AllyRoster.h"

#include "game/battle/ArmySpawn.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleCues.h"
#include "game/battle/BattleServices.h"
#include "game/battle/MonsterNames.h"
#include "game/battle/PlayerManager.h"
#include "game/data/GameSaveData.h"
#include "game/data/MonsterFixData.h"

namespace {

constexpr float kReleaseSeconds = 0.25f;
constexpr float kDismissSeconds = 0.7f;
constexpr float kTimedSeconds = 1.0f;
constexpr std::uint32_t kNoUnit = 536;
// The save keeps twelve palette entries; a larger count byte reads no further.
constexpr std::uint32_t kSavedPaletteEntries = 12;

float ClampUnit(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

void RestartTimer(SUnitTimer* timer) {
    if (timer == nullptr) return;
    timer->Stop();
    timer->Start(-1.0f);
}

void AdvanceRosterTimer(SUnitTimer& timer, float seconds) {
    timer.Advance(seconds);
}

const CAllyMonsterData* AllyRecord(std::uint32_t monsterId) {
    const CAllAllyMonsterData* table = CAllAllyMonsterData::GetInstance();
    return table != nullptr && monsterId <= 199 ? table->GetById(static_cast<std::int32_t>(monsterId)) : nullptr;
}

} // namespace

// --- ally entry ---

void CAllyEntry::Reset() {
    state = kFree;
    mark = freshMark = 0;
    monsterId = 0xFFFFFFFFu;
    variant = cost = 0;
    unitSlot = kNoUnit;
    // Only the pointer is dropped; the timer itself is left running. CAllyRoster::RemoveEntry
    // relies on this: after the shift, the last slot still points at a timer that its moved copy
    // now uses.
    timer = nullptr;
}

bool CAllyEntry::Fill(std::uint32_t monster, std::uint32_t value, std::uint32_t price) {
    if (state != kFree) return false;
    if (timer != nullptr) timer->Stop();
    state = kReady;
    monsterId = monster;
    variant = value;
    cost = price;
    return true;
}

bool CAllyEntry::Call(std::uint32_t nearUnitSlot) {
    if (state != kReady) return false;
    const std::uint32_t slot = SpawnCompanionUnit(nearUnitSlot, CUnitKey::Make(static_cast<std::uint16_t>(monsterId), CUnitKey::kAllyMonster));
    // A failed spawn leaves the entry ready, so the call can be tried again.
    if (slot >= kNoUnit) return false;
    if (timer != nullptr) timer->Stop();
    mark = 0;
    state = kCalled;
    unitSlot = slot;
    (void)CMonsterNameManager::Get().AssignName(slot);
    // Player 0's block counts every call, whichever seat called.
    if (CPlayerManager* players = CPlayerManager::GetInstance()) {
        SBattleTally& block = players->GetPlayer(0)->GetStatistics();
        if (block.value40 < 0xFFFF) ++block.value40;
    }
    return true;
}

// The roster passes its shared cycle timer here, not one from the pool. A later StartRelease stops
// it through this pointer before taking its own timer.
bool CAllyEntry::SetMark(SUnitTimer* cycleTimer) {
    mark = 1;
    if (cycleTimer != nullptr) {
        timer = cycleTimer;
        RestartTimer(timer);
        freshMark = 1;
    }
    return true;
}

bool CAllyEntry::ClearMark() {
    if (mark == 0) return false;
    mark = 0;
    return true;
}

bool CAllyEntry::StartRelease(SUnitTimer* given) {
    if (timer != nullptr) timer->Stop();
    mark = 0;
    state = kReleasing;
    timer = given;
    RestartTimer(timer);
    return true;
}

bool CAllyEntry::StartDismiss(SUnitTimer* given) {
    if (timer != nullptr) timer->Stop();
    state = kDismissing;
    timer = given;
    RestartTimer(timer);
    return true;
}

void CAllyEntry::ReleaseTimer() {
    if (timer != nullptr) timer->Stop();
    timer = nullptr;
}

bool CAllyEntry::IsReleaseDone() const {
    // A missing or stopped timer counts as finished, so an entry cannot hang in this state without
    // a clock.
    return state == kReleasing && (timer == nullptr || !timer->running || timer->elapsedSeconds >= kReleaseSeconds);
}

float CAllyEntry::GetReleaseProgress() const {
    // The factor 4 is 1 / kReleaseSeconds, so the two must change together: 0.1 seconds give 0.4.
    return state == kReleasing && timer != nullptr && timer->running ? ClampUnit(timer->elapsedSeconds * 4.0f) : 0.0f;
}

bool CAllyEntry::IsDismissDone() const {
    return state == kDismissing && (timer == nullptr || !timer->running || timer->elapsedSeconds >= kDismissSeconds);
}

float CAllyEntry::GetDismissProgress() const {
    return state == kDismissing && timer != nullptr && timer->running ? ClampUnit(timer->elapsedSeconds / kDismissSeconds) : 0.0f;
}

bool CAllyEntry::Remove() {
    CBattle* world = CBattle::GetInstance();
    CArmy* unit = world != nullptr ? world->GetArmyOrNull(unitSlot) : nullptr;
    // Without an active unit, or with flag bit 6 set, the entry is left as it was and nothing is
    // killed.
    if (unit == nullptr || !unit->IsActive() || (unit->GetFlags() & (1ull << 6)) != 0) return false;
    if (timer != nullptr) timer->Stop();
    mark = 0;
    state = kGone;
    unit->KillNow();
    unitSlot = kNoUnit;
    return true;
}

void CAllyEntry::SetState(std::uint32_t next) {
    if (timer != nullptr) timer->Stop();
    state = next;
    mark = 0;
}

// --- ally roster ---

void CAllyRoster::Prepare() {
    const CGameSaveData* save = GetCurrentGameData();
    const std::uint32_t budget = save != nullptr ? save->upgradeValue : 0u;
    // The capacity limits the sum of costs as well as the number of entries, so capping it at the
    // storage size keeps the array index in range. Without a save it is 0 and Add refuses
    // everything.
    m_capacity = budget < kStorage ? budget : kStorage;
    for (CAllyEntry& entry : m_entries) entry.Reset();
    m_count = 0;
    m_current = -1;
    for (SUnitTimer& timer : m_timers) timer.Stop();
    m_cycleTimer.Stop();
    // The cycle runs on battle time.
    m_cycleTimer.kind = 1;
}

void CAllyRoster::Clear() {
    for (CAllyEntry& entry : m_entries) entry.Reset();
    for (SUnitTimer& timer : m_timers) timer.Stop();
    m_cycleTimer.Stop();
    m_count = 0;
    m_capacity = 0;
    m_current = -1;
}

SUnitTimer* CAllyRoster::FindFreeTimer() {
    for (SUnitTimer& timer : m_timers) {
        if (!timer.running) return &timer;
    }
    return nullptr;
}

// With a capacity of 10 and costs 4 and 3 in the list, an ally of cost 3 still fits at exactly 10,
// while one of cost 4 is refused. The separate count test stops allies of cost 0 from running past
// the array. The new entry becomes the current one and standing marks are dropped.
bool CAllyRoster::Add(std::uint32_t monsterId, std::uint32_t variant) {
    const CAllyMonsterData* record = AllyRecord(monsterId);
    if (record == nullptr) return false;
    // The capacity is a budget of costs, not only a count of entries.
    if (GetTotalCost() + record->byte27 > m_capacity || m_count >= m_capacity) return false;
    CAllyEntry& entry = m_entries[m_count];
    entry.Reset();
    (void)entry.Fill(monsterId, variant, record->byte27);
    m_current = static_cast<std::int32_t>(m_count++);
    ClearMarks();
    return true;
}

void CAllyRoster::RemoveEntry(std::uint32_t index) {
    if (index >= m_count) return;
    // Entries move by plain copy, timer pointers included; these stay valid because the timers
    // themselves do not move.
    for (std::uint32_t i = index + 1; i < m_count; ++i) m_entries[i - 1] = m_entries[i];
    m_entries[--m_count].Reset();
    // When the current entry goes, its index names the one that moved up. Only an index past the
    // end is pulled back: removing index 3 of 4 leaves 2.
    if (m_count == 0)
        m_current = -1;
    else if (m_current >= static_cast<std::int32_t>(m_count))
        m_current = static_cast<std::int32_t>(m_count) - 1;
}

bool CAllyRoster::CallCurrent(std::uint32_t nearUnitSlot) {
    if (m_current < 0 || static_cast<std::uint32_t>(m_current) >= m_count) return false;
    const auto current = static_cast<std::uint32_t>(m_current);
    CAllyEntry& entry = m_entries[current];
    if (!entry.Call(nearUnitSlot)) return false;
    if (const CBattle* world = CBattle::GetInstance()) {
        if (const CArmy* near = world->GetArmyOrNull(nearUnitSlot)) (void)PlayBattleSound(817, &near->GetPosition(), nullptr);
    }
    const CAllyMonsterData* record = AllyRecord(entry.monsterId);
    // Categories 0 and 1 leave the list here while their unit stays on the field, since
    // RemoveEntry touches no unit. The reference entry names a place in the array, not an ally, so
    // it must not be read after the removal.
    if (record != nullptr && record->id >= 0 && record->id <= 199 && (record->category == 0 || record->category == 1)) {
        RemoveEntry(current);
        return true;
    }
    // A class 2 or higher ally stays on the field and in the list: the current index
    // moves on to the next entry that can still be called.
    for (std::uint32_t step = 1; step < m_count; ++step) {
        const std::uint32_t i = (current + step) % m_count;
        const CAllyEntry& other = m_entries[i];
        if (other.unitSlot >= kNoUnit && other.state != CAllyEntry::kCalled && other.state != CAllyEntry::kDismissing &&
            other.state != CAllyEntry::kGone && other.monsterId < 200) {
            m_current = static_cast<std::int32_t>(i);
            break;
        }
    }
    return true;
}

bool CAllyRoster::StartRelease(std::uint32_t index) {
    if (index >= m_count) return false;
    CAllyEntry& entry = m_entries[index];
    if (entry.state >= CAllyEntry::kReleasing) return true;
    // The first request only marks the entry and answers false; a second one, while the mark still
    // stands, goes on to the release.
    if (entry.mark == 0) {
        (void)entry.SetMark(&m_cycleTimer);
        return false;
    }
    // With no free timer the mark stays, so a later request can still start the release.
    SUnitTimer* timer = FindFreeTimer();
    if (timer == nullptr) return false;
    (void)entry.StartRelease(timer);
    GetBattleServices().PlaySE(30);
    const CBattle* world = CBattle::GetInstance();
    const CArmy* unit = world != nullptr ? world->GetArmyOrNull(entry.unitSlot) : nullptr;
    if (unit != nullptr && unit->IsActorBacked()) (void)PlayBattleEffect(614, unit->GetPosition());
    return true;
}

// Needs no mark first, and also takes over an entry that is already releasing.
bool CAllyRoster::StartDismiss(std::uint32_t index) {
    if (index >= m_count) return false;
    CAllyEntry& entry = m_entries[index];
    if (entry.state == CAllyEntry::kDismissing || entry.state == CAllyEntry::kGone) return true;
    SUnitTimer* timer = FindFreeTimer();
    if (timer == nullptr) return false;
    return entry.StartDismiss(timer);
}

// Also false for a unit whose ally left the list when it was called. Pass a real slot: entries
// without a unit hold 536 and would match it.
bool CAllyRoster::DropAllyUnit(std::uint32_t unitSlot) {
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (m_entries[i].unitSlot == unitSlot) return StartDismiss(i);
    }
    return false;
}

void CAllyRoster::ClearMarks() {
    for (std::uint32_t i = 0; i < m_capacity; ++i) m_entries[i].mark = 0;
}

bool CAllyRoster::HasUnit(std::uint32_t unitSlot) const {
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (m_entries[i].unitSlot == unitSlot) return true;
    }
    return false;
}

std::uint32_t CAllyRoster::GetTotalCost() const {
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < m_count; ++i) sum += m_entries[i].cost;
    return sum;
}

float CAllyRoster::GetCycleProgress() const { return m_cycleTimer.running ? ClampUnit(m_cycleTimer.elapsedSeconds / kCycleSeconds) : 0.0f; }

// A variant packs its page and row as page x 30 + row: 65 is row 5 on page 2, which makes 3 pages.
// The result is the highest page in use plus one, not the number of matching entries, and the
// search ends once it reaches 26.
std::uint32_t CAllyRoster::GetVariantPageCount(std::uint32_t monsterId, std::uint32_t row) const {
    std::uint32_t pages = 0;
    for (std::uint32_t i = 0; i < m_count && pages < 26; ++i) {
        const CAllyEntry& entry = m_entries[i];
        if (entry.monsterId != monsterId || entry.variant % 30 != row) continue;
        const std::uint32_t page = entry.variant / 30 + 1;
        if (page > pages) pages = page;
    }
    return pages;
}

// The timer is stopped here because Remove returns early when the unit is gone, and RemoveEntry
// only forgets the pointer; a timer left running would not count as free again. The entry leaves
// the list whether or not a unit was killed.
void CAllyRoster::FinishEntry(std::uint32_t index) {
    CAllyEntry& entry = m_entries[index];
    if (entry.timer != nullptr) entry.timer->Stop();
    (void)entry.Remove();
    RemoveEntry(index);
}

void CAllyRoster::Update(float seconds) {
    for (SUnitTimer& timer : m_timers) AdvanceRosterTimer(timer, seconds);
    AdvanceRosterTimer(m_cycleTimer, seconds);
    // Each entry present at the start is looked at once: a finished one leaves the
    // list and the next moves into its index.
    const std::uint32_t present = m_count;
    std::uint32_t i = 0;
    for (std::uint32_t examined = 0; examined < present && i < m_count; ++examined) {
        CAllyEntry& entry = m_entries[i];
        if ((entry.state == CAllyEntry::kReleasing && entry.IsReleaseDone()) ||
            (entry.state == CAllyEntry::kDismissing && entry.IsDismissDone())) {
            FinishEntry(i);
            continue;
        }
        if (entry.mark != 0 && (!m_cycleTimer.running || m_cycleTimer.elapsedSeconds >= kCycleSeconds)) {
            RestartTimer(&m_cycleTimer);
            entry.freshMark = 0;
        }
        ++i;
    }
}

// --- command slot ---

void CCommandSlot::Reset() {
    state = kEmpty;
    mark = 0;
    // This decides what EndTimed does with the command: clearing it is the default, and Use
    // without consuming keeps it for one round.
    consume = 1;
    command = -1;
    timer = nullptr;
}

bool CCommandSlot::Fill(std::int32_t value) {
    if (state != kEmpty) return false;
    SetState(kReady);
    command = value;
    return true;
}

bool CCommandSlot::SetCommand(std::int32_t value) {
    if (state != kReady) return false;
    command = value;
    return true;
}

// Only commands 0 to 9 can be used, though Reorder keeps values up to 23. Without an active unit
// no request goes out, yet the slot still becomes used.
bool CCommandSlot::Use(std::uint32_t unitSlot, bool consuming) {
    if (state != kReady || command < 0 || command > 9) return false;
    const CBattle* world = CBattle::GetInstance();
    const CArmy* unit = world != nullptr ? world->GetArmyOrNull(unitSlot) : nullptr;
    if (unit != nullptr && unit->IsActive()) GetBattleServices().RequestActorCommand(unit->GetActorId(), command, unitSlot);
    consume = consuming ? 1 : 0;
    SetState(kUsed);
    return true;
}

bool CCommandSlot::StartTimed(SUnitTimer* slotTimer) {
    if (timer != nullptr) timer->Stop();
    if (state == kTimed) EndTimed();
    mark = 0;
    state = kTimed;
    timer = slotTimer;
    RestartTimer(timer);
    return true;
}

// Returns the slot to ready and empties it to -1, unless it was used without consuming. That
// exemption lasts for one run, as consume then goes back to 1.
void CCommandSlot::EndTimed() {
    if (timer != nullptr) timer->Stop();
    if (state != kTimed) return;
    state = kReady;
    if (consume != 0)
        command = -1;
    else
        consume = 1;
}

bool CCommandSlot::IsTimedDone() const {
    return state == kTimed && (timer == nullptr || !timer->running || timer->elapsedSeconds >= kTimedSeconds);
}

float CCommandSlot::GetTimedProgress() const {
    // Elapsed seconds serve directly as the fraction because kTimedSeconds is 1; another length
    // would need a division here.
    return state == kTimed && timer != nullptr && timer->running ? ClampUnit(timer->elapsedSeconds) : 0.0f;
}

void CCommandSlot::SetState(std::uint32_t next) {
    if (timer != nullptr) timer->Stop();
    // Leaving the timed state goes through EndTimed so that the pending consumption is applied;
    // the ready state it sets is overwritten at once.
    if (state == kTimed && next != kTimed) EndTimed();
    state = next;
    mark = 0;
}

// --- command palette ---

void CCommandPalette::Prepare() {
    const CGameSaveData* save = GetCurrentGameData();
    std::uint32_t saved = save != nullptr ? save->slotCount : 0u;
    if (saved > kSavedPaletteEntries) saved = kSavedPaletteEntries;
    for (CCommandSlot& slot : m_slots) slot.Reset();
    m_count = 0;
    m_capacity = saved < kStorage ? saved : kStorage;
    for (std::uint32_t i = 0; i < saved && m_count < m_capacity; ++i) {
        CCommandSlot& slot = m_slots[m_count];
        slot.state = CCommandSlot::kReady;
        slot.command = save->slotList[i];
        m_current = static_cast<std::int32_t>(m_count++);
        ClearMarks();
    }
    // Undoes the selection the loop left behind, so UseCurrent fails until a slot becomes current.
    m_current = -1;
    for (SUnitTimer& timer : m_timers) timer.Stop();
    m_reorder = 1;
}

void CCommandPalette::Clear() {
    for (CCommandSlot& slot : m_slots) slot.Reset();
    for (SUnitTimer& timer : m_timers) timer.Stop();
    m_count = 0;
    m_capacity = 0;
    m_current = -1;
    m_reorder = 0;
}

SUnitTimer* CCommandPalette::FindFreeTimer() {
    for (SUnitTimer& timer : m_timers) {
        if (!timer.running) return &timer;
    }
    return nullptr;
}

bool CCommandPalette::AddCommand(std::int32_t command) {
    if (m_count >= m_capacity) return false;
    CCommandSlot& slot = m_slots[m_count];
    slot.Reset();
    slot.state = CCommandSlot::kReady;
    slot.command = command;
    m_current = static_cast<std::int32_t>(m_count++);
    ClearMarks();
    m_reorder = 1;
    return true;
}

bool CCommandPalette::SetSlotCommand(std::uint32_t index, std::int32_t command) {
    if (index >= m_count || !m_slots[index].SetCommand(command)) return false;
    m_reorder = 1;
    return true;
}

bool CCommandPalette::UseCurrent(std::uint32_t unitSlot, bool consume) {
    return m_current >= 0 && static_cast<std::uint32_t>(m_current) < m_count && m_slots[m_current].Use(unitSlot, consume);
}

bool CCommandPalette::StartTimedSlot(std::uint32_t index) {
    if (index >= m_count) return false;
    CCommandSlot& slot = m_slots[index];
    if (slot.state == CCommandSlot::kTimed) return true;
    if (slot.mark == 0) {
        (void)slot.SetMark();
        return false;
    }
    SUnitTimer* timer = FindFreeTimer();
    if (timer == nullptr) return false;
    (void)slot.StartTimed(timer);
    GetBattleServices().PlaySE(30);
    return true;
}

bool CCommandPalette::EndTimedSlot(std::uint32_t index) {
    if (index >= m_count) return false;
    m_slots[index].EndTimed();
    m_reorder = 1;
    return true;
}

void CCommandPalette::ClearMarks() {
    for (std::uint32_t i = 0; i < m_capacity; ++i) m_slots[i].mark = 0;
}

void CCommandPalette::EndDueSlots() {
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (m_slots[i].state == CCommandSlot::kTimed && m_slots[i].IsTimedDone()) (void)EndTimedSlot(i);
    }
}

// Waits until every slot in play is ready; m_reorder stays set meanwhile, so Update tries again.
// Commands 5, -1, 2, 5 become 2, 5, 5, -1: the count does not change, and emptied slots gather at
// the end, where Use refuses them.
void CCommandPalette::Reorder() {
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (m_slots[i].state != CCommandSlot::kReady) return;
    }
    // Ascending values 0..23, equal values in index order; others drop out.
    std::int32_t collected[kStorage];
    std::uint32_t n = 0;
    for (std::int32_t value = 0; value < 24; ++value) {
        for (std::uint32_t i = 0; i < m_count; ++i) {
            if (m_slots[i].command != value) continue;
            collected[n++] = value;
            m_slots[i].command = -1;
        }
    }
    for (std::uint32_t i = 0; i < m_count; ++i) m_slots[i].command = i < n ? collected[i] : -1;
    m_reorder = 0;
}

void CCommandPalette::Update(float seconds) {
    for (SUnitTimer& timer : m_timers) AdvanceRosterTimer(timer, seconds);
    // Comes before the reorder check because ending a slot asks for a reorder, which can then
    // happen in the same update.
    EndDueSlots();
    if (m_reorder != 0) Reorder();
}
