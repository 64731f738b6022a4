/*
 * Loads paragraphs from a file read in place, files them by id into five ordered lists and runs
 * those whose conditions hold. Update drives a frame: the 7000s, the 6000s, then the list that can
 * pause, followed by camera flights, timers, banners and talks. FindNextReadyParagraph evaluates
 * the conditions and fills a runner, RunParagraph executes its commands, and the list runners
 * remove what has finished. File paragraphs live in m_paragraphs and only point into the file's
 * words, so those words must outlive them; runtime paragraphs live in the manager's own heap and
 * are released after they leave their list.
 */
#include "game/battle/scene/ParagraphManager.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/scene/EventManagers.h"
#include "game/battle/scene/ParagraphCommands.h"
#include "game/battle/scene/ParagraphConditions.h"
#include "game/battle/scene/ParagraphPresenter.h"
#include "game/battle/scene/ParagraphRecords.h"
#include "game/render/CameraManager.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"

#include <cstdint>
#include <new>

namespace {

constexpr std::uint32_t kHeaderWords = 11;
constexpr std::uint16_t kRuntimeCategory = 44;

// Without an environment every flag reads as clear.
std::uint64_t BattleFlags() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? env->GetFlags() : 0;
}

bool FlagBit(std::uint64_t flags, std::uint32_t bit) { return ((flags >> bit) & 1u) != 0; }

// The number of whole commands of a list that lie in the file, up to count, stopping
// at the first opcode that names no command.
std::uint32_t CountWholeCommands(const std::int32_t* words, std::uint32_t wordCount, std::uint32_t at, std::uint32_t count) {
    std::uint32_t n = 0;
    while (n < count && at < wordCount) {
        const std::uint32_t length = GetEventCommandBytes(words[at]) / 4;
        // at is below wordCount, so the subtraction cannot wrap. With 3 words left, a command of 4
        // words ends the count, and the later walks never reach it.
        if (length == 0 || length > wordCount - at) break;
        at += length;
        ++n;
    }
    return n;
}

} // namespace

// Keeps the list sorted by falling id, equal ids in the order they were filed: 40 filed into 50,
// 40, 30 lands at index 2. A null paragraph or a full list is refused and leaves the list
// unchanged.
bool CParagraphList::File(CParagraph* paragraph) {
    if (paragraph == nullptr || m_count >= kCapacity) return false;
    std::uint32_t at = 0;
    while (at < m_count && m_items[at]->id >= paragraph->id) ++at;
    for (std::uint32_t i = m_count; i > at; --i) m_items[i] = m_items[i - 1];
    m_items[at] = paragraph;
    ++m_count;
    // Entries before the cursor have been taken already. An insertion there shifts the rest by
    // one, so the cursor moves along or the last taken entry would be visited twice.
    if (at < m_cursor) ++m_cursor;
    return true;
}

bool CParagraphList::Remove(CParagraph* paragraph) {
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (m_items[i] != paragraph) continue;
        for (std::uint32_t j = i + 1; j < m_count; ++j) m_items[j - 1] = m_items[j];
        --m_count;
        // The reverse of the shift in File: without it, removing the paragraph just taken would
        // make the walk skip the one after it.
        if (i < m_cursor) --m_cursor;
        return true;
    }
    return false;
}

// The pause screen reads the battle note while the manager exists.
CParagraphManager::CParagraphManager() {
    Init();
    SetBattleNoteSource(this);
}

CParagraphManager::~CParagraphManager() {
    // Cleared only if this manager is still the source, so that a source set later by someone else
    // survives.
    if (GetBattleNoteSource() == this) SetBattleNoteSource(nullptr);
    Term();
}

void CParagraphManager::SetPresenter(IParagraphPresenter* presenter) {
    // The talks hold the pointer as well, so both are set together; null makes GetPresenter fall
    // back to the neutral presenter.
    m_presenter = presenter;
    m_talks.SetPresenter(presenter);
}

IParagraphPresenter& CParagraphManager::GetPresenter() const { return m_presenter != nullptr ? *m_presenter : GetNeutralParagraphPresenter(); }

// File paragraphs are elements of m_paragraphs and pass through here untouched. Only runtime ones
// were built in a heap block, so they are destroyed by hand before the block is freed.
void CParagraphManager::ReleaseParagraph(CParagraph* paragraph) {
    if (paragraph == nullptr || !paragraph->IsRuntime() || !m_heap.IsInitialized()) return;
    paragraph->~CParagraph();
    m_heap.Free(paragraph);
}

