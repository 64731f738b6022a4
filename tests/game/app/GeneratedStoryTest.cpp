// The game's own start-up over the generated default data: the story and town
// managers come up with the singletons, a new game's lines advance over the generated
// story and town tables, the story battle plays on them, and the camp field runs
// through the battle HUD.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "StoryThenQuit.h"
#include "game/app/FlowFrames.h"
#include "game/app/Flows.h"
#include "game/app/Frame.h"
#include "game/app/story/StoryAdvanceMgr.h"
#include "game/app/WorldMapGameScene.h"
#include "game/app/town/TownManager.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"
#include "game/data/StoryAdvanceHooks.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/Main.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/camp/CampMain.h"
#include "game/ui/camp/CampScreenParts.h"
#include "game/ui/camp/CampShop.h"
#include "game/ui/menu/BarShop.h"
#include "game/ui/menu/GoodsList.h"
#include "game/ui/menu/MedalExchange.h"
#include "game/ui/camp/WorldMapProgress.h"
#include "game/ui/camp/WorldMapShow.h"
#include "game/ui/camp/WorldMapScene.h"
#include "game/ui/camp/WorldMapTables.h"
#include "game/ui/flow/BattleEndCtrl.h"
#include "game/ui/flow/BattleResultCtrl.h"
#include "game/app/AdventureDiaryFrame.h"
#include "game/action/core/ActorQueries.h"
#include "game/ui/menu/AdventureDiaryMenu.h"
#include "tests/game/data/SaveManagerImageHooks.h"
#include "source/system/SaveFile.h"
#include "game/main/FrameRender.h"
#include "engine/model/ClothStepThreads.h"
#include "sound/SoundDevice.h"
#include "source/system/SceneRender.h"
#include "source/system/SystemTick.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/data/PartyFormation.h"
#include "game/data/SaveDataAccessors.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/query/CampScreens.h"
#include "platform/Clock.h"
#include "platform/InputHeadless.h"
#include "platform/UserFolders.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "platform/Message.h"
#include "source/system/Random.h"
#include "source/system/GameWindow.h"
#include "source/system/LogFile.h"
#include "source/system/PadKeyMap.h"
#include "source/system/PadManager.h"
#include "tests/engine/core/FsFixture.h"
#include "tools/fixtures/SaveDataBuilder.h"

#include "tests/tools/datagen/CapturedLog.h"
#include "tests/game/app/HeadlessStepping.h"
#include "tests/game/app/HeadlessNullGpuWindow.h"
#include "tests/game/app/HeapWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <regex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class GeneratedStory : public FsFixture {
protected:
    // Steps counted, not timed: the case costs its steps' work, not their real time.
    HeadlessStepping stepping_;
    void SetUp() override {
        FsFixture::SetUp();
        log_ = std::tmpfile();
        ASSERT_NE(log_, nullptr);
        AttachLogStream(log_);
        CMain::Instance()->SetQuitFlag(0);
        // Every story battle here is the short one.
        SetFlowFrameRunners(&ShortBattleRunners());
        // The runs' saves go to the test's own folder: a save file left in the user's
        // documents would change which slot the diary offers.
        plat::SetDocumentsFolderOverride((root_ + "/save").c_str());
        std::string error;
        ASSERT_TRUE(datagentest::CopyGeneratedData(OVT_DATAGEN_SOURCES, root_ + "/play/x", error)) << error;
    }
    void TearDown() override {
        CMain::Instance()->SetQuitFlag(0);
        SetFlowFrameRunners(nullptr);
        plat::SetDocumentsFolderOverride(nullptr);
        ResetLogFileForNewRun();
        std::fclose(log_);
        FsFixture::TearDown();
    }
    std::string Log() { return ReadCapturedLog(log_); }
    // The program's flows from `factory` over the recording device in a headless
    // window, with the headless input `script` queues.
    // `script` runs before the start-up, `started` (when given) right after it.
    void RunOnTheRecordingDevice(const char* windowClass, GameflowFactory factory, const std::function<void()>& script,
                                 const std::function<void()>& started = {}) {
        HeadlessNullGpuWindow window(windowClass);
        ASSERT_TRUE(window.made);
        script();
        ASSERT_TRUE(CMain::Instance()->Init());
        if (started) started();
        SetGameflowFactory(factory);
        CMain::Instance()->RunFlows();
        SetGameflowFactory(nullptr);
        CMain::Instance()->Term();
    }
    std::FILE* log_ = nullptr;
};

TEST_F(GeneratedStory, StartUpBringsTheManagersAndANewGamePlaysOnTheGeneratedTables) {
    ASSERT_TRUE(CMain::Instance()->Init());
    CStoryAdvanceMgr* story = CStoryAdvanceMgr::GetInstance();
    CTownManager* town = CTownManager::GetInstance();
    ASSERT_NE(story, nullptr);
    ASSERT_NE(town, nullptr);
    CGameSaveData* block = GetCurrentGameData();
    ASSERT_NE(block, nullptr);

    ASSERT_TRUE(story->StartLine(0));
    ASSERT_TRUE(story->StartLine(1));
    EXPECT_EQ(block->storyProgress[0].value, 2); // waiting for quest 0
    EXPECT_EQ(block->GetQuestState(0), 1);
    EXPECT_EQ(block->mailBox.entries[block->mailBox.GetCount() - 1].mailId, 0);
    EXPECT_TRUE(IsStoryFlagSet(0));

    // Both triggers hold: line 1 waits at label 1 and the first protagonist is chosen.
    EXPECT_FALSE(town->EvaluateArea(0));
    EXPECT_NE(block->words3460[0] & (1u << 20), 0u);

    EXPECT_TRUE(NotifyQuestAccepted(0));
    EXPECT_EQ(block->descriptionIndex, 1u);
    story->SetPlayFlag(7);
    EXPECT_EQ(block->locationValue, 12);
    EXPECT_TRUE(NotifyQuestCompleted(0));
    EXPECT_TRUE(story->IsLineFinished(0));
    EXPECT_EQ(block->GetQuestState(1), 1);
    EXPECT_TRUE(IsStoryFlagSet(13));
    story->PostScriptEvent(4);
    EXPECT_EQ(block->headBytes6196[6], 2);
    EXPECT_EQ(story->PopFinishedLine(), 0);

    CMain::Instance()->Term();
    EXPECT_EQ(CStoryAdvanceMgr::GetInstance(), nullptr);
    EXPECT_EQ(CTownManager::GetInstance(), nullptr);
}

