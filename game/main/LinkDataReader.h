#pragma once
// The archive reader: the entry table of LINKDATA.IDX and the one open handle on
// LINKDATA.BIN. Reads of every thread go through one lock, so the main thread and the
// "BackRead" thread never share the handle, the pipeline or the file cache at once.
#include "game/main/FileReader.h"
#include "platform/Sync.h"

#include <cstdint>

namespace fzgl {
class IMemoryAllocator;
}

struct ArchiveEntry {
    std::uint32_t size;       // bytes a reader receives (decoded size when compressed)
    std::uint32_t secondSize; // kept from the index, never read
    std::uint64_t offset;     // in LINKDATA.BIN
    std::uint8_t compressed;  // a chunked-zlib blob
};

constexpr std::int32_t kArchiveEntryCount = 7009;   // ids 0-7008: the archive
constexpr std::int32_t kArchiveFileIdCount = 7509;  // ids 7009-7508: loose downloadable files
constexpr std::uint32_t kArchiveIndexRecordBytes = 32;

class CLinkDataReader : public CFileReader {
public:
    static CLinkDataReader& Instance();

    CLinkDataReader();

    // Clears the table, points the reader at LINKDATA.BIN (opened by the first read)
    // and loads the index, then opens the body and measures every entry against it.
    // False when the index is missing or holds fewer than 7009 records, when the body
    // cannot be opened, or when an entry lies outside it.
    bool OpenArchive();
    bool LoadIndex();
    // Forgets the table: every id then reads as absent.
    void Reset();

    std::uint32_t GetEntrySize(std::int32_t fileId) const;
    const ArchiveEntry* GetEntry(std::int32_t fileId) const;
    // The file (or `length` bytes from `offset`; an offset past the end reads from 0,
    // a length of 0 or past the end reads to the end) into `buffer`, or into a new
    // block of `allocator` (the system heap when null). Answers the buffer, or null:
    // every failure is logged with the id and its reason.
    void* ReadById(std::int32_t fileId, void* buffer, std::uint32_t offset, std::uint32_t length,
                   fzgl::IMemoryAllocator* allocator);

private:
    bool ReadByIdLocked(std::int32_t fileId, std::uint8_t* buffer, std::uint32_t offset, std::uint32_t count,
                        const char** reason);
    // Ids 7009-7508: the registered loose file, a chunked-zlib blob of its own.
    bool ReadLooseLocked(std::int32_t fileId, std::uint8_t* buffer, std::uint32_t offset, std::uint32_t count,
                         const char** reason);
    bool ReadRaw(std::uint64_t position, std::uint8_t* buffer, std::uint64_t count);
    bool DecodeEntry(const ArchiveEntry& entry, std::uint8_t* buffer);
    // The entry's bytes (a blob's header and stored chunks) lie inside the open body.
    bool EntryInsideBody(const ArchiveEntry& entry);

    plat::CriticalSection m_readLock;
    ArchiveEntry m_entries[kArchiveFileIdCount];
};
