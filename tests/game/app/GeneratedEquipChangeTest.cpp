// An equipment change as a player makes it in the camp, over the generated data and the
// program's own start-up: the pause screen's equipment entry, the first twin, the main
// weapon's row, the change list and a spare weapon decided there by key presses. The showcase member gets the new
// weapon once its model has loaded (the list takes no input meanwhile), the church saves
// the slot into "SAVEDATA.BIN", and a fresh program start on that file shows the new
// weapon in the equipment view.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "tests/game/app/HeadlessStepping.h"
#include "tests/game/app/GeneratedDataFixture.h"
#include "tests/game/app/CampCounterPlayer.h"
#include "tests/game/data/SaveManagerImageHooks.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/model/RscInfos.h"
#include "game/action/model/RscLoader.h"
#include "game/app/BattleMainFrame.h"
#include "game/app/exhibition/ExhibitionHost.h"
#include "game/app/exhibition/ExhibitionServices.h"
#include "game/battle/UnitTypes.h"
#include "game/data/UnitType.h"
#include "game/main/ExhibitionManager.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/BattleMain.h"
#include "game/data/BagSaveData.h"
#include "game/data/CharacterRecord.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"
#include "game/main/Main.h"
#include "game/main/SaveDataJob.h"
#include "game/main/SaveRequest.h"
#include "game/ui/camp/CampMain.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/menu/CharaEquipMenu.h"
#include "game/ui/menu/CharaShowcase.h"
#include "game/ui/menu/InfoMenuWin.h"
#include "game/ui/menu/PauseMenu.h"
#include "game/ui/query/CampScreens.h"
#include "platform/InputHeadless.h"
#include "platform/UserFolders.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "source/system/GameWindow.h"
#include "source/system/LogFile.h"
#include "source/system/PadKeyMap.h"
#include "source/system/SaveFile.h"
#include "tests/engine/core/FsFixture.h"
#include "tests/tools/datagen/CapturedLog.h"
#include "tests/game/app/HeadlessNullGpuWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace equip_change_test {

// The generated weapons: 0 the first twin's own (class 0), 1 a main-hand weapon (class
// 1) its class may also wear.
constexpr std::int32_t kOwnWeapon = 0;
constexpr std::int32_t kSpareWeapon = 1;
constexpr std::uint32_t kSaveSlot = 0;
constexpr std::uint64_t kCampLeaveFlag = 1ull << 10;
constexpr std::int32_t kCampLeavingResult = 5;
constexpr int kFrameLimit = 8000;

S_BATTLE_SCENARIO_SETUP CampSetup() {
    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    setup.scenarioId = 0;
    setup.stageId = 52;
    setup.sceneType = 0;
    return setup;
}


// The program's showcase with what the equipment menu asks of it written down: every
// call goes on to the showcase start-up installed.
struct SWeaponCall {
    std::int32_t weapon, mode;
    bool keep;
    int frame;
};
class CRecordingShowcase final : public ICharaShowcase {
public:
    explicit CRecordingShowcase(ICharaShowcase* real) : real_(real) {}
    std::int32_t GetMode() const override { return real_->GetMode(); }
    std::int32_t GetState() const override { return real_->GetState(); }
    bool IsBusy() const override { return real_->IsBusy(); }
    void Begin(std::int32_t mode, std::int32_t subKind, std::int32_t id, std::int32_t motion, std::int32_t extra) override {
        real_->Begin(mode, subKind, id, motion, extra);
    }
    void End() override { real_->End(); }
    void Reset() override { real_->Reset(); }
    void DrawView(float x, float y, float halfWidth, float halfHeight, std::uint32_t view) override {
        real_->DrawView(x, y, halfWidth, halfHeight, view);
    }
    void SetMenuInUse(bool inUse) override { real_->SetMenuInUse(inUse); }
    void SetFullUpdate(bool full) override { real_->SetFullUpdate(full); }
    bool IsLoaderIdle() const override { return real_->IsLoaderIdle(); }
    void StepLoader() override { real_->StepLoader(); }
    bool IsFullUpdate() const override { return real_->IsFullUpdate(); }
    void RequestWeapon(std::int32_t weaponId, std::int32_t mode, bool keep) override;
    void ReleaseWeapon(std::int32_t weaponId, std::int32_t mode) override;
    void CancelLoaderRequests() override { real_->CancelLoaderRequests(); }
    void FinishLoaderWork() override { real_->FinishLoaderWork(); }
    void RefreshSubjectModel() override;

