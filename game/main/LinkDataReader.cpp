#include "game/main/LinkDataReader.h"

#include "engine/core/MemoryAllocator.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/ChunkedZlib.h"
#include "game/main/ChunkedZlibPipeline.h"
#include "game/main/DataArchive.h"
#include "game/main/DlcFiles.h"
#include "game/main/FileCacheManager.h"
#include "game/main/Main.h"
#include "platform/WorkingFolder.h"
#include "source/system/FailureExit.h"
#include "source/system/LogFile.h"
#include "source/system/SystemHeap.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// Set on the main thread while "BackRead" may be reading.
std::atomic<ArchiveReadCompletedHook> g_readCompletedHook{nullptr};

constexpr char kFolder[] = ".";
constexpr char kBodyName[] = "LINKDATA.BIN";
constexpr char kIndexName[] = "LINKDATA.IDX";
constexpr std::uint64_t kIndexBytes = std::uint64_t{kArchiveEntryCount} * kArchiveIndexRecordBytes;
constexpr std::uint64_t kPieceBytes = 0x100000;
constexpr std::uint32_t kReadAllocTag = 44;
constexpr std::uint32_t kBlobHeaderBytes = 8192;
constexpr std::uint32_t kBlobMaxChunks = 2045;

std::uint64_t ReadU64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

std::uint32_t BlobHeaderWord(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::uint64_t PadToBlobUnit(std::uint64_t n) { return (n + 127) & ~std::uint64_t{127}; }

const ArchiveEntry kAbsentEntry = {0, 0, 0, 0};
const ArchiveEntry kLooseEntry = {0xFFFFFFFF, 0xFFFFFFFF, 0, 0};

void* AllocBlock(fzgl::IMemoryAllocator* allocator, std::uint64_t size) {
    if (allocator) return allocator->AllocAligned(size, 16, fzgl::S_ALLOC_INFO{kReadAllocTag, 0, 0});
    return SystemHeapAllocAligned(16, size);
}

void FreeBlock(fzgl::IMemoryAllocator* allocator, void* block) {
    if (allocator) allocator->Free(block);
    else SystemHeapFree(block);
}

} // namespace

void SetArchiveReadCompletedHook(ArchiveReadCompletedHook hook) { g_readCompletedHook.store(hook); }

CLinkDataReader& CLinkDataReader::Instance() {
    static CLinkDataReader reader;
    return reader;
}

CLinkDataReader::CLinkDataReader() {
    m_readLock.Initialize();
    Reset();
}

void CLinkDataReader::Reset() {
    plat::Lock guard(m_readLock);
    for (std::int32_t id = 0; id < kArchiveFileIdCount; ++id) {
        m_entries[id] = id < kArchiveEntryCount ? kAbsentEntry : kLooseEntry;
    }
}

bool CLinkDataReader::OpenArchive() {
    plat::Lock guard(m_readLock);
    Reset();
    char path[kPathCapacity];
    std::snprintf(path, sizeof path, "%s/%s", kFolder, kBodyName);
    Init(path, true);
    if (!LoadIndex()) return false;
    // The body is opened now, not by the first read: without it every read fails and
    // the game would run blank frames instead of saying what is missing.
    if (!CFileReader::Open()) {
        LogPrintf(GetLog(), "Open Archive Failed : %s %s\n", path, FileReadErrorText(m_lastError));
        ReportFailureExit("the archive body %s cannot be read (%s)", path, FileReadErrorText(m_lastError));
        return false;
    }
    // A body cut short (a copy that stopped, a full disk) would otherwise start and
    // fail read by read: fonts, sheets and models missing, waits for models that never
    // come. Every entry is measured against the body once, here.
    std::int32_t outside = 0, first = -1;
    for (std::int32_t id = 0; id < kArchiveEntryCount; ++id) {
        if (m_entries[id].size == 0 || EntryInsideBody(m_entries[id])) continue;
        if (outside++ == 0) first = id;
    }
    if (outside != 0) {
        LogPrintf(GetLog(), "Open Archive Failed : %s %d entries outside the archive, the first %d\n", path, outside,
                  first);
        ReportFailureExit("the archive body %s is shorter than its index says (%d entries lie outside it, the first "
                          "file %d)",
                          path, outside, first);
        return false;
    }
    return true;
}

