#include "platform/Input.h"
#include "platform/InputHeadless.h"
#include "platform/InputScript.h"
#include "platform/WindowHeadless.h"
#include "tools/fixtures/InputScriptWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class InputScriptPlay : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResetInputForTest();
        system = plat::OpenInputSystem();
    }
    void TearDown() override { plat::ResetInputForTest(); }

    void Start(const std::string& text) {
        plat::InputScriptError error;
        ASSERT_TRUE(plat::ParseInputScript(text.data(), text.size(), script.get(), &error))
            << error.line << ": " << error.reason;
        plat::StartInputScript(*script);
    }
    // One frame step; the keyboard records it handed over as "code+" / "code-".
    std::string Step() {
        plat::BeginInputUpdate();
        plat::InputRecord records[16];
        const int n = plat::ReadInputRecords(plat::InputDevice::Keyboard, records, 16);
        std::string keys;
        for (int i = 0; i < n; ++i) keys += std::to_string(records[i].offset) + (records[i].data ? "+ " : "- ");
        return keys;
    }

    std::unique_ptr<plat::InputScript> script{new plat::InputScript()};
    plat::InputSystem* system = nullptr;
};

TEST_F(InputScriptPlay, TapsLandAtTheirFramesAndAWaitRestartsTheCount) {
    fixtures::InputScriptWriter w;
    w.Key(2, "return").Wait("Title : shown").Key(0, "down", "down").Key(3, "down", "up");
    Start(w.Text());
    std::vector<std::string> steps;
    for (int i = 0; i < 6; ++i) steps.push_back(Step());
    // Return (28) down at frame 2 and up two frames later; the wait holds the rest.
    EXPECT_EQ(steps, (std::vector<std::string>{"", "28+ ", "", "28- ", "", ""}));
    // Seen by a log text holding it: frame 0 of the new count is the step that sees it.
    const char line[] = "Title : shown at 20 ms\n";
    plat::InputScriptSawLog(line, std::strlen(line));
    EXPECT_EQ(Step(), "208+ ");
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(Step(), "");
    EXPECT_FALSE(plat::IsInputScriptFinished());
    EXPECT_EQ(Step(), "208- ");
    EXPECT_TRUE(plat::IsInputScriptFinished());
}

TEST_F(InputScriptPlay, AWaitCountsALineWrittenWhileEarlierFramesStillRan) {
    Start("5 key a tap\nwait ready\n0 key b tap\n");
    const char line[] = "ready\n";
    plat::InputScriptSawLog(line, std::strlen(line));
    std::string keys;
    for (int i = 0; i < 5; ++i) keys += Step();
    // a (30) at 5, and b (48) at once in the same step, as the wait was already met.
    EXPECT_EQ(keys, "30+ 48+ ");
}

// A wait's line counts once the line of the wait before it was seen, even while the
// commands before that earlier wait still run (a fight's last swings outlasting the
// battle); the lines are taken in order, so the second text before the first is not its.
TEST_F(InputScriptPlay, AWaitsLineCountsOnceTheWaitBeforeItWasSeen) {
    const std::string text = "8 key a tap\nwait won\n0 key c tap\nwait page\n0 key b tap\n";
    const char page[] = "page\n", won[] = "won\n";
    Start(text);
    plat::InputScriptSawLog(won, std::strlen(won));
    plat::InputScriptSawLog(page, std::strlen(page));
    std::string keys;
    for (int i = 0; i < 12; ++i) keys += Step();
    // a (30), c (46) and b (48) all at a's frame: both lines came while a still waited.
    EXPECT_EQ(keys, "30+ 46+ 48+ 30- 46- 48- ");

    plat::ResetInputForTest();
    system = plat::OpenInputSystem();
    Start(text);
    plat::InputScriptSawLog(page, std::strlen(page));
    plat::InputScriptSawLog(won, std::strlen(won));
    keys.clear();
    for (int i = 0; i < 12; ++i) keys += Step();
    EXPECT_EQ(keys, "30+ 46+ 30- 46- ") << "the page's line came before the won one";
    plat::InputScriptSawLog(page, std::strlen(page));
    EXPECT_EQ(Step(), "48+ ");
}

