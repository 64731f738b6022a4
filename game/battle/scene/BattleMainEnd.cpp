// The end of a battle: the halt, the victory and defeat presentations stage by stage
// (the first unfinished stage of one word of bits runs each step), the end state with
// the battle end controller and the story messages, the dim overlay, and the two save
// passes.
#include "game/battle/scene/BattleMain.h"

#include "game/battle/scene/BattleMainParts.h"
#include "game/battle/Battle.h"
#include "game/render/CameraManager.h"
#include "game/ui/flow/BattleEndCtrl.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/ScreenFade.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"

#include <cmath>

using namespace battle_main;

namespace {

constexpr std::uint32_t Bit(std::uint32_t n) { return 1u << n; }
constexpr std::uint32_t kSkipPresentationBits = 0x3FEu;
constexpr std::uint32_t kSkipResultScreenBits = 0x03FE0000u;
// The battle tuning values 68-70 of the game data in hundredths of a second, until the
// tuning table is read.
constexpr float kVictoryFadeOutSeconds = 0.5f;
constexpr float kVictoryFadeInSeconds = 0.5f;
constexpr std::int32_t kVictoryPoseFrames = 42;
// Unit flags 0x2000 (halted) and 0x4000 (hidden) a finished halt leaves on the field.
constexpr std::uint64_t kHaltDoneUnitFlags = 0x6000;

// Every unit of the battle world's active list stays halted and hidden once the halt's
// fade is over, whichever side it is on.
void FlagActiveUnits() {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return;
    FixedArray<std::uint32_t>& units = battle->GetAllUnits();
    for (std::int32_t i = 0; i < units.GetCount(); ++i) {
        CArmy* unit = battle->GetArmyOrNull(units.Get(i));
        if (unit != nullptr && unit->IsActive()) unit->SetFlags(kHaltDoneUnitFlags);
    }
}
// The halt's fade lasts the scene director's finish fade: begun as a notable defeat's
// finish freezes, it whitens the screen over the frozen moment.
constexpr float kHaltFadeSeconds = 8.0f / 3.0f;
constexpr std::int32_t kVictoryBgm = 40;
constexpr std::int32_t kStoryMessageBgm = 42;

bool FirstUnset(std::uint32_t flags, std::uint32_t bit) { return (flags & Bit(bit)) == 0; }

std::int32_t Outcome() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? env->GetResult() : -1;
}

// Without a controller (the system heap full) nothing is left to wait for.
bool EndCtrlWaiting() {
    const CUIBattleEndCtrl* ctrl = CUIBattleEndCtrl::Get();
    return ctrl == nullptr || ctrl->IsWaiting();
}

void StartFadeB(std::uint32_t direction, float seconds, std::int32_t preset) {
    if (CScreenFade* fade = GetScreenFade()) fade->StartSubFade(direction, seconds, preset);
}

// A unit's award waits for its actor's death motion to ask for it, and the motion may
// still play when the battle is decided (a leader whose fall ends the fight): the felled
// are awarded here before the end collects the drops and records the gains, so their
// gold and experience count whatever the motions' timing. The award runs once (its
// flag), so the actors' later asks change nothing.
void AwardFelledUnits() {
    constexpr std::uint64_t kDefeatedFlag = 1ull << 3;
    CBattle* battle = CBattle::GetInstance();
    for (std::uint32_t slot = 0; battle != nullptr && slot < CBattle::kArmyCount; ++slot) {
        CArmy* unit = battle->GetArmyOrNull(slot);
        if (unit->IsActive() && (unit->GetFlags() & kDefeatedFlag) != 0) unit->Award();
    }
}

} // namespace

