#include "ListFixture.h"
#include "tests/game/ui/RunningScreen.h"

#include "game/main/Main.h"
#include "game/ui/window/MenuValuePool.h"
#include "game/ui/window/MenuWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Items of values first..first + n - 1; value 12 may not be chosen.
class TestMenu : public CMenuWindow {
public:
    TestMenu(std::uint32_t capacity, std::uint32_t lineObjects) : CMenuWindow(capacity, lineObjects) {}
    void BuildItems() override {
        ++builds;
        // The builder adds items without looking at the menu's capacity, so a test can ask for
        // more than fit by raising n.
        for (std::int32_t v = 0; v < n; ++v) list.AddValueItem(first + v);
    }
    // A null record counts as selectable, and the null test must come first because the value is
    // read through the pointer.
    bool IsItemSelectable(const MenuValueRecord* r) override { return r == nullptr || r->value != 12; }
    void OnOpen() override { ++opens; }
    std::int32_t first = 10, n = 6;
    int builds = 0, opens = 0;
};

class MenuWindowTest : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        // The pool has to exist before a test initializes its menu, since a menu that gets no
        // records stays empty. 2048 is enough for the largest menu here, which holds 999.
        ASSERT_TRUE(CreateMenuValuePool(2048));
        SetUIWindowFrameOps(&uitest::kRunningScreenOps);
        CMain::Instance()->SetCurrentFrame(reinterpret_cast<CFrame*>(&uitest::g_runningScreen));
        uitest::g_runningScreen = {};
    }
    void TearDown() override {
        // The frame and its operations are global. They are withdrawn before the pool goes, so the
        // next test starts without a current screen.
        CMain::Instance()->SetCurrentFrame(nullptr);
        SetUIWindowFrameOps(nullptr);
        uitest::g_runningScreen = {};
        DestroyMenuValuePool();
        ListFixture::TearDown();
    }
    // Opens the menu at once with the focus, with its results counted.
    void Show(CMenuWindow& menu) {
        // The callbacks are set before the opening, so no result can be missed. They capture
        // nothing and get the fixture back through the context pointer, so the fixture has to
        // outlive the menu's use of them.
        menu.Initialize();
        menu.SetNotify(this, [](void* c) { ++static_cast<MenuWindowTest*>(c)->notified; });
        menu.SetDecideCallback(this, [](void* c, std::int32_t v) { static_cast<MenuWindowTest*>(c)->decided.push_back(v); });
        menu.SetCancelCallback(this, [](void* c, std::int32_t v) { static_cast<MenuWindowTest*>(c)->cancelled.push_back(v); });
        menu.Open(true, true);
        menu.SetInputFocus(true);
        menu.Update();
    }
    // One frame in its fixed order: the input step first, then the menu reads the input, then it
    // updates. A key changed before the call is therefore seen within the same frame.
    void Tick(CMenuWindow& menu) {
        Step();
        menu.UpdateInput();
        menu.Update();
    }
    // The release gets a frame of its own, so that the next Tap of the same key is a new press and
    // not a held key.
    void Tap(CMenuWindow& menu, std::uint8_t key) {
        Key(key, true);
        Tick(menu);
        Key(key, false);
        Tick(menu);
    }

    int notified = 0;
    std::vector<std::int32_t> decided, cancelled;
};

TEST_F(MenuWindowTest, DecideReportsTheValueAndADisabledItemOnlyTheErrorSound) {
    TestMenu menu(6, 7);
    Show(menu);
    ASSERT_EQ(menu.list.count, 6u);
    Tap(menu, kDown);
    // Whatever the cursor move recorded is dropped, so the check below sees the sound of the
    // decision alone.
    sounds().clear();
    Tap(menu, kReturn);
    // The items are 10 to 15 and one step down from the first gives 11.
    EXPECT_EQ(decided, std::vector<std::int32_t>{11});
    EXPECT_TRUE(menu.resultReady);
    EXPECT_TRUE(menu.valueChanged);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(sounds(), std::vector<std::uint32_t>{1});
    EXPECT_EQ(menu.GetDecidedValue(), -1) << "the decided marks are cleared after the callbacks";
    // Value 12 may not be chosen: the error sound and nothing else.
    Tap(menu, kDown);
    sounds().clear();
    Tap(menu, kReturn);
    EXPECT_EQ(sounds(), std::vector<std::uint32_t>{5});
    EXPECT_EQ(decided.size(), 1u);
    // Both counts still stand at one from the first decision, so the refused item reached neither
    // callback.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(menu.GetCursorValue(), 12);
    // A value equal to the default: a result, not a change.
    menu.first = -1;
    // The menu now builds the single value -1, which is also its default value. Opening again runs
    // BuildItems anew, so no new menu is needed.
    menu.n = 1;
    menu.Open(true, true);
    Tap(menu, kReturn);
    EXPECT_TRUE(menu.resultReady);
    EXPECT_FALSE(menu.valueChanged);
    menu.Terminate();
}

