/*
 * Moves the story lines of the current save forward: game events come in through the Set and Post
 * methods, Deliver hands them to each running thread, and the thread compares them with the
 * condition group at its label. Once a group holds, the commands behind its held conditions run,
 * then those after the group, up to the next condition row, whose label is stored as the new
 * position. Label, line number and condition bits are kept in the save's slot, while a pending
 * battle or jump stays in the thread. Init must run before anything is delivered, because it gives
 * the threads their slots.
 */
#include "game/app/story/StoryAdvanceMgr.h"

#include "game/battle/BattleEnv.h"
#include "game/battle/BattleSetting.h"
#include "game/app/story/StoryRows.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"
#include "game/data/StoryAdvanceHooks.h"
#include "game/ui/UIPlayLog.h"
#include "source/system/LogFile.h"

namespace {

// Bits beyond a group's conditions stay set, so a fresh group of two starts at 0xFC.
constexpr std::uint8_t kStoryAllBits = 0xFF;
// Has to match the -2 that pendingJumpLabel starts with in StoryThread, which is written there as
// a plain number.
constexpr std::int16_t kStoryNoJump = -2;
// The scenario whose first kind-0 condition bounds where a forced jump may apply.
constexpr std::int32_t kStoryJumpGuardScenario = 48;

void StoryClearSlot(StoryProgressEntry& slot) {
    slot.value = 0;
    slot.ownIndex = -1;
    slot.byte3 = 0;
    for (std::uint8_t& b : slot.reserved) b = 0;
}

// Null for an id of 500 or more, so callers need only one null check for a bad id and a missing
// table.
const CBtlSnFixData* StoryScenarioRow(std::uint32_t scenario) {
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    return table != nullptr && scenario < 500 ? table->GetById(static_cast<std::int32_t>(scenario)) : nullptr;
}

// State 3 is cleared and state 2 is failed, as SetScenarioResult writes them.
bool StoryScenarioCleared(std::int32_t scenario) {
    const CGameSaveData* block = GetCurrentGameData();
    return block != nullptr && scenario >= 0 && block->GetScenarioState(static_cast<std::uint32_t>(scenario)) == 3;
}

// A combat scenario is set up: its temporary play must not take a jump's changes.
bool StoryInCombatScenario() {
    const S_BATTLE_SCENARIO_SETUP* record = GetBattleSettingRecord();
    if (record == nullptr || record->sceneType == 0) return false;
    // Scenarios 129 and 130 count as no combat although a scene type is set, so a jump during them
    // leaves the temporary data in place.
    return record->scenarioId != -1 && record->scenarioId != 129 && record->scenarioId != 130;
}

// Writes the state without delivering an event. Other lines waiting for this scenario notice it
// only when some later event makes them test their conditions.
void StorySetScenarioState(std::int32_t scenario, std::uint32_t state) {
    CGameSaveData* block = GetCurrentGameData();
    if (block != nullptr && scenario >= 0 && scenario < CGameSaveData::kScenarios) block->SetScenarioState(scenario, state);
}

// True means a manager was there to take the call, not that a line moved: PostQuestAccepted
// silently drops ids of 150 and above.
bool StoryHookQuestAccepted(std::uint32_t quest) {
    CStoryAdvanceMgr* mgr = CStoryAdvanceMgr::GetInstance();
    if (mgr == nullptr) return false;
    mgr->PostQuestAccepted(quest);
    return true;
}

bool StoryHookQuestCompleted(std::uint32_t quest) {
    CStoryAdvanceMgr* mgr = CStoryAdvanceMgr::GetInstance();
    if (mgr == nullptr) return false;
    mgr->PostQuestResult(quest);
    return true;
}

// A new game's and a loaded slot's story entries are worked out again from the script:
// without this the lines a new game opens never start.
bool StoryHookReevaluateEntry(std::uint32_t index) {
    CStoryAdvanceMgr* mgr = CStoryAdvanceMgr::GetInstance();
    return mgr != nullptr && mgr->ReevaluateEntry(index);
}

// Kept at file scope because the address is handed over in CreateAndRegister and has to stay valid
// until UnregisterAndDestroy.
const SStoryAdvanceHooks kStoryHooks = {StoryHookQuestAccepted, StoryHookQuestCompleted, StoryHookReevaluateEntry};

// The menus' story battle pick reads the pending battle of the story's threads.
bool ReadPendingStoryBattle(std::uint32_t* battle, std::uint8_t* flag) {
    const CStoryAdvanceMgr* mgr = CStoryAdvanceMgr::GetInstance();
    if (!mgr) return false;
    *battle = mgr->GetPendingScenario();
    *flag = mgr->GetPendingScenarioFlag();
    // True even when nothing is pending; the battle is then kStoryNoScenario. On false neither
    // output has been written.
    return true;
}

} // namespace

