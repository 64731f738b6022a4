#include "game/ui/flow/BattleResultCtrl.h"

#include "game/battle/BattleEnv.h"
#include "game/data/BagSaveData.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameTextSet.h"
#include "game/data/SaveDataAccessors.h"
#include "game/data/WorldProgress.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/Main.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/HeapInstance.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/prim/ScreenFade.h"
#include "source/system/LogFile.h"
#include "source/system/PadManager.h"

namespace {

CUIBattleResultCtrl* g_battleResultCtrl = nullptr;

// A main scenario is one whose record's side-scenario byte is 0; a scenario the table
// does not hold counts as main.
bool ResultAfterMainScenario() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr) return false;
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    const CBtlSnFixData* record = table != nullptr ? table->GetById(env->GetScenarioId()) : nullptr;
    return record == nullptr || record->type == 0;
}

bool ResultPageConfirmed() {
    const CPadManager* pads = CPadManager::Instance();
    return pads != nullptr && (pads->GetPressed(0) & (pads->GetDecideMask() | pads->GetCancelMask())) != 0;
}

void PlayResultPageSound() { PlaySystemSE45(); }

bool BagOverItsLimit(std::int32_t kind) {
    const CBagSaveData* bag = GetSaveBag(kind);
    return bag != nullptr && bag->CountItems() > bag->GetUsableCapacity();
}

bool SheetRequested() { return CBackReadScheduler::HasRequest(LoadBattleResultSheet); }

} // namespace

void LoadBattleResultSheet() { LoadLanguagePicture(); }

CUIBattleResultCtrl::CUIBattleResultCtrl() { menu.Initialize(); }

CUIBattleResultCtrl* CUIBattleResultCtrl::Instance() { return CreateHeapInstance(g_battleResultCtrl); }

CUIBattleResultCtrl* CUIBattleResultCtrl::Get() { return g_battleResultCtrl; }

void CUIBattleResultCtrl::Destroy() {
    if (g_battleResultCtrl == nullptr) return;
    g_battleResultCtrl->End();
    DestroyHeapInstance(g_battleResultCtrl);
}

void CUIBattleResultCtrl::Reset() {
    active = finished = shortResult = 0;
    sheetRead = false;
    state = requestedState = kNone;
    result = 0;
    menuShown = false;
    // A camp reset in the middle of the pages: the window the screen skips would keep
    // the focus, and with it every other window's input.
    if (menu.IsRegistered()) {
        menu.SetInputFocus(false);
        menu.Open(false, true);
    }
    // Set up again only after an end cleared it: its records come from the camp's pool.
    if (menu.state == CPartWindow::kNotSetUp) menu.Initialize();
}

void CUIBattleResultCtrl::Start(bool shortPages) {
    if (!ResultAfterMainScenario()) return;
    active = 1;
    finished = 0;
    shortResult = shortPages ? 1 : 0;
    state = kNone;
    requestedState = kLoading;
}

void CUIBattleResultCtrl::ForwardInput() {
    if (active != 0 && menu.IsRegistered() && !menu.IsBusy()) menu.UpdateInput();
}

void CUIBattleResultCtrl::Update() {
    if (active == 0 || finished != 0) return;
    if (requestedState != state) {
        ApplyStateChange();
        return;
    }
    if (menu.IsRegistered()) menu.Update();
    RunState();
}

void CUIBattleResultCtrl::RunState() {
    switch (state) {
    case kLoading:
        if (sheetRead) {
            requestedState = kFirstSound;
        } else if (!SheetRequested()) {
            // The request was dropped or removed: nothing to show.
            requestedState = kDone;
        } else if (CBackReadScheduler::IsRequestInState(LoadBattleResultSheet, CBackReadScheduler::kFinished)) {
            CBackReadScheduler::RemoveRequest(LoadBattleResultSheet);
            requestedState = kFirstSound;
        }
        break;
    case kFirstSound:
        PlayResultPageSound();
        requestedState = kExpPage;
        break;
    case kExpPage:
    case kSkillPage:
        if (ResultPageConfirmed()) {
            PlayResultPageSound();
            requestedState = state + 1;
        }
        break;
    case kGoldPage:
        if (!ResultPageConfirmed()) break;
        PlayResultPageSound();
        if (shortResult == 0) requestedState = kGoodsPage;
        else CheckBags();
        break;
    case kGoodsPage:
        if (!ResultPageConfirmed()) break;
        PlayResultPageSound();
        CheckBags();
        break;
    case kBagMessage:
        if (messageWindow == nullptr || messageWindow->state == CTalkWindow::kIdle || messageWindow->textBox.advanced != 0)
            requestedState = kPass;
        break;
    case kPass: requestedState = kCleanUp; break;
    case kCleanUp:
        if (SheetRequested()) CBackReadScheduler::RemoveRequest(LoadBattleResultSheet);
        requestedState = kDone;
        break;
    case kDone: finished = 1; break;
    default: break;
    }
}

