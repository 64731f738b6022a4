// The event-script run loop: requests and their queue, the start behind a fade, the
// commands run straight through with their three waits, the end of a script (chained
// into the next request or not) and the held scripts the scene releases.
#include "game/battle/BattleSetting.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/EventManagers.h"
#include "game/battle/scene/EventScriptServices.h"
#include "game/data/Archive.h"

namespace {

// Set by StartScript and cleared by BeginScript, so a request made while the fade still runs finds
// the event blocked and is queued.
constexpr std::uint64_t kFlagScriptPending = 1ull << 19;
constexpr std::uint64_t kFlagEventRunning = 1ull << 20;
// Stops new requests in RequestScript only. It is not one of the kBlockingFlags, so requests
// already queued still start.
constexpr std::uint64_t kFlagNoMoreScripts = 1ull << 21;
constexpr std::uint64_t kFlagBit4 = 1ull << 4;
// Script pending, event running, and the battle's own holds (22-24, 36, 38, 40).
constexpr std::uint64_t kBlockingFlags = 0x15001D80000ull;
constexpr std::uint32_t kStoredCommand = EventCommand::kStoredSize;

std::uint64_t EventEnvFlags() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? env->GetFlags() : 0;
}

void SetEventEnvFlag(std::uint64_t mask, bool on) {
    CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr) return;
    env->SetFlags(on ? env->GetFlags() | mask : env->GetFlags() & ~mask);
}

// Crowds that are active hold still (bit 3) while an event runs.
void HoldEventCrowds(bool hold) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return;
    for (std::uint32_t i = 0; i < CMob::kCount; ++i) {
        CMob* mob = battle->GetMob(i);
        if (mob == nullptr || !mob->IsActive()) continue;
        if (hold) {
            mob->SetFlagBits(8u);
        } else {
            mob->ClearFlagBits(8u);
        }
    }
}

} // namespace

// True while a new script has to wait. RequestScript then queues and Update leaves the queue
// alone. Chaining out of a finished script does not ask this, since the running flag is still set
// at that point.
bool CGossipEventMgr::IsEventBlocked() const {
    if ((EventEnvFlags() & kBlockingFlags) != 0) return true;
    IEventScriptServices& services = Services();
    if (!services.IsPlayerSideReadyForEvent()) return true;
    if (m_pauseForPlayerAction != 0 &&
        (services.TestPlayerActionAttr(0, 44) || services.TestPlayerActionAttr(0, 43))) {
        return true;
    }
    if (services.HasCameraManager()) {
        const std::int32_t type = services.GetCameraType();
        if (type == 2 || type == 6 || type == 7) return true;
    }
    return false;
}

// Fills m_commands from one container item. False means a bad number, an oversized item or a
// failed read. An empty item succeeds with no commands, and such a script reaches its end in its
// first RunCommands.
bool CGossipEventMgr::LoadScript(std::uint32_t scriptNo) {
    if (scriptNo >= kScripts || scriptNo >= m_container.GetCountHeld()) return false;
    const std::uint32_t size = m_container.GetItemSize(scriptNo);
    // The command buffer holds 256 commands: a longer item is refused whole rather
    // than read past the buffer.
    if (size > kCommands * kStoredCommand) return false;
    std::uint8_t* buffer = m_loadBytes;
    if (size != 0) {
        const std::uint8_t* item = m_container.GetItem(scriptNo);
        if (item != nullptr) {
            for (std::uint32_t i = 0; i < size; ++i) buffer[i] = item[i];
        } else if (m_container.ReadItem(scriptNo, buffer, size) == nullptr) {
            return false;
        }
    }
    // The division drops a tail shorter than one stored command.
    m_commandCount = static_cast<std::int32_t>(size / kStoredCommand);
    if (m_commandCount == 0) return true;
    CArchive ar;
    if (!ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(m_commandCount) * kStoredCommand, buffer)) return false;
    for (std::int32_t i = 0; i < m_commandCount; ++i) SerializeEventCommand(m_commands[i], ar);
    ar.Close();
    return true;
}