// A new game on the generated data starts its story lines itself: line 2 opens side
// scenario 1 beside main scenario 2, so the end of a side scenario's battle offers both
// (the end controller's choice); the table keeps scenario 1 a side one.
TEST_F(GeneratedStory, ANewGameOpensTheSideScenarioBesideTheFirstMainOne) {
    ASSERT_TRUE(CMain::Instance()->Init());
    CSaveDataManager* saves = CSaveDataManager::GetInstance();
    ASSERT_NE(saves, nullptr);
    saves->CreateNewGameData(false, false);
    CGameSaveData* block = GetCurrentGameData();
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->storyProgress[2].IsInUse()) << "line 2 waits for scenario 1 to be cleared";
    EXPECT_EQ(block->GetScenarioState(1), 1u);
    EXPECT_EQ(GetNextStoryScenario(), 2);
    EXPECT_EQ(GetPendingSideScenario(), 1);
    // Its first row unlocks the tension gauge at level 1, which the first battle reads.
    EXPECT_EQ(block->headBytes6196[0], 1);
    EXPECT_FALSE(CStoryAdvanceMgr::GetInstance()->StartLine(2)) << "a running line is not started twice";
    const CBtlSnFixData* side = CAllBtlSnFixData::GetInstance()->GetById(1);
    ASSERT_NE(side, nullptr);
    EXPECT_NE(side->type, 0);
    CMain::Instance()->Term();
}

// The AI's tuning words come from the archive: none the AI reads is left 0, and the
// ranges and times keep their order (near inside far, a hold shorter than a give-up).
// A new game's first scenario on the generated data: its town event (script 3, a wait
// of 45 sixtieths) in the gossip frame, then its own battle (scenario 2), which nobody
// plays. Waiting decides nothing on its field: the battle runs its world steps up to the
// runner's cap and ends without a result, so no end controller runs and the story asks
// for no next scenario.
TEST_F(GeneratedStory, TheFirstScenarioPlaysItsTownEventThenItsBattleWhichWaitingDoesNotWin) {
    ASSERT_TRUE(CMain::Instance()->Init());
    SetGameflowFactory(StoryThenQuit);
    CMain::Instance()->RunFlows();
    SetGameflowFactory(nullptr);
    CMain::Instance()->Term();
    const std::string text = Log();
    const std::size_t gossip = text.find("Gossip Frame : ended with result 1 after ");
    ASSERT_NE(gossip, std::string::npos) << text;
    EXPECT_GE(std::atoi(text.c_str() + gossip + std::strlen("Gossip Frame : ended with result 1 after ")), 45);
    // The story's scenario itself was loaded, not the test battle's number in its place,
    // and the battle ran its own steps up to the cap, undecided.
    const std::size_t loaded = text.find("Battle World : scenario 2 loaded, 6 units placed");
    ASSERT_NE(loaded, std::string::npos) << text;
    EXPECT_LT(gossip, loaded);
    std::smatch steps;
    ASSERT_TRUE(std::regex_search(text, steps, std::regex("Battle Frame : ended in state [0-9]+ \\(end state 1\\) after ([0-9]+) world steps, result -1")))
        << text;
    EXPECT_GE(std::stoi(steps[1].str()), static_cast<int>(kStoryBattleTestLimit));
    EXPECT_LT(std::stoi(steps[1].str()), static_cast<int>(kStoryBattleTestLimit) + 60);
    EXPECT_EQ(text.find("Battle End : scenario"), std::string::npos) << "an undecided battle has no end to show";
    EXPECT_EQ(text.find("Battle World : scenario", loaded + 1), std::string::npos) << "one battle";
}

TEST_F(GeneratedStory, TheAiReadsItsTuningWordsFromTheGeneratedData) {
    ASSERT_TRUE(CMain::Instance()->Init());
    ASSERT_NE(GameParameterBlocks::GetInstance(), nullptr);
    EXPECT_EQ(GameParameterBlocks::GetBlockSize(60), 216u);
    static const std::uint32_t kRead[] = {
        0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  19,  20,  21,  22,
        23,  24,  25,  26,  27,  28,  29,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,
        48,  49,  50,  51,  52,  53,  54,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,
        72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  83,  84,  85,  88,  89,  91,  92,  93,  94,  95,  96,  97,
        98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 112, 113, 114, 115, 116, 117, 118, 119, 120,
        121, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 144, 145, 146, 147, 148, 149,
        150, 154, 155, 156, 157, 158, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177,
        178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199,
        200, 201, 202, 203, 206, 207, 208, 209, 212, 213, 214, 215};
    for (const std::uint32_t word : kRead) EXPECT_NE(AlgParam(word), 0) << "AI word " << word;
    EXPECT_LT(AlgParam(21), AlgParam(19)); // close inside the scan
    EXPECT_LT(AlgParam(19), AlgParam(20)); // fliers are seen farther
    EXPECT_LT(AlgParam(22), AlgParam(23)); // the order radius's bounds
    EXPECT_LT(AlgParam(35), AlgParam(36)); // inner and outer follow radii
    EXPECT_LT(AlgParam(15), AlgParam(13)); // keep ranges: in front of the camera, beside it,
    EXPECT_LT(AlgParam(13), AlgParam(14)); // behind it
    EXPECT_LT(AlgParam(99), AlgParam(100)); // the crowding that shrinks the keep range
    EXPECT_LT(AlgParam(136), AlgParam(137)); // support and wide support
    EXPECT_LT(AlgParam(163), AlgParam(164));
    EXPECT_LT(AlgParam(164), AlgParam(174));
    EXPECT_LT(AlgParam(168), AlgParam(170)); // behind the view: stays, then turns aside
    EXPECT_LT(AlgParam(72), AlgParam(77)); // climbing stays below the ceiling
    EXPECT_LT(AlgParam(196), AlgParam(197)); // the magic floor below the spendable share
    EXPECT_LE(alg::Word10(119), alg::Word10(117)); // the least reaction time
    EXPECT_LT(alg::Word10(132), alg::Word10(133)); // a give-up step inside its limit
    EXPECT_LT(alg::Word10(148), alg::Word10(149)); // far before very far
    EXPECT_LT(alg::Word10(175), alg::Word10(176)); // a strong hit holds the wave longer
    EXPECT_LT(alg::Word10(157), alg::Word10(156)); // turned away long enough within the most kept
    EXPECT_GT(alg::Word100(134), 0.0f);
    CMain::Instance()->Term();
}

