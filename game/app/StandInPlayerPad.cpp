#include "game/app/StandInPlayerPad.h"

#include "game/app/AppPadHooks.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeController.h"
#include "game/action/model/MotionCartridge.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/data/GameOptions.h"
#include "game/data/GameSaveData.h"
#include "game/effect/ActionEffectManager.h"
#include "game/main/DataArchive.h"
#include "platform/InputHeadless.h"
#include "platform/InputScript.h"
#include "platform/WindowHeadless.h"
#include "source/system/LogFile.h"
#include "source/system/PadHooks.h"
#include "source/system/PadManager.h"

#include <algorithm>
#include <cmath>

namespace {

SStandInPlayerReport g_lastStandInPlayer;
PadGameHooks g_savedPadHooks{};

constexpr std::int64_t kStandInPadId = 4173;
// The walk under the stick that the log reports: a few body widths, more than a push by
// another unit or a hit's knock-back carries the unit.
constexpr float kMovedDistance = 200.0f;
// Steps after a press in which an attack object coming into the field is the press's:
// the swing's wind-up puts it there within half a second.
constexpr std::int32_t kAttackWindowSteps = 30;

std::size_t CountVibrationLines() {
    const std::string log = plat::HeadlessVibrationLog();
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
}

// Two presses of the first attack button and one of the second, the stick pushed to
// the right between them: pad X gives action 0 and pad Y action 1 in the default map.
void ScriptStandInPad() {
    const int f = plat::HeadlessInputFrame();
    plat::HeadlessInputPadConnect(f + 1, kStandInPadId, true);
    const struct {
        int at;
        std::uint16_t buttons;
        std::int16_t lx;
    } steps[] = {{3, plat::kPadX, 0},     {5, 0, 32767}, {8, plat::kPadX, 32767}, {10, 0, 0},
                 {13, plat::kPadY, 0},    {15, 0, 0}};
    for (const auto& s : steps) {
        plat::PadState state{};
        state.buttons = s.buttons;
        state.lx = s.lx;
        plat::HeadlessInputPad(f + s.at, kStandInPadId, state);
    }
}

} // namespace

// The cartridge of motion pack i is archive file 2308 + i / 3.
constexpr std::int32_t kStandInFirstCartridgeFile = 2308;

CStandInPlayerPad::CStandInPlayerPad() = default;
CStandInPlayerPad::~CStandInPlayerPad() { End(); }

void CStandInPlayerPad::Begin(std::uint32_t unitSlot) {
    m_report = SStandInPlayerReport{};
    m_running = true;
    // The battle world made the player records; a scene without one gets its own.
    if (CPlayerManager::GetInstance() == nullptr) {
        CPlayerManager::Create();
        m_ownsPlayers = true;
    }
    if (CPlayerManager* players = CPlayerManager::GetInstance()) players->SetPlayer(0, 0, unitSlot);
    // The stand-in battle is a fight: the command assist works in it.
    if (CBattleEnv* env = CBattleEnv::GetInstance()) {
        m_savedSetupWord = env->GetScenarioSetupWord();
        m_ownsEnvWord = true;
        // The camp's fields (stages 51-53) stay a scene without combat.
        const bool campField = env->GetStageId() >= 51 && env->GetStageId() <= 53;
        if (m_savedSetupWord == 0 && !campField) env->SetScenarioSetupWord(1);
    }
    if (GetActionEffects() == nullptr) {
        Effect::CreateActionEffectManager();
        m_ownsEffects = true;
    }
    // Start-up installs the options hook; a scene run without start-up gets it here.
    g_savedPadHooks = CurrentPadGameHooks();
    if (g_savedPadHooks.optionSettings == nullptr) InstallAppPadHooks();
    m_vibrationStart = CountVibrationLines();
    m_placed = m_movedLogged = m_attackLogged = false;
    m_attackWindow = 0;
    m_attackObjectsSeen = 0;
    // An input script plays the player itself; the stand-in's own presses would
    // take pad 0 from it.
    if (plat::IsHeadlessWindows() && !plat::IsInputScriptPlaying()) {
        ScriptStandInPad();
        m_report.padScripted = true;
    }
}

void CStandInPlayerPad::Bind(CVeskDataBase* unit) {
    m_unit = unit;
    if (unit == nullptr) return;
    unit->GetStatusModule()->SetState(actorstate::kPlayerControlled);
    BindNodeSet();
}

void CStandInPlayerPad::BindNodeSet() {
    auto* controller = dynamic_cast<CVeskModuleActionMotNodeCommon*>(m_unit->GetActionModule());
    const std::int32_t set = m_unit->GetStatusModule()->GetMotionSetId();
    m_report.motionSet = set;
    if (controller == nullptr || controller->GetNodeSet() != nullptr || set < 0 || set >= kMotionSetIdLimit) return;
    CVeskMotionCartridgeList& list = GetMotionCartridgeList();
    if (list.Find(set) == nullptr) {
        const std::int32_t file = kStandInFirstCartridgeFile + set / 3;
        const std::uint32_t size = GetArchiveFileSize(file);
        if (size == 0) return;
        m_nodeSetBytes = std::make_unique<std::uint8_t[]>(size);
        m_nodeSet = std::make_unique<CVeskMotionCartridgeData>();
        if (ReadArchiveFile(file, m_nodeSetBytes.get(), 0, size, nullptr) == nullptr ||
            !m_nodeSet->Read(m_nodeSetBytes.get(), size, CUnitKey{}) || !list.Add(m_nodeSet.get(), set)) {
            m_nodeSet.reset();
            m_nodeSetBytes.reset();
            return;
        }
        m_listedSet = set;
        LogPrintf(GetLog(), "Stand-in player : motion set %d from file %d, %u nodes\n", set, file,
                  m_nodeSet->GetEntryCount());
    }
    controller->BindNodeSet();
}

