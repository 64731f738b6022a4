#include "source/system/PadManager.h"
#include "tests/game/battle/scene/EventScriptTestWorld.h"
#include "tests/game/ui/RunningScreenPad.h"

#include <gtest/gtest.h>

namespace {

using fixtures::EventScriptWriter;
constexpr std::uint32_t kNoFade = 0xFFFFFFFFu;

// Updates a script of one wait takes from the request to idle: one to begin, then the
// wait's updates (the timer starts at -1 and grows by the frame step).
TEST_F(EventScriptWorld, TimeWaitsLastTheirFramesPlusOne) {
    struct Case {
        std::int32_t frames;
        std::uint32_t step;
        int updates;
    };
    for (const Case& k : {Case{0, 1, 2}, Case{60, 1, 62}, Case{60, 2, 32}, Case{-5, 1, 2}}) {
        EventScriptWriter w;
        w.WaitTime(k.frames);
        Load(w);
        services_.frameStep = k.step;
        ASSERT_TRUE(mgr().RequestScript(0, 0, kNoFade));
        EXPECT_EQ(RunUntilIdle(200), k.updates) << k.frames << " at step " << k.step;
    }
}

TEST_F(EventScriptWorld, CommandWaitsPassOnDoneOrOutsideIndexesAndRememberDone) {
    EventScriptWriter w;
    w.Command(9, {0, 0, 0, 1000}); // 0: walk family unit 0 far away
    w.WaitFor(300);                // 1: outside the buffer: passes
    w.WaitRange(5, 2);             // 2: empty range: passes
    w.WaitRange(250, 400);         // 3: indexes past 255 count as done
    w.WaitFor(0);                  // 4: holds until the walk is over
    w.WaitFor(0);                  // 5: remembered: passes
    w.Command(4, {12});            // 6: music
    Load(w);
    CArmy& unit = Place(100, CUnitKey::Make(0, 0));
    ASSERT_TRUE(mgr().RequestScript(0, 0, kNoFade));
    mgr().Update();
    mgr().Update();
    EXPECT_EQ(mgr().m_pc, 4);
    EXPECT_TRUE(services_.Called("InputAngle 100 0"));
    EXPECT_FALSE(services_.Called("BGM 12 1 0 0"));
    unit.SetPosition({0.0f, 0.0f, 960.0f, 1.0f}); // within 50 of the target
    // The tracks move after the commands: the wait sees the list empty an update later.
    mgr().Update();
    EXPECT_EQ(mgr().m_moveTracks.GetCount(), 0);
    EXPECT_FALSE(services_.Called("BGM 12 1 0 0"));
    mgr().Update();
    EXPECT_TRUE(services_.Called("BGM 12 1 0 0"));
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kIdle);
}

TEST_F(EventScriptWorld, RangeWaitTestsEveryIndexEachUpdate) {
    EventScriptWriter w;
    w.Command(22, {0, 30}); // 0: fade in
    w.Command(109, {2});    // 1: shake
    w.WaitRange(0, 1);
    Load(w);
    services_.fade = true;
    services_.fadeActiveA = true;
    services_.fadeRemainingA = 10.0f;
    services_.shaking = true;
    ASSERT_TRUE(mgr().RequestScript(0, 0, kNoFade));
    mgr().Update();
    mgr().Update();
    EXPECT_EQ(mgr().m_done[0], 0);
    EXPECT_EQ(mgr().m_done[1], 0);
    services_.shaking = false;
    mgr().Update();
    EXPECT_EQ(mgr().m_done[1], 1); // tested although index 0 failed first
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kRunning);
    services_.fadeRemainingA = 0.0f;
    mgr().Update();
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kIdle);
}

TEST_F(EventScriptWorld, DisabledAndUnknownCommandsAreSkipped) {
    EventScriptWriter w;
    w.Disabled(4, {11});
    w.Command(200, {1});
    w.Command(0xFFFF);
    w.WaitFor(1); // opcode 200 has no test: done
    w.Command(4, {12});
    Load(w);
    ASSERT_TRUE(mgr().RequestScript(0, 0, kNoFade));
    EXPECT_EQ(RunUntilIdle(5), 2);
    EXPECT_FALSE(services_.Called("BGM 11 1 0 0"));
    EXPECT_TRUE(services_.Called("BGM 12 1 0 0"));
}

