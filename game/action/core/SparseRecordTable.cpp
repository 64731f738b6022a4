/*
 * Finds and fills records in a pointer table where a key of 0 or more marks a record as used.
 * liveCount must equal the number of used records, because searches stop by it.
 */
#include "game/action/core/SparseRecordTable.h"

#include "platform/Assert.h"

SSparseRecord* FindSparseRecord(const SSparseRecordTable* table, std::int32_t key) {
    if (table == nullptr || table->entries == nullptr) return nullptr;
    std::uint32_t seen = 0;
    for (std::uint32_t i = 0; i < table->capacity && seen < table->liveCount; ++i) {
        SSparseRecord* record = table->entries[i];
        // Skipped before the key is compared, so a search for -1 can't return a free record.
        if (record == nullptr || record->key < 0) continue;
        if (record->key == key) return record;
        ++seen;
    }
    return nullptr;
}

std::uint64_t FindSparseEntry(const SSparseRecordTable* table, std::int32_t key) {
    const SSparseRecord* record = FindSparseRecord(table, key);
    return record != nullptr ? record->value : 0;
}

bool AddSparseRecord(SSparseRecordTable* table, std::uint64_t value, std::uint32_t flags, std::int32_t key,
                     std::uint32_t extra) {
    // A negative key would leave the record free yet counted.
    OVT_ASSERT(key >= 0);
    if (table == nullptr || table->entries == nullptr) return false;
    for (std::uint32_t i = 0; i < table->capacity; ++i) {
        SSparseRecord* record = table->entries[i];
        if (record == nullptr || record->key >= 0) continue;
        record->value = value;
        record->key = key;
        record->extra = extra;
        record->flags = (record->flags & (1u << 30)) | (flags & 0x3FFFFFFFu);
        // Without this step a search could stop before it reaches the new record.
        ++table->liveCount;
        return true;
    }
    return false;
}
