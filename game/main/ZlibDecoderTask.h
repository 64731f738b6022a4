#pragma once
// The inflaters of the chunked-zlib pipeline: up to 16 tasks, each inflating one chunk
// of the current group on its own thread into its own part of the destination, with
// its own slice of the work area.
#include "source/system/ThreadObject.h"

#include <cstdint>

constexpr std::uint32_t kZlibDecoderTaskCount = 16;

// Inflates one chunk stored as a zlib block into exactly `decodedSize` bytes; false
// when the block is damaged or inflates to another size.
bool InflateChunk(const void* source, std::uint32_t storedSize, void* destination, std::uint32_t decodedSize,
                  std::uint32_t blockSize, void* workArea, std::uint64_t workSize);

// Work bytes one task needs for chunks of `chunkSize`, padded to 128.
std::uint64_t ZlibDecoderWorkSize(std::uint32_t chunkSize);

struct CZlibDecoderTask {
    static std::uint32_t Exec(void* task);

    const std::uint8_t* source = nullptr;
    std::uint32_t storedSize = 0;
    std::uint8_t* destination = nullptr;
    std::uint32_t decodedSize = 0;
    void* workArea = nullptr;
    std::uint64_t workSize = 0;
    std::uint32_t blockSize = 0;
    std::uint8_t running = 0; // only the driving thread reads and writes it
    std::uint8_t failed = 0;  // written by the task's run, read after it went idle
    CThreadObject thread;
};

class CZlibDecoderTaskGroup {
public:
    static CZlibDecoderTaskGroup& Instance();

    // The task threads live while the pipeline is ready: a thread per chunk would
    // cost more to make than a 64 KiB chunk costs to inflate. Without threads the
    // chunks are inflated on the calling thread.
    bool StartThreads();
    void StopThreads();

    // False when the work area cannot hold a slice for every task of a group.
    bool SetUp(void* workArea, std::uint64_t workAreaSize, std::uint32_t chunkSize, std::uint32_t chunksPerGroup);
    // Plain chunks are copied at once; compressed ones go to the next free task. False
    // when the chunk cannot be decoded (stored larger than decoded, or no task left).
    bool StartChunk(const std::uint8_t* source, std::uint32_t storedSize, std::uint8_t* destination,
                    std::uint32_t decodedSize);
    // Waits for every started task; false when any chunk since the last wait failed.
    bool WaitAll();
    // Collects the tasks that have finished; true when none is running.
    bool PollAll();

private:
    void Collect(CZlibDecoderTask& task);

    CZlibDecoderTask m_tasks[kZlibDecoderTaskCount];
    std::uint8_t* m_workArea = nullptr;
    std::uint64_t m_sliceSize = 0;
    std::uint32_t m_chunkSize = 0;
    std::uint32_t m_chunksPerGroup = 0;
    std::uint32_t m_started = 0;
    bool m_threads = false;
    bool m_failed = false;
};