TEST_F(EventScriptWorld, ItemsAreReadAsWholeCommandsAndOversizedOnesRefused) {
    EventScriptWriter one;
    one.Command(4, {12});
    fixtures::Bytes ragged = one.Build();
    ragged.resize(ragged.size() + 30, 0xAB); // a partial command is ignored
    EventScriptWriter big;
    for (int i = 0; i < 257; ++i) big.Command(4, {13});
    Load({ragged, big.Build(), fixtures::Bytes{}});
    EXPECT_TRUE(mgr().LoadScript(0));
    EXPECT_EQ(mgr().m_commandCount, 1);
    // 257 commands do not fit the buffer: refused whole.
    EXPECT_FALSE(mgr().LoadScript(1));
    EXPECT_TRUE(mgr().LoadScript(2));
    EXPECT_EQ(mgr().m_commandCount, 0);
    EXPECT_FALSE(mgr().LoadScript(3));
    EXPECT_FALSE(mgr().LoadScript(512));
    mgr().ResetRunState();

    // A refused script is marked seen and the next request starts.
    env_.SetFlags(1ull << 22); // blocked: both requests queue
    EXPECT_FALSE(mgr().RequestScript(1, 0, kNoFade));
    EXPECT_FALSE(mgr().RequestScript(0, 0, kNoFade));
    EXPECT_FALSE(mgr().RequestScript(0, 0, kNoFade)); // already waiting
    EXPECT_EQ(mgr().m_requests.GetCount(), 2);
    env_.SetFlags(0);
    mgr().Update(); // starts script 1, which did not load
    EXPECT_EQ(mgr().m_loaded, 0);
    mgr().Update(); // marked seen, script 0 starts
    EXPECT_EQ(services_.seen, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(mgr().m_scriptNo, 0u);
    EXPECT_EQ(RunUntilIdle(5), 2);
    EXPECT_TRUE(services_.Called("BGM 12 1 0 0"));
}

TEST_F(EventScriptWorld, RequestsAreRefusedUnderBit21AndQueueAtMostTwenty) {
    Load(std::vector<fixtures::Bytes>(30, fixtures::Bytes{}));
    env_.SetFlags(1ull << 21);
    EXPECT_FALSE(mgr().RequestScript(0, 0, kNoFade));
    EXPECT_EQ(mgr().m_requests.GetCount(), 0);
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kIdle);
    env_.SetFlags(1ull << 19);
    for (std::uint32_t n = 0; n < 25; ++n) (void)mgr().RequestScript(n, 0, kNoFade);
    EXPECT_EQ(mgr().m_requests.GetCount(), 20);
    EXPECT_TRUE(mgr().ClearRequests());
    EXPECT_EQ(mgr().m_requests.GetCount(), 0);
    EXPECT_EQ(mgr().m_requests.Get(0).scriptNo, 0xFFFFFFFFu);
}

TEST_F(EventScriptWorld, AStartingScriptWaitsForItsFadeOut) {
    EventScriptWriter w;
    w.Command(4, {12});
    Load(w);
    services_.fadeRemainingB = 1.0f;
    ASSERT_TRUE(mgr().RequestScript(0, 0, 11));
    EXPECT_TRUE(services_.Called("SubFade 1 1 11"));
    EXPECT_TRUE(env_.IsBattleFlagSet(19));
    mgr().Update();
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kStarting);
    services_.fadeRemainingB = 0.0f;
    mgr().Update();
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kRunning);
    EXPECT_FALSE(env_.IsBattleFlagSet(19));
    EXPECT_TRUE(env_.IsBattleFlagSet(20));
    // The script faded out, so its end fades channel B back in with its preset.
    services_.fade = true;
    services_.fadeActiveB = true;
    mgr().Update();
    EXPECT_TRUE(services_.Called("SubFade 0 1.5 11"));
    EXPECT_FALSE(env_.IsBattleFlagSet(20));
}

