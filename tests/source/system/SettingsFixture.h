/*
 * Points the registry store, documents folder, screen size, system language and frame step at
 * known values before a test, and resets them after it. Tests prepare values with Store, load or
 * save settings, then compare Stored and LogLines. NewRun imitates a restart: the record and log
 * begin again while the registry file stays.
 */
#pragma once
// A private settings store, documents folder, screen and system language per test,
// with the run log read back as lines.
#include "platform/Locale.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"
#include "tools/fixtures/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class SettingsFixture : public testing::Test {
protected:
    void SetUp() override {
        folder = fixtures::MakeScratchFolder("ovt_settings");
        ASSERT_FALSE(folder.empty());
        plat::SetRegistryStorePath((folder + "/registry.txt").c_str());
        plat::SetDocumentsFolderOverride(folder.c_str());
        plat::SetUserDefaultLanguageOverride(0x0409);
        SetPrimaryScreenMetrics(1920, 1080);
        SetFrameStep(1);
        NewRun();
    }
    // LoadEdgeTable also calls this and SetUp by hand between its cases, so the pair has to work
    // repeatedly within one test.
    void TearDown() override {
        ResetLogFileForNewRun();
        SetFrameStep(1);
        SetPrimaryScreenMetrics(0, 0);
        plat::SetUserDefaultLanguageOverride(0);
        plat::SetDocumentsFolderOverride(nullptr);
        plat::SetRegistryStorePath(nullptr);
        GameSettings().ResetToDefaults();
        std::system(("rm -rf " + folder).c_str());
    }
    // A fresh process: record defaults and a new log.
    void NewRun() {
        GameSettings().ResetToDefaults();
        ResetLogFileForNewRun();
    }
    std::vector<std::string> LogLines() const {
        // A log that was never created gives an empty list, not a failure.
        std::ifstream in(folder + "/Brenmoor/Orvanthe/OVT_Log.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The stored value, or -1 when it is missing.
    static long Stored(const char* name, const char* subkey = "Graphic Setting") {
        plat::RegKey* key = nullptr;
        const std::string path = std::string("Software\\Brenmoor\\Orvanthe\\") + subkey;
        if (plat::RegOpenKey(path.c_str(), &key) != plat::RegStatus::Ok) return -1;
        std::uint32_t value = 0;
        // The key is closed whether or not the query succeeds. With a 64-bit long, a stored
        // 0xFFFFFFFF comes back as 4294967295 and does not collide with -1.
        const bool ok = plat::RegQueryDword(key, name, &value) == plat::RegStatus::Ok;
        plat::RegCloseKey(key);
        return ok ? static_cast<long>(value) : -1;
    }
    // Creates the key when it is missing, which changes what a later load logs: absent neighbours
    // are then queried and logged as 0. A failed assertion leaves this helper only, not the
    // calling test.
    static void Store(const char* name, std::uint32_t value, const char* subkey = "Graphic Setting") {
        plat::RegKey* key = nullptr;
        const std::string path = std::string("Software\\Brenmoor\\Orvanthe\\") + subkey;
        ASSERT_EQ(plat::RegCreateKey(path.c_str(), &key, nullptr), plat::RegStatus::Ok);
        ASSERT_EQ(plat::RegSetDword(key, name, value), plat::RegStatus::Ok);
        plat::RegCloseKey(key);
    }

    std::string folder;
};
