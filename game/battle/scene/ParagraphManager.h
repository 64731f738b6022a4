#pragma once
// The paragraph manager of a battle: the scenario's paragraphs read from its file and
// filed by id into five lists with their own run rules, the runner of the sequential
// list, the state block the commands write, the talk queue, and the runtime paragraphs
// built in a small arena of its own.
#include "engine/core/MemoryHeap.h"
#include "game/battle/scene/ParagraphState.h"
#include "game/battle/scene/TalkQueue.h"
#include "game/main/Singleton.h"
#include "game/ui/menu/PauseNotePanels.h"

#include <bitset>
#include <cstdint>

class IParagraphPresenter;

struct CParagraph {
    // A record built at run time carries this number: no run bit, lives in the arena.
    static constexpr std::int32_t kRuntimeNumber = 257;

    std::int32_t number = -1;
    std::int32_t id = 0;
    std::uint32_t flags = 0;
    std::int32_t reservedA = 0;
    std::int32_t reservedB = 0;
    const std::int32_t* start = nullptr;
    const std::int32_t* branch = nullptr;
    std::uint32_t countA = 0;
    std::int32_t* listA = nullptr;
    std::uint32_t countB = 0;
    std::int32_t* listB = nullptr;
    std::uint32_t size = 0;
    // Bit 0: the start tree holds predicate 80; bit 1: predicate 70.
    std::uint32_t marks = 0;

    bool IsRuntime() const { return number == kRuntimeNumber; }
    bool IsBlocked() const { return (flags & 3u) != 0; }
};

struct CParagraphRunner {
    CParagraph* paragraph = nullptr;
    std::int32_t list = 2;
    std::int32_t player = -1;
    std::uint32_t executed = 0;
    std::uint32_t count = 0;
    std::int32_t* next = nullptr;

    void Clear() { *this = CParagraphRunner{}; }
};

// Paragraphs in descending order of id; equal ids keep their filing order.
class CParagraphList {
public:
    static constexpr std::uint32_t kCapacity = 256;

    // A full list drops the paragraph.
    bool File(CParagraph* paragraph);
    bool Remove(CParagraph* paragraph);
    void Clear() { m_count = m_cursor = 0; }
    std::uint32_t GetCount() const { return m_count; }
    CParagraph* Get(std::uint32_t i) const { return i < m_count ? m_items[i] : nullptr; }
    void ResetCursor() { m_cursor = 0; }
    // The paragraph at the cursor, the cursor moved past it; null at the end.
    CParagraph* TakeAtCursor() { return m_cursor < m_count ? m_items[m_cursor++] : nullptr; }

private:
    CParagraph* m_items[kCapacity] = {};
    std::uint32_t m_count = 0;
    std::uint32_t m_cursor = 0;
};

class CParagraphManager : public ISingleton<CParagraphManager>, public IBattleNoteSource {
public:
    static constexpr std::uint32_t kParagraphs = 256;
    static constexpr std::uint32_t kLists = 5;
    static constexpr std::uint32_t kArenaBytes = 10240;
    static constexpr std::uint32_t kObjectiveSlots = 3;
    static constexpr std::uint32_t kNoUnit = 536;
    // Flag bits.
    static constexpr std::uint32_t kList1Running = 1u << 0;
    static constexpr std::uint32_t kList2Running = 1u << 1;
    static constexpr std::uint32_t kMarker80 = 1u << 2;
    static constexpr std::uint32_t kMarker70 = 1u << 3;
    // Battle flags that freeze the paragraphs.
    static constexpr std::uint64_t kSuppressMask = 0x18017801D80000ull;
    static constexpr std::uint64_t kFreezeMask = 0x18017800D80000ull;

    CParagraphManager();
    ~CParagraphManager() override;

    void Init();
    void Term();
    void Reset();
    void Reload();
    // Reads the paragraph file; the bytes stay the manager's to read (and the commands'
    // to write) until the next load or Term. Answers the number of paragraphs filed.
    std::uint32_t LoadParagraphs(std::int32_t* words, std::uint64_t bytes);
    void RunStartupParagraphs() { RunWholeList(0, kList1Running); }
    void RunOpeningParagraphs() { RunWholeList(1, kList2Running); }
    void Update();