bool IsStoryPlayFlagSet(std::int32_t flag) {
    const CGameSaveData* block = GetCurrentGameData();
    if (block == nullptr || flag < 0 || flag >= 512) return false;
    // Flag 70 is bit 6 of word 2, the same split SetPlayFlag uses.
    return (block->playRecord.words4976[flag / 32] >> (flag % 32) & 1u) != 0;
}

bool IsStoryFlagSet(std::int32_t flag) {
    const CGameSaveData* block = GetCurrentGameData();
    // Flag 255 is refused although the eighth word has a bit for it; StorySetFlag keeps to the
    // same 0..254.
    if (block == nullptr || flag < 0 || flag >= 255) return false;
    return (block->flagWords3388[flag / 32] >> (flag % 32) & 1u) != 0;
}

// --- StoryThread ---

StoryProgressEntry* StoryThread::Slot() const {
    // Looked up on every call and not cached, since the current game data can be switched between
    // two calls and an old pointer would then change the wrong block.
    CGameSaveData* block = GetCurrentGameData();
    if (block == nullptr || slotIndex < 0 || slotIndex >= static_cast<std::int32_t>(CStoryAdvanceMgr::kThreads)) return nullptr;
    return &block->storyProgress[slotIndex];
}

bool StoryThread::IsActive() const {
    const StoryProgressEntry* slot = Slot();
    return slot != nullptr && slot->IsInUse();
}

// Touches only what is not saved; label, line and condition bits in the slot stay as they are.
void StoryThread::ResetRuntime() {
    pendingScenario = -1;
    pendingScenarioFlag = 0;
    forcedJump = 0;
    pendingJumpLabel = kStoryNoJump;
}

// Opens a line in a free slot and runs its commands from label 0 up to the first condition. A slot
// in use is refused, so starting a running line again neither resets it nor repeats its commands.
bool StoryThread::Start(CStoryAdvanceMgr& owner, std::int32_t line) {
    StoryProgressEntry* slot = Slot();
    if (slot == nullptr || slot->IsInUse()) return false;
    slot->value = 0;
    slot->ownIndex = static_cast<std::int8_t>(line);
    slot->byte3 = kStoryAllBits;
    ResetRuntime();
    RunCommands(owner, line, FindStoryRowByLabel(line, 0), true);
    ResetBits();
    // Fetched again because the opening commands may have switched the game data. A line without
    // any condition has already ended here; its slot is freed and false returned, though its
    // commands have taken effect.
    slot = Slot();
    if (slot == nullptr || !slot->IsInUse() || slot->value == kStoryLineEnded) {
        if (slot != nullptr) StoryClearSlot(*slot);
        return false;
    }
    return true;
}

// Repeats test, evaluate and advance until a group does not hold. The same event is offered to
// each new group, so if a quest result opens a group that waits for an already cleared scenario,
// that group is passed in the same call.
void StoryThread::ProcessEvent(CStoryAdvanceMgr& owner, std::int32_t kind, std::int32_t parameter) {
    for (std::uint32_t advances = 0;; ++advances) {
        const StoryProgressEntry* slot = Slot();
        if (slot == nullptr || !slot->IsInUse() || slot->value == kStoryLineEnded) return;
        // Giving up leaves the line at the label it has reached; commands already run are not
        // undone.
        if (advances == CStoryAdvanceMgr::kMaxAdvancesPerEvent) {
            LogPrintf(GetLog(), "Story Line Advance Limit : %d %d\n", slot->ownIndex, static_cast<std::int32_t>(slot->value));
            return;
        }
        const std::int32_t line = slot->ownIndex;
        const StoryGroup group = LoadStoryGroup(line, static_cast<std::int16_t>(slot->value));
        TestConditions(group, kind, parameter);
        if (!EvaluateGroup(group)) return;
        Advance(owner, line, group);
        if (!SetAllBits()) return;
        ResetBits();
    }
}