    std::vector<SWeaponCall> requests;
    std::vector<SWeaponCall> releases;
    std::vector<int> refreshes; // the frames the showcase actor's model was made again

private:
    ICharaShowcase* real_;
};

// The weapon a list row's piece stands for, or -1.
std::int32_t WeaponOfRow(const ItemRef& row) {
    ItemRef base{kItemRefNone, -1};
    if (row.kind == kItemRefStoredPiece) ResolveStoredEquipment(&base, &row);
    return base.kind == kItemRefWeapon ? base.id : -1;
}

// The player, asked at the start of every frame step: one key at a time, let go two
// steps later, the next only once the window it is meant for stands open, idle and
// with the input. `change` false only opens the main weapon's row of the view, reads
// it and leaves again; `change` saves at the church last.
struct EquipPlayer {
    bool change = true;
    campcounter::CounterPlayer church{campcounter::CounterPlayer::kChurchSave, kSpareWeapon, static_cast<std::int32_t>(kSaveSlot)};
    int now = 0;
    CBattleMainFrame* frame = nullptr;
    int releaseAt = -1;
    int quietUntil = 0;
    std::uint8_t heldKey = 0;
    int phase = 0;
    int moves = 0;
    bool timedOut = false;
    bool left = false;
    // What the screens showed.
    std::vector<std::int32_t> candidates;       // the change list's weapons, in order
    std::int32_t viewRowWeapon = -1;            // the view's main-weapon row, as opened
    std::int32_t viewRowWeaponAfter = -1;       // and after the change
    bool decided = false;
    int decidedAt = -1;
    bool pendingSeen = false;                   // the hand-over started
    bool focusWhilePending = false;             // the list took input meanwhile
    int loadedAt = -1;                          // the loader idle, the weapon handed over
    int doneAt = -1;                            // the hand-over finished
    bool focusAfter = false;                    // the list has the input again
    std::int32_t slotWeaponAfter = -1;          // the record's main weapon then
    // The loader and the showcase member over the hand-over.
    bool readyAtDecision = true;                // the new weapon's model before the read
    bool loaderBusySeen = false;                // the loader took the read
    bool readyAtHandOver = false;               // and had it done when the member took it
    bool memberTypeAtHandOver = false;          // the showcase member's unit type existed
    std::int32_t memberWeaponAtHandOver = -1;   // its main weapon, as the hand-over left it
    std::int32_t memberResourceWeapon = -1;     // the weapon its resources name
    bool subjectShownAtHandOver = false;        // the showcase actor stood there
    std::int32_t subjectNodeAtHandOver = -2;    // the motion node it played then (-1 none)
    std::uint32_t weaponInfosAtHandOver = 0;    // the loader's weapon models then
    std::uint32_t weaponInfosAfter = 0;         // and back in the view, the old one let go
    std::string trace;
};
EquipPlayer g_player;

// The showcase member in the camp: the member's family type in the showcase's slot.
constexpr std::uint8_t kShowcaseSlot = 1;
const CUnitTypeFamily* ShowcaseMemberType() {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    const CUnitType* type = types != nullptr ? types->FindUnitType(CUnitKey::Make(0, CUnitKey::kFamilyMember, kShowcaseSlot))
                                             : nullptr;
    return dynamic_cast<const CUnitTypeFamily*>(type);
}

// The showcase's view recording, counted on the program's own services.
std::uint32_t g_viewsRecorded = 0;
std::uint32_t g_viewsRecordedWithActors = 0;
void CountRecordedView(std::uint32_t view, bool withActors) {
    ++g_viewsRecorded;
    g_viewsRecordedWithActors += withActors ? 1u : 0u;
    GetAppExhibitionServices().recordView(view, withActors);
}

