// The manual's chapter and page menus on a screen of the test's own, with the page
// reads on the real "BackRead" thread through a stand-in picture loader that records
// the files asked for: the page-to-file table, leafing across the last page, cancel
// while a page fades in, the camp's music, and a close that comes while a read is
// still running.
#include "tests/game/ui/SettingsFixture.h"

#include "game/battle/BattleEnv.h"
#include "game/main/BackReadScheduler.h"
#include "game/ui/menu/ManualMenu.h"
#include "tests/game/ui/menu/ListedValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct StandInServices {
    std::mutex lock;
    std::vector<std::uint32_t> files;
    std::uint32_t target = CMenuManualMain::kNoMusic;
    std::string music;
    // While set, a read waits in the loader until the test lets it go.
    std::atomic<bool> hold{false};
    std::atomic<bool> entered{false};
    std::atomic<bool> returned{false};
};
StandInServices* g_standIn = nullptr;

const ManualServices kStandInServices{
    [](std::uint32_t fileId) -> TextureList* {
        {
            std::lock_guard<std::mutex> guard(g_standIn->lock);
            g_standIn->files.push_back(fileId);
        }
        g_standIn->entered = true;
        while (g_standIn->hold.load()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        g_standIn->returned = true;
        return nullptr;
    },
    []() { return g_standIn->target; },
    [](std::uint32_t id, float fade, bool loop) {
        g_standIn->music += "request " + std::to_string(id) + (fade == 0.4975f ? "" : " bad fade") +
                            (loop ? ";" : " no loop;");
    },
};

class ManualMenuTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        ASSERT_TRUE(CBackReadScheduler::Initialize());
        standIn = std::make_unique<StandInServices>();
        g_standIn = standIn.get();
        SetManualServices(&kStandInServices);
        UseScene(0);
    }
    void TearDown() override {
        if (manual) {
            manual->Clear();
            manual->Terminate();
            manual.reset();
        }
        SetManualServices(nullptr);
        g_standIn = nullptr;
        CBackReadScheduler::Terminate();
        CBattleEnv::SetInstance(nullptr);
        SettingsFixture::TearDown();
    }
    void UseScene(std::int32_t sceneType) {
        S_BATTLE_SCENARIO_SETUP setup;
        setup.sceneType = sceneType;
        env.SetScenarioSetupUnchecked(setup);
        CBattleEnv::SetInstance(&env);
    }
    // The frame loop pumps the reads before it steps the screen.
    void Frame() {
        CBackReadScheduler::Update();
        Tick();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Press(std::uint8_t key) {
        Key(key, true);
        Frame();
        Key(key, false);
        Frame();
    }
    // Frames until the viewer is in the state (at most two seconds of them).
    bool FramesUntil(std::int32_t state) {
        for (int i = 0; i < 120 && Pages().viewerState != state; ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return Pages().viewerState == state;
    }
    void OpenManual() {
        manual = std::make_unique<CMenuManualMain>();
        Show(*manual);
        Frames(2);
    }
    CMenuManualSub& Pages() { return manual->pages; }
    void OpenChapter(std::int32_t chapter) {
        manual->list.SelectValue(chapter);
        Frame();
        Press(kReturn);
        Frames(CPartWindow::kOpenFrames + 2);
        ASSERT_EQ(Pages().viewerState, CMenuManualSub::kPageList);
    }
    void ShowPage(std::int32_t page) {
        Pages().list.SelectValue(page);
        Frame();
        Press(kReturn);
        ASSERT_TRUE(FramesUntil(CMenuManualSub::kShowing));
    }
    std::vector<std::uint32_t> Files() {
        std::lock_guard<std::mutex> guard(standIn->lock);
        return standIn->files;
    }

    CBattleEnv env;
    std::unique_ptr<StandInServices> standIn;
    std::unique_ptr<CMenuManualMain> manual;
};

// Picture p of language 0 is file (p - 1) x 7 + 5723; pages 8-11 and 18-21 show their
// pictures in swapped pairs.
TEST_F(ManualMenuTest, PagesNameTheFilesOfTheirPictures) {
    struct Case {
        std::int32_t page, picture, file;
    } const cases[] = {{0, 1, 5723},  {7, 8, 5772},  {8, 11, 5793},  {9, 12, 5800}, {10, 9, 5779},
                       {11, 10, 5786}, {18, 21, 5863}, {21, 20, 5856}, {22, 23, 5877}, {42, 43, 6017},
                       {43, 0, -1},    {-1, 0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(CMenuManualSub::PagePicture(c.page), c.picture) << c.page;
        EXPECT_EQ(CMenuManualSub::PageFile(c.page), c.file) << c.page;
    }
}

// Chapter 0 lists pages 0..9 under the manual's title; deciding page 8 reads picture
// 11's file on the reading thread, then fades it in and shows it.
TEST_F(ManualMenuTest, DecidingPageEightShowsPictureEleven) {
    OpenManual();
    EXPECT_EQ(ListedValues(*manual), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    OpenChapter(0);
    EXPECT_EQ(ListedValues(Pages()), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Pages().list.rectBottom, 136 + 10 * 48);
    EXPECT_TRUE(Pages().HasInputFocus());
    EXPECT_FALSE(manual->HasInputFocus());
    ShowPage(8);
    EXPECT_EQ(Files(), std::vector<std::uint32_t>{5793});
    EXPECT_EQ(Pages().currentPage, 8);
    EXPECT_FALSE(Pages().HasInputFocus()) << "the list gives the focus up while a page shows";
    EXPECT_EQ(CBackReadScheduler::CountRequests(), 0u) << "the finished read is taken out";
}

// Right on the last page leafs to page 0 of chapter 0 with the move sound; cancel
// then fades it out to chapter 0's list with the cursor on page 0.
TEST_F(ManualMenuTest, RightOnTheLastPageShowsPageZero) {
    OpenManual();
    OpenChapter(5);
    EXPECT_EQ(ListedValues(Pages()), (std::vector<std::int32_t>{33, 34, 35, 36, 37, 38, 39, 40, 41, 42}));
    ShowPage(42);
    sounds().clear();
    Key(kRight, true);
    Frame();
    Key(kRight, false);
    EXPECT_EQ(Pages().pendingState, CMenuManualSub::kFadingOut);
    EXPECT_EQ(sounds(), std::vector<std::uint32_t>{0});
    ASSERT_TRUE(FramesUntil(CMenuManualSub::kLoading)) << "faded out and switched";
    ASSERT_TRUE(FramesUntil(CMenuManualSub::kShowing));
    EXPECT_EQ(Pages().currentPage, 0);
    EXPECT_EQ(Pages().chapter, 0);
    EXPECT_EQ(Files(), (std::vector<std::uint32_t>{6017, 5723}));

    sounds().clear();
    Press(kBackspace);
    EXPECT_EQ(sounds(), std::vector<std::uint32_t>{4});
    ASSERT_TRUE(FramesUntil(CMenuManualSub::kPageList));
    EXPECT_EQ(ListedValues(Pages()), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Pages().GetCursorValue(), 0);
    EXPECT_TRUE(Pages().HasInputFocus());

    // Left on page 0 goes round to the last page.
    ShowPage(0);
    Press(kLeft);
    ASSERT_TRUE(FramesUntil(CMenuManualSub::kLoading));
    ASSERT_TRUE(FramesUntil(CMenuManualSub::kShowing));
    EXPECT_EQ(Pages().currentPage, 42);
    EXPECT_EQ(Pages().chapter, 5);
}

// Cancel while the page fades in does nothing: the page goes on to show and stays.
TEST_F(ManualMenuTest, CancelWhileThePageFadesInIsIgnored) {
    OpenManual();
    OpenChapter(1);
    Pages().list.SelectValue(10);
    Frame();
    Press(kReturn);
    ASSERT_TRUE(FramesUntil(CMenuManualSub::kFadingIn));
    sounds().clear();
    Press(kBackspace);
    EXPECT_EQ(Pages().viewerState, CMenuManualSub::kFadingIn);
    ASSERT_TRUE(FramesUntil(CMenuManualSub::kShowing));
    Frames(20);
    EXPECT_EQ(Pages().viewerState, CMenuManualSub::kShowing);
    EXPECT_EQ(Pages().requestedPage, CMenuManualSub::kNoPage);
    EXPECT_EQ(sounds(), std::vector<std::uint32_t>{});
}

// In the camp the manual plays music 2 and asks for the music it found when it
// closes (unless there was none), or when it is torn down while open; in a battle it
// leaves the music alone.
TEST_F(ManualMenuTest, TheCampsMusicIsSwitchedAndRestored) {
    struct Case {
        std::int32_t scene;
        std::uint32_t target;
        const char* opened;
        const char* closed;
    } const cases[] = {
        {0, 7, "request 2;", "request 2;request 7;"},
        {0, CMenuManualMain::kNoMusic, "request 2;", "request 2;"},
        {1, 7, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        UseScene(c.scene);
        standIn->target = c.target;
        standIn->music.clear();
        OpenManual();
        EXPECT_EQ(standIn->music, c.opened);
        Press(kBackspace);
        manual->Open(false, true);
        EXPECT_EQ(standIn->music, c.closed);
        manual->Clear();
        manual->Terminate();
        manual.reset();
    }
    // Torn down while still open, as a pause screen closed at once tears it down, the
    // camp's music comes back all the same, and only once.
    UseScene(0);
    standIn->target = 7;
    standIn->music.clear();
    OpenManual();
    manual->Clear();
    manual->Terminate();
    manual.reset();
    EXPECT_EQ(standIn->music, "request 2;request 7;");
}

// A page that cannot be read (the queue dropped it, or it was cancelled) goes back to
// the page list instead of waiting for ever.
TEST_F(ManualMenuTest, AReadThatNeverCompletesReturnsToTheList) {
    OpenManual();
    OpenChapter(0);
    Pages().list.SelectValue(3);
    Frame();
    Key(kReturn, true);
    Frame();
    Key(kReturn, false);
    ASSERT_EQ(Pages().pendingState, CMenuManualSub::kLoading);
    CBackReadScheduler::CancelAll();
    while (!CBackReadScheduler::WaitFinished(false)) std::this_thread::sleep_for(std::chrono::microseconds(100));
    ASSERT_TRUE(FramesUntil(CMenuManualSub::kPageList));
    EXPECT_EQ(Pages().GetCursorValue(), 3);
}

class ManualMenuThreadedTest : public ManualMenuTest {};

// The pause screen closes while a page is still being read (the read held in the
// loader), by clearing the menu or by destroying it in place: either waits for the
// read, so the late store never lands in the freed menu, and leaves the scheduler
// empty for the next screen.
TEST_F(ManualMenuThreadedTest, ClosingWhileAPageIsReadWaitsForTheRead) {
    for (const bool clearFirst : {true, false}) {
        SCOPED_TRACE(clearFirst ? "cleared" : "destroyed");
        standIn->entered = standIn->returned = false;
        OpenManual();
        OpenChapter(2);
        standIn->hold = true;
        Pages().list.SelectValue(12);
        Frame();
        Press(kReturn);
        for (int i = 0; i < 2000 && !standIn->entered; ++i) {
            CBackReadScheduler::Update();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(standIn->entered);
        ASSERT_TRUE(CBackReadScheduler::IsRequestInState(LoadManualPicture, CBackReadScheduler::kRunning));
        std::thread release([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            standIn->hold = false;
        });
        if (clearFirst) {
            manual->Clear();
            EXPECT_TRUE(standIn->returned) << "the clear returned before the read did";
            manual->Terminate();
        }
        manual.reset();
        EXPECT_TRUE(standIn->returned) << "the menu went before the read did";
        release.join();
        EXPECT_EQ(CBackReadScheduler::CountRequests(), 0u);
        CBackReadScheduler::Update();
        EXPECT_EQ(CBackReadScheduler::CountRequests(), 0u);
        EXPECT_FALSE(CBackReadScheduler::IsActive());
        uitest::g_runningScreen = {};
    }
}

} // namespace
