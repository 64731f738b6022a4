// Story mode between two battles, in process on the generated archive: a new game's
// first scenario plays its town event in the gossip frame, then its battle, whose end
// controller hands the story on, and the story rests in the camp. The frame hook plays
// the camp as a player would (result pages, signpost, world map).
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "tests/game/app/GeneratedDataFixture.h"
#include "tests/game/app/StoryThenQuit.h"
#include "game/action/core/ActorCommands.h"
#include "game/app/FlowFrames.h"
#include "game/app/Flows.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/data/SaveDataManager.h"
#include "game/main/Main.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/camp/CampMain.h"
#include "game/ui/camp/WorldMapShow.h"
#include "game/ui/flow/BattleResultCtrl.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "platform/InputHeadless.h"
#include "platform/Message.h"
#include "platform/UserFolders.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "source/system/GameWindow.h"
#include "source/system/LogFile.h"
#include "source/system/PadKeyMap.h"
#include "tests/engine/core/FsFixture.h"
#include "tests/tools/datagen/CapturedLog.h"

#include "source/system/SystemHeap.h"
#include "tests/game/app/HeadlessStepping.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

// What the camp showed, as the headless input's frame hook saw it.
struct CampDriver {
    std::vector<std::int32_t> pages;     // the result pages confirmed, in order
    std::vector<std::int32_t> modes;     // the camp's modes as they changed
    std::vector<std::int32_t> battles;   // the scenarios the story's battle runner was asked for
    int lastPress = -1000;
    bool askedUp = false;
    bool firstWon = false;               // what the first battle's runner answered
};
CampDriver g_drive;

void Press(int frame, std::uint8_t key) {
    plat::HeadlessInputKey(frame + 1, key, true);
    plat::HeadlessInputKey(frame + 3, key, false);
    g_drive.lastPress = frame;
}

// The player, by what the screens show: Return on each result page, the leader before
// the signpost and Return, Return on the map's location and its battle, then Up and
// Return for yes to the start question.
void DriveTheCamp(int frame) {
    CUICampMain* camp = GetCampMainScreen();
    if (camp == nullptr) return;
    const std::int32_t mode = static_cast<std::int32_t>(camp->GetMode());
    if (g_drive.modes.empty() || g_drive.modes.back() != mode) g_drive.modes.push_back(mode);
    if (frame - g_drive.lastPress < 20) return;
    if (mode == CUICampMain::kBattleResult) {
        const CUIBattleResultCtrl* result = CUIBattleResultCtrl::Get();
        if (result == nullptr || result->state != result->requestedState) return;
        if (result->state < CUIBattleResultCtrl::kExpPage || result->state > CUIBattleResultCtrl::kGoodsPage) return;
        g_drive.pages.push_back(static_cast<std::int32_t>(result->menu.m_page));
        Press(frame, kKeyReturn);
        return;
    }
    if (mode == CUICampMain::kField) {
        if (camp->IsSignpostAhead()) {
            Press(frame, kKeyReturn);
        } else if (CArmy* leader = GetPlayer0Army()) {
            // The leader walks up to the signpost facing it.
            const Vector4 spot{14000.0f, 3050.0f, 10600.0f, 1.0f};
            if (leader->GetActorId() >= 0) PlaceActor(leader->GetActorId(), spot, 0.0f);
            leader->SetPosition(spot);
            leader->SetDirection(0.0f);
        }
        return;
    }
    const CUIWorldMapShow* map = CUIWorldMapShow::GetInstance();
    if (mode != CUICampMain::kMapOpen || map == nullptr) return;
    const std::uint32_t state = map->GetState();
    if (state == 9 || state == 12) {
        Press(frame, kKeyReturn);
    } else if (state == 15 && camp->GetYesNoWindow().notifyCallback != nullptr && !camp->GetYesNoWindow().IsBusy()) {
        Press(frame, g_drive.askedUp ? kKeyReturn : kKeyArrowUp);
        g_drive.askedUp = true;
    }
}

