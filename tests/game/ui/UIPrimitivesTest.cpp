/*
 * Drives a small command window and its yes/no version with simulated key presses. The fixture
 * opens the window, gives it the focus and counts its notifications; each tap is then carried
 * through the window's input and update steps. The outcome is read from the result, the ready
 * flag, the notification count and the list of sounds played. One window serves all cases of a
 * test, so it is terminated and opened again between them.
 */
#include "ListFixture.h"

#include "game/data/TextLanguage.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/UIPrimitives.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class OperateWindowTest : public ListFixture {
protected:
    void TearDown() override {
        // The window is shut down first, while the base fixture it runs on is still in place. Some
        // tests never open it, so Terminate has to accept a window that was not initialized.
        window.Terminate();
        ListFixture::TearDown();
    }
    void Show() {
        window.Initialize();
        // The callback captures nothing, so it can be a plain function pointer; the fixture
        // travels as the context pointer and is cast back inside.
        window.SetNotify(this, [](void* c) { ++static_cast<OperateWindowTest*>(c)->notified; });
        window.Open(true, true);
        // Going through the base class makes the name lookup start in CUIWindow instead of the
        // derived window.
        static_cast<CUIWindow&>(window).SetInputFocus(true);
        window.Update();
    }
    // The release is processed as fully as the press, so the next tap of the same key counts as a
    // new press.
    void Tap(std::uint8_t key) {
        Key(key, true);
        Step();
        window.UpdateInput();
        window.Update();
        Key(key, false);
        Step();
        window.UpdateInput();
        window.Update();
    }

    CUITalkYesNoWnd window;
    int notified = 0;
};

// The sizes add up from the margins: 8 + 176 + 8 = 192 across and 16 + 2 x 48 + 16 = 128 down. Six
// lines exist although only two rows fit in the box.
TEST_F(OperateWindowTest, TheDefaultLayoutIsTwoRowsOf48InA192By128Box) {
    CUIOperateWnd operate;
    operate.Initialize();
    EXPECT_EQ(operate.list.frameWidth, 192.0f);
    EXPECT_EQ(operate.list.frameHeight, 128.0f);
    EXPECT_EQ(operate.list.rectLeft, 8);
    EXPECT_EQ(operate.list.rectTop, 16);
    EXPECT_EQ(operate.list.rectRight - operate.list.rectLeft, 176);
    EXPECT_EQ(operate.list.rectBottom - operate.list.rectTop, 96);
    EXPECT_EQ(operate.lines[0].pitch, 48.0f);
    EXPECT_EQ(operate.lines[5].width, 176.0f);
    EXPECT_EQ(operate.list.lineCount, 6u);
    EXPECT_EQ(operate.records[4].value, -1);
    // A width set without ApplySize keeps the layout; a moved position moves it.
    operate.width = 300.0f;
    // The left edge follows the position, 100 + 8 = 108, while the new width of 300 has no effect
    // on the frame.
    operate.position[0] = 100.0f;
    operate.Open(true, true);
    operate.Update();
    EXPECT_EQ(operate.list.frameWidth, 192.0f);
    EXPECT_EQ(operate.list.rectLeft, 108);
    EXPECT_EQ(operate.list.rectRight - operate.list.rectLeft, 176);
    // A second Setup must keep this pointer; taking new storage would leave older pointers to the
    // items stale.
    CListElement* storage = operate.list.items;
    operate.Setup();
    EXPECT_EQ(operate.list.items, storage) << "the storage is taken once";
    // The fixture only ends its own window, so this local one is ended here.
    operate.Terminate();
}

// Result 0 is yes, 1 is no and -1 a cancel. Sound 0 goes with a cursor move, 1 with a decide and 4
// with a cancel.
TEST_F(OperateWindowTest, YesNoAnswersAndTheirSounds) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> keys;
        // The first flag changes only the sound of a no, from 4 to 1, and the second drops the
        // cancel sound; the results stay the same.
        bool noIsDecide, silentCancel;
        std::int32_t result;
        std::vector<std::uint32_t> sounds;
    };
    const Case cases[] = {
        {"yes", {kReturn}, false, false, 0, {1}},
        {"no sounds as a cancel", {kDown, kReturn}, false, false, 1, {0, 4}},
        {"no as a positive answer", {kDown, kReturn}, true, false, 1, {0, 1}},
        {"cancel", {kBackspace}, false, false, -1, {4}},
        {"a silent cancel", {kBackspace}, false, true, -1, {}},
    };
    for (const Case& c : cases) {
        window.Terminate();
        sounds().clear();
        Show();
        EXPECT_EQ(sounds(), std::vector<std::uint32_t>{8}) << "the opening sound: " << c.name;
        ASSERT_EQ(window.list.count, 2u);
        EXPECT_STREQ(window.GetItemText(&window.records[1]), "") << "no game text loaded";
        // Both flags are set for every case, so none carries over from the case before.
        window.noIsDecide = c.noIsDecide;
        window.silentCancel = c.silentCancel;
        // Drops the opening sound, so the list compared below holds only what the keys caused.
        sounds().clear();
        notified = 0;
        for (std::uint8_t key : c.keys) Tap(key);
        EXPECT_EQ(window.result, c.result) << c.name;
        EXPECT_EQ(sounds(), c.sounds) << c.name;
        EXPECT_EQ(notified, 1) << c.name;
        // A cancel notifies once like an answer does, but leaves the ready flag unset, so a
        // notification alone does not mean there is an answer.
        EXPECT_EQ(window.resultReady, c.result >= 0) << c.name;
    }
    EXPECT_EQ(window.position[0], 1140.0f);
    EXPECT_EQ(window.position[1], IsLatinScriptLanguage() ? 756.0f : 760.0f);
}

// The questions that must not start anything by a stray press open on no: a decide
// alone answers no, and up first moves the cursor onto yes.
TEST_F(OperateWindowTest, AQuestionOpenedOnNoIsAnsweredYesOnlyAfterUp) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> keys;
        std::int32_t result;
    } cases[] = {{"decide alone", {kReturn}, 1}, {"up, then decide", {kUp, kReturn}, 0}};
    for (const auto& c : cases) {
        window.Terminate();
        Show();
        // Value 1 is the no entry; if it can't be selected, the key presses below would prove
        // nothing.
        ASSERT_TRUE(window.SelectValue(1)) << c.name;
        window.Update();
        notified = 0;
        for (std::uint8_t key : c.keys) Tap(key);
        EXPECT_EQ(notified, 1) << c.name;
        EXPECT_EQ(window.result, c.result) << c.name;
    }
}

TEST_F(OperateWindowTest, ADisabledCommandAnswersNothing) {
    Show();
    window.list.Update();
    // The cursor opens on this first line, so the decide below falls on the disabled command; it
    // must bring no notification and no sound.
    window.lines[0].SetItemEnabled(false);
    sounds().clear();
    Tap(kReturn);
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(window.resultReady);
    EXPECT_TRUE(sounds().empty());
    // Without the focus nothing is read.
    static_cast<CUIWindow&>(window).SetInputFocus(false);
    // With the focus this key would cancel and notify, so a count still at 0 shows that the input
    // was not read.
    Tap(kBackspace);
    EXPECT_EQ(notified, 0);
}

} // namespace
