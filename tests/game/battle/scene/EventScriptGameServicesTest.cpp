// The event scripts' services over the running game: view 0's camera takes the scripts'
// flights, swings, talk shots and shakes through the camera manager; the speakers'
// faces and names come from the data tables; the play record keeps what a skip passes
// over; the movies go to the player the program installs.
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/EventScriptGameServices.h"
#include "game/battle/scene/EventScriptServices.h"
#include "game/data/CameraPathFixData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/PlayRecord.h"
#include "game/effect/EffectPlayInterface.h"
#include "game/effect/EffectSystem.h"
#include "game/effect/NormalEffectObject.h"
#include "game/render/CameraManager.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirector.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tests/game/battle/scene/SceneCamerasTest.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/ShakePresetTableWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class EventScriptGameServicesTest : public SceneCamerasTest {
protected:
    void SetUp() override {
        SceneCamerasTest::SetUp();
        PlaceViewZero(Vector4{0.0f, 500.0f, -1000.0f, 1.0f}, Vector4{0.0f, 100.0f, 0.0f, 1.0f});
    }
    void TearDown() override {
        SetEventScriptMovieHooks(nullptr);
        CAllCameraCtlFixData::Destroy();
        CAllActorFixData::Destroy();
        SceneCamerasTest::TearDown();
    }
    static IEventScriptServices& Services() { return GetGameEventScriptServices(); }
};

// The scripts' effects play through the effect system and are kept by handle word
// (all ones when nothing plays, as without a system); a stop acts on the word's own
// instance only, so the word of an effect that has ended stops nothing, not the id's
// effect that plays now.
TEST_F(EventScriptGameServicesTest, ScriptEffectsPlayAndStopByTheirOwnWords) {
    constexpr std::int32_t kId = 5;
    EXPECT_EQ(Services().PlayEffectAt(kId, Vector4{0, 0, 0, 1}), 0xFFFFFFFFu) << "no effect system";
    fixtures::NullGraphics rig{64ull << 20};
    Effect::CreateEffectSystem();
    Effect::CEffectSystem* system = Effect::GetEffectSystem();
    ASSERT_NE(system, nullptr);
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, -1.0f, 1}));
    const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
    ASSERT_TRUE(system->SetEffectData(kId, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    EXPECT_FALSE(Services().IsPooledEffect(kId));
    EXPECT_EQ(Services().PlayEffectAt(774, Vector4{0, 0, 0, 1}), 0xFFFFFFFFu) << "a screen effect's id";
    const std::uint32_t first = Services().PlayEffectAt(kId, Vector4{10, 0, 0, 1});
    const std::uint32_t second = Services().PlayEffectScaled(kId, Vector4{20, 0, 0, 1}, 2.0f);
    ASSERT_EQ(first & 0xFFFFu, static_cast<std::uint32_t>(kId));
    ASSERT_NE(second, first);
    Effect::CNormalEffectObject* later = Effect::FindOwnEffect(second);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetPlacementMatrix().m[3][0], 20.0f);
    system->DestroyInstanceByHandle(Effect::FindOwnEffect(first)->GetHandle());
    Services().StopEffect(first, 1);
    EXPECT_TRUE(later->IsPlaying()) << "an ended effect's word stops nothing";
    Services().StopEffect(second, 0);
    EXPECT_TRUE(later->IsStopping()) << "not at once: it plays out";
    Services().StopEffect(second, 1);
    EXPECT_FALSE(later->IsPlaying());
    Effect::DestroyEffectSystem();
}

