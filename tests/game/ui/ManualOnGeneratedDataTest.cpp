// The manual as the pause screen's system menu opens it, on the generated data: the
// generator's text and manual pages written as the data archive, the page read by the
// real texture loader on the "BackRead" thread over a null graphics device.
#include "game/battle/BattleEnv.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/DataArchive.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/menu/SystemMenu.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/window/MenuValuePool.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/graphics/TextureContext.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/PrimFixture.h"
#include "tests/game/ui/SettingsFixture.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/ManualPageWriter.h"
#include "tools/datagen/TextSetWriter.h"
#include "tools/datagen/UiShaderWriter.h"
#include "tools/fixtures/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

// Takes the system menu's manual from its menu row to a drawn page, on an archive rebuilt from the
// generators' output. SetUp swaps that archive in, then installs the pools, frame operations, save
// and battle objects that the menu reaches through globals, and starts the read scheduler last.
// The test body moves forward through Frame and FramesUntil, because the page comes from a read on
// another thread. TearDown destroys the menu first, while all of these still stand, and ends with
// the base fixture.
class ManualOnGeneratedDataTest : public PrimFixture {
protected:
    static constexpr std::uint32_t kElements = 1024;

    void SetUp() override {
        PrimFixture::SetUp();
        SetFrameStep(1);
        datagen::EntrySink sink;
        ASSERT_TRUE(datagen::WriteTextSet(OVT_DATAGEN_SOURCES, 2, sink)) << sink.Error();
        ASSERT_TRUE(datagen::WriteManualPages(sink)) << sink.Error();
        fixtures::LinkDataWriter archive = sink.Archive();
        // The shader file does not come through the sink, so it is added to the writer by its id
        // before the archive is written.
        archive.SetRaw(datagen::kUiShaderFileId, datagen::UiShaderFile());
        // Closed before the rewrite and opened again after it, so later reads see the new entries.
        CloseDataArchive();
        WriteArchive(archive);
        ASSERT_TRUE(OpenDataArchive());
        UseLanguage(kLanguageEnglish);
        folder = fixtures::MakeScratchFolder("manual_generated");
        plat::SetDocumentsFolderOverride(folder.c_str());
        plat::SetRegistryStorePath((folder + "/registry.txt").c_str());
        // The pool is lent static storage, which outlives each test's fixture object; TearDown
        // clears the pool again.
        SetListElementPool(kElements, s_elements);
        ASSERT_TRUE(CreateMenuValuePool(512));
        uitest::g_runningScreen = {};
        SetUIWindowFrameOps(&uitest::kRunningScreenOps);
        CMain::Instance()->SetCurrentFrame(reinterpret_cast<CFrame*>(&uitest::g_runningScreen));
        ASSERT_NE(CUIPlayLog::Create(), nullptr);
        CSaveDataManager::Create();
        GetOptionSettings()->SetDefaults();
        save = std::make_unique<CGameSaveData>();
        // The global gets a bare pointer while the fixture keeps ownership, so TearDown sets the
        // global to null before the member is destroyed.
        SetCurrentGameData(save.get());
        S_BATTLE_SCENARIO_SETUP setup;
        setup.sceneType = 0;
        env.SetScenarioSetupUnchecked(setup);
        CBattleEnv::SetInstance(&env);
        ASSERT_TRUE(CBackReadScheduler::Initialize());
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a failed ASSERT in SetUp, so the menu may not exist
        // yet.
        if (menu) {
            menu->Clear();
            menu->Terminate();
            menu.reset();
        }
        CBackReadScheduler::Terminate();
        Flush();
        CBattleEnv::SetInstance(nullptr);
        SetCurrentGameData(nullptr);
        CSaveDataManager::Destroy();
        CUIPlayLog::Destroy();
        CMain::Instance()->SetCurrentFrame(nullptr);
        SetUIWindowFrameOps(nullptr);
        uitest::g_runningScreen = {};
        DestroyMenuValuePool();
        ClearListElementPool();
        plat::SetRegistryStorePath(nullptr);
        plat::SetDocumentsFolderOverride(nullptr);
        CTextDrawer::Destroy();
        GameTextSet().Unload();
        PrimFixture::TearDown();
    }
    // One pass of the frame loop: the reads pumped, then every window of the screen.
    void Frame() {
        CBackReadScheduler::Update();
        // Copied because a window's Update may open or close windows, and a change to slots would
        // invalidate the loop. A window added during the pass is first updated in the next frame,
        // and the copied pointers must stay valid until the loop ends.
        const std::vector<CUIWindow*> windows = uitest::g_runningScreen.slots;
        for (CUIWindow* w : windows) w->Update();
    }
    // Frames until the viewer is in the state, waited for by time however loaded the
    // machine is (at most 20 s).
    bool FramesUntil(CMenuManualSub& pages, std::int32_t state) {
        // The steady clock never goes back, so a change of the system time cannot stretch or cut
        // the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The state is tested before the first frame, so a viewer already there runs no frame at
        // all.
        while (pages.viewerState != state && std::chrono::steady_clock::now() < deadline) {
            Frame();
            // Gives the reading thread time to run instead of spinning through frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Judged by the state and not by the clock: a state reached in the last frame counts even
        // if the deadline has passed by then.
        return pages.viewerState == state;
    }

    static inline CListElement s_elements[kElements];
    std::string folder;
    std::unique_ptr<CGameSaveData> save;
    CBattleEnv env;
    std::unique_ptr<CMenuConfigMain> menu;
};

// The system menu's manual entry opens the chapters with the generated labels; chapter
// 0's page 8 is read from the archive as a 2048 x 2048 texture whose top-left 1920 x
// 1080 covers the screen.
TEST_F(ManualOnGeneratedDataTest, TheSystemMenuOpensTheManualAndAGeneratedPageShows) {
    menu = std::make_unique<CMenuConfigMain>();
    menu->Setup();
    menu->Open(true, true);
    menu->SetInputFocus(true);
    Frame();
    menu->OnDecideRow(CMenuConfigMain::kManual);
    ASSERT_EQ(menu->openMenu, &menu->manual);
    // The manual and its pages are members of the menu, so these references hold until TearDown
    // resets it.
    CMenuManualMain& manual = menu->manual;
    EXPECT_TRUE(manual.HasInputFocus());
    EXPECT_STREQ(manual.GetTitleText(), "Manual");
    const MenuValueRecord chapter{0, 0};
    EXPECT_STREQ(manual.GetItemText(&chapter), "Getting Started");

    manual.OnDecideRow(0);
    CMenuManualSub& pages = manual.pages;
    ASSERT_TRUE(FramesUntil(pages, CMenuManualSub::kPageList));
    const MenuValueRecord page{0, 8};
    EXPECT_STREQ(pages.GetItemText(&page), "The Map");
    pages.OpenPage(8);
    // The texture is asked for after this wait, since OpenPage returns before the read has brought
    // it in.
    ASSERT_TRUE(FramesUntil(pages, CMenuManualSub::kShowing));
    TextureList* texture = pages.PageTexture();
    ASSERT_NE(texture, nullptr) << "file 5793 read as a texture";
    const fzgl::S_TEXTURE_BINDING* binding = texture->Slot(0);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->m_width, 2048u);
    EXPECT_EQ(binding->m_height, 2048u);
    pages.DrawMain();
    EXPECT_FALSE(pages.pageSprite.IsHidden());
    // The right and bottom edges are fractions of the whole texture: 1920 / 2048 = 0.9375 and 1080
    // / 2048 = 0.52734375. Drawn at 1920 x 1080, the page is therefore shown texel for pixel,
    // without scaling.
    EXPECT_FLOAT_EQ(pages.pageSprite.uv[2], 0.9375f);
    EXPECT_FLOAT_EQ(pages.pageSprite.uv[3], 0.52734375f);
    EXPECT_FLOAT_EQ(pages.pageSprite.rect[2], 1920.0f);
    EXPECT_FLOAT_EQ(pages.pageSprite.rect[3], 1080.0f);
    // Drops what DrawMain queued before TearDown destroys the menu the draws came from.
    list->ResetQueue();
}

} // namespace
