#pragma once
// A table of record pointers whose records are used or free by their key: free records
// (a negative key) stay in place, so a table keeps its records' addresses while they
// come and go, and a search stops once it has seen every used record.
#include <cstdint>

struct SSparseRecord {
    std::uint64_t value = 0;
    std::int32_t key = -1;
    std::uint32_t extra = 0;
    std::uint32_t flags = 0;
};

struct SSparseRecordTable {
    SSparseRecord** entries = nullptr;
    std::uint16_t capacity = 0;
    std::uint16_t liveCount = 0;
};

// The used record with the key, else null; a free record never answers, whatever its
// key field holds.
SSparseRecord* FindSparseRecord(const SSparseRecordTable* table, std::int32_t key);
// Takes the first free record: false when every record is in use. The flags word keeps
// its own bit 30 and takes the low 30 bits of flags; bit 31 ends clear.
bool AddSparseRecord(SSparseRecordTable* table, std::uint64_t value, std::uint32_t flags, std::int32_t key,
                     std::uint32_t extra);
// The value of the used record with the key, else 0 (the tables hold pointers there).
std::uint64_t FindSparseEntry(const SSparseRecordTable* table, std::int32_t key);