// True only when the script starts at once. False covers a refused request as well as a queued
// one, and an equal request already waiting is not added twice.
bool CGossipEventMgr::RequestScript(std::uint32_t scriptNo, std::uint8_t held, std::uint32_t fadePreset) {
    if ((EventEnvFlags() & kFlagNoMoreScripts) != 0) return false;
    if (!IsEventBlocked()) return StartScript(scriptNo, held, fadePreset);
    if (!m_requests.Contains(EventScriptRequest{scriptNo, held, fadePreset})) {
        (void)m_requests.Add(EventScriptRequest{scriptNo, held, fadePreset});
    }
    return false;
}

// Loads the script and leaves it in kStarting for Update to begin. The result is true even when
// loading failed; m_loaded tells Update about that.
bool CGossipEventMgr::StartScript(std::uint32_t scriptNo, std::uint8_t held, std::uint32_t fadePreset) {
    m_runState = kStarting;
    m_scriptNo = scriptNo;
    m_loaded = LoadScript(scriptNo) ? 1 : 0;
    m_held = held;
    IEventScriptServices& services = Services();
    // The preset 0xFFFFFFFF asks for no fade. Any other is kept so that EndScript can fade back
    // with the same one.
    if (fadePreset != 0xFFFFFFFFu && m_loaded != 0 && held == 0) {
        services.StartSubFade(1, 1.0f, static_cast<std::int32_t>(fadePreset));
        m_fadeOutPending = 1;
        m_endFadePreset = fadePreset;
    }
    SetEventEnvFlag(kFlagScriptPending, true);
    return true;
}

bool CGossipEventMgr::StartNextRequest() {
    if (m_requests.GetCount() == 0) return false;
    const EventScriptRequest request = m_requests.Get(0);
    (void)m_requests.RemoveAt(0);
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const std::int32_t scenario = env != nullptr ? env->GetScenarioId() : -1;
    if (m_chained != 0 && (EventEnvFlags() & kFlagBit4) != 0 && (scenario == 33 || scenario == 47)) {
        // These two scenarios run their chains without the fade in between.
        m_runState = kStarting;
        m_scriptNo = request.scriptNo;
        m_loaded = LoadScript(request.scriptNo) ? 1 : 0;
        m_held = request.held;
        SetEventEnvFlag(kFlagScriptPending, true);
        BeginScript();
        return true;
    }
    return StartScript(request.scriptNo, request.held, request.fadePreset);
}

// Moves a loaded script to kRunning. The first script of a chain takes hold of the world: running
// flag, unit slots, input, crowds. A chained one finds this still in place, and saving the slots
// again would replace them with what the previous script left.
void CGossipEventMgr::BeginScript() {
    SetEventEnvFlag(kFlagScriptPending, false);
    IEventScriptServices& services = Services();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Bit 0 stands for scene type 0, bit 1 for any other type or no environment, and bit 2 goes
    // with bit 1 except for scripts 422 and 423.
    if (env != nullptr && env->GetSetup().sceneType == 0) {
        m_sceneFlags |= 1u;
    } else {
        m_sceneFlags |= 2u;
        if (m_scriptNo != 422 && m_scriptNo != 423) m_sceneFlags |= 4u;
    }
    if (m_chained != 0) {
        // ResetRunState wiped m_savedCameraType between the two scripts, so it comes back from the
        // copy EndScript made. m_held also follows the previous script, replacing what the request
        // asked for.
        m_savedCameraType = m_chainedCameraType;
        m_held = m_chainedHeld;
    } else {
        SetEventEnvFlag(kFlagEventRunning, true);
        if (const CBattle* battle = CBattle::GetInstance()) {
            for (std::uint32_t i = 0; i < kNamedUnits; ++i) m_savedNamedUnits[i] = battle->GetFamilyUnitSlot(i);
        }
        if (services.HasCameraManager()) m_savedCameraType = static_cast<std::uint32_t>(services.GetCameraType());
        services.SetRealTimeUpdaterRunning(false);
        // EndScript switches the input back on under the same test, so the two must change
        // together.
        if ((m_sceneFlags & 2u) != 0 && (EventEnvFlags() & kFlagBit4) == 0) services.SetBattleInputEnabled(false);
        HoldEventCrowds(true);
    }
    if (HasQuestionCommand()) m_hasQuestion = 1;
    m_runState = kRunning;
}