// The first battle is the program's; the story's next one only shows it was reached
// and ends the run.
std::int32_t BattleThenStop(std::int32_t scenario, bool& won) {
    g_drive.battles.push_back(scenario);
    if (g_drive.battles.size() == 1) {
        const std::int32_t state = RunStoryBattleScene(scenario, won, kStoryBattleFightLimit);
        g_drive.firstWon = won;
        return state;
    }
    won = false;
    CMain::Instance()->SetQuitFlag(1);
    return 4;
}

// The camp's world plays long enough for the visit (its departure ends it
// after about 130 steps).
std::int32_t LongCamp(std::int32_t scenario) { return RunStoryCamp(scenario, 1200); }

SFlowFrameRunners g_runners;

CGameflow* StoryOfTheCurrentGame(std::int32_t number) {
    if (number != kFlowStartup) {
        CMain::Instance()->SetQuitFlag(1);
        return nullptr;
    }
    if (CUIPlayLog* log = CUIPlayLog::Create()) log->nextBattleId = -1;
    return CreateGameflow(kFlowStoryMode);
}

class GeneratedStoryCamp : public GeneratedDataFixture {
protected:
    void SetUp() override {
        GeneratedDataFixture::SetUp();
        if (HasFatalFailure()) return;
        const char* gpu = std::getenv("OVT_GPU");
        hadGpu_ = gpu != nullptr;
        savedGpu_ = gpu ? gpu : "";
        setenv("OVT_GPU", "null", 1);
        plat::UseHeadlessWindows();
        plat::HeadlessReset();
        plat::ResetInputForTest();
        ASSERT_TRUE(plat::RegisterWindowClass("STORY_CAMP", plat::DefaultWindowProc));
        GameWindow() = GameWindowState{};
        GameWindow().window = plat::CreateWindow("STORY_CAMP", u"Run", plat::kStyleVisible, 0);
        GameWindow().active = true;
        ASSERT_NE(GameWindow().window, nullptr);
    }
    void TearDown() override {
        SetFlowFrameRunners(nullptr);
        SetGameflowFactory(nullptr);
        plat::SetHeadlessInputFrameHook(nullptr);
        GameWindow() = GameWindowState{};
        plat::HeadlessReset();
        plat::ResetInputForTest();
        if (hadGpu_) setenv("OVT_GPU", savedGpu_.c_str(), 1);
        else unsetenv("OVT_GPU");
        GeneratedDataFixture::TearDown();
    }
    bool hadGpu_ = false;
    std::string savedGpu_;
    // One threaded step in four drawn: nothing here looks at the pictures.
    HeadlessStepping stepping_{4};
};

