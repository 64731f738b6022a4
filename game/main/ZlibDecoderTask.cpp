#include "game/main/ZlibDecoderTask.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/ZlibDecompressor.h"

#include <algorithm>
#include <cstring>
#include "platform/Thread.h"

namespace {

constexpr std::uint32_t kTaskPriorityIndex = 4;
constexpr std::uint64_t kTaskStackBytes = 32768;

} // namespace

bool InflateChunk(const void* source, std::uint32_t storedSize, void* destination, std::uint32_t decodedSize,
                  std::uint32_t blockSize, void* workArea, std::uint64_t workSize) {
    fzgl::CByteArrayInputStream stream;
    if (!stream.Attach(source, 0, storedSize)) return false;
    fzgl::CZlibDecompressor decompressor(blockSize);
    std::uint64_t produced = decodedSize;
    std::uint64_t consumed = 0;
    const bool ok = decompressor.Decompress(destination, &produced, &stream, &consumed, workArea, workSize);
    return ok && produced == decodedSize;
}

std::uint64_t ZlibDecoderWorkSize(std::uint32_t chunkSize) {
    fzgl::CZlibDecompressor decompressor(chunkSize);
    return (decompressor.GetWorkBufferSize() + 127) & ~std::uint64_t{127};
}

std::uint32_t CZlibDecoderTask::Exec(void* argument) {
    auto* task = static_cast<CZlibDecoderTask*>(argument);
    task->group->RunTask(*task);
    return 0;
}

CZlibDecoderTaskGroup& CZlibDecoderTaskGroup::Instance() {
    static CZlibDecoderTaskGroup group;
    return group;
}

bool CZlibDecoderTaskGroup::StartThreads() {
    if (m_threads) return true;
    m_stopping.store(false, std::memory_order_release);
    for (std::uint32_t i = 0; i < kZlibDecoderTaskCount; ++i) {
        CZlibDecoderTask& task = m_tasks[i];
        task.group = this;
        task.slice = i;
        task.signal.store(0, std::memory_order_release);
        if (!task.thread.Start(&CZlibDecoderTask::Exec, "CZlibDecoderTask::Exec", 0, kTaskPriorityIndex,
                               kTaskStackBytes)) {
            m_threads = true; // the started ones are stopped below
            StopThreads();
            return false;
        }
        task.thread.SetArgument(&task);
        task.thread.Kick();
    }
    m_threads = true;
    return true;
}

void CZlibDecoderTaskGroup::StopThreads() {
    WaitAll();
    m_stopping.store(true, std::memory_order_release);
    for (CZlibDecoderTask& task : m_tasks) {
        task.signal.fetch_add(1, std::memory_order_acq_rel);
        plat::WakeAllOnWord(task.signal);
    }
    for (CZlibDecoderTask& task : m_tasks) task.thread.Stop();
    m_stopping.store(false, std::memory_order_release);
    m_threads = false;
}

bool CZlibDecoderTaskGroup::SetUp(void* workArea, std::uint64_t workAreaSize, std::uint32_t chunkSize,
                                  std::uint32_t chunksPerGroup) {
    WaitAll();
    m_sliceSize = ZlibDecoderWorkSize(chunkSize);
    if (!workArea || chunksPerGroup == 0 || chunksPerGroup > kZlibDecoderTaskCount ||
        m_sliceSize * chunksPerGroup > workAreaSize) {
        m_chunksPerGroup = 0;
        return false;
    }
    m_workArea = static_cast<std::uint8_t*>(workArea);
    m_chunkSize = chunkSize;
    m_chunksPerGroup = chunksPerGroup;
    return true;
}

bool CZlibDecoderTaskGroup::StartChunk(const std::uint8_t* source, std::uint32_t storedSize,
                                       std::uint8_t* destination, std::uint32_t decodedSize) {
    if (storedSize == decodedSize) {
        std::memcpy(destination, source, decodedSize);
        return true;
    }
    if (storedSize > decodedSize || m_jobCount[m_fill] >= m_chunksPerGroup) {
        m_failed = true;
        return false;
    }
    m_jobs[m_fill][m_jobCount[m_fill]++] = SChunkJob{source, storedSize, destination, decodedSize};
    return true;
}