void CParagraphManager::ClearAll() {
    // A runtime record leaves its list before it is released.
    CParagraph* current = m_current.paragraph;
    m_current.Clear();
    for (CParagraphList& list : m_lists) {
        while (list.GetCount() != 0) {
            CParagraph* p = list.Get(0);
            (void)list.Remove(p);
            if (p == current) current = nullptr;
            ReleaseParagraph(p);
        }
        list.Clear();
    }
    ReleaseParagraph(current);
}

void CParagraphManager::Init() {
    // Runtime paragraphs have to go back to the heap while it is still the one that gave them out,
    // so this comes before the heap is initialized again.
    if (m_heap.IsInitialized()) ClearAll();
    for (CParagraph& p : m_paragraphs) p = CParagraph{};
    m_current.Clear();
    for (CParagraphList& list : m_lists) list.Clear();
    m_state.Reset();
    m_talks.Clear();
    m_heap.Initialize(m_arena, kArenaBytes, 4, 4, 16);
    m_flags = 0;
    m_countdown = 0;
    for (std::int32_t& slot : m_objectiveSlots) slot = -1;
    m_objectiveKind = -1;
    m_whatIf.reset();
    m_count = 0;
}

void CParagraphManager::Term() {
    ClearAll();
    m_state.Reset();
    m_talks.Clear();
    m_heap.Terminate();
}

// Leaves m_file and m_fileBytes alone, which is what lets Reload read the same words again.
void CParagraphManager::Reset() {
    ClearAll();
    m_state.Reset();
    if (m_heap.IsInitialized()) m_heap.Reset();
    m_talks.Clear();
    m_countdown = 0;
    m_battleNoteIndex = 0;
    m_flags = 0;
    for (std::int32_t& slot : m_objectiveSlots) slot = -1;
    m_objectiveKind = -1;
}

void CParagraphManager::Reload() {
    Reset();
    (void)LoadParagraphs(m_file, m_fileBytes);
}

// Gives the list index, one below the number in the RunList names: the 7000s go to index 2, run by
// RunList3, the 6000s to index 3, run by RunList4. Index 4 takes what is left, such as 3000 or the
// 8000s.
std::uint32_t CParagraphManager::ListOf(std::int32_t id) {
    if (id >= 10000) return 0;
    if (IsParagraphId9000s(id)) return 1;
    if (IsParagraphId7000s(id)) return 2;
    if (IsParagraphId6000s(id)) return 3;
    return 4;
}

bool CParagraphManager::FileParagraph(CParagraph* paragraph) {
    return paragraph != nullptr && m_lists[ListOf(paragraph->id)].File(paragraph);
}

bool CParagraphManager::HasCommand(const CParagraph& paragraph, std::int32_t opcode, bool withZeroOperand) const {
    const std::int32_t* cmd = paragraph.listA;
    for (std::uint32_t i = 0; cmd != nullptr && i < paragraph.countA; ++i) {
        const std::uint32_t length = GetEventCommandBytes(cmd[0]) / 4;
        if (length == 0) break;
        // The length test comes before cmd[1] is read, so a command without operands is never
        // asked for one.
        if (cmd[0] == opcode && (!withZeroOperand || (length > 1 && cmd[1] == 0))) return true;
        cmd += length;
    }
    return false;
}

bool CParagraphManager::IsObjectiveParagraph(std::int32_t number) const {
    for (const std::int32_t slot : m_objectiveSlots) {
        // Empty slots hold -1 and are skipped, so a negative number does not match them.
        if (slot >= 0 && slot == number) return true;
    }
    return false;
}

