#include "game/main/ChunkedZlibPipeline.h"

#include "game/main/ChunkedZlib.h"
#include "game/main/FileReader.h"
#include "game/main/ZlibDecoderTask.h"
#include "platform/Sync.h"
#include "source/system/SystemHeap.h"
#include "source/system/ThreadObject.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kReaderPriorityIndex = 2;
constexpr std::uint64_t kReaderStackBytes = 32768;
constexpr std::uint64_t kReadBufferBytes = kChunkedZlibGroupBytes;

struct SReadRequest {
    CFileReader* reader = nullptr;
    void* buffer = nullptr;
    std::uint32_t size = 0;
    std::uint64_t position = 0;
    std::uint8_t failed = 0;
};

struct SPipeline {
    SPipeline() { lock.Initialize(); }
    // Guards the header copy and the buffers of one decode; the archive reader
    // already serialises its reads, this covers the in-memory callers beside it.
    plat::CriticalSection lock;
    ChunkedZlibHeader header;
    CThreadObject fileReader;
    std::uint8_t* block = nullptr;
    std::uint8_t* readBuffers[2] = {nullptr, nullptr};
    std::uint8_t* workArea = nullptr;
    std::uint64_t workAreaSize = 0;
    SReadRequest read;
};

SPipeline& Pipeline() {
    static SPipeline pipeline;
    return pipeline;
}

std::uint32_t FileReaderMain(void* argument) {
    auto* request = static_cast<SReadRequest*>(argument);
    const bool ok = request->reader->Read(request->buffer, request->position, request->size);
    request->failed = ok ? 0 : 1;
    return 0;
}

std::uint64_t PadTo128(std::uint64_t n) { return (n + 127) & ~std::uint64_t{127}; }

// Hands group `group` of the header, whose stored bytes start at `stored`, to the
// decoder tasks.
bool StartGroup(const ChunkedZlibHeader& header, std::uint32_t group, const std::uint8_t* stored,
                std::uint8_t* destination) {
    CZlibDecoderTaskGroup& tasks = CZlibDecoderTaskGroup::Instance();
    const std::uint32_t per = ChunkedZlibChunksPerGroup(header);
    bool ok = true;
    for (std::uint32_t c = group * per; c < header.chunkCount && c < (group + 1) * per; ++c) {
        const std::uint32_t size = header.storedSizes[c];
        ok &= tasks.StartChunk(stored, size, destination + static_cast<std::uint64_t>(c) * header.chunkSize,
                               ChunkedZlibChunkSize(header, c));
        stored += PadTo128(size);
    }
    tasks.Launch();
    return ok;
}

bool SetUpTasks(SPipeline& p, std::uint32_t expectedSize) {
    if (p.header.totalSize != expectedSize) return false;
    return CZlibDecoderTaskGroup::Instance().SetUp(p.workArea, p.workAreaSize, p.header.chunkSize,
                                                   ChunkedZlibChunksPerGroup(p.header));
}

} // namespace

bool CChunkedZlibPipeline::Initialize() {
    SPipeline& p = Pipeline();
    if (p.block) return true;
    p.workAreaSize = kZlibDecoderTaskCount * ZlibDecoderWorkSize(kChunkedZlibMinChunkSize);
    p.block = static_cast<std::uint8_t*>(SystemHeapAllocAligned(16, 2 * kReadBufferBytes + p.workAreaSize));
    if (!p.block) return false;
    p.readBuffers[0] = p.block;
    p.readBuffers[1] = p.block + kReadBufferBytes;
    p.workArea = p.block + 2 * kReadBufferBytes;
    p.read = SReadRequest{};
    if (!p.fileReader.Start(&FileReaderMain, "FileReader", 0, kReaderPriorityIndex, kReaderStackBytes) ||
        !CZlibDecoderTaskGroup::Instance().StartThreads()) {
        Terminate();
        return false;
    }
    p.fileReader.SetArgument(&p.read);
    return true;
}

void CChunkedZlibPipeline::Terminate() {
    SPipeline& p = Pipeline();
    plat::Lock guard(p.lock);
    CZlibDecoderTaskGroup::Instance().StopThreads();
    p.fileReader.Stop();
    if (p.block) SystemHeapFree(p.block);
    p.block = nullptr;
    p.readBuffers[0] = p.readBuffers[1] = nullptr;
    p.workArea = nullptr;
    p.workAreaSize = 0;
}

