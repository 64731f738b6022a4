/*
 * Provides the googletest fixtures shared by the sound tests. SoundDeviceRig builds an engine
 * system in a block of its own, switches the mixer to a sink that advances only when a test runs
 * passes, and creates devices on a CountingAllocator. SoundFileSystemRig adds a scratch working
 * folder, an open data file and a ready device. Teardown undoes this in reverse and turns a leaked
 * block or a forgotten device into a test failure.
 */
#pragma once
// An engine system object, a counting allocator and a stepped two-channel null sink:
// what the sound front end needs, with every block it takes accounted for.
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/core/Fs.h"
#include "platform/Drive.h"
#include "platform/Memory.h"
#include "platform/Thread.h"
#include "platform/snd/Mixer.h"
#include "platform/snd/MixerKnobs.h"
#include "sound/SoundDevice.h"
#include "sound/fzsl/device/FzslDevice.h"
#include "tools/fixtures/ScratchFolder.h"
#include "tools/fixtures/StreamAudioWriters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <map>
#include <mutex>

namespace soundtest {

// Blocks from the C heap, counted, with the size last asked for.
class CountingAllocator final : public fzgl::IMemoryAllocator {
public:
    std::uint64_t GetLargestFreeBlock() override { return 0; }
    std::uint64_t GetUsedBytesByTag(std::uint16_t) override { return 0; }
    std::uint64_t GetUsedBytes() override { return 0; }
    std::uint64_t GetHeapSize() override { return 0; }
    void* Alloc(std::uint64_t size, const fzgl::S_ALLOC_INFO& info) override { return AllocAligned(size, 8, info); }
    // The size and tag are recorded before the limit is tested, so a refused request can be
    // inspected too. Lowering `limit` makes larger requests fail on demand.
    void* AllocAligned(std::uint64_t size, std::uint64_t alignment, const fzgl::S_ALLOC_INFO& info) override {
        std::lock_guard<std::mutex> hold(m_lock);
        lastSize = size;
        lastTag = info.tag;
        if (size > limit) return nullptr;
        // The size is rounded up to a multiple of 16: a request for 20 bytes takes 32 from the
        // heap, while m_live keeps 20, the number GetBlockSize reports.
        void* p = std::aligned_alloc(alignment < 16 ? 16 : alignment, (size + 15) & ~std::uint64_t{15});
        if (p) m_live[p] = size;
        return p;
    }
    // Growing a block is not supported: both forms return null and leave the old block alive and
    // counted.
    void* Realloc(void*, std::uint64_t, const fzgl::S_ALLOC_INFO&) override { return nullptr; }
    void* ReallocAligned(void*, std::uint64_t, std::uint64_t, const fzgl::S_ALLOC_INFO&) override { return nullptr; }
    void Free(void* block) override {
        std::lock_guard<std::mutex> hold(m_lock);
        // Only a pointer found in the map reaches std::free, so null or a pointer from elsewhere
        // is ignored and leaves the count unchanged.
        if (block && m_live.erase(block) == 1) std::free(block);
    }
    std::uint32_t CountUsedBlocks() override {
        std::lock_guard<std::mutex> hold(m_lock);
        return static_cast<std::uint32_t>(m_live.size());
    }
    std::uint64_t GetPeakUsedBytes() override { return 0; }
    std::uint64_t ResetPeak() override { return 0; }
    std::uint64_t GetBlockSize(const void* block) override {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_live.find(const_cast<void*>(block));
        return it == m_live.end() ? 0 : it->second;
    }
    // Reports the flag a test has set. The allocator takes its own lock whatever the answer.
    bool IsThreadSafe() override { return threadSafe; }
    fzgl::S_ALLOC_INFO* GetAllocInfo(void*) override { return nullptr; }

    std::uint64_t lastSize = 0;
    std::uint32_t lastTag = 0;
    std::uint64_t limit = 1ull << 31;
    bool threadSafe = true;

private:
    std::mutex m_lock;
    std::map<void*, std::uint64_t> m_live;
};

class SoundDeviceRig : public ::testing::Test {
protected:
    static constexpr std::uint64_t kSystemBlock = 16 << 20;

