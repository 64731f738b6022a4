#pragma once
// The tool over a private settings store and runtime folder, with the headless
// window layer answering a screen of the test's choice and the user's language
// pinned. The log goes nowhere, as the tool sends it.
#include "config/ConfigSettings.h"
#include "platform/Locale.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "platform/WindowHeadless.h"
#include "tools/fixtures/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class ConfigToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fixtures::MakeScratchFolder("ovt_config");
        ASSERT_FALSE(m_folder.empty());
        m_store = m_folder + "/registry.txt";
        plat::SetRegistryStorePath(m_store.c_str());
        plat::SetRuntimeDirectory(m_folder.c_str());
        plat::UseHeadlessWindows();
        SetScreen(1920, 1080);
        plat::SetUserDefaultLanguageOverride(plat::kLanguageEnglishUs);
        PrepareToolSettings();
    }
    void TearDown() override {
        plat::SetUserDefaultLanguageOverride(0);
        plat::SetRuntimeDirectory(nullptr);
        plat::SetRegistryStorePath(nullptr);
        std::system(("rm -rf " + m_folder).c_str());
    }
    static void SetScreen(std::int32_t width, std::int32_t height) {
        plat::HeadlessSetScreenSize(width, height);
        PrepareToolSettings();
    }
    // The stored value, or -1 when it is missing.
    static std::int64_t Stored(SettingId id) {
        std::uint32_t value = 0;
        return ReadRegistryValue(SettingName(id), SettingSubkey(id), &value) ? static_cast<std::int64_t>(value) : -1;
    }
    static void Store(SettingId id, std::uint32_t value) {
        ASSERT_TRUE(WriteRegistryValue(SettingName(id), SettingSubkey(id), value));
    }

    std::string m_folder;
    std::string m_store;
};
