#pragma once
// Keeps a few large archive entries decoded in one arena, so that reading them again
// costs a copy instead of a file read and a decode. Used only inside archive reads,
// which are serialised, so it has no lock of its own.
#include <cstdint>

struct FileCacheRecord {
    void* memory;
    std::uint32_t usedSize;
    std::uint32_t capacity;
    std::uint32_t fileId; // kNoFile when none
};

constexpr std::uint32_t kFileCacheRecords = 7;
constexpr std::uint32_t kFileCacheNoFile = 0xFFFFFFFF;
// A capacity of this value means the size of the record's fixed file.
constexpr std::uint32_t kFileCacheFixedFileSize = 0xFFFFFFFF;

// The arena and the capacity of every record; the game's own is the default.
struct FileCacheLayout {
    std::uint64_t arenaBytes;
    std::uint32_t capacities[kFileCacheRecords];
};
const FileCacheLayout& DefaultFileCacheLayout();

// One instance, created with the subsystems when the archive opens; it keeps its own
// pointer because the game layer's singleton base sits above this library.
class CFileCacheManager {
public:
    virtual ~CFileCacheManager();

    static CFileCacheManager* GetInstance() { return s_instance; }
    static void SetInstance(CFileCacheManager* instance) { s_instance = instance; }

    // Nothing when the large system memory block is not there or the arena cannot be
    // had: the cache is then off and every read goes to the archive.
    void Initialize(const FileCacheLayout* layout = nullptr);
    void Terminate();
    bool IsOn() const { return m_arena != nullptr; }

    static bool IsCacheable(std::uint32_t fileId);
    // Copies the record serving the id to `copy`; false when the cache is off, the id
    // has no record or the record has no memory.
    bool Lookup(FileCacheRecord* copy, std::uint32_t fileId) const;
    // Empties the record that serves the id before it is filled, so a fill that fails
    // or is cancelled can never be served later.
    void MarkEmpty(std::uint32_t fileId);
    // Marks the record filled with the file; false (record left empty) when the record
    // changed since the lookup or cannot hold the file.
    bool Commit(const FileCacheRecord* copy, std::uint32_t fileId);

    const FileCacheRecord& GetRecord(std::uint32_t index) const { return m_records[index]; }

private:
    FileCacheRecord* RecordFor(std::uint32_t fileId);
    const FileCacheRecord* RecordFor(std::uint32_t fileId) const;

    static inline CFileCacheManager* s_instance = nullptr;
    std::uint8_t* m_arena = nullptr;
    FileCacheRecord m_records[kFileCacheRecords] = {};
};

// Creates the cache object on the system heap and initialises it; the other tears it
// down and frees it. Both are for the subsystem start-up and shutdown.
CFileCacheManager* CreateFileCacheManager(const FileCacheLayout* layout = nullptr);
void DestroyFileCacheManager();