bool CLinkDataReader::EntryInsideBody(const ArchiveEntry& entry) {
    if (entry.offset > m_fileSize) return false;
    const std::uint64_t room = m_fileSize - entry.offset;
    if (!entry.compressed) return entry.size <= room;
    // A blob's stored length is in its header: the chunk count, then each chunk's
    // stored size; the header and every chunk are padded to 128 bytes.
    // One read of as much as a header can take, as the decoder reads it.
    std::uint8_t header[kBlobHeaderBytes];
    const std::uint64_t taken = room < kBlobHeaderBytes ? room : kBlobHeaderBytes;
    if (taken < 12 || !Read(header, entry.offset, taken)) return false;
    const std::uint32_t count = BlobHeaderWord(header + 4);
    // A count no header can hold is the decoder's to refuse when the entry is read.
    if (count == 0 || count > kBlobMaxChunks) return true;
    const std::uint64_t headerBytes = PadToBlobUnit((std::uint64_t{count} + 3) * 4);
    if (headerBytes > taken) return false;
    std::uint64_t extent = headerBytes;
    for (std::uint32_t i = 0; i < count; ++i) extent += PadToBlobUnit(BlobHeaderWord(header + 12 + std::uint64_t{i} * 4));
    return extent <= room;
}

bool CLinkDataReader::LoadIndex() {
    char path[kPathCapacity];
    std::snprintf(path, sizeof path, "%s/%s", kFolder, kIndexName);
    CFileReader index;
    index.Init(path, false);
    // An index too short for every record would leave ids reading stale or absent
    // entries the game relies on; it is refused, and bytes beyond the last record
    // are not read.
    const std::uint64_t size = index.QueryPathSize();
    if (static_cast<std::uint32_t>(size) == 0 || size < kIndexBytes) {
        LogPrintf(GetLog(), "Load Index Failed : %s %llu\n", path, static_cast<unsigned long long>(size));
        // Most often a first start in a folder without the data: say where the game
        // looked and how the default data is made.
        char folder[1024];
        if (!plat::GetWorkingFolder(folder, sizeof folder)) std::snprintf(folder, sizeof folder, "the working folder");
        if (static_cast<std::uint32_t>(size) == 0)
            ReportFailureExit("the archive index %s is missing, unreadable or empty (scripts/run writes the default "
                              "data and starts the game beside it); the game looked in its working folder %s",
                              kIndexName, folder);
        else
            ReportFailureExit("the archive index %s in %s is short (%llu bytes)", kIndexName, folder,
                              static_cast<unsigned long long>(size));
        return false;
    }
    auto* block = static_cast<std::uint8_t*>(SystemHeapAllocAligned(16, kIndexBytes));
    if (!block) return false;
    if (!index.Read(block, 0, kIndexBytes)) {
        LogPrintf(GetLog(), "Load Index Failed : %s %s\n", path, FileReadErrorText(index.GetLastError()));
        ReportFailureExit("the archive index %s cannot be read (%s)", path, FileReadErrorText(index.GetLastError()));
        SystemHeapFree(block);
        return false;
    }
    for (std::int32_t id = 0; id < kArchiveEntryCount; ++id) {
        const std::uint8_t* r = block + static_cast<std::uint64_t>(id) * kArchiveIndexRecordBytes;
        ArchiveEntry& e = m_entries[id];
        e.offset = ReadU64(r);
        e.size = static_cast<std::uint32_t>(ReadU64(r + 8));
        e.secondSize = static_cast<std::uint32_t>(ReadU64(r + 16));
        e.compressed = ReadU64(r + 24) != 0 ? 1 : 0;
    }
    SystemHeapFree(block);
    index.Close();
    return true;
}

std::uint32_t CLinkDataReader::GetEntrySize(std::int32_t fileId) const {
    if (fileId < 0 || fileId >= kArchiveFileIdCount) return 0;
    if (fileId < kArchiveEntryCount) return m_entries[fileId].size;
    // Loose files change as packages register: their manager answers every time.
    const IDlcFileSource* source = GetDlcFileSource();
    return source ? source->GetFileSize(fileId) : 0;
}

const ArchiveEntry* CLinkDataReader::GetEntry(std::int32_t fileId) const {
    if (fileId < 0 || fileId >= kArchiveFileIdCount) return nullptr;
    return &m_entries[fileId];
}

void* CLinkDataReader::ReadById(std::int32_t fileId, void* buffer, std::uint32_t offset, std::uint32_t length,
                                fzgl::IMemoryAllocator* allocator) {
    plat::Lock guard(m_readLock);
    const char* reason = nullptr;
    void* block = nullptr;
    if (fileId < 0 || fileId >= kArchiveFileIdCount) {
        reason = "bad id";
    } else if (CBackReadScheduler::IsCancelled()) {
        reason = "cancelled";
    } else if (CMain::Instance()->GetQuitFlag()) {
        reason = "quit";
    } else {
        const std::uint32_t size = GetEntrySize(fileId);
        if (offset >= size) offset = 0;
        std::uint32_t count = size - offset;
        if (length != 0 && length < count) count = length;
        if (size == 0) {
            reason = "no such file";
        } else if (!(block = buffer ? buffer : AllocBlock(allocator, count))) {
            reason = "out of memory";
        } else if (!ReadByIdLocked(fileId, static_cast<std::uint8_t*>(block), offset, count, &reason)) {
            if (!buffer) FreeBlock(allocator, block);
            block = nullptr;
        }
    }
    if (!block) {
        LogPrintf(GetLog(), "Read Archive File Failed : %d %s\n", fileId, reason ? reason : "unknown");
    } else if (const ArchiveReadCompletedHook hook = g_readCompletedHook.load()) {
        hook(GetEntrySize(fileId));
    }
    return block;
}