// An `until` cuts the stretch before it short once its line is written: the keys not
// yet pressed are dropped and the one held down is let go at once; as a plain wait it
// holds the commands after it until then. Without its line the stretch runs whole.
TEST_F(InputScriptPlay, AnUntilEndsTheStretchBeforeItAtItsLineAndLetsGoOfWhatItHeld) {
    const std::string text = "1 key a down\n1 pad x down\n6 key a up\n7 key b tap\nuntil fell\n1 key c tap\n";
    Start(text);
    EXPECT_EQ(Step(), "30+ ");
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(Step(), "");
    const char fell[] = "Units : 11 fell\n";
    plat::InputScriptSawLog(fell, std::strlen(fell));
    // a (30) let go in the step that sees the line, b (48) never pressed, c (46) one
    // frame after the line.
    std::string keys;
    for (int i = 0; i < 10; ++i) keys += Step();
    EXPECT_EQ(keys, "30- 46+ 46- ");
    EXPECT_TRUE(plat::IsInputScriptFinished());

    plat::ResetInputForTest();
    system = plat::OpenInputSystem();
    Start(text);
    keys.clear();
    for (int i = 0; i < 10; ++i) keys += Step();
    EXPECT_EQ(keys, "30+ 30- 48+ 48- ") << "with its line unwritten the stretch runs whole and c waits";
    plat::InputScriptSawLog(fell, std::strlen(fell));
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(Step(), "46+ ");
}

// A `when` rule watches from the step that reaches it: each of its lines runs its command
// that many frames after the step that sees it, beside the stretch (the wait still holds
// what follows it); a line written before the rule was reached sets nothing going.
TEST_F(InputScriptPlay, ARuleRunsItsCommandAfterEachOfItsLinesOnceReached) {
    Start("1 key a tap\nwhen page\n3 key b tap\nwhen help open\n2 capture help\nwait done\n0 key c tap\n");
    const char page[] = "Battle Notice : page 1 shown\n", shown[] = "help open\n";
    plat::InputScriptSawLog(page, std::strlen(page));
    std::vector<std::string> steps;
    for (int i = 0; i < 3; ++i) steps.push_back(Step());
    plat::InputScriptSawLog(page, std::strlen(page));
    for (int i = 0; i < 4; ++i) {
        steps.push_back(Step());
        if (i == 0) plat::InputScriptSawLog(page, std::strlen(page));
    }
    for (int i = 0; i < 4; ++i) steps.push_back(Step());
    // a (30) at 1; b (48) 3 frames after each of the steps 4 and 5 that saw the page.
    EXPECT_EQ(steps, (std::vector<std::string>{"30+ ", "", "30- ", "", "", "", "48+ ", "48+ ", "48- ", "48- ", ""}));
    EXPECT_FALSE(plat::IsInputScriptCapturePending());
    plat::InputScriptSawLog(shown, std::strlen(shown));
    EXPECT_EQ(Step(), "");
    EXPECT_FALSE(plat::IsInputScriptCaptureDue());
    EXPECT_EQ(Step(), "");
    EXPECT_TRUE(plat::IsInputScriptCaptureDue()) << "due from the step before its frame";
    EXPECT_EQ(Step(), "");
    char name[16] = "";
    ASSERT_TRUE(plat::TakeInputScriptCapture(name, sizeof name));
    EXPECT_STREQ(name, "help");
    EXPECT_FALSE(plat::IsInputScriptFinished()) << "the wait still holds c";
    const char done[] = "done\n";
    plat::InputScriptSawLog(done, std::strlen(done));
    EXPECT_EQ(Step(), "46+ ");
}

TEST_F(InputScriptPlay, PadButtonsSticksAndCapturesReachTheirConsumers) {
    Start("1 pad a tap\n1 stick left 1000 -2000\n2 capture title\n");
    plat::BeginInputUpdate();
    plat::PadState pad{};
    ASSERT_TRUE(plat::GetPadState(0, &pad));
    EXPECT_EQ(pad.buttons, plat::kPadA);
    EXPECT_EQ(pad.lx, 1000);
    EXPECT_EQ(pad.ly, -2000);
    char name[plat::kInputScriptTextChars];
    EXPECT_FALSE(plat::IsInputScriptCapturePending());
    EXPECT_FALSE(plat::TakeInputScriptCapture(name, sizeof name));
    plat::BeginInputUpdate();
    // Pending from its frame step until taken: a window's present is read back for it.
    EXPECT_TRUE(plat::IsInputScriptCapturePending());
    ASSERT_TRUE(plat::TakeInputScriptCapture(name, sizeof name));
    EXPECT_STREQ(name, "title");
    EXPECT_FALSE(plat::IsInputScriptCapturePending());
    EXPECT_FALSE(plat::TakeInputScriptCapture(name, sizeof name)) << "a capture is taken once";
    plat::BeginInputUpdate();
    ASSERT_TRUE(plat::GetPadState(0, &pad));
    EXPECT_EQ(pad.buttons, 0) << "released two frames after the tap";
    EXPECT_EQ(pad.lx, 1000) << "the stick stays where it was put";
}