// Every inflater, the driving thread among them, takes the next chunk of the
// published group until none is left; slices are per inflater, chunks are handed out
// once each. A task takes chunks only of the group it was handed (`handed`, the
// number it was woken with): a task can be woken for a group and get the processor
// only after that decode is over, and its slice is sized for the set-up it was woken
// in, so a chunk of a later decode with larger chunks would be inflated past the end
// of the work area. The driving thread (null) takes from whichever group is out.
void CZlibDecoderTaskGroup::RunJobs(std::uint32_t slice, const std::uint32_t* handed) {
    for (;;) {
        std::uint64_t ticket = m_ticket.load(std::memory_order_acquire);
        do {
            const std::uint32_t index = static_cast<std::uint32_t>(ticket);
            const std::uint32_t count = static_cast<std::uint32_t>(ticket >> 32) & 0xFF;
            if (index >= count) return;
            if (handed && (ticket >> kTicketGroupShift) != (*handed & kTicketGroupMask)) return;
        } while (!m_ticket.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel,
                                                 std::memory_order_acquire));
        const std::uint32_t index = static_cast<std::uint32_t>(ticket);
        const std::uint32_t bank = static_cast<std::uint32_t>(ticket >> 40) & 1;
        const SChunkJob& job = m_jobs[bank][index];
        if (!InflateChunk(job.source, job.storedSize, job.destination, job.decodedSize, m_chunkSize,
                          m_workArea + slice * m_sliceSize, m_sliceSize)) {
            m_failed = true;
        }
        m_done[bank].fetch_add(1, std::memory_order_release);
        plat::WakeAllOnWord(m_done[bank]);
    }
}

// A task's one run: it takes chunks of each group handed to it, and parks in between,
// until the threads stop.
void CZlibDecoderTaskGroup::RunTask(CZlibDecoderTask& task) {
    std::uint32_t seen = 0;
    for (;;) {
        seen = AwaitZlibWord(task.signal, [seen](std::uint32_t value) { return value != seen; });
        if (m_stopping.load(std::memory_order_acquire)) return;
        RunJobs(task.slice, &seen);
    }
}

std::uint32_t CZlibDecoderTaskGroup::Launch() {
    const std::uint32_t bank = m_fill;
    m_fill ^= 1;
    const std::uint32_t count = m_jobCount[bank];
    if (count == 0) return bank;
    m_live[bank] = true;
    m_done[bank].store(0, std::memory_order_relaxed);
    const std::uint32_t generation = ++m_published;
    m_ticket.store((std::uint64_t{generation & kTicketGroupMask} << kTicketGroupShift) |
                       (std::uint64_t{bank} << 40) | (std::uint64_t{count} << 32),
                   std::memory_order_release);
    if (!m_threads || count < 2) return bank;
    // The driving thread uses the last slice of the group; the tasks the ones before.
    const std::uint32_t others = plat::UsableProcessorCount() - 1;
    const std::uint32_t tasks = std::min({count - 1, m_chunksPerGroup - 1, others});
    for (std::uint32_t t = 0; t < tasks; ++t) {
        m_tasks[t].signal.store(generation, std::memory_order_release);
        plat::WakeAllOnWord(m_tasks[t].signal);
    }
    return bank;
}

void CZlibDecoderTaskGroup::TakeChunks() {
    if (m_live[0] || m_live[1]) RunJobs(m_chunksPerGroup - 1, nullptr);
}

bool CZlibDecoderTaskGroup::WaitGroup(std::uint32_t bank) {
    const std::uint32_t count = m_jobCount[bank];
    if (m_live[bank]) AwaitZlibWord(m_done[bank], [count](std::uint32_t done) { return done >= count; });
    m_live[bank] = false;
    m_jobCount[bank] = 0;
    return !m_failed.exchange(false);
}

bool CZlibDecoderTaskGroup::WaitAll() {
    TakeChunks();
    bool ok = true;
    for (std::uint32_t bank = 0; bank < 2; ++bank) {
        if (m_live[bank]) ok = WaitGroup(bank) && ok;
        m_jobCount[bank] = 0; // queued but never launched: dropped
    }
    m_fill = 0;
    return !m_failed.exchange(false) && ok;
}