TEST_F(MenuWindowTest, AShownMessagePanelTakesTheInput) {
    TestMenu menu(6, 7);
    Show(menu);
    uitest::g_runningScreen.panelShown = true;
    Tick(menu);
    EXPECT_TRUE(menu.list.inactive);
    // The record under the cursor is compared, not an index, so the check needs no knowledge of
    // where the cursor stands.
    const void* before = menu.list.GetCursorData();
    Tap(menu, kDown);
    EXPECT_EQ(menu.list.GetCursorData(), before);
    uitest::g_runningScreen.panelShown = false;
    // The menu notices the panel only in its own frame, so one Tick has to pass after each change
    // of the flag before the next key counts.
    Tick(menu);
    EXPECT_FALSE(menu.list.inactive);
    Tap(menu, kDown);
    EXPECT_NE(menu.list.GetCursorData(), before);
}

TEST_F(MenuWindowTest, CancelStopsInputUntilTheNextOpeningAndStartCancelsToo) {
    TestMenu menu(6, 7);
    Show(menu);
    menu.stopInputWhenDone = true;
    sounds().clear();
    Key(kBackspace, true);
    Tick(menu);
    Key(kBackspace, false);
    EXPECT_EQ(sounds(), std::vector<std::uint32_t>{4});
    // A cancel reports -1 and not the value 10 under the cursor.
    EXPECT_EQ(cancelled, std::vector<std::int32_t>{-1});
    EXPECT_TRUE(menu.inputDone);
    Tap(menu, kDown);
    EXPECT_EQ(menu.list.cursor, 0u) << "no list input once done";
    // The window is closed at once first. Opening a window that is already open only rebuilds it,
    // whereas this makes the next call a true opening, which lets input in again.
    menu.Open(false, true);
    menu.Open(true, true);
    Tap(menu, kDown);
    EXPECT_EQ(menu.list.cursor, 1u);
    // The start button as a further cancel button.
    menu.extraCancelMask = 0x8;
    Plug(7);
    // The pad is pressed for one frame and let go in the next, as Tap does for a key.
    plat::InputPadChanged(7, Pad(plat::kPadStart));
    Tick(menu);
    plat::InputPadChanged(7, Pad());
    Tick(menu);
    EXPECT_EQ(cancelled.size(), 2u);
    // The notify callback runs for cancels as well: one from the backspace key and one from the
    // pad.
    EXPECT_EQ(notified, 2);
    menu.Terminate();
}

TEST_F(MenuWindowTest, OpeningTwiceRebuildsWithoutRestartingAndASlideCloseStaysRegistered) {
    TestMenu menu(6, 7);
    menu.Initialize();
    menu.Open(true, false);
    Tick(menu);
    Tick(menu);
    // Two frames into the opening the counter has left its start, so a restart by the second Open
    // would show as a different number.
    const std::int32_t counter = menu.transitionCounter;
    // The smaller item count proves that the second opening rebuilt the list: three items instead
    // of six.
    menu.n = 3;
    menu.Open(true, false);
    EXPECT_EQ(menu.transitionCounter, counter) << "the running opening goes on";
    EXPECT_EQ(menu.builds, 2);
    EXPECT_EQ(menu.list.count, 3u);
    EXPECT_EQ(menu.opens, 2);
    EXPECT_TRUE(menu.IsRegistered());
    for (const bool slide : {true, false}) {
        // Each round starts from a fully open window, so only the kind of closing differs between
        // the two.
        menu.Open(true, true);
        menu.slideTransition = slide;
        menu.Open(false, false);
        EXPECT_EQ(menu.IsRegistered(), slide) << slide;
        EXPECT_EQ(menu.transitionLength, slide ? 16 : 8);
        int updates = 0;
        // The limit of 50 ends the loop if the window never stops being busy; the count below then
        // fails instead of the test hanging.
        while (menu.IsBusy() && updates < 50) {
            menu.Update();
            ++updates;
        }
        // The window is busy for exactly the length of its transition: 16 updates for a slide and
        // 8 without one.
        EXPECT_EQ(updates, slide ? 16 : 8);
        menu.Open(false, true);
    }
    menu.Terminate();
}

