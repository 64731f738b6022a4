#pragma once
// The event managers the battle scene owns (also the camp's and the towns'): so far
// what they are made of, in which order their parts are built and torn down, and the
// sizes their creation takes. Their event scripts come later.
#include "game/battle/scene/WorldMapEvents.h"
#include "game/data/EventCommand.h"
#include "game/main/FixedArray.h"
#include "game/main/PackedContainer.h"
#include "game/main/Singleton.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"

#include <cstdint>

struct SGossipRecord {
    std::int32_t id;
    std::uint64_t words[5];
    std::int32_t index;
    std::int32_t value;
    bool operator==(const SGossipRecord& other) const { return id == other.id; }
};

struct SGossipTalkEntry {
    std::int32_t id;
    std::uint8_t state;
    std::int32_t index;
    bool operator==(const SGossipTalkEntry& other) const { return id == other.id; }
};

struct SGossipIndexPair {
    std::int32_t first;
    std::int32_t second;
    bool operator==(const SGossipIndexPair& other) const { return first == other.first; }
};

struct SGossipPlacement {
    std::int32_t index;
    float scale;
    std::uint8_t bytes[8];
    bool operator==(const SGossipPlacement& other) const { return index == other.index; }
};

// A scale entry of the gossip manager's tables: scale 1, no index.
struct SGossipScaleEntry {
    float scale = 1.0f;
    std::int32_t index = -1;
};

struct SGossipScaleTable {
    static constexpr std::uint32_t kEntries = 20;
    SGossipScaleEntry entries[kEntries];
    std::int32_t count = 0;
};

struct SGossipScaleGroup {
    std::uint32_t value = 0;
    SGossipScaleTable table;
};

// The event-script context a manager runs its scripts in: so far its command buffer,
// every slot empty.
class CEventScriptContext {
public:
    static constexpr std::uint32_t kCommands = 256;

    CEventScriptContext() {
        for (EventCommand& command : m_commands) ResetEventCommand(command);
    }
    // Null past the buffer.
    const EventCommand* GetCommand(std::uint32_t i) const { return i < kCommands ? &m_commands[i] : nullptr; }

private:
    EventCommand m_commands[kCommands];
};

class CGossipEventMgr : public ISingleton<CGossipEventMgr> {
public:
    static constexpr std::int32_t kRecords = 64;
    static constexpr std::int32_t kTalks = 20;
    static constexpr std::int32_t kIndexPairs = 100;
    static constexpr std::int32_t kIndices = 60;
    static constexpr std::int32_t kPlacements = 32;
    static constexpr std::uint32_t kEvents = 256;
    static constexpr std::uint32_t kScaleGroups = 35;

    CGossipEventMgr();
    // Every part is a member in building order, so the windows go first (the second
    // pair before the first), then the script context, the event data, and the fixed
    // arrays from the last to the first, each freeing its own block.
    ~CGossipEventMgr() override = default;

    // Every part took its block.
    bool IsComplete() const { return m_complete; }
    FixedArray<SGossipRecord>& GetRecords() { return m_records; }
    FixedArray<std::int32_t>& GetIndices() { return m_indices; }
    CPackedContainer& GetEventData() { return m_eventData; }
    const SGossipScaleTable& GetScaleTable() const { return m_scales; }
    // Null past the 35 groups.
    const SGossipScaleGroup* GetScaleGroup(std::uint32_t i) const { return i < kScaleGroups ? &m_scaleGroups[i] : nullptr; }
    const EventCommand& GetEvent(std::uint32_t i) const { return m_events[i < kEvents ? i : 0]; }
    const CEventScriptContext& GetScriptContext() const { return m_script; }
    // Window pair 0 or 1 (anything else the first).
    const CTalkWindow& GetTalkWindow(std::int32_t pair) const { return pair == 1 ? m_talk2 : m_talk; }
    const CUITalkYesNoWnd& GetYesNoWindow(std::int32_t pair) const { return pair == 1 ? m_yesNo2 : m_yesNo; }

    // The scene's side of the interpreter. Until scripts are loaded nothing runs: the
    // events count as finished, requests are refused and the update does nothing.
    // Asking may end a held script whose release was given, hence not const.
    bool IsEventFinished();
    void Update();
    bool RequestScript(std::uint32_t scriptNo, std::uint8_t held, std::uint32_t fadePreset);
    bool ClearRequests();
    void SetRelease(std::uint8_t release) { m_release = release; }
    // The pause's question whether to skip the running event (run state 4).
    void BeginSkipConfirmation(std::int32_t textId);

    // Bytes the scene and the commands read and set beside the interpreter.
    std::uint32_t m_runState = 0;
    std::uint8_t m_release = 0;
    std::uint8_t m_pauseForPlayerAction = 0;
    std::uint8_t m_popupShown = 0;
    std::uint8_t m_enabled = 1;
    std::uint8_t m_sceneBusy = 0;
    std::uint8_t m_campFlag = 0;
    std::uint8_t m_hasQuestion = 0;

private:
    // Kept in the manager's layout for the event steps that will read them.
    [[maybe_unused]] std::uint32_t m_stateA = 0;
    [[maybe_unused]] std::int32_t m_stateIndex = -1;
    [[maybe_unused]] std::uint32_t m_stateB = 0;
    FixedArray<SGossipRecord> m_records;
    SGossipScaleTable m_scales;
    SGossipScaleGroup m_scaleGroups[kScaleGroups];
    FixedArray<SGossipTalkEntry> m_talks;
    FixedArray<SGossipIndexPair> m_indexPairs;
    FixedArray<std::int32_t> m_indices;
    FixedArray<SGossipPlacement> m_placements;
    CPackedContainer m_eventData;
    EventCommand m_events[kEvents];
    CEventScriptContext m_script;
    CTalkWindow m_talk;
    CUITalkYesNoWnd m_yesNo;
    CTalkWindow m_talk2;
    CUITalkYesNoWnd m_yesNo2;
    [[maybe_unused]] float m_scale = 1.0f;
    bool m_complete = false;
};

// The town manager lives above the scene: the program tells the scene how to ask
// whether it exists. Null (the default) answers that it does not.
void SetTownManagerExistsQuery(bool (*exists)());
// The gossip manager or the town manager has been created.
bool IsGossipOrTownManagerPresent();