TEST_F(InputScriptPlay, ACaptureIsDueFromTheStepBeforeItUntilItIsTaken) {
    // After a wait the stretch's start is not known, so nothing past it is due.
    Start("1 key a tap\n3 key b tap\n3 capture one\nwait ready\n0 capture two\n");
    char name[plat::kInputScriptTextChars];
    EXPECT_FALSE(plat::IsInputScriptCaptureDue()) << "the first step asks for none";
    Step();  // frame 1
    EXPECT_FALSE(plat::IsInputScriptCaptureDue()) << "frame 2 asks for none";
    Step();  // frame 2
    EXPECT_TRUE(plat::IsInputScriptCaptureDue()) << "frame 3 asks for one, after a key of the same frame";
    Step();  // frame 3
    EXPECT_TRUE(plat::IsInputScriptCaptureDue());
    Step();  // frame 4: still not taken
    EXPECT_TRUE(plat::IsInputScriptCaptureDue()) << "due until taken";
    ASSERT_TRUE(plat::TakeInputScriptCapture(name, sizeof name));
    EXPECT_STREQ(name, "one");
    EXPECT_FALSE(plat::IsInputScriptCaptureDue()) << "the next capture waits behind a wait";
    const char line[] = "ready\n";
    plat::InputScriptSawLog(line, std::strlen(line));
    Step();
    EXPECT_TRUE(plat::IsInputScriptCaptureDue()) << "frame 0 of the new stretch asks for it";
}

TEST_F(InputScriptPlay, ACaptureAtAWorldStepWaitsForAPresentThatDrewIt) {
    // Armed at frame 1; the presents before the scene draws step 30 are not it, and the
    // run draws every step while it waits (it stays due).
    Start("1 capture battle_start at world step 30\n5 capture after\n");
    char name[plat::kInputScriptTextChars];
    std::int64_t step = 0;
    Step();
    // Nothing is read back while it waits: the frames keep their pace until its step.
    EXPECT_FALSE(plat::IsInputScriptCapturePending());
    EXPECT_FALSE(plat::TakeInputScriptCapture(name, sizeof name, &step)) << "no scene has drawn a world step";
    plat::SetInputScriptDrawnStep(27);
    EXPECT_FALSE(plat::IsInputScriptCaptureDue()) << "a window run keeps its own pace until two steps before";
    plat::SetInputScriptDrawnStep(29);
    EXPECT_FALSE(plat::TakeInputScriptCapture(name, sizeof name, &step));
    EXPECT_FALSE(plat::IsInputScriptCapturePending());
    EXPECT_TRUE(plat::IsInputScriptCaptureDue());
    plat::SetInputScriptDrawnStep(30);
    EXPECT_TRUE(plat::IsInputScriptCapturePending());
    ASSERT_TRUE(plat::TakeInputScriptCapture(name, sizeof name, &step));
    EXPECT_STREQ(name, "battle_start");
    EXPECT_EQ(step, 30);
    // A plain capture after it takes the next present, whatever it drew.
    for (int frame = 2; frame <= 5; ++frame) Step();
    plat::SetInputScriptDrawnStep(-1);
    ASSERT_TRUE(plat::TakeInputScriptCapture(name, sizeof name, &step));
    EXPECT_STREQ(name, "after");
    EXPECT_EQ(step, -1);
}

