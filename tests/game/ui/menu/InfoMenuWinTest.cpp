// The pause screen's window on the pause rig, over a screen of the test's own: every
// entry built in the one buffer and taken down again, the forced close by the battle
// flags, the retreat and quit questions, and the pause menu's lists and colours.
#include "tests/game/ui/menu/PauseMenuRig.h"

#include "tests/game/ui/RunningScreen.h"

#include "game/battle/Battle.h"
#include "game/data/ItemFixData.h"
#include "game/main/Main.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/menu/InfoMenuWin.h"
#include "game/ui/menu/PauseBag.h"
#include "platform/Input.h"
#include "game/ui/window/MenuWindow.h"
#include "source/system/PadManager.h"

#include <memory>
#include <vector>

namespace pauserig {

namespace {

class InfoMenuWinTest : public PauseMenuRig {
protected:
    InfoMenuWinTest() { programHeap = true; }
    void SetUp() override {
        PauseMenuRig::SetUp();
        SetUIWindowFrameOps(&uitest::kRunningScreenOps);
        uitest::g_runningScreen = {};
        CMain::Instance()->SetCurrentFrame(reinterpret_cast<CFrame*>(&uitest::g_runningScreen));
        CMain::Instance()->SetQuitFlag(0);
        CUIPlayLog::Create();
        InitPadManager();
    }
    void TearDown() override {
        CInfoMenuWin::Detach(nullptr);
        CInfoMenuWin::Destroy();
        SetRetreatActionKindQuery(nullptr);
        SetPauseActionPromptQuery(nullptr);
        // The tables live in the program heap the rig lays out anew for each test.
        CAllItemFixData::Destroy();
        CUIPlayLog::Destroy();
        TermPadManager();
        CMain::Instance()->SetQuitFlag(0);
        CMain::Instance()->SetCurrentFrame(nullptr);
        SetUIWindowFrameOps(nullptr);
        PauseMenuRig::TearDown();
    }
    // The pause screen of the scene type (0: camp or town), attached and opened.
    CInfoMenuWin& OpenPause(std::int32_t sceneType) {
        UseScene(0, sceneType, 1);
        CInfoMenuWin::Create();
        CInfoMenuWin* win = CInfoMenuWin::GetInstance();
        EXPECT_NE(win, nullptr);
        EXPECT_TRUE(CInfoMenuWin::Attach(nullptr));
        CInfoMenuWin::OpenMenu();
        return *win;
    }
    static bool Registered(const CUIWindow* w) {
        for (const CUIWindow* s : uitest::g_runningScreen.slots)
            if (s == w) return true;
        return false;
    }
    static std::vector<std::int32_t> Listed(const CMenuWindow& menu) {
        std::vector<std::int32_t> values;
        for (std::uint32_t i = 0; i < menu.list.count; ++i) {
            const CListElement* e = menu.list.GetItem(i);
            const auto* r = static_cast<const MenuValueRecord*>(e->shownData != nullptr ? e->shownData : e->addedData);
            values.push_back(r->value);
        }
        return values;
    }
    // Nothing of the pause screen but the window itself left in the screen.
    static void ExpectOnlyWindowLeft(const CInfoMenuWin& win) {
        for (const CUIWindow* s : uitest::g_runningScreen.slots) EXPECT_EQ(s, &win) << "a pause window stayed in the screen";
        EXPECT_EQ(win.GetCurrentSubMenu(), nullptr);
        for (std::uint32_t k = 0; k < CInfoMenuWin::kSubMenus; ++k)
            EXPECT_EQ(win.GetSubMenu(static_cast<CInfoMenuWin::SubMenu>(k)), nullptr) << k;
        EXPECT_EQ(win.GetReservedElementsUsed(), 0u);
        EXPECT_EQ(win.GetReservedRecordsUsed(), 0u);
    }
};

struct EntryCase {
    std::int32_t code;
    CInfoMenuWin::SubMenu kind;
};
constexpr EntryCase kEntries[] = {
    {CMenuBtlPause::kSpoils, CInfoMenuWin::kSpoilsMenu},         {CMenuBtlPause::kStatus, CInfoMenuWin::kStatusMenu},
    {CMenuBtlPause::kCollection, CInfoMenuWin::kCollectionMenu}, {CMenuBtlPause::kSystem, CInfoMenuWin::kSystemMenu},
    {CMenuBtlPause::kBag, CInfoMenuWin::kBagMenu},               {CMenuBtlPause::kEquipment, CInfoMenuWin::kEquipmentMenu},
    {CMenuBtlPause::kActions, CInfoMenuWin::kActionMenu},        {CMenuBtlPause::kBattleInfo, CInfoMenuWin::kBattleInfoMenu},
};

// Each sub-menu is built in the one buffer, takes its lists from the reserved blocks
// (not the screen's pools), and its cancel brings the pause menu back with every
// reference cleared and both counts at 0; rounds of this take nothing from the heap.
TEST_F(InfoMenuWinTest, EverySubMenuOpensInTheBufferAndClosesWithoutAllocating) {
    CInfoMenuWin& win = OpenPause(1);
    ASSERT_TRUE(win.HasSubMenuBuffer());
    EXPECT_TRUE(CInfoMenuWin::IsOpen());
    EXPECT_TRUE(Registered(&win.pauseMenu));
    EXPECT_EQ(uitest::g_runningScreen.focus, &win.pauseMenu);
    const std::uint32_t poolUsed = GetListElementPoolUsed();
    const std::uint64_t heapBefore = HeapUsed();
    const void* firstAddress = nullptr;
    for (std::uint32_t round = 0; round < 4; ++round) {
        for (const EntryCase& c : kEntries) {
            SCOPED_TRACE(testing::Message() << "entry " << c.code << " round " << round);
            win.OpenSubMenu(c.code);
            CMenuWindow* menu = win.GetCurrentSubMenu();
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(win.GetSubMenu(c.kind), menu);
            if (firstAddress == nullptr) firstAddress = menu;
            EXPECT_EQ(static_cast<const void*>(menu), firstAddress) << "one buffer for every sub-menu";
            EXPECT_TRUE(Registered(menu));
            EXPECT_FALSE(Registered(&win.pauseMenu)) << "the pause menu gives way";
            EXPECT_EQ(uitest::g_runningScreen.focus, menu);
            EXPECT_GT(win.GetReservedRecordsUsed(), 0u) << "the lists come from the reserved block";
            EXPECT_EQ(GetListElementPoolUsed(), poolUsed) << "nothing from the screen's pool";
            EXPECT_EQ(HeapUsed(), heapBefore) << "no heap allocation while open";
            for (int i = 0; i < 30 && menu->IsBusy(); ++i) menu->Update();
            ASSERT_FALSE(menu->IsBusy());
            menu->DrawMain();
            menu->OnCancel();
            EXPECT_EQ(win.GetCurrentSubMenu(), nullptr);
            // Destroyed in place at the window's next step, not inside its own cancel.
            win.Update();
            EXPECT_TRUE(Registered(&win.pauseMenu));
            EXPECT_EQ(uitest::g_runningScreen.focus, &win.pauseMenu);
            EXPECT_EQ(win.GetReservedElementsUsed(), 0u);
            EXPECT_EQ(win.GetReservedRecordsUsed(), 0u);
            for (std::uint32_t k = 0; k < CInfoMenuWin::kSubMenus; ++k)
                EXPECT_EQ(win.GetSubMenu(static_cast<CInfoMenuWin::SubMenu>(k)), nullptr);
        }
    }
    EXPECT_EQ(HeapUsed(), heapBefore);
    EXPECT_TRUE(CInfoMenuWin::IsOpen());
}

// A decide a sub-menu acts on in place (a collection category, a member chosen) keeps
// it open; only the end of its input, its cancel, closes it.
// The pause screen destroyed while a sub-menu stands open in its buffer: the sub-menu
// is destroyed in place first, so nothing of the screen stays in the running screen's
// slots (its nested menus included) and the focus is on none of it.
TEST_F(InfoMenuWinTest, DestroyedWithASubMenuOpenItLeavesNoWindowInTheScreen) {
    for (const std::int32_t entry : {CMenuBtlPause::kSystem, CMenuBtlPause::kCollection, CMenuBtlPause::kEquipment}) {
        SCOPED_TRACE(entry);
        CInfoMenuWin& win = OpenPause(1);
        win.OpenSubMenu(entry);
        ASSERT_NE(win.GetCurrentSubMenu(), nullptr);
        ASSERT_FALSE(uitest::g_runningScreen.slots.empty());
        CInfoMenuWin::Detach(nullptr);
        CInfoMenuWin::Destroy();
        EXPECT_TRUE(uitest::g_runningScreen.slots.empty()) << uitest::g_runningScreen.slots.size() << " windows stayed";
        EXPECT_EQ(uitest::g_runningScreen.focus, nullptr);
        uitest::g_runningScreen = {};
    }
}

TEST_F(InfoMenuWinTest, ADecideInsideASubMenuKeepsItOpen) {
    CInfoMenuWin& win = OpenPause(1);
    for (const std::int32_t code : {CMenuBtlPause::kCollection, CMenuBtlPause::kStatus, CMenuBtlPause::kEquipment}) {
        SCOPED_TRACE(testing::Message() << "entry " << code);
        win.OpenSubMenu(code);
        CMenuWindow* menu = win.GetCurrentSubMenu();
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < 30 && menu->IsBusy(); ++i) menu->Update();
        menu->list.decisionValid = true;
        menu->OnDecide();
        EXPECT_EQ(win.GetCurrentSubMenu(), menu);
        menu->OnCancel();
        EXPECT_EQ(win.GetCurrentSubMenu(), nullptr);
        win.Update();
    }
}

// The window counts as its pause menu when the screen compares the focus; its open
// slot keeps the window base's default, and the pause menu's cancel closes it as
// cancelled.
TEST_F(InfoMenuWinTest, TheWindowIsTheSameAsItsPauseMenuAndTheMenuCancelCloses) {
    CInfoMenuWin& win = OpenPause(1);
    EXPECT_TRUE(win.IsSame(&win));
    EXPECT_TRUE(win.IsSame(&win.pauseMenu));
    EXPECT_FALSE(win.IsSame(&win.retreatYesNo));
    EXPECT_FALSE(win.IsSame(nullptr));
    win.Open(false, true);
    EXPECT_TRUE(CInfoMenuWin::IsOpen()) << "the default open does nothing";
    EXPECT_EQ(win.GetClosedState(), 0u);
    for (int i = 0; i < 30 && win.pauseMenu.IsBusy(); ++i) win.pauseMenu.Update();
    win.pauseMenu.OnCancel();
    EXPECT_FALSE(CInfoMenuWin::IsOpen());
    EXPECT_EQ(win.GetClosedState(), 1u);
    EXPECT_FALSE(win.pauseMenu.HasInputFocus());
}

// The battle flags of the mask close the whole pause screen at once, with a sub-menu
// (the system menu with its settings hub open) or the pause menu still opening; bit 8
// keeps the pads locked. Bits 19, 20 and 30 (the list the mask was once described by)
// do not close it.
TEST_F(InfoMenuWinTest, TickBattleClosesOnEachBitOfTheMask) {
    struct Case {
        std::uint32_t bit;
        bool closes;
    };
    const Case cases[] = {{8, true},  {10, true},  {18, true},  {22, true},  {23, true}, {24, true},
                          {39, true}, {42, true},  {19, false}, {20, false}, {30, false}};
    CPadManager* pads = CPadManager::Instance();
    ASSERT_NE(pads, nullptr);
    for (const Case& c : cases) {
        for (bool withSubMenu : {false, true}) {
            SCOPED_TRACE(testing::Message() << "bit " << c.bit << (withSubMenu ? " with the system menu" : ""));
            CInfoMenuWin& win = OpenPause(1);
            EXPECT_EQ(pads->IsActionMapEnabled(), 0);
            if (withSubMenu) {
                win.OpenSubMenu(CMenuBtlPause::kSystem);
                ASSERT_NE(win.GetCurrentSubMenu(), nullptr);
                win.GetCurrentSubMenu()->list.SelectValue(3);
            }
            env.SetFlags(1ull << c.bit);
            CInfoMenuWin::TickBattle();
            EXPECT_EQ(CInfoMenuWin::IsOpen(), !c.closes);
            if (c.closes) {
                ExpectOnlyWindowLeft(win);
                EXPECT_EQ(win.pauseMenu.state, CPartWindow::kClosed);
                EXPECT_EQ(pads->IsActionMapEnabled(), c.bit == 8 ? 0 : 1);
            }
            env.SetFlags(0);
            CInfoMenuWin::Detach(nullptr);
            CInfoMenuWin::Destroy();
            EXPECT_TRUE(uitest::g_runningScreen.slots.empty()) << "nothing left registered";
            EXPECT_EQ(pads->IsActionMapEnabled(), 1);
        }
    }
}

// The player's state and its unit's actor decide whether the retreat is asked: a
// special state or an actor outside kinds 4, 5 and 12 gets the notice instead.
TEST_F(InfoMenuWinTest, TheRetreatIsRefusedForASpecialStateOrABusyActor) {
    static bool s_inAllowedKind = true;
    SetRetreatActionKindQuery([](std::int32_t) { return s_inAllowedKind; });
    auto battle = std::make_unique<CBattle>();
    CBattle::SetInstance(battle.get());
    CArmy& unit = battle->GetArmy(5);
    unit.SetFlags(1);
    unit.SetSide(0);
    unit.SetActorId(7);
    CPlayerManager::GetInstance()->GetPlayer(0)->SetUnitSlot(5);
    struct Case {
        bool special;
        bool allowedKind;
        std::int32_t dialog;
        const char* text;
    };
    const Case cases[] = {{false, true, CInfoMenuWin::kRetreatAsked, "Retreat"},
                          {true, true, CInfoMenuWin::kRetreatRefused, nullptr},
                          {false, false, CInfoMenuWin::kRetreatRefused, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "special " << c.special << " allowed kind " << c.allowedKind);
        CPlayerManager::GetInstance()->SetStateBit(0, CBattlePlayer::kWarpingOut, c.special);
        s_inAllowedKind = c.allowedKind;
        CInfoMenuWin& win = OpenPause(1);
        win.OpenSubMenu(CMenuBtlPause::kRetreat);
        EXPECT_EQ(win.GetDialogState(), c.dialog);
        EXPECT_FALSE(win.IsActive());
        EXPECT_NE(uitest::g_runningScreen.focus, &win.pauseMenu);
        CInfoMenuWin::Detach(nullptr);
        CInfoMenuWin::Destroy();
    }
    CPlayerManager::GetInstance()->SetStateBit(0, CBattlePlayer::kWarpingOut, false);
    CBattle::SetInstance(nullptr);
}

// Yes to the retreat raises bit 39 only once the message window is idle; with the bit in
// the battle flags the next tick closes the pause screen.
TEST_F(InfoMenuWinTest, AConfirmedRetreatWaitsForTheMessageThenCloses) {
    CInfoMenuWin& win = OpenPause(1);
    win.OpenSubMenu(CMenuBtlPause::kRetreat);
    ASSERT_EQ(win.GetDialogState(), CInfoMenuWin::kRetreatAsked);
    win.talkWindow.textBox.pageDone = 1;
    win.Update();
    ASSERT_EQ(win.GetDialogState(), CInfoMenuWin::kRetreatAnswering);
    EXPECT_EQ(win.retreatYesNo.list.GetCursorData() != nullptr
                  ? static_cast<const MenuValueRecord*>(win.retreatYesNo.list.GetCursorData())->value
                  : -1,
              1)
        << "the cursor starts on No";
    win.retreatYesNo.result = 0;
    win.retreatYesNo.notifyCallback(win.retreatYesNo.notifyContext);
    EXPECT_EQ(win.GetDialogState(), CInfoMenuWin::kRetreatConfirmed);
    ASSERT_NE(win.talkWindow.state, CTalkWindow::kIdle) << "the message is still closing";
    win.Update();
    EXPECT_EQ(env.GetPendingSetMask() & CInfoMenuWin::kRetreatRequestFlag, 0u) << "not while the message closes";
    for (int i = 0; i < 60 && win.talkWindow.state != CTalkWindow::kIdle; ++i) win.Update();
    ASSERT_EQ(win.talkWindow.state, CTalkWindow::kIdle);
    win.Update();
    EXPECT_NE(env.GetPendingSetMask() & CInfoMenuWin::kRetreatRequestFlag, 0u);
    env.ApplyFlagMasks();
    CInfoMenuWin::TickBattle();
    EXPECT_FALSE(CInfoMenuWin::IsOpen());
    ExpectOnlyWindowLeft(win);
}

// No to the quit question gives the pause menu back with its cursor where it was; yes
// sets the quit flag only once the message window is idle.
TEST_F(InfoMenuWinTest, TheQuitQuestionKeepsTheCursorOnNoAndQuitsOnYes) {
    CInfoMenuWin& win = OpenPause(1);
    win.pauseMenu.list.SelectValue(CMenuBtlPause::kQuit);
    const std::uint32_t cursor = win.pauseMenu.list.cursor;
    for (bool yes : {false, true}) {
        win.OpenSubMenu(CMenuBtlPause::kQuit);
        ASSERT_EQ(win.GetDialogState(), CInfoMenuWin::kQuitAsked);
        win.talkWindow.textBox.pageDone = 1;
        win.Update();
        ASSERT_EQ(win.GetDialogState(), CInfoMenuWin::kQuitAnswering);
        win.quitYesNo.result = yes ? 0 : 1;
        win.quitYesNo.notifyCallback(win.quitYesNo.notifyContext);
        if (!yes) {
            EXPECT_EQ(win.GetDialogState(), CInfoMenuWin::kNoDialog);
            EXPECT_EQ(uitest::g_runningScreen.focus, &win.pauseMenu);
            EXPECT_EQ(win.pauseMenu.list.cursor, cursor);
            for (int i = 0; i < 60 && (win.talkWindow.state != CTalkWindow::kIdle || win.quitYesNo.IsBusy()); ++i)
                win.Update();
            continue;
        }
        EXPECT_EQ(CMain::Instance()->GetQuitFlag(), 0);
        for (int i = 0; i < 60 && win.talkWindow.state != CTalkWindow::kIdle; ++i) {
            EXPECT_EQ(CMain::Instance()->GetQuitFlag(), 0) << "not before the message is idle";
            win.Update();
        }
        win.Update();
        EXPECT_EQ(CMain::Instance()->GetQuitFlag(), 1);
    }
}

// The two lists (the camp's has no retreat), the colours of the system and bag entries,
// and the prompt of kind 11 that leaves only the action entry, with the cursor on it.
TEST_F(InfoMenuWinTest, ThePauseMenuListsColoursAndThePromptRule) {
    CMenuBtlPause camp(1), battle(0);
    for (CMenuBtlPause* m : {&camp, &battle}) {
        m->Initialize();
        m->Open(true, true);
    }
    EXPECT_EQ(Listed(camp), (std::vector<std::int32_t>{3, 5, 6, 1, 7, 2, 10}));
    EXPECT_EQ(Listed(battle), (std::vector<std::int32_t>{3, 0, 1, 7, 2, 8, 4, 10}));
    EXPECT_EQ(battle.extraCancelMask, 0x8u);
    EXPECT_EQ(camp.extraCancelMask, 0x100008u);
    EXPECT_STREQ(CMenuBtlPause::GetEntryText(9), "");
    EXPECT_STREQ(CMenuBtlPause::GetEntryText(11), "");
    EXPECT_STREQ(CMenuBtlPause::GetEntryText(10), "Quit Game");

    MenuValueRecord bag{0, CMenuBtlPause::kBag}, retreat{0, CMenuBtlPause::kRetreat}, actions{0, CMenuBtlPause::kActions};
    EXPECT_EQ(camp.GetItemColor(&bag), 14);
    CItemFixData material;
    material.Reset();
    material.id = 10;
    material.bag = 0;
    ASSERT_TRUE(fixtures::PutTableRecord<CAllItemFixData>(material));
    UseSave(fixtures::SaveDataBuilder().Item(10, 5).With([](CGameSaveData& s) { s.materialBag.SetUsableCapacity(0); }));
    EXPECT_EQ(camp.GetItemColor(&bag), 20) << "the materials over their limit";

    EXPECT_TRUE(battle.IsItemSelectable(&retreat));

    static bool s_prompt = false;
    SetPauseActionPromptQuery([] { return s_prompt; });
    s_prompt = true;
    for (std::int32_t code : {0, 1, 2, 3, 4, 5, 6, 8, 10}) {
        MenuValueRecord r{0, code};
        EXPECT_FALSE(battle.IsItemSelectable(&r)) << code;
    }
    EXPECT_TRUE(battle.IsItemSelectable(&actions));
    battle.list.SelectValue(CMenuBtlPause::kSystem);
    battle.BindLines();
    EXPECT_EQ(battle.GetCursorValue(), CMenuBtlPause::kActions);
    s_prompt = false;
    EXPECT_TRUE(battle.IsItemSelectable(&retreat));
    for (CMenuBtlPause* m : {&camp, &battle}) {
        m->Open(false, true);
        m->Terminate();
    }
}

} // namespace