// Only ever sets bits, so conditions answered by separate events add up in the slot and survive a
// save. Kinds 0 and 1 are read from the game data whatever the event is, which lets a line catch
// up with things that happened before it got there.
void StoryThread::TestConditions(const StoryGroup& group, std::int32_t kind, std::int32_t parameter) {
    StoryProgressEntry* slot = Slot();
    if (slot == nullptr) return;
    for (std::uint32_t k = 0; k < group.count; ++k) {
        const CStoryStep& row = StoryRow(group.rows[k]);
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << k);
        if (row.triggerKind == 0) {
            if (StoryScenarioCleared(row.triggerArgument)) slot->byte3 |= bit;
        } else if (row.triggerKind == 1) {
            if (IsStoryPlayFlagSet(row.triggerArgument)) slot->byte3 |= bit;
        } else if (row.triggerKind == kind && row.triggerArgument == parameter && (slot->byte3 & bit) == 0) {
            // One event answers one condition; one already answered lets the event
            // reach the next, or two equal conditions could never both hold.
            slot->byte3 |= bit;
            break;
        }
    }
}

bool StoryThread::EvaluateGroup(const StoryGroup& group) {
    if (!group.found) return false;
    // A group without conditions passes at once, provided the slot is in use.
    if (group.count == 0) return SetAllBits();
    const StoryProgressEntry* slot = Slot();
    if (slot == nullptr) return false;
    // With three conditions the mask is 7. A byte of 0xFA leaves 2 after masking: enough when any
    // condition will do, not when all are needed.
    const std::uint32_t mask = (1u << group.count) - 1u;
    const std::uint32_t held = slot->byte3 & mask;
    return group.AnyMode() ? held != 0 : held == mask;
}

// Runs the commands behind every held condition without moving the label, then moves it once,
// either past the group or to the label a command asked for.
void StoryThread::Advance(CStoryAdvanceMgr& owner, std::int32_t line, const StoryGroup& group) {
    const StoryProgressEntry* slot = Slot();
    // Copied before any command runs, because a command may switch the block and the byte read
    // afterwards would belong to other data.
    const std::uint8_t bits = slot != nullptr ? slot->byte3 : 0;
    for (std::uint32_t k = 0; k < group.count; ++k)
        if ((bits >> k & 1u) != 0) RunCommands(owner, line, group.rows[k] + 1u, false);
    if (pendingJumpLabel == kStoryNoJump) {
        RunCommands(owner, line, group.after, true);
        return;
    }
    const std::uint16_t target = FindStoryRowByLabel(line, pendingJumpLabel);
    forcedJump = 1;
    // Cleared before the run so that a jump requested by the target's own commands is kept and not
    // wiped.
    pendingJumpLabel = kStoryNoJump;
    RunCommands(owner, line, target, true);
    forcedJump = 0;
}

// Runs rows from start until a condition row, another line's row or the table's end. A start at or
// beyond kStoryRows runs nothing, and with store set that ends the line.
std::uint16_t StoryThread::RunCommands(CStoryAdvanceMgr& owner, std::int32_t line, std::uint32_t start, bool store) {
    std::uint16_t stop = kStoryNoRow;
    for (std::uint32_t n = start; n < kStoryRows; ++n) {
        const CStoryStep& row = StoryRow(n);
        if (row.group != line) break;
        // After a forced jump the pending scenario is left alone. The row is skipped whole,
        // including its follow-up flag.
        if (!IsStoryConditionRow(row) && row.commandKind == 5 && forcedJump != 0) continue;
        if (!RunCommandRow(owner, row)) {
            stop = static_cast<std::uint16_t>(n);
            break;
        }
    }
    if (store) {
        // A command may have switched the block: fetch the slot again.
        if (StoryProgressEntry* slot = Slot(); slot != nullptr && slot->IsInUse())
            slot->value = stop == kStoryNoRow ? kStoryLineEnded : static_cast<std::uint16_t>(StoryRow(stop).step);
    }
    return stop;
}

bool StoryThread::SetAllBits() {
    StoryProgressEntry* slot = Slot();
    if (slot == nullptr || !slot->IsInUse()) return false;
    slot->byte3 = kStoryAllBits;
    return true;
}

