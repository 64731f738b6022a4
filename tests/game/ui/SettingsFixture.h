#pragma once
// A running screen of the test's own for the settings menus: window slots and a focus
// pointer stepped as the screen steps them (input to the focus window unless it is
// busy or run by its owner, then every registered window), the menu value pool, the
// play log, a save-data manager for the options in use, and scratch folders for the
// settings store and the save folder.
#include "ListFixture.h"

#include "game/data/SaveDataManager.h"
#include "game/main/Main.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/window/MenuValuePool.h"
#include "game/ui/window/PartWindow.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"
#include "source/system/SaveFile.h"
#include "tools/fixtures/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct SettingsTestScreen {
    std::vector<CUIWindow*> slots;
    CUIWindow* focus = nullptr;
};
inline SettingsTestScreen g_settingsScreen;

inline const UIWindowFrameOps kSettingsTestOps = {
    [](CFrame*, CUIWindow* w) {
        g_settingsScreen.slots.push_back(w);
        return static_cast<std::uint32_t>(g_settingsScreen.slots.size() - 1);
    },
    [](CFrame*, CUIWindow* w) { std::erase(g_settingsScreen.slots, w); },
    [](const CFrame*, const CUIWindow* w) {
        return std::find(g_settingsScreen.slots.begin(), g_settingsScreen.slots.end(), w) != g_settingsScreen.slots.end();
    },
    [](const CFrame*) { return g_settingsScreen.focus; },
    [](CFrame*, CUIWindow* w) { g_settingsScreen.focus = w; },
    nullptr,
};

class SettingsFixture : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        ASSERT_TRUE(CreateMenuValuePool(1024));
        g_settingsScreen = {};
        SetUIWindowFrameOps(&kSettingsTestOps);
        CMain::Instance()->SetCurrentFrame(reinterpret_cast<CFrame*>(&g_settingsScreen));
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
        g_settingsScreen = {};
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
        CUIWindow* focus = g_settingsScreen.focus;
        if (focus != nullptr && !focus->IsBusy() && !focus->IsFrameSkip()) focus->UpdateInput();
        const std::vector<CUIWindow*> windows = g_settingsScreen.slots;
        for (CUIWindow* w : windows)
            if (!w->IsFrameSkip()) w->Update();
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

    std::string folder;
};