void CRecordingShowcase::RequestWeapon(std::int32_t weaponId, std::int32_t mode, bool keep) {
    requests.push_back({weaponId, mode, keep, g_player.now});
    const CVeskRscLoader* loader = GetRscLoader();
    g_player.readyAtDecision = loader != nullptr && loader->IsWeaponReady(weaponId);
    real_->RequestWeapon(weaponId, mode, keep);
}
void CRecordingShowcase::ReleaseWeapon(std::int32_t weaponId, std::int32_t mode) {
    releases.push_back({weaponId, mode, false, g_player.now});
    real_->ReleaseWeapon(weaponId, mode);
}
void CRecordingShowcase::RefreshSubjectModel() {
    refreshes.push_back(g_player.now);
    real_->RefreshSubjectModel();
}

bool Ready(const CPartWindow& window) { return window.state == CPartWindow::kOpen && !const_cast<CPartWindow&>(window).IsBusy(); }
bool Takes(const CUIWindow& window) { return window.HasInputFocus(); }

void Press(int frame, std::uint8_t key) {
    plat::HeadlessInputKey(frame, key, true);
    g_player.heldKey = key;
    g_player.releaseAt = frame + 2;
}

void Leave(EquipPlayer& p) {
    if (CBattleEnv* env = CBattleEnv::GetInstance()) {
        env->RequestSetFlags(kCampLeaveFlag);
        env->SetBattleResult(kCampLeavingResult);
    }
    p.left = true;
}

// The hand-over after a decided weapon, watched every step until it is done.
void WatchHandOver(int frame, CMenuCharaEquip& equip) {
    EquipPlayer& p = g_player;
    if (!p.decided || p.doneAt >= 0) return;
    if (equip.reloadPending != 0) {
        p.pendingSeen = true;
        if (Takes(equip.change)) p.focusWhilePending = true;
        const CVeskRscLoader* loader = GetRscLoader();
        if (equip.applyPending != 0 && loader != nullptr && !loader->IsIdle()) p.loaderBusySeen = true;
        if (equip.applyPending == 0 && p.loadedAt < 0) {
            p.loadedAt = frame;
            p.readyAtHandOver = loader != nullptr && loader->IsWeaponReady(kSpareWeapon);
            const CUnitTypeFamily* member = ShowcaseMemberType();
            p.memberTypeAtHandOver = member != nullptr;
            if (member != nullptr && member->GetEquipment() != nullptr) p.memberWeaponAtHandOver = member->GetEquipment()->GetWeapon(0);
            SUnitTypeRscValues values;
            if (GetRscUnitValues(CUnitKey::Make(0, CUnitKey::kFamilyMember, kShowcaseSlot), &values))
                p.memberResourceWeapon = values.weaponIds[0];
            p.subjectShownAtHandOver = IsActorPresent(static_cast<std::int32_t>(CExhibitionManager::kSubjectActor));
            if (CVeskDataBase* subject = GetActorById(static_cast<std::int32_t>(CExhibitionManager::kSubjectActor));
                subject != nullptr && subject->GetActionModule() != nullptr)
                p.subjectNodeAtHandOver = subject->GetActionModule()->GetCurrentNodeId();
            p.weaponInfosAtHandOver = loader != nullptr ? loader->CountWeaponInfos() : 0;
        }
    } else if (p.pendingSeen) {
        p.doneAt = frame;
    }
}