bool CBattleMain::StepHalt(CBattleEnv& env) {
    (void)env;
    const std::int32_t step = static_cast<std::int32_t>(GetFrameStep());
    if ((m_sequenceFlags & Bit(27)) != 0) m_haltTimer += step;
    if (FirstUnset(m_sequenceFlags, 27)) {
        m_haltLimit = 20;
        m_haltTimer = 0;
        m_sequenceFlags |= Bit(27);
        return true;
    }
    if (FirstUnset(m_sequenceFlags, 28)) {
        if (!Ask(EBattleQuery::kDirectorEventState4) && m_haltTimer <= m_haltLimit) return true;
        StartFadeB(CScreenFade::kFadeOut, kHaltFadeSeconds, CScreenFade::kWhitePreset);
        if (Ask(EBattleQuery::kSideOneActive)) Call(EBattleCall::kHaltUnits);
        m_sequenceFlags |= Bit(28);
        m_haltTimer = 0;
        m_haltLimit = static_cast<std::int32_t>(kHaltFadeSeconds * 60.0f * 1.2f);
        return true;
    }
    if (FirstUnset(m_sequenceFlags, 29)) {
        // The fade runs its frames; the limit stands for its end.
        if (m_haltTimer <= m_haltLimit) return true;
        FlagActiveUnits();
        m_sequenceFlags |= Bit(29);
        SetFlagNow(0x4000);
        return true;
    }
    return false;
}

void CBattleMain::UpdateEndSequence() {
    CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr) return;
    const std::int32_t step = static_cast<std::int32_t>(GetFrameStep());
    if (AnyFlag(kHaltFlag) && StepHalt(*env)) return;
    if (!env->HasResult()) return;
    if (AnyFlag(kRetryFlag)) {
        m_sequenceTimer = m_sequenceLimit = 0;
        m_sequenceFlags = 0;
        return;
    }
    if (m_waitStarted == 0) {
        m_waitStarted = 1;
        m_waitTimer = 0;
        m_waitLimit = kWaitLimit;
    } else {
        m_waitTimer += step;
    }
    const bool waitLeft = m_waitTimer < kWaitLimit;
    if (waitLeft && (Ask(EBattleQuery::kBannerBusy) || Ask(EBattleQuery::kSpecialBgm))) return;
    const std::int32_t outcome = env->GetResult();
    const std::int32_t scenario = env->GetScenarioId();
    const bool halted = (m_sequenceFlags & Bit(27)) != 0;
    if (FirstUnset(m_sequenceFlags, 13)) {
        if (outcome == 0 && scenario != 2 && scenario != 52 && !AnyFlag(0x8000) && !halted)
            Call(EBattleCall::kRequestBgm, kVictoryBgm);
        m_sequenceFlags |= Bit(13);
        return;
    }
    if (FirstUnset(m_sequenceFlags, 14)) {
        AwardFelledUnits();
        if (outcome == 0) {
            if (!halted && Ask(EBattleQuery::kItemActorsBusy)) return;
            Call(EBattleCall::kCollectRewards);
        }
        PostSet(0x200);
        Call(EBattleCall::kRemoveItemActors);
        m_sequenceFlags |= Bit(14);
    }
    if (outcome == 0 && Ask(EBattleQuery::kMessagePartBusy)) return;
    if (waitLeft && Ask(EBattleQuery::kBannerBusy)) return;
    if (env->HasRequests()) {
        if (FirstUnset(m_sequenceFlags, 30)) m_sequenceFlags |= Bit(30) | Bit(31);
        return;
    }
    if ((m_sequenceFlags & Bit(31)) != 0) {
        StartFadeB(CScreenFade::kFadeOut, 0.0f, CScreenFade::kBlackPreset);
        m_sequenceFlags &= ~Bit(31);
        if (Ask(EBattleQuery::kSideOneActive)) Call(EBattleCall::kRemoveSideOneUnits);
    }
    if (FirstUnset(m_sequenceFlags, 0)) {
        PostSet(kBattleOverFlag);
        m_defeat = outcome >= 1 && outcome <= 4 ? 1 : 0;
        if (m_defeat != 0) BeginDefeatSequence();
        else BeginVictorySequence();
    } else if (m_defeat != 0) {
        StepDefeatSequence();
    } else {
        StepVictorySequence();
    }
    m_sequenceTimer += step;
}

