// What the lower layers ask through their service tables reaches the systems that
// answer it: the paragraphs' map marks, fades and music reach the mini-map, the screen
// fade and the battle's sound; the sound asks the views, view 0's camera and the
// paragraphs; the mini-map asks the battle's crowds, player 0's target, view 0's camera
// and the stones.
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/CrowdUnits.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/StoneMarkers.h"
#include "game/battle/scene/BattleHudServices.h"
#include "game/battle/scene/BattleSoundWorld.h"
#include "game/battle/scene/HudParagraphPresenter.h"
#include "game/battle/scene/ParagraphCommands.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/battle/scene/ParagraphRecords.h"
#include "game/render/CameraManager.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirector.h"
#include "game/sound/BattleSoundManager.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/MiniMap.h"
#include "game/ui/prim/ScreenFade.h"
#include "sound/MusicRequests.h"
#include "source/system/BlockHeap.h"
#include "source/system/FrameStep.h"
#include "tests/game/battle/scene/SceneCamerasTest.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tests/game/sound/SoundArchiveFixture.h"
#include "tests/game/ui/StageMapStandIn.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

void RunParagraphCommand(std::initializer_list<std::int32_t> words) {
    std::vector<std::int32_t> cmd(words);
    std::uint32_t scratch = 0;
    EXPECT_EQ(ExecuteEventCommand(&scratch, cmd.data(), 1), cmd.data() + GetEventCommandBytes(cmd[0]) / 4) << cmd[0];
}

// The paragraph manager over the HUD's own presenter, with the HUD made.
class ParagraphHudSlots : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        SetFrameStep(1);
        InstallCombatScene(env);
        CBattle2D::Create();
        CParagraphManager::Create();
        ASSERT_NE(CParagraphManager::GetInstance(), nullptr);
        CParagraphManager::GetInstance()->SetPresenter(&presenter);
    }
    void TearDown() override {
        CParagraphManager::Destroy();
        CScreenFade::Destroy();
        GetStageMapRecord(0)->textures = nullptr; // the stand-in is not a texture to release
        ResetStageMapRecords();
        CBattle2D::Destroy();
        CBattleEnv::SetInstance(nullptr);
        SystemHeapTest::TearDown();
    }
    static void Run(std::initializer_list<std::int32_t> words) { RunParagraphCommand(words); }
    CBattleEnv env;
    CHudParagraphPresenter presenter;
    int standIn = 0;
};

// Fixed markers are the map's unit-following markers at a cell centre; the area markers
// (positions in hundreds) its symbols: kind 1 a point, kind 0 a flag styled by its value.
TEST_F(ParagraphHudSlots, TheParagraphsMapMarksReachTheMiniMap) {
    ASSERT_TRUE(UseGeneratedStageMap(reinterpret_cast<TextureList*>(&standIn)));
    ASSERT_TRUE(IsMiniMapActive(false));
    CBattleMiniMap& map = *CBattle2D::GetMiniMap();
    Run({1010, 3, 4, 5});
    EXPECT_EQ(map.areaMarkers[5].timer, CBattleMiniMap::kMarkerLife);
    EXPECT_EQ(map.areaMarkers[5].x, 1750.0f);
    EXPECT_EQ(map.areaMarkers[5].z, 2250.0f);
    EXPECT_EQ(map.areaMarkers[5].unit, CBattleMiniMap::kNoUnit);
    Run({1040, 5});
    EXPECT_EQ(map.areaMarkers[5].timer, 0);

    Run({1050, 12, 34, 2});
    EXPECT_EQ(map.symbols[2].kind, 1);
    EXPECT_EQ(map.symbols[2].x, 1200.0f);
    EXPECT_EQ(map.symbols[2].z, 3400.0f);
    const struct {
        std::int32_t value;
        std::uint8_t style;
    } flags[] = {{7, 1}, {0, 0}, {-1, 1}, {256, 1}};
    for (const auto& f : flags) {
        Run({1070, 5, 6, f.value, 9});
        EXPECT_EQ(map.symbols[9].kind, 0) << f.value;
        EXPECT_EQ(map.symbols[9].style, f.style) << f.value;
        EXPECT_EQ(map.symbols[9].x, 500.0f);
    }
    Run({1060, 2});
    EXPECT_EQ(map.symbols[2].kind, 255);
    EXPECT_EQ(map.symbols[9].kind, 0) << "only its own slot";
}

