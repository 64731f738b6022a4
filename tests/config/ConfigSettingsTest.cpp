/*
 * Checks how the config tool reads, defaults and saves its settings; each test gets a fresh store,
 * a 1920 x 1080 screen and US English from the fixture. Stored and Store reach the store directly,
 * so a test can tell what is saved from what a read returns. Since reading a missing setting also
 * creates it, the order of reads and of screen or language changes matters.
 */
#include "tests/config/ConfigFixture.h"

#include "platform/Window.h"
#include "platform/WorkingFolder.h"
#include "source/system/GameWindow.h"

namespace {

using ConfigSettingsTest = ConfigToolTest;

TEST_F(ConfigSettingsTest, AnEmptyStoreReadsAndGetsEveryDefault) {
    struct Case {
        SettingId id;
        std::uint32_t expected;
    };
    // Resolution 6 follows from the fixture's 1920 x 1080 screen, Language 0 and PadDecide 0 from
    // its US English user.
    const Case cases[] = {
        {SettingId::Character, 1}, {SettingId::DOF, 1},        {SettingId::FXAA, 0},      {SettingId::Filter, 1},
        {SettingId::Fog, 1},       {SettingId::HBAO, 1},       {SettingId::LOD, 1},       {SettingId::Language, 0},
        {SettingId::LightShaft, 0}, {SettingId::MotionBlur, 0}, {SettingId::MovieMode, 0}, {SettingId::PadDecide, 0},
        {SettingId::PARTICLE, 1},  {SettingId::RLR, 1},        {SettingId::Resolution, 6}, {SettingId::Setting, 1},
        {SettingId::Shader, 1},    {SettingId::Shadow, 1},     {SettingId::Texture, 1},   {SettingId::Vsync, 0},
        {SettingId::WarningAnnounce, 0}, {SettingId::WindowMode, 0},
    };
    for (const Case& c : cases) {
        // Checked before the read, because the read itself creates the value.
        EXPECT_EQ(Stored(c.id), -1) << SettingName(c.id);
        EXPECT_EQ(ReadSettingValue(c.id), c.expected) << SettingName(c.id);
        EXPECT_EQ(Stored(c.id), c.expected) << SettingName(c.id) << " was not created";
    }
}

TEST_F(ConfigSettingsTest, AStoredValueOutOfRangeReadsAsDefaultAndStays) {
    // Store skips the range check that WriteSettingValue applies, so 7 really lands in the store;
    // the read answers 1 without repairing it.
    Store(SettingId::Shadow, 7);
    EXPECT_EQ(ReadSettingValue(SettingId::Shadow), 1u);
    EXPECT_EQ(Stored(SettingId::Shadow), 7);
    WriteSettingValue(SettingId::Shadow, 9); // a value out of range is saved as the default
    EXPECT_EQ(Stored(SettingId::Shadow), 1);
    WriteSettingValue(SettingId::Shadow, 3);
    EXPECT_EQ(Stored(SettingId::Shadow), 3);
}

TEST_F(ConfigSettingsTest, DefaultResolutionIsTheLargestThatFits) {
    struct Case {
        std::int32_t width, height;
        std::uint32_t expected;
    };
    // Width and height must both fit: 1359 x 900 is taller than 1366 x 768 but 7 narrower, and
    // drops from 4 to 3.
    const Case cases[] = {{1366, 768, 4}, {1920, 1200, 6}, {1920, 1080, 6}, {1359, 900, 3}, {320, 240, 0}};
    for (const Case& c : cases) {
        SetScreen(c.width, c.height);
        EXPECT_EQ(FindBestResolutionIndex(), c.expected) << c.width << " x " << c.height;
    }
    SetScreen(1366, 768);
    EXPECT_EQ(ReadSettingValue(SettingId::Resolution), 4u);
}

TEST_F(ConfigSettingsTest, AKoreanUserGetsKoreanAndTheReversedLayout) {
    plat::SetUserDefaultLanguageOverride(0x0412);
    EXPECT_EQ(ReadSettingValue(SettingId::Language), 4u);
    EXPECT_EQ(ReadSettingValue(SettingId::PadDecide), 1u);
    // The reads above have stored 4 and 1, and a stored value wins over a new system language, so
    // the German case asks the functions that compute the defaults.
    plat::SetUserDefaultLanguageOverride(0x0407);
    EXPECT_EQ(LanguageFromSystem(), 2u);
    EXPECT_EQ(DefaultPadDecide(), 0u);
}

TEST_F(ConfigSettingsTest, CompatibilityValue) {
    // Missing: reads off and is created empty.
    EXPECT_EQ(ReadWin7CompatMode(), 1u);
    char folder[1024];
    ASSERT_TRUE(plat::GetWorkingFolder(folder, sizeof folder));
    const std::string name = std::string(folder) + "\\OVT.exe";
    const char kLayers[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
    plat::RegKey* key = nullptr;
    ASSERT_EQ(plat::RegOpenKey(kLayers, &key), plat::RegStatus::Ok);
    char text[64] = "x";
    std::uint32_t size = sizeof text;
    EXPECT_EQ(plat::RegQueryString(key, name.c_str(), text, &size), plat::RegStatus::Ok);
    EXPECT_STREQ(text, "");

    // The value is inverted: 0 turns the mode on and 1 turns it off, the same as missing.
    WriteWin7CompatMode(0);
    EXPECT_EQ(ReadWin7CompatMode(), 0u);
    // Only the exact form counts.
    ASSERT_EQ(plat::RegSetString(key, name.c_str(), "win7rtm"), plat::RegStatus::Ok);
    EXPECT_EQ(ReadWin7CompatMode(), 1u);
    plat::RegCloseKey(key);
    WriteWin7CompatMode(1);
    EXPECT_EQ(ReadWin7CompatMode(), 1u);
}

TEST_F(ConfigSettingsTest, QualityPresets) {
    // Preset 1 is not the set of single defaults: it wants Texture 0 and Shadow 2, where an empty
    // store gives 1 for both.
    struct Case {
        std::uint32_t preset;
        std::uint32_t values[kQualityValueCount];
    };
    // Character, Fog, Texture, Shadow, HBAO, RLR, LightShaft, PARTICLE, Shader.
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, {1, 1, 0, 2, 1, 1, 0, 1, 1}},
        {2, {2, 2, 2, 3, 3, 3, 1, 2, 2}},
        {3, {2, 0, 1, 3, 2, 0, 1, 0, 2}}, // custom keeps what it is given
    };
    for (const Case& c : cases) {
        // Refilled for each case because the preset works in place; it equals the row of preset 3,
        // which must leave it unchanged.
        std::uint32_t values[kQualityValueCount] = {2, 0, 1, 3, 2, 0, 1, 0, 2};
        ApplyQualityPreset(c.preset, values);
        for (std::uint32_t i = 0; i < kQualityValueCount; ++i)
            EXPECT_EQ(values[i], c.values[i]) << "preset " << c.preset << " value " << SettingName(kQualityValues[i]);
    }
}

TEST_F(ConfigSettingsTest, TheGameIsRunningWhileItsWindowExists) {
    EXPECT_FALSE(IsGameRunning());
    // The class must be registered before a window of it can be created.
    ASSERT_TRUE(plat::RegisterWindowClass(kGameWindowClass, [](plat::Window*, std::uint32_t, std::uintptr_t,
                                                               std::intptr_t) -> std::intptr_t { return 0; }));
    plat::Window* window = plat::CreateWindow(kGameWindowClass, u"Orvanthe", 0, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsGameRunning());
    plat::DestroyWindow(window);
    plat::UnregisterWindowClass(kGameWindowClass);
    EXPECT_FALSE(IsGameRunning());
}

} // namespace
