#pragma once
// The inflaters of the chunked-zlib pipeline: up to 16 tasks inflating the chunks of
// the current group side by side, each into its own part of the destination with its
// own slice of the work area. The thread that drives the decode inflates too instead
// of waiting idle, so a busy machine never decodes slower than one thread would. The
// tasks are woken once per decode and stay ready between its groups: a group takes
// less time to inflate than a sleeping thread takes to wake on a busy machine.
#include "source/system/ThreadObject.h"

#include <atomic>
#include <cstdint>

constexpr std::uint32_t kZlibDecoderTaskCount = 16;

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
    std::uint8_t running = 0; // only the driving thread reads and writes it
    CThreadObject thread;
};

class CZlibDecoderTaskGroup {
public:
    static CZlibDecoderTaskGroup& Instance();

    // The task threads live while the pipeline is ready: a thread per chunk would
    // cost more to make than a 64 KiB chunk costs to inflate. Without threads every
    // chunk is inflated by the driving thread.
    bool StartThreads();
    void StopThreads();

    // False when the work area cannot hold a slice for every chunk of a group.
    bool SetUp(void* workArea, std::uint64_t workAreaSize, std::uint32_t chunkSize, std::uint32_t chunksPerGroup);
    // Plain chunks are copied at once; compressed ones are queued for the group. False
    // when the chunk cannot be decoded (stored larger than decoded, or the group full).
    bool StartChunk(const std::uint8_t* source, std::uint32_t storedSize, std::uint8_t* destination,
                    std::uint32_t decodedSize);
    // Publishes the queued chunks; the first group of a decode also wakes the tasks
    // (one per chunk of a group beyond the first, at most one per other core).
    void Launch();
    // Inflates what the tasks have not taken, then waits until every chunk of the
    // group is done; false when any chunk since the last wait failed.
    bool WaitAll();
    // Ends the decode: the tasks go back to sleep.
    void EndSession();

private:
    struct SChunkJob {
        const std::uint8_t* source;
        std::uint32_t storedSize;
        std::uint8_t* destination;
        std::uint32_t decodedSize;
    };
    friend struct CZlibDecoderTask;
    void RunSession(std::uint32_t slice);
    void RunJobs(std::uint32_t slice);

    CZlibDecoderTask m_tasks[kZlibDecoderTaskCount];
    SChunkJob m_jobs[kZlibDecoderTaskCount] = {};
    std::uint32_t m_jobCount = 0;
    // The chunks of the published group are handed out by one counter that carries
    // the group's number and its chunk count beside the next index, so a task that
    // lags behind a group can never take a chunk of the next one by mistake.
    std::atomic<std::uint64_t> m_ticket{0};
    std::atomic<std::uint32_t> m_done{0};
    std::atomic<std::uint32_t> m_generation{0};
    std::atomic<bool> m_ending{false};
    std::atomic<bool> m_failed{false};
    std::uint8_t* m_workArea = nullptr;
    std::uint64_t m_sliceSize = 0;
    std::uint32_t m_chunkSize = 0;
    std::uint32_t m_chunksPerGroup = 0;
    std::uint32_t m_published = 0;
    bool m_session = false;
    bool m_threads = false;
};