TEST_F(MenuWindowTest, PagingAndScrollingByTheLineObjects) {
    TestMenu big(32, 11);
    big.first = 0;
    big.n = 32;
    Show(big);
    big.list.SetCursor(20);
    big.list.PageUp();
    EXPECT_EQ(big.list.top, 10u) << "up by 10 rows";
    big.list.PlaceCursor(19);
    big.list.PageDown();
    // The two page steps are not equal. With eleven line objects a page up moves ten rows and a
    // page down nine, so the top goes from 10 to 10 + 9 = 19.
    EXPECT_EQ(big.list.top, 19u) << "down by 9 rows";
    big.Terminate();
    TestMenu small(2, 3);
    small.first = 0;
    small.n = 2;
    Show(small);
    Tap(small, kDown);
    Tap(small, kDown);
    // Both items fit on the lines, so the second step down goes from row 1 back to row 0 without
    // the list having to scroll.
    EXPECT_FALSE(small.list.IsScrolling());
    EXPECT_EQ(small.list.cursor, 0u) << "wrapped without a jump";
    small.Terminate();
}

TEST_F(MenuWindowTest, PoolFaultsLeaveEmptyMenusAndNoLeaks) {
    // 2000 items into a menu of 999 keep within its records and storage.
    TestMenu many(999, 11);
    many.first = 0;
    many.n = 2000;
    Show(many);
    // The builder tries to add 2000 values and those past the capacity are dropped, which leaves
    // the values 0 to 998.
    EXPECT_EQ(many.list.count, 999u);
    EXPECT_EQ(many.list.recordCount, 999u);
    many.Terminate();
    // An exhausted value pool: a menu without records adds nothing.
    DestroyMenuValuePool();
    // Four records are fewer than the six the menu asks for. A run is given whole or not at all,
    // so the menu gets none rather than the first four.
    ASSERT_TRUE(CreateMenuValuePool(4));
    TestMenu starved(6, 7);
    Show(starved);
    EXPECT_EQ(starved.valueRecords, nullptr);
    EXPECT_EQ(starved.list.count, 0u);
    // Deciding and moving must also cope with a list that has no item under the cursor.
    Tap(starved, kReturn);
    Tap(starved, kDown);
    EXPECT_TRUE(decided.empty());
    starved.Terminate();
    // A failed creation leaves no pool; a second creation frees the first block (the
    // fixture's heap checks that nothing leaked).
    EXPECT_FALSE(CreateMenuValuePool(0x40000000u));
    // The pool of four was still there when the oversized one was asked for, so a failed creation
    // gives up the old pool too.
    EXPECT_EQ(GetMenuValuePoolCapacity(), 0u);
    ASSERT_TRUE(CreateMenuValuePool(16));
    ASSERT_TRUE(CreateMenuValuePool(32));
    EXPECT_EQ(GetMenuValuePoolCapacity(), 32u);
}

// A menu that fills its items and keeps every other default of the base.
class ItemsOnlyMenu : public CMenuWindow {
public:
    ItemsOnlyMenu() : CMenuWindow(8, 5) {}
    void BuildItems() override {
        for (std::int32_t v = 0; v < 4; ++v) list.AddValueItem(30 + v);
    }
};

// And one that keeps every default, its items too.
class BareMenu : public CMenuWindow {
public:
    BareMenu() : CMenuWindow(8, 5) {}
};