bool CLinkDataReader::ReadByIdLocked(std::int32_t fileId, std::uint8_t* buffer, std::uint32_t offset,
                                     std::uint32_t count, const char** reason) {
    if (fileId >= kArchiveEntryCount) return ReadLooseLocked(fileId, buffer, offset, count, reason);
    const ArchiveEntry& entry = m_entries[fileId];
    const std::uint32_t size = entry.size;
    if (!CFileReader::Open()) {
        *reason = FileReadErrorText(m_lastError);
        return false;
    }
    // An entry must lie inside the body: a damaged index must not send reads or
    // decodes anywhere else.
    const std::uint64_t extent = entry.compressed ? 1 : size;
    if (entry.offset > m_fileSize || extent > m_fileSize - entry.offset) {
        *reason = "entry outside the archive";
        return false;
    }
    CFileCacheManager* cache = CFileCacheManager::GetInstance();
    FileCacheRecord record{};
    const bool cached = cache && cache->Lookup(&record, static_cast<std::uint32_t>(fileId)) && record.capacity >= size;
    if (cached && record.usedSize > 0 && record.fileId == static_cast<std::uint32_t>(fileId)) {
        std::memcpy(buffer, static_cast<std::uint8_t*>(record.memory) + offset, count);
        return true;
    }
    if (cached) {
        cache->MarkEmpty(static_cast<std::uint32_t>(fileId));
        auto* memory = static_cast<std::uint8_t*>(record.memory);
        const bool filled = entry.compressed ? DecodeEntry(entry, memory) : ReadRaw(entry.offset, memory, size);
        if (!filled) {
            *reason = entry.compressed ? "decode failed" : FileReadErrorText(m_lastError);
            return false;
        }
        if (cache->Commit(&record, static_cast<std::uint32_t>(fileId))) {
            std::memcpy(buffer, memory + offset, count);
            return true;
        }
    }
    if (!entry.compressed) {
        if (ReadRaw(entry.offset + offset, buffer, count)) return true;
        *reason = FileReadErrorText(m_lastError);
        return false;
    }
    if (offset == 0 && count == size) {
        if (DecodeEntry(entry, buffer)) return true;
        *reason = "decode failed";
        return false;
    }
    // Part of a compressed entry: the whole entry is decoded aside and the part
    // copied, never decoded into a buffer sized for the part.
    auto* whole = static_cast<std::uint8_t*>(SystemHeapAllocAligned(16, size));
    if (!whole) {
        *reason = "out of memory";
        return false;
    }
    const bool ok = DecodeEntry(entry, whole);
    if (ok) std::memcpy(buffer, whole + offset, count);
    else *reason = "decode failed";
    SystemHeapFree(whole);
    return ok;
}

bool CLinkDataReader::ReadLooseLocked(std::int32_t fileId, std::uint8_t* buffer, std::uint32_t offset,
                                      std::uint32_t count, const char** reason) {
    const IDlcFileSource* source = GetDlcFileSource();
    char path[kPathCapacity];
    if (!source || !source->GetFilePath(path, sizeof path, fileId)) {
        *reason = "no such file";
        return false;
    }
    // The size is asked again: the file on disk may differ from the one the caller
    // measured, and the decode must never write past what the caller holds.
    const std::uint32_t size = source->GetFileSize(fileId);
    if (size == 0 || offset > size || count > size - offset) {
        *reason = "loose file changed";
        return false;
    }
    CDlcReader reader;
    reader.Init(path, false);
    std::uint8_t* target = buffer;
    if (offset != 0 || count != size) {
        target = static_cast<std::uint8_t*>(SystemHeapAllocAligned(16, size));
        if (!target) {
            *reason = "out of memory";
            return false;
        }
    }
    const bool ok = CChunkedZlibPipeline::DecodeFromFile(target, size, &reader, 0);
    if (!ok) *reason = "decode failed";
    if (target != buffer) {
        if (ok) std::memcpy(buffer, target + offset, count);
        SystemHeapFree(target);
    }
    reader.Close();
    return ok;
}

bool CLinkDataReader::ReadRaw(std::uint64_t position, std::uint8_t* buffer, std::uint64_t count) {
    for (std::uint64_t done = 0; done < count; done += kPieceBytes) {
        const std::uint64_t piece = count - done < kPieceBytes ? count - done : kPieceBytes;
        if (!Read(buffer + done, position + done, piece)) return false;
    }
    return true;
}

bool CLinkDataReader::DecodeEntry(const ArchiveEntry& entry, std::uint8_t* buffer) {
    return CChunkedZlibPipeline::DecodeFromFile(buffer, entry.size, this, entry.offset);
}