// The paragraphs wait while the main fade runs and go on once it has run its frames,
// though the screen stays dark.
TEST_F(ParagraphHudSlots, TheParagraphsWaitOutTheScreenFade) {
    const CParagraphManager& paragraphs = *CParagraphManager::GetInstance();
    EXPECT_FALSE(paragraphs.IsBusy()) << "no fade";
    CScreenFade* fade = CScreenFade::Create();
    ASSERT_NE(fade, nullptr);
    EXPECT_FALSE(paragraphs.IsBusy());
    fade->StartFadeFrames(CScreenFade::kFadeOut, 4.0f, CScreenFade::kBlackPreset);
    EXPECT_TRUE(paragraphs.IsBusy());
    int frames = 0;
    for (; frames < 20 && paragraphs.IsBusy(); ++frames) fade->Update();
    EXPECT_EQ(frames, 7) << "its four frames and the three steps of its tail";
    EXPECT_FALSE(paragraphs.IsBusy()) << "the dark screen left behind is no wait";
}

// The paragraph manager over the HUD's presenter with the game's sound running (sound
// device 0 over a null sink).
class ParagraphMusicSlots : public SoundArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        StartSound(fixtures::LinkDataWriter{});
        CParagraphManager::Create();
        ASSERT_NE(CParagraphManager::GetInstance(), nullptr);
        CParagraphManager::GetInstance()->SetPresenter(&presenter);
    }
    void TearDown() override {
        CParagraphManager::Destroy();
        DestroyBattleSoundManager();
        SoundArchiveFixture::TearDown();
    }
    CHudParagraphPresenter presenter;
};

// A paragraph's music plays as the battle's current music while the battle's sound
// stands; its stop fades the music out and leaves no current music.
TEST_F(ParagraphMusicSlots, TheParagraphsMusicIsTheBattlesCurrentMusic) {
    ResetMusicRequests();
    RunParagraphCommand({160, 12});
    ASSERT_TRUE(CreateBattleSoundManager());
    CBattleSoundManager& sound = *GetBattleSoundManager();
    EXPECT_EQ(sound.GetCurrentBGM(), CBattleSoundManager::kNone) << "no battle sound, no music asked";
    RunParagraphCommand({160, 12});
    EXPECT_EQ(sound.GetCurrentBGM(), 12u);
    RunParagraphCommand({160, 240});
    EXPECT_EQ(sound.GetCurrentBGM(), 12u) << "no music above 239";
    ResetMusicRequests();
    RunParagraphCommand({170, -1});
    EXPECT_EQ(sound.GetCurrentBGM(), CBattleSoundManager::kNone);
    EXPECT_NE(RecordedMusicRequests().find("StopBGM 500"), std::string::npos) << RecordedMusicRequests();
    RunParagraphCommand({160, 7});
    RunParagraphCommand({170, 1500});
    EXPECT_NE(RecordedMusicRequests().find("StopBGM 1500"), std::string::npos) << RecordedMusicRequests();
}

// View 0 with the camera manager begun over it, looking at kLookAt from kEye.
class CameraSlots : public SceneCamerasTest {
protected:
    static constexpr Vector4 kEye{31000.0f, 900.0f, 30000.0f, 1.0f};
    static constexpr Vector4 kLookAt{32000.0f, 100.0f, 32000.0f, 1.0f};
    void SetUp() override {
        SceneCamerasTest::SetUp();
        PlaceViewZero(kEye, kLookAt);
    }
    void TearDown() override {
        EndBattleSceneSound();
        SceneCamerasTest::TearDown();
    }
    static void Activate(std::int32_t type) {
        CCameraManager::Get()->WriteRequest(0, type, 1);
        UpdateCameraManager();
        ASSERT_EQ(CCameraManager::Get()->GetCurrentType(0), type);
    }
};

// The listener hears from the views' angles and view 0's camera once the battle's step
// runs, and hears from the camera only while it leaves its normal mode.
TEST_F(CameraSlots, TheSoundHearsThroughTheViewsAndViewZerosCamera) {
    CBattleSoundWorld world;
    SoundViewAngles angles{};
    Vector4 eye{}, target{};
    Activate(CCameraManager::kNormal);
    EXPECT_FALSE(world.GetViewAngles(0, &angles)) << "not before the battle's step";
    EXPECT_FALSE(world.GetCameraView(0, &eye, &target));
    StepBattleSceneSound();
    const CView& view = *CViewManager::Get()->GetView(0);
    ASSERT_TRUE(world.GetViewAngles(0, &angles));
    EXPECT_NE(view.m_yaw, 0.0f) << "the fixture's view turns";
    EXPECT_EQ(angles.yaw, view.m_yaw);
    EXPECT_EQ(angles.pitch, view.m_pitch);
    EXPECT_EQ(angles.roll, view.m_roll);
    EXPECT_FALSE(world.GetViewAngles(2, &angles));
    ASSERT_TRUE(world.GetCameraView(0, &eye, &target));
    EXPECT_EQ(eye.x, CCameraManager::Get()->GetViewEye(0)->x);
    EXPECT_EQ(target.z, CCameraManager::Get()->GetViewLookAt(0)->z);
    EXPECT_NE(eye.x, 0.0f);
    EXPECT_TRUE(world.IsCameraViewNormal(0));
    Activate(CCameraManager::kTalk);
    EXPECT_FALSE(world.IsCameraViewNormal(0)) << "the talk shot";
}

