#pragma once
// The story of the current save: up to 256 story lines advancing at once. Each line's
// position and condition bits live in the game data's story slots (slot i at the head
// of the block), so the story is saved and loaded with the game; the threads hold
// what a running scene asks for (the next scenario, a jump) and is not saved.
// Events from the rest of the game reach every active line, which moves on as far as
// the event allows.
#include "game/app/story/StoryNotifications.h"
#include "game/main/Singleton.h"

#include <cstdint>

struct CStoryStep;
struct StoryProgressEntry;
struct StoryGroup;
class CStoryAdvanceMgr;

constexpr std::uint16_t kStoryLineEnded = 0xFFFF;
constexpr std::uint32_t kStoryNoScenario = 0xFFFFFFFFu;

enum StoryEventKind : std::int32_t {
    kStoryScenarioCleared = 0,
    kStoryPlayFlagSet = 1,
    kStoryBattleFinished = 2,
    kStoryScenarioFailed = 3,
    kStoryScriptEvent = 4,
    kStoryQuestResult = 5,
    kStoryQuestAccepted = 6,
    kStoryAfterBattle = 7,
};

struct StoryThread {
    std::int32_t slotIndex = -1;
    std::int32_t pendingScenario = -1;
    std::uint8_t pendingScenarioFlag = 0;
    std::uint8_t forcedJump = 0;
    std::int16_t pendingJumpLabel = -2;

    // The thread's slot in the current game data; null before Init or without data.
    StoryProgressEntry* Slot() const;
    bool IsActive() const;
    void ResetRuntime();

    bool Start(CStoryAdvanceMgr& owner, std::int32_t line);
    void ProcessEvent(CStoryAdvanceMgr& owner, std::int32_t kind, std::int32_t parameter);
    void JumpToLabel(CStoryAdvanceMgr& owner, std::int16_t target);
    // False for a condition row (nothing runs), true for a command row.
    bool RunCommandRow(CStoryAdvanceMgr& owner, const CStoryStep& row);

private:
    void TestConditions(const StoryGroup& group, std::int32_t kind, std::int32_t parameter);
    bool EvaluateGroup(const StoryGroup& group);
    void Advance(CStoryAdvanceMgr& owner, std::int32_t line, const StoryGroup& group);
    // The row at which the commands stopped (kStoryNoRow when the line ended); with
    // store, the slot's label follows it.
    std::uint16_t RunCommands(CStoryAdvanceMgr& owner, std::int32_t line, std::uint32_t start, bool store);
    bool SetAllBits();
    void ResetBits();
};

class CStoryAdvanceMgr final : public ISingleton<CStoryAdvanceMgr> {
public:
    static constexpr std::uint32_t kThreads = 256;
    static constexpr std::int32_t kMaxActiveLine = 127;
    // Advances of one thread on one event before the event is given up: a jump back
    // to a group that already holds would otherwise loop for ever.
    static constexpr std::uint32_t kMaxAdvancesPerEvent = 1000;

    CStoryAdvanceMgr() = default;
    // Creates the manager and hands the save data its quest entry points.
    static void CreateAndRegister();
    static void UnregisterAndDestroy();

    void Init();
    bool StartLine(std::uint32_t line);
    // The save data's repair of an unused entry after a load: the entry's line is
    // started again (entries 0..254).
    bool ReevaluateEntry(std::uint32_t index) { return index < kThreads - 1 && StartLine(index); }

    void SetPlayFlag(std::uint32_t flag);
    void SetScenarioResult(std::uint32_t scenario, bool cleared);
    void PostBattleFinished(std::uint32_t scenario);
    void PostScriptEvent(std::int32_t id);
    void PostQuestResult(std::uint32_t quest);
    void PostQuestAccepted(std::uint32_t quest);
    void PostAfterBattle();

    void ResetRuntime();
    std::uint32_t GetPendingScenario() const;
    std::uint8_t GetPendingScenarioFlag() const;
    bool IsLineActive(std::int32_t line) const;
    bool IsLineFinished(std::uint32_t thread) const;
    std::int32_t FindConditionLabel(std::uint32_t thread, std::int32_t kind, std::int32_t parameter) const;
    void JumpLine(std::int32_t line, std::int16_t label);
    std::int32_t PopFinishedLine();
    void RemoveThread(std::uint32_t index);

    // What the town rules read of a thread's slot; 0 / -1 / false without one.
    std::uint16_t GetThreadLabel(std::uint32_t thread) const;
    std::int32_t GetThreadLine(std::uint32_t thread) const;
    bool TestConditionBit(std::uint32_t thread, std::uint32_t k) const;

    const StoryThread& GetThread(std::uint32_t i) const { return m_threads[i < kThreads ? i : kThreads - 1]; }
    StoryThread& Thread(std::uint32_t i) { return m_threads[i < kThreads ? i : kThreads - 1]; }
    CStoryNotifications& Notifications() { return m_notifications; }

private:
    void Deliver(std::int32_t kind, std::int32_t parameter);

    StoryThread m_threads[kThreads];
    CStoryNotifications m_notifications;
};

// Play flag n (0..511) of the current game data; false without one.
bool IsStoryPlayFlagSet(std::int32_t flag);
// Story flag n (0..254) of the current game data.
bool IsStoryFlagSet(std::int32_t flag);