TEST_F(EventScriptWorld, AQueuedRequestChainsIntoTheSameUpdate) {
    EventScriptWriter first, second;
    first.WaitTime(2);
    second.Command(4, {20});
    Load({first.Build(), second.Build()});
    env_.GetFlags();
    ASSERT_TRUE(mgr().RequestScript(0, 0, kNoFade));
    mgr().Update();
    // Bit 19 is down again, but the running event (bit 20) blocks a new start.
    EXPECT_FALSE(mgr().RequestScript(1, 0, kNoFade));
    EXPECT_EQ(mgr().m_requests.GetCount(), 1);
    mgr().Update();
    mgr().Update();
    mgr().Update(); // the wait ends: script 0 ends and script 1 starts at once
    EXPECT_EQ(mgr().m_scriptNo, 1u);
    EXPECT_EQ(mgr().m_chained, 1);
    EXPECT_EQ(services_.seen, (std::vector<std::uint32_t>{0}));
    // The chain keeps the event running: bit 20 stays up until the last script ends.
    EXPECT_TRUE(env_.IsBattleFlagSet(20));
    EXPECT_FALSE(services_.Called("RealTime 1"));
    EXPECT_EQ(RunUntilIdle(5), 2);
    EXPECT_TRUE(services_.Called("BGM 20 1 0 0"));
    EXPECT_FALSE(env_.IsBattleFlagSet(20));
    EXPECT_TRUE(services_.Called("RealTime 1"));
}

TEST_F(EventScriptWorld, AHeldScriptKeepsItsEndUntilReleased) {
    EventScriptWriter w;
    w.Command(4, {12});
    Load({w.Build(), w.Build()});
    mgr().SetRelease(1); // nothing runs: ignored
    EXPECT_EQ(mgr().m_release, 0);
    ASSERT_TRUE(mgr().RequestScript(0, 1, kNoFade));
    for (int i = 0; i < 5; ++i) mgr().Update();
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kRunning);
    EXPECT_EQ(mgr().m_finished, 1);
    EXPECT_FALSE(mgr().IsEventFinished());
    EXPECT_TRUE(env_.IsBattleFlagSet(20));
    mgr().SetRelease(1);
    EXPECT_TRUE(mgr().IsEventFinished());
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kIdle);
    EXPECT_FALSE(env_.IsBattleFlagSet(20));
    EXPECT_TRUE(mgr().IsEventFinished());
}

TEST_F(EventScriptWorld, AHeldScriptEndsWhenAnotherRequestWaits) {
    EventScriptWriter w;
    w.Command(4, {12});
    Load({w.Build(), w.Build()});
    ASSERT_TRUE(mgr().RequestScript(0, 1, kNoFade));
    mgr().Update();
    mgr().Update();
    EXPECT_FALSE(mgr().RequestScript(1, 0, kNoFade));
    EXPECT_FALSE(mgr().IsEventFinished());
    EXPECT_EQ(mgr().m_scriptNo, 1u);
    EXPECT_EQ(mgr().m_chained, 1);
    // The chain carries the held flag into the next script.
    mgr().Update();
    EXPECT_EQ(mgr().m_held, 1);
}

TEST_F(EventScriptWorld, NestedWaitEndsTheScriptEarly) {
    EventScriptWriter w;
    w.Command(109, {1}); // 0: shake
    w.Command(27, {0});  // 1: the script ends with the shake
    w.WaitFor(1);
    w.WaitTime(1000);
    w.Command(4, {12});
    Load(w);
    services_.shaking = true;
    ASSERT_TRUE(mgr().RequestScript(0, 0, kNoFade));
    mgr().Update();
    mgr().Update();
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kRunning);
    services_.shaking = false;
    // The wait passes, the time wait holds, and the script ends in the same update.
    mgr().Update();
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kIdle);
    EXPECT_FALSE(services_.Called("BGM 12 1 0 0"));
}

class EventTalkTest : public EventScriptWorld {
protected:
    void SetUp() override {
        EventScriptWorld::SetUp();
        services_.talks[7] = {3, 8, 100, -1};
        services_.talks[8] = {4, -1, 101, -1};
    }
    // The player asks to go on with the page shown.
    void Continue() { mgr().m_talkWindow.textBox.advanced = 1; }
};