// Clears one bit for each condition of the group at the slot's label: three conditions turn 0xFF
// into 0xF8. The label must be stored first, or the bits would fit the old group.
void StoryThread::ResetBits() {
    StoryProgressEntry* slot = Slot();
    if (slot == nullptr || !slot->IsInUse()) return;
    const StoryGroup group = LoadStoryGroup(slot->ownIndex, static_cast<std::int16_t>(slot->value));
    std::uint8_t bits = kStoryAllBits;
    for (std::uint32_t k = 0; k < group.count; ++k) bits = static_cast<std::uint8_t>(bits & ~(1u << k));
    slot->byte3 = bits;
}

// Brings a line to a label as if it had been played: the rows between are walked, their scenario
// results recorded and their commands run. It starts at the line's current label and only goes
// forward.
void StoryThread::JumpToLabel(CStoryAdvanceMgr& owner, std::int16_t target) {
    CSaveDataManager* saves = CSaveDataManager::GetInstance();
    const bool leaveTemporary = saves != nullptr && StoryInCombatScenario();
    // Comes before the slot is looked up, since Slot() reads whichever game data is current.
    if (leaveTemporary) saves->SetTemporaryGameData(false);

    const StoryProgressEntry* slot = Slot();
    if (slot != nullptr && slot->IsInUse()) {
        const std::int32_t line = slot->ownIndex;
        const std::uint16_t current = FindStoryRowByLabel(line, static_cast<std::int16_t>(slot->value));
        std::uint32_t walk = current;
        while (walk < kStoryRows) {
            const CStoryStep& row = StoryRow(walk);
            if (row.group != line) {
                walk = kStoryNoRow;
                break;
            }
            // For target 30, a kind-0 row at 10 marks its scenario cleared and the commands behind
            // it run, a kind-3 row at 20 is passed over with its commands, and the walk stops at
            // the first condition labelled 30 or higher.
            if (row.step < target) {
                if (row.triggerKind == 3) {
                    // The failure branch is not taken: skip it with its consequences.
                    ++walk;
                    while (walk < kStoryRows && StoryRow(walk).group == line && !IsStoryConditionRow(StoryRow(walk))) ++walk;
                    continue;
                }
                if (row.triggerKind == 0) StorySetScenarioState(row.triggerArgument, 3);
                if (row.triggerKind == 2) StorySetScenarioState(row.triggerArgument, 2);
                // Called directly and not through RunCommands, so a kind-5 row met on the walk
                // does set the pending scenario. For a condition row it does nothing and its
                // result is not needed.
                RunCommandRow(owner, row);
            } else {
                if (IsStoryConditionRow(row)) break;
                RunCommandRow(owner, row);
            }
            ++walk;
        }
        if (walk >= kStoryRows) walk = kStoryNoRow;

        // Without such a condition ahead the guard is kStoryNoRow, and a requested jump is
        // followed from any row the walk stopped at. A walk that ran off the line is not below it,
        // so no jump follows.
        std::uint32_t guard = kStoryNoRow;
        for (std::uint32_t n = current; n < kStoryRows && StoryRow(n).group == line; ++n) {
            const CStoryStep& row = StoryRow(n);
            if (row.triggerKind == 0 && row.triggerArgument == kStoryJumpGuardScenario) {
                guard = n;
                break;
            }
        }
        if (pendingJumpLabel != kStoryNoJump && walk < guard) {
            walk = FindStoryRowByLabel(line, pendingJumpLabel);
            forcedJump = 1;
        }
        pendingJumpLabel = kStoryNoJump;

        // Without a jump the walk already stands on a condition row, and this call only stores its
        // label, or marks the line ended.
        const std::uint16_t stop = RunCommands(owner, line, walk, true);
        forcedJump = 0;
        SetAllBits();
        if (stop != kStoryNoRow) ResetBits();
    }

    // Outside the slot check, so the temporary data comes back even when the thread had nothing to
    // move.
    if (leaveTemporary) saves->SetTemporaryGameData(true);
}

// --- CStoryAdvanceMgr ---

void CStoryAdvanceMgr::CreateAndRegister() {
    Create();
    if (CStoryAdvanceMgr* mgr = GetInstance()) {
        // Threads need their slot indexes before the hooks are set, as a hook call can start a
        // line straight away.
        mgr->Init();
        SetStoryAdvanceHooks(&kStoryHooks);
        SetStoryBattleSource(ReadPendingStoryBattle);
    }
}

void CStoryAdvanceMgr::UnregisterAndDestroy() {
    // Hooks go first, so no call can arrive through them while the manager is being destroyed.
    SetStoryAdvanceHooks(nullptr);
    SetStoryBattleSource(nullptr);
    Destroy();
}