void CBattleMain::StopInputAndSounds() {
    SetBattleInputEnabled(false);
    Call(EBattleCall::kResultSoundHook);
    StopVibrationBothPads();
    Call(EBattleCall::kStopAllVoices);
}

void CBattleMain::BeginVictorySequence() {
    m_sequenceFlags &= ~Bit(15);
    ClearTalkQueue();
    if (Outcome() == 0) {
        LogPrintf(GetLog(), "Battle Result : won (result 0) in scenario %d\n", ScenarioId());
        Call(EBattleCall::kTownTriggersKind6);
    }
    StopInputAndSounds();
    m_sequenceFlags |= Bit(0);
    m_sequenceTimer = 0;
    m_waitTimer = 0;
    const std::int32_t scenario = ScenarioId();
    const bool noResultScreen = AnyFlag(0x8000);
    if (scenario == 2 || scenario == 52 || noResultScreen || (m_sequenceFlags & Bit(27)) != 0)
        m_sequenceFlags |= kSkipPresentationBits;
    if (noResultScreen) m_sequenceFlags |= kSkipResultScreenBits;
}

void CBattleMain::StepVictorySequence() {
    const bool defeat = Outcome() != 0;
    if ((m_sequenceFlags & Bit(15)) != 0 && !Ask(EBattleQuery::kSpecialBgm)) {
        Call(EBattleCall::kAnnounceVictory);
        m_sequenceFlags &= ~Bit(15);
    }
    std::uint32_t stage = 1;
    while (stage <= 10 && !FirstUnset(m_sequenceFlags, stage)) ++stage;
    if (stage > 10) return;
    const bool waitLeft = m_waitTimer < kWaitLimit;
    bool done = false;
    switch (stage) {
    case 1:
        // The victory fanfare (music 40) plays out first, at most for the wait limit.
        if (!defeat && waitLeft && Ask(EBattleQuery::kTargetBgmIsVictory)) break;
        if (!defeat) {
            StartFadeA(CScreenFade::kFadeOut, kVictoryFadeOutSeconds, 1);
            m_sequenceTimer = m_waitTimer = 0;
        }
        done = true;
        break;
    case 2:
        if (defeat) {
            done = true;
        } else if (!FadeRunning()) {
            SetFlagNow(0x800);
            ClearFlagNow(0x1C00000);
            Call(EBattleCall::kVictorySetup);
            StartFadeA(CScreenFade::kFadeIn, kVictoryFadeInSeconds, 1);
            done = true;
        }
        break;
    case 3:
        if (defeat) {
            done = true;
        } else if (!((FadeRunning() || Ask(EBattleQuery::kTargetBgmIsVictory)) && waitLeft)) {
            ClearFlagNow(0x800);
            SetFlagNow(0x1000);
            m_sequenceFlags |= Bit(15);
            m_sequenceTimer = 0;
            m_sequenceLimit = kWaitLimit;
            Call(EBattleCall::kRequestBgm, -1);
            done = true;
        }
        break;
    case 4:
        if (defeat) {
            done = true;
        } else if ((Ask(EBattleQuery::kPlayersInVictoryPose) && !Ask(EBattleQuery::kVoicePlaying)) ||
                   m_sequenceTimer > m_sequenceLimit) {
            m_sequenceLimit = kVictoryPoseFrames;
            m_sequenceTimer = 0;
            done = true;
        }
        break;
    case 5:
        if (defeat) {
            m_sequenceLimit = 10;
            done = true;
        } else if (m_sequenceTimer >= m_sequenceLimit) {
            m_sequenceTimer = m_waitTimer = 0;
            if (CCameraManager* camera = CCameraManager::Get()) camera->StopPoseSwing(0);
            done = true;
        }
        break;
    case 6:
        if (m_sequenceTimer >= m_sequenceLimit && IsResultPanelIdle()) {
            CloseResultPanel();
            m_sequenceLimit = 5;
            m_sequenceTimer = 0;
            done = true;
        }
        break;
    case 7:
        if (!IsCombat()) {
            done = true;
        } else {
            m_hold2D = 1;
            if (m_sequenceTimer >= m_sequenceLimit) {
                m_dimCounter = 8;
                m_sequenceFlags |= Bit(16);
                done = true;
            }
        }
        break;
    case 8:
        done = true;
        break;
    case 9:
        if (IsTalkQueueEmpty()) done = true;
        else UpdateTalkQueue();
        break;
    default:
        done = true;
        break;
    }
    if (done) m_sequenceFlags |= Bit(stage);
}