void CStandInPlayerPad::Step(std::int32_t attackObjectsMade) {
    if (!m_running || m_unit == nullptr) return;
    // The frame loop puts the pads in menu mode when a frame starts; a battle maps the
    // buttons to actions.
    if (CPadManager* pads = CPadManager::Instance()) {
        pads->SetActionMapEnabled(1);
        pads->SetMenuMode(0);
    }
    CVeskModuleInputBase* input = m_unit->GetInputModule();
    const std::uint64_t word = input->GetButtons();
    if (word != 0) {
        ++m_report.framesWithActions;
        m_report.lastActionWord = word;
        // Until the hit judgement asks for it, the first attack shakes the pad.
        if (!m_vibrated) {
            input->RequestVibration(1);
            m_vibrated = true;
        }
    }
    if ((word & ((std::uint64_t{1} << 9) | (std::uint64_t{1} << 40))) != 0) ++m_report.assistTurns;
    NoteMovement(input->HasMoveAngle());
    NoteAttacks(word != 0, attackObjectsMade);
    if (const CVeskActionSystem* system = GetActionSystem()) {
        const CVeskPlayerCommandState& assist = system->m_commandState;
        if (assist.m_target != 536) m_report.assistTarget = assist.m_target;
        // A command issued in a node the assist had not issued in yet.
        if (assist.m_issuedNode != -1 && assist.m_issuedNode != m_lastIssuedNode && !assist.m_nodeClosed) {
            ++m_report.assistedCommands;
            m_report.lastAssistedCommand = assist.m_lastCommand;
        }
        m_lastIssuedNode = assist.m_issuedNode;
    }
}

void CStandInPlayerPad::NoteMovement(bool stickHeld) {
    const Vector4& at = m_unit->GetPositionModule()->GetPosition();
    if (m_placed) {
        const float dx = at.x - m_lastX;
        const float dz = at.z - m_lastZ;
        const float step = std::sqrt(dx * dx + dz * dz);
        if (stickHeld) {
            if (step > 0.0f) {
                m_report.lastHeading = std::atan2(dx, dz);
                if (m_report.distanceMoved == 0.0f) m_report.firstHeading = m_report.lastHeading;
            }
            m_report.distanceMoved += step;
            ++m_report.stickSteps;
        } else {
            m_report.distanceWithoutStick += step;
        }
    }
    m_lastX = at.x;
    m_lastZ = at.z;
    m_placed = true;
    if (!m_movedLogged && m_report.distanceMoved >= kMovedDistance) {
        m_movedLogged = true;
        LogPrintf(GetLog(), "Stand-in player : player 0 moved %.0f units under the stick\n",
                  static_cast<double>(m_report.distanceMoved));
    }
}

void CStandInPlayerPad::NoteAttacks(bool pressed, std::int32_t attackObjectsMade) {
    if (pressed) m_attackWindow = kAttackWindowSteps;
    if (attackObjectsMade > m_attackObjectsSeen && m_attackWindow > 0) {
        m_report.attacksMade += static_cast<std::uint32_t>(attackObjectsMade - m_attackObjectsSeen);
        if (!m_attackLogged) {
            m_attackLogged = true;
            LogPrintf(GetLog(), "Stand-in player : player 0 attacked, an attack object in the field\n");
        }
    }
    m_attackObjectsSeen = std::max(m_attackObjectsSeen, attackObjectsMade);
    if (m_attackWindow > 0) --m_attackWindow;
}

void CStandInPlayerPad::End() {
    if (!m_running) return;
    m_running = false;
    const std::size_t lines = CountVibrationLines();
    m_report.vibrationLines = static_cast<std::uint32_t>(lines > m_vibrationStart ? lines - m_vibrationStart : 0);
    if (const Effect::CActionEffectManager* effects = Effect::GetActionEffectManager())
        m_report.effectRequests = effects->GetPlayCount() + effects->GetPooledPlayCount();
    if (m_ownsEffects) Effect::DestroyActionEffectManager();
    m_ownsEffects = false;
    InstallPadGameHooks(g_savedPadHooks);
    if (m_ownsEnvWord) {
        if (CBattleEnv* env = CBattleEnv::GetInstance()) env->SetScenarioSetupWord(m_savedSetupWord);
    }
    m_ownsEnvWord = false;
    if (m_ownsPlayers) CPlayerManager::Destroy();
    m_ownsPlayers = false;
    m_unit = nullptr;
    if (m_listedSet >= 0) GetMotionCartridgeList().Release(m_listedSet);
    m_listedSet = -1;
    m_lastIssuedNode = -1;
    g_lastStandInPlayer = m_report;
    if (CErrorLog* log = GetLog()) {
        LogPrintf(log,
                  "Stand-in player : %u frames with actions (last word %llx), assist target %u, %u turns, "
                  "%u vibration changes, %u effect requests, %u assisted commands (last %d), moved %.0f units in %u "
                  "steps under the stick and %.0f without, %u attacks made\n",
                  m_report.framesWithActions, static_cast<unsigned long long>(m_report.lastActionWord),
                  m_report.assistTarget, m_report.assistTurns, m_report.vibrationLines, m_report.effectRequests,
                  m_report.assistedCommands, m_report.lastAssistedCommand, static_cast<double>(m_report.distanceMoved),
                  m_report.stickSteps, static_cast<double>(m_report.distanceWithoutStick), m_report.attacksMade);
    }
}

const SStandInPlayerReport& GetLastStandInPlayerReport() { return g_lastStandInPlayer; }