void CUIBattleResultCtrl::CheckBags() {
    CWorldProgress* progress = GetWorldProgress();
    if (progress != nullptr && progress->HasScenario()) progress->Reset();
    requestedState = BagOverItsLimit(0) || BagOverItsLimit(1) ? kBagMessage : kPass;
}

void CUIBattleResultCtrl::HideMenu() {
    if (CBattle2D* hud = GetBattle2D()) hud->guide.Clear();
    if (!menu.IsRegistered()) return;
    menuShown = false;
    menu.SetInputFocus(false);
    menu.Open(false, false);
}

void CUIBattleResultCtrl::ApplyStateChange() {
    state = requestedState;
    switch (state) {
    case kFirstSound: menu.SetResultData(); break;
    case kExpPage:
        if (CBattle2D* hud = GetBattle2D()) hud->guide.SetGuide(kHelpGuideKind);
        menu.SetPage(0);
        menu.Rebuild();
        menu.list.ResetScroll();
        // The controller steps, feeds and draws the menu itself.
        menu.SetFrameSkip(true);
        menu.Open(true, false);
        menuShown = true;
        menu.SetInputFocus(true);
        break;
    case kSkillPage:
    case kGoldPage:
    case kGoodsPage:
        menu.SetPage(static_cast<std::uint32_t>(state - kExpPage));
        menu.Rebuild();
        break;
    default: break;
    }
    if (state == kExpPage) {
        // The first page's figures as numbers, for runs that check them against the
        // battle's own record: the gold and the experience of the first member who
        // took part.
        const S_BATTLE_RESULT& r = menu.m_result;
        std::uint32_t experience = 0;
        for (std::uint32_t i = 0; i < S_BATTLE_RESULT::kCharacters; ++i) {
            if (r.tookPart[i] != 0) {
                experience = r.exp[i];
                break;
            }
        }
        LogPrintf(GetLog(), "Battle Result : page 0 shown (%u gold and %u experience)\n", r.gold, experience);
    } else if (state > kExpPage && state <= kGoodsPage) {
        LogPrintf(GetLog(), "Battle Result : page %d shown\n", static_cast<int>(state - kExpPage));
    }
    if (state >= kBagMessage && state <= kCleanUp) HideMenu();
    sheetRead = false;
    // A run that counts a fixed step a frame reads the sheet at once: the camp steps on
    // under the loading pages, and a read on the loading thread would take as many of its
    // steps as the machine's load makes it, moving everything the camp does after them.
    if (state == kLoading && CMain::RunsByFixedStep()) {
        LoadBattleResultSheet();
        sheetRead = true;
    } else if (state == kLoading) {
        CBackReadScheduler::AddRequest(LoadBattleResultSheet, nullptr, kSheetPriority);
    }
    if (state == kCleanUp) result = kNormalEnd;
    if (messageWindow == nullptr) return;
    if (state == kBagMessage) {
        messageWindow->ShowMessage(-1, GetGameText(kBagMessageText), 1, 1, 0, 0, 0, 0, 1.0f, 0, 31.0f, 0, 0);
    } else {
        messageWindow->ClearAndClose();
    }
}

void CUIBattleResultCtrl::Draw() {
    if (active != 0 && menuShown && menu.IsRegistered()) menu.Draw();
}

void CUIBattleResultCtrl::End() {
    if (SheetRequested()) CBackReadScheduler::RemoveRequest(LoadBattleResultSheet);
    ReleaseLanguagePicture();
    menuShown = false;
    menu.SetInputFocus(false);
    if (menu.IsRegistered()) menu.Open(false, true);
    menu.Terminate();
}

void CUIBattleResultCtrl::Finish() {
    active = 0;
    if (CBattle2D* hud = GetBattle2D()) hud->startDelay = 10;
}

bool CUIBattleResultCtrl::IsDone() const {
    if (active == 0) return true;
    const CScreenFade* fade = GetScreenFade();
    const bool fadeDone = fade == nullptr || fade->GetRemainingA() <= 0.0f;
    return fadeDone && finished != 0;
}