void CBattleMain::BeginDefeatSequence() {
    LogPrintf(GetLog(), "Battle Result : lost (result %d), the defeat panel asks whether to retry\n", Outcome());
    m_sequenceLimit = 60;
    OpenDefeatPanel();
    StopInputAndSounds();
    m_sequenceFlags |= Bit(0);
    m_sequenceTimer = 0;
    m_waitTimer = 0;
}

void CBattleMain::StepDefeatSequence() {
    if (FirstUnset(m_sequenceFlags, 11)) {
        if (m_sequenceTimer <= m_sequenceLimit || !IsResultPanelIdle()) return;
        if (IsResultPanelRetry()) {
            LogPrintf(GetLog(), "Battle Result : the lost battle is fought again\n");
            m_sequenceFlags |= Bit(11);
            Call(EBattleCall::kStopBgm, 500);
            StartFadeA(CScreenFade::kFadeOut, 1.0f, CScreenFade::kBlackPreset);
        } else {
            // Given up: the victory path goes on, its presentation skipped for a defeat.
            LogPrintf(GetLog(), "Battle Result : the lost battle is given up\n");
            m_defeat = 0;
        }
        m_sequenceTimer = 0;
        return;
    }
    if (FirstUnset(m_sequenceFlags, 12)) {
        if (FadeRunning()) return;
        m_sequenceFlags |= Bit(12);
        Call(EBattleCall::kStopBgm, 0);
        StartFadeA(CScreenFade::kFadeOut, 0.0f, CScreenFade::kBlackPreset);
        m_sequenceTimer = 0;
        m_sequenceLimit = 60;
        return;
    }
    if (m_sequenceTimer > m_sequenceLimit) PostSet(kRetryFlag);
}

// The story's message after a result: decided, the window closes itself, and the end
// state goes on once it is shut. Drawn on the HUD's screen layer, which the draw
// replays after the views.
void CBattleMain::StepMessageWindow() {
    if (m_message.state == CTalkWindow::kIdle) return;
    m_message.Update();
    if (m_message.state == CTalkWindow::kShown && m_message.textBox.advanced != 0) m_message.Close();
    CPrimDrawList* list = CPrimDrawList::Get();
    const std::uint32_t layer = list != nullptr ? list->GetDefaultLayer() : CPrimDrawList::kNoLayer;
    if (list != nullptr) list->SetDefaultLayer(CBattle2D::kScreenLayer);
    m_message.Draw();
    if (list == nullptr) return;
    if (layer == CPrimDrawList::kNoLayer) list->ClearDefaultLayer();
    else list->SetDefaultLayer(layer);
}

