#pragma once
// A camp field of the test's own: a battle world with the eleven keepers and the leader
// placed on stage 52 of scenario 0 (a scene without combat), the player manager, the
// environment with the HUD's flag raised, the play log, and the pad manager fed through
// the headless keyboard (Return is decide). The camp's neighbours are a recording
// stand-in whose answers each test sets.
#include "tests/game/ui/ListFixture.h"
#include "tests/game/ui/RunningScreen.h"

#include "game/battle/BarManager.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/PlayerManager.h"
#include "game/data/GameSaveData.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/camp/CampMain.h"
#include "game/ui/camp/CampMainParts.h"
#include "game/ui/flow/BattleResultCtrl.h"
#include "game/main/Main.h"
#include "game/ui/window/MenuValuePool.h"

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

namespace camptest {

inline std::vector<std::string>& CampLog() {
    static std::vector<std::string> log;
    return log;
}

class RecordingCampParts final : public ICampMainParts {
public:
    void StartWorldMap() override { CampLog().push_back("map start"); }
    void StopWorldMap() override { CampLog().push_back("map stop"); }
    void UpdateWorldMap() override { ++mapUpdates; }
    void DrawWorldMap() override { ++mapDraws; }
    std::int32_t GetWorldMapState() const override { return mapState; }
    std::int32_t GetWorldMapNextState() const override { return mapNextState; }
    std::int32_t GetChosenBattle() const override { return chosenBattle; }
    void ClearChosenBattle() override { chosenBattle = -1; }
    void OpenDeparturePrompt(std::uint32_t unit) override { CampLog().push_back("departure " + std::to_string(unit)); }
    bool IsDeparturePromptDone() const override { return departureDone; }
    bool DepartureAnsweredYes() const override { return departureYes; }
    bool IsDeparturePromptWalkingOut() const override { return walkingOut; }
    void CloseDeparturePrompt() override { CampLog().push_back("departure closed"); }
    void OpenCharacterTalk(std::int32_t family, std::uint32_t unit) override {
        CampLog().push_back("talk " + std::to_string(family) + " " + std::to_string(unit));
    }
    std::int32_t GetCharacterTalkState() const override { return talkState; }
    void CloseCharacterTalk() override { CampLog().push_back("talk closed"); }
    void OpenMusicBoxTalk() override { CampLog().push_back("music box"); }
    bool IsMusicBoxTalkDone() const override { return musicBoxDone; }
    void SetTargetMarker(std::uint32_t unit, const float* point) override {
        markerUnit = unit;
        markerPoint[0] = point[0];
        markerPoint[1] = point[2];
    }
    void ClearTargetMarker() override { markerUnit = 0xFFFFFFFFu; }
    void DrawField() override { ++fieldDraws; }
    std::uint32_t GetCampMusicWord() const override { return campMusic; }

    std::int32_t mapState = -1, mapNextState = -1, chosenBattle = -1;
    int mapUpdates = 0, mapDraws = 0, fieldDraws = 0;
    bool departureDone = false, departureYes = false, walkingOut = false, musicBoxDone = false;
    std::int32_t talkState = 0;
    std::uint32_t campMusic = 0xFFFFFFFFu;
    std::uint32_t markerUnit = 0xFFFFFFFFu;
    float markerPoint[2] = {};
};

class RecordingCampTown final : public ICampTownHooks {
public:
    void Step() override { ++steps; }
    void EndShopVisit(std::int32_t keeper) override { CampLog().push_back("visit ended " + std::to_string(keeper)); }
    void TakePostFlags() override { CampLog().push_back("post flags"); }
    void TakeQuestEntries() override { CampLog().push_back("quest entries"); }
    void SetTalkKind(std::int32_t kind) override { CampLog().push_back("talk kind " + std::to_string(kind)); }
    bool StartTalkEvent(std::uint32_t unit) override {
        CampLog().push_back("talk event " + std::to_string(unit));
        return talkEventStarts;
    }
    bool GetKeeperHomeYaw(std::uint32_t keeper, float* yaw) override {
        if (keeper >= 11 || !hasHome[keeper]) return false;
        *yaw = home[keeper];
        return true;
    }
    TurnUnit* GetTurnUnit() override { return hasTurnUnit ? &turnUnit : nullptr; }

