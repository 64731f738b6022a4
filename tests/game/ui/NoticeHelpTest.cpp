// The notice panel's help: pages in record order, one per message of its window, the
// pictures read through the real background scheduler and released at the end.
#include "game/battle/BattleEnv.h"
#include "game/data/GameSaveData.h"
#include "game/data/MusicFixData.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/DataArchive.h"
#include "game/main/Main.h"
#include "game/ui/hud/BattleNoticePanel.h"
#include "game/ui/PictureLibrary.h"
#include "source/system/FrameStep.h"
#include "source/system/GraphicsLock.h"
#include "tests/game/ui/PrimFixture.h"
#include "tests/game/ui/QueryFixture.h"
#include "tools/datagen/ScenarioPictureWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

class NoticeHelpTest : public PrimFixture {
protected:
    void SetUp() override {
        PrimFixture::SetUp();
        SetFrameStep(1);
        // Large pictures 0..3 as small stand-ins: the recording device takes no upload
        // of 4 MB or more.
        fixtures::PackedContainerWriter container(0);
        for (std::uint32_t i = 0; i < kScenarioPictures; ++i)
            container.Add(i >= 250 && i <= 253 ? datagen::ScenarioPictureItem(0, true) : fixtures::Bytes{});
        fixtures::LinkDataWriter w;
        w.SetRaw(datagen::kScenarioPictureFirstId, container.Build());
        CloseDataArchive();
        WriteArchive(w);
        ASSERT_TRUE(OpenDataArchive());
        // Topic 3 first, then topic 4's three pages: a picture, the wide text page, a
        // picture the container does not hold.
        AddPage(3, 0, 0);
        AddPage(4, 0, 1);
        AddPage(4, 1, -1);
        AddPage(4, 0, 7);
        CBattleEnv::SetInstance(&env);
        ASSERT_TRUE(CBackReadScheduler::Initialize());
    }
    void TearDown() override {
        CBackReadScheduler::Terminate();
        CBattleEnv::SetInstance(nullptr);
        ClearScenarioPictures();
        Flush();
        CAllCutInHelpFixData::Destroy();
        PrimFixture::TearDown();
    }
    static void AddPage(std::int8_t topic, std::uint8_t layout, std::int8_t picture) {
        CCutInHelpFixData page;
        page.Reset();
        page.topic = topic;
        page.layout = layout;
        page.picture = picture;
        querytest::AddFixtureRecord<CAllCutInHelpFixData>(page);
    }
    // The scene's part: the panel stepped, the scheduler pumped as the main thread does.
    void Step() {
        panel.Update();
        CBackReadScheduler::Update();
    }
    // Steps until the open help is read (state 4), its pictures loaded on the reading
    // thread, for at most 20 seconds.
    void StepUntilReading() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (panel.state != 4 && std::chrono::steady_clock::now() < deadline) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    CBattleEnv env;
    CBattleNoticePanel panel;
};

TEST_F(NoticeHelpTest, AThreePageHelpShowsItsPagesInRecordOrderOnePerMessageAndClosesAfterTheThird) {
    panel.Enqueue(1, 4);
    panel.Open();
    std::vector<std::int32_t> pictures;
    bool loadedWhileReading = false;
    // The read is waited for by time, however loaded the machine (at most 20 s).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int n = 0; n < 2000 && !panel.IsFinished(); ++n) {
        Step();
        if (panel.state == 7 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --n;
        }
        if (panel.state != 4 || panel.window.state != CTalkWindow::kShown) continue;
        if (panel.currentPage < panel.pageCount && panel.currentPage + 1 > pictures.size()) {
            pictures.push_back(panel.pageRecord.picture);
            if (panel.pageRecord.picture == 1) loadedWhileReading = GetScenarioPicture(kLargePictureBase + 1) != nullptr;
            panel.helpPage.Draw();
            EXPECT_EQ(panel.helpPage.prims.picture.IsHidden(), panel.pageRecord.picture != 1)
                << "only picture 1 was read; the wide page has none";
        }
        panel.window.textBox.advanced = 1; // the player moves on
    }
    ASSERT_TRUE(panel.IsFinished()) << "state " << panel.state << " page " << panel.currentPage << " of "
                                    << panel.pageCount << " window " << panel.window.state << " read "
                                    << CBackReadScheduler::GetRequestState(nullptr);
    EXPECT_EQ(pictures, (std::vector<std::int32_t>{1, -1, 7}));
    EXPECT_TRUE(loadedWhileReading) << "read on the loading thread before the pages";
    EXPECT_EQ(GetScenarioPicture(kLargePictureBase + 1), nullptr) << "released at the end";
    EXPECT_EQ(panel.firstPage, 1);
    EXPECT_EQ(panel.pageCount, 3u);
}

