// The story battle as the program runs it on the generated data: nobody's waiting wins
// it, and a player who has read its opening help pauses it, walks the pause menu's
// entries by keyboard or pad, and plays on to the runner's cap.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "StoryThenQuit.h"
#include "tests/game/app/HeadlessStepping.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/app/BattleMainFrame.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"
#include "game/main/ExhibitionManager.h"
#include "game/app/FlowFrames.h"
#include "game/app/Flows.h"
#include "game/main/Main.h"
#include "game/ui/hud/StageMapRecords.h"
#include "game/ui/UIPlayLog.h"
#include "platform/InputHeadless.h"
#include "platform/Message.h"
#include "platform/UserFolders.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "source/system/GameWindow.h"
#include "source/system/PadKeyMap.h"
#include "source/system/LogFile.h"
#include "source/system/Random.h"
#include "tests/engine/core/FsFixture.h"
#include "tests/tools/datagen/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

namespace {

CGameflow* StoryBattleThenQuit(std::int32_t number) {
    if (number != kFlowStartup) {
        CMain::Instance()->SetQuitFlag(1);
        return nullptr;
    }
    if (CUIPlayLog* log = CUIPlayLog::Create()) log->nextBattleId = 2;
    return CreateGameflow(kFlowStoryMode);
}

class GeneratedBattle : public FsFixture {
protected:
    void SetUp() override {
        FsFixture::SetUp();
        log_ = std::tmpfile();
        ASSERT_NE(log_, nullptr);
        AttachLogStream(log_);
        CMain::Instance()->SetQuitFlag(0);
        SetFlowFrameRunners(nullptr);
        plat::SetDocumentsFolderOverride((root_ + "/save").c_str());
        std::string error;
        ASSERT_TRUE(datagentest::CopyGeneratedData(OVT_DATAGEN_SOURCES, root_ + "/play/x", error)) << error;
    }
    void TearDown() override {
        // A run on the recording device reads the stage's map; the tests after expect
        // none read.
        ResetStageMapRecords();
        SetGameflowFactory(nullptr);
        SetFlowFrameRunners(nullptr);
        CMain::Instance()->SetQuitFlag(0);
        plat::SetDocumentsFolderOverride(nullptr);
        ResetLogFileForNewRun();
        std::fclose(log_);
        FsFixture::TearDown();
    }
    std::string Log() { return ReadCapturedLog(log_); }
    std::FILE* log_ = nullptr;
    HeadlessStepping stepping_;
};

// Nobody plays the story battle: the monsters come and fight the party's side, but
// waiting wins nothing (the enemy leader stays out of the allies' reach), so at the
// cap, twenty seconds of world steps, the battle stands undecided.
TEST_F(GeneratedBattle, TheStoryBattleNobodyPlaysIsNotWonByWaiting) {
    SetRandomState(0);
    ASSERT_TRUE(CMain::Instance()->Init());
    SetFlowFrameRunners(&ShortBattleRunners());
    SetGameflowFactory(StoryBattleThenQuit);
    CMain::Instance()->RunFlows();
    SetGameflowFactory(nullptr);
    SetFlowFrameRunners(nullptr);
    CMain::Instance()->Term();
    const std::string text = Log();
    std::smatch frame;
    ASSERT_TRUE(std::regex_search(text, frame, std::regex("Battle Frame : ended in state [0-9]+ \\(end state 1\\) after ([0-9]+) world steps, result ([-0-9]+)")))
        << text;
    EXPECT_EQ(frame[2].str(), "-1") << "a battle nobody played was decided";
    EXPECT_GE(std::stoi(frame[1].str()), static_cast<int>(kStoryBattleTestLimit));
    EXPECT_EQ(text.find("Battle Units : 11 felled"), std::string::npos) << "the enemy leader fell to nobody's blow";
}

// The story battle with a cap that leaves the world time to play on after the pause:
// world steps do not run while the battle is paused.
constexpr std::uint32_t kPauseBattleSteps = kStoryBattleTestLimit;
std::int32_t RunPauseBattle(std::int32_t scenario, bool& won) { return RunStoryBattleScene(scenario, won, kPauseBattleSteps); }
const SFlowFrameRunners& PauseBattleRunners() {
    static const SFlowFrameRunners runners = [] {
        SFlowFrameRunners r = DefaultFlowFrameRunners();
        r.runBattleScene = RunPauseBattle;
        r.runCampScene = nullptr;
        return r;
    }();
    return runners;
}

// The player's hands, a keyboard or a pad: the presses are queued from the input's
// frame hook by what the battle frame's screen shows.
enum { kPause, kDecide, kCancel, kDown, kSkip };
constexpr std::int64_t kPadId = 7;

void KeyPress(int frame, int what) {
    static constexpr std::uint8_t kKeys[] = {kKeyEscape, kKeyReturn, kKeyBackspace, kKeyArrowDown, kKeyBackspace};
    plat::HeadlessInputKey(frame, kKeys[what], true);
    plat::HeadlessInputKey(frame + 2, kKeys[what], false);
}
void PadPress(int frame, int what) {
    static constexpr std::uint16_t kButtons[] = {plat::kPadStart, plat::kPadA, plat::kPadB, plat::kPadDown, plat::kPadB};
    plat::PadState state{};
    state.buttons = kButtons[what];
    plat::HeadlessInputPad(frame, kPadId, state);
    plat::HeadlessInputPad(frame + 2, kPadId, plat::PadState{});
}

// The walk: read the help (show each page whole, then move on), pause, then for each
// of the first six rows (the battle's sub-menus: system, spoils, status, actions,
// collection, battle information) open it, close it and move down; the last two rows
// (retreat, quit) ask a question, answered with the "no" it starts on (a refused
// retreat's notice is moved on the same way); then unpause.
constexpr int kRows = 8;
struct SWalk {
    void (*press)(int, int) = nullptr;
    int next = 0; // the first frame the next press may go
    int row = 0;
    bool paused = false;
    bool opened = false;
    bool resumed = false;
    bool asked = false;
    int questions = 0;
    int helpPresses = 0;
    int decides = 0; // on the current row: a row that never opens is passed after a few
};
SWalk g_walk;

void WalkHook(int frame) {
    SWalk& w = g_walk;
    if (frame < w.next || w.resumed) return;
    const std::uint32_t view = CBattleMainFrame::GetScreenView();
    if ((view & CBattleMainFrame::kViewWorldBegun) == 0) return;
    const auto act = [&](int what, int wait) {
        w.press(frame + 1, what);
        w.next = frame + wait;
    };
    if ((view & CBattleMainFrame::kViewNoticeShown) != 0 && !w.paused) {
        act(w.helpPresses++ % 2 == 0 ? kSkip : kDecide, 4);
        return;
    }
    if (!w.paused) {
        if ((view & CBattleMainFrame::kViewPauseOpen) != 0) {
            w.paused = true;
            w.next = frame + 20;
        } else {
            act(kPause, 10);
        }
        return;
    }
    const bool open = (view & CBattleMainFrame::kViewPauseOpen) != 0;
    const bool sub = (view & CBattleMainFrame::kViewSubMenuOpen) != 0;
    const bool question = (view & CBattleMainFrame::kViewQuestionOpen) != 0;
    if (!open) {
        w.resumed = true;
        return;
    }
    if (question) {
        if (!w.asked) ++w.questions;
        w.asked = w.opened = true;
        act(kDecide, 20);
        return;
    }
    w.asked = false;
    if (sub) {
        w.opened = true;
        act(kCancel, 20);
        return;
    }
    if (w.opened || w.decides == 4) {
        w.opened = false;
        w.decides = 0;
        ++w.row;
        act(kDown, 20);
        return;
    }
    if (w.row < kRows) {
        ++w.decides;
        act(kDecide, 30);
    } else {
        act(kPause, 20);
    }
}

class GeneratedBattlePause : public GeneratedBattle {
protected:
    void RunWalk(void (*press)(int, int)) {
        Run(&PauseBattleRunners(), [press] {
            g_walk = SWalk{};
            g_walk.press = press;
            if (press == PadPress) plat::HeadlessInputPadConnect(1, kPadId, true);
            plat::SetHeadlessInputFrameHook(WalkHook);
        });
    }
    // Story mode over the recording device, as the other in-process runs (a device's
    // sheets would stay loaded for the tests after), with the battle `runners` and the
    // headless input `script` queues.
    template <class Script>
    void Run(const SFlowFrameRunners* runners, const Script& script) {
        const char* gpu = std::getenv("OVT_GPU");
        const std::string savedGpu = gpu != nullptr ? gpu : "";
        setenv("OVT_GPU", "null", 1);
        RunInWindow(runners, script);
        if (gpu != nullptr) setenv("OVT_GPU", savedGpu.c_str(), 1);
        else unsetenv("OVT_GPU");
    }
    template <class Script>
    void RunInWindow(const SFlowFrameRunners* runners, const Script& script) {
        plat::UseHeadlessWindows();
        plat::HeadlessReset();
        plat::ResetInputForTest();
        ASSERT_TRUE(plat::RegisterWindowClass("BATTLE_PAUSE", plat::DefaultWindowProc));
        GameWindow() = GameWindowState{};
        GameWindow().window = plat::CreateWindow("BATTLE_PAUSE", u"Run", plat::kStyleVisible, 0);
        GameWindow().active = true;
        ASSERT_NE(GameWindow().window, nullptr);
        script();
        ASSERT_TRUE(CMain::Instance()->Init());
        if (newGame_) {
            CSaveDataManager::GetInstance()->CreateNewGameData(false, false);
            ASSERT_NE(GetCurrentGameData(), nullptr);
        }
        SetFlowFrameRunners(runners);
        SetGameflowFactory(StoryBattleThenQuit);
        CMain::Instance()->RunFlows();
        SetGameflowFactory(nullptr);
        CMain::Instance()->Term();
        plat::SetHeadlessInputFrameHook(nullptr);
        GameWindow() = GameWindowState{};
        plat::HeadlessReset();
        plat::ResetInputForTest();
    }
    // A new game's party in the battle (the pause's status page lists its members).
    bool newGame_ = false;
    void ExpectTheWalk() {
        const std::string text = Log();
        const std::size_t opened = text.find("Pause Screen : opened (battle)");
        ASSERT_NE(opened, std::string::npos) << text;
        // Each sub-menu row opened and closed again, in the menu's order.
        std::size_t at = opened;
        for (const int entry : {3, 0, 1, 7, 2, 8}) {
            SCOPED_TRACE(entry);
            const std::string open = "Pause Screen : entry " + std::to_string(entry) + " opened";
            const std::string closed = "Pause Screen : entry " + std::to_string(entry) + " closed";
            const std::size_t o = text.find(open, at);
            ASSERT_NE(o, std::string::npos) << text.substr(opened);
            const std::size_t c = text.find(closed, o);
            ASSERT_NE(c, std::string::npos) << text.substr(opened);
            at = c;
        }
        // Both questions came and were answered no: the battle neither retreated nor quit.
        EXPECT_EQ(g_walk.questions, 2);
        const std::size_t resumed = text.find("Pause Screen : closed by cancel", at);
        ASSERT_NE(resumed, std::string::npos) << text.substr(opened);
        // The battle played on, undecided, to the cap (battle steps do not run while
        // paused), and the pause screen left nothing in the frame's window slots.
        std::smatch frame;
        const std::string after = text.substr(resumed);
        ASSERT_TRUE(std::regex_search(after, frame, std::regex("Battle Frame : ended in state [0-9]+ \\(end state 1\\) after ([0-9]+) world steps, result -1")))
            << after;
        EXPECT_GE(std::stoi(frame[1].str()), static_cast<int>(kPauseBattleSteps));
        EXPECT_NE(text.find("Battle Frame : 0 windows left registered", resumed), std::string::npos) << text.substr(resumed);
        EXPECT_NE(text.find("help notice at state -1"), std::string::npos) << text.substr(resumed);
    }
};

// The short battle paused and played on by keys while it steps on its own thread and the
// main thread draws: the pause opens and closes some twenty times beside the step
// thread, the battle still ends within its cap, and the notice panel is left idle, with
// nothing shown or waiting. The battle ends at its 300th world step: the steps after
// only repeat the same presses (minutes under ThreadSanitizer). No battle on the
// generated data shows a help with pictures; the release of a help's pictures beside
// the frames is NoticeHelpTest's.
constexpr std::uint32_t kPausedBattleSteps = 300;
TEST_F(GeneratedBattlePause, TheShortBattlePausedBesideItsStepThreadEndsWithinItsCapWithTheNoticePanelIdle) {
    Run(&BattleRunnersWithin<kPausedBattleSteps>(), [] {
        constexpr std::uint8_t kCycle[3] = {kKeyBackspace, kKeyReturn, kKeyEscape};
        for (int frame = 1; frame < 6000; frame += 4) {
            const std::uint8_t key = kCycle[(frame / 4) % 3];
            plat::HeadlessInputKey(frame, key, true);
            plat::HeadlessInputKey(frame + 2, key, false);
        }
    });
    const std::string text = Log();
    std::smatch ended;
    ASSERT_TRUE(std::regex_search(text, ended, std::regex("Battle Frame : ended in state [0-9]+ \\(end state 1\\) after ([0-9]+) world steps"))) << text;
    EXPECT_LE(std::stoi(ended[1].str()), static_cast<int>(kPausedBattleSteps));
    // Idle (state -1): not finished and still shown (state 3), nor waiting on a page (4).
    EXPECT_NE(text.find("help notice at state -1"), std::string::npos) << text;
}

TEST_F(GeneratedBattlePause, TheKeyboardPausesTheStoryBattleAndWalksThePauseMenu) {
    RunWalk(KeyPress);
    ExpectTheWalk();
}

TEST_F(GeneratedBattlePause, ThePadPausesTheStoryBattleAndWalksThePauseMenu) {
    RunWalk(PadPress);
    ExpectTheWalk();
}

// A pause nobody closes stops the world steps for good: the battle's frame limit counts
// the frames after the fight began, paused ones too, so the run still ends, at twice
// its step cap, without a result.
int g_pausePresses = 0;
void PauseOnceHook(int frame) {
    const std::uint32_t view = CBattleMainFrame::GetScreenView();
    if ((view & CBattleMainFrame::kViewWorldBegun) == 0 || (view & CBattleMainFrame::kViewPauseOpen) != 0) return;
    if (frame % 10 != 0) return;
    // The opening help is read first (the pause waits for it), then Start.
    if ((view & CBattleMainFrame::kViewNoticeShown) != 0) KeyPress(frame + 1, g_pausePresses++ % 2 == 0 ? kSkip : kDecide);
    else KeyPress(frame + 1, kPause);
}

TEST_F(GeneratedBattlePause, TheBattleEndsAtItsFrameLimitUnderAnOpenPauseMenu) {
    Run(&PauseBattleRunners(), [] {
        g_pausePresses = 0;
        plat::SetHeadlessInputFrameHook(PauseOnceHook);
    });
    const std::string text = Log();
    ASSERT_NE(text.find("Pause Screen : opened (battle)"), std::string::npos) << text;
    EXPECT_EQ(text.find("Pause Screen : closed"), std::string::npos) << text;
    const std::string limit = "Battle Frame : frame limit reached after " +
                              std::to_string(CBattleMainFrame::HeldFrameLimit(kPauseBattleSteps)) + " frames, ";
    const std::size_t reached = text.find(limit);
    ASSERT_NE(reached, std::string::npos) << text;
    std::smatch frame;
    const std::string after = text.substr(reached);
    ASSERT_TRUE(std::regex_search(after, frame, std::regex("Battle Frame : ended in state [0-9]+ \\(end state 1\\) after ([0-9]+) world steps, result -1")))
        << after;
    EXPECT_LT(std::stoi(frame[1].str()), static_cast<int>(kPauseBattleSteps)) << "the world stepped on under the pause";
}

// The status page's member: the pause opened, its third row (the status) decided and
// its first member decided, so that the showcase shows her; her pose is read once the
// showcase has shown her for a while. The page stays open until the battle's frame limit
// ends the battle under it, so the showcase's last pictures go with the battle's actors.
struct SStatusLook {
    int next = 0;
    int step = 0;
    int shownFrames = 0;
    bool paused = false;
    bool measured = false;
    std::int32_t node = -1;
    std::int32_t mode = -1;
    float handDrop = 0.0f;
    float clockFirst = -1.0f;
    float clockLast = -1.0f;
};
SStatusLook g_look;
// The generated character's right shoulder and hand: level in the bind pose (arms held
// out), the hand some 45 cm lower while the idle motion plays.
constexpr std::int32_t kRightShoulder = 16;
constexpr std::int32_t kRightHand = 20;
constexpr float kHangingHandDrop = 20.0f;

void StatusLookHook(int frame) {
    SStatusLook& l = g_look;
    if (l.measured) return;
    const std::uint32_t view = CBattleMainFrame::GetScreenView();
    if ((view & CBattleMainFrame::kViewWorldBegun) == 0) return;
    if (const CExhibitionManager* showcase = CExhibitionManager::GetInstance(); showcase != nullptr && showcase->GetState() == 1) {
        CVeskDataBase* shown = GetActorById(static_cast<std::int32_t>(CExhibitionManager::kSubjectActor));
        CVeskModuleModelBase* model = shown != nullptr ? shown->GetModelModule() : nullptr;
        if (model == nullptr) return;
        const float clock = shown->GetActionModule()->GetActionTime();
        if (l.shownFrames == 0) l.clockFirst = clock;
        if (++l.shownFrames < 90) return;
        l.clockLast = clock;
        l.node = shown->GetActionModule()->GetCurrentNodeId();
        l.mode = static_cast<std::int32_t>(showcase->GetMode());
        l.handDrop = model->GetJointMatrix(kRightShoulder)->m[3][1] - model->GetJointMatrix(kRightHand)->m[3][1];
        l.measured = true;
        return;
    }
    if (frame < l.next) return;
    if ((view & CBattleMainFrame::kViewNoticeShown) != 0 && (view & CBattleMainFrame::kViewPauseOpen) == 0) {
        KeyPress(frame + 1, l.step++ % 2 == 0 ? kSkip : kDecide);
        l.next = frame + 4;
        return;
    }
    if ((view & CBattleMainFrame::kViewPauseOpen) == 0) {
        KeyPress(frame + 1, kPause);
        l.next = frame + 10;
        l.step = 0;
        return;
    }
    // Once the menu has opened: down twice to the status row, then decide the row and
    // its first member.
    static constexpr int kPresses[] = {kDown, kDown, kDecide, kDecide};
    if (!l.paused) {
        l.paused = true;
        l.next = frame + 30;
    } else if (l.step < 4) {
        KeyPress(frame + 1, kPresses[l.step++]);
        l.next = frame + 30;
    }
}

TEST_F(GeneratedBattlePause, TheStatusPagesMemberPlaysHerMotionInTheShowcase) {
    newGame_ = true;
    Run(&PauseBattleRunners(), [] {
        g_look = SStatusLook{};
        plat::SetHeadlessInputFrameHook(StatusLookHook);
    });
    ASSERT_TRUE(g_look.measured) << Log();
    // The status page's showcase runs its own action frame for the member (view 0).
    EXPECT_EQ(g_look.mode, 0);
    EXPECT_EQ(g_look.node, 0) << "the member's display unit bound no motion node";
    EXPECT_GT(g_look.clockLast, g_look.clockFirst) << "the member's motion stood still";
    EXPECT_GT(g_look.handDrop, kHangingHandDrop) << "the member stands in her bind pose";
}
} // namespace