// Opcode 34 counts only if its fourth operand is not 0xFFFFFFFF and has a nonzero low byte: 1
// counts, 0x100 does not.
bool CGossipEventMgr::HasQuestionCommand() const {
    for (std::int32_t i = 0; i < m_commandCount; ++i) {
        const EventCommand& c = m_commands[i];
        if (c.words[2] == 0 || c.GetOpcode() != 34) continue;
        if (c.operands[3] != 0xFFFFFFFFu && (c.operands[3] & 0xFFu) != 0) return true;
    }
    return false;
}

bool CGossipEventMgr::TestCommand(const EventCommand& command) {
    const std::uint16_t opcode = command.GetOpcode();
    // Past the table there is no work to wait for.
    if (opcode >= kOpcodes || m_tests[opcode] == nullptr) return true;
    return m_tests[opcode](*this, command);
}

// Commands run in order until a wait breaks the loop; m_pc then stays on that wait, which is
// checked again in the next update. Moves, talk and music advance after the loop either way, so
// they go on while the script waits.
void CGossipEventMgr::RunCommands() {
    IEventScriptServices& services = Services();
    while (m_pc < m_commandCount) {
        const EventCommand& c = m_commands[m_pc];
        if (c.words[2] == 0) {
            ++m_pc;
            continue;
        }
        const std::uint16_t opcode = c.GetOpcode();
        // Waits for the one command whose index is in operand 0. m_done keeps a passed test until
        // ResetRunState, and an index outside the buffer does not wait.
        if (opcode == 66) {
            const auto i = static_cast<std::int32_t>(c.operands[0]);
            if (i >= 0 && i < static_cast<std::int32_t>(kCommands) && m_done[i] == 0) {
                m_done[i] = TestCommand(m_commands[i]) ? 1 : 0;
                if (m_done[i] == 0) break;
            }
        } else if (opcode == 67) {
            const auto first = static_cast<std::int32_t>(c.operands[0]);
            const auto last = static_cast<std::int32_t>(c.operands[1]);
            bool all = true;
            // Every index is tested in every update, also after one failed; the range
            // is clipped to the command buffer (indexes outside count as done).
            const std::int32_t from = first < 0 ? 0 : first;
            const std::int32_t to = last > static_cast<std::int32_t>(kCommands) - 1 ? static_cast<std::int32_t>(kCommands) - 1 : last;
            for (std::int32_t i = from; i <= to; ++i) {
                if (m_done[i] != 0) continue;
                m_done[i] = TestCommand(m_commands[i]) ? 1 : 0;
                if (m_done[i] == 0) all = false;
            }
            if (!all) break;
        } else if (opcode == 68) {
            // The timer starts at -1. With a frame step of 1 and an operand of 30, the first
            // update gives 0 and breaks, and the 31st gives 30 and goes on. An operand of 0 passes
            // at once.
            m_waitTimer += static_cast<std::int32_t>(services.GetFrameStep());
            if (m_waitTimer < static_cast<std::int32_t>(c.operands[0])) break;
            m_waitTimer = -1;
        } else if (opcode < kOpcodes && m_execute[opcode] != nullptr) {
            (void)m_execute[opcode](*this, c);
        }
        ++m_pc;
    }

    // A true result from AdvanceMoveTrack leaves i as it is, for the track that moves into that
    // place. The loop relies on the list having become shorter then.
    for (std::int32_t i = 0; i < m_moveTracks.GetCount();) {
        StepMoveTrack(i);
        if (!AdvanceMoveTrack(i)) ++i;
    }
    m_talkQueue.Update(static_cast<std::int32_t>(services.GetFrameStep()), false);
    UpdateTalk();
    UpdateMusicQueue();
    if (m_tracked.enabled != 0 && m_tracked.object != nullptr) m_tracked.position = m_tracked.object->GetPosition();
    UpdateIdleMotions();
    UpdateDeferredSpawns();

    // UpdateTalk may just have opened a question, and the script must not end under it even when
    // m_pc is past the last command.
    if (m_runState != kRunning) return;
    if (m_pc >= m_commandCount) {
        if (m_held == 0) {
            FinishScript();
        } else {
            // A held script rests at its end until IsEventFinished chains or releases it.
            m_finished = 1;
        }
        return;
    }
    if (m_finished != 0 && m_held == 0) FinishScript();
}