// Sorts the paragraph into a kind by the first code found in its start tree, in the order tested:
// a tree with both 500 and 170 is kind 0. The kind decides which units FindObjectiveTargetUnit
// considers.
void CParagraphManager::RegisterObjective(const CParagraph& paragraph) {
    const auto has = [&paragraph](std::int32_t code) {
        bool found = false;
        (void)FindConditionCode(paragraph.start, code, &found);
        return found;
    };
    std::int32_t kind = 0;
    if (has(500)) {
        kind = 0;
    } else if (has(560)) {
        kind = 1;
    } else if (has(170)) {
        kind = 2;
    } else if (has(240) || has(30)) {
        kind = 3;
    } else {
        const CBattleEnv* env = CBattleEnv::GetInstance();
        const std::int32_t mode = env != nullptr ? env->GetSetup().entryMode : 0;
        const std::int32_t scenario = env != nullptr ? env->GetScenarioId() : -1;
        kind = mode == 4 || mode == 7 ? 4 : scenario == 63 ? 3 : 0;
    }
    // The first objective settles the kind for the field; later ones of another kind are left out.
    // When the slots are full, a further one of the same kind is dropped as well.
    if (m_objectiveKind >= 0 && m_objectiveKind < 5 && m_objectiveKind != kind) return;
    for (std::int32_t& slot : m_objectiveSlots) {
        if (slot >= 0) continue;
        m_objectiveKind = kind;
        slot = paragraph.number;
        return;
    }
}

std::uint32_t CParagraphManager::LoadParagraphs(std::int32_t* words, std::uint64_t bytes) {
    // The lists are emptied first, as the loop below overwrites the records they point to.
    ClearAll();
    m_file = words;
    m_fileBytes = bytes;
    m_count = 0;
    // Words are read in place.
    if (words == nullptr || bytes < 4 || (reinterpret_cast<std::uintptr_t>(words) & 3u) != 0) return 0;
    const std::uint64_t totalWords = bytes / 4;
    // Capped so that the word count, and sums of positions within it, stay inside 32 bits.
    const auto wordCount = static_cast<std::uint32_t>(totalWords < 0x40000000u ? totalWords : 0x40000000u);
    // The count is cut to the offsets the file holds.
    std::uint32_t count = static_cast<std::uint32_t>(words[0]);
    if (words[0] < 1) return 0;
    if (count > kParagraphs) count = kParagraphs;
    // Word 0 is the count itself, so a file of 5 words has room for 4 offsets at most. A file of
    // one word ends up with 0 paragraphs.
    if (count > wordCount - 1) count = wordCount - 1;
    m_count = count;
    std::uint32_t filed = 0;
    // Turns a byte offset into a word index: 44 gives word 11. Negative, unaligned or outside
    // offsets are refused, so the index is below wordCount whenever this answers true.
    const auto wordAt = [wordCount](std::int32_t offset, std::uint32_t* at) {
        if (offset < 0 || (offset & 3) != 0 || static_cast<std::uint32_t>(offset) / 4 >= wordCount) return false;
        *at = static_cast<std::uint32_t>(offset) / 4;
        return true;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        CParagraph& p = m_paragraphs[i];
        p = CParagraph{};
        std::uint32_t h = 0;
        // A bad offset skips one paragraph, not the load; its entry stays a cleared record that is
        // in no list.
        if (!wordAt(words[1 + i], &h) || wordCount - h < kHeaderWords) continue;
        const std::int32_t* head = words + h;
        p.number = head[0];
        p.id = head[1];
        p.flags = static_cast<std::uint32_t>(head[2]);
        p.reservedA = head[3];
        p.reservedB = head[4];
        // A paragraph whose trees or lists lie outside the file, or whose number is
        // not its position, is kept out of the lists.
        std::uint32_t startAt = 0, branchAt = 0, listAAt = 0, listBAt = 0;
        // Numbers serve as indices into m_paragraphs in UpdateState and FindObjectiveTargetUnit,
        // so number and position have to agree.
        if (p.number != static_cast<std::int32_t>(i)) continue;
        // Both trees are checked before start and branch are set, since every later walk follows
        // them without bounds.
        if (!wordAt(head[5], &startAt) || !wordAt(head[6], &branchAt) || !CheckConditionTree(words, wordCount, startAt) ||
            !CheckConditionTree(words, wordCount, branchAt))
            continue;
        const auto countA = static_cast<std::uint32_t>(head[7]);
        const auto countB = static_cast<std::uint32_t>(head[9]);
        // An offset matters only if its count is not 0; an empty list may carry any value there
        // and gets a null pointer.
        if ((countA != 0 && !wordAt(head[8], &listAAt)) || (countB != 0 && !wordAt(head[10], &listBAt))) continue;
        p.start = words + startAt;
        p.branch = words + branchAt;
        // The count is cut to the commands that are whole, so running the list, HasCommand and the
        // preload scan stay inside the file.
        p.countA = countA != 0 ? CountWholeCommands(words, wordCount, listAAt, countA) : 0;
        p.listA = countA != 0 ? words + listAAt : nullptr;
        p.countB = countB != 0 ? CountWholeCommands(words, wordCount, listBAt, countB) : 0;
        p.listB = countB != 0 ? words + listBAt : nullptr;
        bool found80 = false, found70 = false;
        (void)FindConditionCode(p.start, 80, &found80);
        (void)FindConditionCode(p.start, 70, &found70);
        // The marks are worked out once from the start tree: bit 0 for code 80, bit 1 for code 70.
        // IsSuppressed reads them to let marked paragraphs run while others are held back.
        p.marks = (found80 ? 1u : 0u) | (found70 ? 2u : 0u);
        if ((p.flags & 2u) == 0 && HasCommand(p, 300, true)) RegisterObjective(p);
        const std::int32_t* cmd = p.listA;
        for (std::uint32_t k = 0; cmd != nullptr && k < p.countA; ++k) {
            if (cmd[0] == 60) {
                CParagraphState::AddPreloadId(m_state.preloadIdsA, m_state.preloadCountA, cmd[1]);
                CParagraphState::AddPreloadId(m_state.preloadIdsB, m_state.preloadCountB, cmd[2]);
            }
            cmd += GetEventCommandBytes(cmd[0]) / 4;
        }
        filed += FileParagraph(&p) ? 1u : 0u;
    }
    return filed;
}