TEST_F(InputScriptPlay, APlainCaptureAskedWhileOneWaitsForItsStepIsTakenFirstAndNeitherIsLost) {
    Start("1 capture field at world step 30\n2 capture card\n");
    char name[plat::kInputScriptTextChars];
    std::int64_t step = 0;
    Step();
    Step();
    plat::SetInputScriptDrawnStep(12);
    ASSERT_TRUE(plat::TakeInputScriptCapture(name, sizeof name, &step));
    EXPECT_STREQ(name, "card");
    EXPECT_FALSE(plat::TakeInputScriptCapture(name, sizeof name, &step)) << "step 30 is not drawn yet";
    EXPECT_FALSE(plat::IsInputScriptCapturePending());
    plat::SetInputScriptDrawnStep(30);
    ASSERT_TRUE(plat::TakeInputScriptCapture(name, sizeof name, &step));
    EXPECT_STREQ(name, "field");
    EXPECT_EQ(step, 30);
    plat::SetInputScriptDrawnStep(-1);
}

TEST_F(InputScriptPlay, AWorldStepCaptureArmedLateIsTakenAtTheStepDrawnWithThatStep) {
    Start("1 capture late at world step 5\n");
    plat::SetInputScriptDrawnStep(40);
    Step();
    char name[plat::kInputScriptTextChars];
    std::int64_t step = 0;
    ASSERT_TRUE(plat::TakeInputScriptCapture(name, sizeof name, &step));
    EXPECT_EQ(step, 40) << "the log names the step the picture shows";
    plat::SetInputScriptDrawnStep(-1);
}

int g_quits = 0;
void CountQuit() { ++g_quits; }

TEST_F(InputScriptPlay, AQuitGoesToTheProgramsHandlerAtItsFrameOnce) {
    g_quits = 0;
    plat::SetInputScriptQuitHandler(CountQuit);
    Start("2 quit\n");
    Step();
    EXPECT_EQ(g_quits, 0);
    Step();
    EXPECT_EQ(g_quits, 1);
    Step();
    EXPECT_EQ(g_quits, 1) << "a quit runs once";
    EXPECT_TRUE(plat::IsInputScriptFinished());
    plat::ResetInputForTest();
    plat::OpenInputSystem();
    Start("1 quit\n");
    Step();
    EXPECT_EQ(g_quits, 1) << "a reset removes the handler";
}

// A stretch's draw line holds from its frame on (counted from the wait before it) until
// another; a new script starts with none, the run's own interval, as 0 asks again.
TEST_F(InputScriptPlay, ADrawLineSetsTheIntervalFromItsFrameOn) {
    Start("2 draw every 16\nwait camp\n1 draw every 1\n2 draw every 0\n");
    EXPECT_EQ(plat::InputScriptFrame(), -1);
    Step();
    EXPECT_EQ(plat::InputScriptDrawInterval(), 0u);
    Step();
    EXPECT_EQ(plat::InputScriptDrawInterval(), 16u);
    EXPECT_EQ(plat::InputScriptFrame(), 2);
    const char line[] = "camp\n";
    plat::InputScriptSawLog(line, std::strlen(line));
    Step();
    EXPECT_EQ(plat::InputScriptDrawInterval(), 16u);
    Step();
    EXPECT_EQ(plat::InputScriptDrawInterval(), 1u);
    EXPECT_EQ(plat::InputScriptFrame(), 4);
    Step();
    EXPECT_EQ(plat::InputScriptDrawInterval(), 0u) << "0: the run's own interval again";
    Start("9 quit\n");
    EXPECT_EQ(plat::InputScriptDrawInterval(), 0u);
}