    bool RunParagraph(CParagraphRunner& runner);
    bool FindNextReadyParagraph(std::uint32_t list, CParagraphRunner& runner);
    bool IsBusy() const;
    bool IsSuppressed(const CParagraph& paragraph) const;
    bool FileParagraph(CParagraph* paragraph);
    void* AllocRuntimeParagraph(std::uint32_t bytes);
    bool RequestBattleEnd(std::int32_t result);
    bool QueueBattleEndParagraph();
    // A runtime paragraph of the given id whose list A holds the commands' words; at
    // least bytes of the arena are taken for it.
    bool FileRuntimeParagraph(std::int32_t id, const std::int32_t* words, std::uint32_t wordCount, std::uint32_t commandCount,
                              std::uint32_t bytes);
    std::uint32_t FindObjectiveTargetUnit();

    std::uint32_t GetFlags() const { return m_flags; }
    bool TestFlag(std::uint32_t mask) const { return (m_flags & mask) != 0; }
    void SetFlag(std::uint32_t mask, bool on) { m_flags = on ? (m_flags | mask) : (m_flags & ~mask); }
    CParagraphState& GetState() { return m_state; }
    const CParagraphState& GetState() const { return m_state; }
    CTalkQueue& GetTalks() { return m_talks; }
    const CTalkQueue& GetTalks() const { return m_talks; }
    void SetPresenter(IParagraphPresenter* presenter);
    IParagraphPresenter& GetPresenter() const;
    std::int32_t GetCountdown() const { return m_countdown; }
    // The note the pause screen shows in a battle (0..99); a value above 99 is ignored.
    void SetBattleNoteIndex(std::uint32_t index) {
        if (index <= 99) m_battleNoteIndex = index;
    }
    std::uint32_t GetBattleNoteIndex() const override { return m_battleNoteIndex; }
    std::int32_t GetObjectiveKind() const { return m_objectiveKind; }
    std::int32_t GetObjectiveSlot(std::uint32_t i) const { return i < kObjectiveSlots ? m_objectiveSlots[i] : -1; }
    // The paragraph of this number holds one of the objective slots.
    bool IsObjectiveParagraph(std::int32_t number) const;
    const CParagraphList& GetList(std::uint32_t list) const { return m_lists[list < kLists ? list : 0]; }
    const CParagraph& GetParagraph(std::uint32_t i) const { return m_paragraphs[i < kParagraphs ? i : 0]; }
    std::uint32_t GetCount() const { return m_count; }
    const CParagraphRunner& GetCurrent() const { return m_current; }
    // Units the objective query treats as flagged defeated (bit 6) while it asks what
    // a defeat would start; the unit-state tests consult it.
    bool IsWhatIfDefeated(std::uint32_t slot) const { return slot < kNoUnit && m_whatIf.test(slot); }
    // Event scripts asked of the interpreter (not held, with a fade preset), counted
    // for the battle's log; clearing empties the interpreter's queue too.
    void RequestScript(std::int32_t script, std::uint32_t fadePreset);
    void ClearRequests();
    std::uint32_t GetScriptRequestCount() const { return m_scriptRequests; }
    // Paragraphs whose commands ran to their end, for the battle's log.
    std::uint32_t GetFinishedCount() const { return m_finished; }
    std::uint32_t GetCommandCount() const { return m_commandsRun; }

private:
    static std::uint32_t ListOf(std::int32_t id);
    void RunWholeList(std::uint32_t list, std::uint32_t runningFlag);
    void RunList3();
    void RunList4();
    void RunList5();
    void UpdateState();
    bool IsFrozenScene() const;
    void ReleaseParagraph(CParagraph* paragraph);
    void RegisterObjective(const CParagraph& paragraph);
    bool HasCommand(const CParagraph& paragraph, std::int32_t opcode, bool withZeroOperand) const;
    void ClearAll();

    std::int32_t* m_file = nullptr;
    std::uint64_t m_fileBytes = 0;
    std::uint32_t m_count = 0;
    CParagraph m_paragraphs[kParagraphs];
    CParagraphRunner m_current;
    CParagraphList m_lists[kLists];
    CParagraphState m_state;
    CTalkQueue m_talks;
    alignas(16) std::uint8_t m_arena[kArenaBytes];
    fzgl::CMemoryAllocator m_heap;
    std::uint32_t m_flags = 0;
    std::int32_t m_countdown = 0;
    std::uint32_t m_battleNoteIndex = 0;
    std::int32_t m_objectiveSlots[kObjectiveSlots] = {-1, -1, -1};
    std::int32_t m_objectiveKind = -1;
    std::bitset<kNoUnit> m_whatIf;
    IParagraphPresenter* m_presenter = nullptr;
    std::uint32_t m_scriptRequests = 0;
    std::uint32_t m_finished = 0;
    std::uint32_t m_commandsRun = 0;
};
