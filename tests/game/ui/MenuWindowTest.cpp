#include "ListFixture.h"
#include "MenuScreenStandIn.h"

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
        for (std::int32_t v = 0; v < n; ++v) list.AddValueItem(first + v);
    }
    bool IsItemSelectable(const MenuValueRecord* r) override { return r == nullptr || r->value != 12; }
    void OnOpen() override { ++opens; }
    std::int32_t first = 10, n = 6;
    int builds = 0, opens = 0;
};

class MenuWindowTest : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        ASSERT_TRUE(CreateMenuValuePool(2048));
        SetUIWindowFrameOps(&kMenuTestOps);
        CMain::Instance()->SetCurrentFrame(reinterpret_cast<CFrame*>(&g_menuScreen));
        g_menuScreen = {};
    }
    void TearDown() override {
        CMain::Instance()->SetCurrentFrame(nullptr);
        SetUIWindowFrameOps(nullptr);
        g_menuScreen = {};
        DestroyMenuValuePool();
        ListFixture::TearDown();
    }
    // Opens the menu at once with the focus, with its results counted.
    void Show(TestMenu& menu) {
        menu.Initialize();
        menu.SetNotify(this, [](void* c) { ++static_cast<MenuWindowTest*>(c)->notified; });
        menu.SetDecideCallback(this, [](void* c, std::int32_t v) { static_cast<MenuWindowTest*>(c)->decided.push_back(v); });
        menu.SetCancelCallback(this, [](void* c, std::int32_t v) { static_cast<MenuWindowTest*>(c)->cancelled.push_back(v); });
        menu.Open(true, true);
        menu.SetInputFocus(true);
        menu.Update();
    }
    void Tick(TestMenu& menu) {
        Step();
        menu.UpdateInput();
        menu.Update();
    }
    void Tap(TestMenu& menu, std::uint8_t key) {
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
    sounds().clear();
    Tap(menu, kReturn);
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
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(menu.GetCursorValue(), 12);
    // A value equal to the default: a result, not a change.
    menu.first = -1;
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
    g_menuScreen.panelShown = true;
    Tick(menu);
    EXPECT_TRUE(menu.list.inactive);
    const void* before = menu.list.GetCursorData();
    Tap(menu, kDown);
    EXPECT_EQ(menu.list.GetCursorData(), before);
    g_menuScreen.panelShown = false;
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
    EXPECT_EQ(cancelled, std::vector<std::int32_t>{-1});
    EXPECT_TRUE(menu.inputDone);
    Tap(menu, kDown);
    EXPECT_EQ(menu.list.cursor, 0u) << "no list input once done";
    menu.Open(false, true);
    menu.Open(true, true);
    Tap(menu, kDown);
    EXPECT_EQ(menu.list.cursor, 1u);
    // The start button as a further cancel button.
    menu.extraCancelMask = 0x8;
    Plug(7);
    plat::InputPadChanged(7, Pad(plat::kPadStart));
    Tick(menu);
    plat::InputPadChanged(7, Pad());
    Tick(menu);
    EXPECT_EQ(cancelled.size(), 2u);
    EXPECT_EQ(notified, 2);
    menu.Terminate();
}

TEST_F(MenuWindowTest, OpeningTwiceRebuildsWithoutRestartingAndASlideCloseStaysRegistered) {
    TestMenu menu(6, 7);
    menu.Initialize();
    menu.Open(true, false);
    Tick(menu);
    Tick(menu);
    const std::int32_t counter = menu.transitionCounter;
    menu.n = 3;
    menu.Open(true, false);
    EXPECT_EQ(menu.transitionCounter, counter) << "the running opening goes on";
    EXPECT_EQ(menu.builds, 2);
    EXPECT_EQ(menu.list.count, 3u);
    EXPECT_EQ(menu.opens, 2);
    EXPECT_TRUE(menu.IsRegistered());
    for (const bool slide : {true, false}) {
        menu.Open(true, true);
        menu.slideTransition = slide;
        menu.Open(false, false);
        EXPECT_EQ(menu.IsRegistered(), slide) << slide;
        EXPECT_EQ(menu.transitionLength, slide ? 16 : 8);
        int updates = 0;
        while (menu.IsBusy() && updates < 50) {
            menu.Update();
            ++updates;
        }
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
    EXPECT_EQ(big.list.top, 19u) << "down by 9 rows";
    big.Terminate();
    TestMenu small(2, 3);
    small.first = 0;
    small.n = 2;
    Show(small);
    Tap(small, kDown);
    Tap(small, kDown);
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
    EXPECT_EQ(many.list.count, 999u);
    EXPECT_EQ(many.list.recordCount, 999u);
    many.Terminate();
    // An exhausted value pool: a menu without records adds nothing.
    DestroyMenuValuePool();
    ASSERT_TRUE(CreateMenuValuePool(4));
    TestMenu starved(6, 7);
    Show(starved);
    EXPECT_EQ(starved.valueRecords, nullptr);
    EXPECT_EQ(starved.list.count, 0u);
    Tap(starved, kReturn);
    Tap(starved, kDown);
    EXPECT_TRUE(decided.empty());
    starved.Terminate();
    // A failed creation leaves no pool; a second creation frees the first block (the
    // fixture's heap checks that nothing leaked).
    EXPECT_FALSE(CreateMenuValuePool(0x40000000u));
    EXPECT_EQ(GetMenuValuePoolCapacity(), 0u);
    ASSERT_TRUE(CreateMenuValuePool(16));
    ASSERT_TRUE(CreateMenuValuePool(32));
    EXPECT_EQ(GetMenuValuePoolCapacity(), 32u);
}

} // namespace