    // The knobs are process-wide and have to be set before MakeDevice builds an engine.
    // WantsFileSystem can be overridden because googletest calls SetUp after construction, when
    // the virtual call reaches the derived fixture.
    void SetUp() override {
        static const fzgl::S_SYSTEM_CREATE_PARAM kNoFileSystem = {{0, 0, 0, 0, 0, 0}, nullptr};
        static const fzgl::S_SYSTEM_CREATE_PARAM kFileSystem = {{0x220007, 10, 64, 1, 0, 0}, nullptr};
        m_block = plat::AllocateProcessBlock(kSystemBlock);
        ASSERT_NE(m_block, nullptr);
        m_system = fzgl::CreateSystemInBlock(m_block, kSystemBlock, WantsFileSystem() ? &kFileSystem : &kNoFileSystem);
        ASSERT_NE(m_system, nullptr);
        plat::snd::MixerKnobs knobs;
        knobs.sink = plat::snd::SinkKind::kNullStepped;
        plat::snd::SetMixerKnobs(knobs);
    }
    // The test must have released its device by now. The system goes before the block it was built
    // in, and the knobs return to their defaults for the next test.
    void TearDown() override {
        EXPECT_EQ(fzgl::CSoundDevice::Get(0), nullptr);
        EXPECT_EQ(allocator.CountUsedBlocks(), 0u);
        plat::snd::SetMixerKnobs(plat::snd::MixerKnobs{});
        fzgl::ReleaseRefLocked(m_system);
        plat::FreeProcessBlock(m_block, kSystemBlock);
    }

    virtual bool WantsFileSystem() const { return false; }

    fzgl::CSoundDevice* MakeDevice(std::uint32_t index = 0) {
        fzgl::SoundDeviceDesc desc;
        desc.outputChannels = 2;
        return fzgl::CSoundDevice::Create(index, desc, &allocator);
    }
    // Advances the mixer by n passes on the calling thread's request. FzslDeviceGetEngine hands
    // out a counted reference, which is released here so that the engine can go away with the
    // device.
    void Passes(fzgl::CSoundDevice* device, std::uint32_t n) {
        plat::snd::Engine* engine = fzsl::FzslDeviceGetEngine(device->GetLibraryDevice());
        plat::snd::RunPasses(engine, n);
        engine->Release();
    }

    CountingAllocator allocator;
    void* m_block = nullptr;
    fzgl::CDX11System* m_system = nullptr;
};

// A device over a file system whose working folder is a scratch folder holding
// "at.bin": two WAV images back to back (1 s and 0.2 s at 48 kHz), open as `file`.
class SoundFileSystemRig : public SoundDeviceRig {
protected:
    bool WantsFileSystem() const override { return true; }

    // The folder becomes the working directory before the base SetUp creates the file system, and
    // the base SetUp must run before at.bin can be opened through m_system. Closing `out` first
    // puts all of its bytes on disk.
    void SetUp() override {
        m_folder = fixtures::MakeScratchFolder("ovt-sound");
        ASSERT_FALSE(m_folder.empty());
        ASSERT_TRUE(plat::MapDrive('T', m_folder.c_str(), plat::DriveType::Fixed));
        ASSERT_NE(getcwd(m_savedCwd, sizeof m_savedCwd), nullptr);
        ASSERT_EQ(chdir(m_folder.c_str()), 0);
        SoundDeviceRig::SetUp();
        fixtures::WavLayout wav;
        wav.rate = 48000;
        wav.frames = 48000;
        first = fixtures::BuildWav(wav);
        wav.frames = 9600;
        second = fixtures::BuildWav(wav);
        std::ofstream out(m_folder + "/at.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(first.data()), static_cast<std::streamsize>(first.size()));
        out.write(reinterpret_cast<const char*>(second.data()), static_cast<std::streamsize>(second.size()));
        out.close();
        ASSERT_EQ(fzgl::FsOpenFile(m_system->m_fileSystem, "at.bin", 1, 2, &file, 0, false), 0);
        device = MakeDevice();
        ASSERT_NE(device, nullptr);
    }
    // The device goes before the file its streams may read, and the file before the system that
    // owns the handle. at.bin is removed before the folder, since std::remove deletes only an
    // empty directory. The null tests cover a SetUp that stopped early, because googletest still
    // calls TearDown then.
    void TearDown() override {
        if (device) fzgl::ReleaseRefLocked(device);
        if (file) fzgl::FsCloseFile(m_system->m_fileSystem, &file, false);
        SoundDeviceRig::TearDown();
        EXPECT_EQ(chdir(m_savedCwd), 0);
        plat::ResetDrives();
        std::remove((m_folder + "/at.bin").c_str());
        std::remove(m_folder.c_str());
    }
    // Device updates and mixer passes until `done` holds (bounded: never a hang).
    template <class Done>
    bool Drive(Done done) {
        // Sleeping 1 ms per round gives worker threads time to run, for about three seconds at
        // least. The condition is tested once more after the last round, so success on that round
        // still counts.
        for (int i = 0; i < 3000; ++i) {
            if (done()) return true;
            fzgl::UpdateSoundAndPresent(nullptr, device, nullptr);
            Passes(device, 1);
            plat::SleepMs(1);
        }
        return done();
    }

    std::string m_folder;
    char m_savedCwd[4096] = {};
    std::vector<std::uint8_t> first, second;
    // Zero means that no file is open, which TearDown relies on.
    std::uint64_t file = 0;
    fzgl::CSoundDevice* device = nullptr;
};

} // namespace soundtest
