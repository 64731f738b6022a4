#pragma once
// The event managers the battle scene owns (also the camp's and the towns'). The gossip
// manager is the event-script interpreter: its parts are built in a fixed order at
// creation and torn down in reverse; the run loop, the command groups, the unit
// services and the script loading live in the EventScript*.cpp files, which read and
// write its state directly (nothing of it is locked: one thread steps it).
#include "game/battle/scene/EventScriptData.h"
#include "game/battle/scene/TalkQueue.h"
#include "game/battle/scene/WorldMapEvents.h"
#include "game/data/EventCommand.h"
#include "game/main/FixedArray.h"
#include "game/main/PackedContainer.h"
#include "game/main/Singleton.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"

#include <cstdint>

class CArmy;
class CGossipEventMgr;
class IEventScriptServices;

// An execute handler (its result is not read) and a completion test (true: the work
// the command started is over).
using EventScriptHandler = bool (*)(CGossipEventMgr&, const EventCommand&);
using EventScriptTest = bool (*)(CGossipEventMgr&, const EventCommand&);

class CGossipEventMgr : public ISingleton<CGossipEventMgr> {
public:
    static constexpr std::uint32_t kScriptFile = 6983;
    static constexpr std::uint32_t kScripts = 512;
    static constexpr std::uint32_t kCommands = 256;
    static constexpr std::uint32_t kOpcodes = 141;
    static constexpr std::int32_t kMoveTracks = 35;
    static constexpr std::int32_t kRequests = 20;
    static constexpr std::int32_t kEffects = 100;
    static constexpr std::int32_t kMusic = 100;
    static constexpr std::int32_t kIdleGroups = 10;
    static constexpr std::int32_t kDeferredSpawns = 16;
    static constexpr std::uint32_t kRegisters = 16;
    static constexpr std::uint32_t kNamedUnits = 100;
    static constexpr std::uint32_t kScriptUnits = 100;
    static constexpr std::uint32_t kNoUnit = 536;
    static constexpr std::uint32_t kFirstEventSlot = 520;
    static constexpr std::uint32_t kEventSlots = 16;

    enum RunState : std::uint32_t { kIdle = 0, kStarting = 1, kRunning = 2, kAnswering = 3, kConfirmingSkip = 4 };

    CGossipEventMgr();
    // The parts go in reverse: the windows (the second pair before the first), then the
    // commands and the container, then the lists from the last to the first.
    ~CGossipEventMgr() override;

    // Every part took its block.
    bool IsComplete() const { return m_complete; }
    // The services the commands reach; null restores the game's own.
    void SetServices(IEventScriptServices* services);
    IEventScriptServices& Services() const { return *m_services; }
    // Reads the item table of the container file again (file 6983, or the bytes a test
    // or the program hands over, kept by the caller).
    bool LoadContainer();
    bool AttachContainer(void* bytes, std::uint64_t length);

    // --- the scene's side of the interpreter ---
    bool IsEventFinished();
    // One interpreter step; nothing while the manager is disabled.
    void Update();
    bool RequestScript(std::uint32_t scriptNo, std::uint8_t held, std::uint32_t fadePreset);
    bool ClearRequests();
    // Only a held script takes the release.
    void SetRelease(std::uint8_t release) {
        if (m_held != 0) m_release = release;
    }
    std::uint8_t HasQuestion() const { return m_hasQuestion; }
    // The pause's question whether to skip the running event (run state 4); the text
    // row is the skip question's.
    void BeginSkipConfirmation(std::int32_t textId = 2901);
    const std::uint32_t* CollectScriptUnitNumbers();
    std::uint32_t GetScriptUnitCount() const { return m_scriptUnitCount; }
    bool DrawMessageWindow();
    void DrawSkipDialog();