TEST_F(EventTalkTest, PagesFollowTheTalkChainAndTheQuestionComesLast) {
    EventScriptWriter w;
    w.Command(34, {0, 7, 1, 1});
    w.WaitFor(0);
    Load(w);
    ASSERT_TRUE(mgr().RequestScript(0, 0, kNoFade));
    mgr().Update();
    EXPECT_EQ(mgr().m_hasQuestion, 1);
    mgr().Update();
    EXPECT_TRUE(services_.Called("Voice 100"));
    EXPECT_EQ(mgr().m_talkNextId, 8u);
    Continue();
    mgr().Update();
    EXPECT_TRUE(services_.Called("Voice 101"));
    EXPECT_EQ(mgr().m_talkId, 8u);
    Continue();
    mgr().Update();
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kAnswering);
    mgr().OnChoiceAnswered(1);
    EXPECT_TRUE(services_.Called("Answer 0 0"));
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kRunning);
    mgr().m_talkWindow.Close();
    mgr().m_talkWindow.state = CTalkWindow::kIdle;
    EXPECT_EQ(RunUntilIdle(5), 1);
    EXPECT_EQ(services_.paragraphValues[0], 2);
}

TEST_F(EventTalkTest, Script418IgnoresCancelAndCountsNoAnswerAsYes) {
    std::vector<fixtures::Bytes> scripts(419);
    EventScriptWriter w;
    w.Command(34, {0, 8, 1, 1});
    w.WaitFor(0);
    scripts[418] = w.Build();
    Load(scripts);
    ASSERT_TRUE(mgr().RequestScript(418, 0, kNoFade));
    mgr().Update();
    mgr().Update();
    Continue();
    mgr().Update();
    ASSERT_EQ(mgr().m_runState, CGossipEventMgr::kAnswering);
    mgr().OnChoiceAnswered(-1);
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kAnswering);
    // Ended without an answer: the paragraphs read yes.
    mgr().m_answer = 0xFFFFFFFFu;
    mgr().FinishScript();
    EXPECT_EQ(services_.paragraphValues[418], 1);
}

// The question window as the player answers it with the pad, on the running screen: the
// cursor starts on no, except for script 418, which starts on yes and does not take a
// cancel.
class EventQuestionTest : public EventTalkTest {
protected:
    void SetUp() override {
        EventTalkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(pad.Start());
        // The manager was made before the screen: its windows are set up in its own rows.
    }
    void TearDown() override {
        pad.Stop();
        EventTalkTest::TearDown();
    }
    // One frame: the pad read, the manager's step, then the screen's own update (its focus
    // window takes the input, its windows are updated).
    void Frame(std::uint16_t buttons) {
        uitest::RunningScreenPad::Hold(buttons);
        mgr().Update();
        uitest::g_runningScreen.Update();
    }
    uitest::RunningScreenPad pad;
};

TEST_F(EventQuestionTest, TheQuestionsCursorStartsOnNoAndACancelAnswersNeither) {
    struct Case {
        std::uint32_t script;
        std::uint16_t presses[2];
        std::uint32_t cursor;
        std::int32_t paragraphValue; // 1 yes, 2 no, 0 neither
    } const cases[] = {
        {0, {plat::kPadA, 0}, 1, 2},
        {0, {plat::kPadUp, plat::kPadA}, 1, 1},
        {0, {plat::kPadB, 0}, 1, 0},
        {418, {plat::kPadA, 0}, 0, 1},
        {418, {plat::kPadDown, plat::kPadA}, 0, 2},
        {418, {plat::kPadB, plat::kPadA}, 0, 1}, // the cancel leaves the window waiting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "script " << c.script << " presses " << c.presses[0] << ", " << c.presses[1]);
        std::vector<fixtures::Bytes> scripts(419);
        EventScriptWriter w;
        w.Command(34, {0, 8, 1, 1});
        w.WaitFor(0);
        scripts[c.script] = w.Build();
        Load(scripts);
        services_.paragraphValues[c.script] = -1;
        ASSERT_TRUE(mgr().RequestScript(c.script, 0, kNoFade));
        mgr().Update();
        mgr().Update();
        Continue();
        mgr().Update();
        ASSERT_EQ(mgr().m_runState, CGossipEventMgr::kAnswering);
        CUITalkYesNoWnd& question = mgr().m_questionWindow;
        EXPECT_TRUE(question.CUIWindow::IsRegistered()) << "the question stands in the screen's slots";
        EXPECT_EQ(uitest::g_runningScreen.focus, &question) << "with the screen's focus";
        EXPECT_EQ(question.list.cursor, c.cursor);
        // The window takes no key while it opens.
        Frame(plat::kPadA);
        Frame(0);
        EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kAnswering);
        for (int i = 0; i < 20; ++i) Frame(0);
        for (const std::uint16_t press : c.presses) {
            if (press == 0) continue;
            Frame(press);
            Frame(0);
        }
        EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kRunning);
        EXPECT_FALSE(question.CUIWindow::IsRegistered());
        EXPECT_EQ(uitest::g_runningScreen.focus, nullptr) << "the answer gives the focus back";
        mgr().m_talkWindow.Close();
        mgr().m_talkWindow.state = CTalkWindow::kIdle;
        EXPECT_GE(RunUntilIdle(5), 1);
        EXPECT_EQ(services_.paragraphValues[c.script], c.paragraphValue);
    }
}

