#pragma once
// The inflaters of the chunked-zlib pipeline: up to 16 tasks inflating the chunks of
// the current group side by side, each into its own part of the destination with its
// own slice of the work area. The thread that drives the decode inflates too instead
// of waiting idle, so a busy machine never decodes slower than one thread would. A
// task watches for the next group for a moment (a group is published soon after the
// last, and a sleeping thread is slow to wake), then parks until it is handed work:
// an idle decoder costs the machine nothing.
#include "platform/AddressWait.h"
#include "platform/Sync.h"
#include "source/system/ThreadObject.h"

#include <atomic>
#include <cstdint>

constexpr std::uint32_t kZlibDecoderTaskCount = 16;

// Waits until `ready(word)` holds: the platform's short watch, then a sleep until the
// word changes (its writers wake it with plat::WakeAllOnWord). Answers the word's
// value that was ready.
template <typename Ready>
std::uint32_t AwaitZlibWord(std::atomic<std::uint32_t>& word, Ready ready) {
    for (;;) {
        const std::uint32_t value = word.load(std::memory_order_acquire);
        if (ready(value)) return value;
        plat::WaitWhileEquals(word, value, plat::kInfinite);
    }
}

// Inflates one chunk stored as a zlib block into exactly `decodedSize` bytes; false
// when the block is damaged or inflates to another size.
bool InflateChunk(const void* source, std::uint32_t storedSize, void* destination, std::uint32_t decodedSize,
                  std::uint32_t blockSize, void* workArea, std::uint64_t workSize);

// Work bytes one inflater needs for chunks of `chunkSize`, padded to 128.
std::uint64_t ZlibDecoderWorkSize(std::uint32_t chunkSize);

class CZlibDecoderTaskGroup;

struct CZlibDecoderTask {
    static std::uint32_t Exec(void* task);

    CZlibDecoderTaskGroup* group = nullptr;
    std::uint32_t slice = 0;
    // The number of the last group handed to this task (or of the stop): it parks on it.
    std::atomic<std::uint32_t> signal{0};
    CThreadObject thread;
};

class CZlibDecoderTaskGroup {
public:
    static CZlibDecoderTaskGroup& Instance();
    // The tasks' runs last until they are told to stop: a program that never tore the
    // pipeline down stops them at exit, before their thread objects wait for idle.
    ~CZlibDecoderTaskGroup() {
        if (m_threads) StopThreads();
    }

    // The task threads live while the pipeline is ready, each in one run from start to
    // stop: a thread per chunk would cost more to make than a 64 KiB chunk costs to
    // inflate. Without threads every chunk is inflated by the driving thread.
    bool StartThreads();
    void StopThreads();

    // False when the work area cannot hold a slice for every chunk of a group.
    bool SetUp(void* workArea, std::uint64_t workAreaSize, std::uint32_t chunkSize, std::uint32_t chunksPerGroup);
    // Plain chunks are copied at once; compressed ones are queued for the group. False
    // when the chunk cannot be decoded (stored larger than decoded, or the group full).
    bool StartChunk(const std::uint8_t* source, std::uint32_t storedSize, std::uint8_t* destination,
                    std::uint32_t decodedSize);
    // Publishes the queued chunks to the tasks (one per chunk of a group beyond the
    // first, at most one per other core) and answers the group's bank. Two groups may
    // be in flight: the chunks of the next one are queued in the other bank, and
    // published once every chunk of this one is taken.
    std::uint32_t Launch();
    // Inflates chunks of the published group until every one of them is taken.
    void TakeChunks();
    // Waits until every chunk of the group launched in `bank` is done; false when any
    // chunk since the last wait failed.
    bool WaitGroup(std::uint32_t bank);
    // Inflates what the tasks have not taken, then waits until every chunk of both
    // banks is done; false when any chunk since the last wait failed.
    bool WaitAll();

private:
    struct SChunkJob {
        const std::uint8_t* source;
        std::uint32_t storedSize;
        std::uint8_t* destination;
        std::uint32_t decodedSize;
    };
    friend struct CZlibDecoderTask;
    void RunTask(CZlibDecoderTask& task);
    void RunJobs(std::uint32_t slice, const std::uint32_t* handed);

    CZlibDecoderTask m_tasks[kZlibDecoderTaskCount];
    SChunkJob m_jobs[2][kZlibDecoderTaskCount] = {};
    std::uint32_t m_jobCount[2] = {0, 0};
    std::uint32_t m_fill = 0;           // the bank StartChunk queues into
    bool m_live[2] = {false, false};    // launched and not yet waited for
    // The chunks of the published group are handed out by one counter that carries
    // the group's number (its low 23 bits), its bank and its chunk count beside the
    // next index, so a task that lags behind the group it was woken for can never
    // take a chunk of another by mistake.
    static constexpr std::uint32_t kTicketGroupShift = 41;
    static constexpr std::uint32_t kTicketGroupMask = (1u << 23) - 1;
    std::atomic<std::uint64_t> m_ticket{0};
    std::atomic<std::uint32_t> m_done[2] = {0, 0};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_failed{false};
    std::uint8_t* m_workArea = nullptr;
    std::uint64_t m_sliceSize = 0;
    std::uint32_t m_chunkSize = 0;
    std::uint32_t m_chunksPerGroup = 0;
    std::uint32_t m_published = 0;
    bool m_threads = false;
};
