// The camp field over the generated default data, through the program's own start-up
// and the real battle HUD: a scene without combat makes the camp main screen with its
// HUD, the leader walks up to the weapon keeper, decide (Return) opens the counter, the
// visit ends and the field comes back; the HUD's term frees the camp.
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/PlayerManager.h"
#include "game/main/Main.h"
#include "game/ui/camp/CampMain.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/query/CampScreens.h"
#include "platform/InputHeadless.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "source/system/GameWindow.h"
#include "source/system/PadKeyMap.h"
#include "source/system/LogFile.h"
#include "source/system/PadManager.h"
#include "tests/engine/core/FsFixture.h"
#include "tools/datagen/DefaultData.h"

#include "tests/tools/datagen/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Fixture that gives the run a generated data set under root_/play/x and a temporary log stream.
// The stream is attached before the generation so that later failures can print what the program
// logged through ReadCapturedLog. The quit flag belongs to the CMain singleton, which outlives a
// test, so it is cleared on the way in and on the way out.
class GeneratedCamp : public FsFixture {
protected:
    void SetUp() override {
        FsFixture::SetUp();
        log_ = std::tmpfile();
        ASSERT_NE(log_, nullptr);
        AttachLogStream(log_);
        CMain::Instance()->SetQuitFlag(0);
        std::string error;
        ASSERT_TRUE(datagen::GenerateDefaultData(OVT_DATAGEN_SOURCES, root_ + "/play/x", error)) << error;
    }
    void TearDown() override {
        CMain::Instance()->SetQuitFlag(0);
        // The log was attached to log_, so it is reset while that stream is still open; fclose
        // first would leave it holding a closed FILE.
        ResetLogFileForNewRun();
        std::fclose(log_);
        FsFixture::TearDown();
    }
    std::FILE* log_ = nullptr;
};

// Fills one army slot as a family member of side 0 standing on the ground (y = 0) and facing
// direction 0. The slot and the family are separate numbers: the keeper is family 39 in slot 100.
CArmy& PlaceCampUnit(CBattle& battle, std::uint32_t slot, std::uint16_t family, float x, float z) {
    CArmy& army = battle.GetArmy(slot);
    army.SetKey(CUnitKey::Make(family, CUnitKey::kFamilyMember, 0));
    army.SetFlags(1);
    army.SetSide(0);
    army.SetPosition(Vector4{x, 0.0f, z, 1.0f});
    army.SetDirection(0.0f);
    return army;
}

// Input is read before the HUD's update, so a key scripted for a frame already counts in that
// frame's update.
void CampFrame() {
    UpdateInput();
    CBattle2D::Update();
    CBattle2D::DrawScreen();
}

TEST_F(GeneratedCamp, TheHudOfASceneWithoutCombatRunsTheCampField) {
    const char* gpu = std::getenv("OVT_GPU");
    // The value is copied because setenv may invalidate the pointer getenv returned; afterwards
    // gpu serves just to tell whether the variable was set at all.
    const std::string savedGpu = gpu ? gpu : "";
    setenv("OVT_GPU", "null", 1);
    plat::UseHeadlessWindows();
    plat::HeadlessReset();
    plat::ResetInputForTest();
    ASSERT_TRUE(plat::RegisterWindowClass("CAMP_RUN", plat::DefaultWindowProc));
    GameWindow() = GameWindowState{};
    GameWindow().window = plat::CreateWindow("CAMP_RUN", u"Camp", plat::kStyleVisible, 0);
    GameWindow().active = true;
    ASSERT_TRUE(CMain::Instance()->Init());
    CBattleEnv* env = CBattleEnv::GetInstance();
    ASSERT_NE(env, nullptr);
    // GetSetup's result is changed as a local and written back whole, so fields not named here
    // keep their values.
    S_BATTLE_SCENARIO_SETUP setup = env->GetSetup();
    setup.scenarioId = 0;
    setup.stageId = 52;
    setup.sceneType = 0;
    env->SetScenarioSetupUnchecked(setup);
    env->SetFlags(1ull << 29);
    auto battle = std::make_unique<CBattle>();
    CBattle::SetInstance(battle.get());
    // A player manager that already exists is used as it stands; one made here is also destroyed
    // here.
    const bool ownPlayers = !CPlayerManager::Exists();
    if (ownPlayers) CPlayerManager::Create();
    CPlayerManager::GetInstance()->GetPlayer(0)->SetUnitSlot(0);
    PlaceCampUnit(*battle, 0, 0, 13000.0f, 11300.0f);
    // The leader stands at z = 11300 and the keeper at z = 11500 with the same x, 200 units apart.
    PlaceCampUnit(*battle, 100, 39, 13000.0f, 11500.0f); // the weapon keeper, ahead
    // Files the keeper's slot under its family, beside the army entry itself.
    battle->SetFamilyUnitSlot(39, 100);

    CBattle2D::Create();
    ASSERT_TRUE(CBattle2D::Init()) << ReadCapturedLog(log_);
    CUICampMain* camp = GetCampMainScreen();
    ASSERT_NE(camp, nullptr) << "the HUD's init makes the camp in a scene without combat";
    camp->InitPartySlots();
    CBattle2D::GetInstance()->startDelay = 0;
    CampFrame();
    EXPECT_EQ(camp->GetMode(), 0);
    // The talk unit is an army slot, 100, and not the family number 39.
    EXPECT_EQ(camp->GetTalkUnit(), 100u);
    EXPECT_EQ(GetCampMain()->mode, 0u);

    // The headless input script presses Return for two frames from the next one.
    const int next = plat::HeadlessInputFrame() + 1;
    plat::HeadlessInputKey(next, kKeyReturn, true);
    plat::HeadlessInputKey(next + 2, kKeyReturn, false);
    CampFrame();
    CampFrame();
    EXPECT_EQ(camp->GetMode(), 1) << "decide at the weapon keeper opens the counter";
    EXPECT_EQ(camp->GetShop().GetCurrentModuleIndex(), 0);
    // The limit of 30 frames turns a counter that stays open into a failed expectation below
    // instead of an endless loop.
    int frames = 0;
    while (camp->GetMode() == 1 && frames < 30) {
        CampFrame();
        ++frames;
    }
    EXPECT_EQ(camp->GetMode(), 0) << "the counter's visit ends and the field comes back";

    // Term must already have freed the camp, so both getters are checked before Destroy removes
    // the HUD.
    CBattle2D::Term();
    EXPECT_EQ(GetCampMainScreen(), nullptr);
    EXPECT_EQ(GetCampMain(), nullptr);
    CBattle2D::Destroy();
    if (ownPlayers) CPlayerManager::Destroy();
    // The instance pointer is cleared before the battle it points to is freed.
    CBattle::SetInstance(nullptr);
    battle.reset();
    CMain::Instance()->Term();
    GameWindow() = GameWindowState{};
    plat::HeadlessReset();
    plat::ResetInputForTest();
    if (gpu) setenv("OVT_GPU", savedGpu.c_str(), 1);
    else unsetenv("OVT_GPU");
}

} // namespace