TEST_F(EventScriptGameServicesTest, ViewZeroFliesTheScriptsPathsFromTheCameraTable) {
    IEventScriptServices& s = Services();
    ASSERT_TRUE(s.HasCameraManager());
    CAllCameraCtlFixData::Create();
    CCameraCtlFixData record{};
    record.Reset();
    record.id = 5;
    record.time = 20;
    for (std::int16_t& d : record.distances) d = 100;
    for (auto& angle : record.angles) angle[0] = angle[1] = 0;
    ASSERT_TRUE(fixtures::ReadInto(*CAllCameraCtlFixData::GetInstance(), fixtures::WriteRecord(record)));

    s.StartCameraPath(7, Vector4{1000, 0, 1000, 1}, Vector4{2000, 0, 2000, 1}, 12, 18, 11, 1);
    EXPECT_EQ(s.GetRequestedCameraType(), CCameraManager::kNone) << "no record 7: nothing asked";

    s.StartCameraPath(5, Vector4{1000, 0, 1000, 1}, Vector4{2000, 0, 2000, 1}, 12, 18, 11, 1);
    EXPECT_EQ(s.GetRequestedCameraType(), CCameraManager::kFlyThrough);
    EXPECT_EQ(Camera().GetPath(0)->eyePoints[0].x, 1000.0f) << "anchor 1 is the eyes' base";
    EXPECT_EQ(Camera().GetPath(0)->lookAtPoints[0].x, 2000.0f) << "anchor 2 the targets'";
    EXPECT_EQ(Camera().GetPath(0)->fadeInFrames, 12.0f);
    EXPECT_EQ(Camera().GetPath(0)->fadeOutFrames, 18.0f);
    EXPECT_EQ(Camera().GetPath(0)->fadeColor, 11u) << "the fades take the script's preset";
    EXPECT_TRUE(Camera().GetKeepView(0));
    EXPECT_FALSE(s.IsFlyThroughDone()) << "a requested flight has not ended";
    UpdateCameraManager();
    EXPECT_EQ(s.GetCameraType(), CCameraManager::kFlyThrough);
    EXPECT_FALSE(s.IsFlyThroughDone());
}

TEST_F(EventScriptGameServicesTest, TalkShotsOpenAndCloseAndShakesStartAtViewZerosEye) {
    IEventScriptServices& s = Services();
    s.CloseTalkCamera(0);
    EXPECT_EQ(s.GetRequestedCameraType(), CCameraManager::kNone) << "no talk shot to close";
    s.StartTalkCamera(30.0f, 45.0f, 2, 0);
    EXPECT_EQ(s.GetRequestedCameraType(), CCameraManager::kTalk);
    EXPECT_EQ(Camera().GetTalkParamA(), 30.0f);
    EXPECT_EQ(Camera().GetTalkParamB(), 45.0f);
    EXPECT_EQ(Camera().GetTalkParamC(), 2u);
    UpdateCameraManager();
    ASSERT_EQ(s.GetCameraType(), CCameraManager::kTalk);
    s.CloseTalkCamera(1);
    EXPECT_EQ(s.GetRequestedCameraType(), CCameraManager::kNone) << "a closing move is the talk camera's own";
    s.CloseTalkCamera(0);
    EXPECT_EQ(s.GetRequestedCameraType(), CCameraManager::kNormal) << "0 ends the shot at once";
    EXPECT_TRUE(Camera().GetKeepView(0));
    UpdateCameraManager();

    // Shake type 1 pitches the eye.
    const fixtures::Bytes presets = fixtures::WriteShakePresetTable({{}, {100, 50, 0, 0, 0, 0, 0}});
    ASSERT_TRUE(CViewSceneDirector::GetInstance()->GetTables().LoadCameraRecords14From(presets.data(), presets.size()));
    EXPECT_FALSE(s.IsCameraShaking());
    s.Shake(1);
    EXPECT_TRUE(s.IsCameraShaking());
    EXPECT_FLOAT_EQ(Camera().GetModule(0)->shakePitch.amplitude, 3.14159265f / 180.0f) << "at the eye: full strength";
}

std::vector<std::uint32_t> g_played, g_passedOver;