void EquipStep(int frame) {
    EquipPlayer& p = g_player;
    p.now = frame;
    CInfoMenuWin* win = CInfoMenuWin::GetInstance();
    CMenuWindow* sub = win != nullptr ? win->GetCurrentSubMenu() : nullptr;
    auto* equip = sub != nullptr && p.phase >= 2 && p.phase <= 6 ? static_cast<CMenuCharaEquip*>(sub) : nullptr;
    if (equip != nullptr) WatchHandOver(frame, *equip);
    if (p.releaseAt >= 0) {
        if (frame < p.releaseAt) return;
        plat::HeadlessInputKey(frame, p.heldKey, false);
        p.releaseAt = -1;
        p.quietUntil = frame + 6;
        return;
    }
    if (frame < p.quietUntil || p.left) return;
    if (frame > kFrameLimit) {
        p.timedOut = true;
        if (equip != nullptr)
            p.trace += "stopped in mode " + std::to_string(equip->mode) + " (requested " + std::to_string(equip->requestedMode) +
                       "), sub-mode " + std::to_string(equip->subMode) + ", state " + std::to_string(equip->state) +
                       ", input " + std::to_string(Takes(*equip)) + ", model started " + std::to_string(equip->modelStarted) +
                       ", reset pending " + std::to_string(equip->showcaseResetPending) + ", showcase free " +
                       std::to_string(IsCharaShowcaseFree()) + " mode " +
                       std::to_string(GetCharaShowcase() ? GetCharaShowcase()->GetMode() : -9) + " state " +
                       std::to_string(GetCharaShowcase() ? GetCharaShowcase()->GetState() : -9) + " loader idle " +
                       std::to_string(GetCharaShowcase() ? GetCharaShowcase()->IsLoaderIdle() : true);
        Leave(p);
        return;
    }
    const CBattleMain& scene = p.frame->GetScene();
    const CUICampMain* camp = GetCampMainScreen();
    switch (p.phase) {
    case 0: // the field: pause once the camp has run a second
        if (scene.GetState() != CBattleMain::kBattle || camp == nullptr || camp->GetMode() != CUICampMain::kField ||
            p.frame->GetWorldSteps() < 60)
            return;
        Press(frame, kKeyEscape);
        p.phase = 1;
        return;
    case 1: { // the pause menu: down to the equipment entry, decide
        if (win == nullptr || !CInfoMenuWin::IsOpen() || sub != nullptr) return;
        if (win->GetDialogState() != CInfoMenuWin::kNoDialog || !Ready(win->pauseMenu)) return;
        const MenuValueRecord* cursor = win->pauseMenu.list.count > 0 ? win->pauseMenu.GetCursorData() : nullptr;
        if (cursor != nullptr && cursor->value == CMenuBtlPause::kEquipment) {
            Press(frame, kKeyReturn);
            p.phase = 2;
        } else if (++p.moves < 20) {
            Press(frame, kKeyArrowDown);
        }
        return;
    }
    case 2: // the member list: the first twin stands first, decide
        if (equip == nullptr || !Ready(*equip) || equip->mode != CMenuCharaBase::kModeList || !Takes(*equip)) return;
        p.trace += "list; ";
        Press(frame, kKeyReturn);
        p.phase = 3;
        return;
    case 3: { // the view, once the member's model stands: the main weapon's row, decide
        if (equip == nullptr || equip->subMode != CMenuCharaEquip::kSubView || !Ready(equip->view) || !Takes(equip->view))
            return;
        const std::int32_t row = WeaponOfRow(equip->view.GetCursorRef());
        if (p.viewRowWeapon == -1 && equip->view.list.cursor == 0) p.viewRowWeapon = row;
        if (p.decided) {
            p.viewRowWeaponAfter = equip->view.list.cursor == 0 ? row : -1;
            if (const CVeskRscLoader* loader = GetRscLoader()) p.weaponInfosAfter = loader->CountWeaponInfos();
            p.trace += "view again; ";
            Press(frame, kKeyBackspace);
            p.phase = 5;
            return;
        }
        if (equip->view.list.cursor != 0) {
            if (++p.moves < 40) Press(frame, kKeyArrowUp);
            return;
        }
        p.trace += "view; ";
        Press(frame, p.change ? kKeyReturn : kKeyBackspace);
        p.phase = p.change ? 4 : 5;
        return;
    }
    case 4: { // the change list: down to the spare weapon, decide; cancel once the hand-over is done
        if (equip == nullptr || equip->subMode != CMenuCharaEquip::kSubChange || !Ready(equip->change) ||
            !Takes(equip->change) || equip->change.list.count == 0)
            return;
        CMenuEquipChange& change = equip->change;
        if (p.candidates.empty())
            for (std::uint32_t i = 0; i < change.list.count; ++i) {
                const CListElement* element = change.list.GetItem(i);
                const auto* row = element != nullptr ? static_cast<const ItemRef*>(element->shownData) : nullptr;
                p.candidates.push_back(row != nullptr ? WeaponOfRow(*row) : -1);
            }
        if (p.decided) {
            if (equip->reloadPending != 0) return;
            p.focusAfter = true;
            p.trace += "change back; ";
            Press(frame, kKeyBackspace);
            p.phase = 3;
            return;
        }
        if (WeaponOfRow(change.GetCursorRef()) != kSpareWeapon) {
            if (++p.moves < 60) Press(frame, kKeyArrowDown);
            return;
        }
        p.trace += "change; ";
        p.decided = true;
        p.decidedAt = frame;
        Press(frame, kKeyReturn);
        return;
    }
    case 5: // back in the member list: cancel to the pause menu
        if (equip == nullptr) {
            if (sub == nullptr) p.phase = 6;
            return;
        }
        if (!Ready(*equip) || equip->mode != CMenuCharaBase::kModeList || !Takes(*equip)) return;
        if (const CGameSaveData* data = GetCurrentGameData()) p.slotWeaponAfter = data->characters[0].GetWeaponId(0);
        p.trace += "list again; ";
        Press(frame, kKeyBackspace);
        p.phase = 6;
        return;
    case 6: // the pause menu: cancel, the camp runs on
        if (win == nullptr || sub != nullptr || !CInfoMenuWin::IsOpen() || !Ready(win->pauseMenu)) return;
        Press(frame, kKeyBackspace);
        p.phase = 7;
        return;
    case 7: // the camp again: saved at the church
        if (scene.GetState() != CBattleMain::kBattle || CInfoMenuWin::IsOpen()) return;
        if (p.change && !p.church.Done()) {
            p.church.Step(frame);
            return;
        }
        Leave(p);
        return;
    default: return;
    }
}