// The pause's skip question: the manager runs its yes/no window itself (the paused battle's
// screen passes it by), so a press moves the cursor once and one decide answers it; no
// resumes the script, and the window leaves the screen with its focus.
TEST_F(EventQuestionTest, ThePausesSkipQuestionIsAnsweredOnceByThePad) {
    EventScriptWriter w;
    w.WaitTime(1000);
    Load(w);
    ASSERT_TRUE(mgr().RequestScript(0, 0, kNoFade));
    mgr().Update();
    mgr().Update();
    mgr().BeginSkipConfirmation(2901);
    mgr().m_skipWindow.textBox.pageDone = 1;
    Frame(0);
    const CUITalkYesNoWnd& yesNo = mgr().m_skipYesNo;
    ASSERT_EQ(mgr().m_skipStep, 1u);
    EXPECT_TRUE(uitest::g_runningScreen.HasWindow(&yesNo));
    EXPECT_EQ(uitest::g_runningScreen.focus, &yesNo);
    EXPECT_EQ(yesNo.list.cursor, 1u) << "the skip question opens on no";
    for (int i = 0; i < 20; ++i) Frame(0);
    Frame(plat::kPadUp);
    Frame(0);
    EXPECT_EQ(yesNo.list.cursor, 0u) << "one press, one step";
    Frame(plat::kPadDown);
    Frame(0);
    ASSERT_EQ(yesNo.list.cursor, 1u);
    Frame(plat::kPadA);
    EXPECT_EQ(mgr().m_skipAnswer, 0xFFFFFFFFu) << "the answer, taken and acted on in the same step";
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kRunning);
    EXPECT_TRUE(services_.Called("ResumeBGM"));
    EXPECT_FALSE(uitest::g_runningScreen.HasWindow(&yesNo));
    EXPECT_EQ(uitest::g_runningScreen.focus, nullptr);
}

TEST_F(EventTalkTest, QueuedMusicWaitsForThePageWhenAsked) {
    EventScriptWriter w;
    w.Command(34, {0, 8, 1, 0});
    w.Command(36, {5, 1}); // id 15 once the page shows
    w.Command(36, {500});  // resolves past 239: nothing queued
    w.WaitFor(2);
    w.WaitFor(1);
    Load(w);
    ASSERT_TRUE(mgr().RequestScript(0, 0, kNoFade));
    mgr().Update();
    mgr().Update();
    EXPECT_EQ(mgr().m_musicQueue.GetCount(), 1);
    EXPECT_FALSE(services_.Called("BGM 15 0 0 1"));
    mgr().m_talkWindow.textBox.pageDone = 1;
    mgr().Update();
    EXPECT_TRUE(services_.Called("BGM 15 0 0 1"));
}

TEST_F(EventScriptWorld, MusicIdsResolveInSixtyFourBits) {
    services_.musicBase = 10;
    EXPECT_EQ(mgr().ResolveMusicId(5), 15u);
    EXPECT_EQ(mgr().ResolveMusicId(230), 0xFFFFFFFFu);
    // A huge number must not wrap round into the id range.
    EXPECT_EQ(mgr().ResolveMusicId(0xFFFFFFF8u), 0xFFFFFFFFu);
    services_.musicBase = -1;
    EXPECT_EQ(mgr().ResolveMusicId(5), 0xFFFFFFFFu);
}