// The mini-map shows the camera in place of the units while view 0 flies through, at
// the eye and target view 0 took.
TEST_F(CameraSlots, TheMiniMapSeesViewZerosFlyThroughAndItsEye) {
    CBattleHudServices services;
    float eye[3] = {}, target[3] = {};
    ASSERT_TRUE(services.GetViewEyeTarget(eye, target));
    EXPECT_EQ(eye[0], kEye.x);
    EXPECT_EQ(target[2], kLookAt.z);
    Activate(CCameraManager::kNormal);
    EXPECT_FALSE(services.IsFlyThroughView());
    Activate(CCameraManager::kFlyThrough);
    EXPECT_TRUE(services.IsFlyThroughView());
}

// The music rule reads the paragraphs' opening list as flag 1.
class ParagraphFlagSlots : public SystemHeapTest {};

TEST_F(ParagraphFlagSlots, TheMusicRuleReadsTheOpeningListAsFlagOne) {
    CBattleSoundWorld world;
    EXPECT_FALSE(world.IsParagraphFlag1Set()) << "no paragraph manager";
    CParagraphManager::Create();
    CParagraphManager& paragraphs = *CParagraphManager::GetInstance();
    EXPECT_FALSE(world.IsParagraphFlag1Set());
    paragraphs.SetFlag(CParagraphManager::kList1Running, true);
    EXPECT_FALSE(world.IsParagraphFlag1Set()) << "the start-up list is flag 0";
    paragraphs.SetFlag(CParagraphManager::kList2Running, true);
    EXPECT_TRUE(world.IsParagraphFlag1Set());
    CParagraphManager::Destroy();
}

// The mini-map's crowds, target and stones come from the battle and its players.
class MiniMapWorldSlots : public SystemHeapTest {};

TEST_F(MiniMapWorldSlots, CrowdsTheTargetAndTheStonesComeFromTheBattle) {
    CBattleHudServices services;
    float at[3] = {};
    EXPECT_EQ(services.GetCrowdCount(), 0u) << "no battle";
    EXPECT_EQ(services.GetLockOnTarget(), IHudMiniMapWorld::kNoUnit) << "no players";

    auto battle = std::make_unique<CBattle>();
    CBattle::SetInstance(battle.get());
    CBattleEnv env;
    CBattleEnv::SetInstance(&env);
    ASSERT_EQ(services.GetCrowdCount(), CMob::kCount);
    CMob& crowd = *battle->GetMob(3);
    crowd.SetPosition(Vector4{1200.0f, 50.0f, 3400.0f, 1.0f});
    EXPECT_FALSE(services.GetCrowdPosition(3, at)) << "not active";
    crowd.SetFlagBits(CMob::kActiveFlag);
    ASSERT_TRUE(services.GetCrowdPosition(3, at));
    EXPECT_EQ(at[0], 1200.0f);
    EXPECT_EQ(at[2], 3400.0f);
    crowd.SetFlagBits(1u << 3);
    EXPECT_FALSE(services.GetCrowdPosition(3, at)) << "held by an event";
    EXPECT_FALSE(services.GetCrowdPosition(CMob::kCount, at));

    CPlayerManager::Create();
    ASSERT_NE(CPlayerManager::GetInstance(), nullptr);
    CBattlePlayer& player = *CPlayerManager::GetInstance()->GetPlayer(0);
    player.LockTarget(42);
    EXPECT_EQ(services.GetLockOnTarget(), 42u);
    player.UnlockTarget();
    EXPECT_EQ(services.GetLockOnTarget(), IHudMiniMapWorld::kNoUnit);
    CPlayerManager::Destroy();

    // A placed stone is a stage point; the points show in the stones' story mode only.
    ASSERT_TRUE(battle->GetStoneMarker(0)->Place(0, Vector4{800.0f, 0.0f, 900.0f, 1.0f}, 0.0f, 160));
    ASSERT_EQ(services.GetStagePointCount(), 1u);
    ASSERT_TRUE(services.GetStagePoint(0, at));
    EXPECT_EQ(at[0], 800.0f);
    EXPECT_EQ(at[2], 900.0f);
    EXPECT_FALSE(services.GetStagePoint(1, at));
    EXPECT_FALSE(services.AreStagePointsShown());
    env.SetScenarioId(69);
    EXPECT_FALSE(services.AreStagePointsShown()) << "no stone activated yet";
    battle->GetStoneMarkerCounts().activated = 1;
    EXPECT_TRUE(services.AreStagePointsShown());
    env.SetFlags(1ull << 25);
    EXPECT_FALSE(services.AreStagePointsShown()) << "battle flag 25 hides them";

    CBattleEnv::SetInstance(nullptr);
    CBattle::SetInstance(nullptr);
}

} // namespace