void CStoryAdvanceMgr::Init() {
    for (std::uint32_t i = 0; i < kThreads; ++i) {
        m_threads[i].slotIndex = static_cast<std::int32_t>(i);
        m_threads[i].ResetRuntime();
    }
    m_notifications.Clear();
}

bool CStoryAdvanceMgr::StartLine(std::uint32_t line) {
    // A line above 127 does not fit the slot's signed line byte: refuse it before its
    // label-0 commands run, or every load's re-evaluation would run them again.
    if (line > static_cast<std::uint32_t>(kMaxActiveLine)) return false;
    // A line starts in the thread of its own number, but RemoveThread can shift it down later;
    // from then on it has to be found by ownIndex.
    return m_threads[line].Start(*this, static_cast<std::int32_t>(line));
}

void CStoryAdvanceMgr::Deliver(std::int32_t kind, std::int32_t parameter) {
    for (StoryThread& thread : m_threads) {
        const StoryProgressEntry* slot = thread.Slot();
        if (slot == nullptr || !slot->IsInUse() || slot->value == kStoryLineEnded) continue;
        thread.ProcessEvent(*this, kind, parameter);
    }
}

void CStoryAdvanceMgr::SetPlayFlag(std::uint32_t flag) {
    CGameSaveData* block = GetCurrentGameData();
    if (block == nullptr || flag >= 512) return;
    // Stored before delivery, because TestConditions answers kind 1 from this bit and not from the
    // event's parameter.
    block->playRecord.words4976[flag / 32] |= 1u << (flag % 32);
    Deliver(kStoryPlayFlagSet, static_cast<std::int32_t>(flag));
}

void CStoryAdvanceMgr::SetScenarioResult(std::uint32_t scenario, bool cleared) {
    CGameSaveData* block = GetCurrentGameData();
    const CBtlSnFixData* row = StoryScenarioRow(scenario);
    // Rows of type 0 take no result: neither the state nor any line changes.
    if (block == nullptr || row == nullptr || row->type == 0) return;
    block->SetScenarioState(static_cast<std::int32_t>(scenario), cleared ? 3u : 2u);
    Deliver(cleared ? kStoryScenarioCleared : kStoryScenarioFailed, static_cast<std::int32_t>(scenario));
}

// Only delivers; the scenario's state is recorded by SetScenarioResult.
void CStoryAdvanceMgr::PostBattleFinished(std::uint32_t scenario) {
    const CBtlSnFixData* row = StoryScenarioRow(scenario);
    if (GetCurrentGameData() == nullptr || row == nullptr) return;
    if (row->type == 0 && row->id != 68) return;
    Deliver(kStoryBattleFinished, static_cast<std::int32_t>(scenario));
}

void CStoryAdvanceMgr::PostScriptEvent(std::int32_t id) {
    if (id != -1) Deliver(kStoryScriptEvent, id);
}

void CStoryAdvanceMgr::PostQuestResult(std::uint32_t quest) {
    if (quest < 150) Deliver(kStoryQuestResult, static_cast<std::int32_t>(quest));
}

void CStoryAdvanceMgr::PostQuestAccepted(std::uint32_t quest) {
    if (quest < 150) Deliver(kStoryQuestAccepted, static_cast<std::int32_t>(quest));
}

// Answers kind-7 conditions whose argument is -1.
void CStoryAdvanceMgr::PostAfterBattle() { Deliver(kStoryAfterBattle, -1); }

void CStoryAdvanceMgr::ResetRuntime() {
    for (StoryThread& thread : m_threads)
        if (thread.IsActive()) thread.ResetRuntime();
    m_notifications.Clear();
}

// The first active thread with a valid request wins. The cast turns -1 into a huge number, so one
// comparison rejects both negative ids and those from 500 up.
std::uint32_t CStoryAdvanceMgr::GetPendingScenario() const {
    for (const StoryThread& thread : m_threads)
        if (thread.IsActive() && static_cast<std::uint32_t>(thread.pendingScenario) < 500)
            return static_cast<std::uint32_t>(thread.pendingScenario);
    return kStoryNoScenario;
}

std::uint8_t CStoryAdvanceMgr::GetPendingScenarioFlag() const {
    // Same order and test as GetPendingScenario, so the flag belongs to the scenario returned
    // there.
    for (const StoryThread& thread : m_threads)
        if (thread.IsActive() && static_cast<std::uint32_t>(thread.pendingScenario) < 500) return thread.pendingScenarioFlag;
    return 0;
}

