#include "game/main/ZlibDecoderTask.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/ZlibDecompressor.h"

#include <cstring>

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
    task->group->RunJobs(task->slice);
    return 0;
}

CZlibDecoderTaskGroup& CZlibDecoderTaskGroup::Instance() {
    static CZlibDecoderTaskGroup group;
    return group;
}

bool CZlibDecoderTaskGroup::StartThreads() {
    if (m_threads) return true;
    for (std::uint32_t i = 0; i < kZlibDecoderTaskCount; ++i) {
        CZlibDecoderTask& task = m_tasks[i];
        task.group = this;
        task.slice = i;
        if (!task.thread.Start(&CZlibDecoderTask::Exec, "CZlibDecoderTask::Exec", 0, kTaskPriorityIndex,
                               kTaskStackBytes)) {
            StopThreads();
            return false;
        }
        task.thread.SetArgument(&task);
    }
    m_threads = true;
    return true;
}

void CZlibDecoderTaskGroup::StopThreads() {
    WaitAll();
    for (CZlibDecoderTask& task : m_tasks) task.thread.Stop();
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
    if (storedSize > decodedSize || m_jobCount >= m_chunksPerGroup) {
        m_failed = true;
        return false;
    }
    m_jobs[m_jobCount++] = SChunkJob{source, storedSize, destination, decodedSize};
    return true;
}

// Every inflater, the driving thread among them, takes the next queued chunk until
// none is left; slices are per inflater, chunks are handed out once each.
void CZlibDecoderTaskGroup::RunJobs(std::uint32_t slice) {
    for (;;) {
        const std::uint32_t i = m_nextJob.fetch_add(1);
        if (i >= m_jobCount) return;
        const SChunkJob& job = m_jobs[i];
        if (!InflateChunk(job.source, job.storedSize, job.destination, job.decodedSize, m_chunkSize,
                          m_workArea + slice * m_sliceSize, m_sliceSize)) {
            m_failed = true;
        }
    }
}

void CZlibDecoderTaskGroup::Launch() {
    if (!m_threads || m_jobCount < 2) return;
    // The driving thread uses the last slice of the group; the tasks the ones before.
    for (std::uint32_t t = 0; t + 1 < m_jobCount; ++t) {
        CZlibDecoderTask& task = m_tasks[t];
        if (task.running) continue;
        task.running = 1;
        task.thread.Kick();
    }
}

bool CZlibDecoderTaskGroup::WaitAll() {
    if (m_jobCount > 0) RunJobs(m_chunksPerGroup - 1);
    for (CZlibDecoderTask& task : m_tasks) {
        if (!task.running) continue;
        task.thread.WaitIdle();
        task.running = 0;
    }
    m_jobCount = 0;
    m_nextJob = 0;
    return !m_failed.exchange(false);
}

bool CZlibDecoderTaskGroup::PollAll() {
    bool none = true;
    for (CZlibDecoderTask& task : m_tasks) {
        if (!task.running) continue;
        if (task.thread.IsIdle()) task.running = 0;
        else none = false;
    }
    return none;
}