TEST(InputScriptParse, DamagedLinesAreNamedAndKeepNothing) {
    struct Case {
        const char* text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"1 key return tap\n2 key nokey tap\n", 2, "unknown key"},
        {"1 key return press\n", 1, "not down, up or tap"},
        {"# fine\n\nkey return tap\n", 3, "no frame number"},
        {"5 key a tap\n4 key b tap\n", 2, "a frame before the one above"},
        {"1 stick left 40000 0\n", 1, "stick values lie in -32768..32767"},
        {"1 capture ../escape\n", 1, "a capture name is letters, digits, '_' and '-'"},
        {"1 capture shot at world step 0\n", 1, "world steps lie in 1.."},
        {"1 capture shot at world stop 3\n", 1, "capture takes one name, then at world step <n> or nothing"},
        {"1 capture shot now\n", 1, "capture takes one name, then at world step <n> or nothing"},
        {"1 pad z tap\n", 1, "unknown pad button"},
        {"1 mouse button 5 tap\n", 1, "mouse buttons are 0..4"},
        {"1 jump\n", 1, "unknown command"},
        {"1 close now\n", 1, "close takes nothing"},
        {"1 draw every 61\n", 1, "a draw interval lies in 0..60"},
        {"1 draw 16\n", 1, "draw takes every and a step count"},
        {"wait\n", 1, "wait without a text"},
        {"1 key return tap\n1 key a\0 tap\n", 2, "a zero byte"},
        {"-1 key a tap\n", 1, "no frame number"},
        {"when\n", 1, "when without a text"},
        {"when page\n", 1, "a when line takes a command on the next line"},
        {"when page\n5 quit\n", 2, "a when line takes a command on the next line"},
        {"when page\nwait won\n", 2, "a when line takes a command on the next line"},
        {"when a\n1 key a tap\nwhen b\n1 key a tap\nwhen c\n1 key a tap\nwhen d\n1 key a tap\nwhen e\n1 key a tap\n"
         "when f\n1 key a tap\nwhen g\n1 key a tap\nwhen h\n1 key a tap\nwhen i\n1 key a tap\n",
         17, "more than 8 when lines"},
        {"99999999999 key a tap\n", 1, "no frame number"},
    };
    std::unique_ptr<plat::InputScript> script(new plat::InputScript());
    for (const Case& c : cases) {
        std::size_t size = std::strlen(c.text);
        if (std::strcmp(c.reason, "a zero byte") == 0) size += 6; // past the zero byte to the line's end
        plat::InputScriptError error;
        EXPECT_FALSE(plat::ParseInputScript(c.text, size, script.get(), &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_STREQ(error.reason, c.reason) << c.text;
        EXPECT_EQ(script->count, 0) << c.text;
    }
}

TEST(InputScriptParse, EveryCommandOfTheFormatIsRead) {
    fixtures::InputScriptWriter w;
    w.Wait("Music : title plays").Key(1, "200", "down").Pad(2, "start", "up").Trigger(3, "left", 7);
    w.MouseMove(4, -3, 4).MouseButton(5, 2, "down").Wheel(6, -1).Capture(7, "mid-battle_2").Line("8 quit  # done");
    w.Line("9 close").DrawEvery(9, 16).Until("Units : 11 felled");
    std::unique_ptr<plat::InputScript> script(new plat::InputScript());
    plat::InputScriptError error;
    ASSERT_TRUE(plat::ParseInputScript(w.Text().data(), w.Text().size(), script.get(), &error)) << error.reason;
    ASSERT_EQ(script->count, 12);
    const plat::InputScriptCommand* c = script->commands;
    EXPECT_STREQ(c[0].text, "Music : title plays");
    EXPECT_EQ(c[1].a, 200);
    EXPECT_EQ(c[1].action, plat::InputScriptAction::Down);
    EXPECT_EQ(c[2].a, plat::kPadStart);
    EXPECT_EQ(c[2].action, plat::InputScriptAction::Up);
    EXPECT_EQ(c[3].b, 7);
    EXPECT_EQ(c[4].a, -3);
    EXPECT_EQ(c[4].b, 4);
    EXPECT_EQ(c[5].a, 2);
    EXPECT_EQ(c[6].a, -1);
    EXPECT_STREQ(c[7].text, "mid-battle_2");
    EXPECT_EQ(c[8].op, plat::InputScriptOp::Quit);
    EXPECT_EQ(c[8].frame, 8);
    EXPECT_EQ(c[9].op, plat::InputScriptOp::Close);
    EXPECT_EQ(c[10].op, plat::InputScriptOp::Draw);
    EXPECT_EQ(c[10].a, 16);
    EXPECT_EQ(c[11].op, plat::InputScriptOp::Wait);
    EXPECT_EQ(c[11].action, plat::InputScriptAction::Down);
    EXPECT_EQ(c[0].action, plat::InputScriptAction::Up) << "a plain wait cuts nothing short";
}

TEST(InputScriptParse, AFileThatCannotBeReadIsNamedAsAWhole) {
    std::unique_ptr<plat::InputScript> script(new plat::InputScript());
    plat::InputScriptError error;
    EXPECT_FALSE(plat::LoadInputScriptFile("/nonexistent/playthrough.txt", script.get(), &error));
    EXPECT_EQ(error.line, 0);
    EXPECT_STREQ(error.reason, "cannot be opened");
}

} // namespace