// A new game's story through its first scenario and the camp, on to the next: the
// town event, the battle, the end controller (a main scenario: no choice, the next
// scenario left to the story), the camp opening on the battle's result with its four
// pages turned by Return, the signpost's world map with its one offered battle chosen
// and confirmed (the second main scenario, which the first one's win opened), and the
// story going on to that scenario (its town event, then its battle, where the run stops).
TEST_F(GeneratedStoryCamp, ANewGamesStoryGoesFromItsFirstBattleThroughTheCampToTheNextScenario) {
    g_drive = CampDriver{};
    ASSERT_TRUE(CMain::Instance()->Init());
    CSaveDataManager::GetInstance()->CreateNewGameData(false, false);
    g_runners = DefaultFlowFrameRunners();
    g_runners.runBattleScene = BattleThenStop;
    g_runners.runCampScene = LongCamp;
    SetFlowFrameRunners(&g_runners);
    plat::SetHeadlessInputFrameHook(DriveTheCamp);
    // The battle is fought to its win on the keys, as the play-through fights it, from
    // the random value its field is won from with the gauge's pages holding it.
    ASSERT_TRUE(StartTheBattleFight(2));
    SetGameflowFactory(StoryOfTheCurrentGame);
    CMain::Instance()->RunFlows();
    SetGameflowFactory(nullptr);
    plat::StopInputScript();
    plat::SetHeadlessInputFrameHook(nullptr);
    SetFlowFrameRunners(nullptr);
    // The most the system heap held at once over the run, start-up included.
    const std::uint64_t peak = SystemHeap::GetPeakUsed();
    CMain::Instance()->Term();
    std::printf("[  memory  ] system heap peak from start-up through the battle, the camp and the next scenario: %.1f MB\n",
                static_cast<double>(peak) / (1024.0 * 1024.0));
    RecordProperty("system_heap_peak_bytes", std::to_string(peak));

    const std::string text = Log();
    std::string modes;
    for (std::int32_t m : g_drive.modes) modes += std::to_string(m) + " ";
    const std::size_t gossip = text.find("Gossip Frame : ended with result 1");
    const std::size_t end = text.find("Battle End : scenario 2 (main) finished, next scenario -1");
    const std::size_t camp = text.find("Story Mode : the camp after scenario 2 ended with result 1, next scenario 4");
    ASSERT_NE(gossip, std::string::npos) << text;
    ASSERT_NE(end, std::string::npos) << text;
    ASSERT_NE(camp, std::string::npos) << "camp modes " << modes << "\n" << text;
    EXPECT_LT(gossip, end);
    EXPECT_LT(end, camp);
    // The battle opens on its talk, whose voice speaks on the talk channel; the rules it
    // held go on after it, the first message among them, which the fight waits for.
    const std::size_t talk = text.find("Voice : talk voice 0 plays on channel 0");
    ASSERT_NE(talk, std::string::npos) << text;
    const std::size_t message = text.find("Battle Paragraphs : message 1 shown");
    ASSERT_NE(message, std::string::npos) << text;
    EXPECT_LT(talk, message);
    // The enemy leader falls to the player's swings, the fall the scenario counts: the
    // scene director plays its finish through the frozen moment, the battle's only one,
    // and the player stands to the end.
    const std::size_t felled = text.find("Battle Units : 11 felled by 14");
    ASSERT_NE(felled, std::string::npos) << text;
    const std::size_t finish = text.find("Scene Director : finish begun on view 0 for unit ", felled);
    ASSERT_NE(finish, std::string::npos) << text;
    EXPECT_NE(text.find("Scene Director : finish on view 0 through its frozen moment", finish), std::string::npos) << text;
    EXPECT_LT(finish, end);
    EXPECT_NE(text.find("; 1 finishes (1 through the frozen moment, "), std::string::npos) << text;
    EXPECT_EQ(text.find("Battle Units : 14 felled"), std::string::npos) << text;
    // The gate passes its blows to its guard until the guard falls to the party's (the
    // side's unit goes off and fells it here), then takes them itself and breaks, before
    // the enemy leader falls.
    const std::size_t guard = text.find("Battle Units : 16 felled by 1");
    ASSERT_NE(guard, std::string::npos) << text;
    const std::size_t broken = text.find("gimmick 95 (type 55) broken", guard);
    ASSERT_NE(broken, std::string::npos) << "the gate stood after its guard fell\n" << text;
    EXPECT_NE(text.find("(type 55, id 95) state 2 -> 6", broken), std::string::npos) << text;
    EXPECT_LT(broken, felled) << text;
    // The player's attack string names a camera shot on its second swing and the special
    // attack one of its own: the battle's load reads both, and the closing figure counts
    // the scenes played.
    EXPECT_NE(text.find("; camera motions 2 of 2 loaded"), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("; [0-9]+ camera scenes \\([0-9]+ steps under the motion camera\\)")))
        << text;
    // The finishing blow names a light shake and a short blur sweeping up the screen: the
    // director shakes the camera once a blow and blurs the few frames of its sweep.
    std::smatch screen;
    ASSERT_TRUE(std::regex_search(text, screen, std::regex("rumble sounds, ([0-9]+) motion shakes, ([0-9]+) frames of motion blur;")))
        << text;
    EXPECT_GE(std::stoi(screen[1].str()), 1) << text;
    EXPECT_GE(std::stoi(screen[2].str()), 2) << text;
    // The swings and the special cry out (voice kinds 0 and 2): the director asks for
    // voices beside the swings' tones and the footsteps.
    std::smatch sounds;
    ASSERT_TRUE(std::regex_search(text, sounds, std::regex("; ([0-9]+) motion sounds \\(([0-9]+) voices"))) << text;
    EXPECT_GE(std::stoi(sounds[2].str()), 1) << text;
    EXPECT_GT(std::stoi(sounds[1].str()), std::stoi(sounds[2].str())) << text;
    // Those cries are heard: the battle loads the voice banks of its people (the
    // protagonist's 0, the second unit's 1 and the monsters' 100..102, by the
    // scenario's units) and the units' voices play from them.
    std::smatch banks;
    ASSERT_TRUE(std::regex_search(text, banks, std::regex("Battle Sound : ([0-9]+) character voice banks loaded \\(([0-9 ]+)\\), 0 refused")))
        << text;
    EXPECT_NE((" " + banks[2].str() + " ").find(" 0 "), std::string::npos) << banks[0];
    EXPECT_NE((" " + banks[2].str() + " ").find(" 102 "), std::string::npos) << banks[0];
    const std::string afterLoad = text.substr(static_cast<std::size_t>(banks.position(0)));
    std::smatch heard;
    ASSERT_TRUE(std::regex_search(afterLoad, heard, std::regex("Battle Sound : ([0-9]+) unit voices played from the character voice banks")))
        << text;
    EXPECT_GE(std::stoi(heard[1].str()), 1) << heard[0];
    // The leader's swings fill its tension gauge, unlocked at level 1 by the new game's
    // story, and the gauge button releases it full: the leader's unit (army slot 14) alone
    // enters the special state, at level 1. When the state has held its time the leader
    // plays its special attack: the view is relit about the leader's actor (0) under the
    // node's spot light while the motion camera plays its own shot (camera motion 6), its
    // blow leaves, and its end closes the special state.
    const std::size_t release = text.find("Battle Units : 14 (side 0) enters its special state at gauge level 1 (100 points)");
    ASSERT_NE(release, std::string::npos) << "the swings' hits never filled the gauge\n" << text;
    EXPECT_EQ(text.find(" enters its special state"), release + 26) << text;
    EXPECT_LT(message, release);
    const std::size_t special = text.find("Scene Director : scene light begun on view 0 for unit 0, 1 lights in its list");
    ASSERT_NE(special, std::string::npos) << text;
    EXPECT_LT(release, special);
    EXPECT_NE(text.find("Scene Director : camera scene on view 0 for unit 0, camera motion 6 (loaded)", message),
              std::string::npos)
        << text;
    const std::size_t blow = text.find("Action : unit 0's special attack sends its blow at frame ", special);
    ASSERT_NE(blow, std::string::npos) << text;
    const std::size_t ended = text.find("Battle Units : 14 (side 0) ends its special attack");
    ASSERT_NE(ended, std::string::npos) << text;
    EXPECT_EQ(text.find(" ends its special attack"), ended + 26) << text;
    EXPECT_EQ(text.find(" ends its special attack", ended + 27), std::string::npos) << text;
    EXPECT_LT(blow, ended);
    EXPECT_LT(ended, felled);
    // Its wave strikes the enemy leader as a special's hit, the one hit its own node lets
    // through, for more than the least damage a hit deals.
    std::smatch struck;
    ASSERT_TRUE(std::regex_search(text, struck, std::regex("player 0's special attacks landed ([0-9]+) hits for ([0-9]+) damage")))
        << text;
    EXPECT_GE(std::stoi(struck[1].str()), 1) << text;
    EXPECT_GT(std::stoi(struck[2].str()), std::stoi(struck[1].str())) << text;
    // The enemies strike back while the leader is fought down. Against the unit's defence
    // of 12 (a quarter, 3, off half the attacker's attack, then the blow's power, spread
    // by a sixteenth and one, at least 1): the enemy leader's stones (attack 15: 4 at
    // 150 %, 6) deal 5 to 7, its swing (4 at 40 %, 1) 1 or 2; and once the side's unit
    // has gone off to fell the gate's guard, the monster it held (attack 12: 3 at 150 %,
    // 4) throws its stones at the player's unit too, 3 to 5 each. Every blow is one of
    // these, so it takes 1 to 7; and the unit's hit points fall by what the blows took.
    std::smatch taken, vitals, regained;
    ASSERT_TRUE(std::regex_search(
        text, taken, std::regex("Damage Collision : player 0's unit landed [0-9]+ hits and took ([0-9]+) damage from ([0-9]+) hits")))
        << text;
    ASSERT_TRUE(std::regex_search(text, vitals, std::regex("Battle Players : player 0 felled [0-9]+ enemies, hit points ([0-9]+) of ([0-9]+), 0 deaths")))
        << text;
    // What the unit regained on the way (a picked-up drop heals) is given back on top.
    ASSERT_TRUE(std::regex_search(text, regained, std::regex("Battle Players : player 0's unit regained ([0-9]+) hit points")))
        << text;
    const int lost = std::stoi(taken[1].str()), blows = std::stoi(taken[2].str());
    EXPECT_GE(blows, 1) << "no enemy's blow landed on the player's unit\n" << text;
    EXPECT_GE(lost, blows) << text;
    EXPECT_LE(lost, 7 * blows) << text;
    EXPECT_EQ(std::stoi(vitals[1].str()), std::stoi(vitals[2].str()) - lost + std::stoi(regained[1].str())) << text;
    EXPECT_GT(std::stoi(vitals[1].str()), 0) << text;
    // The battle's runner reads the result the frame ended with ("result 0"), not the
    // environment's, which the scene's teardown has reset by then.
    EXPECT_TRUE(g_drive.firstWon);
    EXPECT_EQ(text.find("Battle End : scenario", end + 1), std::string::npos) << "the camp has no battle end";
    // The camp left by its departure: result 5.
    EXPECT_NE(text.find("world steps, result 5", end), std::string::npos) << text;
    EXPECT_NE(text.find("Gossip Frame : ended with result 1", camp), std::string::npos) << "the next scenario's town event";
    // The result, then the field, the map's fade, opening and map, the departure; the
    // camp world makes the screen at the HUD's opening, a frame before its first update
    // enters the result's mode, so the screen shows no mode (-1) first.
    EXPECT_EQ(modes, "-1 12 0 2 3 4 7 ");
    // The map played its own effects where its pictures show them: the beacon, the storm
    // over the unwon fortress and the glints, placed through the camp's view; and the
    // marker's glow, which its model (the common item model the camp's loader reads)
    // carries.
    const std::size_t campEffects = text.rfind("Effects : ids played:", camp);
    ASSERT_NE(campEffects, std::string::npos) << text;
    ASSERT_GT(campEffects, end) << "the camp's own line";
    const std::string campIds = text.substr(campEffects, text.find('\n', campEffects) - campEffects) + " ";
    for (const char* id : {" 2580 ", " 2585 ", " 2586 ", " 2589 "})
        EXPECT_NE(campIds.find(id), std::string::npos) << id << " not in the camp's " << campIds;
    EXPECT_EQ(g_drive.pages, (std::vector<std::int32_t>{0, 1, 2, 3}));
    // The won scenario 2 is cleared: the map offers scenario 4 in its place.
    EXPECT_EQ(g_drive.battles, (std::vector<std::int32_t>{2, 4}));
    // The camp's HUD gave back every sheet it loaded.
    EXPECT_EQ(FaceIconSheet, nullptr);
    EXPECT_EQ(MonsterIconSheet, nullptr);
    EXPECT_EQ(MenuPartsSheet, nullptr);
    EXPECT_EQ(LetterSheet, nullptr);
    EXPECT_EQ(PortraitSheet, nullptr);
    EXPECT_EQ(HudGaugeSheet, nullptr);
}

} // namespace
