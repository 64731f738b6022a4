/*
 * Lends out slices of one heap arena, each serving a fixed group of archive file ids, and tracks
 * which file a slice holds. A fill runs Lookup for the slice, MarkEmpty, the caller's write into
 * the memory, then Commit, which alone makes the record count as filled. All three go through
 * RecordFor, so a cache that is off, an id without a record and a record without memory look the
 * same to callers.
 */
#include "game/main/FileCacheManager.h"

#include "game/main/DataArchive.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"

#include <new>

namespace {

constexpr std::uint32_t kFixedFileId = 2306; // the one file kept in record 0
constexpr std::uint32_t kLargeRecord = 1;    // ids 377 and 378
constexpr std::uint32_t kRangeRecord = 4;    // the other ids of 326-385
constexpr std::uint32_t kRangeFirst = 326;
constexpr std::uint32_t kRangeLast = 385;
constexpr std::uint32_t kLastFileId = 7508;
// Carving order of the arena: the largest record first.
constexpr std::uint32_t kCarveOrder[] = {4, 1, 2, 3, 0};

// Records 1 to 4 take 914 MiB of the 1024 MiB arena, so record 0 gets memory only if its file is
// at most 110 MiB.
constexpr FileCacheLayout kDefaultLayout = {
    0x40000000,
    {kFileCacheFixedFileSize, 0x10000000, 0x2000000, 0x3800000, 0x23A00000, 0, 0},
};

std::uint32_t RecordIndex(std::uint32_t fileId) {
    if (fileId == kFixedFileId) return 0;
    // Tested before the range, which contains both ids; the other way round they would land in
    // record 4.
    if (fileId == 377 || fileId == 378) return kLargeRecord;
    if (fileId >= kRangeFirst && fileId <= kRangeLast) return kRangeRecord;
    return kFileCacheRecords;
}

} // namespace

const FileCacheLayout& DefaultFileCacheLayout() { return kDefaultLayout; }

CFileCacheManager::~CFileCacheManager() { Terminate(); }

void CFileCacheManager::Initialize(const FileCacheLayout* layout) {
    if (m_arena || !GetLargeMemoryFlag()) return;
    if (!layout) layout = &kDefaultLayout;
    m_arena = static_cast<std::uint8_t*>(SystemHeapAllocAligned(16, layout->arenaBytes));
    if (!m_arena) return;
    std::uint64_t used = 0;
    for (const std::uint32_t i : kCarveOrder) {
        FileCacheRecord& r = m_records[i];
        std::uint64_t capacity = layout->capacities[i];
        if (capacity == kFileCacheFixedFileSize) capacity = GetArchiveFileSize(static_cast<std::int32_t>(kFixedFileId));
        r = FileCacheRecord{nullptr, 0, 0, i == 0 ? kFixedFileId : kFileCacheNoFile};
        // A record with no capacity or one that does not fit stays without memory and uses up
        // nothing, so later ones can still fit.
        if (capacity == 0 || capacity > layout->arenaBytes - used) continue;
        r.memory = m_arena + used;
        r.capacity = static_cast<std::uint32_t>(capacity);
        // Keeps the slices 16-byte aligned: a first record of 100 bytes puts the next at offset
        // 112.
        used = (used + capacity + 15) & ~std::uint64_t{15};
    }
}

void CFileCacheManager::Terminate() {
    if (!m_arena) return;
    for (FileCacheRecord& r : m_records) r = FileCacheRecord{nullptr, 0, 0, kFileCacheNoFile};
    SystemHeapFree(m_arena);
    m_arena = nullptr;
}

bool CFileCacheManager::IsCacheable(std::uint32_t fileId) { return RecordIndex(fileId) < kFileCacheRecords; }

FileCacheRecord* CFileCacheManager::RecordFor(std::uint32_t fileId) {
    if (!m_arena || fileId > kLastFileId) return nullptr;
    const std::uint32_t i = RecordIndex(fileId);
    if (i >= kFileCacheRecords || !m_records[i].memory || m_records[i].capacity == 0) return nullptr;
    return &m_records[i];
}

const FileCacheRecord* CFileCacheManager::RecordFor(std::uint32_t fileId) const {
    return const_cast<CFileCacheManager*>(this)->RecordFor(fileId);
}

// True does not mean the file is cached: with 378 in record 1, a lookup of 377 succeeds and
// reports 378. Compare fileId and test usedSize before using the data.
bool CFileCacheManager::Lookup(FileCacheRecord* copy, std::uint32_t fileId) const {
    if (!copy) return false;
    *copy = FileCacheRecord{nullptr, 0, 0, kFileCacheNoFile};
    const FileCacheRecord* r = RecordFor(fileId);
    if (!r) return false;
    *copy = *r;
    return true;
}

void CFileCacheManager::MarkEmpty(std::uint32_t fileId) {
    if (FileCacheRecord* r = RecordFor(fileId)) {
        r->usedSize = 0;
        // Record 0 keeps naming its fixed file; the others name nothing until filled.
        if (r != &m_records[0]) r->fileId = kFileCacheNoFile;
    }
}

bool CFileCacheManager::Commit(const FileCacheRecord* copy, std::uint32_t fileId) {
    FileCacheRecord* r = copy ? RecordFor(fileId) : nullptr;
    if (!r) return false;
    const std::uint32_t size = GetArchiveFileSize(static_cast<std::int32_t>(fileId));
    // Memory and capacity must match the copy, or the data may have gone to a slice that has since
    // been carved anew. A file of exactly the capacity fits.
    if (size == 0 || r->capacity < size || r->memory != copy->memory || r->capacity != copy->capacity) {
        r->usedSize = 0;
        return false;
    }
    r->usedSize = size;
    r->fileId = fileId;
    return true;
}

CFileCacheManager* CreateFileCacheManager(const FileCacheLayout* layout) {
    if (CFileCacheManager* existing = CFileCacheManager::GetInstance()) return existing;
    void* memory = SystemHeapAllocAligned(16, sizeof(CFileCacheManager));
    if (!memory) return nullptr;
    // Built in system heap memory by placement new, so the object must be ended by
    // DestroyFileCacheManager, not by delete.
    auto* cache = new (memory) CFileCacheManager();
    CFileCacheManager::SetInstance(cache);
    cache->Initialize(layout);
    return cache;
}

void DestroyFileCacheManager() {
    CFileCacheManager* cache = CFileCacheManager::GetInstance();
    if (!cache) return;
    CFileCacheManager::SetInstance(nullptr);
    // The destructor frees the arena through m_arena, so it has to run before the object's own
    // block goes.
    cache->~CFileCacheManager();
    SystemHeapFree(cache);
}