bool CChunkedZlibPipeline::IsReady() { return Pipeline().block != nullptr; }

bool CChunkedZlibPipeline::DecodeFromFile(void* destination, std::uint32_t expectedSize, CFileReader* reader,
                                          std::uint64_t position) {
    SPipeline& p = Pipeline();
    plat::Lock guard(p.lock);
    if (!p.block || !destination || !reader || !reader->Open()) return false;
    const std::uint64_t fileSize = reader->GetFileSize();
    if (position >= fileSize) return false;
    // The header is read from the calling thread, and never past the end of the file.
    const std::uint64_t headerRead = std::min<std::uint64_t>(kChunkedZlibHeaderReadBytes, fileSize - position);
    std::uint8_t* headerBytes = p.readBuffers[0];
    if (!reader->Read(headerBytes, position, headerRead)) return false;
    if (!ParseChunkedZlibHeader(headerBytes, headerRead, &p.header)) return false;
    if (ChunkedZlibBlobBytes(p.header) > fileSize - position) return false;
    if (!SetUpTasks(p, expectedSize)) return false;

    auto* out = static_cast<std::uint8_t*>(destination);
    CZlibDecoderTaskGroup& tasks = CZlibDecoderTaskGroup::Instance();
    const std::uint32_t groups = ChunkedZlibGroupCount(p.header);
    std::uint64_t nextRead = position + ChunkedZlibHeaderBytes(p.header);
    std::uint32_t read = 0;
    std::uint32_t decoded = 0;
    bool ok = true;
    // Each pass issues the read of group r and inflates group r - 1 meanwhile; the
    // pass ends when the read and every task are done, so no buffer is refilled
    // while a task reads it.
    while (ok && decoded < groups) {
        bool reading = false;
        if (read < groups) {
            p.read.reader = reader;
            p.read.buffer = p.readBuffers[read % 2];
            p.read.size = ChunkedZlibGroupStoredBytes(p.header, read);
            p.read.position = nextRead;
            p.read.failed = 0;
            nextRead += PadTo128(p.read.size);
            p.fileReader.Kick();
            reading = true;
            ++read;
        }
        // Once every read has been issued and has landed, the last group follows.
        if (!reading || read > decoded + 1) {
            ok = StartGroup(p.header, decoded, p.readBuffers[decoded % 2], out);
            ++decoded;
        }
        ok = tasks.WaitAll() && ok;
        if (reading) {
            p.fileReader.WaitIdle();
            if (p.read.failed) ok = false;
        }
    }
    tasks.EndSession();
    return ok;
}

bool CChunkedZlibPipeline::DecodeInMemory(void* destination, std::uint32_t expectedSize, const void* blob,
                                          std::uint64_t blobBytes) {
    SPipeline& p = Pipeline();
    plat::Lock guard(p.lock);
    if (!p.block || !destination || !blob) return false;
    const std::uint64_t headerBytes = std::min<std::uint64_t>(kChunkedZlibHeaderReadBytes, blobBytes);
    if (!ParseChunkedZlibHeader(blob, headerBytes, &p.header)) return false;
    if (blobBytes != kUnknownBlobBytes && ChunkedZlibBlobBytes(p.header) > blobBytes) return false;
    if (!SetUpTasks(p, expectedSize)) return false;
    // The blob is already in memory: the chunks are inflated where they lie, a group
    // at a time so the tasks' work slices are not shared.
    const auto* stored = static_cast<const std::uint8_t*>(blob) + ChunkedZlibHeaderBytes(p.header);
    auto* out = static_cast<std::uint8_t*>(destination);
    CZlibDecoderTaskGroup& tasks = CZlibDecoderTaskGroup::Instance();
    bool ok = true;
    for (std::uint32_t g = 0; ok && g < ChunkedZlibGroupCount(p.header); ++g) {
        ok = StartGroup(p.header, g, stored, out);
        ok = tasks.WaitAll() && ok;
        stored += PadTo128(ChunkedZlibGroupStoredBytes(p.header, g));
    }
    tasks.EndSession();
    return ok;
}
