#include "game/main/ChunkedZlib.h"
#include "game/main/ZlibDecoderTask.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/fixtures/ChunkedZlibWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sched.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using ZlibDecoderTaskTest = ArchiveFixture;

std::set<int> ThreadIds() {
    std::set<int> ids;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') ids.insert(std::atoi(entry->d_name));
        }
        closedir(dir);
    }
    return ids;
}

// Whether the thread may run (woken, waiting for a processor) rather than sleep.
bool IsRunnable(int tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'R';
}

void PinToProcessor(int processor) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    sched_setaffinity(0, sizeof one, &one);
}

// A blob's header and the start of every chunk's stored bytes.
struct ParsedBlob {
    Bytes data, blob;
    std::unique_ptr<ChunkedZlibHeader> header = std::make_unique<ChunkedZlibHeader>();
    std::vector<const std::uint8_t*> chunks;

    ParsedBlob(std::size_t size, std::uint32_t chunkSize, std::uint32_t seed)
        : data(fixtures::MakeGameLikeBytes(size, seed)),
          blob(fixtures::BuildChunkedZlib(data.data(), data.size(), chunkSize)) {
        EXPECT_TRUE(ParseChunkedZlibHeader(blob.data(), blob.size(), header.get()));
        const std::uint8_t* at = blob.data() + ChunkedZlibHeaderBytes(*header);
        for (std::uint32_t c = 0; c < header->chunkCount; ++c) {
            chunks.push_back(at);
            at += (header->storedSizes[c] + 127) & ~127u;
        }
    }

    // Queues every chunk of the blob's one group and launches it.
    std::uint32_t Launch(CZlibDecoderTaskGroup& group, Bytes& out) const {
        out.assign(data.size(), 0);
        for (std::uint32_t c = 0; c < header->chunkCount; ++c) {
            EXPECT_TRUE(group.StartChunk(chunks[c], header->storedSizes[c], out.data() + c * header->chunkSize,
                                         ChunkedZlibChunkSize(*header, c)));
        }
        return group.Launch();
    }
};

// A decoder task woken for a group may get a processor only after that group and its
// whole decode are over. Here the tasks live on one processor beside a busy thread at
// the idle scheduling class, so they stay woken and unrun while the driving thread
// inflates a group of sixteen 64 KiB chunks itself; then a decode of one 1 MiB chunk
// is launched, which wakes no task, and the tasks are let run before the driving
// thread takes it. A task that took that chunk would inflate it in its own slice,
// sized for 1 MiB chunks now, far past the work area laid out for the small ones (the
// pipeline's area sits in the system heap: its blocks' headers would be overwritten).
TEST_F(ZlibDecoderTaskTest, ATaskWokenForAnEarlierDecodeTakesNoChunkOfALaterOne) {
    cpu_set_t usable;
    ASSERT_EQ(sched_getaffinity(0, sizeof usable, &usable), 0);
    if (CPU_COUNT(&usable) < 3) GTEST_SKIP() << "needs three processors: tasks beyond the first are woken";
    int taskProcessor = 0;
    while (!CPU_ISSET(taskProcessor, &usable)) ++taskProcessor;

    const ParsedBlob small(0x100000, 0x10000, 41);
    const ParsedBlob large(0x100000, 0x100000, 42);
    ASSERT_EQ(small.header->chunkCount, 16u);
    ASSERT_EQ(large.header->chunkCount, 1u);
    // The pipeline's area, then a guard that a slice sized for 1 MiB chunks would reach.
    const std::uint64_t areaBytes = kZlibDecoderTaskCount * ZlibDecoderWorkSize(kChunkedZlibMinChunkSize);
    Bytes area(areaBytes + kZlibDecoderTaskCount * ZlibDecoderWorkSize(kChunkedZlibMaxChunkSize), 0xA5);

    auto group = std::make_unique<CZlibDecoderTaskGroup>();
    std::set<int> tasks;
    std::thread([&] {
        // The tasks' threads take this thread's processor and scheduling class.
        PinToProcessor(taskProcessor);
        sched_param none{};
        ASSERT_EQ(sched_setscheduler(0, SCHED_IDLE, &none), 0);
        const std::set<int> before = ThreadIds();
        ASSERT_TRUE(group->StartThreads());
        for (int tid : ThreadIds()) {
            if (!before.count(tid)) tasks.insert(tid);
        }
    }).join();
    ASSERT_EQ(tasks.size(), kZlibDecoderTaskCount);

    int lateRounds = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Holds the tasks' processor while the small group runs (a load, not a wait).
        std::atomic<bool> release{false};
        std::thread busy([&] {
            PinToProcessor(taskProcessor);
            while (!release.load(std::memory_order_relaxed)) {
            }
        });
        std::fill(area.begin(), area.end(), 0xA5);
        Bytes out;
        ASSERT_TRUE(group->SetUp(area.data(), areaBytes, 0x10000, ChunkedZlibChunksPerGroup(*small.header)));
        std::uint32_t bank = small.Launch(*group, out);
        group->TakeChunks();
        EXPECT_TRUE(group->WaitGroup(bank));
        EXPECT_TRUE(out == small.data);
        lateRounds += std::any_of(tasks.begin(), tasks.end(), IsRunnable);
        EXPECT_TRUE(group->WaitAll());

        ASSERT_TRUE(group->SetUp(area.data(), areaBytes, 0x100000, 1));
        bank = large.Launch(*group, out);
        release.store(true);
        busy.join();
        // Every task that was woken gets its turn and parks again.
        for (int waited = 0; waited < 10000 && std::any_of(tasks.begin(), tasks.end(), IsRunnable); ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        group->TakeChunks();
        EXPECT_TRUE(group->WaitGroup(bank));
        EXPECT_TRUE(out == large.data);
        EXPECT_TRUE(std::all_of(area.begin() + static_cast<std::ptrdiff_t>(areaBytes), area.end(),
                                [](std::uint8_t b) { return b == 0xA5; }));
        EXPECT_TRUE(group->WaitAll());
    }
    if (lateRounds == 0) GTEST_SKIP() << "every task ran in time: nothing was left behind to show";
}

} // namespace
