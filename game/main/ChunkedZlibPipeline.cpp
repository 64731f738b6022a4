#include "game/main/ChunkedZlibPipeline.h"

#include "game/main/ChunkedZlib.h"
#include "game/main/FileReader.h"
#include "game/main/ZlibDecoderTask.h"
#include "platform/Sync.h"
#include "source/system/SystemHeap.h"
#include "source/system/ThreadObject.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

constexpr std::uint32_t kReaderPriorityIndex = 2;
constexpr std::uint64_t kReaderStackBytes = 32768;
constexpr std::uint64_t kReadBufferBytes = kChunkedZlibGroupBytes;

// One decode's reads, done by the "FileReader" thread in one run: group r goes into
// read buffer r % 2 once the decoders are done with group r - 2, so the reader stays
// one group ahead of them. Each side parks on the other's counter.
struct SReadPlan {
    CFileReader* reader = nullptr;
    const ChunkedZlibHeader* header = nullptr;
    std::uint8_t* buffers[2] = {nullptr, nullptr};
    std::uint64_t firstPosition = 0;
    std::uint32_t groups = 0;
    std::atomic<std::uint32_t> landed{0};  // groups read; bumped on a failure too
    std::atomic<std::uint32_t> decoded{0}; // groups the decoders are done with
    std::atomic<bool> failed{false};
    std::atomic<bool> abandoned{false};    // the decode gave up: read no further
    std::atomic<std::uint32_t> finished{0};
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
    SReadPlan read;
};

SPipeline& Pipeline() {
    static SPipeline pipeline;
    return pipeline;
}

std::uint64_t PipelinePad128(std::uint64_t n) { return (n + 127) & ~std::uint64_t{127}; }

std::uint32_t FileReaderMain(void* argument) {
    auto* plan = static_cast<SReadPlan*>(argument);
    std::uint64_t position = plan->firstPosition;
    for (std::uint32_t r = 0; r < plan->groups; ++r) {
        if (r >= 2) {
            AwaitZlibWord(plan->decoded, [plan, r](std::uint32_t decoded) {
                return decoded + 2 > r || plan->abandoned.load(std::memory_order_acquire);
            });
        }
        if (plan->abandoned.load(std::memory_order_acquire)) break;
        const std::uint32_t size = ChunkedZlibGroupStoredBytes(*plan->header, r);
        if (!plan->reader->Read(plan->buffers[r % 2], position, size)) {
            plan->failed.store(true, std::memory_order_release);
            plan->landed.fetch_add(1, std::memory_order_release);
            plat::WakeAllOnWord(plan->landed);
            break;
        }
        position += PipelinePad128(size);
        plan->landed.fetch_add(1, std::memory_order_release);
        plat::WakeAllOnWord(plan->landed);
    }
    plan->finished.store(1, std::memory_order_release);
    plat::WakeAllOnWord(plan->finished);
    return 0;
}

// Hands group `group` of the header, whose stored bytes start at `stored`, to the
// decoder tasks; *bank is where it went.
bool StartGroup(const ChunkedZlibHeader& header, std::uint32_t group, const std::uint8_t* stored,
                std::uint8_t* destination, std::uint32_t* bank) {
    CZlibDecoderTaskGroup& tasks = CZlibDecoderTaskGroup::Instance();
    const std::uint32_t per = ChunkedZlibChunksPerGroup(header);
    bool ok = true;
    for (std::uint32_t c = group * per; c < header.chunkCount && c < (group + 1) * per; ++c) {
        const std::uint32_t size = header.storedSizes[c];
        ok &= tasks.StartChunk(stored, size, destination + static_cast<std::uint64_t>(c) * header.chunkSize,
                               ChunkedZlibChunkSize(header, c));
        stored += PipelinePad128(size);
    }
    *bank = tasks.Launch();
    return ok;
}

// Decodes the groups in order, two at a time: once every chunk of group g is taken,
// group g + 1 is launched, so the inflaters that finish early go on to it while the
// slowest chunks of g finish; then g is waited for and its stored bytes let go.
// `stored(g)` answers where group g's stored bytes are (null when they cannot be had),
// `release(g)` is told when group g is done with them.
template <typename Stored, typename Release>
bool DecodeGroups(const ChunkedZlibHeader& header, std::uint8_t* out, Stored stored, Release release) {
    CZlibDecoderTaskGroup& tasks = CZlibDecoderTaskGroup::Instance();
    const std::uint32_t groups = ChunkedZlibGroupCount(header);
    std::uint32_t bank = 0;
    const std::uint8_t* first = groups > 0 ? stored(0) : nullptr;
    bool ok = groups == 0 || (first && StartGroup(header, 0, first, out, &bank));
    for (std::uint32_t g = 0; ok && g < groups; ++g) {
        tasks.TakeChunks();
        std::uint32_t next = bank;
        if (g + 1 < groups) {
            const std::uint8_t* bytes = stored(g + 1);
            ok = bytes && StartGroup(header, g + 1, bytes, out, &next);
        }
        ok = tasks.WaitGroup(bank) && ok;
        release(g);
        bank = next;
    }
    // A failure can leave the next group in flight: its bytes are still read.
    return tasks.WaitAll() && ok;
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
    SReadPlan& plan = p.read;
    plan.reader = reader;
    plan.header = &p.header;
    plan.buffers[0] = p.readBuffers[0];
    plan.buffers[1] = p.readBuffers[1];
    plan.firstPosition = position + ChunkedZlibHeaderBytes(p.header);
    plan.groups = ChunkedZlibGroupCount(p.header);
    plan.landed.store(0, std::memory_order_relaxed);
    plan.decoded.store(0, std::memory_order_relaxed);
    plan.failed.store(false, std::memory_order_relaxed);
    plan.abandoned.store(false, std::memory_order_relaxed);
    plan.finished.store(0, std::memory_order_release);
    p.fileReader.Kick();
    const bool ok = DecodeGroups(
        p.header, out,
        [&plan](std::uint32_t g) -> const std::uint8_t* {
            AwaitZlibWord(plan.landed, [g](std::uint32_t landed) { return landed > g; });
            return plan.failed.load(std::memory_order_acquire) ? nullptr : plan.buffers[g % 2];
        },
        [&plan](std::uint32_t g) {
            plan.decoded.store(g + 1, std::memory_order_release);
            plat::WakeAllOnWord(plan.decoded);
        });
    // The reader is done with the plan and the buffers before the next decode.
    plan.abandoned.store(true, std::memory_order_release);
    plan.decoded.fetch_add(1, std::memory_order_release);
    plat::WakeAllOnWord(plan.decoded);
    AwaitZlibWord(plan.finished, [](std::uint32_t finished) { return finished != 0; });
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
    return DecodeGroups(
        p.header, out,
        [&p, at = stored, passed = 0u](std::uint32_t g) mutable {
            for (; passed < g; ++passed) at += PipelinePad128(ChunkedZlibGroupStoredBytes(p.header, passed));
            return at;
        },
        [](std::uint32_t) {});
}