// Runtime paragraphs and ids from 9000 up are not held back. For the rest, battle flag 8 lets only
// mark 1 (code 80) through, and the kSuppressMask flags only mark 2 (code 70); when both apply,
// both marks are needed.
bool CParagraphManager::IsSuppressed(const CParagraph& paragraph) const {
    if (paragraph.IsRuntime() || paragraph.id >= 9000) return false;
    const std::uint64_t flags = BattleFlags();
    if (FlagBit(flags, 8) && (paragraph.marks & 1u) == 0) return true;
    if ((flags & kSuppressMask) != 0) return (paragraph.marks & 2u) == 0;
    return false;
}

// Answers true when the list is used up and false when the runner holds a paragraph, hence the
// negated loops of the callers. Blocked, unready and suppressed paragraphs are passed over but
// stay filed for a later walk.
bool CParagraphManager::FindNextReadyParagraph(std::uint32_t list, CParagraphRunner& runner) {
    CParagraphList& l = m_lists[list < kLists ? list : 0];
    while (CParagraph* p = l.TakeAtCursor()) {
        if (p->IsBlocked()) continue;
        // Cleared for each candidate, so the flag tells whether this paragraph's own conditions
        // met a code 70 leaf.
        SetFlag(kMarker70, false);
        // Starts at 0 because an unknown code leaves the result untouched; such a paragraph counts
        // as not ready.
        std::uint32_t start = 0;
        (void)EvaluateEventCondition(p->start, &start);
        if (start == 0 || IsSuppressed(*p)) continue;
        std::uint32_t branch = 0;
        (void)EvaluateEventCondition(p->branch, &branch);
        // The branch picks the list only for players the start also holds for. Start 3 and branch
        // 1 run list A for player 0; start 2 and branch 1 share no bit, so list B runs for player
        // 1.
        const bool useA = (branch & start) != 0;
        const std::uint32_t mask = useA ? (branch & start) : start;
        runner.paragraph = p;
        runner.list = useA ? 0 : 1;
        runner.player = (mask & 1u) != 0 ? 0 : (mask & 2u) != 0 ? 1 : 0;
        runner.executed = 0;
        runner.count = useA ? p->countA : p->countB;
        runner.next = useA ? p->listA : p->listB;
        // Set before the commands run, so they and any condition evaluated from here on already
        // see this paragraph as ran.
        m_state.SetRan(p->number, true);
        return false;
    }
    l.ResetCursor();
    return true;
}