    int steps = 0;
    bool talkEventStarts = false;
    bool hasHome[11] = {};
    float home[11] = {};
    bool hasTurnUnit = false;
    TurnUnit turnUnit{536, 0.0f, 0};
};

// The running screen the shared windows the camp opens register with.
using CampTestScreen = uitest::RunningScreen;
inline CampTestScreen& g_campScreen = uitest::g_runningScreen;
inline const UIWindowFrameOps& kCampScreenOps = uitest::kRunningScreenOps;

// The pad manager and list pools of the list tests, the menu value pool and a running
// screen whose slots and focus the camp's windows register with.
class CampWindowFixture : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        // The camp's eleven counters take about 3,400 records at their set-up; a test's
        // own lists (a goods list or product list of 999) need the room beside them.
        ASSERT_TRUE(CreateMenuValuePool(8192));
        g_campScreen = {};
        SetUIWindowFrameOps(&kCampScreenOps);
        CMain::Instance()->SetCurrentFrame(reinterpret_cast<CFrame*>(&g_campScreen));
    }
    void TearDown() override {
        CMain::Instance()->SetCurrentFrame(nullptr);
        SetUIWindowFrameOps(nullptr);
        g_campScreen = {};
        DestroyMenuValuePool();
        ListFixture::TearDown();
    }
};

class CampFixture : public CampWindowFixture {
protected:
    static constexpr std::uint32_t kLeader = 0;
    // The keepers' units: slot 100 + keeper index.
    static constexpr std::uint32_t kKeeperSlot = 100;

    void SetUp() override {
        CampWindowFixture::SetUp();
        CampLog().clear();
        battle = std::make_unique<CBattle>();
        CBattle::SetInstance(battle.get());
        CBattleEnv::SetInstance(&env);
        S_BATTLE_SCENARIO_SETUP setup = env.GetSetup();
        setup.scenarioId = 0;
        setup.stageId = 52;
        setup.sceneType = 0;
        env.SetScenarioSetupUnchecked(setup);
        env.SetFlags(1ull << 29);
        CPlayerManager::Create();
        CPlayerManager::GetInstance()->GetPlayer(0)->SetUnitSlot(kLeader);
        CUIPlayLog::Create();
        PlaceUnit(kLeader, 0, 0.0f, 0.0f, 0.0f);
        for (std::uint32_t k = 0; k < CUICampMain::kKeepers; ++k) {
            const std::uint32_t slot = kKeeperSlot + k;
            // Far away from everything until a test moves them.
            PlaceUnit(slot, static_cast<std::uint16_t>(CUICampMain::kKeeperCharacters[k]), 50000.0f + 1000.0f * k, 0.0f, 0.0f);
            battle->SetFamilyUnitSlot(static_cast<std::uint32_t>(CUICampMain::kKeeperCharacters[k]), slot);
        }
        SetCampMainParts(&parts);
        SetCampTownHooks(&town);
        camp = std::make_unique<CUICampMain>();
        camp->Init();
        camp->InitPartySlots();
    }
    void TearDown() override {
        camp->Term();
        camp.reset();
        // The camp's first init made the result controller in the test's heap.
        CUIBattleResultCtrl::Destroy();
        SetCampMainParts(nullptr);
        SetCampTownHooks(nullptr);
        CBarManager::Destroy();
        CUIPlayLog::Destroy();
        CPlayerManager::Destroy();
        SetCurrentGameData(nullptr);
        save.reset();
        CBattleEnv::SetInstance(nullptr);
        CBattle::SetInstance(nullptr);
        battle.reset();
        plat::InputKeyEvent(28, false);
        CampWindowFixture::TearDown();
    }

    // An active side-0 family unit.
    CArmy& PlaceUnit(std::uint32_t slot, std::uint16_t family, float x, float z, float yaw) {
        CArmy& army = battle->GetArmy(slot);
        army.SetKey(CUnitKey::Make(family, CUnitKey::kFamilyMember, 0));
        army.SetFlags(1);
        army.SetSide(0);
        army.SetPosition(Vector4{x, 0.0f, z, 1.0f});
        army.SetDirection(yaw);
        return army;
    }
    void UseStage(std::int32_t stage) {
        S_BATTLE_SCENARIO_SETUP setup = env.GetSetup();
        setup.stageId = stage;
        env.SetScenarioSetupUnchecked(setup);
    }
    CArmy& Keeper(std::uint32_t k) { return battle->GetArmy(kKeeperSlot + k); }
    void MoveLeader(float x, float z, float yaw) {
        battle->GetArmy(kLeader).SetPosition(Vector4{x, 0.0f, z, 1.0f});
        battle->GetArmy(kLeader).SetDirection(yaw);
    }
    void UseSaveData() {
        save = std::make_unique<CGameSaveData>();
        SetCurrentGameData(save.get());
    }
    // One frame with nothing pressed.
    void Frame() {
        Step();
        camp->Update();
    }
    // One frame in which decide is newly pressed, then released on the next input read.
    void Decide() {
        plat::InputKeyEvent(28, true);
        Step();
        camp->Update();
        plat::InputKeyEvent(28, false);
    }
    std::vector<std::string> TakeLog() {
        std::vector<std::string> log = CampLog();
        CampLog().clear();
        return log;
    }

    CBattleEnv env;
    std::unique_ptr<CBattle> battle;
    std::unique_ptr<CGameSaveData> save;
    RecordingCampParts parts;
    RecordingCampTown town;
    std::unique_ptr<CUICampMain> camp;
};

} // namespace camptest
