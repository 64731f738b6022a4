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
    const bool ok = InflateChunk(task->source, task->storedSize, task->destination, task->decodedSize,
                                 task->blockSize, task->workArea, task->workSize);
    task->failed = ok ? 0 : 1;
    return 0;
}

CZlibDecoderTaskGroup& CZlibDecoderTaskGroup::Instance() {
    static CZlibDecoderTaskGroup group;
    return group;
}

bool CZlibDecoderTaskGroup::StartThreads() {
    if (m_threads) return true;
    for (CZlibDecoderTask& task : m_tasks) {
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
    m_started = 0;
    m_failed = false;
    return true;
}

bool CZlibDecoderTaskGroup::StartChunk(const std::uint8_t* source, std::uint32_t storedSize,
                                       std::uint8_t* destination, std::uint32_t decodedSize) {
    if (storedSize == decodedSize) {
        std::memcpy(destination, source, decodedSize);
        return true;
    }
    if (storedSize > decodedSize || m_started >= m_chunksPerGroup) {
        m_failed = true;
        return false;
    }
    CZlibDecoderTask& task = m_tasks[m_started];
    task.source = source;
    task.storedSize = storedSize;
    task.destination = destination;
    task.decodedSize = decodedSize;
    task.workArea = m_workArea + m_started * m_sliceSize;
    task.workSize = m_sliceSize;
    task.blockSize = m_chunkSize;
    task.failed = 0;
    ++m_started;
    if (m_threads) {
        task.running = 1;
        task.thread.Kick();
    } else {
        CZlibDecoderTask::Exec(&task);
        Collect(task);
    }
    return true;
}

void CZlibDecoderTaskGroup::Collect(CZlibDecoderTask& task) {
    task.running = 0;
    if (task.failed) m_failed = true;
}

bool CZlibDecoderTaskGroup::WaitAll() {
    for (std::uint32_t i = 0; i < m_started; ++i) {
        CZlibDecoderTask& task = m_tasks[i];
        if (!task.running) continue;
        task.thread.WaitIdle();
        Collect(task);
    }
    m_started = 0;
    const bool ok = !m_failed;
    m_failed = false;
    return ok;
}

bool CZlibDecoderTaskGroup::PollAll() {
    bool none = true;
    for (std::uint32_t i = 0; i < m_started; ++i) {
        CZlibDecoderTask& task = m_tasks[i];
        if (!task.running) continue;
        if (task.thread.IsIdle()) Collect(task);
        else none = false;
    }
    return none;
}