    // --- the run loop's steps (EventScriptRun.cpp, EventScriptTalk.cpp) ---
    void InstallHandlers();
    void ResetRunState();
    bool LoadScript(std::uint32_t scriptNo);
    bool StartScript(std::uint32_t scriptNo, std::uint8_t held, std::uint32_t fadePreset);
    bool StartNextRequest();
    void BeginScript();
    void RunCommands();
    void EndScript();
    void SkipScript();
    void OnChoiceAnswered(std::int32_t value);
    void OnSkipAnswered(std::int32_t value);
    void UpdateTalk();
    void UpdateMusicQueue();
    bool IsEventBlocked() const;
    bool HasQuestionCommand() const;
    std::uint32_t ResolveMusicId(std::uint32_t n) const;
    // The end of a script that has run through (chained when requests wait).
    void FinishScript();
    void OpenQuestion();
    void UpdateSkipConfirmation();
    // The two yes/no windows take the pad's new presses while registered.
    // The pause's skip yes/no window: the manager runs it itself (the paused battle's
    // screen passes it by), its input once its opening has run, then its update.
    void UpdateSkipYesNoInput();
    void UpdateSkipYesNo();
    // The completion test of a command by its opcode (false past the table).
    bool TestCommand(const EventCommand& command);

    // --- unit services (EventScriptUnits.cpp) ---
    CArmy* FindUnit(std::int32_t kind, std::int32_t index) const;
    CArmy* FindFamilyUnit(std::int32_t number) const;
    CArmy* FindMonsterUnit(std::int32_t id) const;
    CArmy* FindSpawnPointUnit(std::int32_t index) const;
    CArmy* FindEventFamilyUnit(std::int32_t number) const;
    CArmy* FindEventMonsterUnit(std::int32_t id) const;
    CArmy* FindEventUnit(std::int32_t kind, std::int32_t id) const;
    CArmy* FindMainCharacter() const;
    CArmy* FindPartner() const;
    // Family number of the main character and the partner (0 or 11); false without
    // game data.
    bool GetMainCharacterNumber(std::int32_t* main, std::int32_t* partner) const;
    void AddMoveTrack(const Vector4& target, CArmy* unit, std::uint32_t mode);
    void StepMoveTrack(std::int32_t i);
    bool AdvanceMoveTrack(std::int32_t i);
    void UpdateIdleMotions();
    void UpdateDeferredSpawns();
    void RequestUnitMotion(std::int32_t kind, std::int32_t index, std::int32_t motion, std::uint8_t option);
    void SetUnitActionOption(std::int32_t kind, std::int32_t index, std::int32_t option);
    // A motion on a unit's actor followed by its motion flag.
    void RequestArmyMotion(const CArmy* unit, std::int32_t motion, std::uint8_t option);
    float TurnStep(const Vector4& start, const Vector4& target, float yaw) const;
    // The ground position (x, height at (x, z) + offset, z, 1).
    Vector4 GroundPosition(std::int32_t x, std::int32_t offset, std::int32_t z) const;
    // Show clears the hidden flag unless a party member stays hidden under battle flag 5.
    void ShowUnit(CArmy* unit, bool show) const;