// True means finished or paused, and the caller tells them apart by comparing executed with count.
// False means a runtime paragraph was turned down before its first command.
bool CParagraphManager::RunParagraph(CParagraphRunner& runner) {
    CParagraph* p = runner.paragraph;
    if (p == nullptr) return true;
    if (runner.executed == 0 && p->IsRuntime()) {
        std::uint32_t start = 0;
        (void)EvaluateEventCondition(p->start, &start);
        if (p->IsBlocked() || start == 0 || IsSuppressed(*p)) return false;
        std::uint32_t branch = 0;
        (void)EvaluateEventCondition(p->branch, &branch);
    }
    // Only these ids wait while the scene is busy. The 6000s and 7000s run through in one call,
    // which is why RunList3 and RunList4 treat true as finished.
    const bool pausable = p->id < 6000 || IsParagraphIdIn(p->id, 8000);
    while (runner.executed < runner.count) {
        // Tested before each command, because a command just run may itself have opened a talk or
        // a popup. The runner keeps its place, and a later call goes on with the next command.
        if (pausable && IsBusy()) return true;
        // An objective paragraph that starts its commands is the field's objective
        // completed: the HUD announces it once, as its first command runs.
        if (runner.executed == 0 && IsObjectiveParagraph(p->number)) GetPresenter().StartObjectiveAnnouncement(true);
        // The rule that ends play is the one that decided the battle (a felled leader, no
        // enemy left, a time limit): named as it ends it, so a result can be told apart
        // from another rule's.
        if (runner.next[0] == 300) {
            const CBattleEnv* env = CBattleEnv::GetInstance();
            if (env != nullptr && !env->IsBattleFlagSet(8)) LogPrintf(GetLog(), "Battle Paragraphs : rule %d ends play\n", p->id);
        }
        std::uint32_t scratch = 0;
        runner.next = ExecuteEventCommand(&scratch, runner.next, static_cast<std::uint32_t>(runner.player));
        ++runner.executed;
        ++m_commandsRun;
    }
    return true;
}

bool CParagraphManager::IsFrozenScene() const {
    const std::uint64_t flags = BattleFlags();
    // Only the first talk is asked; states 0 to 2 freeze the scene, from 3 on it no longer does.
    // IsBusy is stricter and waits until no talk is left.
    return FlagBit(flags, 19) || FlagBit(flags, 20) || (m_talks.GetCount() != 0 && m_talks.GetEntry(0).state < 3);
}

bool CParagraphManager::IsBusy() const {
    if (IsFrozenScene() || m_countdown > 0 || !m_talks.IsEmpty()) return true;
    const IParagraphPresenter& p = GetPresenter();
    if (p.IsPopupShown() || !p.IsMessagePanelIdle() || p.IsAnyVoiceActive() || p.IsScreenFading()) return true;
    // A paragraph already under way also waits here when a battle flag suppresses it after it
    // began.
    return m_current.paragraph != nullptr && IsSuppressed(*m_current.paragraph);
}

void CParagraphManager::RunWholeList(std::uint32_t list, std::uint32_t runningFlag) {
    SetFlag(runningFlag, true);
    m_lists[list].ResetCursor();
    CParagraphRunner runner;
    // Each paragraph is removed before the next search, so the list shrinks with every turn. It
    // leaves the list before it is released, or the list would keep a pointer to freed memory.
    while (!FindNextReadyParagraph(list, runner)) {
        (void)RunParagraph(runner);
        (void)m_lists[list].Remove(runner.paragraph);
        ReleaseParagraph(runner.paragraph);
        ++m_finished;
        runner.Clear();
    }
    SetFlag(runningFlag, false);
}

void CParagraphManager::RunList3() {
    if (FlagBit(BattleFlags(), 19) || FlagBit(BattleFlags(), 20)) return;
    m_lists[2].ResetCursor();
    CParagraphRunner runner;
    while (!FindNextReadyParagraph(2, runner)) {
        if (IsFrozenScene()) break;
        CParagraph* p = runner.paragraph;
        if (RunParagraph(runner)) {
            // Asked before the release, as a runtime paragraph is gone afterwards. Paragraphs that
            // were turned down stay in the list.
            const bool ends = HasCommand(*p, 300, false);
            (void)m_lists[2].Remove(p);
            ReleaseParagraph(p);
            ++m_finished;
            // A countdown of 1 makes IsBusy true, so the pausable list does not start in the frame
            // in which play was ended. Update takes it down again at its end.
            if (ends && m_countdown == 0) m_countdown = 1;
        }
        runner.Clear();
    }
    m_lists[2].ResetCursor();
}