// The order matters: EndScript reads m_chained, and it needs the answer, script number and scene
// flags that ResetRunState clears. The next request starts last, or the reset would wipe it.
void CGossipEventMgr::FinishScript() {
    m_chained = m_requests.GetCount() != 0 ? 1 : 0;
    if (m_chained == 0) {
        m_chainedCameraType = 0xFFFFFFFFu;
        m_chainedHeld = 0;
    }
    EndScript();
    ResetRunState();
    (void)StartNextRequest();
}

// More than a query: for a held script at its end, the call itself moves things on. A waiting
// request is chained in and the answer is false; without one, m_release ends the script and the
// answer is true.
bool CGossipEventMgr::IsEventFinished() {
    if (m_held == 0) return m_runState == kIdle;
    if (m_finished != 0 && m_requests.GetCount() != 0) {
        m_chained = 1;
        EndScript();
        ResetRunState();
        (void)StartNextRequest();
        return false;
    }
    if (m_release != 0 && m_finished != 0) {
        FinishScript();
        return true;
    }
    return false;
}

// Undoes the script's hold on the world. Within a chain only the event units are removed, and the
// camera type and held state are copied for the next script; the rest is restored by the chain's
// last script. The seen mark is set in both cases.
void CGossipEventMgr::EndScript() {
    IEventScriptServices& services = Services();
    CBattle* battle = CBattle::GetInstance();
    if (m_keepEventUnits == 0 && battle != nullptr) {
        for (std::uint32_t slot = kFirstEventSlot; slot < kFirstEventSlot + kEventSlots; ++slot) {
            CArmy& unit = battle->GetArmy(slot);
            if (!unit.IsActive()) continue;
            if ((unit.GetFlags2() & 1u) != 0) unit.ClearFlags2(1u);
            services.RemoveArmyUnit(slot);
        }
    }
    if (m_chained != 0) {
        m_chainedCameraType = m_savedCameraType;
        m_chainedHeld = m_held;
    } else {
        if (m_held == 0 && services.HasCameraManager()) services.RequestCameraType(0, m_keepCamera);
        if (battle != nullptr) {
            const bool keepParty = TestBattleSettingFlags(0x20);
            for (std::uint32_t slot = 0; slot < kNoUnit; ++slot) {
                if (slot >= kFirstEventSlot && slot < kFirstEventSlot + kEventSlots) continue;
                CArmy& unit = battle->GetArmy(slot);
                if (!unit.IsActive() || !unit.IsOnSide()) continue;
                unit.ClearFlags(0x2000);
                if (!(unit.IsPartyMember() && keepParty)) unit.ClearFlags(0x4000);
            }
            const bool inactive = IsBattleSettingInactive();
            // Puts back the slots BeginScript saved before the chain's first script. Only actor
            // indexes 0 to 315 are passed on for a model refresh.
            for (std::uint32_t i = 0; i < kNamedUnits; ++i) {
                const std::uint32_t slot = m_savedNamedUnits[i];
                battle->SetFamilyUnitSlot(i, slot);
                if (slot < kNoUnit) {
                    const CArmy& unit = battle->GetArmy(slot);
                    if (unit.IsActive() && unit.IsOnSide() && inactive && unit.GetActorId() >= 0 &&
                        unit.GetActorId() < 316) {
                        services.MarkActorModelRefresh(unit.GetActorId());
                    }
                }
                m_savedNamedUnits[i] = kNoUnit;
            }
        }
        if (m_fadeOutPending != 0 && services.HasScreenFade()) {
            // Only a channel still active is faded back. Channel B counts seconds and A frames: 90
            // frames are 1.5 seconds at 60 frames per second.
            if (services.IsFadeActiveB()) services.StartSubFade(0, 1.5f, static_cast<std::int32_t>(m_endFadePreset));
            if (services.IsFadeActiveA()) services.StartFadeFrames(0, 90.0f, static_cast<std::int32_t>(m_endFadePreset));
        }
        services.SetRealTimeUpdaterRunning(true);
        if ((m_sceneFlags & 2u) != 0 && (EventEnvFlags() & kFlagBit4) == 0) services.SetBattleInputEnabled(true);
        HoldEventCrowds(false);
        SetEventEnvFlag(kFlagEventRunning, false);
    }

    // The question's result for the paragraphs: 1 yes, 2 no, 0 none (script 418 counts
    // no answer as yes).
    std::int32_t result = m_answer == 0 ? 1 : (m_answer == 1 ? 2 : 0);
    if (m_scriptNo == 418 && m_answer == 0xFFFFFFFFu) result = 1;
    if (m_scriptNo < kScripts && result <= 2) (void)services.SetParagraphValue(m_scriptNo, result);
    services.MarkEventScriptSeen(m_scriptNo);
    if (m_scriptNo == 397) m_talkQueue.StopCurrent();
}