    // --- the interpreter's state (named as the script data names it) ---
    std::uint8_t m_chained = 0;
    std::uint32_t m_chainedCameraType = 0xFFFFFFFFu;
    std::uint8_t m_chainedHeld = 0;
    EventScriptHandler m_execute[kOpcodes] = {};
    EventScriptTest m_tests[kOpcodes] = {};
    FixedArray<std::uint32_t> m_effects;
    FixedArray<EventMoveTrack> m_moveTracks;
    FixedArray<EventScriptRequest> m_requests;
    FixedArray<EventMusicEntry> m_musicQueue;
    FixedArray<EventIdleMotionGroup> m_idleMotions;
    FixedArray<EventDeferredSpawn> m_deferredSpawns;
    CPackedContainer m_container;
    EventCommand m_commands[kCommands];
    // The stored bytes of a script being loaded, and of the scripts searched for their
    // units (apart, so the search never disturbs a load). Members rather than thread
    // storage: every thread's static storage sits in its own stack, and the program's
    // small-stack workers could not start beside 28 KB of it.
    alignas(16) std::uint8_t m_loadBytes[kCommands * EventCommand::kStoredSize] = {};
    alignas(16) std::uint8_t m_collectBytes[kCommands * EventCommand::kStoredSize] = {};
    std::uint8_t m_done[kCommands] = {};
    std::uint32_t m_scriptNo = 0xFFFFFFFFu;
    std::uint32_t m_runState = kIdle;
    std::int32_t m_commandCount = 0;
    std::int32_t m_pc = 0;
    std::int32_t m_waitTimer = -1;
    std::uint8_t m_questionPending = 0;
    std::uint32_t m_answer = 0xFFFFFFFFu;
    std::uint32_t m_talkKind = 0xFFFFFFFFu;
    std::uint32_t m_talkId = 0xFFFFFFFFu;
    std::uint32_t m_talkNextId = 0xFFFFFFFFu;
    std::uint32_t m_skipStep = 0;
    std::uint32_t m_skipAnswer = 0xFFFFFFFFu;
    EventTrackedObject m_tracked;
    std::uint32_t m_scriptUnits[kScriptUnits] = {};
    std::uint32_t m_scriptUnitCount = 0;
    std::int32_t m_actorGroup[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::uint32_t m_endFadePreset = 10;
    std::uint32_t m_savedCameraType = 0xFFFFFFFFu;
    std::uint8_t m_keepCamera = 0;
    std::uint8_t m_loaded = 0;
    std::uint8_t m_fadeOutPending = 0;
    std::uint8_t m_finished = 0;
    std::uint8_t m_held = 0;
    std::uint8_t m_keepEventUnits = 0;
    std::uint32_t m_registers[kRegisters] = {};
    std::uint32_t m_savedNamedUnits[kNamedUnits] = {};
    std::uint32_t m_soundHandle = 0;
    std::uint32_t m_sceneFlags = 0;
    // Bits 2-5: the HUD's part groups shown while a script runs; bit 7 read by actors.
    std::uint32_t m_displayFlags = 0;
    std::uint8_t m_release = 0;
    std::uint8_t m_pauseForPlayerAction = 0;
    std::uint8_t m_popupShown = 0;
    std::uint8_t m_enabled = 1;
    std::uint8_t m_sceneBusy = 0;
    std::uint8_t m_campFlag = 0;
    std::uint8_t m_hasQuestion = 0;
    const CArmy* m_talkUnits[2] = {nullptr, nullptr};
    CTalkQueue m_talkQueue;
    // The messages of a running script and its question, then the pause's skip question.
    CTalkWindow m_talkWindow;
    CUITalkYesNoWnd m_questionWindow;
    CTalkWindow m_skipWindow;
    CUITalkYesNoWnd m_skipYesNo;
    // Whether this manager has the question or the skip yes/no window open: only a window
    // it opened is closed again.
    std::uint8_t m_questionOpen = 0;
    std::uint8_t m_skipYesNoOpen = 0;

private:
    void InitializeParts();
    void CloseQuestion();
    void CloseSkipYesNo();

    // The rows of the two yes/no windows lie in the manager, whatever list pool the
    // running screen has lent out.
    CListElement m_questionElements[CUIOperateWnd::kItems];
    CListElement m_skipYesNoElements[CUIOperateWnd::kItems];

    IEventScriptServices* m_services = nullptr;
    EventMoveTrack m_trackBlock[kMoveTracks];
    EventScriptRequest m_requestBlock[kRequests];
    std::uint32_t m_effectBlock[kEffects] = {};
    EventMusicEntry m_musicBlock[kMusic];
    EventIdleMotionGroup m_idleBlock[kIdleGroups];
    EventDeferredSpawn m_spawnBlock[kDeferredSpawns];
    bool m_complete = false;
};

// The town manager lives above the scene: the program tells the scene how to ask
// whether it exists. Null (the default) answers that it does not.
void SetTownManagerExistsQuery(bool (*exists)());
// The gossip manager or the town manager has been created.
bool IsGossipOrTownManagerPresent();
