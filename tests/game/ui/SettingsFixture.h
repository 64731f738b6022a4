#pragma once
// The shared running screen for the settings menus, stepped as the game's screen steps
// it (input to the focus window unless it is busy or run by its owner, then every
// registered window), the menu value pool, the play log, a save-data manager for the
// options in use, and scratch folders for the settings store and the save folder.
#include "ListFixture.h"

#include "game/data/SaveDataManager.h"
#include "game/main/Main.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/settings/SettingsMenu.h"
#include "game/ui/window/MenuValuePool.h"
#include "game/ui/window/PartWindow.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"
#include "source/system/SaveFile.h"
#include "tools/fixtures/ScratchFolder.h"
#include "tests/game/ui/RunningScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

class SettingsFixture : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        ASSERT_TRUE(CreateMenuValuePool(1024));
        uitest::g_runningScreen = {};
        SetUIWindowFrameOps(&uitest::kRunningScreenOps);
        CMain::Instance()->SetCurrentFrame(reinterpret_cast<CFrame*>(&uitest::g_runningScreen));
        CMain::Instance()->SetQuitFlag(0);
        ASSERT_NE(CUIPlayLog::Create(), nullptr);
        CSaveDataManager::Create();
        ASSERT_NE(CSaveDataManager::GetInstance(), nullptr);
        folder = fixtures::MakeScratchFolder("settings_menus");
        plat::SetDocumentsFolderOverride(folder.c_str());
        plat::SetRegistryStorePath((folder + "/registry.txt").c_str());
        InstallSoundEffectHooks();
    }
    void TearDown() override {
        RemoveSoundEffectHooks();
        plat::SetRegistryStorePath(nullptr);
        plat::SetDocumentsFolderOverride(nullptr);
        CSaveDataManager::Destroy();
        CUIPlayLog::Destroy();
        CMain::Instance()->SetQuitFlag(0);
        CMain::Instance()->SetCurrentFrame(nullptr);
        SetUIWindowFrameOps(nullptr);
        uitest::g_runningScreen = {};
        DestroyMenuValuePool();
        ListFixture::TearDown();
    }

    static CGameOptions& Options() { return *GetOptionSettings(); }

    // Sets a window up and opens it at once with the focus.
    void Show(CPartWindow& window) {
        window.Setup();
        window.Open(true, true);
        window.SetInputFocus(true);
        Tick();
    }
    // One screen step.
    void Tick() {
        Step();
        uitest::g_runningScreen.Update();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    void Tap(std::uint8_t key) {
        Key(key, true);
        Tick();
        Key(key, false);
        Tick();
    }
    // The bytes of a file in the save folder; empty when it is missing.
    static std::vector<std::uint8_t> SavedFile(const char* name) {
        char path[kSavePathChars] = {};
        if (GetSaveFolderPath(nullptr, path, sizeof path) == nullptr) return {};
        std::ifstream in(std::string(path) + name, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A long help line drawn in an open menu's help box: on screen, under the rows,
    // wrapped into a few lines as wide as the box allows and never past its edges.
    static void ExpectHelpWrapsInsideItsBox(CSettingsMenu& menu) {
        CTextDrawer* drawer = CTextDrawer::Create();
        ASSERT_NE(drawer, nullptr);
        drawer->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
        ASSERT_NE(CUIPrimPool::Create(ListHelpBoard::kGlyphs), nullptr);
        CUIPrimPool::Get()->Open();
        ListHelpBoard& board = menu.helpBoard;
        ASSERT_EQ(menu.list.helpBoard, &board);
        const float x = board.position[0] + board.offset[0], y = board.position[1] + board.offset[1];
        const float w = board.size[0], h = board.size[1];
        EXPECT_GE(w, 600.0f);
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x + w, 1920.0f);
        EXPECT_GE(y, static_cast<float>(menu.list.rectBottom)) << "under the rows";
        EXPECT_LE(y + h, 1080.0f);
        board.text = "Sets how the camera follows the hero while the party walks around the field and while "
                     "a battle runs its turns";
        board.Draw();
        ASSERT_NE(board.glyphs, nullptr);
        std::map<float, std::pair<float, float>> lines; // top -> left and right edges
        for (std::uint32_t i = 0; i < board.glyphCount; ++i) {
            const CPrimSprt& g = board.glyphs[i];
            if (g.IsHidden()) continue;
            EXPECT_GE(g.rect[0], x);
            EXPECT_LE(g.rect[2], x + w);
            EXPECT_LE(g.rect[3], y + h);
            auto [it, fresh] = lines.try_emplace(g.rect[1], g.rect[0], g.rect[2]);
            if (!fresh) it->second = {std::min(it->second.first, g.rect[0]), std::max(it->second.second, g.rect[2])};
        }
        EXPECT_GE(lines.size(), 2u);
        EXPECT_LE(lines.size(), 3u);
        float widest = 0.0f;
        for (const auto& [top, edges] : lines) widest = std::max(widest, edges.second - edges.first);
        EXPECT_GE(widest, w / 2.0f) << "a line holds words, not a letter";
        CUIPrimPool::Destroy();
        CTextDrawer::Destroy();
    }

    std::string folder;
};