void CParagraphManager::RunList4() {
    if (IsFrozenScene()) return;
    m_lists[3].ResetCursor();
    CParagraphRunner runner;
    // One paragraph per call at most, unlike RunList3, which goes on until none is ready.
    if (!FindNextReadyParagraph(3, runner)) {
        CParagraph* p = runner.paragraph;
        if (RunParagraph(runner)) {
            (void)m_lists[3].Remove(p);
            ReleaseParagraph(p);
            ++m_finished;
            if (m_countdown == 0) m_countdown = 1;
        }
    }
    m_lists[3].ResetCursor();
}

void CParagraphManager::RunList5() {
    if (IsBusy()) return;
    CParagraphList& list = m_lists[4];
    const auto finish = [this, &list]() {
        CParagraph* p = m_current.paragraph;
        // The runner lets go of the paragraph before it is removed and released, so m_current does
        // not point to a freed record.
        m_current.Clear();
        (void)list.Remove(p);
        ReleaseParagraph(p);
        ++m_finished;
    };
    if (m_current.paragraph != nullptr) {
        const bool ok = RunParagraph(m_current);
        // Paused partway: it stays in m_current and in the list, and nothing else of this list
        // starts before it is done.
        if (ok && m_current.executed < m_current.count) return;
        finish();
    }
    list.ResetCursor();
    // Asked again before each search, so a paragraph that opened a talk as its last command keeps
    // the next one from starting in the same frame.
    while (!IsBusy()) {
        if (FindNextReadyParagraph(4, m_current)) {
            m_current.Clear();
            break;
        }
        const bool ok = RunParagraph(m_current);
        if (ok && m_current.executed < m_current.count) break;
        finish();
    }
    list.ResetCursor();
}

void CParagraphManager::UpdateState() {
    std::int32_t number = 0;
    while (m_state.TakeRerun(&number)) {
        // A number outside 0..255 or one that has not run is dropped, so only a paragraph that ran
        // is filed again.
        if (number < 0 || number > 255 || !m_state.IsRan(number)) continue;
        m_state.SetRan(number, false);
        if (static_cast<std::uint32_t>(number) < m_count && m_paragraphs[number].number == number) {
            // A paragraph still waiting in its list is not filed twice.
            CParagraph* p = &m_paragraphs[number];
            CParagraphList& list = m_lists[ListOf(p->id)];
            bool present = false;
            for (std::uint32_t i = 0; i < list.GetCount() && !present; ++i) present = list.Get(i) == p;
            if (!present) (void)FileParagraph(p);
        }
    }
    for (std::uint32_t b = 0; b < CParagraphState::kModeBits; ++b) {
        const bool now = ((m_state.modeBits >> b) & 1u) != 0;
        const bool before = ((m_state.modePrevious >> b) & 1u) != 0;
        m_state.modeRisen[b] = now && !before ? 1 : 0;
        m_state.modeFell[b] = !now && before ? 1 : 0;
    }
    // Kept after the edges are worked out, so a rise or fall shows for one update only. A bit
    // going from 0 to 1 sets modeRisen now, and the next update clears it.
    m_state.modePrevious = m_state.modeBits;
    IParagraphPresenter& presenter = GetPresenter();
    // Reruns and mode edges above go on during flag 8 or a popup; timers and banners stand still.
    if (FlagBit(BattleFlags(), 8) || presenter.IsPopupShown()) return;
    const auto step = static_cast<std::int32_t>(GetFrameStep());
    for (std::uint32_t t = 0; t < CParagraphState::kTimers; ++t) {
        if (m_state.timerRunning[t] == 0) continue;
        SParagraphBoundedValue& timer = m_state.timers[t];
        // Added in 64 bits and limited to 0..0xFFFFFFFF before the timer's own bounds apply, so a
        // large step cannot wrap around.
        const std::int64_t advanced = static_cast<std::int64_t>(timer.value) + step;
        timer.value = timer.Clamp(advanced < 0 ? 0u : advanced > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(advanced));
    }
    // The head of the queue is the banner on show. At timer 0 it is dropped and the next one
    // shown: 3 seconds set the timer to 180, lowered by 1 per update whatever the frame step.
    if (m_state.bannerCount != 0 && m_state.bannerTimer == 0) {
        for (std::uint32_t i = 1; i < m_state.bannerCount; ++i) m_state.bannerQueue[i - 1] = m_state.bannerQueue[i];
        m_state.bannerQueue[--m_state.bannerCount] = SParagraphBanner{};
        if (m_state.bannerCount != 0) {
            presenter.ShowBanner(m_state.bannerQueue[0].textId, m_state.bannerQueue[0].flag);
            m_state.bannerTimer = m_state.bannerQueue[0].seconds * 60;
        } else {
            presenter.HideBanner();
        }
    } else if (m_state.bannerTimer > 0) {
        --m_state.bannerTimer;
    }
}