TEST_F(EventScriptWorld, AConfirmedSkipCarriesOutOnlyTheLastingCommands) {
    EventScriptWriter w;
    w.WaitTime(1000);
    w.Command(3, {1, 2});   // sound: passed over
    w.Command(4, {33});     // music: carried out
    w.Disabled(4, {34});    // disabled: passed over
    w.Command(24, {12});    // movie: its aftermath and seen bit
    w.Command(33, {60});    // notice past 49: nothing
    w.Command(33, {9});
    Load(w);
    ASSERT_TRUE(mgr().RequestScript(0, 0, kNoFade));
    mgr().Update();
    mgr().Update();
    mgr().BeginSkipConfirmation(2901);
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kConfirmingSkip);
    EXPECT_TRUE(services_.Called("PauseBGM"));
    mgr().m_skipWindow.textBox.pageDone = 1;
    mgr().Update();
    EXPECT_EQ(mgr().m_skipStep, 1u);
    EXPECT_EQ(mgr().m_skipYesNoOpen, 1);
    mgr().OnSkipAnswered(0);
    EXPECT_EQ(mgr().m_skipYesNoOpen, 0);
    mgr().Update();
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kIdle);
    EXPECT_FALSE(services_.Called("SE 1 2"));
    EXPECT_TRUE(services_.Called("BGM 33 1 0 0"));
    EXPECT_FALSE(services_.Called("BGM 34 1 0 0"));
    EXPECT_TRUE(services_.Called("Aftermath 12"));
    EXPECT_TRUE(services_.Called("MovieSeen 12"));
    EXPECT_TRUE(services_.Called("NoticeShown 9"));
    EXPECT_FALSE(services_.Called("NoticeShown 60"));
}

TEST_F(EventScriptWorld, ADeclinedSkipResumesTheScript) {
    EventScriptWriter w;
    w.WaitTime(3);
    Load(w);
    ASSERT_TRUE(mgr().RequestScript(0, 0, kNoFade));
    mgr().Update();
    mgr().BeginSkipConfirmation(2901);
    mgr().m_skipWindow.textBox.pageDone = 1;
    mgr().Update();
    mgr().OnSkipAnswered(5); // any other selection cancels
    EXPECT_EQ(mgr().m_skipAnswer, 2u);
    mgr().Update();
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kRunning);
    EXPECT_TRUE(services_.Called("ResumeBGM"));
    EXPECT_EQ(RunUntilIdle(10), 4);
}

TEST_F(EventScriptWorld, CollectingScriptUnitsLeavesARunningScriptAlone) {
    EventScriptWriter a, b;
    a.Command(1, {5});
    a.Command(77);
    a.Command(75, {0, 40});
    a.Command(75, {1, 41}); // a monster: nothing
    a.Command(1, {120});    // past 99: nothing
    b.WaitTime(5);
    b.Command(1, {5});
    Load({a.Build(), b.Build()});
    services_.scriptsInUse = {0, 1, 900};
    ASSERT_TRUE(mgr().RequestScript(1, 0, kNoFade));
    mgr().Update();
    mgr().Update();
    const std::uint32_t* units = mgr().CollectScriptUnitNumbers();
    ASSERT_EQ(mgr().GetScriptUnitCount(), 3u);
    EXPECT_EQ(units[0], 5u);
    EXPECT_EQ(units[1], 11u);
    EXPECT_EQ(units[2], 40u);
    // The running script kept its commands and its place.
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kRunning);
    EXPECT_EQ(mgr().m_commandCount, 2);
    EXPECT_EQ(mgr().m_commands[1].GetOpcode(), 1);
    EXPECT_EQ(RunUntilIdle(10), 5);
}

TEST_F(EventScriptWorld, TheEndRemovesEventUnitsAndRestoresNamedOnes) {
    EventScriptWriter w;
    w.Command(1, {3, 100, 0, 200, 2, 4, 7}); // family 3 into register 4 and name 7
    w.Command(63, {0, 3, 0});                // hide it
    Load(w);
    battle().SetFamilyUnitSlot(7, 12);
    CArmy& other = Place(40, CUnitKey::Make(50, 2), 0, 0, 1);
    other.SetFlags(0x6000);
    ASSERT_TRUE(mgr().RequestScript(0, 0, kNoFade));
    mgr().Update();
    mgr().Update();
    EXPECT_TRUE(services_.Called("Spawn 0 3 0 100 7 200 1.6"));
    EXPECT_EQ(mgr().m_runState, CGossipEventMgr::kIdle);
    EXPECT_TRUE(services_.Called("Remove 520"));
    EXPECT_EQ(battle().GetFamilyUnitSlot(7), 12u);
    EXPECT_EQ(other.GetFlags() & 0x6000u, 0u);
    EXPECT_EQ(mgr().m_registers[4], 536u);
}

} // namespace