void CBattleMain::UpdateEndState() {
    if (AnyFlag(0x8000)) {
        Call(EBattleCall::kSaveTemporaryOff);
        RecordBattleResult();
        SetEndState(kFinished);
        return;
    }
    std::uint32_t stage = 17;
    while (stage <= 26 && !FirstUnset(m_sequenceFlags, stage)) ++stage;
    if (stage > 26) return;
    bool done = false;
    const bool windowOpen = m_message.state != CTalkWindow::kIdle;
    switch (stage) {
    case 17:
        if (CUIBattleEndCtrl* ctrl = CUIBattleEndCtrl::Instance()) {
            // The battle world keeps no end tally of its own yet: the record is empty.
            ctrl->Reset();
            ctrl->Start(CBattleEndRecord{});
        }
        done = true;
        break;
    case 18:
        if (EndCtrlWaiting()) {
            Call(EBattleCall::kSaveTemporaryOff);
            RecordBattleResult();
            done = true;
        }
        break;
    case 19:
        if (Ask(EBattleQuery::kStoryMessagesQueued)) Call(EBattleCall::kShowStoryMessage);
        done = true;
        break;
    case 20:
        if (windowOpen) Call(EBattleCall::kRequestBgm, kStoryMessageBgm);
        done = true;
        break;
    case 21:
        done = !windowOpen || !Ask(EBattleQuery::kSpecialBgm);
        break;
    case 22:
        // The window closes itself once decided.
        done = !windowOpen;
        break;
    case 23:
        if (EndCtrlWaiting()) {
            if (CUIBattleEndCtrl* ctrl = CUIBattleEndCtrl::Get()) ctrl->RequestNext();
            done = true;
        }
        break;
    case 24: {
        CUIBattleEndCtrl* ctrl = CUIBattleEndCtrl::Get();
        if (ctrl == nullptr || ctrl->IsDone()) {
            if (ctrl != nullptr) {
                ctrl->Stop();
                ctrl->Close();
            }
            done = true;
        }
        break;
    }
    case 25:
        if (ScenarioId() != 0) {
            const CScreenFade* fade = GetScreenFade();
            if ((m_sequenceFlags & Bit(27)) != 0) StartFadeA(CScreenFade::kFadeOut, 0.0f, CScreenFade::kBlackPreset);
            else if (fade == nullptr || !fade->IsActiveA()) StartFadeA(CScreenFade::kFadeOut, 1.0f, CScreenFade::kBlackPreset);
        }
        done = true;
        break;
    default:
        if (!FadeRunning()) {
            SetEndState(kFinished);
            const CScreenFade* fade = GetScreenFade();
            if (fade != nullptr && fade->IsActiveB()) StartFadeB(CScreenFade::kFadeIn, 0.0f, CScreenFade::kBlackPreset);
            done = true;
        }
        break;
    }
    if (done) m_sequenceFlags |= Bit(stage);
}

std::uint32_t CBattleMain::DimOverlayColour(std::int32_t dimCounter) {
    float a = 1.0f - static_cast<float>(dimCounter) * 0.125f;
    a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
    const auto channel = [a](float tint) {
        const auto level = static_cast<std::uint8_t>(255.0f - tint * a);
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(255.0 * std::pow(level / 255.0, 2.2)));
    };
    return 0xFF000000u | (channel(91.0f) << 16) | (channel(107.0f) << 8) | channel(131.0f);
}

std::uint8_t CBattleMain::PauseSpriteAlpha(std::int32_t pauseFrames) {
    constexpr double kPi = 3.14159265358979323846;
    const double t = std::sin(static_cast<double>(pauseFrames % 60) / 60.0 * 2.0 * kPi - kPi / 2.0);
    return static_cast<std::uint8_t>(((t + 1.0) * 0.5 * 0.7 + 0.3) * 255.0);
}

void CBattleMain::RecordBattleResult() {
    if (m_resultRecorded != 0) return;
    m_resultRecorded = 1;
    Call(EBattleCall::kRecordBattleResult, Outcome());
}

void CBattleMain::TakeStartSnapshot() {
    if (m_startSnapshotTaken != 0) return;
    m_startSnapshotTaken = 1;
    Call(EBattleCall::kTakeStartSnapshot);
}