class GeneratedEquipChange : public GeneratedDataFixture {
protected:
    // Steps counted, not timed: the case costs its steps' work, not their real time.
    HeadlessStepping stepping_;
    void TearDown() override {
        plat::SetHeadlessInputFrameHook(nullptr);
        GeneratedDataFixture::TearDown();
    }

    // The camp of story mode, played by `player` until it leaves.
    std::int32_t RunCamp(const EquipPlayer& player, CRecordingShowcase* recorder = nullptr) {
        ICharaShowcase* real = GetCharaShowcase();
        if (recorder != nullptr) SetCharaShowcase(recorder);
        auto* frame = new CBattleMainFrame(CampSetup(), 30);
        g_player = player;
        g_player.frame = frame;
        plat::SetHeadlessInputFrameHook(EquipStep);
        const std::int32_t end = CMain::Instance()->RunFrame(frame);
        plat::SetHeadlessInputFrameHook(nullptr);
        delete frame;
        SetCharaShowcase(real);
        return end;
    }
    static std::string SavePath() {
        char folder[kSavePathChars] = "";
        return GetSaveFolderPath(nullptr, folder, sizeof folder) != nullptr ? std::string(folder) + kSaveDataFileName : "";
    }
};

// The whole round: a new adventure in slot 0 with a spare weapon in its bag, the change
// made in the camp by the keyboard, saved at the church, read back by a fresh manager,
// and shown by the equipment view of a fresh program start that loads the slot.
TEST_F(GeneratedEquipChange, AWeaponChangedInTheCampSurvivesASaveAndAFreshStart) {
    {
        HeadlessNullGpuWindow window("EQUIP_CHANGE");
        ASSERT_TRUE(window.made);
        ASSERT_TRUE(CMain::Instance()->Init());
        CSaveDataManager* saves = CSaveDataManager::GetInstance();
        ASSERT_NE(saves, nullptr);
        // The diary's new adventure: the slot loaded, the game made and stored, the file
        // written, as its panel does before story mode.
        ASSERT_TRUE(saves->LoadSlot(kSaveSlot, true));
        saves->CreateNewGameData(false, false);
        CGameSaveData* data = GetCurrentGameData();
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->characters[0].GetWeaponId(0), kOwnWeapon);
        // A new adventure wears every piece it is given: the spare weapon is one found
        // since, put into the bag as the bag takes any weapon.
        const std::int32_t spareEntry = data->AddWeaponById(kSpareWeapon);
        ASSERT_GE(spareEntry, 0);
        ASSERT_TRUE(saves->SaveSlot(kSaveSlot));
        WriteFirstSave();

        ASSERT_NE(GetCharaShowcase(), nullptr) << "start-up installs the showcase";
        CRecordingShowcase recorder(GetCharaShowcase());
        SExhibitionServices counting = GetAppExhibitionServices();
        counting.recordView = CountRecordedView;
        SetExhibitionServices(&counting);
        g_viewsRecorded = g_viewsRecordedWithActors = 0;
        EquipPlayer player;
        const std::int32_t end = RunCamp(player, &recorder);
        // The pause's picture of the member, drawn inside the camp's draw frames through the
        // camp's one render manager.
        const std::uint64_t pictures = GetExhibitionDrawnFrames(0);
        const std::uint32_t pictured = GetExhibitionDrawnModels(0);
        SetExhibitionServices(&GetAppExhibitionServices());
        const EquipPlayer& p = g_player;
        const std::string text = Log();
        EXPECT_EQ(end, 1);
        EXPECT_FALSE(p.timedOut) << "phase " << p.phase << " trace " << p.trace << " church " << p.church.trace;
        EXPECT_GT(pictures, 0u) << "the pause's showcase drew no picture";
        EXPECT_EQ(pictured, 1u) << "the member in the pause's last picture";
        EXPECT_EQ(p.viewRowWeapon, kOwnWeapon) << "the view's main-weapon row as the adventure began";
        // Slot 0 takes main-hand weapons only: the own weapon (class 0) is left out.
        EXPECT_EQ(p.candidates, (std::vector<std::int32_t>{kSpareWeapon}));
        // The decision asks the loader for the new weapon's model (mode 0, kept) at
        // once; the list takes no input until the loader is idle and the hand-over's 30
        // steps have passed, then has it again.
        ASSERT_EQ(recorder.requests.size(), 1u);
        EXPECT_EQ(recorder.requests[0].weapon, kSpareWeapon);
        EXPECT_EQ(recorder.requests[0].mode, 0);
        EXPECT_TRUE(recorder.requests[0].keep);
        EXPECT_GE(recorder.requests[0].frame, p.decidedAt);
        EXPECT_LE(recorder.requests[0].frame, p.decidedAt + 4) << "the request waits for nothing";
        EXPECT_TRUE(p.pendingSeen) << "no hand-over followed the decision";
        EXPECT_FALSE(p.focusWhilePending) << "the list took input while the model loaded";
        EXPECT_GE(p.loadedAt, 0);
        EXPECT_GE(p.doneAt - p.loadedAt, static_cast<int>(CMenuCharaEquip::kHandOverSteps));
        EXPECT_TRUE(p.focusAfter) << "the list never had the input again";
        // The camp's loader reads the weapon's model: not there at the decision, read
        // in a job the list waited for, there when the member took the weapon.
        EXPECT_FALSE(p.readyAtDecision) << "the new weapon's model was there before it was asked for";
        EXPECT_TRUE(p.loaderBusySeen) << "the loader never took the read";
        EXPECT_TRUE(p.readyAtHandOver) << "the member took the weapon before its model was read";
        // The showcase member (the member's type in the showcase slot) then holds the
        // new weapon, its resources name it, and its model is made again once.
        EXPECT_TRUE(p.memberTypeAtHandOver) << "the camp's showcase has no member type";
        EXPECT_EQ(p.memberWeaponAtHandOver, kSpareWeapon);
        EXPECT_EQ(p.memberResourceWeapon, kSpareWeapon);
        EXPECT_TRUE(p.subjectShownAtHandOver) << "no showcase actor stood in the view";
        // The camp starts no stage: the member plays the common display motions' first
        // node, not her bind pose.
        EXPECT_EQ(p.subjectNodeAtHandOver, 0) << "the showcase member plays no motion";
        ASSERT_EQ(recorder.refreshes.size(), 1u);
        // The old weapon's model is let go 30 steps after the hand-over (the pause steps
        // one sixtieth a frame), and only then.
        ASSERT_EQ(recorder.releases.size(), 1u);
        EXPECT_EQ(recorder.releases[0].weapon, kOwnWeapon);
        EXPECT_EQ(recorder.releases[0].mode, 0);
        EXPECT_GE(recorder.releases[0].frame - recorder.refreshes[0], static_cast<int>(CMenuCharaEquip::kHandOverSteps));
        EXPECT_LE(recorder.releases[0].frame - recorder.refreshes[0], static_cast<int>(CMenuCharaEquip::kHandOverSteps) + 2);
        EXPECT_LE(recorder.releases[0].frame, p.doneAt);
        EXPECT_GT(p.weaponInfosAtHandOver, 0u);
        EXPECT_EQ(p.weaponInfosAfter + 1, p.weaponInfosAtHandOver) << "the loader still holds the old weapon's model";
        // The pause records the showcase's views, with the member while it is shown.
        EXPECT_GT(g_viewsRecorded, 0u);
        EXPECT_GT(g_viewsRecordedWithActors, 0u);
        // The member's type goes with the showcase, the loader's reads with the camp.
        EXPECT_EQ(CUnitTypeManager::GetInstance(), nullptr);
        EXPECT_NE(text.find("Camp Actions : begun, actor resources set up"), std::string::npos);
        EXPECT_NE(text.find("Camp Actions : ended"), std::string::npos);
        EXPECT_EQ(p.viewRowWeaponAfter, kSpareWeapon) << "the view shows the new weapon";
        EXPECT_EQ(p.slotWeaponAfter, kSpareWeapon);
        EXPECT_NE(text.find("Pause Screen : entry " + std::to_string(CMenuBtlPause::kEquipment) + " closed"),
                  std::string::npos)
            << text;
        ASSERT_EQ(data, GetCurrentGameData());
        EXPECT_EQ(data->characters[0].GetEntryValue(0), spareEntry) << "the record holds the piece's bag entry";

        // The church saved the slot and the file after the change.
        EXPECT_TRUE(p.church.Done()) << p.church.trace;
        const std::size_t closed = text.find("Pause Screen : entry " + std::to_string(CMenuBtlPause::kEquipment) + " closed");
        EXPECT_NE(text.find("Save Data : written", closed == std::string::npos ? 0 : closed), std::string::npos) << text;

        ReadSaveFileWithFreshManager(SavePath(), &saves);
        ASSERT_NE(saves, nullptr);
        const CGameSaveData& stored = saves->GetBlock(kSaveSlot);
        EXPECT_EQ(stored.characters[0].GetEntryValue(0), spareEntry);
        const CBagEntry* entry = stored.equipmentBag.GetEntry(spareEntry);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->item.Is(CBagItem::kWeapon, kSpareWeapon)) << "the stored piece is the new weapon";
        CMain::Instance()->Term();
    }
    // A fresh start: the file read as start-up reads it, the slot loaded as the diary's
    // continue loads it, and the camp's equipment view opened on the first twin.
    {
        HeadlessNullGpuWindow window("EQUIP_CHANGE_AGAIN");
        ASSERT_TRUE(window.made);
        ASSERT_TRUE(CMain::Instance()->Init());
        CSaveDataJob::Start(CSaveDataJob::kRead);
        WaitForSaveJob();
        ASSERT_TRUE(CSaveDataJob::IsLoaded());
        CSaveDataManager* saves = CSaveDataManager::GetInstance();
        ASSERT_NE(saves, nullptr);
        ASSERT_TRUE(saves->LoadSlot(kSaveSlot, true));
        EquipPlayer player;
        player.change = false;
        EXPECT_EQ(RunCamp(player), 1);
        EXPECT_FALSE(g_player.timedOut) << "phase " << g_player.phase << " trace " << g_player.trace;
        EXPECT_EQ(g_player.viewRowWeapon, kSpareWeapon) << "the view of the loaded slot shows the new weapon";
        CMain::Instance()->Term();
    }
}

} // namespace equip_change_test