void CParagraphManager::Update() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr) return;
    const std::uint64_t before = env->GetFlags();
    // Nothing runs any more once flag 4, flag 6 or a result is set.
    if (FlagBit(before, 4) || FlagBit(before, 6) || env->HasResult()) return;
    RunList3();
    RunList4();
    RunList5();
    // The next flight starts once view 0's fly-through has held its last point; one
    // that cannot start is dropped as well. After the last, view 0 goes back to the
    // normal camera at its placement. A running flight freezes the state below (its
    // flag is among the freezing ones), so the queue steps before it.
    CCameraManager* camera = CCameraManager::Get();
    if (m_state.cameraPathCount != 0 && camera != nullptr && camera->IsFlyThroughFinished(0)) {
        m_state.DropFirstCameraPath();
        while (m_state.cameraPathCount != 0 && !StartParagraphCameraPath(m_state.cameraPathQueue[0])) m_state.DropFirstCameraPath();
        if (m_state.cameraPathCount == 0) camera->RequestNormalView(0, 0);
    }
    // Read again, because commands run above may have changed the flags since the start of the
    // call.
    const std::uint64_t flags = env->GetFlags();
    const auto step = static_cast<std::int32_t>(GetFrameStep());
    if (FlagBit(flags, 19) || FlagBit(flags, 20)) return;
    if ((flags & kFreezeMask) != 0) {
        // While frozen, talks go on only under flag 26; timers, banners and the countdown wait.
        if (FlagBit(flags, 26)) m_talks.Update(step, FlagBit(flags, 28));
        return;
    }
    UpdateState();
    m_talks.Update(step, FlagBit(flags, 28));
    // Lowered last, so a countdown set by the lists in this call has already held back RunList5.
    if (m_countdown > 0) --m_countdown;
}

void* CParagraphManager::AllocRuntimeParagraph(std::uint32_t bytes) {
    // The largest free block is compared first, so a full heap gives null and the request is
    // refused.
    if (!m_heap.IsInitialized() || m_heap.GetLargestFreeBlock() < bytes) return nullptr;
    return m_heap.Alloc(bytes, fzgl::S_ALLOC_INFO{kRuntimeCategory, 0, 0});
}

bool CParagraphManager::FileRuntimeParagraph(std::int32_t id, const std::int32_t* words, std::uint32_t wordCount,
                                             std::uint32_t commandCount, std::uint32_t bytes) {
    const std::uint32_t needed = static_cast<std::uint32_t>(sizeof(CParagraph)) + wordCount * 4;
    // bytes is a minimum: the block grows if the record and its words need more.
    const std::uint32_t size = bytes > needed ? bytes : needed;
    void* block = AllocRuntimeParagraph(size);
    if (block == nullptr) return false;
    auto* p = new (block) CParagraph{};
    // The commands are copied right behind the record in the same block, so the caller's array may
    // be a local one and a single free releases both.
    auto* list = reinterpret_cast<std::int32_t*>(static_cast<std::uint8_t*>(block) + sizeof(CParagraph));
    for (std::uint32_t i = 0; i < wordCount; ++i) list[i] = words[i];
    p->number = CParagraph::kRuntimeNumber;
    p->id = id;
    p->reservedA = -1;
    p->countA = commandCount;
    p->listA = list;
    p->size = size;
    if (FileParagraph(p)) return true;
    // No list took the record, so it is released here or its block would stay in use until the
    // heap is reset.
    ReleaseParagraph(p);
    return false;
}

void CParagraphManager::RequestScript(std::int32_t script, std::uint32_t fadePreset) {
    ++m_scriptRequests;
    if (CGossipEventMgr* events = CGossipEventMgr::GetInstance()) (void)events->RequestScript(static_cast<std::uint32_t>(script), 0, fadePreset);
}