TEST_F(EventScriptGameServicesTest, FacesMoviesAndWhatASkipPassesOver) {
    IEventScriptServices& s = Services();
    CAllActorFixData::Create();
    CActorFixData actor{};
    actor.Reset();
    actor.id = 4;
    actor.windowStyle = 6;
    ASSERT_TRUE(fixtures::ReadInto(*CAllActorFixData::GetInstance(), fixtures::WriteRecord(actor)));
    EXPECT_EQ(s.GetSpeakerFace(4), 6u) << "the actor's message-window style";
    EXPECT_EQ(s.GetSpeakerFace(5), 255u) << "no record";
    EXPECT_EQ(s.GetMonsterName(200), std::string()) << "past the monsters";

    // Without the program's player nothing plays; with it, what a script plays and
    // what a skip passes over reach it.
    s.PlayMovie(3);
    g_played.clear();
    g_passedOver.clear();
    static const SEventScriptMovieHooks hooks{[](std::uint32_t m) { g_played.push_back(m); },
                                              [](std::uint32_t m) { g_passedOver.push_back(m); }};
    SetEventScriptMovieHooks(&hooks);
    s.PlayMovie(3);
    s.PlayMovie(-1);
    s.ApplyMovieAftermath(9);
    EXPECT_EQ(g_played, std::vector<std::uint32_t>{3});
    EXPECT_EQ(g_passedOver, std::vector<std::uint32_t>{9});

    // Without a game nothing is marked, and nothing breaks.
    s.MarkMovieSeen(9);
    s.MarkNoticeShown(33);
    std::uint8_t main = 7;
    EXPECT_FALSE(s.GetMainCharacterByte(&main)) << "no game data";
    auto game = std::make_unique<CGameSaveData>();
    game->protagonistChoice = 1;
    game->campMusic = -1;
    SetCurrentGameData(game.get());
    s.MarkMovieSeen(9);
    s.MarkMovieSeen(70);
    s.MarkNoticeShown(33);
    s.MarkNoticeShown(50);
    EXPECT_TRUE(game->playRecord.IsMovieSeen(9));
    EXPECT_EQ(game->playRecord.flagWords[2], 0u) << "movie 70 is past the set";
    EXPECT_EQ(game->playRecord.words4968[1], 1u << 1) << "notice 33 in the shown set, 50 past it";
    ASSERT_TRUE(s.GetMainCharacterByte(&main));
    EXPECT_EQ(main, 1u);
    std::uint32_t music = 0;
    ASSERT_TRUE(s.GetGameMusicNumber(&music));
    EXPECT_GT(music, 239u) << "no chosen music reads as the scenario's own";
    SetCurrentGameData(nullptr);
}

// A script that holds the players turns the battle's input off through the pads, and
// back on as it ends; without pads the request does nothing.
TEST_F(EventScriptGameServicesTest, BattleInputFollowsTheScriptThroughThePads) {
    Services().SetBattleInputEnabled(false);
    InitPadManager();
    CPadManager* pads = CPadManager::Instance();
    ASSERT_NE(pads, nullptr);
    Services().SetBattleInputEnabled(true);
    EXPECT_EQ(pads->IsActionMapEnabled(), 1u);
    EXPECT_EQ(pads->IsAllActionsEnabled(), 1u);
    Services().SetBattleInputEnabled(false);
    EXPECT_EQ(pads->IsActionMapEnabled(), 0u);
    EXPECT_EQ(pads->IsAllActionsEnabled(), 0u);
    TermPadManager();
}

} // namespace

namespace {

// A script waits while the player's side does not stand; battle flag 0 (no fight on, as
// in the story's town event) lets it start without a player unit, and a battle that is
// ending holds it back.
TEST(EventScriptGameReadiness, TheScriptsWaitForThePlayersSideUnlessNoFightIsOn) {
    IEventScriptServices& services = GetGameEventScriptServices();
    CBattleEnv env;
    CBattleEnv::SetInstance(&env);
    struct Case {
        const char* name;
        std::uint64_t flags;
        bool ready;
    };
    const Case cases[] = {
        {"no player unit", 0, false},
        {"no fight on", 1ull << 0, true},
        {"no fight on, the scene leaving", (1ull << 0) | (1ull << 10), true},
        {"the battle ending", 1ull << 10, false},
        {"the battle stopped", 1ull << 8, false},
    };
    for (const Case& c : cases) {
        env.SetFlags(c.flags);
        EXPECT_EQ(services.IsPlayerSideReadyForEvent(), c.ready) << c.name;
    }
    CBattleEnv::SetInstance(nullptr);
}

} // namespace