// Returns the run state to its idle defaults. The request queue, m_chained, its two chained copies
// and m_savedNamedUnits must stay out of this, because a chain needs them across the reset.
void CGossipEventMgr::ResetRunState() {
    IEventScriptServices& services = Services();
    // A script reset in mid-question leaves no window holding the screen's focus.
    CloseQuestion();
    CloseSkipYesNo();
    for (EventCommand& command : m_commands) ResetEventCommand(command);
    m_moveTracks.Clear();
    m_musicQueue.Clear();
    m_idleMotions.Clear();
    for (std::int32_t i = 0; i < m_effects.GetCount(); ++i) {
        const std::uint32_t handle = m_effects.Get(i);
        // The low 16 bits are the effect id. A handle of 0xFFFFFFFF gives 65535 and is passed
        // over.
        if ((handle & 0xFFFFu) <= 2860) services.StopEffect(handle, 0);
    }
    m_effects.Clear();
    m_scriptNo = 0xFFFFFFFFu;
    m_runState = kIdle;
    m_commandCount = 0;
    m_pc = 0;
    m_waitTimer = -1;
    m_questionPending = 0;
    m_answer = 0xFFFFFFFFu;
    m_talkKind = 0xFFFFFFFFu;
    m_talkId = 0xFFFFFFFFu;
    m_talkNextId = 0xFFFFFFFFu;
    m_savedCameraType = 0xFFFFFFFFu;
    m_keepCamera = m_loaded = m_fadeOutPending = m_finished = m_held = m_keepEventUnits = 0;
    m_release = m_campFlag = m_hasQuestion = 0;
    m_endFadePreset = 10;
    for (std::uint8_t& done : m_done) done = 0;
    m_sceneFlags = 0;
    m_talkUnits[0] = m_talkUnits[1] = nullptr;
    for (std::uint32_t& reg : m_registers) reg = kNoUnit;
    m_tracked = EventTrackedObject{};
    m_skipAnswer = 0xFFFFFFFFu;
    for (std::int32_t& actor : m_actorGroup) actor = -1;
    m_soundHandle = 0;
}

bool CGossipEventMgr::ClearRequests() {
    m_requests.Clear();
    return true;
}

void CGossipEventMgr::Update() {
    if (m_enabled == 0) return;
    m_skipWindow.Update();
    UpdateSkipYesNoInput();
    switch (m_runState) {
    case kIdle:
        if (!IsEventBlocked()) (void)StartNextRequest();
        break;
    case kStarting:
        if (m_loaded != 0) {
            // StartScript's fade is timed in seconds, which is channel B. With nothing remaining,
            // the script begins in this update.
            if (Services().GetFadeRemainingB() <= 0.0f) BeginScript();
        } else {
            Services().MarkEventScriptSeen(m_scriptNo);
            ResetRunState();
            (void)StartNextRequest();
        }
        break;
    case kRunning:
        RunCommands();
        break;
    case kConfirmingSkip:
        UpdateSkipConfirmation();
        break;
    // kAnswering lands here, so no command runs until OnChoiceAnswered sets kRunning again.
    default:
        break;
    }
    // Comes after the switch so that a yes/no window opened by UpdateSkipConfirmation is updated
    // in the same call; its input starts with the next one.
    UpdateSkipYesNo();
}