// The story battle over the recording device, headless: the HUD's sheets load, the 2D
// its steps queue on "FrameStepLoop" reaches the main thread's draw through the render
// buffers, and the battle is played to the runner's cap.
TEST_F(GeneratedStory, OnADeviceTheBattleDrawsItsHudFromTheRenderBuffersUntilItEnds) {
    // A new game's party, as the story's first battle has it: its leader is player 0, from
    // whom the unit sorter measures which units get their bodies.
    const fzgl::S_CLOTH_STEP_THREADS before = fzgl::ReadClothStepThreads();
    RunOnTheRecordingDevice("STORY_RUN", StoryThenQuit, [] {},
                            [] { CSaveDataManager::GetInstance()->CreateNewGameData(false, false); });
    const fzgl::S_CLOTH_STEP_THREADS after = fzgl::ReadClothStepThreads();

    const std::string text = Log();
    EXPECT_NE(text.find("Battle HUD : sheets loaded"), std::string::npos) << text;
    std::smatch ended;
    ASSERT_TRUE(std::regex_search(text, ended, std::regex("Battle Frame : ended in state [0-9]+ \\(end state 1\\) after ([0-9]+) world steps, result -1")))
        << text;
    // Over the whole battle every cloth step ran where its set belongs: the stage's
    // banners and flag on the battle's step thread, at least once a world step; the
    // actors' cape, skirt, sash and braid only on the cloth workers, never on the
    // recording or the main thread.
    const std::uint64_t worldSteps = std::stoull(ended[1].str());
    EXPECT_GE(worldSteps, 600u);
    EXPECT_GE(after.stageOnBattleStep - before.stageOnBattleStep, worldSteps);
    EXPECT_EQ(after.stageElsewhere - before.stageElsewhere, 0u);
    EXPECT_GE(after.actorOnWorkers - before.actorOnWorkers, worldSteps);
    EXPECT_EQ(after.actorElsewhere - before.actorElsewhere, 0u);
    const std::size_t frameLine = static_cast<std::size_t>(ended.position(0));
    EXPECT_EQ(text.find(" 0 2D blocks drawn from them", frameLine), std::string::npos) << text.substr(frameLine, 200);
    // The units' bodies reach the draw through the scene's render manager: its actor
    // lists publish their entries, and the field is drawn from them with models in it.
    std::smatch published;
    ASSERT_TRUE(std::regex_search(text, published, std::regex("Render Manager : [0-9]+ update frames handed over, [0-9]+ drawn, "
                                                              "[0-9]+ draws with nothing new, ([0-9]+) actor list entries published")))
        << text;
    EXPECT_GT(std::stoll(published[1].str()), 0) << text;
    std::smatch field;
    ASSERT_TRUE(std::regex_search(text, field, std::regex("Battle Frame : field drawn ([0-9]+) times, ([0-9]+) models in the last")))
        << text;
    EXPECT_GT(std::stoll(field[1].str()), 0) << text;
    // The last buffer drawn is one of the battle's end, whose units still stand there.
    EXPECT_GT(std::stoll(field[2].str()), 0) << text;
    // The bodies the draw lists also cast: the sun's cascades take them into their lists.
    std::smatch shadows;
    ASSERT_TRUE(std::regex_search(text, shadows, std::regex("Shadow Render System : [^\n]* ([0-9]+) committed to the shadow lists")))
        << text;
    EXPECT_GT(std::stoll(shadows[1].str()), 0) << text;
    // The drawing side steps the hair its buffers captured, every drawn frame, each of the
    // bodies with hair of its own.
    std::smatch hair;
    ASSERT_TRUE(std::regex_search(text, hair, std::regex("Hair : ([0-9]+) steps simulated and tessellated"))) << text;
    EXPECT_GE(std::stoll(hair[1].str()), 100) << text;
    std::smatch bodies;
    ASSERT_TRUE(std::regex_search(text, bodies, std::regex("Hair : at most ([0-9]+) bodies drew hair of their own"))) << text;
    EXPECT_GE(std::stoll(bodies[1].str()), 2) << text;
}

// The generated data with the headless window the scripted pad plays through.
class GeneratedStoryOnPad : public GeneratedStory {
protected:
    void SetUp() override {
        GeneratedStory::SetUp();
        // One threaded step in four drawn (the choice's presses follow the input's step
        // count); the fixture's stepping gives the interval back.
        CMain::Instance()->SetFixedStepDrawInterval(4);
        window_ = std::make_unique<HeadlessNullGpuWindow>("GENERATED_PAD");
        ASSERT_TRUE(window_->made);
    }
    void TearDown() override {
        window_.reset();
        SetGameflowFactory(nullptr);
        GeneratedStory::TearDown();
    }
    std::unique_ptr<HeadlessNullGpuWindow> window_;
};

// The flows the program runs, until the diary ends it.
std::vector<std::int32_t> g_titleFlows;
CGameflow* TitleFlowsUntilDiary(std::int32_t number) {
    g_titleFlows.push_back(number);
    if (number == kFlowAdventureDiary) {
        CMain::Instance()->SetQuitFlag(1);
        return nullptr;
    }
    return CreateGameflow(number);
}

// The program on the generated data, headless over the recording device: Return,
// pressed and let go every ten steps, passes the title to the diary (presses before
// the title waits are ignored or skip the movie). The timeout back to the opening
// takes 1801 sixtieths on the title: TitleFrameTest steps it frame by frame.
TEST_F(GeneratedStory, ReturnPassesTheTitleToTheDiary) {
    g_titleFlows.clear();
    RunOnTheRecordingDevice("TITLE_RUN", TitleFlowsUntilDiary, [] {
        for (int frame = 10; frame < 4000; frame += 10) {
            plat::HeadlessInputKey(frame, kKeyReturn, true);
            plat::HeadlessInputKey(frame + 2, kKeyReturn, false);
        }
    });

    EXPECT_EQ(g_titleFlows, (std::vector<std::int32_t>{0, 1, 2, 3}));
    const std::string log = Log();
    EXPECT_EQ(log.find("could not be loaded"), std::string::npos) << log;
    EXPECT_EQ(log.find("Read Archive File Failed"), std::string::npos) << log;
}

// The flows the program runs until story mode; the diary finds a slot saved earlier.
std::vector<std::int32_t> g_diaryFlows;
CGameflow* FlowsThroughTheDiaryToStory(std::int32_t number) {
    g_diaryFlows.push_back(number);
    if (number == kFlowStoryMode) {
        CMain::Instance()->SetQuitFlag(1);
        return nullptr;
    }
    if (number == kFlowAdventureDiary) {
        if (CSaveDataManager* saves = CSaveDataManager::GetInstance()) {
            fixtures::SaveDataBuilder saved;
            saved.Gold(1234).With([](CGameSaveData& b) {
                b.characters[0].joined = 1;
                b.characters[0].level = 8;
            });
            saves->GetBlock(3) = saved.Block();
        }
    }
    return CreateGameflow(number);
}

