/*
 * Forwards size queries and reads by id to the shared link-data reader, and starts or stops that
 * reader, the decoding pipeline and the background-read scheduler as one unit.
 */
#include "game/main/DataArchive.h"

#include "game/main/BackReadScheduler.h"
#include "game/main/ChunkedZlibPipeline.h"
#include "game/main/LinkDataReader.h"

#include <atomic>

namespace {

std::atomic<ArchiveReadObserver> g_readObserver{nullptr};

} // namespace

void SetArchiveReadObserver(ArchiveReadObserver observer) { g_readObserver.store(observer); }

std::uint32_t GetArchiveFileSize(std::int32_t fileId) { return CLinkDataReader::Instance().GetEntrySize(fileId); }

void* ReadArchiveFile(std::int32_t fileId, void* buffer, std::uint32_t offset, std::uint32_t length,
                      fzgl::IMemoryAllocator* allocator) {
    // The hook is loaded once and that copy is both tested and called, so one cleared meanwhile by
    // another thread is never called as null.
    if (const ArchiveReadObserver observer = g_readObserver.load()) observer(fileId);
    return CLinkDataReader::Instance().ReadById(fileId, buffer, offset, length, allocator);
}

bool OpenDataArchive() {
    CLinkDataReader& reader = CLinkDataReader::Instance();
    if (!reader.OpenArchive()) return false;
    if (!CChunkedZlibPipeline::Initialize() || !CBackReadScheduler::Initialize()) {
        // A partial start is undone by the full shutdown, which also closes the reader opened
        // above.
        CloseDataArchive();
        return false;
    }
    return true;
}

void CloseDataArchive() {
    CBackReadScheduler::Terminate();
    CChunkedZlibPipeline::Terminate();
    CLinkDataReader& reader = CLinkDataReader::Instance();
    reader.Close();
    reader.Reset();
}