namespace {

// The pause screen's bag entry: deciding the recipe pocket opens it beside the pocket
// list with the header, the pocket takes the pad (a cancel reaches it, not the list),
// and its cancel hands the pad back to the list, the bag still open.
TEST_F(InfoMenuWinTest, TheBagOpensItsRecipePocketBesideThePocketList) {
    UseSave(fixtures::SaveDataBuilder().Medals(7).With([](CGameSaveData& s) { s.recipeSet[0] = 1u << 3; }));
    CInfoMenuWin& win = OpenPause(1);
    win.OpenSubMenu(CMenuBtlPause::kBag);
    auto* bag = static_cast<CMenuPauseBag*>(win.GetCurrentSubMenu());
    ASSERT_NE(bag, nullptr);
    ASSERT_EQ(win.GetSubMenu(CInfoMenuWin::kBagMenu), bag);
    for (int i = 0; i < 30 && bag->IsBusy(); ++i) bag->Update();
    ASSERT_EQ(bag->list.count, 5u) << "no cure stones without game flag 9";
    bag->onDecideCallback(bag->onDecideContext, CMenuBagTop::kRecipes);
    ASSERT_EQ(bag->top.GetCurrentPocket(), CMenuBagTop::kRecipes);
    bag->UpdateMain();
    EXPECT_EQ(bag->top.recipes.state, 0);
    ASSERT_EQ(bag->top.recipes.itemCount, 1);
    EXPECT_EQ(bag->top.recipes.items[0].id, 3);

    drawList->ResetQueue();
    bag->DrawMain();
    const auto queued = [&](const void* block) {
        for (std::uint32_t i = 0; i < drawList->Count(); ++i)
            if (drawList->Entries()[i].first == block) return true;
        return false;
    };
    EXPECT_TRUE(queued(&bag->top.m_header)) << "the header with the medals";
    EXPECT_TRUE(queued(&bag->top.recipes.prims)) << "the pocket beside the list";

    constexpr std::uint8_t kCancelKey = 14;
    plat::InputKeyEvent(kCancelKey, true);
    ::UpdateInput();
    bag->UpdateInput();
    bag->UpdateMain();
    plat::InputKeyEvent(kCancelKey, false);
    ::UpdateInput();
    EXPECT_EQ(bag->top.GetCurrentPocket(), -1) << "the pocket's cancel closed it";
    EXPECT_EQ(win.GetCurrentSubMenu(), bag) << "the list did not take the cancel";
}

} // namespace

} // namespace pauserig
