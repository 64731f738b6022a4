/*
 * Checks that the download content job asks for each package in a fixed order and can be stopped
 * by another thread. A recorder takes the place of the real package opener through a callback and
 * a context pointer, notes each request and can pause inside one. Two events then let the test
 * place its cancel exactly between two packages.
 */
#include "source/system/DownloadContent.h"

#include "EngineSystemFixture.h"
#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Stands in for the DLC manager: records each package it is asked to open and, when
// told to, holds one call until the test lets it go.
struct PackageRecorder {
    std::mutex mutex;
    std::vector<std::string> opened;
    // The largest possible index is never reached, so by default no call is held.
    std::size_t holdAt = ~std::size_t{0};
    plat::Event* held = plat::CreateEvent(true, false);
    plat::Event* release = plat::CreateEvent(true, false);
    ~PackageRecorder() {
        plat::CloseEvent(held);
        plat::CloseEvent(release);
    }

    static bool Open(void* self, const char* directory, const char* name) {
        auto* r = static_cast<PackageRecorder*>(self);
        std::size_t index;
        {
            // The lock covers only the list and is released before the wait below, so a held call
            // does not keep the mutex.
            std::lock_guard<std::mutex> guard(r->mutex);
            index = r->opened.size();
            r->opened.push_back(std::string(directory) + "/" + name);
        }
        if (index == r->holdAt) {
            plat::SetEvent(r->held);
            plat::WaitEvent(r->release, plat::kInfinite);
        }
        return false; // no package files: the answer must not matter
    }
};

const std::vector<std::string> kAllPackages = {
    "DLC/OVTMAP0000000001", "DLC/OVTMAP0000000002", "DLC/OVTWEAPON0000001", "DLC/OVTWEAPON0000002",
    "DLC/OVTWEAPON0000003", "DLC/OVTWEAPON0000004", "DLC/OVTWEAPON0000005", "DLC/OVTWEAPON0000006",
    "DLC/OVTWEAPON0000007", "DLC/OVTWEAPON0000008", "DLC/OVTWEAPON0000009", "DLC/OVTWEAPON0000010",
    "DLC/OVTWEAPON0000011",
};

using DownloadContentTest = SmallSystemHeapTest;

TEST_F(DownloadContentTest, RegistersEveryPackageInOrderAndForgetsAnEarlierCancel) {
    PackageRecorder recorder;
    IDownloadContentBase* content = CForWinDownloadContent::Create(&PackageRecorder::Open, &recorder);
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->Initialize());
    EXPECT_FALSE(content->IsBusy());
    content->Cancel();
    // Run drops a cancel requested before it started, so all 13 packages are still registered,
    // although each open reports false.
    EXPECT_TRUE(content->Run(0));
    EXPECT_EQ(recorder.opened, kAllPackages);
    EXPECT_TRUE(content->Terminate());
    delete content; // back to the system heap: the fixture checks every block returned
}

TEST_F(DownloadContentTest, ACancelFromAnotherThreadStopsBeforeTheNextPackage) {
    PackageRecorder recorder;
    recorder.holdAt = 4;
    IDownloadContentBase* content = CForWinDownloadContent::Create(&PackageRecorder::Open, &recorder);
    ASSERT_NE(content, nullptr);
    // Starts as true, so the false expected below can only come from Run.
    bool finished = true;
    std::thread job([&] { finished = content->Run(0); });
    // Waits until the job is inside the fifth call, index 4. The cancel must be set before the
    // release, or the job could go on to the sixth package first.
    ASSERT_EQ(plat::WaitEvent(recorder.held, plat::kInfinite), plat::WaitResult::Signalled);
    content->Cancel(); // during the fifth registration
    plat::SetEvent(recorder.release);
    // After the join nothing else touches the result or the list, so both can be read without the
    // lock. The fifth package counts as opened because the cancel takes effect only before the
    // next one.
    job.join();
    EXPECT_FALSE(finished);
    EXPECT_EQ(recorder.opened, std::vector<std::string>(kAllPackages.begin(), kAllPackages.begin() + 5));
    delete content;
}

} // namespace