bool CStoryAdvanceMgr::IsLineActive(std::int32_t line) const {
    for (const StoryThread& thread : m_threads) {
        const StoryProgressEntry* slot = thread.Slot();
        if (slot != nullptr && slot->IsInUse() && slot->ownIndex == line) return true;
    }
    return false;
}

// Takes a thread index, not a line number; the two can differ after a removal.
bool CStoryAdvanceMgr::IsLineFinished(std::uint32_t thread) const {
    if (thread >= kThreads) return false;
    const StoryProgressEntry* slot = m_threads[thread].Slot();
    return slot != nullptr && slot->IsInUse() && slot->value == kStoryLineEnded;
}

// Searches from the current label to the end of the line and returns the label of the first match;
// a parameter of -1 accepts any argument.
std::int32_t CStoryAdvanceMgr::FindConditionLabel(std::uint32_t thread, std::int32_t kind, std::int32_t parameter) const {
    if (thread >= kThreads || kind < 0 || kind > 7) return -1;
    const StoryProgressEntry* slot = m_threads[thread].Slot();
    if (slot == nullptr || !slot->IsInUse()) return -1;
    const std::int32_t line = slot->ownIndex;
    for (std::uint32_t n = FindStoryRowByLabel(line, static_cast<std::int16_t>(slot->value)); n < kStoryRows; ++n) {
        const CStoryStep& row = StoryRow(n);
        if (row.group != line) break;
        if (row.triggerKind == kind && (parameter == -1 || row.triggerArgument == parameter)) return row.step;
    }
    return -1;
}

void CStoryAdvanceMgr::JumpLine(std::int32_t line, std::int16_t label) {
    for (StoryThread& thread : m_threads) {
        const StoryProgressEntry* slot = thread.Slot();
        if (slot != nullptr && slot->IsInUse() && slot->ownIndex == line) {
            thread.JumpToLabel(*this, label);
            return;
        }
    }
}

// Frees one ended line per call and returns its number, or -1 when none is left.
std::int32_t CStoryAdvanceMgr::PopFinishedLine() {
    for (std::uint32_t i = 0; i < kThreads; ++i) {
        StoryProgressEntry* slot = m_threads[i].Slot();
        if (slot == nullptr || !slot->IsInUse() || slot->value != kStoryLineEnded) continue;
        const std::int32_t line = slot->ownIndex;
        // Matters for the last thread, where RemoveThread has nothing to move down over the entry.
        StoryClearSlot(*slot);
        RemoveThread(i);
        return line;
    }
    return -1;
}

// Closes the gap by moving later threads and their saved entries down one place. Each slotIndex
// stays, so both halves must move together or a pending scenario would end up with another line.
void CStoryAdvanceMgr::RemoveThread(std::uint32_t index) {
    CGameSaveData* block = GetCurrentGameData();
    for (std::uint32_t i = index; i + 1 < kThreads; ++i) {
        m_threads[i].pendingScenario = m_threads[i + 1].pendingScenario;
        m_threads[i].pendingScenarioFlag = m_threads[i + 1].pendingScenarioFlag;
        m_threads[i].forcedJump = 0;
        m_threads[i].pendingJumpLabel = kStoryNoJump;
        if (block != nullptr) block->storyProgress[i] = block->storyProgress[i + 1];
    }
}

// 0 is also a real label; GetThreadLine returning -1 tells an empty thread apart.
std::uint16_t CStoryAdvanceMgr::GetThreadLabel(std::uint32_t thread) const {
    const StoryProgressEntry* slot = thread < kThreads ? m_threads[thread].Slot() : nullptr;
    return slot != nullptr ? slot->value : 0;
}

std::int32_t CStoryAdvanceMgr::GetThreadLine(std::uint32_t thread) const {
    const StoryProgressEntry* slot = thread < kThreads ? m_threads[thread].Slot() : nullptr;
    return slot != nullptr ? slot->ownIndex : -1;
}

// A k beyond the group's conditions usually reads true, since ResetBits leaves those bits set.
bool CStoryAdvanceMgr::TestConditionBit(std::uint32_t thread, std::uint32_t k) const {
    const StoryProgressEntry* slot = thread < kThreads ? m_threads[thread].Slot() : nullptr;
    return slot != nullptr && k < 8 && (slot->byte3 >> k & 1u) != 0;
}