// The program on the generated data, headless over the recording device: Return passes
// the title, the diary's main menu continues, and the slot saved earlier is loaded and
// goes on into story mode, entered as a continued adventure.
TEST_F(GeneratedStory, ASlotSavedEarlierContinuesFromTheDiaryIntoStoryMode) {
    g_diaryFlows.clear();
    HeadlessNullGpuWindow window("DIARY_RUN");
    ASSERT_TRUE(window.made);
    for (int frame = 10; frame < 6000; frame += 10) {
        plat::HeadlessInputKey(frame, kKeyReturn, true);
        plat::HeadlessInputKey(frame + 2, kKeyReturn, false);
    }
    ASSERT_TRUE(CMain::Instance()->Init());
    SetGameflowFactory(FlowsThroughTheDiaryToStory);
    CMain::Instance()->RunFlows();
    SetGameflowFactory(nullptr);
    const CSaveDataManager* saves = CSaveDataManager::GetInstance();
    ASSERT_NE(saves, nullptr);
    const std::int32_t slot = saves->GetCurrentSlot();
    const CUIPlayLog* log = CUIPlayLog::Get();
    const std::uint32_t entry = log != nullptr ? log->campEntryMode : 0;
    const CGameSaveData* data = GetCurrentGameData();
    const std::uint32_t gold = data != nullptr ? data->gold : 0;
    CMain::Instance()->Term();
    EXPECT_EQ(g_diaryFlows, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(gold, 1234u) << "the working game data is the slot's";
    EXPECT_EQ(entry, 2u) << "the camp is entered as a continued adventure";
    const std::string text = Log();
    EXPECT_NE(text.find("Music : diary"), std::string::npos) << text;
}

// The flows the program runs until story mode, from an empty save.
std::vector<std::int32_t> g_newFlows;
CGameflow* FlowsThroughANewAdventureToStory(std::int32_t number) {
    g_newFlows.push_back(number);
    if (number == kFlowStoryMode) {
        CMain::Instance()->SetQuitFlag(1);
        return nullptr;
    }
    return CreateGameflow(number);
}

// The player of a new adventure, asked at the start of every frame step: one key at a
// time, pressed for two steps, and the next only once the window it is meant for has
// opened (a press while a window opens is lost). The title takes Return; the diary's
// main menu moves to the new adventure and decides it; the panel's windows and
// messages are answered as they stand, each name typed on the Latin keyboard (the cell
// under the cursor, then the confirm cell by Start), and the names question moved from
// its no onto yes.
struct NewAdventurePlayer {
    int releaseAt = -1;
    std::uint8_t held = 0;
    int quietUntil = 0;
    std::int32_t lastState = -99;
    int enteredAt = 0;
    int typed = 0;
    bool movedToYes = false;
    std::vector<std::int32_t> states;
    // The showcase's first work texture while the twins are chosen, and both twins'
    // models valid once the waits for them (states 6 and 14) were left.
    std::int32_t firstWorkTexture = -1;
    bool modelsReadyAfterWait[2] = {false, false};
};
NewAdventurePlayer g_player;

constexpr std::uint8_t kKeyStart = kKeyEscape; // the keyboard's Start

bool WindowReady(CPartWindow& window) { return window.state == CPartWindow::kOpen && !window.IsBusy(); }

void NewAdventureStep(int frame) {
    NewAdventurePlayer& p = g_player;
    if (p.held != 0) {
        if (frame >= p.releaseAt) {
            plat::HeadlessInputKey(frame, p.held, false);
            p.held = 0;
            p.quietUntil = frame + 6;
        }
        return;
    }
    if (frame < p.quietUntil) return;
    auto press = [&](std::uint8_t key) {
        plat::HeadlessInputKey(frame, key, true);
        p.held = key;
        p.releaseAt = frame + 2;
    };
    CAdventureDiaryFrame* diary = CAdventureDiaryFrame::GetRunning();
    if (diary == nullptr) {
        if (frame % 10 == 0) press(kKeyReturn);
        return;
    }
    if (diary->GetPhase() != CAdventureDiaryFrame::kPhaseRunning) return;
    if (diary->GetMode() == CAdventureDiaryFrame::kMenu) {
        CMenuAdventureDiary* menu = diary->mainMenu;
        if (menu == nullptr || !WindowReady(*menu) || menu->list.count == 0) return;
        const MenuValueRecord* cursor = menu->GetCursorData();
        press(cursor != nullptr && cursor->value == CMenuAdventureDiary::kNewAdventure ? kKeyReturn : kKeyArrowDown);
        return;
    }
    if (diary->GetMode() != CAdventureDiaryFrame::kNewDiary) return;
    CNewDiaryPanel& panel = diary->newPanel;
    const std::int32_t state = panel.State();
    if (state != p.lastState) {
        p.lastState = state;
        p.enteredAt = frame;
        p.typed = 0;
        p.states.push_back(state);
        if (state == 7 || state == 15)
            p.modelsReadyAfterWait[state == 15] = IsActorModelValid(300) && IsActorModelValid(301);
    }
    switch (state) {
    case 0:
        if (WindowReady(panel.slotList) && !panel.slotList.list.IsScrolling()) press(kKeyReturn);
        break;
    case 5:
        if (frame - p.enteredAt < 30) break;
        p.firstWorkTexture = panel.preview.FirstWorkTexture();
        press(kKeyReturn);
        break;
    case 7:
    case 10:
        if (frame - p.enteredAt < 20) break;
        // A letter, then the confirm cell, then decided.
        press(p.typed == 1 ? kKeyStart : kKeyReturn);
        ++p.typed;
        break;
    case 13:
        if (!WindowReady(diary->yesNo)) break;
        press(p.movedToYes ? kKeyReturn : kKeyArrowUp);
        p.movedToYes = true;
        break;
    case 17:
        if (WindowReady(panel.systemConfig) && !panel.systemConfig.list.IsScrolling()) press(kKeyReturn);
        break;
    case 19:
        if (WindowReady(panel.actionType)) press(kKeyReturn);
        break;
    case 20:
        if (WindowReady(panel.cameraConfig) && !panel.cameraConfig.list.IsScrolling()) press(kKeyReturn);
        break;
    case 3: case 4: case 8: case 9: case 11: case 15: case 18: case 21: case 26:
        // The messages: a press while one types out shows it whole, the next confirms it.
        if (frame - p.enteredAt >= 10 && (frame - p.enteredAt) % 15 == 0) press(kKeyReturn);
        break;
    default: break;
    }
}

// The program on the generated data from an empty save, headless over the recording
// device: the title, the diary's new adventure on its first empty slot, the first twin
// chosen, both named on the Latin keyboard, the names and the settings answered yes;
// the slot is written to "SAVEDATA.BIN" and story mode is entered with it.
TEST_F(GeneratedStory, ANewAdventureFromTheDiaryIsSavedAndEntersStoryMode) {
    g_newFlows.clear();
    g_player = NewAdventurePlayer{};
    HeadlessNullGpuWindow window("NEW_ADVENTURE_RUN");
    ASSERT_TRUE(window.made);
    plat::SetHeadlessInputFrameHook(NewAdventureStep);
    ASSERT_TRUE(CMain::Instance()->Init());
    SetGameflowFactory(FlowsThroughANewAdventureToStory);
    CMain::Instance()->RunFlows();
    SetGameflowFactory(nullptr);
    plat::SetHeadlessInputFrameHook(nullptr);
    CSaveDataManager* saves = CSaveDataManager::GetInstance();
    ASSERT_NE(saves, nullptr);
    const std::int32_t slot = saves->GetCurrentSlot();
    std::string seen;
    for (std::int32_t s : g_player.states) seen += std::to_string(s) + " ";
    ASSERT_EQ(slot, 0) << "panel states " << seen;
    const CGameSaveData& made = saves->GetBlock(0);
    const std::string nameA = made.GetProtagonistNameA(), nameB = made.GetProtagonistNameB();
    const std::int32_t choice = made.protagonistChoice;
    const std::int32_t scenario2 = made.GetScenarioState(2);
    const fixtures::Bytes stored = fixtures::SaveImage(made);
    char folder[kSavePathChars] = "";
    ASSERT_NE(GetSaveFolderPath(nullptr, folder, sizeof folder), nullptr);
    // Read back while the program's managers still stand; its Term ends the fresh one.
    ReadSaveFileWithFreshManager(std::string(folder) + kSaveDataFileName, &saves);
    const bool same = saves != nullptr && fixtures::SaveImage(saves->GetBlock(0)) == stored;
    CMain::Instance()->Term();
    EXPECT_TRUE(same) << "the slot read back from the save file differs";
    EXPECT_EQ(g_newFlows, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    // Straight through, no step back: the slot, its messages, the twins, the first name,
    // the second, the names question, the settings, the save, the fade, the end.
    EXPECT_EQ(seen, "0 3 4 5 6 7 9 10 12 13 15 17 18 19 20 21 25 26 27 28 -1 ");
    // Both twins are shown: the showcase has its work textures, and the waits for the
    // models end because both are ready, not by the waits' limit.
    EXPECT_GE(g_player.firstWorkTexture, 0);
    EXPECT_TRUE(g_player.modelsReadyAfterWait[0]) << "state 6 ended without both models";
    EXPECT_TRUE(g_player.modelsReadyAfterWait[1]) << "state 14 ended without both models";
    EXPECT_EQ(Log().find("did not load"), std::string::npos);
    EXPECT_EQ(choice, 0) << "the first twin";
    // The generated default names (main rows 0 and 11) with the first cell's "A" typed.
    EXPECT_EQ(nameA, "ArenA");
    EXPECT_EQ(nameB, "LysaA");
    EXPECT_EQ(scenario2, 1);
}

// The camp field over the generated data, through the program's own start-up and the
// real battle HUD: a scene without combat makes the camp main screen with its HUD, the
// leader stands before the weapon keeper, decide (Return, by the headless input
// script) opens the counter, the visit ends and the field comes back; the HUD's term
// frees the camp.
CArmy& PlaceCampUnit(CBattle& battle, std::uint32_t slot, std::uint16_t family, float x, float z) {
    CArmy& army = battle.GetArmy(slot);
    army.SetKey(CUnitKey::Make(family, CUnitKey::kFamilyMember, 0));
    army.SetFlags(1);
    army.SetSide(0);
    army.SetPosition(Vector4{x, 0.0f, z, 1.0f});
    army.SetDirection(0.0f);
    return army;
}

// The program's battle environment on camp stage 52 of scenario 0, a scene without
// combat, with the HUD's flag raised; null without one.
CBattleEnv* EnterCampStage() {
    CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr) return nullptr;
    S_BATTLE_SCENARIO_SETUP setup = env->GetSetup();
    setup.scenarioId = 0;
    setup.stageId = 52;
    setup.sceneType = 0;
    env->SetScenarioSetupUnchecked(setup);
    env->SetFlags(1ull << 29);
    return env;
}

void CampFrame() {
    UpdateInput();
    CBattle2D::Update();
    CBattle2D::DrawScreen();
}

// The camp's battle world over the program's start-up: a battle whose unit 0 is the
// leader at (x, z) and the players (unless start-up made them); `InitHud` makes the
// HUD, whose init in a scene without combat makes the camp main screen. `Destroy`,
// after the HUD's term, frees the HUD, the players made here and the battle, then runs
// the program's teardown.
class CampHudWorld {
public:
    CampHudWorld(float x, float z) : battle(std::make_unique<CBattle>()) {
        CBattle::SetInstance(battle.get());
        ownPlayers = !CPlayerManager::Exists();
        if (ownPlayers) CPlayerManager::Create();
        CPlayerManager::GetInstance()->GetPlayer(0)->SetUnitSlot(0);
        PlaceCampUnit(*battle, 0, 0, x, z);
    }
    static bool InitHud() {
        CBattle2D::Create();
        return CBattle2D::Init();
    }
    void Destroy() {
        CBattle2D::Destroy();
        if (ownPlayers) CPlayerManager::Destroy();
        CBattle::SetInstance(nullptr);
        battle.reset();
        CMain::Instance()->Term();
    }

    std::unique_ptr<CBattle> battle;
    bool ownPlayers = false;
};

TEST_F(GeneratedStory, TheHudOfASceneWithoutCombatRunsTheCampField) {
    HeadlessNullGpuWindow window("CAMP_RUN");
    ASSERT_TRUE(window.made);
    ASSERT_TRUE(CMain::Instance()->Init());
    CBattleEnv* env = EnterCampStage();
    ASSERT_NE(env, nullptr);
    CampHudWorld world(13000.0f, 11300.0f);
    CBattle& battle = *world.battle;
    // The bar keeper, ahead.
    constexpr std::int32_t kBar = 5;
    const auto barKeeper = static_cast<std::uint16_t>(CUICampMain::kKeeperCharacters[kBar]);
    PlaceCampUnit(battle, 100, barKeeper, 13000.0f, 11500.0f);
    battle.SetFamilyUnitSlot(barKeeper, 100);
    // A story marker the save holds for character 5.
    GetCurrentGameData()->words6204[0] |= 1u << 5;

    ASSERT_TRUE(CampHudWorld::InitHud()) << Log();
    CUICampMain* camp = GetCampMainScreen();
    ASSERT_NE(camp, nullptr) << "the HUD's init makes the camp in a scene without combat";
    EXPECT_EQ(GetCampScreenParts().GetMarkers().GetNoticeKind(5), 1) << "the town's story marker is a story notice";
    camp->InitPartySlots();
    CBattle2D::GetInstance()->startDelay = 0;
    CampFrame();
    EXPECT_EQ(camp->GetMode(), 0);
    EXPECT_EQ(camp->GetTalkUnit(), 100u);
    EXPECT_EQ(GetCampMain()->mode, 0u);

    // The headless input script presses Return for two frames from the next one.
    const int next = plat::HeadlessInputFrame() + 1;
    plat::HeadlessInputKey(next, kKeyReturn, true);
    plat::HeadlessInputKey(next + 2, kKeyReturn, false);
    CampFrame();
    CampFrame();
    EXPECT_EQ(camp->GetMode(), 1) << "decide at the bar keeper opens the counter";
    EXPECT_EQ(camp->GetShop().GetCurrentModuleIndex(), kBar);
    // The bar's messages confirmed as they come and its choice cancelled.
    auto* bar = static_cast<CUIShopModuleBar*>(camp->GetShop().GetModule(kBar));
    int frames = 0;
    while (camp->GetMode() == 1 && frames < 200) {
        camp->GetMessageWindow().textBox.pageDone = 1;
        camp->GetMessageWindow().textBox.advanced = 1;
        if (bar->state == 5 && !bar->choiceWindow.resultReady) {
            bar->choiceWindow.result = -1;
            bar->choiceWindow.resultReady = true;
        }
        CampFrame();
        ++frames;
    }
    EXPECT_EQ(camp->GetMode(), 0) << "the counter's visit ends and the field comes back";

    CBattle2D::Term();
    EXPECT_EQ(GetCampMainScreen(), nullptr);
    EXPECT_EQ(GetCampMain(), nullptr);
    world.Destroy();
}

// The medal exchange reached the same way: the leader before the medal clerk with the
// exchange open (game flag 6) and medals in hand; its list is built in the exchange
// mode, cancelling it says goodbye and the field comes back.
TEST_F(GeneratedStory, TheCampFieldVisitsTheMedalExchange) {
    HeadlessNullGpuWindow window("CAMP_MEDAL");
    ASSERT_TRUE(window.made);
    ASSERT_TRUE(CMain::Instance()->Init());
    CBattleEnv* env = EnterCampStage();
    ASSERT_NE(env, nullptr);
    CampHudWorld world(13000.0f, 11300.0f);
    CBattle& battle = *world.battle;
    constexpr std::int32_t kMedal = CUICampShop::kMedal;
    const auto clerk = static_cast<std::uint16_t>(CUICampMain::kKeeperCharacters[kMedal]);
    PlaceCampUnit(battle, 100, clerk, 13000.0f, 11500.0f);
    battle.SetFamilyUnitSlot(clerk, 100);
    CGameSaveData* game = GetCurrentGameData();
    ASSERT_NE(game, nullptr);
    game->flagWords3388[0] |= 1u << CUIShopModuleMedal::kCounterOpenFlag;
    game->medals = 12;

    ASSERT_TRUE(CampHudWorld::InitHud()) << Log();
    CUICampMain* camp = GetCampMainScreen();
    ASSERT_NE(camp, nullptr);
    camp->InitPartySlots();
    CBattle2D::GetInstance()->startDelay = 0;
    CampFrame();
    ASSERT_EQ(camp->GetTalkUnit(), 100u);
    const int next = plat::HeadlessInputFrame() + 1;
    plat::HeadlessInputKey(next, kKeyReturn, true);
    plat::HeadlessInputKey(next + 2, kKeyReturn, false);
    CampFrame();
    CampFrame();
    ASSERT_EQ(camp->GetMode(), 1) << "decide at the medal clerk opens the counter";
    EXPECT_EQ(camp->GetShop().GetCurrentModuleIndex(), kMedal);
    auto* medal = static_cast<CUIShopModuleMedal*>(camp->GetShop().GetModule(kMedal));
    CMenuShopWeapon& goods = camp->GetShop().goodsList;
    bool listed = false;
    int frames = 0;
    std::vector<std::int32_t> trail;
    // From the counter's start step to the field's return the camp takes nothing from
    // the system heap.
    heapwatch::Watch heap;
    heap.Start();
    while (camp->GetMode() == 1 && frames < 300) {
        if (trail.empty() || trail.back() != medal->state) trail.push_back(medal->state);
        camp->GetMessageWindow().textBox.pageDone = 1;
        camp->GetMessageWindow().textBox.advanced = 1;
        if (medal->state == CUIShopModuleMedal::kBrowseState && medal->nextState == CUIShopModuleMedal::kBrowseState) {
            // This frame runs without a running screen, so the list is filled, not registered.
            listed = goods.mode == CMenuShopWeapon::kExchange;
            EXPECT_EQ(medal->counter.shown, 12);
            goods.onCancelCallback(goods.onCancelContext, -1);
        }
        CampFrame();
        ++frames;
    }
    EXPECT_TRUE(listed) << "the exchange list was built with the counter";
    // The first visit's explanations, the welcome and the count, the list, goodbye.
    EXPECT_EQ(trail, (std::vector<std::int32_t>{2, 4, 5, 6, 7, 0, 8, 10, 11, 1, 3, -1}));
    EXPECT_EQ(camp->GetMode(), 0) << "the visit ends and the field comes back";
    EXPECT_EQ(game->medals, 12u) << "nothing exchanged";
    EXPECT_EQ(heap.Stop(), 0u) << "allocations while the medal counter ran";

    CBattle2D::Term();
    world.Destroy();
}

// The HUD stepped inside a running screen, as the battle scene's frame steps it: the
// windows the camp and the world map open (the battle list, the start question) are
// registered with it, stepped and given the pad.
class CampScreenFrame final : public CFrame {
public:
    void Update() override { CBattle2D::Update(); }
    void PostUpdate() override {}
    bool IsFinished() override { return false; }
    void Draw() override {}
};

// The camp inside that screen on the fake clock, as the frame loop runs it: each step a
// sixtieth of a second (the map's messages type out by it), the loading thread's
// requests pumped, then the screen; a key pressed for two frames by the headless input
// script, then `steps` steps. `Stop` gives the clock and the running screen back.
class CampScreenRun {
public:
    explicit CampScreenRun(bool waitForReads) : m_waitForReads(waitForReads) {
        CMain::Instance()->SetCurrentFrame(&m_frame);
        plat::InstallFakeClock(&m_clock);
        CMain::Instance()->ResetDeltaClock();
    }
    ~CampScreenRun() { Stop(); }
    void Step() {
        plat::AdvanceFakeCounter(&m_clock, m_clock.frequency / 60);
        CMain::Instance()->UpdateDeltaTime();
        // A read takes what it takes on a loaded machine: a step may wait for it.
        if (m_waitForReads) CBackReadScheduler::WaitFinished(true);
        CBackReadScheduler::Update();
        UpdateInput();
        m_frame.PreUpdate();
        CBattle2D::DrawScreen();
    }
    void Press(std::uint8_t key, int steps) {
        const int next = plat::HeadlessInputFrame() + 1;
        plat::HeadlessInputKey(next, key, true);
        plat::HeadlessInputKey(next + 2, key, false);
        for (int i = 0; i < steps; ++i) Step();
    }
    void Stop() {
        if (m_stopped) return;
        m_stopped = true;
        plat::InstallFakeClock(nullptr);
        CMain::Instance()->SetCurrentFrame(nullptr);
    }

private:
    CampScreenFrame m_frame;
    plat::FakeClock m_clock;
    bool m_waitForReads;
    bool m_stopped = false;
};

// Camp field -> world map -> chosen battle -> play log, over the generated data, the
// real HUD, the program's world-map scene and the loading thread: the leader faces the
// signpost, Return (by the headless input script) opens the map, whose picture loads
// on the scheduler; Return moves the cursor to the one location offering a battle,
// chooses it, chooses its battle in the list, and Up and Return answer the start
// question's yes. The camp leaves for that battle and the play log names it.
TEST_F(GeneratedStory, TheCampFieldGoesThroughTheWorldMapToTheChosenBattle) {
    HeadlessNullGpuWindow window("CAMP_MAP_RUN");
    ASSERT_TRUE(window.made);
    ASSERT_TRUE(CMain::Instance()->Init());
    CBattleEnv* env = EnterCampStage();
    ASSERT_NE(env, nullptr);
    CGameSaveData* data = GetCurrentGameData();
    ASSERT_NE(data, nullptr);
    // The first generated battle with a location of its own on the map is offered.
    const CAllBtlSnFixData* battles = CAllBtlSnFixData::GetInstance();
    ASSERT_NE(battles, nullptr);
    std::int32_t offered = -1, location = -1;
    for (auto it = battles->Begin(); !(it == battles->End()) && offered < 0; ++it) {
        if (it->id <= 0 || it->id >= 500 || it->groupFlag != 0 || it->type == 4 || it->type == 7) continue;
        if (!worldmap::HasIconPoint(it->dungeonId)) continue;
        offered = it->id;
        location = it->dungeonId;
    }
    ASSERT_GE(offered, 0) << "the generated table has a battle on the map";
    for (auto it = battles->Begin(); !(it == battles->End()); ++it)
        if (it->id >= 0 && it->id < 500) data->SetScenarioState(it->id, 0);
    data->SetScenarioState(offered, 1);
    worldmap::SetOpened(*data, location);
    CampHudWorld world(14000.0f, 10600.0f); // the signpost ahead

    ASSERT_TRUE(CampHudWorld::InitHud()) << Log();
    CUICampMain* camp = GetCampMainScreen();
    ASSERT_NE(camp, nullptr);
    camp->InitPartySlots();
    CBattle2D::GetInstance()->startDelay = 0;
    CUIWorldMapShow* map = CUIWorldMapShow::GetInstance();
    ASSERT_NE(map, nullptr);
    // The marker's scale and list heading from the generated parameters.
    EXPECT_EQ(GetGameWorldMapScene().GetCommonParameter(217), 100);
    EXPECT_EQ(GetGameWorldMapScene().GetCommonParameter(219), 200);
    auto run = std::make_unique<CampScreenRun>(false);
    auto step = [&] { run->Step(); };
    auto press = [&](std::uint8_t key) { run->Press(key, 4); };
    step();
    ASSERT_EQ(camp->GetMode(), CUICampMain::kField);
    ASSERT_TRUE(camp->IsSignpostAhead());
    press(kKeyReturn);

    std::vector<std::uint32_t> states;
    bool asked = false;
    std::uint32_t questionGlyphs = 0;
    for (int frames = 0; frames < 30000 && camp->GetMode() != CUICampMain::kDeparting; ++frames) {
        const std::uint32_t state = map->GetState();
        if (states.empty() || states.back() != state) states.push_back(state);

        if (camp->GetMode() == CUICampMain::kMapOpen && (state == 9 || state == 12) && frames % 10 == 0) {
            press(kKeyReturn);
        } else if (state == 15 && camp->GetYesNoWindow().notifyCallback != nullptr && frames % 10 == 0) {
            questionGlyphs = camp->GetMessageWindow().textBox.glyphCount[0];
            // Once open, up onto yes, then decide.
            CUITalkYesNoWnd& question = camp->GetYesNoWindow();
            if (question.IsBusy()) {
                step();
            } else if (!asked) {
                asked = true;
                press(200);
            } else {
                press(kKeyReturn);
            }
        } else {
            // The fake clock does not wait: while the map's picture is read on "BackRead"
            // the reading thread is given time, or a busy machine runs out the frames.
            if (state == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            step();
        }
    }
    std::string seen;
    for (std::uint32_t s : states) seen += std::to_string(static_cast<std::int32_t>(s)) + " ";
    EXPECT_TRUE(asked) << "the start question was asked; states " << seen;
    EXPECT_EQ(questionGlyphs, 18u) << "the camp's message window asks \"Start this battle?\"";
    EXPECT_EQ(camp->GetMode(), CUICampMain::kDeparting) << "states " << seen;
    EXPECT_EQ(map->GetResultBattle(), offered);
    EXPECT_EQ(CUIPlayLog::Get()->nextBattleId, offered) << "the play log names the chosen battle";
    EXPECT_NE(env->GetPendingSetMask() & (1ull << 10), 0u) << "the scene is asked to leave";
    ASSERT_NE(map->GetBattleList().state, CPartWindow::kNotSetUp) << "the visit set the battle list up";

    run->Stop();
    ASSERT_NE(map->GetState(), CUIWorldMapShow::kStopped) << "the departure leaves the map at its end";
    CBattle2D::Term();
    EXPECT_EQ(map->GetBattleList().state, CPartWindow::kNotSetUp)
        << "the HUD's term ends the map: its list's rows came from the camp's pools, which go with the camp";
    // The next stay in the camp: the HUD's init sets the map up again, stopped and with
    // no battle chosen, so the signpost opens it once more rather than leaving at once
    // for the last stay's battle.
    ASSERT_TRUE(CBattle2D::Init()) << Log();
    EXPECT_EQ(map->GetState(), CUIWorldMapShow::kStopped);
    EXPECT_EQ(map->GetResultBattle(), CUIWorldMapShow::kNone);
    map->Start();
    EXPECT_EQ(map->GetNextState(), 0u) << "the second visit starts the map";
    CBattle2D::Term();
    run.reset();
    world.Destroy();
}

// Back in the camp after a battle, over the generated data and the program's start-up:
// the HUD's init makes the camp, whose first mode is the battle result; the result
// sheet loads from the archive on the reading thread, Return (by the headless input
// script) turns the four pages, and the camp comes back to its field with the world
// progress cleared.
TEST_F(GeneratedStory, TheCampAfterABattlePagesItsResultAndReturnsToTheField) {
    HeadlessNullGpuWindow window("CAMP_RESULT_RUN");
    ASSERT_TRUE(window.made);
    ASSERT_TRUE(CMain::Instance()->Init());
    CBattleEnv* env = EnterCampStage();
    ASSERT_NE(env, nullptr);
    // The camp after generated scenario 2, a main scenario (scenario 0 is a side one).
    S_BATTLE_SCENARIO_SETUP setup = env->GetSetup();
    setup.scenarioId = 2;
    env->SetScenarioSetupUnchecked(setup);
    CGameSaveData* data = GetCurrentGameData();
    ASSERT_NE(data, nullptr);
    CPartyFormation* party = GetCurrentPartyFormation();
    ASSERT_NE(party, nullptr);
    party->ClearMembers();
    ASSERT_TRUE(party->AddMember(0));
    CWorldProgress& progress = data->worldProgress;
    progress.Reset();
    progress.scenarioId = 1;
    progress.snapshots[0].experience[0] = 0;
    progress.snapshots[1].experience[0] = 120;
    progress.snapshots[1].gold = 40;
    ASSERT_TRUE(progress.AddObtainedItem(CBagItem::Make(3, 1, 2)));
    CUIPlayLog::Get()->campEntryMode = 0;
    CampHudWorld world(13000.0f, 11300.0f);

    ASSERT_TRUE(CampHudWorld::InitHud()) << Log();
    CUICampMain* camp = GetCampMainScreen();
    ASSERT_NE(camp, nullptr);
    EXPECT_EQ(camp->GetRequestedMode(), CUICampMain::kBattleResult);
    auto run = std::make_unique<CampScreenRun>(true);
    auto step = [&] { run->Step(); };
    CUIBattleResultCtrl* result = CUIBattleResultCtrl::Get();
    ASSERT_NE(result, nullptr);
    auto runUntilState = [&](std::int32_t state) {
        for (int i = 0; i < 600 && !(result->state == state && result->requestedState == state); ++i) step();
        return result->state;
    };
    ASSERT_EQ(runUntilState(CUIBattleResultCtrl::kExpPage), CUIBattleResultCtrl::kExpPage) << Log();
    EXPECT_NE(ResultSheet, nullptr) << "the result sheet came from the archive";
    EXPECT_EQ(result->menu.list.count, 1u);
    std::vector<std::int32_t> pages;
    for (int press = 0; press < 4; ++press) {
        pages.push_back(static_cast<std::int32_t>(result->menu.m_page));
        run->Press(kKeyReturn, 40);
    }
    EXPECT_EQ(pages, (std::vector<std::int32_t>{0, 1, 2, 3}));
    for (int i = 0; i < 600 && camp->GetMode() != CUICampMain::kField; ++i) step();
    EXPECT_EQ(camp->GetMode(), CUICampMain::kField);
    EXPECT_EQ(result->result, CUIBattleResultCtrl::kNormalEnd);
    EXPECT_FALSE(progress.HasScenario());

    run->Stop();
    CBattle2D::Term();
    EXPECT_EQ(ResultSheet, nullptr) << "the camp's term released the sheet";
    run.reset();
    world.Destroy();
    EXPECT_EQ(CUIBattleResultCtrl::Get(), nullptr) << "the teardown freed the controller";
}

} // namespace

namespace {

// The side scenario's battle of a new game, then the end.
CGameflow* SideScenarioThenQuit(std::int32_t number) {
    if (number != kFlowStartup) {
        CMain::Instance()->SetQuitFlag(1);
        return nullptr;
    }
    if (CUIPlayLog* log = CUIPlayLog::Create()) log->nextBattleId = 1;
    return CreateGameflow(kFlowStoryMode);
}

// Once the end controller's choice has stood for 30 draws, the case's presses are
// queued a few steps ahead of the headless input's count, from the system tick.
void (*g_onChoice)(int frame) = nullptr;
bool g_choiceSeen = false;
bool g_choiceStuck = false;
int g_choiceTicks = 0;
void ChoiceWatchingTick() {
    SystemTick(fzgl::CSoundDevice::Get(0), nullptr);
    CUIBattleEndCtrl* ctrl = CUIBattleEndCtrl::Get();
    if (ctrl == nullptr || !ctrl->ChoiceWindow().IsRegistered()) return;
    ++g_choiceTicks;
    // A choice the presses did not reach ends the run as a closed window would.
    if (g_choiceSeen && g_choiceTicks == 600) {
        g_choiceStuck = true;
        CMain::Instance()->SetQuitFlag(1);
    }
    if (g_choiceSeen || g_choiceTicks < 30) return;
    g_choiceSeen = true;
    if (g_onChoice) g_onChoice(plat::HeadlessInputFrame());
}
const FrameRenderHooks kChoiceWatchingRender{ChoiceWatchingTick, BeginSceneRender, EndSceneRender};

} // namespace

// The side battle is the program's; the scenario the story goes on to is only noted,
// and the run ends there.
std::vector<std::int32_t> g_choiceBattles;
std::int32_t SideBattleThenStop(std::int32_t scenario, bool& won) {
    g_choiceBattles.push_back(scenario);
    if (g_choiceBattles.size() == 1) return RunStoryBattleScene(scenario, won, kStoryBattleFightLimit);
    won = false;
    CMain::Instance()->SetQuitFlag(1);
    return 4;
}
SFlowFrameRunners g_choiceRunners;

// The player's pad (the menus' pad 0), connected as the run starts; A decides by default.
constexpr std::int64_t kChoicePad = 4173;
void PadPress(int frame, std::uint16_t buttons) {
    plat::PadState state{};
    state.buttons = buttons;
    plat::HeadlessInputPad(frame, kChoicePad, state);
    plat::HeadlessInputPad(frame + 2, kChoicePad, plat::PadState{});
}

// A new game's side scenario: its won battle is recorded cleared, and ends with main
// scenario 2 and side scenario 3 still open; the end controller's choice opens in the
// battle frame and takes the player's keyboard or pad, and the story goes on to the
// scenario picked (row 0 side, row 1 main). A player who closes the window at the
// choice leaves the battle with no pick.
TEST_F(GeneratedStoryOnPad, TheBattleEndsChoiceTakesTheKeyboardAndThePadAndTheStoryGoesOnToThePick) {
    const struct {
        const char* name;
        void (*press)(int frame);
        int next;
    } cases[] = {
        {"keyboard Down, Return: main",
         [](int f) {
             plat::HeadlessInputKey(f + 2, kKeyArrowDown, true);
             plat::HeadlessInputKey(f + 4, kKeyArrowDown, false);
             plat::HeadlessInputKey(f + 8, kKeyReturn, true);
             plat::HeadlessInputKey(f + 10, kKeyReturn, false);
         },
         2},
        {"pad decide on row 0: side", [](int f) { PadPress(f + 2, plat::kPadA); }, 3},
        {"pad Down, decide: main",
         [](int f) {
             PadPress(f + 2, plat::kPadDown);
             PadPress(f + 8, plat::kPadA);
         },
         2},
        // The window closed while the choice waits: the battle ends with no pick.
        {"quit at the choice", [](int) { CMain::Instance()->SetQuitFlag(1); }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(CMain::Instance()->Init());
        // The new game starts line 2, which opens side scenarios 1 and 3.
        CSaveDataManager::GetInstance()->CreateNewGameData(false, false);
        g_choiceSeen = false;
        g_choiceStuck = false;
        g_choiceTicks = 0;
        g_onChoice = c.press;
        g_choiceBattles.clear();
        g_choiceRunners = DefaultFlowFrameRunners();
        g_choiceRunners.runBattleScene = SideBattleThenStop;
        g_choiceRunners.runCampScene = nullptr;
        std::fseek(log_, 0, SEEK_END);
        const long from = std::ftell(log_);
        SetFlowFrameRunners(&g_choiceRunners);
        plat::HeadlessInputPadConnect(plat::HeadlessInputFrame() + 1, kChoicePad, true);
        SetFrameRenderHooks(&kChoiceWatchingRender);
        // The side battle is won on the play-through fight's keys.
        ASSERT_TRUE(StartTheBattleFight());
        SetGameflowFactory(SideScenarioThenQuit);
        CMain::Instance()->RunFlows();
        plat::StopInputScript();
        SetGameflowFactory(nullptr);
        SetFrameRenderHooks(nullptr);
        SetFlowFrameRunners(nullptr);
        CMain::Instance()->Term();
        CMain::Instance()->SetQuitFlag(0);
        EXPECT_TRUE(g_choiceSeen);
        EXPECT_FALSE(g_choiceStuck) << "the choice took no press";
        const std::string text = Log().substr(static_cast<std::size_t>(from));
        EXPECT_NE(text.find("Battle End : the player chooses between main scenario 2 and side scenario 3"), std::string::npos)
            << text;
        const std::string finished = "Battle End : scenario 1 (side) finished, next scenario ";
        if (c.next >= 0) EXPECT_NE(text.find(finished + std::to_string(c.next)), std::string::npos) << text;
        else EXPECT_EQ(text.find(finished), std::string::npos) << "the frame ended before a pick: " << text;
        const std::vector<std::int32_t> battles =
            c.next >= 0 ? std::vector<std::int32_t>{1, c.next} : std::vector<std::int32_t>{1};
        EXPECT_EQ(g_choiceBattles, battles) << "the story goes on to the pick";
    }
    g_onChoice = nullptr;
}
