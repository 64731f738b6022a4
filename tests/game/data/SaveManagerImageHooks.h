#pragma once
// The save job's image hooks over the program's save-data manager, as start-up installs
// them, and the waits of tests that save through the real job and worker.
#include "game/data/SaveDataManager.h"
#include "game/main/SaveDataJob.h"

#include "platform/Thread.h"
#include "tests/source/system/SaveFolderFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

inline bool WriteManagerSaveImage(std::uint8_t* buffer, std::uint32_t size) {
    CSaveDataManager* manager = CSaveDataManager::GetInstance();
    return manager != nullptr && manager->WriteSaveImage(buffer, size);
}
inline bool ReadManagerSaveImage(const std::uint8_t* buffer, std::uint32_t size, std::uint32_t mode) {
    CSaveDataManager* manager = CSaveDataManager::GetInstance();
    return manager != nullptr && manager->ReadSaveImage(buffer, size, mode);
}
inline const SaveImageHooks kManagerImageHooks{WriteManagerSaveImage, ReadManagerSaveImage};

inline void WaitForSaveJob() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (CSaveDataJob::IsBusy()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the save job never finished";
        plat::YieldThread();
    }
}
// A first write of the whole save, as the title screen leaves it: the job then holds a
// loaded save image and takes requests.
inline void WriteFirstSave() {
    CSaveDataJob::Start(CSaveDataJob::kWrite);
    WaitForSaveJob();
    ASSERT_TRUE(CSaveDataJob::IsLoaded());
}

// The save file at path unpacked and read by a fresh manager, which *saves then names;
// the current game data is let go first.
inline void ReadSaveFileWithFreshManager(const std::string& path, CSaveDataManager** saves) {
    Bytes file;
    ASSERT_TRUE(ReadFileBytes(path, &file)) << path;
    std::vector<std::uint8_t> image(kSaveImageBytes);
    ASSERT_TRUE(UnpackSaveFile(file.data(), file.size(), image.data(), kSaveImageBytes));
    SetCurrentGameData(nullptr);
    CSaveDataManager::Destroy();
    CSaveDataManager::Create();
    *saves = CSaveDataManager::GetInstance();
    (*saves)->Reset();
    ASSERT_TRUE((*saves)->ReadSaveImage(image.data(), kSaveImageBytes, 0));
}