TEST_F(MenuWindowTest, AMenuKeepingEveryDefaultHasNoTextsNoColourAndEveryItemSelectable) {
    ItemsOnlyMenu menu;
    Show(menu);
    ASSERT_EQ(menu.list.count, 4u);
    EXPECT_EQ(menu.GetTitleText(), nullptr);
    EXPECT_EQ(menu.list.titleCallback, nullptr) << "no title asked for at the draw";
    EXPECT_EQ(menu.list.helpBoard, nullptr) << "no help board attached";
    EXPECT_EQ(menu.helpBoard.text, nullptr) << "the cursor item's help, stored by the update";
    for (std::uint32_t i = 0; i < menu.list.count; ++i) {
        const MenuValueRecord* r = static_cast<const MenuValueRecord*>(menu.list.GetItem(i)->shownData);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(menu.GetItemText(r), nullptr) << i;
        EXPECT_EQ(menu.GetHelpText(r), nullptr) << i;
        EXPECT_EQ(menu.GetItemColor(r), -1) << i;
        EXPECT_TRUE(menu.IsItemSelectable(r)) << i;
    }
    // The lines colour each row by its state alone, and every row can be decided.
    for (std::uint32_t i = 1; i < 4; ++i)
        EXPECT_EQ(menu.lines[i].TextColour(), CListLineCtrlWithFont::kDefaultColour) << i;
    // Four rounds visit every row: each decides the row under the cursor and then steps down,
    // which gives 30, 31, 32 and 33 in that order.
    for (int row = 0; row < 4; ++row) {
        sounds().clear();
        Tap(menu, kReturn);
        EXPECT_EQ(sounds(), std::vector<std::uint32_t>{1}) << "the decide sound, never the error sound: " << row;
        Tap(menu, kDown);
    }
    EXPECT_EQ(decided, (std::vector<std::int32_t>{30, 31, 32, 33}));
    // The defaults change nothing of the menu's own.
    menu.OnOpen();
    // The hooks are called directly, outside an opening or closing, to show that the base versions
    // touch neither the items nor the open state.
    menu.OnClose();
    menu.BindLines();
    EXPECT_EQ(menu.list.count, 4u);
    EXPECT_EQ(menu.state, CPartWindow::kOpen);
    menu.Terminate();

    // Without items of its own the menu is empty; its cursor value and decided value are
    // the fallback, -1 until the owner sets another.
    BareMenu bare;
    Show(bare);
    EXPECT_EQ(bare.list.count, 0u);
    EXPECT_EQ(bare.GetCursorData(), nullptr);
    EXPECT_EQ(bare.list.GetCursorData(), nullptr);
    EXPECT_EQ(bare.GetCursorValue(), -1);
    EXPECT_EQ(bare.GetDecidedValue(), -1);
    // Both getters read the fallback at the time of the call, so the change shows without a new
    // opening or update.
    bare.defaultValue = 7;
    EXPECT_EQ(bare.GetCursorValue(), 7);
    EXPECT_EQ(bare.GetDecidedValue(), 7);
    Tap(bare, kReturn);
    // The four values are those of the first menu, since both menus report into the same fixture.
    EXPECT_EQ(decided.size(), 4u) << "an empty list decides nothing";
    bare.Terminate();
}

// The inline setters: sounds, close on cancel, and the value-changed flag cleared.
TEST_F(MenuWindowTest, TheSoundAndCloseSettersAndTheFirstDecidedValue) {
    TestMenu menu(6, 7);
    Show(menu);
    // The first switch is for the decide sounds and the second for the cancel sound, as the later
    // call with false and true shows by leaving only sound 4.
    menu.SetSounds(false, false);
    menu.SetCloseOnCancel(false);
    sounds().clear();
    Tap(menu, kReturn);
    Tap(menu, kBackspace);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(decided, std::vector<std::int32_t>{10});
    EXPECT_EQ(cancelled, std::vector<std::int32_t>{-1});
    EXPECT_FALSE(menu.inputDone) << "a cancel without close on cancel leaves the window open";
    // A value 12 that may not be chosen is silent too without the decide sound.
    menu.SetSounds(false, true);
    // Index 2 holds the value 12. The return key would give the error sound 5 there, so a list
    // with only 4 in it shows that this sound was off as well.
    menu.list.SetCursor(2);
    Tick(menu);
    Tap(menu, kReturn);
    Tap(menu, kBackspace);
    EXPECT_EQ(sounds(), std::vector<std::uint32_t>{4});
    menu.SetCloseOnCancel(true);
    Tap(menu, kBackspace);
    EXPECT_TRUE(menu.inputDone);
    // The first element whose decided bit is set, in storage order, whatever the cursor.
    menu.list.SetCursor(4);
    // The bits are set by hand, the later item first, so that neither the order of setting nor the
    // cursor on item 4 can explain the result 11.
    menu.list.GetItem(3)->flags |= CListElement::kDecided;
    menu.list.GetItem(1)->flags |= CListElement::kDecided;
    EXPECT_EQ(menu.GetDecidedValue(), 11);
    EXPECT_EQ(menu.GetCursorValue(), 14);
    // With no bit left the getter falls back to the default value, -1.
    menu.list.ClearDecided();
    EXPECT_EQ(menu.GetDecidedValue(), -1);
    // The flag is raised by hand, so the clearing is tested without going through a decision.
    menu.valueChanged = true;
    menu.ClearValueChanged();
    EXPECT_FALSE(menu.valueChanged);
    menu.Terminate();
}

} // namespace