void CParagraphManager::ClearRequests() {
    m_scriptRequests = 0;
    if (CGossipEventMgr* events = CGossipEventMgr::GetInstance()) (void)events->ClearRequests();
}

bool CParagraphManager::RequestBattleEnd(std::int32_t result) {
    CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr || env->IsBattleFlagSet(10) || (env->GetScenarioId() == 69 && result == 2)) return false;
    ClearRequests();
    env->RequestSetFlags(1ull << 21);
    // Two commands of two words each: 300 with operand 1, then 310 with the result. Id 7000 puts
    // them in the list that runs without pausing, and command 300 makes RunList3 set the
    // countdown.
    const std::int32_t words[] = {300, 1, 310, result};
    return FileRuntimeParagraph(7000, words, 4, 2, 96);
}

bool CParagraphManager::QueueBattleEndParagraph() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (m_state.endQueuedFlag != 0 || env == nullptr || env->IsBattleFlagSet(10)) return false;
    const std::int32_t words[] = {10000};
    // The flag is set only after filing worked, so a refused attempt can be made again, while a
    // second call after success does nothing. Id 3000 goes to the pausable list and so waits for
    // talks and popups.
    if (!FileRuntimeParagraph(3000, words, 1, 1, 84)) return false;
    m_state.endQueuedFlag = 1;
    return true;
}

// Finds the one enemy whose fall would complete an objective. For each objective paragraph it
// looks for a single fitting unit, pretends that unit is defeated and evaluates the paragraph's
// start. It answers kNoUnit when no objective has such a unit, and for kinds 3 and 4, which point
// at no unit.
std::uint32_t CParagraphManager::FindObjectiveTargetUnit() {
    CBattle* battle = CBattle::GetInstance();
    const CPlayerManager* players = CPlayerManager::GetInstance();
    if (battle == nullptr || players == nullptr || m_objectiveKind < 0 || m_objectiveKind > 2) return kNoUnit;
    const std::int32_t playerSide = players->GetSideIndex(0);
    if (playerSide != 0 && playerSide != 1) return kNoUnit;
    // Only sides 0 and 1 get this far, so the subtraction swaps them.
    const std::int32_t enemySide = 1 - playerSide;
    for (const std::int32_t number : m_objectiveSlots) {
        if (number < 0 || static_cast<std::uint32_t>(number) >= m_count) continue;
        const CParagraph& p = m_paragraphs[number];
        std::uint32_t candidate = kNoUnit;
        std::uint32_t candidates = 0;
        for (std::uint32_t slot = 0; slot < kNoUnit; ++slot) {
            const CArmy& army = battle->GetArmy(slot);
            if (!army.IsActive() || !army.IsOnSide() || (army.GetFlags() & 0x6Au) != 0) continue;
            if (army.GetSide() != enemySide) continue;
            const std::uint32_t second = army.GetSecondFlags();
            const bool fits = m_objectiveKind == 0   ? (second & 0x1100u) == 0
                              : m_objectiveKind == 1 ? (second & 0x100u) != 0
                                                     : (army.GetFlags() & 2u) != 0;
            if (!fits) continue;
            candidate = slot;
            ++candidates;
        }
        // With two or more fitting units no single one completes the objective, and with none
        // there is nobody to point at.
        if (candidates != 1) continue;
        // What if the candidate fell: it and the defeated units of its side count as
        // flagged, without a bit of the units' own flags changing under the actor jobs.
        m_whatIf.set(candidate);
        for (std::uint32_t slot = 0; slot < kNoUnit; ++slot) {
            const CArmy& army = battle->GetArmy(slot);
            const std::uint64_t f = army.GetFlags();
            if ((f & 1u) != 0 && army.GetSide() == enemySide && (f & (1ull << 3)) != 0 && (f & (1ull << 6)) == 0)
                m_whatIf.set(slot);
        }
        bool yes = false;
        if (!p.IsBlocked()) {
            std::uint32_t start = 0;
            (void)EvaluateEventCondition(p.start, &start);
            if (start != 0 && !IsSuppressed(p)) {
                std::uint32_t branch = 0;
                (void)EvaluateEventCondition(p.branch, &branch);
                yes = true;
            }
        }
        // Cleared before the answer is used, on every way through, or later conditions would go on
        // seeing these units as defeated.
        m_whatIf.reset();
        if (yes) return candidate;
    }
    return kNoUnit;
}