// A run of fixed steps holds the fight under a help for a count of steps its own
// counters fix: the page shows at the same update however long the loading thread takes
// (here it is kept busy by another job throughout), its picture already read.
std::atomic<bool> g_loaderHeld{false};
void HoldTheLoader() {
    while (g_loaderHeld.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(NoticeHelpTest, ARunOfFixedStepsShowsTheFirstPageAtTheSameUpdateWhateverTheLoadingThreadDoes) {
    g_loaderHeld.store(true);
    CBackReadScheduler::AddRequest(HoldTheLoader, nullptr, 0);
    CBackReadScheduler::Update();
    CMain::Instance()->SetFixedFrameStep(true);
    panel.Enqueue(1, 4);
    panel.Open();
    int updates = 0;
    while (panel.state != 4 && updates < 10) {
        Step();
        ++updates;
    }
    const bool read = GetScenarioPicture(kLargePictureBase + 1) != nullptr;
    CMain::Instance()->SetFixedFrameStep(false);
    g_loaderHeld.store(false);
    CBackReadScheduler::RemoveRequestAndWait(HoldTheLoader);
    EXPECT_EQ(panel.state, 4) << "still waiting for the loading thread after " << updates << " updates";
    EXPECT_EQ(updates, 3) << "open, load, read";
    EXPECT_TRUE(read) << "the first page's picture";
    EXPECT_EQ(panel.pageRecord.picture, 1);
    panel.Close();
    EXPECT_EQ(GetScenarioPicture(kLargePictureBase + 1), nullptr) << "released by the close";
}

// The battle steps the panel on its step thread while the main thread records frames:
// the help's closing step lets its picture go while a frame may be drawing that picture.
// The main thread here draws the page under the graphics lock every frame, as the frame
// loop draws, and reads the picture's slot afresh each time; the step thread takes the
// help from its first page through the close to finished. Each frame ends as the frame
// loop's present ends it: the device takes a handful of display lists a frame, and a
// release past them would not wait for the words that name its picture.
TEST_F(NoticeHelpTest, TheClosingStepReleasesThePictureBesideTheFramesThatDrawIt) {
    panel.Enqueue(1, 4);
    panel.Open();
    StepUntilReading();
    ASSERT_EQ(panel.state, 4);
    ASSERT_EQ(panel.picturesHeld, 1);
    ASSERT_NE(GetScenarioPicture(kLargePictureBase + 1), nullptr) << "the first page's picture is held";
    CHelpPage drawn;
    drawn.SetPage(panel.pageRecord);

    ASSERT_TRUE(CreateGraphicsLock());
    std::atomic<std::uint32_t> frames{0};
    std::atomic<bool> done{false};
    std::atomic<std::int32_t> stateAtRelease{-1};
    std::thread step([&] {
        // The first frame is under way before the help moves on.
        while (frames.load() == 0) std::this_thread::yield();
        for (int n = 0; n < 4000 && !panel.IsFinished(); ++n) {
            const std::uint8_t held = panel.picturesHeld;
            panel.Update();
            if (held && !panel.picturesHeld) stateAtRelease.store(panel.state);
            panel.window.textBox.advanced = 1; // the player moves on
        }
        done.store(true);
    });
    std::uint32_t withPicture = 0;
    while (!done.load()) {
        LockGraphics();
        drawn.Draw();
        list->DrawLayer(CPrimDrawList::kNoLayer);
        Flush();
        gfx->SubmitFrame(nullptr);
        withPicture += drawn.prims.picture.IsHidden() ? 0u : 1u;
        UnlockGraphics();
        frames.fetch_add(1);
    }
    step.join();
    DestroyGraphicsLock();
    ASSERT_TRUE(panel.IsFinished()) << "state " << panel.state << " page " << panel.currentPage;
    EXPECT_EQ(stateAtRelease.load(), 6) << "the closing step lets the pictures go";
    EXPECT_EQ(GetScenarioPicture(kLargePictureBase + 1), nullptr);
    EXPECT_GT(withPicture, 0u) << "the first frame drew the picture while it was held";
    drawn.Draw();
    EXPECT_TRUE(drawn.prims.picture.IsHidden()) << "a frame after the release draws the page without it";
    list->ResetQueue();
}

// A help the table gives no pages finishes at once after opening, with no read asked for:
// the battle it holds is held no longer than its opening frames.
TEST_F(NoticeHelpTest, AHelpWithoutPagesFinishesAtOnceWithNothingRead) {
    for (const std::int32_t topic : {9, 2}) {
        panel.Enqueue(1, topic);
        panel.Open();
        int updates = 0;
        bool read = false;
        while (!panel.IsFinished() && updates < 30) {
            Step();
            ++updates;
            read |= panel.state == 7;
        }
        EXPECT_TRUE(panel.IsFinished()) << "topic " << topic << " state " << panel.state;
        EXPECT_LE(updates, 3) << "topic " << topic;
        EXPECT_FALSE(read) << "topic " << topic << ": no pictures to wait for";
        panel.Close();
    }
}

// A page's picture index past 49 would reach the location plates' slots (300 and up):
// it names no picture, even where the container holds one.
TEST_F(NoticeHelpTest, APictureIndexPastFortyNineLoadsNothing) {
    fixtures::PackedContainerWriter container(0);
    for (std::uint32_t i = 0; i < kScenarioPictures; ++i)
        container.Add(i == 310 || i == 252 ? datagen::ScenarioPictureItem(0, true) : fixtures::Bytes{});
    fixtures::LinkDataWriter w;
    w.SetRaw(datagen::kScenarioPictureFirstId, container.Build());
    CloseDataArchive();
    WriteArchive(w);
    ASSERT_TRUE(OpenDataArchive());
    AddPage(5, 0, 60);
    AddPage(5, 0, 2);
    panel.Enqueue(1, 5);
    panel.Open();
    StepUntilReading();
    ASSERT_EQ(panel.state, 4);
    EXPECT_NE(GetScenarioPicture(kLargePictureBase + 2), nullptr) << "picture 2 of the second page";
    EXPECT_EQ(GetScenarioPicture(kLargePictureBase + 60), nullptr) << "index 60 is no help picture";
    panel.Close();
    EXPECT_EQ(GetScenarioPicture(kLargePictureBase + 2), nullptr) << "released by the close";
}

TEST(HelpPageOptionTest, OnlyTheButtonHelpsTakeTheAssignmentAndLatinOnesOnlyOnWidePages) {
    auto game = std::make_unique<CGameSaveData>();
    game->options.SetDefaults();
    game->options.bytes[CGameOptions::kButtonAssignmentByte] = 1;
    SetCurrentGameData(game.get());
    struct Case {
        std::uint32_t language;
        std::int32_t help, layout;
        std::uint8_t option;
    } cases[] = {
        {kLanguageEnglish, 19, 1, 1}, {kLanguageEnglish, 19, 0, 0}, {kLanguageEnglish, 20, 1, 1},
        {kLanguageEnglish, 18, 1, 0}, {kLanguageKorean, 20, 0, 1},   {kLanguageKorean, 21, 0, 0},
    };
    for (const Case& c : cases) {
        SetTextLanguage(c.language);
        EXPECT_EQ(HelpPageOption(c.help, c.layout), c.option) << c.language << " " << c.help << " " << c.layout;
    }
    SetTextLanguage(kLanguageEnglish);
    SetCurrentGameData(nullptr);
    EXPECT_EQ(HelpPageOption(19, 1), 0) << "no game";
}

} // namespace
